package com.qv.desktop.ads;

import com.qv.desktop.DeviceProfile;
import java.nio.charset.StandardCharsets;
import java.security.MessageDigest;
import java.security.NoSuchAlgorithmException;
import java.util.List;
import java.util.Locale;
import java.util.Map;

/**
 * The AdMob tags ("AdMob_*" and the per-ad "AdMobInterstitialAd_*_<id>" and
 * "AdMobRewardVideoAd_*_<id>") on the shared ad-network stand-in, and the banner and native
 * views ("AdMobBannerAd_*_<id>", "AdMobNativeAd_*_<id>") on its view side. Booleans are
 * answered as "true" and "false".
 */
public final class AdMobTags {
    public static final String NETWORK = "AdMob";

    private static final String INTERSTITIAL_PREFIX = "AdMobInterstitialAd";
    private static final String REWARDED_PREFIX = "AdMobRewardVideoAd";
    private static final String BANNER_PREFIX = "AdMobBannerAd";
    private static final String NATIVE_PREFIX = "AdMobNativeAd";

    // The events each kind of ad has; an ad's event E goes out as prefix + "_on" + E + "_" + id.
    private static final Map<String, List<String>> EVENTS = Map.of(
            AdNetwork.INTERSTITIAL, List.of(AdNetwork.LOADED, AdNetwork.FAILED_TO_LOAD, AdNetwork.FAILED_TO_SHOW,
                    AdNetwork.CLOSED, AdNetwork.CLICKED),
            AdNetwork.REWARDED, List.of(AdNetwork.LOADED, AdNetwork.FAILED_TO_LOAD, AdNetwork.FAILED_TO_SHOW,
                    AdNetwork.REWARD, AdNetwork.CLOSED),
            AdViews.BANNER, List.of(AdNetwork.LOADED, AdNetwork.FAILED_TO_LOAD, AdNetwork.CLICKED),
            AdViews.NATIVE, List.of(AdNetwork.LOADED, AdNetwork.FAILED_TO_LOAD, AdNetwork.CLICKED));
    private static final Map<String, String> PREFIXES = Map.of(AdNetwork.INTERSTITIAL, INTERSTITIAL_PREFIX,
            AdNetwork.REWARDED, REWARDED_PREFIX, AdViews.BANNER, BANNER_PREFIX, AdViews.NATIVE, NATIVE_PREFIX);

    private static final AdNetwork network = new AdNetwork(NETWORK, AdMobTags::eventTag, AdMobTags::resetViews);
    private static final AdViews views = new AdViews(network, AdMobTags::eventTag);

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
        network.tag("AdMob_createBannerAd", m -> answer(views.createFromMessage(AdViews.BANNER, m)));
        network.tag("AdMob_destroyBannerAd", id -> answer(views.destroy(AdViews.BANNER, id)));
        network.tag("AdMob_createNativeAd", m -> answer(views.createFromMessage(AdViews.NATIVE, m)));
        network.tag("AdMob_destroyNativeAd", id -> answer(views.destroy(AdViews.NATIVE, id)));
        network.tag("AdMob_createInterstitialAd", id -> answer(network.create(AdNetwork.INTERSTITIAL, id)));
        network.tag("AdMob_destroyInterstitialAd", id -> answer(network.destroy(AdNetwork.INTERSTITIAL, id)));
        network.tag("AdMob_createRewardVideoAd", id -> answer(network.create(AdNetwork.REWARDED, id)));
        network.tag("AdMob_destroyRewardVideoAd", id -> answer(network.destroy(AdNetwork.REWARDED, id)));
        fullScreen(INTERSTITIAL_PREFIX, AdNetwork.INTERSTITIAL);
        fullScreen(REWARDED_PREFIX, AdNetwork.REWARDED);
        views.install(BANNER_PREFIX, AdViews.BANNER);
        views.install(NATIVE_PREFIX, AdViews.NATIVE);
    }

    private static void resetViews() {
        views.reset();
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
        List<String> events = EVENTS.get(kind);
        if (events == null || !events.contains(event)) {
            return null;
        }
        return PREFIXES.get(kind) + "_on" + Character.toUpperCase(event.charAt(0)) + event.substring(1) + "_" + id;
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
