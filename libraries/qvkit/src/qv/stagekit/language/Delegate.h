// Binds one piece of on-screen text to a language switcher: it holds a text key and the format
// arguments and hands the formatted text to its callback whenever the language, the key or the
// arguments change. A widget that shows translated text derives from it (or holds one) and puts
// each delivered text into its label.
//
// Nothing is delivered until the callback, a language, a key and the arguments are all there.
// A key whose template has no places gets an empty argument list by itself; a different key
// drops the arguments of the old one. Set the switcher before the key: the key's template is
// looked up through it. Engine thread only; the switcher must outlive the delegate.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "qv/stagekit/language/ISwitcher.h"
#include "qv/stagekit/language/Language.h"

namespace qv {
namespace language {

class Delegate {
public:
    using TextCallback = std::function<void(const std::string& text)>;

    // Takes the next observer id ("0", "1", ... in order of construction).
    Delegate();
    // Stops observing its switcher.
    virtual ~Delegate();
    // The id names one observer registration, so a delegate is not copied.
    Delegate(const Delegate&) = delete;
    Delegate& operator=(const Delegate&) = delete;

    // Its language, or the shared language "_nil_" while it has none.
    const Language& getLanguage() const;
    const std::string& getObserverId() const { return id_; }
    const std::optional<std::string>& getKey() const { return key_; }
    const std::optional<std::vector<std::string>>& getFormatArguments() const { return arguments_; }

    // Observes the switcher under the delegate's id and takes its current language. A null
    // switcher only stops observing the old one.
    Delegate& setSwitcher(ISwitcher* switcher);
    Delegate& setLanguage(const Language& language);
    Delegate& setKey(const std::string& key);
    // The arguments for the key's argument places, in order.
    Delegate& setFormat(const std::vector<std::string>& arguments);
    Delegate& setTextCallback(TextCallback callback);

    // Delivers the formatted text when everything it needs is there.
    void updateText();

private:
    void stopObserving();

    std::optional<Language> language_;
    std::optional<std::string> key_;
    std::optional<std::vector<std::string>> arguments_;
    std::string id_;
    TextCallback textCallback_;
    ISwitcher* switcher_ = nullptr;
};

}  // namespace language
}  // namespace qv
