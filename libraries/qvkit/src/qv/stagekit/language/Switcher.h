// The toolkit's language switcher: the current language, one template per (language, key)
// loaded from string tables, and observers called in ascending byte order of their ids on
// every language change. The game's switcher derives from it. Engine thread only.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/base/Value.h"
#include "qv/stagekit/language/ISwitcher.h"

namespace qv {
namespace language {

class Switcher : public ISwitcher {
public:
    // Orders languages as their codes, byte by byte; a code that is a prefix of another first.
    struct LanguageComparator {
        bool operator()(const Language& a, const Language& b) const { return a.getCode() < b.getCode(); }
    };

    // English, no templates, no observers.
    Switcher();
    Switcher(const Switcher&) = delete;
    Switcher& operator=(const Switcher&) = delete;

    Language getCurrentLanguage() const override;
    // Observers are told from a snapshot taken when the change starts: one added meanwhile
    // waits for the next change, one removed meanwhile is not called. A change started from an
    // observer, or an observer added or removed during the pass, also writes an assertion line.
    // A change started from an observer tells every observer itself; the pass it interrupted
    // then stops, so no observer is left on the older language.
    void changeLanguage(const Language& language) override;
    // A missing language or key writes an assertion line and gives the shared formatter of
    // "{null}".
    const Formatter& getFormatter(const Language& language, const std::string& key) const override;
    bool addObserver(const std::string& id, Observer callback) override;
    bool removeObserver(const std::string& id) override;
    // Empty: the game keeps its own list of supported codes.
    std::vector<Language> getSupportedLanguages() const override;

    // One template per entry of the table (key to template text, any value taken as its text
    // form). A key the language has already keeps its first template: loading again only adds.
    void loadLanguage(const Language& language, const engine::ValueMap& table);

private:
    struct ObserverEntry {
        Observer callback;
        // Tells a re-added observer from the one a running pass took in its snapshot.
        std::uint64_t serial = 0;
    };

    Language currentLanguage_;
    std::map<Language, std::map<std::string, Formatter>, LanguageComparator> templates_;
    bool changing_ = false;
    // std::string orders by unsigned bytes, which is the order observers are called in.
    std::map<std::string, ObserverEntry> observers_;
    std::uint64_t nextObserverSerial_ = 0;
    // Advanced by every change: a pass that finds it moved has been overtaken by a newer one.
    std::uint64_t changeSerial_ = 0;
};

}  // namespace language
}  // namespace qv
