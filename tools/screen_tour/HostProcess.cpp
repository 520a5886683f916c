/*
 * Runs a program as a child process and talks to it in lines: text goes to its standard input, and
 * JSON objects come back, one a line, from its standard output. The constructor starts the child
 * and keeps the parent's two pipe ends; send() writes a line and readAnswer() waits for the next
 * one, holding surplus bytes in pending_. closeInput(), wait() and kill() end the child, and
 * reaped_ records that its status has been collected, after which its pid must not be used again.
 */
#include "HostProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace host_process {

namespace {

// An answer line is a few kilobytes (a state report); anything this long is a runaway.
constexpr std::size_t kMaxAnswerBytes = 16 * 1024 * 1024;

}  // namespace

// Returns early when a pipe or the fork fails, before in_ and out_ are given descriptors.
HostProcess::HostProcess(Options options) : options_(std::move(options)) {
    int input[2];
    int output[2];
    if (pipe(input) != 0) return;
    if (pipe(output) != 0) {
        ::close(input[0]);
        ::close(input[1]);
        return;
    }
    // What the child needs is made before the fork: only async-signal-safe calls after it.
    std::vector<std::string> words = {options_.program};
    words.insert(words.end(), options_.args.begin(), options_.args.end());
    std::vector<char*> argv;
    // These pointers refer to the strings' own storage, so words must not change from here until
    // execve(). The same holds for envText below.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<std::string> envText;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        // Inherited variables that the options also set are left out, so the child does not get
        // two entries of one name.
        if (options_.env.count(name) == 0) envText.push_back(entry);
    }
    for (const auto& [name, value] : options_.env) envText.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& entry : envText) envp.push_back(entry.data());
    envp.push_back(nullptr);
    const int logFd = options_.logFile.empty() ? -1 : ::open(options_.logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);

    pid_ = fork();
    if (pid_ == 0) {
        // A host outlives no parent: a run stopped at its time limit leaves no game behind.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The child reads from the first pipe and writes to the second. The original descriptors
        // are closed after the copying, since a spare write end would hide the end of input from
        // it.
        dup2(input[0], STDIN_FILENO);
        dup2(output[1], STDOUT_FILENO);
        if (logFd >= 0) dup2(logFd, STDERR_FILENO);
        ::close(input[0]);
        ::close(input[1]);
        ::close(output[0]);
        ::close(output[1]);
        if (logFd >= 0) ::close(logFd);
        execve(argv[0], argv.data(), envp.data());
        // Reached only when execve() fails. _exit() skips the exit handlers and stream buffers
        // copied from the parent.
        _exit(127);
    }
    // The parent drops the child's ends. If it kept the write end of the output pipe, read() would
    // not report the end of the stream when the child leaves.
    if (logFd >= 0) ::close(logFd);
    ::close(input[0]);
    ::close(output[1]);
    if (pid_ < 0) {
        ::close(input[1]);
        ::close(output[0]);
        return;
    }
    in_ = input[1];
    out_ = output[0];
    // A child that ended must not kill us with SIGPIPE when we write to it.
    signal(SIGPIPE, SIG_IGN);
}

// Closing the input comes first, because its end is the child's signal to finish; waiting before
// that could use up the whole ten seconds.
HostProcess::~HostProcess() {
    closeInput();
    if (pid_ > 0 && !reaped_) {
        // A moment to leave by itself after its end of input, then it is stopped.
        if (!wait(std::chrono::seconds(10))) kill();
    }
    if (out_ >= 0) ::close(out_);
}

bool HostProcess::write(const std::string& bytes) {
    std::size_t written = 0;
    while (in_ >= 0 && written < bytes.size()) {
        // A pipe may take only part of the bytes, so the loop goes on from what was written.
        // Signal interruptions are retried; a closed reader shows up as an error here because
        // SIGPIPE is ignored.
        const ssize_t n = ::write(in_, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            lastError_ = "the program does not read its input";
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    return in_ >= 0;
}

// The line must hold no line break of its own. Answers are matched to requests by order alone.
std::optional<nlohmann::json> HostProcess::send(const std::string& line) {
    if (!write(line + "\n")) return std::nullopt;
    return readAnswer();
}

std::optional<nlohmann::json> HostProcess::readAnswer() {
    const auto deadline = std::chrono::steady_clock::now() + options_.answerLimit;
    while (true) {
        // Complete lines already buffered are served before the stream or the deadline is checked,
        // so several answers arriving in one read are returned by successive calls.
        const std::size_t end = pending_.find('\n');
        if (end != std::string::npos) {
            const std::string line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            nlohmann::json answer = nlohmann::json::parse(line, nullptr, false);
            if (answer.is_discarded() || !answer.is_object()) {
                lastError_ = "not a JSON object: " + line.substr(0, 200);
                return std::nullopt;
            }
            return answer;
        }
        if (out_ < 0 || pending_.size() > kMaxAnswerBytes) {
            lastError_ = "no answer";
            return std::nullopt;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            lastError_ = "no answer in time";
            return std::nullopt;
        }
        pollfd entry{out_, POLLIN, 0};
        const int ready = ::poll(&entry, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        // A poll that ran out of time goes back to the deadline check above, which sets the error.
        if (ready <= 0) continue;
        char chunk[65536];
        const ssize_t got = ::read(out_, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        // Zero bytes means the write ends are all closed. An unfinished last line without its line
        // break is not returned.
        if (got <= 0) {
            ::close(out_);
            out_ = -1;
            lastError_ = "the program ended";
            continue;
        }
        pending_.append(chunk, static_cast<std::size_t>(got));
    }
}

void HostProcess::closeInput() {
    if (in_ >= 0) {
        ::close(in_);
        // The -1 makes a second call harmless and makes later writes return false.
        in_ = -1;
    }
}

// Checks without blocking every 20 ms, at least once even with a zero limit. No value can mean not
// started, still running or a failed waitpid().
std::optional<int> HostProcess::wait(std::chrono::milliseconds limit) {
    if (pid_ <= 0) return std::nullopt;
    if (reaped_) return exitCode_;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (true) {
        int status = 0;
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            reaped_ = true;
            // A child ended by a signal has no exit status, so exitCode_ stays as it was; reaped_
            // is set all the same, and a following kill() does nothing.
            if (WIFEXITED(status)) exitCode_ = WEXITSTATUS(status);
            return exitCode_;
        }
        if (done < 0 || std::chrono::steady_clock::now() > deadline) return std::nullopt;
        usleep(20000);
    }
}

void HostProcess::kill() {
    // Once a child is reaped the system may give its pid to another process, so no signal is sent
    // then.
    if (pid_ <= 0 || reaped_) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    // Blocking is acceptable because SIGKILL cannot be caught or ignored, and collecting the
    // status leaves no zombie.
    waitpid(pid_, &status, 0);
    reaped_ = true;
}

}  // namespace host_process
