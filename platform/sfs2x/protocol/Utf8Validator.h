// Tells whether bytes are well-formed UTF-8 (no overlong forms, no surrogates, nothing past
// U+10FFFF, no cut-off sequence). Every text and key of the wire form must be.
#pragma once

#include <cstddef>
#include <string>

namespace Sfs2X {
namespace Protocol {

class Utf8Validator {
public:
    static bool IsValid(const char* data, std::size_t size);
    static bool IsValid(const std::string& text) { return IsValid(text.data(), text.size()); }
};

}  // namespace Protocol
}  // namespace Sfs2X
