// The call-site helpers of the crash log. Each asks PlatformAgent::isInstantApp() on every
// call and builds and sends nothing in the instant-app edition; otherwise it hands one line
// to the crash-log agent. None of them throws, so they may open scheduler callbacks, bridge
// handlers and SDK-thread completions.
//
//   FORTARA_BREADCRUMB();                          "void fortara::Game::startGame()"
//   FORTARA_BREADCRUMB_DETAIL("level %d", level);  "void fortara::Game::startGame(): level 3"
//   QV_ASSERT(ok); FORTARA_CRASH_ERROR_LINE();     "file: <path> function: <signature> line:<n>"
//
// This is the one place to change should the second Java call per breadcrumb (the edition
// question) ever need to go.
#pragma once

namespace fortara {

class Breadcrumb {
public:
    // The signature is the compiler's pretty-function text of the writing function.
    static void write(const char* signature) noexcept;
    static void writeDetail(const char* signature, const char* fmt, ...) noexcept
        __attribute__((format(printf, 2, 3)));
    static void writeErrorLine(const char* file, const char* signature, int line) noexcept;
};

}  // namespace fortara

#define FORTARA_BREADCRUMB() ::fortara::Breadcrumb::write(__PRETTY_FUNCTION__)
#define FORTARA_BREADCRUMB_DETAIL(...) ::fortara::Breadcrumb::writeDetail(__PRETTY_FUNCTION__, __VA_ARGS__)
#define FORTARA_CRASH_ERROR_LINE() \
    ::fortara::Breadcrumb::writeErrorLine(__FILE__, __PRETTY_FUNCTION__, __LINE__)
