/*
 * Loads a string table for each interface language into the base switcher, settles which language
 * is current and remembers its code between runs. The constructor takes over the saved code before
 * a table is loaded; initialize() then fills the tables and the list of supported codes and checks
 * the saved code, or picks the device's language on a first run. Text and font lookups ask for the
 * current language at each call, so they follow a switch without further work.
 */
#include "managers/LanguageSwitcher.h"

#include <algorithm>

#include "engine/platform/Application.h"
#include "engine/platform/FileUtils.h"
#include "managers/Preferences.h"
#include "qv/core/Logger.h"
#include "qv/stagekit/QVDataHandler.h"

namespace fortara {

namespace {

using qv::language::Language;

const qv::core::Logger& logger() {
    return qv::core::Logger::getSystemLogger();
}

// These values live in functions so that they are made at the first call. The static references
// below and languages() then name the same object, whichever of them is set up first.
const Language& portugal() {
    static const Language language("pt");
    return language;
}
const Language& spanish() {
    static const Language language("es");
    return language;
}
const Language& turkish() {
    static const Language language("tr");
    return language;
}
const Language& unknown() {
    static const Language language("unknown");
    return language;
}

}  // namespace

const Language& LanguageSwitcher::English = Language::English;
const Language& LanguageSwitcher::Portugal = portugal();
const Language& LanguageSwitcher::Russian = Language::Russian;
const Language& LanguageSwitcher::Spanish = spanish();
const Language& LanguageSwitcher::Thai = Language::Thailand;
const Language& LanguageSwitcher::Turkish = turkish();
const Language& LanguageSwitcher::Vietnamese = Language::Vietnamese;
const Language& LanguageSwitcher::Unknown = unknown();

const std::vector<LanguageSwitcher::Entry>& LanguageSwitcher::languages() {
    // Built on first use: the values of the other translation unit exist by then.
    // clang-format off
    static const std::vector<Entry> table = {
        // language               code  font
        {&Language::English,     "en", "Press Start.ttf"},
        {&portugal(),            "pt", "Arial Bold.ttf"},
        {&Language::Russian,     "ru", "Arial Bold.ttf"},
        {&spanish(),             "es", "Arial Bold.ttf"},
        {&Language::Thailand,    "th", "Mitr Bold.ttf"},
        {&turkish(),             "tr", "Arial Bold.ttf"},
        {&Language::Vietnamese,  "vi", "Arial Bold.ttf"},
    };
    // clang-format on
    return table;
}

const Language& LanguageSwitcher::nextLanguage(const Language& language) {
    const auto& table = languages();
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (*table[i].language == language) {
            // With seven rows, Thai at index 4 leads to 5, Turkish, and Vietnamese at 6 leads to 7
            // % 7 = 0, English.
            return *table[(i + 1) % table.size()].language;
        }
    }
    return *table.front().language;
}

// The code is also the folder's name, so "th" gives "configs/th.lproj/strings.plist".
std::string LanguageSwitcher::tablePath(const std::string& code) {
    return "configs/" + code + ".lproj/strings.plist";
}

LanguageSwitcher& LanguageSwitcher::getInstance() {
    // Never destroyed: translated widgets may still stop observing it during exit.
    static LanguageSwitcher* instance = new LanguageSwitcher();
    return *instance;
}

LanguageSwitcher::LanguageSwitcher() {
    // A virtual call in a constructor runs this class's own version, so an override in a derived
    // class is not reached here.
    changeLanguage(Language(qv::get<saved::LanguageCode>()));
}

void LanguageSwitcher::changeLanguage(const Language& language) {
    // Copied first: observers may invalidate what the argument refers to.
    const Language chosen = language;
    // The switch comes before the save, so an observer told during it still finds the former code
    // in the saved item.
    Switcher::changeLanguage(chosen);
    qv::set<saved::LanguageCode>(chosen.getCode());
}

std::string LanguageSwitcher::getText(const std::string& key) const {
    qv::language::Formatter formatter = getFormatter(getCurrentLanguage(), key);
    return formatter.format();
}

std::string LanguageSwitcher::getText(const std::string& key,
                                      const std::vector<std::string>& arguments) const {
    qv::language::Formatter formatter = getFormatter(getCurrentLanguage(), key);
    return formatter.format(arguments);
}

std::string LanguageSwitcher::getSuitableFontName() const {
    // The bold sans covers every Latin and Cyrillic letter of the tables.
    constexpr const char* kOtherFont = "Arial Bold.ttf";
    const Language current = getCurrentLanguage();
    for (const Entry& entry : languages()) {
        if (*entry.language == current) {
            return entry.fontName;
        }
    }
    // Reached when the current language has no row, as with Unknown.
    return kOtherFont;
}

// Appends without looking for duplicates; initialize() asks checkLanguageCode() first, which keeps
// a second run from listing the codes twice.
void LanguageSwitcher::putLanguageCode(const std::string& code) {
    supportedCodes_.push_back(code);
}

bool LanguageSwitcher::checkLanguageCode(const std::string& code) const {
    return std::find(supportedCodes_.begin(), supportedCodes_.end(), code) != supportedCodes_.end();
}

void LanguageSwitcher::initialize() {
    auto* files = engine::FileUtils::getInstance();
    for (const Entry& entry : languages()) {
        const std::string path = tablePath(entry.code);
        const engine::ValueMap table = files->getValueMapFromFile(path);
        if (table.empty()) {
            logger().error("LanguageSwitcher: no texts in %s; its texts read {null}", path.c_str());
        }
        // An empty table is loaded too and its code still counts as supported, so a missing file
        // does not take the language out of the choice.
        loadLanguage(*entry.language, table);
        if (!checkLanguageCode(entry.code)) {
            putLanguageCode(entry.code);
        }
    }

    // The launch count is read as it stands now: raising it before this call on a first run would
    // skip the device's language.
    if (qv::get<saved::LaunchCount>() != 0) {
        // A code none of the tables has would leave every text "{null}" for good.
        const std::string saved = getCurrentLanguage().getCode();
        if (!checkLanguageCode(saved)) {
            logger().warn("LanguageSwitcher: saved language \"%s\" is not supported; English instead",
                          saved.c_str());
            changeLanguage(English);
        }
        return;
    }

    const auto* application = engine::Application::getInstance();
    // Without an application object the code stays empty, which is not in the supported list, so
    // English is chosen.
    const std::string device = application ? application->getCurrentLanguageCode() : std::string();
    changeLanguage(checkLanguageCode(device) ? Language(device) : English);
}

void initializeLanguage() {
    LanguageSwitcher::getInstance().initialize();
}

}  // namespace fortara
