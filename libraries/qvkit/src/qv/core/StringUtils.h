// Small text helpers: printf-style formatting, lower case, boolean and number texts, and
// the variadic label builder qv::toString.
#pragma once

#include <cstdarg>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>

namespace qv {
namespace core {

// The formatted text; the buffer grows until the whole text fits (never truncated).
std::string format(const char* fmt, va_list args);

namespace detail {
std::string formatValues(const char* fmt, ...);

// What printf can take; a std::string would reach it as garbage.
template <typename T>
constexpr bool kPrintfArgument =
    std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_pointer_v<T> || std::is_null_pointer_v<T>;
}  // namespace detail

// A template rather than a C variadic function: with "format(f, ...)" beside
// "format(f, va_list)", a literal 0 or nullptr argument would pick the va_list form.
template <typename... Args>
std::string format(const char* fmt, Args... args) {
    static_assert((detail::kPrintfArgument<Args> && ...),
                  "format takes printf values: numbers, pointers and C strings (use c_str())");
    return detail::formatValues(fmt, args...);
}

// ASCII letters to lower case; every other byte unchanged.
std::string str_tolower(std::string text);

// Default stream text: six significant digits, general notation (2.5 -> "2.5", 3.0 -> "3").
std::string toString(float value);
std::string toString(bool value);

// True only for the exact text "true".
bool toBool(const std::string& text);

}  // namespace core

// Streams every value in order into one text. Each list of argument types reuses one stream,
// so two calls with the same argument types must not run at the same time.
template <typename... Args>
std::string toString(Args&&... values) {
    static std::ostringstream stream;
    stream.str(std::string());
    stream.clear();
    (void)(stream << ... << std::forward<Args>(values));
    return stream.str();
}

}  // namespace qv
