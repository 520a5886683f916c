// A program speaking the command mode (`fortara --control`) as a child process: commands written to its standard input,
// each JSON answer read from its standard output within a time limit, its log left on standard
// error (or sent to a file). Stopped by its own process id, never by name. Used by the screen
// tour and by the tests that drive the real program; one thread only.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace host_process {

class HostProcess {
public:
    struct Options {
        std::string program;
        std::vector<std::string> args;  // after the program's name ("--control" among them)
        std::map<std::string, std::string> env;
        std::string logFile;  // the child's standard error; empty keeps ours
        // One answer's limit: generous for a sanitized build on a busy machine.
        std::chrono::milliseconds answerLimit{std::chrono::seconds(120)};
    };

    explicit HostProcess(Options options);
    // Stops the child (kill by its id) if it still runs.
    ~HostProcess();
    HostProcess(const HostProcess&) = delete;
    HostProcess& operator=(const HostProcess&) = delete;

    // Whether the child started.
    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    // Sends one line and reads its answer; nullopt when no whole answer came in the limit, the
    // child ended, or the answer was not JSON (then `lastError()` says which).
    std::optional<nlohmann::json> send(const std::string& line);
    // Writes raw bytes to the child's input (for malformed input).
    bool write(const std::string& bytes);
    // Reads the next answer line as `send` does.
    std::optional<nlohmann::json> readAnswer();
    // Closes the child's input (its end of input).
    void closeInput();
    // Waits up to `limit` for the child to end; its exit status, or nullopt (still running or
    // killed by a signal).
    std::optional<int> wait(std::chrono::milliseconds limit);
    // Kills the child by its process id and reaps it.
    void kill();

    const std::string& lastError() const { return lastError_; }

private:
    Options options_;
    pid_t pid_ = -1;
    int in_ = -1;   // the child's standard input
    int out_ = -1;  // the child's standard output
    std::string pending_;
    bool reaped_ = false;
    std::optional<int> exitCode_;  // when it exited by itself
    std::string lastError_;
};

}  // namespace host_process
