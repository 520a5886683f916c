package com.qv.desktop.ads;

import com.qv.desktop.DeviceProfile;
import java.nio.charset.StandardCharsets;
import java.security.MessageDigest;
import java.security.NoSuchAlgorithmException;
import java.util.Locale;

/**
 * The Facebook Audience Network tags ("FacebookAds_*" and the per-ad
 * "FacebookInterstitialAd_*_<id>" and "FacebookAds_*Video_<id>") on the shared ad-network
 * stand-in, and the banner and native views ("FacebookBannerAd_*_<id>",
 * "FacebookNativeAd_*_<id>") on its view side. Creating an ad makes its inner object at once;
 * a native view's inner ad is dropped and made again by the library before each later load.
 * An interstitial showing sends closed (and clicked when scripted); a rewarded showing sends
 * opened, the reward when earned, then closed. Every event is posted to the UI thread. Booleans are answered as
 * "true" and "false".
 */
public final class FacebookAdsTags {
    public static final String NETWORK = "FacebookAds";

    private static final String INTERSTITIAL_PREFIX = "FacebookInterstitialAd_";
    private static final String VIDEO_EVENT_PREFIX = "FacebookAds_Video_";
    private static final String BANNER_PREFIX = "FacebookBannerAd";
    private static final String NATIVE_PREFIX = "FacebookNativeAd";
    private static final AdNetwork network = new AdNetwork(NETWORK, FacebookAdsTags::eventTag,
            FacebookAdsTags::resetViews);
    private static final AdViews views = new AdViews(network, FacebookAdsTags::eventTag);

    private FacebookAdsTags() {}

    public static void install() {
        network.tag("FacebookAds_getTestDeviceHash", m -> testDeviceHash(DeviceProfile.get().deviceId));
        network.tag("FacebookAds_addTestDevice", m -> {
            System.err.println("I/FacebookAds: test device " + m);
            return "";
        });
        network.tag("FacebookAds_clearTestDevices", m -> {
            System.err.println("I/FacebookAds: test devices cleared");
            return "";
        });
        network.tag("FacebookAds_createInterstitialAd", id -> answer(create(AdNetwork.INTERSTITIAL, id)));
        network.tag("FacebookAds_destroyInterstitialAd", id -> answer(network.destroy(AdNetwork.INTERSTITIAL, id)));
        network.tag("FacebookAds_createRewardVideoAd", id -> answer(create(AdNetwork.REWARDED, id)));
        network.tag("FacebookAds_destroyRewardVideoAd", id -> answer(network.destroy(AdNetwork.REWARDED, id)));
        fullScreen(AdNetwork.INTERSTITIAL, INTERSTITIAL_PREFIX + "isLoaded_", INTERSTITIAL_PREFIX + "load_",
                INTERSTITIAL_PREFIX + "show_", INTERSTITIAL_PREFIX + "createInternalAd_",
                INTERSTITIAL_PREFIX + "destroyInternalAd_");
        fullScreen(AdNetwork.REWARDED, "FacebookAds_hasRewardedVideo_", "FacebookAds_loadRewardedVideo_",
                "FacebookAds_showRewardedVideo_", "FacebookAds_createInternalVideo_",
                "FacebookAds_destroyInternalVideo_");
        network.tag("FacebookAds_createBannerAd", m -> answer(views.createFromMessage(AdViews.BANNER, m)));
        network.tag("FacebookAds_destroyBannerAd", id -> answer(views.destroy(AdViews.BANNER, id)));
        network.tag("FacebookAds_createNativeAd", m -> answer(views.createFromMessage(AdViews.NATIVE, m)));
        network.tag("FacebookAds_destroyNativeAd", id -> answer(views.destroy(AdViews.NATIVE, id)));
        views.install(BANNER_PREFIX, AdViews.BANNER);
        views.install(NATIVE_PREFIX, AdViews.NATIVE);
        network.tagFamily(NATIVE_PREFIX + "_createInternalAd_",
                (id, m) -> answer(views.createInner(AdViews.NATIVE, id)));
        network.tagFamily(NATIVE_PREFIX + "_destroyInternalAd_",
                (id, m) -> answer(views.destroyInner(AdViews.NATIVE, id)));
    }

    private static void resetViews() {
        views.reset();
    }

    private static boolean create(String kind, String id) {
        return network.create(kind, id) && network.createInner(kind, id);
    }

    private static void fullScreen(String kind, String isLoaded, String load, String show, String createInner,
            String destroyInner) {
        network.tagFamily(isLoaded, (id, m) -> answer(network.isLoaded(kind, id)));
        network.tagFamily(load, (id, m) -> {
            network.load(kind, id);
            return "";
        });
        network.tagFamily(show, (id, m) -> answer(network.show(kind, id)));
        network.tagFamily(createInner, (id, m) -> answer(network.createInner(kind, id)));
        network.tagFamily(destroyInner, (id, m) -> answer(network.destroyInner(kind, id)));
    }

    private static String eventTag(String kind, String event, String id) {
        if (kind.equals(AdViews.BANNER) || kind.equals(AdViews.NATIVE)) {
            return viewEventTag(kind.equals(AdViews.BANNER) ? BANNER_PREFIX : NATIVE_PREFIX, event, id);
        }
        boolean interstitial = kind.equals(AdNetwork.INTERSTITIAL);
        String name;
        switch (event) {
            case AdNetwork.LOADED:
                name = "onLoaded_";
                break;
            case AdNetwork.FAILED_TO_LOAD:
                name = "onFailedToLoad_";
                break;
            case AdNetwork.CLOSED:
                name = "onClosed_";
                break;
            case AdNetwork.CLICKED:
                name = interstitial ? "onClicked_" : null;
                break;
            case AdNetwork.OPENED:
                name = interstitial ? null : "onOpened_";
                break;
            case AdNetwork.REWARD:
                name = interstitial ? null : "onRewarded_";
                break;
            default:
                name = null;
        }
        return name == null ? null : (interstitial ? INTERSTITIAL_PREFIX : VIDEO_EVENT_PREFIX) + name + id;
    }

    // A view's loaded, failed-to-load and clicked events: prefix + "_on" + event + "_" + id.
    private static String viewEventTag(String prefix, String event, String id) {
        switch (event) {
            case AdNetwork.LOADED:
                return prefix + "_onLoaded_" + id;
            case AdNetwork.FAILED_TO_LOAD:
                return prefix + "_onFailedToLoad_" + id;
            case AdNetwork.CLICKED:
                return prefix + "_onClicked_" + id;
            default:
                return null;
        }
    }

    // This stand-in's form of a device's test hash: the lower-case SHA-1 of the device's id.
    private static String testDeviceHash(String deviceId) throws NoSuchAlgorithmException {
        byte[] digest = MessageDigest.getInstance("SHA-1").digest(deviceId.getBytes(StandardCharsets.UTF_8));
        StringBuilder hex = new StringBuilder();
        for (byte b : digest) {
            hex.append(String.format(Locale.ROOT, "%02x", b));
        }
        return hex.toString();
    }

    private static String answer(boolean value) {
        return Boolean.toString(value);
    }
}
