package com.qv.core;

/**
 * The Java end of the message bridge. The native library calls {@link #staticCall} on its own
 * thread; Java code reaches the library's handlers through {@link #callCpp}.
 */
public final class MessageBridge {
    private MessageBridge() {}

    /**
     * Answers one call of the native library with the reply of the tag's handler. An unknown
     * tag answers the empty text. A handler's exception is left to the native side, which
     * prints and clears it.
     */
    public static String staticCall(String tag, String message) throws Exception {
        TagHandler handler = TagHandlers.find(tag);
        if (handler == null) {
            System.err.println("W/MessageBridge: no handler for tag " + tag);
            return "";
        }
        return handler.handle(message);
    }

    /** Runs the native handler registered under the tag; the empty text when there is none. */
    public static String callCpp(String tag, String message) {
        return callCppInternal(tag, message);
    }

    private static native String callCppInternal(String tag, String message);
}
