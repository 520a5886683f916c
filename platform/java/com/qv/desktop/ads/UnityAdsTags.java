package com.qv.desktop.ads;

import com.google.gson.JsonObject;
import com.qv.desktop.JsonText;
import java.util.HashSet;
import java.util.Set;

/**
 * The Unity Ads tags ("UnityAds_*") on the shared ad-network stand-in. Every placement is
 * ready once the initialisation has ended (the network's "*" load_seconds after it) and again
 * a placement's load_seconds after each of its showings. A showing goes as the placement's
 * script says: "starts" ends after show_seconds with finished (the reward earned) or skipped;
 * "fails" sends the error inside the show call, which answers "false"; "refused" answers
 * "false" and sends nothing; "stays" never ends by itself. Show calls answer "true" when a
 * showing starts. Every event but the error inside the show call comes from the UI thread,
 * posted, with the placement id as its message.
 */
public final class UnityAdsTags {
    public static final String NETWORK = "UnityAds";

    // Guarded by the network.
    private static boolean initializing;
    private static boolean initialized;
    // Placements on screen or getting ready again after a showing.
    private static final Set<String> notReady = new HashSet<>();

    private static final AdNetwork network = new AdNetwork(NETWORK, (kind, event, id) -> null, UnityAdsTags::reset);

    private UnityAdsTags() {}

    public static void install() {
        network.tag("UnityAds_initialize", UnityAdsTags::initialize);
        network.tag("UnityAds_setDebugModeEnabled", m -> {
            System.err.println("I/UnityAds: debug mode " + m);
            return "";
        });
        network.tag("UnityAds_isRewardedVideoReady", id -> answer(isReady(id)));
        network.tag("UnityAds_showRewardedVideo", UnityAdsTags::show);
    }

    private static void reset() {
        synchronized (network) {
            initializing = false;
            initialized = false;
            notReady.clear();
        }
    }

    private static String initialize(String message) {
        JsonObject request;
        try {
            request = JsonText.parseObject(message);
        } catch (IllegalArgumentException e) {
            request = null;
        }
        String gameId = request == null ? null : JsonText.string(request, "gameId");
        String test = request == null ? null : JsonText.string(request, "testModeEnabled");
        if (gameId == null || test == null) {
            System.err.println("E/UnityAds: UnityAds_initialize needs gameId and testModeEnabled as texts: " + message);
            return "";
        }
        System.err.println("I/UnityAds: initialized for the game " + gameId + (test.equals("true") ? " in test mode" : ""));
        AdScript script = AdScripts.of(NETWORK, AdScripts.ANY);
        synchronized (network) {
            if (initializing || initialized) {
                return "";
            }
            initializing = true;
            network.post(null, "", AdNetwork.millis(script.loadSeconds), () -> initialized = true);
        }
        return "";
    }

    private static boolean isReady(String placementId) {
        synchronized (network) {
            return initialized && !notReady.contains(placementId);
        }
    }

    private static String show(String placementId) {
        AdScript script = AdScripts.of(NETWORK, placementId);
        synchronized (network) {
            if (script.show == AdScript.Show.REFUSED) {
                return answer(false);
            }
            boolean ready = initialized && !notReady.contains(placementId);
            if (ready && script.show != AdScript.Show.FAILS) {
                notReady.add(placementId);
                System.err.println("I/UnityAds: showing " + placementId);
                if (script.show == AdScript.Show.STARTS) {
                    network.post(script.reward ? "UnityAds_onFinished" : "UnityAds_onSkipped", placementId,
                            AdNetwork.millis(script.showSeconds), () -> network.post(null, "",
                                    AdNetwork.millis(script.loadSeconds), () -> notReady.remove(placementId)));
                }
                return answer(true);
            }
        }
        System.err.println("I/UnityAds: " + placementId + " failed to show");
        AdNetwork.send("UnityAds_onError", placementId);
        return answer(false);
    }

    private static String answer(boolean value) {
        return Boolean.toString(value);
    }
}
