// Static JNI glue: the process's virtual machine, one environment per native thread
// (attached on first use, detached when the thread ends), the engine thread's mark, text
// conversions between UTF-8 and Java strings, static method lookup and exception clearing.
#pragma once

#include <jni.h>
#include <pthread.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "qv/core/JniMethodInfo.h"
#include "qv/core/JniString.h"

namespace qv {
namespace core {

class JniUtils {
public:
    // Called once, at library load, on a thread that sees the app's classes. Also keeps a
    // global reference to each class of kAppClasses for threads the library attaches itself.
    static void setVm(JavaVM* vm);
    // The per-thread slot's destructor: detaches the ending thread.
    static void detachCurrentThread(void* env);
    // Records the calling thread as the engine thread.
    static void markStagekitThread();
    // Whether the calling thread is the one last recorded (false before any).
    static bool isStagekitThread();

    // The calling thread's environment; null (with an error line) when it cannot be had.
    // Throws std::runtime_error before setVm.
    static JNIEnv* getEnv();
    static JNIEnv* cacheEnv();
    // Prints and clears a pending Java exception of the calling thread.
    static void checkException();

    // Standard UTF-8 of a Java string (null gives the empty text).
    static std::string toString(jstring string);
    // Throws std::range_error on malformed UTF-8, before any Java call.
    static std::unique_ptr<JniString> toJavaString(const std::string& text);
    static std::unique_ptr<JniString> toJavaString(const std::u16string& text);

    // Null, with an error line and no pending exception, when the class or method is missing.
    static std::unique_ptr<JniMethodInfo> getStaticMethodInfo(const char* className, const char* methodName,
                                                              const char* signature);

    // Classes reached from threads the library attached itself. On Android such threads
    // see only the system's classes, so these are looked up once, when the VM is handed over.
    static const std::vector<const char*>& appClasses();

private:
    static jclass findAppClass(JNIEnv* env, const char* className);

    static JavaVM* vm_;
    static pthread_t stagekitThreadId_;
    static bool isStagekitThreadMarked_;
    static pthread_key_t envKey_;
    // Written by setVm before other threads use the glue, read-only after.
    static std::vector<std::pair<std::string, jclass>> appClassRefs_;
};

}  // namespace core
}  // namespace qv
