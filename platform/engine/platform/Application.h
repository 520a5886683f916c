// The application delegate: the game derives from it and the host calls its launch and
// background/foreground hooks. It also answers the device questions the game asks of the
// engine: the language code, the target platform, and opening a link.
#pragma once

#include <optional>
#include <string>

namespace engine {

enum class Platform {
    WINDOWS,
    LINUX,
    MAC,
    ANDROID,
    IPHONE,
    IPAD,
};

class Application {
public:
    // The newest application made and not yet destroyed, or nullptr.
    static Application* getInstance();

    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;
    virtual ~Application();

    // lifecycle hooks

    // Asks for the drawing-context attributes (GLContext::setDefaultAttrs) before any view is
    // made; the default keeps the engine's.
    virtual void initGLContextAttrs() {}
    // The host's launch: the context attributes first, then the launch hook; its answer.
    bool launch();
    // After the engine is set up; true when the game could start.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;

    // What the host calls when the window is hidden or shown again: each runs its hook once per
    // change, so a repeated notice (two hide events in a row) calls nothing.
    void notifyDidEnterBackground();
    void notifyWillEnterForeground();
    bool isInBackground() const { return inBackground_; }

    // device

    // The two- or three-letter language code of the device in lower case ("en", "pt"). Taken
    // from LC_ALL, then LC_MESSAGES, then LANG; "en" when none names a language.
    virtual std::string getCurrentLanguageCode() const;
    // Overrides the language code ("" goes back to the environment).
    void setCurrentLanguageCode(const std::string& code);

    // The platform this build runs on; Linux here unless a test overrides it.
    virtual Platform getTargetPlatform() const;
    void setTargetPlatformForTesting(std::optional<Platform> platform) { platformOverride_ = platform; }

    // Opens a web or app link with the desktop's opener (see UrlOpener); true when it was handed on.
    virtual bool openURL(const std::string& url);

    // The language code in a locale name such as "pt_BR.UTF-8"; "" when it names none ("C",
    // "POSIX", empty).
    static std::string languageCodeFromLocale(const std::string& locale);

protected:
    Application();

private:
    std::string languageOverride_;
    std::optional<Platform> platformOverride_;
    bool inBackground_ = false;
};

}  // namespace engine
