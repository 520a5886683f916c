// What a text delegate needs of a language switcher: the current language, the template of a
// key in a language, and observers told of every language change. Engine thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "qv/stagekit/language/Formatter.h"
#include "qv/stagekit/language/Language.h"

namespace qv {
namespace language {

class ISwitcher {
public:
    // Never empty when handed to addObserver.
    using Observer = std::function<void(const Language& language)>;

    virtual ~ISwitcher() = default;

    virtual Language getCurrentLanguage() const = 0;
    // Makes the language current and tells every observer, even when it was current already.
    virtual void changeLanguage(const Language& language) = 0;
    // The template of a key in a language. The reference stays valid as long as the switcher.
    virtual const Formatter& getFormatter(const Language& language, const std::string& key) const = 0;
    // False, keeping the existing observer, when the id is taken.
    virtual bool addObserver(const std::string& id, Observer callback) = 0;
    // False when no observer has the id.
    virtual bool removeObserver(const std::string& id) = 0;
    virtual std::vector<Language> getSupportedLanguages() const = 0;
};

}  // namespace language
}  // namespace qv
