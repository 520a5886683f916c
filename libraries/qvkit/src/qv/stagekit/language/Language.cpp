#include "qv/stagekit/language/Language.h"

#include <utility>

namespace qv {
namespace language {

Language::Language(std::string code) : code_(std::move(code)) {}

Language Language::create(const std::string& code) {
    return Language(code);
}

// Defined in one file so they are made in this order at program start.
const Language Language::China("cn");
const Language Language::English("en");
const Language Language::Frane("fr");
const Language Language::German("de");
const Language Language::Indonesia("id");
const Language Language::Italya("it");
const Language Language::Japan("jp");
const Language Language::Korean("kr");
const Language Language::Portuguese("br");
const Language Language::Russian("ru");
const Language Language::Spanish("es");
const Language Language::Thailand("th");
const Language Language::Vietnamese("vi");

}  // namespace language
}  // namespace qv
