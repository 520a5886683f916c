package com.qv.desktop.ads;

import com.google.gson.JsonObject;
import com.qv.desktop.JsonMembers;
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
        JsonMembers m = new JsonMembers("AdScript", source);
        m.warnUnknown(o, KNOWN);
        String creation = choice(m, o, "create", "accept", "refuse");
        create = creation == null ? base.create : creation.equals("accept");
        String loading = choice(m, o, "load", "loaded", "failed", "silent");
        load = loading == null ? base.load : Load.valueOf(loading.toUpperCase(Locale.ROOT));
        loadError = m.text(o, "load_error", base.loadError);
        loadSeconds = seconds(m, o, "load_seconds", base.loadSeconds);
        String showing = choice(m, o, "show", "starts", "refused", "fails", "stays");
        show = showing == null ? base.show : Show.valueOf(showing.toUpperCase(Locale.ROOT));
        showSeconds = seconds(m, o, "show_seconds", base.showSeconds);
        reward = m.flag(o, "reward", base.reward);
        click = m.flag(o, "click", base.click);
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

    // The member when it is one of the names, else null (with an error line when present).
    private static String choice(JsonMembers m, JsonObject o, String key, String... names) {
        String value = m.text(o, key, null);
        if (value == null) {
            return null;
        }
        for (String name : names) {
            if (name.equals(value)) {
                return value;
            }
        }
        m.wrongType(key, "one of " + String.join(", ", names));
        return null;
    }

    private static double seconds(JsonMembers m, JsonObject o, String key, double fallback) {
        double value = m.number(o, key, fallback);
        if (value >= 0 && value <= MAX_SECONDS) {
            return value;
        }
        m.wrongType(key, "a number of seconds from 0 to " + (long) MAX_SECONDS);
        return fallback;
    }
}
