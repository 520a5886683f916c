// Runs a function on a thread of its own and waits for it; a deadlock ends the process with
// one line instead of hanging the test until its time-out.
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <thread>

namespace qv_test {

inline void finishesWithin(std::chrono::seconds limit, const std::function<void()>& function,
                           const char* what) {
    std::packaged_task<void()> task(function);
    std::future<void> done = task.get_future();
    std::thread runner(std::move(task));
    if (done.wait_for(limit) != std::future_status::ready) {
        std::fprintf(stderr, "deadlock: %s did not finish within %lld s\n", what,
                     static_cast<long long>(limit.count()));
        std::fflush(stderr);
        std::_Exit(EXIT_FAILURE);
    }
    runner.join();
    done.get();
}

}  // namespace qv_test
