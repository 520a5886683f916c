package com.qv.desktop;

import com.qv.firebase.core.Firebase;

/**
 * The desktop's stand-in of the app's Android activity. One is created right after the
 * library's load hook, and its creation hands it to the library's Firebase glue, as the
 * activity's onCreate does on a phone.
 *
 * <p>The JVM property {@value #SKIP_HAND_OVER_PROPERTY} set to "true" skips the hand-over, for a
 * test of the library before any activity was handed over. A process without the library's
 * Firebase glue (the native is unbound) logs that and goes on.
 */
public final class Activity {
    public static final String SKIP_HAND_OVER_PROPERTY = "qv.firebase.skipActivity";

    private static Activity current;

    /** Creates the activity of the desktop session (the host's load calls this once). */
    static synchronized void create() {
        current = new Activity();
        current.onCreate();
    }

    /** The activity of the session, or null before the load. */
    public static synchronized Activity current() {
        return current;
    }

    private void onCreate() {
        if (Boolean.getBoolean(SKIP_HAND_OVER_PROPERTY)) {
            System.err.println("I/Activity: " + SKIP_HAND_OVER_PROPERTY + " is set; no activity for Firebase");
            return;
        }
        try {
            Firebase.setActivity(this);
        } catch (UnsatisfiedLinkError e) {
            System.err.println("W/Activity: the library has no Firebase glue; no activity handed over: "
                    + e.getMessage());
        }
    }
}
