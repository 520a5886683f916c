package com.qv.core;

import java.util.concurrent.ConcurrentHashMap;

/**
 * The table of the Java part's tag handlers. Each group of tags registers its handlers at
 * start-up (see com.qv.desktop.JavaPart); test scripts override single tags for a while.
 */
public final class TagHandlers {
    private static final ConcurrentHashMap<String, TagHandler> handlers = new ConcurrentHashMap<>();
    private static final ConcurrentHashMap<String, TagHandler> overrides = new ConcurrentHashMap<>();

    private TagHandlers() {}

    /** Stores the handler; false, with the first one kept, when the tag is taken. */
    public static boolean register(String tag, TagHandler handler) {
        return handlers.putIfAbsent(tag, handler) == null;
    }

    public static boolean unregister(String tag) {
        return handlers.remove(tag) != null;
    }

    /** A scripted answer that wins over the registered handler until cleared. */
    public static void override(String tag, TagHandler handler) {
        overrides.put(tag, handler);
    }

    public static void clearOverrides() {
        overrides.clear();
    }

    /** The registered handler of the tag, overrides aside, or null. */
    public static TagHandler findRegistered(String tag) {
        return tag == null ? null : handlers.get(tag);
    }

    /** The handler of the tag (an override first), or null. */
    public static TagHandler find(String tag) {
        if (tag == null) {
            return null;
        }
        TagHandler handler = overrides.get(tag);
        return handler != null ? handler : handlers.get(tag);
    }
}
