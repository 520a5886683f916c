// The client's log lines, through the Android log stand-in under the tag "sfs2x". Debug lines
// appear only for a client made with debug output on; warnings and errors always do. No line
// ever carries a request's contents: the log-in request holds the player's social token.
#pragma once

#include <string>

namespace Sfs2X {
namespace Util {

class ClientLog {
public:
    static constexpr const char* kTag = "sfs2x";

    explicit ClientLog(bool debug) : debug_(debug) {}

    void debug(const std::string& line) const;
    void warn(const std::string& line) const;
    void error(const std::string& line) const;

private:
    bool debug_;
};

}  // namespace Util
}  // namespace Sfs2X
