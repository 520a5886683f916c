package com.qv.desktop;

import com.qv.core.MessageBridge;
import com.qv.core.TagHandlers;
import com.google.gson.JsonObject;
import java.util.ArrayList;
import java.util.List;

/**
 * The device, app and UI-thread tags ("Utils_*", "Metrics_getDensity"), answered from the
 * device profile and the simulated UI thread. Mail, opening apps and the install prompt are
 * recorded and logged, never carried out. Later answers (device id, delayed work) are
 * posted to the UI thread, so they never run inside the call that asked for them.
 */
public final class UtilsTags {
    // Enough for any test to look back on; bounds the memory of a long session.
    private static final int MAX_ACTIONS = 100;
    private static final List<String> actions = new ArrayList<>();

    private UtilsTags() {}

    static void install() {
        TagHandlers.register("Utils_isMainThread", m -> Boolean.toString(UiThread.isCurrent()));
        TagHandlers.register("Utils_runOnUiThread", m -> Boolean.toString(
                UiThread.post(() -> MessageBridge.callCpp("Utils_runOnUiThreadCallback", ""))));
        TagHandlers.register("Utils_runOnUiThreadDelayed", UtilsTags::runDelayed);
        TagHandlers.register("Utils_getDeviceId", UtilsTags::deviceId);
        TagHandlers.register("Utils_getVersionName", m -> DeviceProfile.get().versionName);
        TagHandlers.register("Utils_getVersionCode", m -> Long.toString(DeviceProfile.get().versionCode));
        TagHandlers.register("Utils_getApplicationName", m -> DeviceProfile.get().applicationName);
        TagHandlers.register("Utils_isApplicationInstalled",
                m -> Boolean.toString(DeviceProfile.get().installedApplications.contains(m)));
        TagHandlers.register("Utils_openApplication", UtilsTags::openApplication);
        TagHandlers.register("Utils_sendMail", UtilsTags::sendMail);
        TagHandlers.register("Utils_isTablet", m -> Boolean.toString(DeviceProfile.get().tablet));
        TagHandlers.register("Utils_testConnection", m -> Boolean.toString(DeviceProfile.get().connected));
        TagHandlers.register("Utils_isInstantApp", m -> Boolean.toString(DeviceProfile.get().instantApp));
        TagHandlers.register("Utils_showInstallPrompt", UtilsTags::showInstallPrompt);
        TagHandlers.register("Utils_getSafeInset", m -> DeviceProfile.get().safeInsetJson());
        TagHandlers.register("Metrics_getDensity", m -> Double.toString(DeviceProfile.get().density));
    }

    /** The requests recorded instead of carried out, oldest first, e.g. "openApplication com.x". */
    public static String[] actions() {
        synchronized (actions) {
            return actions.toArray(new String[0]);
        }
    }

    public static void clearActions() {
        synchronized (actions) {
            actions.clear();
        }
    }

    private static void record(String action) {
        System.err.println("I/Utils: not carried out on the desktop: " + action);
        synchronized (actions) {
            if (actions.size() == MAX_ACTIONS) {
                actions.remove(0);
            }
            actions.add(action);
        }
    }

    private static String runDelayed(String message) {
        JsonObject request = request("Utils_runOnUiThreadDelayed", message);
        String tag = request == null ? null : JsonText.string(request, "callback_id");
        Double delay = request == null ? null : JsonText.number(request, "delay_time");
        if (tag == null || delay == null) {
            System.err.println("E/Utils: Utils_runOnUiThreadDelayed needs callback_id and delay_time: " + message);
            return "";
        }
        // As Android's postDelayed, a negative delay means no delay.
        UiThread.postDelayed(() -> MessageBridge.callCpp(tag, ""), Math.round(delay * 1000.0));
        return "";
    }

    private static String deviceId(String message) {
        JsonObject request = request("Utils_getDeviceId", message);
        String tag = request == null ? null : JsonText.string(request, "callback_id");
        if (tag == null) {
            System.err.println("E/Utils: Utils_getDeviceId needs a callback_id: " + message);
            return "";
        }
        String deviceId = DeviceProfile.get().deviceId;
        UiThread.post(() -> MessageBridge.callCpp(tag, deviceId));
        return "";
    }

    private static String openApplication(String applicationId) {
        boolean installed = DeviceProfile.get().installedApplications.contains(applicationId);
        record("openApplication " + applicationId + (installed ? "" : " (not installed)"));
        return Boolean.toString(installed);
    }

    private static String sendMail(String message) {
        JsonObject mail = request("Utils_sendMail", message);
        if (mail == null) {
            return "false";
        }
        record("sendMail " + message);
        return Boolean.toString(DeviceProfile.get().canSendMail);
    }

    private static String showInstallPrompt(String message) {
        if (request("Utils_showInstallPrompt", message) != null) {
            record("showInstallPrompt " + message);
        }
        return "";
    }

    // The message as a JSON object, or null with an error line.
    private static JsonObject request(String tag, String message) {
        try {
            return JsonText.parseObject(message);
        } catch (IllegalArgumentException e) {
            System.err.println("E/Utils: " + tag + ": malformed message (" + e.getMessage() + "): " + message);
            return null;
        }
    }
}
