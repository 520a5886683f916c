package com.qv.testing;

import com.google.gson.JsonArray;
import com.google.gson.JsonElement;
import com.google.gson.JsonParser;
import com.qv.desktop.ads.AdNetwork;
import com.qv.desktop.ads.AdRecord;
import com.qv.desktop.ads.AdScripts;
import java.util.ArrayList;
import java.util.List;

/**
 * The test control's part for the ad networks: scripted outcomes per network and ad id ("*":
 * any ad of the network; the form of com.qv.desktop.ads.AdScript), events injected by hand,
 * the ordered record of every call and event, and each ad's state. TestControl.reset clears
 * all of it and makes every network forget its ads.
 */
public final class AdControl {
    private AdControl() {}

    static void reset() {
        AdScripts.clear();
        AdNetwork.resetAll();
        AdRecord.clear();
    }

    /** Puts the members over the ad's script until the next reset; IllegalArgumentException for a text that is not an object. */
    public static void script(String network, String id, String json) {
        AdScripts.put(network, id, json);
    }

    /** Sends the event to the library's handler of the tag from the UI thread, in a later turn. */
    public static void inject(String tag, String message) {
        AdNetwork.inject(tag, message);
    }

    /**
     * Sends the events of each JSON array of [tag, message] pairs, in order, from a Java thread
     * of its own; the two threads start at once. Returns when both are done.
     */
    public static void injectFromTwoThreads(String first, String second) throws InterruptedException {
        AdNetwork.injectFromTwoThreads(events(first), events(second));
    }

    private static List<String[]> events(String json) {
        List<String[]> events = new ArrayList<>();
        for (JsonElement pair : JsonParser.parseString(json).getAsJsonArray()) {
            JsonArray p = pair.getAsJsonArray();
            events.add(new String[] {p.get(0).getAsString(), p.get(1).getAsString()});
        }
        return events;
    }

    /** Every call and event so far, oldest first, six texts each: what, tag, message, answer, thread, turn. */
    public static String[] record() {
        return AdRecord.fields();
    }

    public static void clearRecord() {
        AdRecord.clear();
    }

    /** The ad's state as {"inner","loaded","loading","on_screen"}, or "" when the network has no such ad. */
    public static String state(String network, String kind, String id) {
        AdNetwork named = AdNetwork.named(network);
        return named == null ? "" : named.state(kind, id);
    }
}
