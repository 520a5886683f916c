package com.qv.testing;

import com.qv.core.MessageBridge;
import com.qv.core.TagHandler;
import com.qv.core.TagHandlers;
import com.qv.desktop.CrashlyticsTags;
import com.qv.desktop.DeviceProfile;
import com.qv.desktop.UiThread;
import com.qv.desktop.UtilsTags;
import com.qv.facebook.FacebookTags;
import com.qv.notification.NotificationTags;
import java.nio.charset.StandardCharsets;
import java.util.LinkedList;
import java.util.concurrent.ConcurrentHashMap;

/**
 * Test control of the Java part: scripted answers per tag (canned texts, failures, Java
 * exceptions, relays back into the library), the messages the scripted tags received, and
 * calls into the library from the Java side. Texts cross to native tests as UTF-8 bytes
 * (text, utf8) so that no JNI text conversion of the code under test is involved.
 */
public final class TestControl {
    // Enough for any test to look back on; bounds the memory of a long benchmark.
    private static final int MAX_RECORDED = 100;

    // The host's profile file setting, restored by reset.
    private static final String hostProfileFile = System.getProperty(DeviceProfile.PROPERTY);

    private static final ConcurrentHashMap<String, LinkedList<String>> received = new ConcurrentHashMap<>();

    private TestControl() {}

    /** Drops scripts, records and recorded requests; the device profile is loaded afresh. */
    public static void reset() {
        TagHandlers.clearOverrides();
        received.clear();
        UtilsTags.clearActions();
        CrashlyticsTags.clear();
        if (hostProfileFile == null) {
            System.clearProperty(DeviceProfile.PROPERTY);
        } else {
            System.setProperty(DeviceProfile.PROPERTY, hostProfileFile);
        }
        DeviceProfile.set(DeviceProfile.load());
        FacebookTags.reset();
        NotificationTags.reset();
        AdControl.reset();
    }

    /** Puts the members (the device profile's "social" form) over the social account until the next reset. */
    public static void social(String json) {
        FacebookTags.configure(json, "test control");
    }

    /** The game requests the social-network stand-in received, oldest first. */
    public static String[] socialRequests() {
        return FacebookTags.requests();
    }

    /** Records the messages of the tag while its registered handler goes on answering. */
    public static void watch(String tag) {
        script(tag, message -> {
            TagHandler handler = TagHandlers.findRegistered(tag);
            return handler == null ? "" : handler.handle(message);
        });
    }

    /** Puts the JSON object's members over the desktop defaults until the next reset. */
    public static void deviceProfile(String json) {
        DeviceProfile.set(DeviceProfile.fromJson(json, "test control"));
    }

    /** Loads the profile as the host would with the setting naming this file, until the next reset. */
    public static void deviceProfileFile(String path) {
        System.setProperty(DeviceProfile.PROPERTY, path);
        DeviceProfile.set(DeviceProfile.load());
    }

    /** Mail, app openings and install prompts recorded instead of carried out, oldest first. */
    public static String[] actions() {
        return UtilsTags.actions();
    }

    /** The crash log's lines, oldest first. */
    public static String[] crashLogLines() {
        return CrashlyticsTags.lines();
    }

    /** The reminders waiting to be shown, in scheduling order, as {"body","delay","interval","tag","title"}. */
    public static String[] pendingNotifications() {
        return NotificationTags.pending();
    }

    /** The reminders shown, oldest first, as {"body","tag","time","title"}; clear-all empties it. */
    public static String[] shownNotifications() {
        return NotificationTags.shown();
    }

    /** The notification stand-in's clock in whole seconds. */
    public static long notificationClock() {
        return NotificationTags.clockSeconds();
    }

    /** Moves the notification stand-in's clock forward; what falls due is shown before this returns. */
    public static void advanceNotificationClock(long seconds) {
        NotificationTags.advanceClock(seconds);
    }

    /** Returns when the UI thread has run everything that was due when this was called. */
    public static void awaitUiThread() throws Exception {
        UiThread.awaitIdle();
    }

    public static void answer(String tag, String reply) {
        script(tag, message -> reply);
    }

    public static void answerNull(String tag) {
        script(tag, message -> null);
    }

    public static void echo(String tag) {
        script(tag, message -> message);
    }

    /** The bridge's failure reply for boolean operations. */
    public static void fail(String tag) {
        answer(tag, "false");
    }

    public static void throwException(String tag, String text) {
        script(tag, message -> {
            throw new IllegalStateException(text);
        });
    }

    /** Answers with the library's reply to the same message under nativeTag; not recorded. */
    public static void relay(String tag, String nativeTag) {
        TagHandlers.override(tag, message -> MessageBridge.callCpp(nativeTag, message));
    }

    /** Messages received under a scripted tag, oldest first; null stays null. */
    public static String[] received(String tag) {
        LinkedList<String> queue = received.get(tag);
        if (queue == null) {
            return new String[0];
        }
        synchronized (queue) {
            return queue.toArray(new String[0]);
        }
    }

    /** A call from the Java side into the library's handler of the tag. */
    public static String callNative(String tag, String message) {
        return MessageBridge.callCpp(tag, message);
    }

    public static String text(byte[] utf8) {
        return utf8 == null ? null : new String(utf8, StandardCharsets.UTF_8);
    }

    public static byte[] utf8(String text) {
        return text == null ? null : text.getBytes(StandardCharsets.UTF_8);
    }

    private static void script(String tag, TagHandler answer) {
        TagHandlers.override(tag, message -> {
            record(tag, message);
            return answer.handle(message);
        });
    }

    private static void record(String tag, String message) {
        LinkedList<String> queue = received.computeIfAbsent(tag, t -> new LinkedList<>());
        synchronized (queue) {
            if (queue.size() == MAX_RECORDED) {
                queue.removeFirst();
            }
            queue.addLast(message);
        }
    }
}
