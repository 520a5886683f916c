/*
 * Turns what a call site knows into one text line and hands it to the crash-log agent as a debug
 * or an error line. The three public functions differ mainly in the builder lambda they give to
 * writeLine, which runs it only after the edition check, so a call in the instant-app edition
 * formats nothing.
 */
#include "managers/Breadcrumb.h"

#include <cstdarg>
#include <exception>
#include <string>

#include "managers/CrashlyticsAgent.h"
#include "managers/PlatformAgent.h"
#include "qv/core/Logger.h"
#include "qv/core/StringUtils.h"

namespace fortara {

namespace {

// Building a line can only fail for want of memory; the caller must go on regardless.
template <typename Build>
void writeLine(const char* caller, bool error, Build&& build) noexcept {
    if (PlatformAgent::isInstantApp()) {
        return;
    }
    try {
        const std::string line = build();
        CrashlyticsAgent& agent = CrashlyticsAgent::getInstance();
        error ? agent.logError(line) : agent.logDebug(line);
    } catch (const std::exception& e) {
        qv::core::Logger::getSystemLogger().error("%s: crash-log line not built: %s", caller, e.what());
    }
}

}  // namespace

void Breadcrumb::write(const char* signature) noexcept {
    writeLine(__PRETTY_FUNCTION__, false, [signature] { return std::string(signature); });
}

void Breadcrumb::writeDetail(const char* signature, const char* fmt, ...) noexcept {
    // The arguments are read only when a line is built.
    va_list args;
    va_start(args, fmt);
    // The lambda may hold args by reference because writeLine calls it before returning, ahead of
    // the closing va_end.
    writeLine(__PRETTY_FUNCTION__, false, [&] {
        va_list copy;
        // Formatting uses up the copy, so args itself stays as va_start left it.
        va_copy(copy, args);
        std::string detail = qv::core::format(fmt, copy);
        va_end(copy);
        return std::string(signature) + ": " + detail;
    });
    va_end(args);
}

void Breadcrumb::writeErrorLine(const char* file, const char* signature, int line) noexcept {
    writeLine(__PRETTY_FUNCTION__, true,
              [&] { return qv::core::format("file: %s function: %s line:%d", file, signature, line); });
}

}  // namespace fortara
