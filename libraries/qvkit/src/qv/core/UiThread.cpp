#include "qv/core/UiThread.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

#include "qv/core/Logger.h"
#include "qv/core/MessageBridge.h"
#include "qv/core/PlatformBridge.h"
#include "qv/core/SpinLock.h"
#include "qv/core/StringUtils.h"

namespace qv {
namespace core {

namespace {

constexpr const char* kCallbackTag = "Utils_runOnUiThreadCallback";

struct PendingWork {
    std::uint64_t id;
    std::function<void()> work;
    std::function<void()> cancel;  // runs instead of work when the post is refused; may be empty
};

struct PendingQueue {
    SpinLock lock;
    std::deque<PendingWork> functions;
    std::uint64_t nextId = 0;
};

std::once_flag callbackRegistered;

PendingQueue& pending() {
    // Never destroyed: the Java UI thread may still call back while the process exits.
    static PendingQueue* queue = new PendingQueue;
    return *queue;
}

std::atomic<std::uint32_t> delayedCallCounter{0};

std::string runNextPending(const std::string&) {
    PendingQueue& queue = pending();
    std::function<void()> next;
    {
        std::lock_guard<SpinLock> guard(queue.lock);
        if (queue.functions.empty()) {
            return std::string();
        }
        next = std::move(queue.functions.front().work);
        queue.functions.pop_front();
    }
    next();
    return std::string();
}

void ensureCallbackHandler(IMessageBridge& bridge) {
    if (&bridge == &static_cast<IMessageBridge&>(MessageBridge::getInstance())) {
        std::call_once(callbackRegistered, [&bridge] { bridge.registerHandler(runNextPending, kCallbackTag); });
    } else {
        // A test's seam bridge: it may be new, and a taken tag is simply refused.
        bridge.registerHandler(runNextPending, kCallbackTag);
    }
}

// Takes one entry out again after a refused post, so the queue holds exactly one function per
// callback still to come. Normally that is the entry just queued; when a callback meant for a
// later post has already taken it, the oldest one left goes instead (its own post's callback
// ran ours), and is cancelled rather than left to wait for a callback that never comes.
void dropRefused(std::uint64_t id) {
    PendingQueue& queue = pending();
    PendingWork dropped;
    {
        std::lock_guard<SpinLock> guard(queue.lock);
        if (queue.functions.empty()) {
            return;
        }
        auto it = queue.functions.begin();
        for (auto own = queue.functions.begin(); own != queue.functions.end(); ++own) {
            if (own->id == id) {
                it = own;
                break;
            }
        }
        dropped = std::move(*it);
        queue.functions.erase(it);
    }
    if (dropped.cancel) {
        dropped.cancel();
    }
}

}  // namespace

namespace detail {

void logFailedWork(const char* function, const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        Logger::getSystemLogger().error("%s: work on the UI thread failed: %s", function, e.what());
    } catch (...) {
        Logger::getSystemLogger().error("%s: work on the UI thread failed with an unknown exception", function);
    }
}

}  // namespace detail

bool isMainThread() {
    return toBool(getPlatformBridge().call("Utils_isMainThread"));
}

namespace detail {

bool runOnUiThreadOrCancel(const std::function<void()>& work, const std::function<void()>& cancel) {
    if (isMainThread()) {
        work();
        return true;
    }
    IMessageBridge& bridge = getPlatformBridge();
    ensureCallbackHandler(bridge);
    std::uint64_t id = 0;
    {
        PendingQueue& queue = pending();
        std::lock_guard<SpinLock> guard(queue.lock);
        id = queue.nextId++;
        queue.functions.push_back(PendingWork{id, work, cancel});
    }
    if (toBool(bridge.call("Utils_runOnUiThread", std::string()))) {
        return true;
    }
    Logger::getSystemLogger().error("runOnUiThread: the Java side refused the post; the work is dropped");
    dropRefused(id);
    return false;
}

}  // namespace detail

bool runOnUiThread(const std::function<void()>& f) {
    return detail::runOnUiThreadOrCancel(f, nullptr);
}

void runOnUiThreadAndWait(const std::function<void()>& f) {
    auto promise = std::make_shared<std::promise<void>>();
    std::future<void> done = promise->get_future();
    detail::runOnUiThreadOrCancel(
        [f, promise] {
            try {
                f();
            } catch (...) {
                detail::logFailedWork(__PRETTY_FUNCTION__, std::current_exception());
            }
            promise->set_value();
        },
        [promise] { promise->set_value(); });
    done.get();
}

void runOnUiThreadDelayed(const std::function<void()>& f, float delay) {
    if (!std::isfinite(delay)) {
        Logger::getSystemLogger().error("runOnUiThreadDelayed: refused a delay that is not a finite number");
        return;
    }
    IMessageBridge& bridge = getPlatformBridge();
    const std::string tag = format("runOnUiThreadDelayed_%u", delayedCallCounter.fetch_add(1));
    bridge.registerHandler(
        [f, tag, &bridge](const std::string&) {
            bridge.deregisterHandler(tag);
            if (f) {
                f();
            }
            return std::string();
        },
        tag);
    nlohmann::json message = {{"callback_id", tag}, {"delay_time", static_cast<double>(delay)}};
    bridge.call("Utils_runOnUiThreadDelayed", message.dump());
}

}  // namespace core
}  // namespace qv
