/*
 * Calls static Java methods through JNI and turns their answers into C++ values. The calls that
 * take texts open a local frame, pack the texts into a jvalue array with arguments(), look up the
 * method ID, make the call and check for a pending Java exception before the answer is touched.
 * Strings cross in both directions as byte arrays through the codec class, whose reference is
 * fetched once and shared by all StaticCalls objects. JvmHost must be running before an object is
 * constructed, since the constructor looks up its class.
 */
#include "android/jvm/StaticCalls.h"

#include <stdexcept>

#include "android/jvm/JvmHost.h"
#include "android/jvm/LocalFrame.h"

namespace android {
namespace detail {

namespace {

// The text codec of the test control, whatever class is called.
constexpr const char* kCodecClass = "com/qv/testing/TestControl";
// Room for the arguments, the codec's texts and an answer array's element.
constexpr jint kFrameCapacity = 16;

JNIEnv* environment() {
    JvmHost* host = JvmHost::get();
    if (host == nullptr) {
        throw std::runtime_error("the JVM has not been started");
    }
    return host->env();
}

jclass globalClass(const char* className) {
    JvmHost* host = JvmHost::get();
    if (host == nullptr) {
        throw std::runtime_error(std::string(className) + ": the JVM has not been started");
    }
    jclass local = host->findClass(className);
    if (local == nullptr) {
        throw std::runtime_error(std::string("the Java part has no ") + className);
    }
    // A local reference is tied to its thread and frame, so it is exchanged for a global one that
    // can be stored and used from other threads.
    auto global = static_cast<jclass>(host->env()->NewGlobalRef(local));
    host->env()->DeleteLocalRef(local);
    return global;
}

// Has to run before further JNI work, because most JNI functions may not be called while an
// exception is pending. The stack trace is printed before the clear, since the C++ exception
// carries just the class and method name.
void throwIfPending(JNIEnv* env, const std::string& className, const char* method) {
    if (env->ExceptionCheck()) {
        env->ExceptionDescribe();
        env->ExceptionClear();
        throw std::runtime_error(className + "." + method + " threw");
    }
}

jclass codec() {
    // If the lookup throws, the static stays uninitialised and the next call tries again.
    static jclass cls = globalClass(kCodecClass);
    return cls;
}

// The ID is looked up on each call, not cached. A wrong name or signature leaves a Java error
// pending, so it is reported with the same "threw" message as a method that ran and failed.
jmethodID method(JNIEnv* env, jclass cls, const std::string& className, const char* name, const char* signature) {
    jmethodID id = env->GetStaticMethodID(cls, name, signature);
    throwIfPending(env, className, name);
    return id;
}

// The array length counts bytes, not characters: "é" in UTF-8 sends two. Embedded zero bytes cross
// as well, since no terminator is searched for.
jstring toJava(JNIEnv* env, const std::string& text) {
    jbyteArray bytes = env->NewByteArray(static_cast<jsize>(text.size()));
    env->SetByteArrayRegion(bytes, 0, static_cast<jsize>(text.size()), reinterpret_cast<const jbyte*>(text.data()));
    auto result = static_cast<jstring>(env->CallStaticObjectMethod(
        codec(), method(env, codec(), kCodecClass, "text", "([B)Ljava/lang/String;"), bytes));
    // DeleteLocalRef is one of the few JNI functions allowed while an exception is pending, so the
    // array is released on the failure path too.
    env->DeleteLocalRef(bytes);
    throwIfPending(env, kCodecClass, "text");
    return result;
}

std::optional<std::string> fromJava(JNIEnv* env, jstring text) {
    if (text == nullptr) {
        return std::nullopt;
    }
    auto bytes = static_cast<jbyteArray>(env->CallStaticObjectMethod(
        codec(), method(env, codec(), kCodecClass, "utf8", "(Ljava/lang/String;)[B"), text));
    throwIfPending(env, kCodecClass, "utf8");
    // The string gets its full size first because the bytes are copied straight into its buffer.
    std::string result(static_cast<size_t>(env->GetArrayLength(bytes)), '\0');
    env->GetByteArrayRegion(bytes, 0, static_cast<jsize>(result.size()), reinterpret_cast<jbyte*>(&result[0]));
    env->DeleteLocalRef(bytes);
    return result;
}

// Every method of the test controls takes at most this many texts.
constexpr size_t kMaxTexts = 4;

// Slots beyond the given texts stay zero. JNI takes the argument count from the method's
// signature, so the signature must name as many strings as were passed.
struct Arguments {
    jvalue values[kMaxTexts] = {};
};

Arguments arguments(JNIEnv* env, std::initializer_list<const std::string*> texts) {
    if (texts.size() > kMaxTexts) {
        throw std::logic_error("a test control method takes at most four texts");
    }
    Arguments args;
    int i = 0;
    for (const std::string* text : texts) {
        args.values[i++].l = toJava(env, *text);
    }
    return args;
}

}  // namespace

StaticCalls::StaticCalls(const char* className) : className_(className), class_(globalClass(className)) {}

void StaticCalls::callVoid(const char* name, const char* signature,
                           std::initializer_list<const std::string*> texts) const {
    JNIEnv* env = environment();
    // Opened before arguments() creates its references, which are not deleted one by one.
    LocalFrame frame(env, kFrameCapacity);
    Arguments args = arguments(env, texts);
    env->CallStaticVoidMethodA(class_, method(env, class_, className_, name, signature), args.values);
    throwIfPending(env, className_, name);
}

std::optional<std::string> StaticCalls::callText(const char* name, const char* signature,
                                                 std::initializer_list<const std::string*> texts) const {
    JNIEnv* env = environment();
    LocalFrame frame(env, kFrameCapacity);
    Arguments args = arguments(env, texts);
    auto reply = static_cast<jstring>(
        env->CallStaticObjectMethodA(class_, method(env, class_, className_, name, signature), args.values));
    // Must come before fromJava(), where a method that threw would otherwise look like one that
    // answered null.
    throwIfPending(env, className_, name);
    return fromJava(env, reply);
}

std::vector<std::optional<std::string>> StaticCalls::callOptionalTexts(
    const char* name, const char* signature, std::initializer_list<const std::string*> texts) const {
    JNIEnv* env = environment();
    std::vector<std::optional<std::string>> result;
    LocalFrame frame(env, kFrameCapacity);
    Arguments args = arguments(env, texts);
    auto list = static_cast<jobjectArray>(
        env->CallStaticObjectMethodA(class_, method(env, class_, className_, name, signature), args.values));
    throwIfPending(env, className_, name);
    const jsize count = env->GetArrayLength(list);
    for (jsize i = 0; i < count; ++i) {
        auto text = static_cast<jstring>(env->GetObjectArrayElement(list, i));
        result.push_back(fromJava(env, text));
        // Dropping each element's reference at once keeps the number of live ones constant, so the
        // array may hold more elements than kFrameCapacity.
        env->DeleteLocalRef(text);
    }
    return result;
}

std::vector<std::string> StaticCalls::callTexts(const char* name, const char* signature,
                                                std::initializer_list<const std::string*> texts) const {
    std::vector<std::string> result;
    for (std::optional<std::string>& text : callOptionalTexts(name, signature, texts)) {
        result.push_back(text.value_or(std::string()));
    }
    return result;
}

// No frame is needed, as only a number comes back. The signature has to be "()J", because no
// arguments are passed.
std::int64_t StaticCalls::callLong(const char* name, const char* signature) const {
    JNIEnv* env = environment();
    const jlong value = env->CallStaticLongMethod(class_, method(env, class_, className_, name, signature));
    throwIfPending(env, className_, name);
    return static_cast<std::int64_t>(value);
}

void StaticCalls::callVoidLong(const char* name, const char* signature, std::int64_t value) const {
    JNIEnv* env = environment();
    env->CallStaticVoidMethod(class_, method(env, class_, className_, name, signature), static_cast<jlong>(value));
    throwIfPending(env, className_, name);
}

}  // namespace detail
}  // namespace android
