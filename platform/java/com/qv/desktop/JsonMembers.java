package com.qv.desktop;

import com.google.gson.JsonArray;
import com.google.gson.JsonElement;
import com.google.gson.JsonObject;
import com.google.gson.JsonPrimitive;
import java.util.ArrayList;
import java.util.Collections;
import java.util.List;

/**
 * Reads the members of a settings object (the device profile, the ad scripts): a member that
 * is absent gives the fallback; one of the wrong kind gives it too, with an error line naming
 * the source and the member. A null source writes no lines (members checked before).
 */
public final class JsonMembers {
    private final String logTag;
    private final String source;

    public JsonMembers(String logTag, String source) {
        this.logTag = logTag;
        this.source = source;
    }

    /** A warning line for each member that is not one of the known. */
    public void warnUnknown(JsonObject o, List<String> known) {
        if (source == null) {
            return;
        }
        for (String key : o.keySet()) {
            if (!known.contains(key)) {
                System.err.println("W/" + logTag + ": " + source + ": unknown member " + key);
            }
        }
    }

    public void wrongType(String key, String expected) {
        if (source != null) {
            System.err.println("E/" + logTag + ": " + source + ": " + key + " must be " + expected + "; default kept");
        }
    }

    public String text(JsonObject o, String key, String fallback) {
        JsonPrimitive v = primitive(o, key, "a text");
        if (v == null) {
            return fallback;
        }
        if (v.isString()) {
            return v.getAsString();
        }
        wrongType(key, "a text");
        return fallback;
    }

    public boolean flag(JsonObject o, String key, boolean fallback) {
        JsonPrimitive v = primitive(o, key, "true or false");
        if (v == null) {
            return fallback;
        }
        if (v.isBoolean()) {
            return v.getAsBoolean();
        }
        wrongType(key, "true or false");
        return fallback;
    }

    public double number(JsonObject o, String key, double fallback) {
        JsonPrimitive v = primitive(o, key, "a number");
        if (v == null) {
            return fallback;
        }
        if (v.isNumber()) {
            return v.getAsDouble();
        }
        wrongType(key, "a number");
        return fallback;
    }

    public long whole(JsonObject o, String key, long fallback, long min, long max) {
        JsonPrimitive v = primitive(o, key, "a whole number in range");
        if (v == null) {
            return fallback;
        }
        if (v.isNumber()) {
            double d = v.getAsDouble();
            if (d == Math.rint(d) && d >= min && d <= max) {
                return (long) d;
            }
        }
        wrongType(key, "a whole number in range");
        return fallback;
    }

    public List<String> texts(JsonObject o, String key, List<String> fallback) {
        JsonElement v = o.get(key);
        if (v == null) {
            return fallback;
        }
        if (v.isJsonArray()) {
            List<String> result = new ArrayList<>();
            for (JsonElement item : (JsonArray) v) {
                if (!item.isJsonPrimitive() || !item.getAsJsonPrimitive().isString()) {
                    wrongType(key, "an array of texts");
                    return fallback;
                }
                result.add(item.getAsString());
            }
            return Collections.unmodifiableList(result);
        }
        wrongType(key, "an array of texts");
        return fallback;
    }

    /** The member object, or an empty one. */
    public JsonObject object(JsonObject o, String key) {
        JsonElement v = o.get(key);
        if (v == null) {
            return new JsonObject();
        }
        if (v.isJsonObject()) {
            return v.getAsJsonObject();
        }
        wrongType(key, "an object");
        return new JsonObject();
    }

    // The member as a JSON primitive, null when absent, or a wrong-type line and null when of
    // another kind (JSON null included).
    private JsonPrimitive primitive(JsonObject o, String key, String expected) {
        JsonElement v = o.get(key);
        if (v == null) {
            return null;
        }
        if (v.isJsonPrimitive()) {
            return v.getAsJsonPrimitive();
        }
        wrongType(key, expected);
        return null;
    }
}
