package com.qv.desktop.ads;

import com.google.gson.JsonElement;
import com.google.gson.JsonObject;
import com.google.gson.JsonPrimitive;
import com.qv.desktop.JsonText;
import java.util.List;
import java.util.Locale;

/**
 * How the ad-network stand-in answers for one ad: whether its creation is accepted, how a
 * load ends and after how long, how a showing goes, how long it stays on screen, whether it
 * earns the reward and whether the player clicks it. Written as a JSON object of the members
 * "create" ("accept" or "refuse"), "load" ("loaded", "failed" or "silent": never answered),
 * "load_error" (the error text of a failed load), "load_seconds", "show" ("starts",
 * "refused", "fails": the failure is reported inside the show call, or "stays": starts and
 * never closes), "show_seconds" (time on screen), "reward" and "click" (true/false);
 * members left out keep the values of the script below. The device profile's "ads" member
 * and the test control's scripts are this form.
 */
public final class AdScript {
    public enum Load { LOADED, FAILED, SILENT }

    public enum Show { STARTS, REFUSED, FAILS, STAYS }

    // An hour: a script cannot keep an event pending for longer.
    static final double MAX_SECONDS = 3600;

    public final boolean create;
    public final Load load;
    public final String loadError;
    public final double loadSeconds;
    public final Show show;
    public final double showSeconds;
    public final boolean reward;
    public final boolean click;

    private static final List<String> KNOWN = List.of("create", "load", "load_error", "load_seconds", "show",
            "show_seconds", "reward", "click");

    /** The desktop defaults: every ad is created, fills after 0.3 s, shows for 1.5 s and earns its reward. */
    public AdScript() {
        create = true;
        load = Load.LOADED;
        loadError = "No fill";
        loadSeconds = 0.3;
        show = Show.STARTS;
        showSeconds = 1.5;
        reward = true;
        click = false;
    }

    private AdScript(JsonObject o, AdScript base, String source) {
        for (String key : o.keySet()) {
            if (!KNOWN.contains(key) && source != null) {
                System.err.println("W/AdScript: " + source + ": unknown member " + key);
            }
        }
        String creation = choice(o, "create", new String[] {"accept", "refuse"}, source);
        create = creation == null ? base.create : creation.equals("accept");
        load = Load.valueOf(upper(choice(o, "load", new String[] {"loaded", "failed", "silent"}, source),
                base.load.name()));
        loadError = text(o, "load_error", base.loadError, source);
        loadSeconds = seconds(o, "load_seconds", base.loadSeconds, source);
        show = Show.valueOf(upper(choice(o, "show", new String[] {"starts", "refused", "fails", "stays"}, source),
                base.show.name()));
        showSeconds = seconds(o, "show_seconds", base.showSeconds, source);
        reward = flag(o, "reward", base.reward, source);
        click = flag(o, "click", base.click, source);
    }

    /** The members of the object put over the base; IllegalArgumentException when the text is not a JSON object. */
    public static AdScript fromJson(String json, AdScript base, String source) {
        return over(JsonText.parseObject(json), base, source);
    }

    // A null source writes no lines: the members were checked when they were set.
    static AdScript over(JsonObject o, AdScript base, String source) {
        return new AdScript(o, base, source);
    }

    /** The script of the device profile's "ads" member (null: none), or the defaults with an error line. */
    public static AdScript fromProfile(String ads) {
        if (ads == null) {
            return new AdScript();
        }
        try {
            return fromJson(ads, new AdScript(), "device profile");
        } catch (IllegalArgumentException e) {
            System.err.println("E/AdScript: device profile: the ads member is not a JSON object ("
                    + e.getMessage() + "); using the defaults");
            return new AdScript();
        }
    }

    private static void wrongType(String source, String key, String expected) {
        if (source == null) {
            return;
        }
        System.err.println("E/AdScript: " + source + ": " + key + " must be " + expected + "; kept as it was");
    }

    private static String upper(String value, String fallback) {
        return value == null ? fallback : value.toUpperCase(Locale.ROOT);
    }

    private static JsonPrimitive primitive(JsonObject o, String key, String expected, String source) {
        JsonElement v = o.get(key);
        if (v == null) {
            return null;
        }
        if (v.isJsonPrimitive()) {
            return v.getAsJsonPrimitive();
        }
        wrongType(source, key, expected);
        return null;
    }

    private static String text(JsonObject o, String key, String fallback, String source) {
        JsonPrimitive v = primitive(o, key, "a text", source);
        if (v == null) {
            return fallback;
        }
        if (v.isString()) {
            return v.getAsString();
        }
        wrongType(source, key, "a text");
        return fallback;
    }

    // The member when it is one of the names, else null (with an error line when present).
    private static String choice(JsonObject o, String key, String[] names, String source) {
        String value = text(o, key, null, source);
        if (value == null) {
            return null;
        }
        for (String name : names) {
            if (name.equals(value)) {
                return value;
            }
        }
        wrongType(source, key, "one of " + String.join(", ", names));
        return null;
    }

    private static double seconds(JsonObject o, String key, double fallback, String source) {
        JsonPrimitive v = primitive(o, key, "a number of seconds", source);
        if (v == null) {
            return fallback;
        }
        if (v.isNumber()) {
            double d = v.getAsDouble();
            if (d >= 0 && d <= MAX_SECONDS) {
                return d;
            }
        }
        wrongType(source, key, "a number of seconds from 0 to " + (long) MAX_SECONDS);
        return fallback;
    }

    private static boolean flag(JsonObject o, String key, boolean fallback, String source) {
        JsonPrimitive v = primitive(o, key, "true or false", source);
        if (v == null) {
            return fallback;
        }
        if (v.isBoolean()) {
            return v.getAsBoolean();
        }
        wrongType(source, key, "true or false");
        return fallback;
    }
}
