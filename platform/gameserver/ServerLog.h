// The server's log lines, through the Android log stand-in under the tag "gameserver".
// Quiet drops every line (tests keep their output readable). Lines name users by uid and
// server id, never by anything a peer sent as a secret.
#pragma once

#include <string>

namespace gameserver {

class ServerLog {
public:
    static constexpr const char* kTag = "gameserver";

    explicit ServerLog(bool quiet) : quiet_(quiet) {}

    void info(const std::string& line) const;
    void warn(const std::string& line) const;

private:
    bool quiet_;
};

}  // namespace gameserver
