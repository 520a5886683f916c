// Conversions between standard UTF-8 (the library's texts) and UTF-16 (Java's strings).
#pragma once

#include <cstddef>
#include <string>

namespace qv {
namespace core {

// Code points up to U+10FFFF, those above U+FFFF as surrogate pairs. Malformed UTF-8
// (stray or missing continuation bytes, overlong forms, encoded surrogates, values past
// U+10FFFF) raises std::range_error.
std::u16string utf8ToUtf16(const std::string& text);

// Surrogate pairs become one four-byte character; an unpaired surrogate becomes U+FFFD,
// which standard UTF-8 can carry.
std::string utf16ToUtf8(const char16_t* text, size_t length);

}  // namespace core
}  // namespace qv
