// A one-byte spin lock for short map operations; never held across a call out.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

namespace qv {
namespace core {

class SpinLock {
public:
    void lock() {
        while (flag_.exchange(1, std::memory_order_acquire) == 1) {
            std::this_thread::yield();
        }
    }
    void unlock() { flag_.store(0, std::memory_order_release); }

private:
    std::atomic<std::uint8_t> flag_{0};
};

}  // namespace core
}  // namespace qv
