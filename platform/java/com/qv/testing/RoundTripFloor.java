package com.qv.testing;

/**
 * The floor of a bridge round trip, done by hand: one Java method that calls one native method
 * back with the tag and the text, which hands the text back.
 */
public final class RoundTripFloor {
    private RoundTripFloor() {}

    public static String bounce(String tag, String text) {
        return back(tag, text);
    }

    private static native String back(String tag, String text);
}
