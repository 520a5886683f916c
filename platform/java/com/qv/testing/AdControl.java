package com.qv.testing;

import com.google.gson.JsonArray;
import com.google.gson.JsonElement;
import com.google.gson.JsonParser;
import com.qv.desktop.ads.AdNetwork;
import com.qv.desktop.ads.AdRecord;
import com.qv.desktop.ads.AdScripts;
import com.qv.desktop.ads.AdViews;
import java.util.ArrayList;
import java.util.List;

/**
 * The test control's part for the ad networks: scripted outcomes per network and ad id ("*":
 * any ad of the network; the form of com.qv.desktop.ads.AdScript), events injected by hand,
 * the ordered record of every call and event, each ad's state, and the views' size and
 * place. TestControl.reset clears all of it and makes every network forget its ads and views.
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

    /** The size of the network's new views from now on, {"height","width"} in pixels; IllegalArgumentException for anything else. */
    public static void viewSize(String network, String json) {
        views(network).defaultSize(json);
    }

    /**
     * Moves or resizes the view from the Java side, as a layout change on the phone would: the
     * members "x", "y" (top-left corner), "width" and "height" that the object has, in pixels.
     */
    public static void layoutView(String network, String kind, String id, String json) {
        views(network).layout(kind, id, json);
    }

    /** The view's state as {"height","loaded","loading","visible","width","x","y"}, or "" for an unknown view. */
    public static String viewState(String network, String kind, String id) {
        AdViews named = AdViews.of(network);
        return named == null ? "" : named.state(kind, id);
    }

    private static AdViews views(String network) {
        AdViews named = AdViews.of(network);
        if (named == null) {
            throw new IllegalArgumentException("no views of " + network);
        }
        return named;
    }

    /** The ad's state as {"inner","loaded","loading","on_screen"}, or "" when the network has no such ad. */
    public static String state(String network, String kind, String id) {
        AdNetwork named = AdNetwork.named(network);
        return named == null ? "" : named.state(kind, id);
    }
}
