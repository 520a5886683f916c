// The assertion lines a capture recorded, and the function each one names.
#pragma once

#include <android/log.h>
#include <android/log/LogCapture.h>

#include <string>
#include <vector>

namespace qv::language::testing {

inline std::vector<std::string> assertionLines(const android::ScopedLogCapture& capture) {
    std::vector<std::string> lines;
    for (const android::LogEntry& entry : capture.entries(ANDROID_LOG_ERROR, "qvkit")) {
        if (entry.text.rfind("assertion failed", 0) == 0) {
            lines.push_back(entry.text);
        }
    }
    return lines;
}

inline bool namesFunction(const std::string& line, const std::string& function) {
    return line.find(" function: " + function + " ") != std::string::npos;
}

}  // namespace qv::language::testing
