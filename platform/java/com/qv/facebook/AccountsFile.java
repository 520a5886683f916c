package com.qv.facebook;

import com.google.gson.JsonElement;
import com.google.gson.JsonObject;
import com.google.gson.JsonParseException;
import com.google.gson.JsonParser;
import com.google.gson.JsonPrimitive;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;

/**
 * The accounts the desktop's game server knows, shared with it as a real deployment's server
 * shares the social network's sessions: a JSON array of {"token", "uid", "name"} (the file the
 * server reads with --accounts). The file is named by the system property
 * "fortara.socialAccounts" or, when that is unset, the environment variable
 * FORTARA_SOCIAL_ACCOUNTS. A log-in of a listed user hands out its token, so the server can
 * check it. No line names a token.
 */
public final class AccountsFile {
    public static final String PROPERTY = "fortara.socialAccounts";
    public static final String ENVIRONMENT = "FORTARA_SOCIAL_ACCOUNTS";
    // A file of thousands of accounts; anything larger is not an accounts file.
    private static final long MAX_BYTES = 1024 * 1024;

    private AccountsFile() {}

    /** The token the file lists for the user id; null without a file, an entry or a usable file. */
    public static String tokenOf(String userId) {
        String name = System.getProperty(PROPERTY);
        if (name == null || name.isEmpty()) {
            name = System.getenv(ENVIRONMENT);
        }
        if (name == null || name.isEmpty()) {
            return null;
        }
        String text;
        try {
            Path path = Paths.get(name);
            if (Files.size(path) > MAX_BYTES) {
                System.err.println("E/Facebook: accounts file " + name + " is over " + MAX_BYTES + " bytes; not read");
                return null;
            }
            text = new String(Files.readAllBytes(path), StandardCharsets.UTF_8);
        } catch (IOException | RuntimeException e) {
            System.err.println("E/Facebook: cannot read accounts file " + name + ": " + e.getMessage());
            return null;
        }
        try {
            return find(JsonParser.parseString(text), userId, name);
        } catch (JsonParseException e) {
            System.err.println("E/Facebook: accounts file " + name + " is not JSON");
            return null;
        } catch (RuntimeException e) {
            // A log-in answers whatever the file holds: no failure of it may reach the bridge.
            System.err.println("E/Facebook: accounts file " + name + " cannot be used: " + e.getClass().getSimpleName());
            return null;
        }
    }

    private static String find(JsonElement root, String userId, String name) {
        if (!root.isJsonArray()) {
            System.err.println("E/Facebook: accounts file " + name + " is not an array");
            return null;
        }
        for (JsonElement entry : root.getAsJsonArray()) {
            if (!entry.isJsonObject()) {
                continue;
            }
            JsonObject account = entry.getAsJsonObject();
            String token = text(account, "token");
            if (userId.equals(text(account, "uid")) && token != null && !token.isEmpty()) {
                return token;
            }
        }
        System.err.println("W/Facebook: accounts file " + name + " lists no user " + userId);
        return null;
    }

    private static String text(JsonObject o, String key) {
        JsonElement v = o.get(key);
        return v != null && v.isJsonPrimitive() && ((JsonPrimitive) v).isString() ? v.getAsString() : null;
    }
}
