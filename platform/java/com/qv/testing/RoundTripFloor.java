package com.qv.testing;

/** The floor of a bridge round trip: one Java method that calls one native method back. */
public final class RoundTripFloor {
    private RoundTripFloor() {}

    public static String bounce(String text) {
        return back(text);
    }

    private static native String back(String text);
}
