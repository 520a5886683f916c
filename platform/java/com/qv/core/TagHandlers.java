package com.qv.core;

import java.util.Map;
import java.util.concurrent.ConcurrentHashMap;

/**
 * The table of the Java part's tag handlers. Each group of tags registers its handlers at
 * start-up (see com.qv.desktop.JavaPart); test scripts override single tags for a while.
 * Families of tags that end in a name of the library's choosing (an ad's id, say) register
 * one handler for their common beginning; an exact tag wins over a beginning, and the
 * longest matching beginning over a shorter one.
 */
public final class TagHandlers {
    /** The answer to every tag that begins with a registered beginning; rest is what follows it. */
    @FunctionalInterface
    public interface PrefixHandler {
        String handle(String rest, String message) throws Exception;
    }

    private static final ConcurrentHashMap<String, TagHandler> handlers = new ConcurrentHashMap<>();
    private static final ConcurrentHashMap<String, PrefixHandler> prefixHandlers = new ConcurrentHashMap<>();
    private static final ConcurrentHashMap<String, TagHandler> overrides = new ConcurrentHashMap<>();

    private TagHandlers() {}

    /** Stores the handler; false, with the first one kept, when the tag is taken. */
    public static boolean register(String tag, TagHandler handler) {
        return handlers.putIfAbsent(tag, handler) == null;
    }

    /** Stores the handler of every tag beginning with the prefix; false when the prefix is taken. */
    public static boolean registerPrefix(String prefix, PrefixHandler handler) {
        return prefixHandlers.putIfAbsent(prefix, handler) == null;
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

    /** The registered handler of the tag (exact, else by its longest registered beginning), overrides aside, or null. */
    public static TagHandler findRegistered(String tag) {
        if (tag == null) {
            return null;
        }
        TagHandler handler = handlers.get(tag);
        if (handler != null) {
            return handler;
        }
        String longest = null;
        PrefixHandler found = null;
        for (Map.Entry<String, PrefixHandler> entry : prefixHandlers.entrySet()) {
            String prefix = entry.getKey();
            if (tag.startsWith(prefix) && (longest == null || prefix.length() > longest.length())) {
                longest = prefix;
                found = entry.getValue();
            }
        }
        if (found == null) {
            return null;
        }
        PrefixHandler family = found;
        String rest = tag.substring(longest.length());
        return message -> family.handle(rest, message);
    }

    /** The handler of the tag (an override first), or null. */
    public static TagHandler find(String tag) {
        if (tag == null) {
            return null;
        }
        TagHandler handler = overrides.get(tag);
        return handler != null ? handler : findRegistered(tag);
    }
}
