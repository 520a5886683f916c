// A Java string the JVM cannot make (its heap is too small for the message): the bridge must
// clear the failure and make no Java call with it pending. The JVM runs with -Xcheck:jni,
// which prints a warning for every JNI call made with an exception pending.
#include <android/log.h>
#include <android/log/LogCapture.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "android/jvm/JavaTestControl.h"
#include "qv/core/MessageBridge.h"

namespace {

using android::JavaTestControl;
using qv::core::MessageBridge;

// Everything the process writes to standard output and error while it lives (the JVM's
// check-mode warnings go there, not to the log).
class CapturedOutput {
public:
    CapturedOutput() : file_(std::tmpfile()) {
        std::fflush(nullptr);
        saved_[0] = ::dup(1);
        saved_[1] = ::dup(2);
        ::dup2(::fileno(file_), 1);
        ::dup2(::fileno(file_), 2);
    }
    ~CapturedOutput() {
        restore();
        std::fclose(file_);
    }
    std::string text() {
        restore();
        std::string all;
        std::rewind(file_);
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file_)) > 0;) {
            all.append(buffer, n);
        }
        return all;
    }

private:
    void restore() {
        if (saved_[0] >= 0) {
            std::fflush(nullptr);
            ::dup2(saved_[0], 1);
            ::dup2(saved_[1], 2);
            ::close(saved_[0]);
            ::close(saved_[1]);
            saved_[0] = saved_[1] = -1;
        }
    }

    std::FILE* file_;
    int saved_[2] = {-1, -1};
};

TEST(JavaStringFailureTest, AMessageTooBigForTheJavaHeapGivesTheEmptyReplyAndNoJavaCall) {
    JavaTestControl::reset();
    JavaTestControl::answer("Utils_getVersionName", "9.9");
    // Twice the JVM's whole heap once it is a Java string.
    const std::string huge(64u << 20, 'a');
    std::string reply = "untouched";
    std::string output;
    {
        android::ScopedLogCapture capture(false);
        CapturedOutput captured;
        reply = MessageBridge::getInstance().call("Utils_getVersionName", huge);
        output = captured.text();
        EXPECT_EQ(capture.entries(ANDROID_LOG_ERROR, "qvkit").size(), 1u);
    }
    EXPECT_EQ(reply, "");
    EXPECT_EQ(output.find("exception pending"), std::string::npos) << output;
    EXPECT_EQ(output.find("WARNING"), std::string::npos) << output;
    EXPECT_TRUE(JavaTestControl::received("Utils_getVersionName").empty()) << "no Java call was made";
    EXPECT_EQ(MessageBridge::getInstance().call("Utils_getVersionName", "small"), "9.9") << "the bridge goes on";
    JavaTestControl::reset();
}

}  // namespace
