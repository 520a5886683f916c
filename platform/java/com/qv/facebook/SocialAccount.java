package com.qv.facebook;

import com.google.gson.JsonElement;
import com.google.gson.JsonObject;
import com.google.gson.JsonParseException;
import com.google.gson.JsonParser;
import com.google.gson.JsonPrimitive;
import java.util.List;
import java.util.Locale;

/**
 * The desktop's signed-in test user of the social network and how the stand-in answers: a
 * user id of digits only, a display name, an application id, and the outcome of a log-in
 * and of a game request ("accept", "refuse", "cancel" or "silent") with the error text of a
 * refusal. Written as the device profile's "social" member: "user_id", "user_name",
 * "application_id", "log_in", "log_in_error", "request", "request_error", "token" (the access
 * token its log-ins hand out, as the game server's accounts file lists it; never logged) and
 * "signed_in" (true: the session is open at launch, as the SDK restores a cached one);
 * members left out keep their earlier values.
 */
public final class SocialAccount {
    /** What the stand-in does with a log-in or a game request. */
    public enum Outcome {
        ACCEPT, REFUSE, CANCEL, SILENT;

        static Outcome of(String name) {
            for (Outcome outcome : values()) {
                if (outcome.name().toLowerCase(Locale.ROOT).equals(name)) {
                    return outcome;
                }
            }
            return null;
        }
    }

    public final String userId;
    public final String userName;
    public final String applicationId;
    public final Outcome logIn;
    public final String logInError;
    public final Outcome request;
    public final String requestError;
    /** The access token of this user's log-ins; null: the accounts file's, else a fresh one. */
    public final String token;
    public final boolean signedIn;

    private static final List<String> KNOWN = List.of("user_id", "user_name", "application_id", "log_in",
            "log_in_error", "request", "request_error", "token", "signed_in");

    /** The defaults: a test user who accepts every log-in and request. */
    public SocialAccount() {
        userId = "100000000000001";
        userName = "Desktop Player";
        applicationId = "200000000000002";
        logIn = Outcome.ACCEPT;
        logInError = "The user refused the log-in";
        request = Outcome.ACCEPT;
        requestError = "The game request failed";
        token = null;
        signedIn = false;
    }

    private SocialAccount(JsonObject o, SocialAccount base, String source) {
        for (String key : o.keySet()) {
            if (!KNOWN.contains(key)) {
                System.err.println("W/SocialAccount: " + source + ": unknown member " + key);
            }
        }
        String id = text(o, "user_id", base.userId, source);
        if (id.isEmpty() || !id.chars().allMatch(c -> c >= '0' && c <= '9')) {
            System.err.println("E/SocialAccount: " + source + ": user_id must be digits only; default kept");
            id = base.userId;
        }
        userId = id;
        userName = text(o, "user_name", base.userName, source);
        applicationId = text(o, "application_id", base.applicationId, source);
        logIn = outcome(o, "log_in", base.logIn, source);
        logInError = text(o, "log_in_error", base.logInError, source);
        request = outcome(o, "request", base.request, source);
        requestError = text(o, "request_error", base.requestError, source);
        String given = text(o, "token", base.token, source);
        token = given == null || given.isEmpty() ? null : given;
        signedIn = flag(o, "signed_in", base.signedIn, source);
    }

    /**
     * The members of the JSON object put over the base; IllegalArgumentException when the text
     * is not a JSON object. Members of the wrong kind keep the base's value, with an error line.
     */
    public static SocialAccount fromJson(String json, SocialAccount base, String source) {
        JsonElement element;
        try {
            element = JsonParser.parseString(json);
        } catch (JsonParseException e) {
            throw new IllegalArgumentException(source + ": the social member is not JSON: " + e.getMessage(), e);
        }
        if (!element.isJsonObject()) {
            throw new IllegalArgumentException(source + ": the social member must be a JSON object");
        }
        return new SocialAccount(element.getAsJsonObject(), base, source);
    }

    /** The account of a device profile's "social" member (null: none), or the defaults with an error line. */
    public static SocialAccount fromProfile(String social) {
        if (social == null) {
            return new SocialAccount();
        }
        try {
            return fromJson(social, new SocialAccount(), "device profile");
        } catch (IllegalArgumentException e) {
            System.err.println("E/SocialAccount: " + e.getMessage() + "; using the defaults");
            return new SocialAccount();
        }
    }

    private static String text(JsonObject o, String key, String fallback, String source) {
        JsonElement v = o.get(key);
        if (v == null) {
            return fallback;
        }
        if (v.isJsonPrimitive() && ((JsonPrimitive) v).isString()) {
            return v.getAsString();
        }
        System.err.println("E/SocialAccount: " + source + ": " + key + " must be a text; default kept");
        return fallback;
    }

    private static boolean flag(JsonObject o, String key, boolean fallback, String source) {
        JsonElement v = o.get(key);
        if (v == null) {
            return fallback;
        }
        if (v.isJsonPrimitive() && ((JsonPrimitive) v).isBoolean()) {
            return v.getAsBoolean();
        }
        System.err.println("E/SocialAccount: " + source + ": " + key + " must be true or false; default kept");
        return fallback;
    }

    private static Outcome outcome(JsonObject o, String key, Outcome fallback, String source) {
        String name = text(o, key, null, source);
        if (name == null) {
            return fallback;
        }
        Outcome outcome = Outcome.of(name);
        if (outcome == null) {
            System.err.println("E/SocialAccount: " + source + ": " + key
                    + " must be accept, refuse, cancel or silent; default kept");
            return fallback;
        }
        return outcome;
    }
}
