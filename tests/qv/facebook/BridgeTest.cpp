// The plug-in's own life and its synchronous answers, behind the seam bridge.
#include <android/log.h>
#include <android/log/LogCapture.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "fixtures/qv/FakePlatformBridge.h"
#include "qv/core/PluginManager.h"
#include "qv/facebook/IBridge.h"

namespace {

using qv::core::PluginManager;
using qv::facebook::IBridge;
using qv::facebook::ILoginDelegate;

// The tests create the fake bridge before the plug-in, so it is destroyed after it: the plug-in
// takes its handlers away at its end and needs the bridge for that.
std::unique_ptr<IBridge> makePlugin() {
    return PluginManager::createPlugin<IBridge>();
}

TEST(FacebookBridgeTest, LifeRegistersProfileHandlerAndNotificationsOnceAndUndoesIt) {
    qv_test::FakePlatformBridge fake;
    auto plugin = makePlugin();
    EXPECT_TRUE(fake.hasHandler("Facebook_onProfileChanged"));
    EXPECT_EQ(fake.callCpp("Facebook_onProfileChanged", R"({"id":"1"})"), "");
    // Sent once with an empty message by creating the plug-in; the calls below must not send it
    // again.
    EXPECT_EQ(fake.sent("Facebook_registerNotifications"), std::vector<std::string>{""});

    plugin->isLoggedIn();
    plugin->logOut();
    EXPECT_EQ(fake.sent("Facebook_registerNotifications").size(), 1u);

    plugin.reset();
    EXPECT_FALSE(fake.hasHandler("Facebook_onProfileChanged"));
}

TEST(FacebookBridgeTest, EndOfPluginLetsWaitingDelegatesGoWithoutCallingThem) {
    qv_test::FakePlatformBridge fake;
    auto plugin = makePlugin();
    int calls = 0;
    // Takes tag 0, and the request delegate created further down takes tag 1, since one counter
    // serves all kinds. The handler names checked after the reset end in these numbers.
    auto waiting = plugin->createLoginDelegate();
    waiting->onSuccess([&calls](std::shared_ptr<qv::facebook::IAccessToken>) { ++calls; })
        .onFailure([&calls](const std::string&) { ++calls; })
        .onCancel([&calls] { ++calls; });
    plugin->logIn({"email"}, waiting);
    // A weak pointer watches the delegate without holding it. Once `waiting` is reset, only the
    // plug-in keeps it alive, so it has to expire when the plug-in ends.
    std::weak_ptr<ILoginDelegate> dropped = waiting;
    waiting.reset();
    auto kept = plugin->createRequestDelegate();  // the caller keeps this one

    plugin.reset();
    EXPECT_TRUE(dropped.expired());
    EXPECT_EQ(calls, 0);
    for (const char* tag : {"FacebookLoginDelegate_onSuccess_0", "FacebookLoginDelegate_onFailure_0",
                            "FacebookLoginDelegate_onCancel_0", "FacebookRequestDelegate_onSuccess_1"}) {
        EXPECT_FALSE(fake.hasHandler(tag)) << tag;
    }

    // A later plug-in counts from 0 again; the old kept delegate must not take its handlers away.
    auto next = makePlugin();
    auto fresh = next->createRequestDelegate();
    // The right side is created before the old value is released, so the first delegate had tag 0
    // and this one gets tag 1. Its handlers now carry the same names as those `kept` once had.
    fresh = next->createRequestDelegate();  // tag 1, as the kept one
    // Destroys a delegate whose plug-in is already gone. If it removed handlers by name alone, it
    // would take those of `fresh`.
    kept.reset();
    EXPECT_TRUE(fake.hasHandler("FacebookRequestDelegate_onSuccess_1"));
    // Nor may it be sent through the new plug-in, which cannot answer it.
    android::ScopedLogCapture log(false);
    next->sendRequest(qv::facebook::RequestContent(), next->createRequestDelegate());
    EXPECT_EQ(fake.sent("Facebook_sendRequest").size(), 1u);
}

TEST(FacebookBridgeTest, DelegateOfAnotherPluginIsRefused) {
    qv_test::FakePlatformBridge fake;
    auto first = makePlugin();
    auto second = makePlugin();
    android::ScopedLogCapture log(false);
    std::weak_ptr<ILoginDelegate> foreign = first->createLoginDelegate();
    second->logIn({"email"}, foreign.lock());
    second->logIn({"email"}, nullptr);
    // Both log-ins, the one with the other plug-in's delegate and the one with null, must stop
    // before the bridge, with one error line each.
    EXPECT_TRUE(fake.sent("Facebook_logIn").empty());
    EXPECT_TRUE(foreign.expired());
    EXPECT_EQ(log.entries(ANDROID_LOG_ERROR).size(), 2u);
    // The second plug-in found the profile tag taken; its end leaves the first one's handler.
    second.reset();
    // Removing the handler has to depend on who registered it: the second plug-in shares the tag
    // name but never owned the handler.
    EXPECT_TRUE(fake.hasHandler("Facebook_onProfileChanged"));
}

// The answer is compared as a whole and with its case: "True", "1" and even "true" with a trailing
// space count as not logged in.
TEST(FacebookBridgeTest, IsLoggedInOnlyForTheExactTrue) {
    const std::pair<const char*, bool> cases[] = {
        {"true", true}, {"True", false}, {"1", false}, {"", false}, {"true ", false}};
    qv_test::FakePlatformBridge fake;
    auto plugin = makePlugin();
    for (const auto& c : cases) {
        fake.answer("Facebook_isLoggedIn", c.first);
        EXPECT_EQ(plugin->isLoggedIn(), c.second) << '"' << c.first << '"';
    }
}

TEST(FacebookBridgeTest, AccessTokenFromTheAnswerOrNone) {
    qv_test::FakePlatformBridge fake;
    auto plugin = makePlugin();
    fake.answer("Facebook_getAccessToken", R"({"applicationId":"app","token":"tok","userId":"42"})");
    auto token = plugin->getAccessToken();
    ASSERT_TRUE(token);
    EXPECT_EQ(token->getToken(), "tok");
    EXPECT_EQ(token->getApplicationId(), "app");
    EXPECT_EQ(token->getUserId(), "42");

    // `errorLines` separates the two ways to get no token: an empty answer is a normal state and
    // logs nothing, while a malformed one logs a single error.
    struct Case {
        const char* answer;
        size_t errorLines;
    };
    // All three fields must be present as strings: the third case lacks `userId`, and the fourth
    // has an array where the token should be.
    const Case none[] = {
        {"", 0},  // nobody logged in
        {"SECRET", 1},
        {R"({"token":"SECRET","applicationId":"app"})", 1},
        {R"({"token":["SECRET"],"applicationId":"app","userId":"42"})", 1},
    };
    for (const Case& c : none) {
        SCOPED_TRACE(c.answer);
        android::ScopedLogCapture log(false);
        fake.answer("Facebook_getAccessToken", c.answer);
        EXPECT_FALSE(plugin->getAccessToken());
        EXPECT_EQ(log.entries(ANDROID_LOG_ERROR).size(), c.errorLines);
        // No level is given here, so the search is not limited to the error lines: the answer's
        // content must not reach the log at all.
        for (const android::LogEntry& entry : log.entries()) {
            EXPECT_EQ(entry.text.find("SECRET"), std::string::npos) << entry.text;
        }
    }
}

TEST(FacebookBridgeTest, FailedBridgeCallThrowsNothingAndHoldsNothing) {
    qv_test::FakePlatformBridge fake;
    auto plugin = makePlugin();
    for (const char* tag :
         {"Facebook_logIn", "Facebook_isLoggedIn", "Facebook_getAccessToken", "Facebook_logOut"}) {
        // The exception is thrown inside the bridge call itself, as if the Java method did not
        // exist, so each plug-in method has to catch it on its own.
        fake.answer(tag,
                    [](const std::string&) -> std::string { throw std::runtime_error("Method not found!"); });
    }
    android::ScopedLogCapture log(false);
    std::weak_ptr<ILoginDelegate> delegate = plugin->createLoginDelegate();
    EXPECT_NO_THROW(plugin->logIn({"email"}, delegate.lock()));
    EXPECT_TRUE(delegate.expired()) << "no answer can come for a call that never arrived";
    // After a failed call the getters fall back to the same results as when nobody is logged in:
    // false and no token.
    EXPECT_FALSE(plugin->isLoggedIn());
    EXPECT_FALSE(plugin->getAccessToken());
    EXPECT_NO_THROW(plugin->logOut());
    // One line for each failed call: log-in, state, token and log-out.
    EXPECT_EQ(log.entries(ANDROID_LOG_ERROR).size(), 4u);
}

}  // namespace
