/*
 * Checks the JNI helpers against a running JVM: texts crossing between UTF-8 and Java strings,
 * attachment of native threads, static method lookup and the clearing of Java exceptions. The Java
 * strings used for comparison are built and read with plain JNI calls, so the conversions are not
 * measured against themselves. The JVM has to be started and given to JniUtils before these tests
 * run, because getEnv depends on it.
 */
#include <android/log.h>
#include <android/log/LogCapture.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>

#include "android/jvm/JvmHost.h"
#include "qv/core/JniUtils.h"

namespace {

using qv::core::JniUtils;

// Copies the raw UTF-16 units out of a Java string, which must not be null, so that surrogates can
// be compared one by one. For an empty string &units[0] is the terminator's address and zero units
// are copied.
std::u16string unitsOf(JNIEnv* env, jstring string) {
    std::u16string units(static_cast<size_t>(env->GetStringLength(string)), u'\0');
    env->GetStringRegion(string, 0, static_cast<jsize>(units.size()), reinterpret_cast<jchar*>(&units[0]));
    return units;
}

// Builds the string from raw units, which also allows unpaired surrogates. NewStringUTF would
// expect the JVM's modified UTF-8 instead. The caller owns the local reference that is returned.
jstring newJavaString(JNIEnv* env, const std::u16string& units) {
    return env->NewString(reinterpret_cast<const jchar*>(units.data()), static_cast<jsize>(units.size()));
}

// The same text in both encodings, with a name for failure messages. The emoji row matters most:
// standard UTF-8 uses four bytes for such a character, the JVM's modified form six.
const struct TextCase {
    const char* name;
    const char* utf8;
    std::u16string utf16;
} kTexts[] = {
    {"ascii", "Fortara 250", u"Fortara 250"},
    {"accented", "Fran\xC3\xA7ois \xC3\xA9t\xC3\xA9", u"Fran\u00E7ois \u00E9t\u00E9"},
    {"cjk", "\xE5\x9D\xA6\xE5\x85\x8B\xE5\xA4\xA7\xE6\x88\x98", u"\u5766\u514B\u5927\u6218"},
    {"emoji", "Ace\xF0\x9F\x98\x80\xF0\x9F\x9A\x80", u"Ace\U0001F600\U0001F680"},
};

TEST(JniUtilsTest, NullJavaStringIsTheEmptyText) {
    EXPECT_EQ(JniUtils::toString(nullptr), "");
}

TEST(JniUtilsTest, TextsCrossAsUtf16BothWays) {
    JNIEnv* env = JniUtils::getEnv();
    for (const TextCase& c : kTexts) {
        auto javaText = JniUtils::toJavaString(c.utf8);
        EXPECT_EQ(unitsOf(env, javaText->get()), c.utf16) << c.name;

        jstring fromJava = newJavaString(env, c.utf16);
        const std::string text = JniUtils::toString(fromJava);
        EXPECT_EQ(text, c.utf8) << c.name << ": standard UTF-8, not the JVM's modified form";
        // The temporary that toJavaString returns lives until the end of the full expression, long
        // enough for unitsOf to copy the units.
        EXPECT_EQ(unitsOf(env, JniUtils::toJavaString(text)->get()), c.utf16) << c.name << " round trip";
        // The loop is not inside a Java call whose return would free local references, so they
        // would pile up without this.
        env->DeleteLocalRef(fromJava);
    }
}

TEST(JniUtilsTest, UnpairedSurrogateFromJavaBecomesTheReplacementCharacter) {
    JNIEnv* env = JniUtils::getEnv();
    jstring broken = newJavaString(env, std::u16string{u'a', 0xD83D, u'b'});
    // The expected text is split before the b because b is a hex digit and would otherwise be read
    // as part of the \xBD escape.
    EXPECT_EQ(JniUtils::toString(broken),
              "a\xEF\xBF\xBD"
              "b");
    env->DeleteLocalRef(broken);
}

TEST(JniUtilsTest, MalformedUtf8RaisesRangeError) {
    // The emoji is cut after three of its four bytes.
    EXPECT_THROW(JniUtils::toJavaString("ok\xF0\x9F\x98"), std::range_error);
    // This is U+1F600 written as two surrogates of three bytes each, D83D and DE00. The JVM's
    // modified form uses it, but standard UTF-8 does not allow it.
    EXPECT_THROW(JniUtils::toJavaString("\xED\xA0\xBD\xED\xB8\x80"), std::range_error);
}

TEST(JniUtilsTest, NativeThreadAttachesOnceAndIsDetachedWhenItEnds) {
    JavaVM* vm = android::JvmHost::get()->vm();
    jobject javaThread = nullptr;
    std::thread native([&] {
        JNIEnv* probe = nullptr;
        // GetEnv reports the state without attaching the thread, so it can show that the first
        // JniUtils::getEnv call is what attaches it.
        EXPECT_EQ(vm->GetEnv(reinterpret_cast<void**>(&probe), JNI_VERSION_1_6), JNI_EDETACHED);
        JNIEnv* first = JniUtils::getEnv();
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(JniUtils::getEnv(), first);
        EXPECT_EQ(vm->GetEnv(reinterpret_cast<void**>(&probe), JNI_VERSION_1_6), JNI_OK);
        EXPECT_EQ(probe, first);

        jclass threadClass = first->FindClass("java/lang/Thread");
        jmethodID current = first->GetStaticMethodID(threadClass, "currentThread", "()Ljava/lang/Thread;");
        jobject self = first->CallStaticObjectMethod(threadClass, current);
        ASSERT_FALSE(first->ExceptionCheck());
        // A local reference belongs to this thread and ends when it detaches. The global one lets
        // the main thread ask about the Java thread afterwards.
        javaThread = first->NewGlobalRef(self);
        first->DeleteLocalRef(self);
        first->DeleteLocalRef(threadClass);
    });
    // The detach belongs to the end of the thread, so isAlive can be expected to give false only
    // after the join.
    native.join();

    JNIEnv* env = JniUtils::getEnv();
    ASSERT_NE(javaThread, nullptr);
    jclass threadClass = env->FindClass("java/lang/Thread");
    jmethodID isAlive = env->GetMethodID(threadClass, "isAlive", "()Z");
    EXPECT_FALSE(env->CallBooleanMethod(javaThread, isAlive)) << "the ended thread is still attached";
    EXPECT_FALSE(env->ExceptionCheck());
    env->DeleteLocalRef(threadClass);
    env->DeleteGlobalRef(javaThread);
}

TEST(JniUtilsTest, MissingClassOrMethodLogsOneErrorLineAndLeavesNoException) {
    const struct {
        const char* className;
        const char* method;
        const char* signature;
        const char* expectedLine;
    } cases[] = {
        {"com/qv/core/NoSuchClass", "staticCall", "()V", "can not find class com/qv/core/NoSuchClass"},
        {"com/qv/core/MessageBridge", "noSuchMethod", "()V",
         "can not find static method noSuchMethod in com/qv/core/MessageBridge with signature ()V"},
        {"com/qv/core/MessageBridge", "staticCall", "()V",
         "can not find static method staticCall in com/qv/core/MessageBridge with signature ()V"},
    };
    JNIEnv* env = JniUtils::getEnv();
    // The rows fail at different points: no such class, no such method name, and an existing
    // method asked for with the wrong signature. A capture of its own for each row keeps the
    // expected count at one.
    for (const auto& c : cases) {
        android::ScopedLogCapture capture(false);
        EXPECT_EQ(JniUtils::getStaticMethodInfo(c.className, c.method, c.signature), nullptr)
            << c.expectedLine;
        // A failed JNI lookup leaves a Java exception pending, and most JNI calls are not allowed
        // until it is cleared.
        EXPECT_FALSE(env->ExceptionCheck());
        const auto errors = capture.entries(ANDROID_LOG_ERROR, "qvkit");
        ASSERT_EQ(errors.size(), 1u) << c.expectedLine;
        EXPECT_NE(errors[0].text.find(c.expectedLine), std::string::npos) << errors[0].text;
        // The line must start with the signature of the function that logged it; rfind from
        // position 0 matches nowhere else.
        EXPECT_EQ(errors[0].text.rfind(
                      "static std::unique_ptr<JniMethodInfo> qv::core::JniUtils::getStaticMethodInfo(", 0),
                  0u);
    }
}

// On Android a thread that native code attached sees only the system's classes; the host
// loads the Java part in a class loader of its own to give the desktop the same setting.
TEST(JniUtilsTest, ThreadTheLibraryAttachedStillFindsTheBridgeClass) {
    std::thread native([] {
        JNIEnv* env = JniUtils::getEnv();
        jclass direct = env->FindClass("com/qv/core/MessageBridge");
        EXPECT_EQ(direct, nullptr) << "the app's classes should be invisible to FindClass here";
        // The failed FindClass left an exception pending, which has to go before the next lookup.
        env->ExceptionClear();

        // This lookup succeeds on the same thread where FindClass has just failed, so the helper
        // cannot depend on the class loader that FindClass uses here.
        auto method =
            JniUtils::getStaticMethodInfo("com/qv/core/MessageBridge", "staticCall",
                                          "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;");
        ASSERT_NE(method, nullptr);
        EXPECT_EQ(method->getEnv(), env);
    });
    native.join();
}

TEST(JniUtilsTest, CheckExceptionClearsThePendingException) {
    JNIEnv* env = JniUtils::getEnv();
    jclass error = env->FindClass("java/lang/IllegalStateException");
    // ThrowNew only marks the exception as pending; the C++ code runs on. DeleteLocalRef is one of
    // the few JNI calls allowed in that state.
    env->ThrowNew(error, "pending on purpose");
    env->DeleteLocalRef(error);
    ASSERT_TRUE(env->ExceptionCheck());
    JniUtils::checkException();
    EXPECT_FALSE(env->ExceptionCheck());
}

}  // namespace
