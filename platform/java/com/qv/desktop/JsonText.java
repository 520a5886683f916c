package com.qv.desktop;

import com.google.gson.Gson;
import com.google.gson.JsonElement;
import com.google.gson.JsonObject;
import com.google.gson.stream.JsonReader;
import com.google.gson.stream.JsonToken;
import java.io.IOException;
import java.io.StringReader;

/**
 * The Java part's JSON (the library's messages and the device profile file), read by Gson.
 * Gson's own JsonParser is lenient (bare words, single quotes, several values); outside input
 * is read strictly here, so a malformed text is refused instead of guessed at.
 */
public final class JsonText {
    private static final Gson GSON = new Gson();

    private JsonText() {}

    /** The object of the text; IllegalArgumentException when the text is not one strict JSON object. */
    public static JsonObject parseObject(String text) {
        if (text == null) {
            throw new IllegalArgumentException("no text");
        }
        try (JsonReader reader = new JsonReader(new StringReader(text))) {
            reader.setLenient(false);
            JsonElement value = GSON.getAdapter(JsonElement.class).read(reader);
            if (reader.peek() != JsonToken.END_DOCUMENT) {
                throw new IllegalArgumentException("text after the value");
            }
            if (value == null || !value.isJsonObject()) {
                throw new IllegalArgumentException("not a JSON object");
            }
            return value.getAsJsonObject();
        } catch (IOException | RuntimeException e) {
            if (e instanceof IllegalArgumentException && !(e instanceof NumberFormatException)) {
                throw (IllegalArgumentException) e;
            }
            throw new IllegalArgumentException(e.getMessage() == null ? e.toString() : e.getMessage(), e);
        }
    }

    /** The member when it is a JSON string, else null. */
    public static String string(JsonObject o, String key) {
        JsonElement v = o.get(key);
        return v != null && v.isJsonPrimitive() && v.getAsJsonPrimitive().isString() ? v.getAsString() : null;
    }

    /** The member when it is a JSON number, else null. */
    public static Double number(JsonObject o, String key) {
        JsonElement v = o.get(key);
        return v != null && v.isJsonPrimitive() && v.getAsJsonPrimitive().isNumber() ? v.getAsDouble() : null;
    }
}
