#include "engine/platform/Application.h"

#include <cstdlib>

#include "engine/base/Log.h"
#include "engine/platform/UrlOpener.h"

namespace engine {

namespace {

Application* current = nullptr;

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

Application* Application::getInstance() { return current; }

Application::Application() {
    if (current != nullptr) {
        log("a second application replaces the first");
    }
    current = this;
}

Application::~Application() {
    if (current == this) {
        current = nullptr;
    }
}

bool Application::launch() {
    initGLContextAttrs();
    return applicationDidFinishLaunching();
}

void Application::notifyDidEnterBackground() {
    if (inBackground_) {
        return;
    }
    inBackground_ = true;
    applicationDidEnterBackground();
}

void Application::notifyWillEnterForeground() {
    if (!inBackground_) {
        return;
    }
    inBackground_ = false;
    applicationWillEnterForeground();
}

std::string Application::languageCodeFromLocale(const std::string& locale) {
    // language[_territory][.codeset][@modifier]
    size_t length = 0;
    while (length < locale.size() && isLetter(locale[length])) {
        ++length;
    }
    const bool ends = length == locale.size() || locale[length] == '_' || locale[length] == '.' ||
                      locale[length] == '@' || locale[length] == '-';
    if (length < 2 || length > 3 || !ends) {
        return std::string();
    }
    std::string code;
    for (size_t i = 0; i < length; ++i) {
        code += lower(locale[i]);
    }
    return code;
}

std::string Application::getCurrentLanguageCode() const {
    if (!languageOverride_.empty()) {
        return languageOverride_;
    }
    // The POSIX order: the first of these that is set decides, even when it names no language.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && value[0] != '\0') {
            const std::string code = languageCodeFromLocale(value);
            return code.empty() ? "en" : code;
        }
    }
    return "en";
}

void Application::setCurrentLanguageCode(const std::string& code) { languageOverride_ = code; }

Platform Application::getTargetPlatform() const {
    if (platformOverride_) {
        return *platformOverride_;
    }
#if defined(__ANDROID__)
    return Platform::ANDROID;
#elif defined(__APPLE__)
    return Platform::MAC;
#elif defined(_WIN32)
    return Platform::WINDOWS;
#else
    return Platform::LINUX;
#endif
}

bool Application::openURL(const std::string& url) { return UrlOpener::open(url); }

}  // namespace engine
