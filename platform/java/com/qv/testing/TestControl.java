package com.qv.testing;

import com.qv.core.MessageBridge;
import com.qv.core.TagHandler;
import com.qv.core.TagHandlers;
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

    private static final ConcurrentHashMap<String, LinkedList<String>> received = new ConcurrentHashMap<>();

    private TestControl() {}

    public static void reset() {
        TagHandlers.clearOverrides();
        received.clear();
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
