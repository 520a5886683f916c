// The game's language switcher: loads the seven string tables, picks the language on the first
// run, keeps the chosen code in saved item 20, answers translated texts by key and names the
// font that suits the current language. Engine thread only.
#pragma once

#include <string>
#include <vector>

#include "qv/stagekit/language/Language.h"
#include "qv/stagekit/language/Switcher.h"

namespace fortara {

class LanguageSwitcher : public qv::language::Switcher {
public:
    using Language = qv::language::Language;

    // The interface languages. Unknown ends the list where a screen walks through them.
    static const Language& English;
    static const Language& Portugal;
    static const Language& Russian;
    static const Language& Spanish;
    static const Language& Thai;
    static const Language& Turkish;
    static const Language& Vietnamese;
    static const Language& Unknown;

    // One interface language: its value, its code and the font its texts are drawn with.
    struct Entry {
        const Language* language;
        const char* code;
        const char* fontName;
    };
    // The seven languages, in loading order.
    static const std::vector<Entry>& languages();
    // The next language of the list after `language`, wrapping from the last to English; an
    // unknown language gives English. The settings screen's language button walks with it.
    static const Language& nextLanguage(const Language& language);
    // Where the table of a code lives under the resource root.
    static std::string tablePath(const std::string& code);

    // The one switcher of the game, made on first use; it lives until the program ends.
    static LanguageSwitcher& getInstance();

    // Takes the language saved in item 20 (written back unchanged). The game uses getInstance();
    // tests make their own.
    LanguageSwitcher();

    // Switches (every observer is told) and stores the code in saved item 20.
    void changeLanguage(const Language& language) override;

    // The current language's template of the key, filled with the arguments in order;
    // "{null}" for a missing key or table, "_invalid_argument" for a wrong argument count.
    virtual std::string getText(const std::string& key) const;
    virtual std::string getText(const std::string& key, const std::vector<std::string>& arguments) const;
    // "Press Start.ttf" for English, "Mitr Bold.ttf" for Thai, "Arial Bold.ttf" otherwise.
    virtual std::string getSuitableFontName() const;

    void putLanguageCode(const std::string& code);
    // Exact, case-sensitive.
    bool checkLanguageCode(const std::string& code) const;
    const std::vector<std::string>& getSupportedLanguageCodes() const { return supportedCodes_; }

    // Loads the tables and chooses the language (see initializeLanguage).
    void initialize();

private:
    std::vector<std::string> supportedCodes_;
};

// Once, at launch: loads the seven tables into the game's switcher; on the first run (launch
// counter 0) takes the device's language when it is one of the seven, else English. A saved
// code that is not one of the seven (a hand-edited file) becomes English on any run.
void initializeLanguage();

}  // namespace fortara
