// The embedded Java virtual machine of the desktop: it plays the Android runtime for the
// library. It starts the machine's OpenJDK with the app's Java part, binds the library's JNI
// exports by their JNI names and hands the JavaVM to the library's load hook.
#pragma once

#include <jni.h>

#include <functional>
#include <string>
#include <vector>

namespace android {

struct JvmOptions {
    // Jars of the app's Java part; empty means the project's own jar.
    std::vector<std::string> classPath;
    // Further JVM options, for example "-Xcheck:jni".
    std::vector<std::string> vmOptions;
    // The library's load hook; empty means the process's JNI_OnLoad, when it has one.
    std::function<void(JavaVM*)> onLoad;
};

// A native method of the app's Java part, bound to the process symbol of its JNI name.
struct NativeExport {
    const char* className;  // "com/qv/core/MessageBridge"
    const char* methodName;
    const char* signature;
};

class JvmHost {
public:
    // Starts the one JVM of the process (later calls return it and ignore their options).
    // Throws std::runtime_error when the JVM, the Java part or the load hook fails.
    static JvmHost& start(const JvmOptions& options = {});
    // The running host, or null before start.
    static JvmHost* get();

    // The project's jar of the Java part, as built, and the jars it needs (Gson).
    static std::vector<std::string> defaultClassPath();
    // The natives of the Java part that the library exports.
    static const std::vector<NativeExport>& libraryExports();
    // "Java_" and the mangled class and method names.
    static std::string jniName(const char* className, const char* methodName);

    JavaVM* vm() const { return vm_; }
    // The calling thread's environment. A thread that is not attached yet is attached as a
    // daemon and detached again when it ends.
    JNIEnv* env() const;
    // A class of the app's Java part through its class loader (a new local reference), or
    // null with the Java exception cleared. Name in JNI form: "com/qv/core/MessageBridge".
    jclass findClass(const char* className) const;
    // Binds natives given by the caller (tests, benchmarks). False when the class or a method is missing.
    bool registerNatives(const char* className, const std::vector<JNINativeMethod>& methods) const;

private:
    JvmHost() = default;
    void create(const JvmOptions& options);
    void createAppLoader(JNIEnv* env, const std::vector<std::string>& classPath);
    void bindLibraryExports() const;
    void runLoadHook(const JvmOptions& options);

    static void JNICALL nativeOnLoad(JNIEnv* env, jclass caller);

    JavaVM* vm_ = nullptr;
    jobject appLoader_ = nullptr;  // global reference
    std::function<void(JavaVM*)> loadHook_;
    std::string loadHookError_;
};

}  // namespace android
