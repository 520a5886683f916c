/*
 * Turns a typed value into text and reads booleans and numbers back out of that text. The three
 * converting readers all start from asString, so the stored type matters to them only through the
 * text it forms: the double 1.0 becomes "1" and reads as true. Equality compares type and stored
 * value instead, so the integer 1 and the double 1.0 differ.
 */
#include "firebase/Variant.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <utility>

namespace firebase {

namespace {

// Enough significant digits for any double to read back unchanged.
constexpr int kMaxDoubleDigits = 17;

// Keeps the first precision whose text reads back as the same value: 1.25 fails as "1" and "1.2"
// and stops at three digits. A NaN equals nothing, so the loop runs out and the last text stands.
std::string shortestText(double value) {
    char buffer[64];
    for (int digits = 1; digits <= kMaxDoubleDigits; ++digits) {
        std::snprintf(buffer, sizeof buffer, "%.*g", digits, value);
        if (std::strtod(buffer, nullptr) == value) {
            break;
        }
    }
    return buffer;
}

// The whole text as a number, with no leading or trailing junk.
bool readNumber(const std::string& text, double& value) {
    // strtod skips leading white space itself, so the end check below would accept " 5".
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front()))) {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    const double parsed = std::strtod(text.c_str(), &end);
    // The end check refuses "5x". The texts "inf" and "nan" parse without a range error and are
    // caught by isfinite.
    if (end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(parsed)) {
        return false;
    }
    value = parsed;
    return true;
}

bool readWholeNumber(const std::string& text, std::int64_t& value) {
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front()))) {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    const long long parsed = std::strtoll(text.c_str(), &end, 10);
    if (end != text.c_str() + text.size() || errno == ERANGE) {
        return false;
    }
    value = parsed;
    return true;
}

}  // namespace

Variant::Variant(bool value) : type_(Type::Bool), bool_(value) {}
Variant::Variant(int value) : type_(Type::Int64), int_(value) {}
Variant::Variant(std::int64_t value) : type_(Type::Int64), int_(value) {}
Variant::Variant(double value) : type_(Type::Double), double_(value) {}
// A null pointer gives an empty text of type String, not a Null value.
Variant::Variant(const char* value) : type_(Type::String), string_(value != nullptr ? value : "") {}
Variant::Variant(std::string value) : type_(Type::String), string_(std::move(value)) {}

std::string Variant::asString() const {
    switch (type_) {
        case Type::Bool:
            return bool_ ? "true" : "false";
        case Type::Int64:
            return std::to_string(int_);
        case Type::Double:
            return shortestText(double_);
        case Type::String:
            return string_;
        case Type::Null:
            break;
    }
    return std::string();
}

bool Variant::asBool() const {
    const std::string text = asString();
    return text == "true" || text == "1";
}

std::int64_t Variant::asInt64() const {
    const std::string text = asString();
    std::int64_t whole = 0;
    // Whole numbers are tried first because a double would turn 9007199254740993 into
    // 9007199254740992. A text such as "2.9" or "1e3" fails here and goes through the double,
    // giving 2 and 1000.
    if (readWholeNumber(text, whole)) {
        return whole;
    }
    double number = 0.0;
    if (!readNumber(text, number)) {
        return 0;
    }
    // Held inside the range: a cast of a double beyond it is undefined.
    constexpr double kLimit = 9223372036854775807.0;
    // As a double, kLimit rounds up to 2^63, one more than the largest result, so equality must be
    // caught too.
    if (number >= kLimit) {
        return std::numeric_limits<std::int64_t>::max();
    }
    if (number <= -kLimit) {
        return std::numeric_limits<std::int64_t>::min();
    }
    return static_cast<std::int64_t>(number);
}

double Variant::asDouble() const {
    double number = 0.0;
    return readNumber(asString(), number) ? number : 0.0;
}

bool Variant::operator==(const Variant& other) const {
    if (type_ != other.type_) {
        return false;
    }
    switch (type_) {
        case Type::Bool:
            return bool_ == other.bool_;
        case Type::Int64:
            return int_ == other.int_;
        case Type::Double:
            // A NaN is unequal even to itself, while 0.0 equals -0.0 although their texts differ.
            return double_ == other.double_;
        case Type::String:
            return string_ == other.string_;
        case Type::Null:
            break;
    }
    return true;
}

std::string Variant::describe() const {
    switch (type_) {
        case Type::Bool:
            return "bool:" + asString();
        case Type::Int64:
            return "int:" + asString();
        case Type::Double:
            return "double:" + asString();
        case Type::String:
            return "string:" + string_;
        case Type::Null:
            break;
    }
    return "null";
}

}  // namespace firebase
