package com.qv.desktop;

import com.google.gson.JsonElement;
import com.google.gson.JsonObject;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Paths;
import java.util.Collections;
import java.util.List;

/**
 * What the desktop device answers about itself: a phone-like desktop by default. A JSON
 * object in a file overrides any of the members below, so the game can run as a tablet,
 * offline, as the instant-app edition and so on. The file is named by the system property
 * "fortara.deviceProfile" or, when that is unset, the environment variable
 * FORTARA_DEVICE_PROFILE. Members: "version_name" (text), "version_code" (whole number),
 * "application_name" (text), "device_id" (text), "tablet", "connected", "instant_app",
 * "can_send_mail" (true/false), "installed_applications" (array of application ids),
 * "density" (positive number) and "safe_inset" (object of whole numbers "left", "right",
 * "top", "bottom"), "social" (object: the social network's test user and answers, see
 * com.qv.facebook.SocialAccount) and "ads" (object: how the ad networks answer every ad, such
 * as {"load":"failed"} for no fill or {"load_seconds":8} for slow loads, see
 * com.qv.desktop.ads.AdScript). A file that cannot be read or parsed leaves the defaults, with an error line.
 */
public final class DeviceProfile {
    public static final String PROPERTY = "fortara.deviceProfile";
    public static final String ENVIRONMENT = "FORTARA_DEVICE_PROFILE";

    public final String versionName;
    public final long versionCode;
    public final String applicationName;
    public final String deviceId;
    public final boolean tablet;
    public final boolean connected;
    public final boolean instantApp;
    public final boolean canSendMail;
    public final List<String> installedApplications;
    public final double density;
    public final int insetLeft;
    public final int insetRight;
    public final int insetTop;
    public final int insetBottom;
    /** The "social" member as JSON text, read by the social-network stand-in; null when absent. */
    public final String social;
    /** The "ads" member as JSON text, read by the ad-network stand-in; null when absent. */
    public final String ads;

    private static final List<String> KNOWN = List.of("version_name", "version_code", "application_name",
            "device_id", "tablet", "connected", "instant_app", "can_send_mail", "installed_applications",
            "density", "safe_inset", "social", "ads");

    // After KNOWN: loading a file reads it.
    private static volatile DeviceProfile current = load();

    /** The desktop defaults. */
    private DeviceProfile() {
        versionName = "1.0.0";
        versionCode = 1;
        applicationName = "Fortara";
        deviceId = "desktop-0000000000000000";
        tablet = false;
        connected = true;
        instantApp = false;
        canSendMail = true;
        installedApplications = Collections.emptyList();
        density = 1.0;
        insetLeft = 0;
        insetRight = 0;
        insetTop = 0;
        insetBottom = 0;
        social = null;
        ads = null;
    }

    /** The defaults with the members of the object put over them. */
    private DeviceProfile(JsonObject o, String source) {
        DeviceProfile d = new DeviceProfile();
        JsonMembers m = new JsonMembers("DeviceProfile", source);
        m.warnUnknown(o, KNOWN);
        versionName = m.text(o, "version_name", d.versionName);
        versionCode = m.whole(o, "version_code", d.versionCode, 0, Long.MAX_VALUE);
        applicationName = m.text(o, "application_name", d.applicationName);
        deviceId = m.text(o, "device_id", d.deviceId);
        tablet = m.flag(o, "tablet", d.tablet);
        connected = m.flag(o, "connected", d.connected);
        instantApp = m.flag(o, "instant_app", d.instantApp);
        canSendMail = m.flag(o, "can_send_mail", d.canSendMail);
        installedApplications = m.texts(o, "installed_applications", d.installedApplications);
        double dens = m.number(o, "density", d.density);
        if (!(dens > 0) || Double.isInfinite(dens)) {
            System.err.println("E/DeviceProfile: " + source + ": density must be a positive number");
            dens = d.density;
        }
        density = dens;
        JsonObject inset = m.object(o, "safe_inset");
        insetLeft = (int) m.whole(inset, "left", 0, Integer.MIN_VALUE, Integer.MAX_VALUE);
        insetRight = (int) m.whole(inset, "right", 0, Integer.MIN_VALUE, Integer.MAX_VALUE);
        insetTop = (int) m.whole(inset, "top", 0, Integer.MIN_VALUE, Integer.MAX_VALUE);
        insetBottom = (int) m.whole(inset, "bottom", 0, Integer.MIN_VALUE, Integer.MAX_VALUE);
        JsonElement socialMember = o.get("social");
        social = socialMember == null || socialMember.isJsonNull() ? null : socialMember.toString();
        JsonElement adsMember = o.get("ads");
        ads = adsMember == null || adsMember.isJsonNull() ? null : adsMember.toString();
    }

    public static DeviceProfile get() {
        return current;
    }

    /** The profile of the file the host named, or the defaults. */
    public static DeviceProfile load() {
        String path = System.getProperty(PROPERTY);
        if (path == null || path.isEmpty()) {
            path = System.getenv(ENVIRONMENT);
        }
        if (path == null || path.isEmpty()) {
            return new DeviceProfile();
        }
        try {
            String text = new String(Files.readAllBytes(Paths.get(path)), StandardCharsets.UTF_8);
            DeviceProfile profile = fromJson(text, path);
            System.err.println("I/DeviceProfile: device profile " + path);
            return profile;
        } catch (IOException | RuntimeException e) {
            System.err.println("E/DeviceProfile: cannot use the device profile " + path + ": " + e
                    + "; using the desktop defaults");
            return new DeviceProfile();
        }
    }

    /** The defaults overridden by the JSON object; IllegalArgumentException when it is not one. */
    public static DeviceProfile fromJson(String json, String source) {
        return new DeviceProfile(JsonText.parseObject(json), source);
    }

    /** Replaces the current profile (start-up, test control). */
    public static void set(DeviceProfile profile) {
        current = profile;
    }

    public String safeInsetJson() {
        return "{\"bottom\":" + insetBottom + ",\"left\":" + insetLeft + ",\"right\":" + insetRight
                + ",\"top\":" + insetTop + "}";
    }
}
