// Reads an XML property list into a Value, through pugixml.
//
// Accepted: an optional XML declaration, DOCTYPE (skipped, never fetched), comments, processing
// instructions and CDATA sections; a root <plist> holding one value, or a bare root value. Values:
// dict, array, string, integer, real, true, false, and date and data kept as text. The five
// standard entities and character references are decoded; any other '&' is kept as written.
#pragma once

#include <cstddef>
#include <string>

#include "engine/base/Value.h"

namespace engine {

class PlistParser {
public:
    // Deep enough for any sprite sheet or string table; bounded so a hostile file cannot
    // exhaust the stack.
    static constexpr int kMaxDepth = 64;

    // Parses the whole buffer. On malformed input returns false, leaves `root` null and puts
    // the reason with its line number in `error`. Never throws on bad input.
    static bool parse(const char* data, std::size_t size, Value& root, std::string& error);
};

}  // namespace engine
