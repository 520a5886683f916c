package com.qv.firebase.core;

import com.qv.desktop.Activity;

/** The library's Firebase glue: the activity it creates the Firebase app from. */
public final class Firebase {
    private Firebase() {}

    /** Hands the current activity to the library, which keeps it until the next one. */
    public static native void setActivity(Activity activity);
}
