package com.qv.testing;

import com.qv.desktop.ads.AdNetwork;
import com.qv.desktop.ads.AdRecord;
import com.qv.desktop.ads.AdScripts;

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
