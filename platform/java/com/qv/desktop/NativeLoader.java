package com.qv.desktop;

/**
 * Plays System.loadLibrary on the desktop. The host binds the library's natives, then calls
 * load(): the library's load hook runs inside onLoad, with this class of the app's class
 * loader as its caller, so it sees the app's classes just as JNI_OnLoad does on a phone.
 */
public final class NativeLoader {
    private NativeLoader() {}

    public static void load() {
        JavaPart.install();
        onLoad();
        // The activity is created after the library is loaded, as on a phone.
        Activity.create();
    }

    private static native void onLoad();
}
