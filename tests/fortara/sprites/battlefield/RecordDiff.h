// The first place two stage state records differ, as a key path ("level.a9[2].b4"), numbers
// compared within a tolerance; empty when they agree.
#pragma once

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

namespace fortara::testing {

inline std::string firstDifference(const nlohmann::json& a, const nlohmann::json& b, double tolerance,
                                   const std::string& path = "record") {
    if (a.is_number() && b.is_number()) {
        return std::fabs(a.get<double>() - b.get<double>()) <= tolerance ? std::string() : path;
    }
    if (a.type() != b.type()) {
        return path;
    }
    if (a.is_object()) {
        for (auto it = a.begin(); it != a.end(); ++it) {
            if (!b.contains(it.key())) {
                return path + "." + it.key();
            }
            std::string found = firstDifference(it.value(), b[it.key()], tolerance, path + "." + it.key());
            if (!found.empty()) {
                return found;
            }
        }
        for (auto it = b.begin(); it != b.end(); ++it) {
            if (!a.contains(it.key())) {
                return path + "." + it.key();
            }
        }
        return std::string();
    }
    if (a.is_array()) {
        for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
            std::string found = firstDifference(a[i], b[i], tolerance, path + "[" + std::to_string(i) + "]");
            if (!found.empty()) {
                return found;
            }
        }
        return a.size() == b.size() ? std::string()
                                    : path + "[" + std::to_string(std::min(a.size(), b.size())) + "]";
    }
    return a == b ? std::string() : path;
}

}  // namespace fortara::testing
