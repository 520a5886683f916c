// One native -> Java -> native round trip of a 200-byte message: MessageBridge::call into
// "staticCall", a Java handler that calls back into callCppInternal, a native echo handler.
// The floor beside it: the same work done by hand, without the bridge: the tag and the message
// made into Java strings, one CallStaticObjectMethod through a cached class and method id into a
// Java method that calls one native method back (which turns the tag and the text into UTF-8
// and answers the text as a new Java string, as the bridge's callback does), and the reply
// turned back into UTF-8. The ratio of the two is what the bridge itself adds.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "android/jvm/JavaTestControl.h"
#include "android/jvm/JvmHost.h"
#include "qv/core/JniUtils.h"
#include "qv/core/MessageBridge.h"

namespace {

constexpr size_t kMessageBytes = 200;

std::string utf8Of(JNIEnv* env, jstring text) {
    const char* chars = env->GetStringUTFChars(text, nullptr);
    std::string made(chars, static_cast<size_t>(env->GetStringUTFLength(text)));
    env->ReleaseStringUTFChars(text, chars);
    return made;
}

// The three text conversions the bridge's own callback makes: the tag and the message into
// UTF-8, the handler's answer (here the message itself) back into a new Java string.
jstring JNICALL floorBack(JNIEnv* env, jclass, jstring tag, jstring text) {
    const std::string name = utf8Of(env, tag);
    const std::string message = utf8Of(env, text);
    benchmark::DoNotOptimize(name);
    return env->NewStringUTF(message.c_str());
}

android::JvmHost& host() {
    static android::JvmHost& started = []() -> android::JvmHost& {
        android::JvmOptions options;
        options.onLoad = [](JavaVM* vm) { qv::core::JniUtils::setVm(vm); };
        android::JvmHost& h = android::JvmHost::start(options);
        android::JavaTestControl::relay("bench_roundtrip", "bench_native_echo");
        qv::core::MessageBridge::getInstance().registerHandler([](const std::string& m) { return m; },
                                                               "bench_native_echo");
        const JNINativeMethod back{const_cast<char*>("back"),
                                   const_cast<char*>("(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;"),
                                   reinterpret_cast<void*>(&floorBack)};
        if (!h.registerNatives("com/qv/testing/RoundTripFloor", {back})) {
            std::abort();
        }
        return h;
    }();
    return started;
}

std::string message200() {
    std::string text;
    while (text.size() < kMessageBytes) {
        text += "{\"callback_id\":\"getDeviceId_12\",\"delay_time\":0.25}";
    }
    text.resize(kMessageBytes);
    return text;
}

void BM_BridgeRoundTrip(benchmark::State& state) {
    host();
    qv::core::MessageBridge& bridge = qv::core::MessageBridge::getInstance();
    const std::string message = message200();
    for (auto _ : state) {
        std::string reply = bridge.call("bench_roundtrip", message);
        benchmark::DoNotOptimize(reply);
        if (reply.size() != kMessageBytes) {
            state.SkipWithError("wrong reply");
            break;
        }
    }
}
BENCHMARK(BM_BridgeRoundTrip);

void BM_FloorRoundTrip(benchmark::State& state) {
    android::JvmHost& h = host();
    JNIEnv* env = h.env();
    jclass local = h.findClass("com/qv/testing/RoundTripFloor");
    auto floorClass = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
    jmethodID bounce = env->GetStaticMethodID(floorClass, "bounce",
                                              "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;");
    const std::string tag = "bench_roundtrip";
    const std::string message = message200();
    for (auto _ : state) {
        jstring javaTag = env->NewStringUTF(tag.c_str());
        jstring javaMessage = env->NewStringUTF(message.c_str());
        auto reply = static_cast<jstring>(env->CallStaticObjectMethod(floorClass, bounce, javaTag, javaMessage));
        std::string text = utf8Of(env, reply);
        benchmark::DoNotOptimize(text);
        env->DeleteLocalRef(reply);
        env->DeleteLocalRef(javaMessage);
        env->DeleteLocalRef(javaTag);
        if (text.size() != kMessageBytes) {
            state.SkipWithError("wrong reply");
            break;
        }
    }
    env->DeleteGlobalRef(floorClass);
}
BENCHMARK(BM_FloorRoundTrip);

}  // namespace
