package com.qv.desktop.ads;

import com.qv.desktop.UiThread;
import java.util.ArrayDeque;

/**
 * The ordered record of every call the ad-network stand-in answered and every event it sent
 * to the library: what, the tag, the message, the answer (calls only), the thread and the
 * UI thread's turn (see UiThread.turn) in which it happened.
 */
public final class AdRecord {
    // Enough for any test to look back on; bounds the memory of a long session or benchmark.
    private static final int MAX_ENTRIES = 1000;

    /** One call or event; a call's answer is filled in once it is known. */
    public static final class Entry {
        final String what;
        final String tag;
        final String message;
        final String thread;
        final long turn;
        private String answer = "";

        private Entry(String what, String tag, String message) {
            this.what = what;
            this.tag = tag;
            this.message = message == null ? "" : message;
            this.thread = Thread.currentThread().getName();
            this.turn = UiThread.turn();
        }

        public void answered(String text) {
            synchronized (AdRecord.class) {
                answer = text == null ? "" : text;
            }
        }
    }

    private static final ArrayDeque<Entry> entries = new ArrayDeque<>();

    private AdRecord() {}

    /** Records a call as it arrives, before it is answered. */
    public static Entry call(String tag, String message) {
        return add(new Entry("call", tag, message));
    }

    /** Records an event as it is sent. */
    public static void event(String tag, String message) {
        add(new Entry("event", tag, message));
    }

    public static synchronized void clear() {
        entries.clear();
    }

    /** Every entry, oldest first, as six texts each: what, tag, message, answer, thread, turn. */
    public static synchronized String[] fields() {
        String[] result = new String[entries.size() * 6];
        int i = 0;
        for (Entry e : entries) {
            result[i++] = e.what;
            result[i++] = e.tag;
            result[i++] = e.message;
            result[i++] = e.answer;
            result[i++] = e.thread;
            result[i++] = Long.toString(e.turn);
        }
        return result;
    }

    private static synchronized Entry add(Entry entry) {
        if (entries.size() == MAX_ENTRIES) {
            entries.removeFirst();
        }
        entries.addLast(entry);
        return entry;
    }
}
