/*
 * Creates the process's single JVM, loads the app's Java classes through a separate class loader,
 * binds their native methods and runs the library's load hook. start() does this under a mutex by
 * calling create(), whose steps must keep their order: the JVM gives vm_, which env() needs; the
 * class loader gives appLoader_, which findClass() needs; binding and the load hook use both. The
 * host is published only after all steps succeed, so get() returns null while the load hook runs.
 * A failed attempt is remembered and reported again by later calls.
 */
#include "android/jvm/JvmHost.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <mutex>
#include <stdexcept>

#include "android/jvm/LocalFrame.h"
#include "android/log.h"

#if defined(__SANITIZE_ADDRESS__)
// The JVM uses SIGSEGV, SIGBUS and SIGFPE itself (implicit null checks, safepoint polls) and
// keeps its memory to the end by design, so every process that hosts it needs these options.
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() {
    // The AddressSanitizer runtime looks this function up by name at startup, so it needs C
    // linkage and default visibility, and must not be dropped as unreferenced.
    return "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:allow_user_segv_handler=1:detect_leaks=0";
}
#endif

namespace android {

namespace {

constexpr const char* kTag = "JvmHost";
// The Java part needs little heap; a small one also fits below the sanitizer's shadow memory.
constexpr const char* kHeapOption = "-Xmx128m";

// Atomic because get() reads it without taking the mutex of start().
std::atomic<JvmHost*> runningHost{nullptr};
// Hands the host to nativeOnLoad, a static function that Java calls without any host argument, at
// a time when runningHost is still null.
JvmHost* loadingHost = nullptr;

// Detaches, at its end, a thread that env() attached.
struct ThreadDetacher {
    // Stays null on threads that something else attached, such as Java's own threads, which must
    // not be detached from here.
    JavaVM* vm = nullptr;
    ~ThreadDetacher() {
        if (vm != nullptr) {
            vm->DetachCurrentThread();
        }
    }
};
thread_local ThreadDetacher threadDetacher;

// Clears the Java exception before throwing, since most JNI calls are not allowed while one is
// pending. The Java stack trace goes only to the error output; the C++ exception carries just the
// given text.
void throwIfPending(JNIEnv* env, const std::string& what) {
    if (env->ExceptionCheck()) {
        env->ExceptionDescribe();
        env->ExceptionClear();
        throw std::runtime_error("JvmHost: " + what);
    }
}

// True for directories as well, so a directory of classes can stand in the class path.
bool fileExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

}  // namespace

std::vector<std::string> JvmHost::defaultClassPath() {
    return {FORTARA_JAVA_PART_JAR, FORTARA_GSON_JAR};
}

// A new entry needs no symbol name, because jniName derives it. A symbol absent from the process
// only logs a warning, but a missing Java class or method makes start() fail.
const std::vector<NativeExport>& JvmHost::libraryExports() {
    static const std::vector<NativeExport> exports = {
        {"com/qv/core/MessageBridge", "callCppInternal",
         "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;"},
        {"com/qv/firebase/core/Firebase", "setActivity", "(Lcom/qv/desktop/Activity;)V"},
    };
    return exports;
}

// For "com/qv/core/MessageBridge" and "callCppInternal" the result is
// Java_com_qv_core_MessageBridge_callCppInternal. No argument signature is appended, so overloads
// of one native method would share a name.
std::string JvmHost::jniName(const char* className, const char* methodName) {
    auto mangle = [](std::string& out, const char* name) {
        for (const char* p = name; *p != '\0'; ++p) {
            // std::isalnum is undefined for negative values, which a plain char may hold.
            const unsigned char c = static_cast<unsigned char>(*p);
            if (c == '/') {
                out += '_';
            } else if (c == '_') {
                // A real underscore is escaped so that it cannot be taken for a separator: a_b
                // becomes a_1b, while a/b becomes a_b.
                out += "_1";
            } else if (c == ';') {
                out += "_2";
            } else if (c == '[') {
                out += "_3";
            } else if (c < 0x80 && std::isalnum(c)) {
                out += static_cast<char>(c);
            } else {
                // Two fixed characters, four hex digits and the terminator take 7 of the 8 bytes.
                // The dollar sign of a nested class, 0x24, becomes _00024.
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "_0%04x", c);
                out += escaped;
            }
        }
    };
    std::string name = "Java_";
    mangle(name, className);
    name += '_';
    mangle(name, methodName);
    return name;
}

// Callers that arrive during a start wait on the mutex and then get the finished host or the
// stored failure. The load hook runs with the mutex held, so it must not call start() itself.
JvmHost& JvmHost::start(const JvmOptions& options) {
    static std::mutex mutex;
    static std::string failure;
    std::lock_guard<std::mutex> lock(mutex);
    if (JvmHost* host = runningHost.load()) {
        return *host;
    }
    if (!failure.empty()) {
        throw std::runtime_error(failure);  // a process gets one JVM, also one failed attempt
    }
    // Leaked on purpose: the JVM cannot be created again and lives to the end of the process.
    auto* host = new JvmHost;
    try {
        host->create(options);
    } catch (const std::exception& e) {
        failure = e.what();
        throw;
    }
    // Stored last, so that get() cannot return a host whose class loader or natives are not ready.
    runningHost.store(host);
    return *host;
}

JvmHost* JvmHost::get() {
    return runningHost.load();
}

void JvmHost::create(const JvmOptions& options) {
    std::vector<std::string> classPath = options.classPath;
    if (classPath.empty()) {
        classPath = defaultClassPath();
    }
    // Checked before the JVM exists because a URLClassLoader accepts a missing jar silently, and
    // the mistake would show up only later as a class that is not found.
    for (const std::string& jar : classPath) {
        if (!fileExists(jar)) {
            throw std::runtime_error("JvmHost: the Java part is missing: " + jar);
        }
    }

    // -Xrs leaves SIGINT, SIGTERM and SIGQUIT to the host process.
    std::vector<std::string> texts = {"-Xrs", "-XX:-UsePerfData", kHeapOption};
    // The caller's options come after the defaults, so a second -Xmx among them overrides the one
    // set here.
    texts.insert(texts.end(), options.vmOptions.begin(), options.vmOptions.end());
    std::vector<JavaVMOption> vmOptions;
    for (std::string& text : texts) {
        // Each option points into its string in texts, so texts must not change from here until
        // JNI_CreateJavaVM has returned.
        vmOptions.push_back(JavaVMOption{&text[0], nullptr});
    }
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_10;
    args.nOptions = static_cast<jint>(vmOptions.size());
    args.options = vmOptions.data();
    // An unknown or misspelt option makes the creation fail instead of being skipped.
    args.ignoreUnrecognized = JNI_FALSE;

    JNIEnv* env = nullptr;
    // The calling thread comes back attached as the JVM's main thread, so env() finds it ready and
    // leaves its ThreadDetacher empty.
    const jint rc = JNI_CreateJavaVM(&vm_, reinterpret_cast<void**>(&env), &args);
    if (rc != JNI_OK) {
        throw std::runtime_error("JvmHost: JNI_CreateJavaVM failed with " + std::to_string(rc));
    }
    createAppLoader(env, classPath);
    bindLibraryExports();
    runLoadHook(options);
}

// The Java part lives in a class loader of its own, not on the system class path: as on a
// phone, FindClass on a thread that native code attached cannot see the app's classes.
void JvmHost::createAppLoader(JNIEnv* env, const std::vector<std::string>& classPath) {
    // Frees all local references at the end, also when a check throws. Five classes, the array and
    // two loaders take 8 of the 32 slots, and each jar takes 4 (text, file, URI, URL), so the
    // reserved room covers six jars.
    LocalFrame frame(env, 32);
    jclass fileClass = env->FindClass("java/io/File");
    jclass uriClass = env->FindClass("java/net/URI");
    jclass urlClass = env->FindClass("java/net/URL");
    jclass loaderClass = env->FindClass("java/lang/ClassLoader");
    jclass urlLoaderClass = env->FindClass("java/net/URLClassLoader");
    throwIfPending(env, "core classes missing");
    jmethodID fileInit = env->GetMethodID(fileClass, "<init>", "(Ljava/lang/String;)V");
    jmethodID toUri = env->GetMethodID(fileClass, "toURI", "()Ljava/net/URI;");
    jmethodID toUrl = env->GetMethodID(uriClass, "toURL", "()Ljava/net/URL;");
    jmethodID platformLoader =
        env->GetStaticMethodID(loaderClass, "getPlatformClassLoader", "()Ljava/lang/ClassLoader;");
    jmethodID urlLoaderInit =
        env->GetMethodID(urlLoaderClass, "<init>", "([Ljava/net/URL;Ljava/lang/ClassLoader;)V");
    throwIfPending(env, "core methods missing");

    jobjectArray urls = env->NewObjectArray(static_cast<jsize>(classPath.size()), urlClass, nullptr);
    for (size_t i = 0; i < classPath.size(); ++i) {
        const std::string what = "bad class path entry " + classPath[i];
        jobject file = env->NewObject(fileClass, fileInit, env->NewStringUTF(classPath[i].c_str()));
        throwIfPending(env, what);
        // Going through a URI escapes characters that a URL cannot hold: /a b.jar becomes
        // file:/a%20b.jar. For an existing directory it also adds the closing slash by which
        // URLClassLoader recognises one.
        jobject uri = env->CallObjectMethod(file, toUri);
        throwIfPending(env, what);
        jobject url = env->CallObjectMethod(uri, toUrl);
        throwIfPending(env, what);
        env->SetObjectArrayElement(urls, static_cast<jsize>(i), url);
    }
    // With the platform loader as parent, the app's classes see the JDK and their own jars, but
    // nothing from the system class path.
    jobject parent = env->CallStaticObjectMethod(loaderClass, platformLoader);
    throwIfPending(env, "no platform class loader");
    jobject loader = env->NewObject(urlLoaderClass, urlLoaderInit, urls, parent);
    throwIfPending(env, "cannot create the app's class loader");
    // The local reference ends with the frame, while findClass needs the loader on every thread
    // for as long as the host exists.
    appLoader_ = env->NewGlobalRef(loader);
}

void JvmHost::bindLibraryExports() const {
    for (const NativeExport& e : libraryExports()) {
        const std::string symbol = jniName(e.className, e.methodName);
        // Searches what the process has already loaded. The JVM's own lookup covers libraries that
        // Java code loaded, so symbols linked straight into the program are bound by hand.
        void* function = dlsym(RTLD_DEFAULT, symbol.c_str());
        if (function == nullptr) {
            // A process without the library (a stand-in's own test) leaves the method unbound.
            __android_log_print(ANDROID_LOG_WARN, kTag, "%s is not in the process; %s.%s stays unbound",
                                symbol.c_str(), e.className, e.methodName);
            continue;
        }
        // The JNI structure has non-const char pointers, though RegisterNatives only reads the
        // names.
        JNINativeMethod method{const_cast<char*>(e.methodName), const_cast<char*>(e.signature), function};
        if (!registerNatives(e.className, {method})) {
            throw std::runtime_error(std::string("JvmHost: cannot bind ") + symbol);
        }
    }
}

// A hook from the options replaces JNI_OnLoad, so the two never both run. With neither, loadHook_
// stays empty and nativeOnLoad returns without doing anything.
void JvmHost::runLoadHook(const JvmOptions& options) {
    loadHook_ = options.onLoad;
    if (!loadHook_) {
        if (void* symbol = dlsym(RTLD_DEFAULT, "JNI_OnLoad")) {
            auto onLoad = reinterpret_cast<jint (*)(JavaVM*, void*)>(symbol);
            loadHook_ = [onLoad](JavaVM* vm) {
                // JNI_OnLoad returns the JNI version it needs, a positive number, or a negative
                // error such as JNI_ERR, which is -1.
                if (onLoad(vm, nullptr) < 0) {
                    throw std::runtime_error("JNI_OnLoad refused the virtual machine");
                }
            };
        }
    }
    const JNINativeMethod onLoad{const_cast<char*>("onLoad"), const_cast<char*>("()V"),
                                 reinterpret_cast<void*>(&JvmHost::nativeOnLoad)};
    // Must come before the call of load() below, so that onLoad is bound by the time Java calls
    // it.
    if (!registerNatives("com/qv/desktop/NativeLoader", {onLoad})) {
        throw std::runtime_error("JvmHost: the Java part has no com.qv.desktop.NativeLoader");
    }
    JNIEnv* e = env();
    {
        LocalFrame frame(e, 4);
        jclass loaderClass = findClass("com/qv/desktop/NativeLoader");
        jmethodID load = e->GetStaticMethodID(loaderClass, "load", "()V");
        throwIfPending(e, "NativeLoader.load is missing");
        loadingHost = this;
        e->CallStaticVoidMethod(loaderClass, load);
        // Cleared before the exception check, so a throw from there does not leave the pointer
        // set.
        loadingHost = nullptr;
        throwIfPending(e, "the Java part failed to start");
    }
    // A hook failure does not reach Java as an exception, so it is picked up from the stored text
    // once load() has returned.
    if (!loadHookError_.empty()) {
        throw std::runtime_error("JvmHost: the library's load hook failed: " + loadHookError_);
    }
}

void JNICALL JvmHost::nativeOnLoad(JNIEnv* env, jclass caller) {
    JvmHost* host = loadingHost;
    // After the load has finished loadingHost is null again, so a later call from Java does
    // nothing.
    if (host == nullptr || !host->loadHook_) {
        return;
    }
    // No exception may cross into Java; start() reports it.
    try {
        host->loadHook_(host->vm_);
    } catch (const std::exception& e) {
        host->loadHookError_ = e.what();
    } catch (...) {
        host->loadHookError_ = "unknown exception";
    }
}

// Needs vm_, so it works only once JNI_CreateJavaVM has succeeded. The pointer belongs to the
// calling thread and must not be handed to another one.
JNIEnv* JvmHost::env() const {
    JNIEnv* env = nullptr;
    const jint rc = vm_->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    if (rc == JNI_OK) {
        return env;
    }
    if (rc == JNI_EDETACHED) {
        JavaVMAttachArgs args{JNI_VERSION_1_6, const_cast<char*>("JvmHost"), nullptr};
        if (vm_->AttachCurrentThreadAsDaemon(reinterpret_cast<void**>(&env), &args) == JNI_OK) {
            // Set only when the attaching was done here; the thread-local destructor then detaches
            // the thread as it ends.
            threadDetacher.vm = vm_;
            return env;
        }
    }
    throw std::runtime_error("JvmHost: no JNI environment for this thread");
}

// Class.forName takes the loader as an argument, which makes the lookup independent of the calling
// thread. It wants dots, so com/qv/core/MessageBridge becomes com.qv.core.MessageBridge.
jclass JvmHost::findClass(const char* className) const {
    JNIEnv* e = env();
    std::string dotted = className;
    for (char& c : dotted) {
        if (c == '/') {
            c = '.';
        }
    }
    jclass classClass = e->FindClass("java/lang/Class");
    jmethodID forName = e->GetStaticMethodID(classClass, "forName",
                                             "(Ljava/lang/String;ZLjava/lang/ClassLoader;)Ljava/lang/Class;");
    jstring name = e->NewStringUTF(dotted.c_str());
    // JNI_TRUE also runs the class's static initialiser, so an exception thrown there gives null,
    // just like a missing class.
    auto found =
        static_cast<jclass>(e->CallStaticObjectMethod(classClass, forName, name, JNI_TRUE, appLoader_));
    // DeleteLocalRef is among the few JNI calls allowed while an exception is pending. Without it,
    // references would pile up on a native thread that stays attached.
    e->DeleteLocalRef(name);
    e->DeleteLocalRef(classClass);
    if (e->ExceptionCheck()) {
        e->ExceptionClear();
        return nullptr;
    }
    return found;
}

// Usable only after createAppLoader, since the class is looked up through appLoader_.
bool JvmHost::registerNatives(const char* className, const std::vector<JNINativeMethod>& methods) const {
    JNIEnv* e = env();
    jclass target = findClass(className);
    if (target == nullptr) {
        __android_log_print(ANDROID_LOG_ERROR, kTag, "no class %s in the Java part", className);
        return false;
    }
    const jint rc = e->RegisterNatives(target, methods.data(), static_cast<jint>(methods.size()));
    e->DeleteLocalRef(target);
    if (rc != JNI_OK) {
        // A method that Java does not declare leaves a NoSuchMethodError pending; it is printed
        // and cleared so that the caller can go on after false.
        e->ExceptionDescribe();
        e->ExceptionClear();
        __android_log_print(ANDROID_LOG_ERROR, kTag, "cannot register the natives of %s", className);
        return false;
    }
    return true;
}

}  // namespace android
