package com.qv.notification;

import com.google.gson.Gson;
import com.google.gson.GsonBuilder;
import com.google.gson.JsonElement;
import com.google.gson.JsonObject;
import com.qv.core.TagHandlers;
import com.qv.desktop.JsonText;
import java.math.BigDecimal;
import java.util.ArrayDeque;
import java.util.ArrayList;
import java.util.Iterator;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.concurrent.Executors;
import java.util.concurrent.ScheduledExecutorService;
import java.util.concurrent.TimeUnit;

/**
 * The local-notification tags ("__notification_*") on the desktop, a stand-in for the phone's
 * alarm-driven notifications. A scheduled reminder waits by its tag (a later one of the same tag
 * replaces it) until the group's clock reaches its due time; it is then "shown": one log line and
 * an entry in a bounded list. A repeating reminder is due again an interval later (after a jump
 * of the clock it is shown once and due at the next interval still ahead); one with interval 0 is
 * shown once. The clock runs with the real one, and test control can move it forward. Every
 * handler answers the empty text.
 */
public final class NotificationTags {
    // Enough for any test to look back on; bounds the memory of a long session.
    private static final int MAX_SHOWN = 100;
    // How often the real clock's passing is checked for due reminders.
    private static final long CHECK_PERIOD_MILLIS = 1000;
    private static final Gson GSON = new GsonBuilder().disableHtmlEscaping().create();

    private static final class Reminder {
        final int tag;
        final String title;
        final String body;
        final int delay;
        final int interval;
        long dueMillis;

        Reminder(int tag, String title, String body, int delay, int interval, long dueMillis) {
            this.tag = tag;
            this.title = title;
            this.body = body;
            this.delay = delay;
            this.interval = interval;
            this.dueMillis = dueMillis;
        }
    }

    // Guarded by the class. Pending reminders in the order they were (last) scheduled.
    private static final LinkedHashMap<Integer, Reminder> pending = new LinkedHashMap<>();
    private static final ArrayDeque<String> shown = new ArrayDeque<>();
    private static final long startNanos = System.nanoTime();
    private static long advancedMillis;
    private static ScheduledExecutorService checker;

    private NotificationTags() {}

    public static synchronized void install() {
        TagHandlers.register("__notification_schedule", NotificationTags::schedule);
        TagHandlers.register("__notification_unschedule", NotificationTags::unschedule);
        TagHandlers.register("__notification_unschedule_all", m -> unscheduleAll());
        TagHandlers.register("__notification_clear_all", m -> clearAll());
        if (checker == null) {
            checker = Executors.newSingleThreadScheduledExecutor(runnable -> {
                Thread thread = new Thread(runnable, "notifications");
                thread.setDaemon(true);
                return thread;
            });
            checker.scheduleAtFixedRate(NotificationTags::showDue, CHECK_PERIOD_MILLIS, CHECK_PERIOD_MILLIS,
                    TimeUnit.MILLISECONDS);
        }
    }

    /** Empties the pending and the shown lists; the clock keeps its time. */
    public static synchronized void reset() {
        pending.clear();
        shown.clear();
    }

    /** The pending reminders as {"body","delay","interval","tag","title"} objects, in scheduling order. */
    public static synchronized String[] pending() {
        List<String> result = new ArrayList<>();
        for (Reminder r : pending.values()) {
            JsonObject o = new JsonObject();
            o.addProperty("body", r.body);
            o.addProperty("delay", r.delay);
            o.addProperty("interval", r.interval);
            o.addProperty("tag", r.tag);
            o.addProperty("title", r.title);
            result.add(GSON.toJson(o));
        }
        return result.toArray(new String[0]);
    }

    /** The shown reminders as {"body","tag","time","title"} objects (time: the clock's second), oldest first. */
    public static synchronized String[] shown() {
        return shown.toArray(new String[0]);
    }

    /** The group's clock in whole seconds. */
    public static synchronized long clockSeconds() {
        return nowMillis() / 1000;
    }

    /** Moves the clock forward and shows what fell due, before returning. */
    public static void advanceClock(long seconds) {
        if (seconds < 0) {
            throw new IllegalArgumentException("the clock only moves forward");
        }
        synchronized (NotificationTags.class) {
            advancedMillis = Math.addExact(advancedMillis, Math.multiplyExact(seconds, 1000L));
        }
        showDue();
    }

    private static long nowMillis() {
        return (System.nanoTime() - startNanos) / 1_000_000L + advancedMillis;
    }

    private static String schedule(String message) {
        JsonObject o;
        try {
            o = JsonText.parseObject(message);
        } catch (IllegalArgumentException e) {
            return refuse("__notification_schedule", message, e.getMessage());
        }
        String body = JsonText.string(o, "body");
        String title = JsonText.string(o, "title");
        Integer delay = integer(o, "delay");
        Integer interval = integer(o, "interval");
        Integer tag = integer(o, "tag");
        if (body == null || title == null || delay == null || interval == null || tag == null) {
            return refuse("__notification_schedule", message,
                    "needs the texts \"body\" and \"title\" and the integers \"delay\", \"interval\" and \"tag\"");
        }
        if (delay < 0 || interval < 0) {
            return refuse("__notification_schedule", message, "a negative delay or interval");
        }
        synchronized (NotificationTags.class) {
            pending.remove(tag);
            pending.put(tag, new Reminder(tag, title, body, delay, interval, nowMillis() + delay * 1000L));
        }
        return "";
    }

    private static String unschedule(String message) {
        Integer tag;
        try {
            tag = integer(JsonText.parseObject(message), "tag");
        } catch (IllegalArgumentException e) {
            return refuse("__notification_unschedule", message, e.getMessage());
        }
        if (tag == null) {
            return refuse("__notification_unschedule", message, "needs the integer \"tag\"");
        }
        synchronized (NotificationTags.class) {
            pending.remove(tag);
        }
        return "";
    }

    private static synchronized String unscheduleAll() {
        pending.clear();
        return "";
    }

    private static synchronized String clearAll() {
        shown.clear();
        return "";
    }

    private static synchronized void showDue() {
        long now = nowMillis();
        Iterator<Map.Entry<Integer, Reminder>> it = pending.entrySet().iterator();
        while (it.hasNext()) {
            Reminder r = it.next().getValue();
            if (r.dueMillis > now) {
                continue;
            }
            show(r, now);
            if (r.interval == 0) {
                it.remove();
            } else {
                long step = r.interval * 1000L;
                r.dueMillis += ((now - r.dueMillis) / step + 1) * step;
            }
        }
    }

    private static void show(Reminder r, long now) {
        System.err.println("I/Notifications: shown " + r.tag + " \"" + r.title + "\": " + r.body);
        JsonObject o = new JsonObject();
        o.addProperty("body", r.body);
        o.addProperty("tag", r.tag);
        o.addProperty("time", now / 1000);
        o.addProperty("title", r.title);
        if (shown.size() == MAX_SHOWN) {
            shown.removeFirst();
        }
        shown.addLast(GSON.toJson(o));
    }

    /** The member when it is a JSON integer that fits 32 bits, else null. */
    private static Integer integer(JsonObject o, String key) {
        JsonElement v = o.get(key);
        if (v == null || !v.isJsonPrimitive() || !v.getAsJsonPrimitive().isNumber()) {
            return null;
        }
        try {
            return new BigDecimal(v.getAsJsonPrimitive().getAsString()).intValueExact();
        } catch (ArithmeticException | NumberFormatException e) {
            return null;
        }
    }

    private static String refuse(String tag, String message, String reason) {
        System.err.println("E/Notifications: " + tag + " refused (" + reason + "): " + message);
        return "";
    }
}
