// Runs forked from one prepared test state, so the id counter and the other singletons start
// alike in each child: a child runs its body and sends back the text it answers.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>

#include <gtest/gtest.h>

namespace fortara::testing {

// Whether this case is the only one the process runs (as CTest runs each): ids and the other
// singletons then start as in every such run, so a state hash can be compared with a known one.
// Cases run before it in the same process move the ids on, and the hash with them.
inline bool runsAlone() {
    return ::testing::UnitTest::GetInstance()->test_to_run_count() == 1;
}

// A forked child and the read end of the pipe it answers through.
struct ChildRun {
    pid_t pid = -1;
    int output = -1;
};

// The child runs `body`, answers its text and ends; one that hangs past `limitSeconds` ends
// by the alarm, as a failed run.
inline ChildRun startChild(const std::function<std::string()>& body, unsigned limitSeconds = 120) {
    ChildRun run;
    int fds[2];
    if (::pipe(fds) != 0) {
        return run;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    run.pid = ::fork();
    if (run.pid == 0) {
        ::close(fds[0]);
        ::alarm(limitSeconds);  // a child that hangs ends as a failed run, never as a stuck test
        std::string out;
        try {
            out = body();
        } catch (...) {
            out = "ERROR an exception in the child";
        }
        std::size_t sent = 0;
        while (sent < out.size()) {
            const ssize_t n = ::write(fds[1], out.data() + sent, out.size() - sent);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                break;
            }
            sent += static_cast<std::size_t>(n);
        }
        ::close(fds[1]);
        // Straight out: no test teardown, no exit handlers, no leak check of a half-run fixture.
        ::_exit(0);
    }
    ::close(fds[1]);
    if (run.pid < 0) {
        ::close(fds[0]);
        return run;
    }
    run.output = fds[0];
    return run;
}

// The child's answer once it has ended; "ERROR ..." when it ended by anything but its exit.
inline std::string finishChild(const ChildRun& run) {
    if (run.pid < 0) {
        return "ERROR no child";
    }
    std::string out;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(run.output, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        out.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(run.output);
    int status = 0;
    while (::waitpid(run.pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return "ERROR the child ended with status " + std::to_string(status);
    }
    return out;
}

}  // namespace fortara::testing
