package com.qv.desktop.ads;

import com.google.gson.JsonObject;
import com.qv.desktop.DeviceProfile;
import com.qv.desktop.JsonText;
import java.util.HashMap;
import java.util.Map;

/**
 * The scripts the test control set per network and ad id ("*": any ad of the network), over
 * the device profile's "ads" member. An ad's script is the profile's, then the network's "*"
 * members, then its own id's members; a later script for the same network and id adds its
 * members over the earlier ones.
 */
public final class AdScripts {
    public static final String ANY = "*";

    // Guarded by the class.
    private static final Map<String, JsonObject> scripts = new HashMap<>();
    private static DeviceProfile scriptedProfile;
    private static AdScript profileScript;

    private AdScripts() {}

    /** IllegalArgumentException when the text is not a JSON object; nothing changes then. */
    public static synchronized void put(String network, String id, String json) {
        JsonObject members = JsonText.parseObject(json);
        AdScript.over(members, new AdScript(), "test control " + network + " " + id);
        JsonObject script = scripts.computeIfAbsent(key(network, id), k -> new JsonObject());
        for (String member : members.keySet()) {
            script.add(member, members.get(member));
        }
    }

    public static synchronized void clear() {
        scripts.clear();
    }

    /** The script that answers for the ad. */
    public static synchronized AdScript of(String network, String id) {
        DeviceProfile profile = DeviceProfile.get();
        if (profile != scriptedProfile) {
            scriptedProfile = profile;
            profileScript = AdScript.fromProfile(profile.ads);
        }
        AdScript script = profileScript;
        JsonObject any = scripts.get(key(network, ANY));
        if (any != null) {
            script = AdScript.over(any, script, null);
        }
        JsonObject own = id.equals(ANY) ? null : scripts.get(key(network, id));
        if (own != null) {
            script = AdScript.over(own, script, null);
        }
        return script;
    }

    private static String key(String network, String id) {
        return network + '\n' + id;
    }
}
