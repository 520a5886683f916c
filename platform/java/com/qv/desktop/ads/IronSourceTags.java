package com.qv.desktop.ads;

/**
 * The ironSource tags ("IronSource_*") on the shared ad-network stand-in. The SDK's readiness
 * is one for all placements: an interstitial is ready once a load has ended, rewarded videos
 * become available after the initialisation and again after each showing. The scripts that
 * apply are the network's "*" script for loads and availability (its load_seconds) and the
 * placement's for a showing: "starts" sends opened, then after show_seconds the reward (with
 * the placement, when earned) and closed; "fails" starts and sends failed; "refused" answers
 * "false" and sends nothing; "stays" opens and never closes. Show calls answer "true" when a
 * showing starts. Events come from the UI thread, posted.
 */
public final class IronSourceTags {
    public static final String NETWORK = "IronSource";

    // Guarded by the network.
    private static boolean initialized;
    private static boolean interstitialLoading;
    private static boolean interstitialReady;
    private static boolean interstitialOnScreen;
    private static boolean rewardedAvailable;
    private static boolean rewardedOnScreen;

    private static final AdNetwork network = new AdNetwork(NETWORK, (kind, event, id) -> null, IronSourceTags::reset);

    private IronSourceTags() {}

    public static void install() {
        network.tag("IronSource_initialize", IronSourceTags::initialize);
        network.tag("IronSource_loadInterstitial", m -> {
            loadInterstitial();
            return "";
        });
        network.tag("IronSource_hasInterstitial", m -> answer(hasInterstitial()));
        network.tag("IronSource_showInterstitial", IronSourceTags::showInterstitial);
        network.tag("IronSource_hasRewardedVideo", m -> answer(hasRewardedVideo()));
        network.tag("IronSource_showRewardedVideo", IronSourceTags::showRewardedVideo);
    }

    private static void reset() {
        synchronized (network) {
            initialized = false;
            interstitialLoading = false;
            interstitialReady = false;
            interstitialOnScreen = false;
            rewardedAvailable = false;
            rewardedOnScreen = false;
        }
    }

    private static String initialize(String appKey) {
        System.err.println("I/IronSource: initialized for the application key " + appKey);
        synchronized (network) {
            if (initialized) {
                return "";
            }
            initialized = true;
        }
        makeRewardedAvailable();
        return "";
    }

    private static void makeRewardedAvailable() {
        AdScript script = AdScripts.of(NETWORK, AdScripts.ANY);
        if (script.load == AdScript.Load.LOADED) {
            network.post(null, "", AdNetwork.millis(script.loadSeconds), () -> rewardedAvailable = true);
        }
    }

    private static void loadInterstitial() {
        AdScript script = AdScripts.of(NETWORK, AdScripts.ANY);
        synchronized (network) {
            if (!initialized) {
                System.err.println("W/IronSource: interstitial load before the initialisation");
                return;
            }
            if (interstitialLoading || interstitialReady) {
                return;
            }
            interstitialLoading = true;
            if (script.load == AdScript.Load.SILENT) {
                return;
            }
            boolean fills = script.load == AdScript.Load.LOADED;
            network.post(null, "", AdNetwork.millis(script.loadSeconds), () -> {
                interstitialLoading = false;
                interstitialReady = fills;
            });
        }
    }

    private static boolean hasInterstitial() {
        synchronized (network) {
            return interstitialReady && !interstitialOnScreen;
        }
    }

    private static boolean hasRewardedVideo() {
        synchronized (network) {
            return rewardedAvailable && !rewardedOnScreen;
        }
    }

    private static String showInterstitial(String placementId) {
        AdScript script = AdScripts.of(NETWORK, placementId);
        synchronized (network) {
            if (!interstitialReady || interstitialOnScreen || script.show == AdScript.Show.REFUSED) {
                return answer(false);
            }
            interstitialReady = false;
            if (script.show == AdScript.Show.FAILS) {
                network.post("IronSource_onInterstitialFailed", "", 0, null);
                return answer(true);
            }
            interstitialOnScreen = true;
            System.err.println("I/IronSource: showing the interstitial of " + placementId);
            network.post("IronSource_onInterstitialOpened", "", 0, null);
            if (script.click) {
                network.post("IronSource_onInterstitialClicked", "", 0, null);
            }
            if (script.show == AdScript.Show.STARTS) {
                network.post("IronSource_onInterstitialClosed", "", AdNetwork.millis(script.showSeconds),
                        () -> interstitialOnScreen = false);
            }
            return answer(true);
        }
    }

    private static String showRewardedVideo(String placementId) {
        AdScript script = AdScripts.of(NETWORK, placementId);
        synchronized (network) {
            if (!rewardedAvailable || rewardedOnScreen || script.show == AdScript.Show.REFUSED) {
                return answer(false);
            }
            rewardedAvailable = false;
            if (script.show == AdScript.Show.FAILS) {
                network.post("IronSource_onFailed", "", 0, null);
                makeRewardedAvailable();
                return answer(true);
            }
            rewardedOnScreen = true;
            System.err.println("I/IronSource: showing the rewarded video of " + placementId);
            network.post("IronSource_onOpened", "", 0, null);
            if (script.click) {
                network.post("IronSource_onRewardClicked", "", 0, null);
            }
            if (script.show == AdScript.Show.STARTS) {
                long onScreen = AdNetwork.millis(script.showSeconds);
                if (script.reward) {
                    network.post("IronSource_onRewarded", placementId, onScreen, null);
                }
                network.post("IronSource_onClosed", "", onScreen, () -> {
                    rewardedOnScreen = false;
                    makeRewardedAvailable();
                });
            }
            return answer(true);
        }
    }

    private static String answer(boolean value) {
        return Boolean.toString(value);
    }
}
