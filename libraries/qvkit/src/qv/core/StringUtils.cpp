/*
 * Implements the formatting and the text conversions. Both format forms end in the va_list one,
 * which measures by trying: it prints into a buffer and, if the text does not fit, prints again
 * into a larger one.
 */
#include "qv/core/StringUtils.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace qv {
namespace core {

namespace {
// vsnprintf fails (a negative result) only on encoding errors and texts past INT_MAX, which
// no bigger buffer mends: stop doubling here and give the empty text.
constexpr size_t kFailedFormatCapacityLimit = 64 * 1024;
}  // namespace

std::string format(const char* fmt, va_list args) {
    if (fmt == nullptr) {
        return std::string();
    }
    size_t capacity = 2 * std::char_traits<char>::length(fmt);
    for (;;) {
        std::vector<char> buffer(capacity, '\0');
        va_list copy;
        // vsnprintf consumes its argument list, so each pass needs its own copy.
        va_copy(copy, args);
        const int n = std::vsnprintf(buffer.data(), capacity, fmt, copy);
        va_end(copy);
        if (n >= 0 && static_cast<size_t>(n) < capacity) {
            return std::string(buffer.data(), static_cast<size_t>(n));
        }
        if (n < 0) {
            if (capacity >= kFailedFormatCapacityLimit) {
                return std::string();
            }
            capacity = capacity == 0 ? 1 : capacity * 2;
        } else {
            // A result that is too long tells the exact need: "%s" with ten characters starts at
            // capacity 4, gets n = 10 and fits at 11.
            capacity = static_cast<size_t>(n) + 1;
        }
    }
}

namespace detail {
std::string formatValues(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string text = format(fmt, args);
    va_end(args);
    return text;
}
}  // namespace detail

std::string str_tolower(std::string text) {
    for (char& c : text) {
        // Compares bytes instead of using tolower, so the locale has no influence and UTF-8
        // sequences stay intact.
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

std::string toString(float value) {
    std::ostringstream stream;
    stream << value;
    return stream.str();
}

std::string toString(bool value) {
    return value ? "true" : "false";
}

bool toBool(const std::string& text) {
    return text == "true";
}

}  // namespace core
}  // namespace qv
