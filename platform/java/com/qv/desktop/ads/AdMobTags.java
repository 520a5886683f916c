package com.qv.desktop.ads;

import com.qv.desktop.DeviceProfile;
import com.qv.desktop.JsonText;
import java.nio.charset.StandardCharsets;
import java.security.MessageDigest;
import java.security.NoSuchAlgorithmException;
import java.util.Locale;

/**
 * The AdMob tags ("AdMob_*" and the per-ad "AdMobInterstitialAd_*_<id>" and
 * "AdMobRewardVideoAd_*_<id>") on the shared ad-network stand-in. Booleans are answered as
 * "true" and "false". Banner and native views are not simulated: their creation is refused.
 */
public final class AdMobTags {
    public static final String NETWORK = "AdMob";

    private static final String INTERSTITIAL_PREFIX = "AdMobInterstitialAd";
    private static final String REWARDED_PREFIX = "AdMobRewardVideoAd";

    private static final AdNetwork network = new AdNetwork(NETWORK, AdMobTags::eventTag);

    private AdMobTags() {}

    public static void install() {
        network.tag("AdMob_initialize", m -> {
            System.err.println("I/AdMob: initialized for the application " + m);
            return "";
        });
        network.tag("AdMob_getEmulatorTestDeviceHash", m -> testDeviceHash(DeviceProfile.get().deviceId));
        network.tag("AdMob_addTestDevice", m -> {
            System.err.println("I/AdMob: test device " + m);
            return "";
        });
        network.tag("AdMob_createBannerAd", m -> refuseView("banner", m));
        network.tag("AdMob_destroyBannerAd", m -> "false");
        network.tag("AdMob_createNativeAd", m -> refuseView("native", m));
        network.tag("AdMob_destroyNativeAd", m -> "false");
        network.tag("AdMob_createInterstitialAd", id -> answer(network.create(AdNetwork.INTERSTITIAL, id)));
        network.tag("AdMob_destroyInterstitialAd", id -> answer(network.destroy(AdNetwork.INTERSTITIAL, id)));
        network.tag("AdMob_createRewardVideoAd", id -> answer(network.create(AdNetwork.REWARDED, id)));
        network.tag("AdMob_destroyRewardVideoAd", id -> answer(network.destroy(AdNetwork.REWARDED, id)));
        fullScreen(INTERSTITIAL_PREFIX, AdNetwork.INTERSTITIAL);
        fullScreen(REWARDED_PREFIX, AdNetwork.REWARDED);
    }

    private static void fullScreen(String prefix, String kind) {
        network.tagFamily(prefix + "_createInternalAd_", (id, m) -> answer(network.createInner(kind, id)));
        network.tagFamily(prefix + "_destroyInternalAd_", (id, m) -> answer(network.destroyInner(kind, id)));
        network.tagFamily(prefix + "_isLoaded_", (id, m) -> answer(network.isLoaded(kind, id)));
        network.tagFamily(prefix + "_load_", (id, m) -> {
            network.load(kind, id);
            return "";
        });
        network.tagFamily(prefix + "_show_", (id, m) -> answer(network.show(kind, id)));
    }

    private static String eventTag(String kind, String event, String id) {
        boolean interstitial = kind.equals(AdNetwork.INTERSTITIAL);
        String name;
        switch (event) {
            case AdNetwork.LOADED:
                name = "onLoaded";
                break;
            case AdNetwork.FAILED_TO_LOAD:
                name = "onFailedToLoad";
                break;
            case AdNetwork.FAILED_TO_SHOW:
                name = "onFailedToShow";
                break;
            case AdNetwork.CLOSED:
                name = "onClosed";
                break;
            case AdNetwork.CLICKED:
                name = interstitial ? "onClicked" : null;
                break;
            case AdNetwork.REWARD:
                name = interstitial ? null : "onReward";
                break;
            default:
                name = null;
        }
        return name == null ? null : (interstitial ? INTERSTITIAL_PREFIX : REWARDED_PREFIX) + "_" + name + "_" + id;
    }

    private static String refuseView(String kind, String message) {
        String id;
        try {
            id = JsonText.string(JsonText.parseObject(message), "ad_id");
        } catch (IllegalArgumentException e) {
            id = null;
        }
        if (id == null) {
            System.err.println("E/AdMob: a " + kind + " view needs an object with an ad_id: " + message);
        } else {
            System.err.println("W/AdMob: " + kind + " views are not simulated; " + id + " refused");
        }
        return "false";
    }

    // As the SDK names a test device: the upper-case MD5 of the device's id.
    private static String testDeviceHash(String deviceId) throws NoSuchAlgorithmException {
        byte[] digest = MessageDigest.getInstance("MD5").digest(deviceId.getBytes(StandardCharsets.UTF_8));
        StringBuilder hex = new StringBuilder();
        for (byte b : digest) {
            hex.append(String.format(Locale.ROOT, "%02X", b));
        }
        return hex.toString();
    }

    private static String answer(boolean value) {
        return Boolean.toString(value);
    }
}
