package com.qv.facebook;

import com.google.gson.JsonArray;
import com.google.gson.JsonElement;
import com.google.gson.JsonObject;
import com.google.gson.JsonParseException;
import com.google.gson.JsonParser;
import com.google.gson.JsonPrimitive;
import com.qv.core.MessageBridge;
import com.qv.core.TagHandlers;
import com.qv.desktop.DeviceProfile;
import com.qv.desktop.UiThread;
import java.math.BigDecimal;
import java.security.SecureRandom;
import java.util.ArrayList;
import java.util.Base64;
import java.util.List;
import java.util.Locale;

/**
 * The social-network tags ("Facebook_*") on the desktop, a stand-in for the SDK: one signed-in
 * test user (SocialAccount) whose log-ins and game requests are answered as the account says.
 * Every later answer goes to the library's delegate tags from the simulated UI thread, posted
 * while the sending call runs, so never inside it. Graph requests and shares always fail. The
 * token text is never logged.
 */
public final class FacebookTags {
    // Enough for any test to look back on; bounds the memory of a long session.
    private static final int MAX_REQUESTS = 100;
    private static final String NOT_AVAILABLE = "not available on the desktop";
    private static final String PROFILE_CHANGED = "Facebook_onProfileChanged";
    // 32 random bytes: as hard to guess as a real session token.
    private static final int TOKEN_BYTES = 32;

    private static final SecureRandom random = new SecureRandom();
    private static final List<String> requests = new ArrayList<>();

    // Guarded by the class. The account follows the device profile unless test control set one.
    private static DeviceProfile accountProfile;
    private static SocialAccount profileAccount;
    private static SocialAccount configured;
    private static String token;
    private static SocialAccount sessionUser;
    // Whether the launch's session (an account "signed_in") has been looked at.
    private static boolean launchSessionChecked;
    private static boolean notificationsRegistered;
    private static long lastRequestId = 1000000000L;

    private FacebookTags() {}

    public static void install() {
        TagHandlers.register("Facebook_registerNotifications", m -> registerNotifications());
        TagHandlers.register("Facebook_isLoggedIn", m -> Boolean.toString(session() != null));
        TagHandlers.register("Facebook_logIn", FacebookTags::logIn);
        TagHandlers.register("Facebook_logOut", m -> logOut());
        TagHandlers.register("Facebook_getAccessToken", m -> sessionTokenJson());
        TagHandlers.register("Facebook_graphRequest", m -> unavailable("Facebook_graphRequest",
                "FacebookGraphDelegate_", m));
        TagHandlers.register("Facebook_sendRequest", FacebookTags::sendRequest);
        for (String share : new String[] {"Facebook_shareLinkContent", "Facebook_sharePhotoContent",
                "Facebook_shareVideoContent"}) {
            TagHandlers.register(share, m -> unavailable(share, "FacebookShareDelegate_", m));
        }
    }

    /** Back to the device profile's account (or the defaults), logged out, nothing recorded. */
    public static synchronized void reset() {
        configured = null;
        token = null;
        sessionUser = null;
        launchSessionChecked = false;
        notificationsRegistered = false;
        synchronized (requests) {
            requests.clear();
        }
    }

    /** Puts the members (the device profile's "social" form) over the current account until reset. */
    public static synchronized void configure(String json, String source) {
        configured = SocialAccount.fromJson(json, account(), source);
    }

    /** The messages of the game requests received, oldest first. */
    public static String[] requests() {
        synchronized (requests) {
            return requests.toArray(new String[0]);
        }
    }

    private static synchronized SocialAccount account() {
        if (configured != null) {
            return configured;
        }
        DeviceProfile profile = DeviceProfile.get();
        if (profile != accountProfile) {
            accountProfile = profile;
            profileAccount = SocialAccount.fromProfile(profile.social);
        }
        return profileAccount;
    }

    private static synchronized String session() {
        if (!launchSessionChecked) {
            launchSessionChecked = true;
            SocialAccount user = account();
            if (user.signedIn && token == null) {
                startSession(user);
            }
        }
        return token;
    }

    private static String registerNotifications() {
        synchronized (FacebookTags.class) {
            notificationsRegistered = true;
        }
        return "";
    }

    private static String logIn(String message) {
        Integer tag = tagOf("Facebook_logIn", message);
        if (tag == null) {
            return "";
        }
        SocialAccount user = account();
        System.err.println("I/Facebook: log-in " + tag + ": " + user.logIn.name().toLowerCase(Locale.ROOT));
        switch (user.logIn) {
            case ACCEPT:
                UiThread.post(() -> {
                    String session = startSession(user);
                    MessageBridge.callCpp("FacebookLoginDelegate_onSuccess_" + tag, tokenJson(user, session));
                    profileChanged(profileJson(user));
                });
                break;
            case REFUSE:
                UiThread.post(() -> MessageBridge.callCpp("FacebookLoginDelegate_onFailure_" + tag, user.logInError));
                break;
            case CANCEL:
                UiThread.post(() -> MessageBridge.callCpp("FacebookLoginDelegate_onCancel_" + tag, ""));
                break;
            case SILENT:
                break;
        }
        return "";
    }

    private static String logOut() {
        boolean ended;
        synchronized (FacebookTags.class) {
            ended = token != null;
            token = null;
            sessionUser = null;
            launchSessionChecked = true;
        }
        if (ended) {
            UiThread.post(() -> profileChanged(""));
        }
        return "";
    }

    private static String sendRequest(String message) {
        Integer tag = tagOf("Facebook_sendRequest", message);
        if (tag == null) {
            return "";
        }
        synchronized (requests) {
            if (requests.size() == MAX_REQUESTS) {
                requests.remove(0);
            }
            requests.add(message);
        }
        SocialAccount user = account();
        System.err.println("I/Facebook: game request " + tag + ": " + user.request.name().toLowerCase(Locale.ROOT));
        switch (user.request) {
            case ACCEPT:
                JsonObject answer = new JsonObject();
                answer.addProperty("requestId", Long.toString(nextRequestId()));
                answer.add("requestRecipients", recipients(JsonParser.parseString(message).getAsJsonObject()));
                String text = answer.toString();
                UiThread.post(() -> MessageBridge.callCpp("FacebookRequestDelegate_onSuccess_" + tag, text));
                break;
            case REFUSE:
                UiThread.post(() -> MessageBridge.callCpp("FacebookRequestDelegate_onFailure_" + tag,
                        user.requestError));
                break;
            case CANCEL:
                UiThread.post(() -> MessageBridge.callCpp("FacebookRequestDelegate_onCancel_" + tag, ""));
                break;
            case SILENT:
                break;
        }
        return "";
    }

    private static String unavailable(String name, String prefix, String message) {
        Integer tag = tagOf(name, message);
        if (tag != null) {
            System.err.println("I/Facebook: " + name + " " + tag + ": " + NOT_AVAILABLE);
            UiThread.post(() -> MessageBridge.callCpp(prefix + "onFailure_" + tag, NOT_AVAILABLE));
        }
        return "";
    }

    // The account's own token, else the one the game server's accounts file lists for it, else
    // a fresh one for every log-in (which no server knows).
    private static synchronized String startSession(SocialAccount user) {
        String known = user.token != null ? user.token : AccountsFile.tokenOf(user.userId);
        if (known != null) {
            token = known;
        } else {
            byte[] bytes = new byte[TOKEN_BYTES];
            random.nextBytes(bytes);
            token = Base64.getUrlEncoder().withoutPadding().encodeToString(bytes);
        }
        sessionUser = user;
        launchSessionChecked = true;
        return token;
    }

    private static synchronized String sessionTokenJson() {
        String current = session();
        return current == null ? "" : tokenJson(sessionUser, current);
    }

    private static synchronized long nextRequestId() {
        return ++lastRequestId;
    }

    private static void profileChanged(String profile) {
        boolean registered;
        synchronized (FacebookTags.class) {
            registered = notificationsRegistered;
        }
        // As the SDK's profile tracker, once the library has asked for notifications.
        if (registered) {
            MessageBridge.callCpp(PROFILE_CHANGED, profile);
        }
    }

    private static String tokenJson(SocialAccount user, String session) {
        JsonObject json = new JsonObject();
        json.addProperty("applicationId", user.applicationId);
        json.addProperty("token", session);
        json.addProperty("userId", user.userId);
        return json.toString();
    }

    private static String profileJson(SocialAccount user) {
        JsonObject json = new JsonObject();
        json.addProperty("id", user.userId);
        json.addProperty("name", user.userName);
        return json.toString();
    }

    private static JsonArray recipients(JsonObject request) {
        JsonElement list = request.get("recipients");
        JsonArray result = new JsonArray();
        if (list != null && list.isJsonArray()) {
            for (JsonElement recipient : list.getAsJsonArray()) {
                if (recipient.isJsonPrimitive() && ((JsonPrimitive) recipient).isString()) {
                    result.add(recipient.getAsString());
                }
            }
        }
        return result;
    }

    // The whole-number "tag" of the message object, or null with an error line.
    private static Integer tagOf(String name, String message) {
        try {
            JsonElement element = JsonParser.parseString(message);
            JsonElement tag = element.isJsonObject() ? element.getAsJsonObject().get("tag") : null;
            if (tag != null && tag.isJsonPrimitive() && ((JsonPrimitive) tag).isNumber()) {
                return new BigDecimal(tag.getAsString()).intValueExact();
            }
        } catch (JsonParseException | ArithmeticException | NumberFormatException e) {
            // Reported below.
        }
        System.err.println("E/Facebook: " + name + " needs an object with a whole-number tag: " + message);
        return null;
    }
}
