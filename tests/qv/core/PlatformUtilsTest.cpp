// The platform queries' messages and their reading of replies, against a seam Java side.
#include <android/log.h>
#include <android/log/LogCapture.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "fixtures/qv/FakePlatformBridge.h"
#include "qv/core/PlatformUtils.h"

namespace {

using qv_test::FakePlatformBridge;
namespace core = qv::core;

TEST(PlatformUtilsTest, StructuredMessagesAreCompactWithSortedKeys) {
    FakePlatformBridge bridge;
    core::sendMail("a", "b", "c");
    core::sendMail("support@example.com", "Line \"1\"\n", "caf\xC3\xA9 \xF0\x9F\x98\x80");
    core::showInstallPrompt("https://example.com/app", "utm_source=game");
    EXPECT_EQ(bridge.sent("Utils_sendMail"),
              (std::vector<std::string>{
                  R"({"body":"c","recipient":"a","subject":"b"})",
                  "{\"body\":\"caf\xC3\xA9 \xF0\x9F\x98\x80\",\"recipient\":\"support@example.com\","
                  "\"subject\":\"Line \\\"1\\\"\\n\"}",
              }));
    EXPECT_EQ(bridge.sent("Utils_showInstallPrompt"),
              (std::vector<std::string>{R"({"referrer":"utm_source=game","url":"https://example.com/app"})"}));
}

TEST(PlatformUtilsTest, MalformedUtf8NeverLeavesAsJson) {
    FakePlatformBridge bridge;
    // The text ends after two bytes of a three-byte character, and the \xFF below can never occur
    // in UTF-8. Both must raise the error.
    EXPECT_THROW(core::sendMail("a", "b", "cut \xE5\x9D"), std::range_error);
    EXPECT_THROW(core::showInstallPrompt("\xFF", "r"), std::range_error);
    // The error has to come before the bridge is called: nothing may be recorded, not even a
    // shortened or repaired message.
    EXPECT_TRUE(bridge.sent("Utils_sendMail").empty());
    EXPECT_TRUE(bridge.sent("Utils_showInstallPrompt").empty());
}

TEST(PlatformUtilsTest, PlainMessagesAndTextReplies) {
    FakePlatformBridge bridge;
    bridge.answer("Utils_getVersionCode", "57");
    bridge.answer("Utils_getVersionName", "2.4.1 beta");
    bridge.answer("Utils_getApplicationName", "Fortara \xE5\x9D\xA6\xE5\x85\x8B");
    // The version code stays text, just as the bridge returned it; it is not turned into a number.
    EXPECT_EQ(core::getVersionCode(), "57");
    EXPECT_EQ(core::getVersionName(), "2.4.1 beta");
    EXPECT_EQ(core::getApplicationName(), "Fortara \xE5\x9D\xA6\xE5\x85\x8B");
    // No reply is scripted for these two calls, since only the messages count: the package name
    // goes out bare, not wrapped in JSON.
    core::isApplicationInstalled("com.example.other");
    core::openApplication("com.example.other");
    EXPECT_EQ(bridge.sent("Utils_isApplicationInstalled"), std::vector<std::string>{"com.example.other"});
    EXPECT_EQ(bridge.sent("Utils_openApplication"), std::vector<std::string>{"com.example.other"});
    core::isTablet();
    // A query without an argument is recorded with an empty message, because the fake's
    // one-argument call forwards an empty string.
    EXPECT_EQ(bridge.sent("Utils_isTablet"), std::vector<std::string>{""});
}

TEST(PlatformUtilsTest, BooleanRepliesAreTrueOnlyForExactTrue) {
    const struct {
        const char* tag;
        std::function<bool()> ask;
    } queries[] = {
        {"Utils_isTablet", [] { return core::isTablet(); }},
        {"Utils_testConnection", [] { return core::testConnection(); }},
        {"Utils_isInstantApp", [] { return core::isInstantApp(); }},
        {"Utils_isApplicationInstalled", [] { return core::isApplicationInstalled("com.example"); }},
        {"Utils_openApplication", [] { return core::openApplication("com.example"); }},
        {"Utils_sendMail", [] { return core::sendMail("a", "b", "c"); }},
    };
    // The comparison is exact: other capitals, a space on either side or one extra letter already
    // make the answer false, and so does an empty reply.
    const struct {
        const char* reply;
        bool expected;
    } replies[] = {
        {"true", true}, {"false", false}, {"True", false}, {"TRUE", false}, {"true ", false},
        {" true", false}, {"", false},    {"1", false},    {"yes", false},  {"truex", false},
    };
    for (const auto& q : queries) {
        // Each query gets its own bridge, and within it answer() replaces the previous reply
        // before the query is asked again.
        FakePlatformBridge bridge;
        for (const auto& r : replies) {
            bridge.answer(q.tag, r.reply);
            EXPECT_EQ(q.ask(), r.expected) << q.tag << " answered \"" << r.reply << "\"";
        }
    }
}

TEST(PlatformUtilsTest, DeviceIdComesThroughItsOwnOneShotTag) {
    FakePlatformBridge bridge;
    std::vector<std::string> first;
    std::vector<std::string> second;
    // Nothing answers these requests yet, so two of them are open at once and each must wait under
    // a tag of its own.
    core::getDeviceId([&first](const std::string& id) { first.push_back(id); });
    core::getDeviceId([&second](const std::string& id) { second.push_back(id); });
    const auto sent = bridge.sent("Utils_getDeviceId");
    ASSERT_EQ(sent.size(), 2u);
    // The tag is read from the message because its number depends on how many requests this
    // process has made before. The checks therefore compare the two numbers with each other and
    // not with fixed values.
    const std::string tag0 = nlohmann::json::parse(sent[0]).at("callback_id");
    const std::string tag1 = nlohmann::json::parse(sent[1]).at("callback_id");
    // Rebuilding the whole message proves that callback_id is its only key and that no spaces are
    // added.
    EXPECT_EQ(sent[0], "{\"callback_id\":\"" + tag0 + "\"}");
    EXPECT_EQ(tag0.rfind("getDeviceId_", 0), 0u) << tag0;
    EXPECT_GE(qv_test::tagNumber(tag0), 0) << tag0;
    EXPECT_EQ(qv_test::tagNumber(tag1), qv_test::tagNumber(tag0) + 1) << tag1;
    EXPECT_TRUE(bridge.hasHandler(tag0));

    // The second request is answered first, to show that a reply goes by its tag and not by the
    // order of the requests. The handler itself returns an empty string, the same as a missing
    // one, so only the recorded ids tell whether it ran.
    EXPECT_EQ(bridge.callCpp(tag1, "device-1"), "");
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(second, std::vector<std::string>{"device-1"});
    EXPECT_FALSE(bridge.hasHandler(tag1));
    EXPECT_TRUE(bridge.hasHandler(tag0)) << "only the answered tag goes";

    EXPECT_EQ(bridge.callCpp(tag1, "again"), "");
    EXPECT_EQ(second.size(), 1u) << "a second answer finds no handler";
    bridge.callCpp(tag0, "device-0");
    EXPECT_EQ(first, std::vector<std::string>{"device-0"});
}

TEST(PlatformUtilsTest, DeviceIdAnsweredDuringTheRequestStillArrives) {
    FakePlatformBridge bridge;
    // The reply arrives while the request is still being sent. This works only if getDeviceId
    // registers its handler before it sends the message; in the opposite order callCpp would find
    // no handler and id would stay empty.
    bridge.answer("Utils_getDeviceId", [&bridge](const std::string& message) {
        return bridge.callCpp(nlohmann::json::parse(message).at("callback_id").get<std::string>(), "at once");
    });
    std::string id;
    core::getDeviceId([&id](const std::string& deviceId) { id = deviceId; });
    EXPECT_EQ(id, "at once");
}

TEST(PlatformUtilsTest, SafeInsetReplies) {
    // The expected values are listed as left, right, top, bottom, unlike the keys in the replies.
    // A number written as a fraction counts if it is whole and fits an int: 4.4e1 is 44, but 34.5
    // and 2147483648.0 are refused. One missing or unusable field spoils the whole reply, so the
    // good values beside it are dropped too and the result is a value-initialised inset.
    const struct {
        const char* reply;
        core::SafeInset expected;
        bool malformed;
    } cases[] = {
        {R"({"bottom":34,"left":0,"right":0,"top":44})", {0, 0, 44, 34}, false},
        {R"({ "left": 12, "top": -3, "right": 7, "bottom": 2147483647, "extra": "x" })", {12, 7, -3, 2147483647}, false},
        {R"({"bottom":34.0,"left":0.0,"right":-0.0,"top":4.4e1})", {0, 0, 44, 34}, false},
        {R"({"bottom":-2147483648.0,"left":0,"right":0,"top":2147483647.0})", {0, 0, 2147483647, -2147483648}, false},
        {R"({"bottom":34,"left":0,"right":0})", {}, true},
        {R"({"bottom":"34","left":0,"right":0,"top":44})", {}, true},
        {R"({"bottom":34.5,"left":0,"right":0,"top":44})", {}, true},
        {R"({"bottom":2147483648,"left":0,"right":0,"top":44})", {}, true},
        {R"({"bottom":2147483648.0,"left":0,"right":0,"top":44})", {}, true},
        {R"({"bottom":-2147483649.0,"left":0,"right":0,"top":44})", {}, true},
        {R"({"bottom":1e300,"left":0,"right":0,"top":44})", {}, true},
        {R"({"bottom":34.000001,"left":0,"right":0,"top":44})", {}, true},
        {R"({"bottom":null,"left":0,"right":0,"top":44})", {}, true},
        {R"([0,0,44,34])", {}, true},
        {R"({"bottom":34,"left":0,)", {}, true},
        {"", {}, true},
        {"not json", {}, true},
    };
    for (const auto& c : cases) {
        FakePlatformBridge bridge;
        bridge.answer("Utils_getSafeInset", c.reply);
        // Opened anew for each reply, so an error line from an earlier case cannot be counted
        // here.
        android::ScopedLogCapture capture(false);
        const core::SafeInset inset = core::getSafeInset();
        EXPECT_EQ(inset.left, c.expected.left) << c.reply;
        EXPECT_EQ(inset.right, c.expected.right) << c.reply;
        EXPECT_EQ(inset.top, c.expected.top) << c.reply;
        EXPECT_EQ(inset.bottom, c.expected.bottom) << c.reply;
        // A malformed reply is reported exactly once, however it is broken, and an accepted one,
        // even with an extra key, leaves no error line.
        EXPECT_EQ(capture.entries(ANDROID_LOG_ERROR, "qvkit").size(), c.malformed ? 1u : 0u) << c.reply;
    }
}

}  // namespace
