// The message bridge against the real JVM and the Java part's test control.
#include <android/log.h>
#include <android/log/LogCapture.h>
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "android/jvm/JavaTestControl.h"
#include "qv/core/JniUtils.h"
#include "qv/core/MessageBridge.h"
#include "qv/core/StringUtils.h"

namespace {

using android::JavaTestControl;
using qv::core::MessageBridge;

// Exactly 200 bytes of JSON-like text. One piece has 28 bytes, so the loop stops at 8 pieces, 224
// bytes, and the cut keeps 7 whole pieces and 4 bytes of the eighth. Those 4 are ASCII. A cut
// inside one of the three-byte characters would make the text malformed and the bridge would raise
// range_error.
const std::string k200Bytes = [] {
    std::string text;
    while (text.size() < 200) {
        text += "{\"stage\":17,\"name\":\"\xE5\x9D\xA6\xE5\x85\x8B\"}";
    }
    return text.substr(0, 200);
}();

// The texts sent in both directions, with names for failure messages. The last row copies
// k200Bytes, so that constant has to be defined above this table: globals of one file are
// initialized in order of definition.
const struct {
    const char* name;
    std::string text;
} kTexts[] = {
    {"empty", ""},
    {"ascii", "{\"callback_id\":\"getDeviceId_0\"}"},
    {"accented", "Jos\xC3\xA9 M\xC3\xBCller"},
    {"cjk", "\xE5\x9D\xA6\xE5\x85\x8B\xE5\xA4\xA7\xE6\x88\x98"},
    {"emoji", "Ace \xF0\x9F\x98\x80\xF0\x9F\x8E\x96"},
    {"200 bytes", k200Bytes},
};

// The bridge is a single shared instance and the Java side keeps its scripts between calls, so
// each test begins with a reset and takes away what it added at the end.
class MessageBridgeJvmTest : public ::testing::Test {
protected:
    void SetUp() override { JavaTestControl::reset(); }
    void TearDown() override {
        JavaTestControl::reset();
        // Handlers may hold references to locals of the test body, which are gone by now, so none
        // registered through handle may stay behind.
        for (const std::string& tag : nativeTags_) {
            bridge_.deregisterHandler(tag);
        }
    }

    // Registers a native handler and notes its tag for TearDown, but only if the registration
    // succeeded. A failed ASSERT leaves just this helper; the test itself runs on with the failure
    // recorded.
    void handle(const std::string& tag, qv::core::MessageHandler handler) {
        ASSERT_TRUE(bridge_.registerHandler(handler, tag));
        nativeTags_.push_back(tag);
    }

    MessageBridge& bridge_ = MessageBridge::getInstance();
    std::vector<std::string> nativeTags_;
};

// The echo sends the text through both conversions, where two errors could cancel out. The text
// that Java read is therefore compared as well.
TEST_F(MessageBridgeJvmTest, TextsRoundTripFromNativeThroughJava) {
    JavaTestControl::echo("test_echo");
    for (const auto& c : kTexts) {
        EXPECT_EQ(bridge_.call("test_echo", c.text), c.text) << c.name;
        // The list grows with each call in the loop, so the newest message is at the back. Its
        // entries are optional because a Java string may be null, which differs from the empty
        // text.
        const auto received = JavaTestControl::received("test_echo");
        ASSERT_FALSE(received.empty());
        EXPECT_EQ(received.back(), std::optional<std::string>(c.text)) << c.name << ": what Java read";
    }
}

// The same check with Java as the caller: seen shows the text after the first conversion, the
// returned value after both.
TEST_F(MessageBridgeJvmTest, TextsRoundTripFromJavaThroughNative) {
    std::string seen;
    handle("test_native_echo", [&seen](const std::string& message) {
        seen = message;
        return message;
    });
    for (const auto& c : kTexts) {
        EXPECT_EQ(JavaTestControl::callNative("test_native_echo", c.text), std::optional<std::string>(c.text))
            << c.name << ": what Java got back";
        EXPECT_EQ(seen, c.text) << c.name << ": what the handler read";
    }
}

TEST_F(MessageBridgeJvmTest, TagAloneSendsTheEmptyMessage) {
    // The scripted "true" shows that the reply still arrives when the message argument is left
    // out.
    JavaTestControl::answer("Utils_isTablet", "true");
    EXPECT_TRUE(qv::core::toBool(bridge_.call("Utils_isTablet")));
    const auto received = JavaTestControl::received("Utils_isTablet");
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], std::optional<std::string>("")) << "a null message reached Java";
}

TEST_F(MessageBridgeJvmTest, RepliesOfTheJavaSide) {
    JavaTestControl::answer("test_answer", "caf\xC3\xA9");
    JavaTestControl::fail("test_fail");
    JavaTestControl::answerNull("test_null");
    const struct {
        const char* tag;
        const char* reply;
    } cases[] = {
        {"test_answer", "caf\xC3\xA9"},
        {"test_fail", "false"},
        {"test_null", ""},
        {"test_tag_nobody_knows", ""},
    };
    // A scripted failure arrives as the text "false", while a null reply and an unknown tag both
    // arrive as the empty text, so a caller cannot tell those two apart.
    for (const auto& c : cases) {
        EXPECT_EQ(bridge_.call(c.tag, "m"), c.reply) << c.tag;
    }
}

TEST_F(MessageBridgeJvmTest, JavaExceptionIsClearedAndGivesTheEmptyReply) {
    JavaTestControl::throwException("test_throw", "scripted failure");
    JavaTestControl::echo("test_after");
    // If the exception stayed pending, the next JNI call on this thread would be misuse. The echo
    // afterwards shows that the bridge is usable again.
    EXPECT_EQ(bridge_.call("test_throw", "m"), "");
    EXPECT_FALSE(qv::core::JniUtils::getEnv()->ExceptionCheck());
    EXPECT_EQ(bridge_.call("test_after", "still works"), "still works");
}

TEST_F(MessageBridgeJvmTest, MalformedUtf8NeverReachesJava) {
    JavaTestControl::echo("test_echo");
    // The message is cut after two bytes of a three-byte character. The next line puts the bad
    // byte into the tag, which is converted to a Java string too.
    EXPECT_THROW(bridge_.call("test_echo", "cut \xE5\x9D"), std::range_error);
    EXPECT_THROW(bridge_.call("test_echo\xFF", "m"), std::range_error);
    EXPECT_TRUE(JavaTestControl::received("test_echo").empty());
}

TEST_F(MessageBridgeJvmTest, JavaCallWithoutNativeHandlerGetsTheEmptyText) {
    EXPECT_EQ(JavaTestControl::callNative("test_no_native_handler", "m"), std::optional<std::string>(""));
}

// No C++ exception may pass from native code into the JVM. The handlers cover a std::exception, a
// thrown int, and a reply that returns normally but is not valid UTF-8 and so fails only when it
// is converted for Java.
TEST_F(MessageBridgeJvmTest, FailingHandlerIsAnsweredWithTheEmptyTextAndOneErrorLine) {
    handle("test_throws_std",
           [](const std::string&) -> std::string { throw std::logic_error("handler bug"); });
    handle("test_throws_other", [](const std::string&) -> std::string { throw 42; });
    handle("test_bad_reply", [](const std::string&) { return std::string("cut \xE5\x9D"); });
    for (const char* tag : {"test_throws_std", "test_throws_other", "test_bad_reply"}) {
        // A new capture for each tag means that the single entry must come from this call, and its
        // text must name the tag that failed.
        android::ScopedLogCapture capture(false);
        EXPECT_EQ(JavaTestControl::callNative(tag, "m"), std::optional<std::string>("")) << tag;
        const auto errors = capture.entries(ANDROID_LOG_ERROR, "qvkit");
        ASSERT_EQ(errors.size(), 1u) << tag;
        EXPECT_NE(errors[0].text.find(tag), std::string::npos) << errors[0].text;
    }
    EXPECT_NE(JavaTestControl::callNative("test_throws_std", "m"), std::nullopt)
        << "the export still answers";
}

TEST_F(MessageBridgeJvmTest, ThreadsTheLibraryAttachedCallJava) {
    JavaTestControl::echo("test_echo");
    std::vector<std::thread> threads;
    // Each thread writes to its own int, so no lock is needed. With std::vector<bool>,
    // neighbouring elements could share a word and the writes would collide.
    std::vector<int> mismatches(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([this, t, &mismatches] {
            for (int i = 0; i < 50; ++i) {
                const std::string text =
                    "thread " + std::to_string(t) + " call " + std::to_string(i) + " \xF0\x9F\x98\x80";
                // Adds 1 for each wrong reply. The thread number and call number in the text make
                // all 200 messages different, so a reply that reached the wrong thread would be
                // counted.
                mismatches[t] += bridge_.call("test_echo", text) != text;
            }
        });
    }
    // The counts may be read only after the threads have ended.
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

TEST_F(MessageBridgeJvmTest, CallsNestBothWays) {
    // native "test_outer" -> Java relay -> native "test_inner" -> Java "test_leaf"
    JavaTestControl::relay("test_outer", "test_inner");
    JavaTestControl::answer("test_leaf", "leaf");
    // This handler calls Java while the outer call is still open, so the bridge must not hold a
    // plain lock while a handler runs. With "m", Java answers "leaf" and the outer caller gets
    // "inner(m)->leaf".
    handle("test_inner", [this](const std::string& message) {
        return "inner(" + message + ")->" + bridge_.call("test_leaf", message);
    });
    EXPECT_EQ(bridge_.call("test_outer", "m"), "inner(m)->leaf");
    EXPECT_EQ(JavaTestControl::received("test_leaf"), (std::vector<std::optional<std::string>>{"m"}));
}

}  // namespace
