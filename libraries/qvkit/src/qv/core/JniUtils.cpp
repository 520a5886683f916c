/*
 * Gives a thread its JNI environment and builds string conversion, method lookup and exception
 * clearing on top of it. setVm comes first: it stores the virtual machine, creates the
 * thread-specific key and resolves the app's classes into global references. From then on getEnv
 * reads the thread's slot and falls back to cacheEnv, which attaches the thread when needed and
 * fills the slot; the key's destructor detaches the thread when it ends. Method lookup tries the
 * kept class references before FindClass.
 */
#include "qv/core/JniUtils.h"

#include <cstring>
#include <mutex>
#include <stdexcept>

#include "qv/core/Logger.h"
#include "qv/core/Unicode.h"

namespace qv {
namespace core {

namespace {
// The JNI version the glue asks for; every JVM since 1.4 gives it.
constexpr jint kJniVersion = JNI_VERSION_1_4;
constexpr const char* kCacheEnvSignature = "static JNIEnv *qv::core::JniUtils::cacheEnv()";
constexpr const char* kGetStaticMethodInfoSignature =
    "static std::unique_ptr<JniMethodInfo> qv::core::JniUtils::getStaticMethodInfo(const char *, const char "
    "*, "
    "const char *)";
// Keeps a repeated setVm from creating a second key, under which the environments stored with the
// first could not be found.
std::once_flag envKeyOnce;
}  // namespace

JavaVM* JniUtils::vm_ = nullptr;
pthread_t JniUtils::stagekitThreadId_{};
// pthread_t has no portable "no thread" value, so this flag tells whether stagekitThreadId_ holds
// a recorded thread.
bool JniUtils::isStagekitThreadMarked_ = false;
pthread_key_t JniUtils::envKey_{};
std::vector<std::pair<std::string, jclass>> JniUtils::appClassRefs_;

const std::vector<const char*>& JniUtils::appClasses() {
    // Slash-separated names, the form FindClass takes. findAppClass compares the whole text, so a
    // caller must spell a name exactly like this to get the kept reference.
    static const std::vector<const char*> classes = {"com/qv/core/MessageBridge"};
    return classes;
}

void JniUtils::setVm(JavaVM* vm) {
    vm_ = vm;
    // pthreads runs the key's destructor at a thread's end only when its slot is not null, so a
    // thread that never asked for an environment is not detached.
    std::call_once(envKeyOnce, [] { pthread_key_create(&envKey_, &JniUtils::detachCurrentThread); });
    appClassRefs_.clear();
    JNIEnv* env = getEnv();
    if (env == nullptr) {
        return;
    }
    for (const char* name : appClasses()) {
        jclass local = env->FindClass(name);
        // A failed FindClass leaves a Java exception pending, which must be cleared before the
        // next class is looked up.
        checkException();
        if (local == nullptr) {
            Logger::getSystemLogger().warn("%s: class %s not found; it is looked up on each call",
                                           __PRETTY_FUNCTION__, name);
            continue;
        }
        // A local reference is good only on this thread and for the current native call; the
        // global one can be used later from other threads.
        appClassRefs_.emplace_back(name, static_cast<jclass>(env->NewGlobalRef(local)));
        env->DeleteLocalRef(local);
    }
}

void JniUtils::detachCurrentThread(void* env) {
    if (vm_ != nullptr) {
        vm_->DetachCurrentThread();
    }
}

void JniUtils::markStagekitThread() {
    stagekitThreadId_ = pthread_self();
    isStagekitThreadMarked_ = true;
}

bool JniUtils::isStagekitThread() {
    return isStagekitThreadMarked_ && pthread_equal(stagekitThreadId_, pthread_self()) != 0;
}

JNIEnv* JniUtils::getEnv() {
    // Before setVm the key does not exist, so the slot is not read and cacheEnv throws. On a
    // thread's first call the slot reads as null, and cacheEnv fills it.
    if (vm_ != nullptr) {
        if (auto* env = static_cast<JNIEnv*>(pthread_getspecific(envKey_))) {
            return env;
        }
    }
    return cacheEnv();
}

JNIEnv* JniUtils::cacheEnv() {
    if (vm_ == nullptr) {
        throw std::runtime_error("java vm has not been set, call setVm in main first!");
    }
    JNIEnv* env = nullptr;
    const jint rc = vm_->GetEnv(reinterpret_cast<void**>(&env), kJniVersion);
    switch (rc) {
        case JNI_OK:
            pthread_setspecific(envKey_, env);
            return env;
        case JNI_EDETACHED:
            if (vm_->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) < 0) {
                Logger::getSystemLogger().error(
                    "%s: failed to get the environment using AttachCurrentThread!", kCacheEnvSignature);
                return nullptr;
            }
            pthread_setspecific(envKey_, env);
            return env;
        case JNI_EVERSION:
            Logger::getSystemLogger().error("%s: JNI interface version 1.4 not supported!",
                                            kCacheEnvSignature);
            return nullptr;
        default:
            Logger::getSystemLogger().error("%s: failed to get the environment using GetEnv!",
                                            kCacheEnvSignature);
            return nullptr;
    }
}

void JniUtils::checkException() {
    JNIEnv* env = getEnv();
    if (env != nullptr && env->ExceptionCheck()) {
        env->ExceptionDescribe();
        env->ExceptionClear();
    }
}

// Read as UTF-16 rather than the JVM's modified UTF-8, which writes a character past U+FFFF
// as two three-byte surrogates that no UTF-8 reader (toJavaString included) accepts.
std::string JniUtils::toString(jstring string) {
    if (string == nullptr) {
        return std::string();
    }
    JNIEnv* env = getEnv();
    if (env == nullptr) {
        return std::string();
    }
    // Counts UTF-16 units, not characters: U+1F600 is two units here and four bytes in the UTF-8
    // result.
    const jsize length = env->GetStringLength(string);
    std::u16string units(static_cast<size_t>(length), u'\0');
    env->GetStringRegion(string, 0, length, reinterpret_cast<jchar*>(&units[0]));
    checkException();
    return utf16ToUtf8(units.data(), units.size());
}

std::unique_ptr<JniString> JniUtils::toJavaString(const std::string& text) {
    return toJavaString(utf8ToUtf16(text));
}

std::unique_ptr<JniString> JniUtils::toJavaString(const std::u16string& text) {
    return JniString::create(getEnv(), text);
}

jclass JniUtils::findAppClass(JNIEnv* env, const char* className) {
    for (const auto& entry : appClassRefs_) {
        if (entry.first == className) {
            // A fresh local reference, so the caller can own and delete it like one from FindClass
            // while the global reference stays valid.
            return static_cast<jclass>(env->NewLocalRef(entry.second));
        }
    }
    return nullptr;
}

std::unique_ptr<JniMethodInfo> JniUtils::getStaticMethodInfo(const char* className, const char* methodName,
                                                             const char* signature) {
    JNIEnv* env = getEnv();
    if (env == nullptr) {
        return nullptr;
    }
    jclass cls = findAppClass(env, className);
    if (cls == nullptr) {
        cls = env->FindClass(className);
        checkException();
    }
    if (cls == nullptr) {
        Logger::getSystemLogger().error("%s: can not find class %s", kGetStaticMethodInfoSignature,
                                        className);
        return nullptr;
    }
    jmethodID method = env->GetStaticMethodID(cls, methodName, signature);
    // GetStaticMethodID throws a Java error when it finds nothing; it is cleared here so that the
    // caller gets null with no exception pending.
    checkException();
    if (method == nullptr) {
        Logger::getSystemLogger().error("%s: can not find static method %s in %s with signature %s",
                                        kGetStaticMethodInfoSignature, methodName, className, signature);
        // No JniMethodInfo owns the class reference yet, so it is released by hand; on success the
        // returned object takes it over.
        env->DeleteLocalRef(cls);
        return nullptr;
    }
    return JniMethodInfo::create(env, cls, method);
}

}  // namespace core
}  // namespace qv
