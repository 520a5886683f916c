// Warning and error lines of the system logger for one scope.
#pragma once

#include <string>
#include <vector>

#include "qv/core/Logger.h"

namespace fortara::testing {

// Swaps in a system logger that keeps the text of each message at Warn priority or above in lines,
// and puts the former logger back on destruction.
class WarningLines {
public:
    WarningLines() {
        qv::core::Logger::setSystemLogger(qv::core::Logger(
            "qvkit", [this](const qv::core::LogLevel& level, const std::string&, const std::string& message) {
                if (level.getPriority() >= qv::core::LogLevel::Warn.getPriority()) {
                    lines.push_back(message);
                }
            }));
    }
    ~WarningLines() { qv::core::Logger::setSystemLogger(saved_); }
    WarningLines(const WarningLines&) = delete;
    WarningLines& operator=(const WarningLines&) = delete;

    std::vector<std::string> lines;

private:
    // Member initializers run before the constructor body, so this holds the logger that was
    // active before setSystemLogger replaced it.
    qv::core::Logger saved_ = qv::core::Logger::getSystemLogger();
};

}  // namespace fortara::testing
