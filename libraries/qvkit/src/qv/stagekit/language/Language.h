// A language named by a short code. Codes are not checked: any text names a language, and
// two languages are the same exactly when their codes are byte for byte equal.
#pragma once

#include <string>

namespace qv {
namespace language {

class Language {
public:
    explicit Language(std::string code);
    static Language create(const std::string& code);

    const std::string& getCode() const { return code_; }

    bool operator==(const Language& other) const { return code_ == other.code_; }
    bool operator!=(const Language& other) const { return !(*this == other); }

    // The languages the game can show. Four codes are not ISO 639-1 ("cn", "jp", "kr",
    // "br"), and the French and Italian names are spelled as the string tables know them.
    static const Language China;       // "cn"
    static const Language English;     // "en"
    static const Language Frane;       // "fr"
    static const Language German;      // "de"
    static const Language Indonesia;   // "id"
    static const Language Italya;      // "it"
    static const Language Japan;       // "jp"
    static const Language Korean;      // "kr"
    static const Language Portuguese;  // "br"
    static const Language Russian;     // "ru"
    static const Language Spanish;     // "es"
    static const Language Thailand;    // "th"
    static const Language Vietnamese;  // "vi"

private:
    std::string code_;
};

}  // namespace language
}  // namespace qv
