// JSON text received from the partner, parsed without exceptions and bounded in bytes and in
// nesting: the syntax and the depth are checked first without building anything, so a deep or
// huge text is turned away before a value is made of it.
#pragma once

#include <cstddef>
#include <string>

#include <nlohmann/json.hpp>

namespace fortara {

struct BoundedJson {
    enum class Fault { None, TooLong, TooDeep, Malformed };

    // The value of `text`, or a discarded value with `fault` set.
    static nlohmann::json parse(const std::string& text, std::size_t maxBytes, std::size_t maxDepth,
                                Fault& fault);
    // "is longer than N bytes", "is nested too deep", "is no JSON"; empty for None.
    static std::string describe(Fault fault, std::size_t maxBytes);
};

}  // namespace fortara
