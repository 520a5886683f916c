// Reads the command mode's input: one command a line from a file descriptor, each line bounded
// in bytes, waiting at most a given time so a window keeps being served meanwhile.
#pragma once

#include <cstddef>
#include <string>

namespace host {

class CommandReader {
public:
    // Longer lines are refused whole: no command needs more.
    static constexpr std::size_t kMaxLineBytes = 4096;

    enum class Result {
        Line,     // `line` holds the next line, without its end
        TooLong,  // a line past the bound was read and dropped
        Waiting,  // no whole line within the time
        End,      // end of input (a last line without its end was given before)
    };

    explicit CommandReader(int fd) : fd_(fd) {}

    // The next line; waits up to `timeoutMs` (negative: for as long as it takes).
    Result next(std::string& line, int timeoutMs);

private:
    bool takeLine(std::string& line, Result& result);

    int fd_;
    std::string buffer_;
    bool dropping_ = false;  // inside a line past the bound, until its end
    bool ended_ = false;
};

}  // namespace host
