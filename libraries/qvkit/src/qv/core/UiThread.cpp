#include "qv/core/UiThread.h"

#include <nlohmann/json.hpp>

#include <atomic>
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

struct PendingQueue {
    SpinLock lock;
    std::deque<std::function<void()>> functions;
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
        next = std::move(queue.functions.front());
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

bool runOnUiThread(const std::function<void()>& f) {
    if (isMainThread()) {
        f();
        return true;
    }
    IMessageBridge& bridge = getPlatformBridge();
    ensureCallbackHandler(bridge);
    {
        PendingQueue& queue = pending();
        std::lock_guard<SpinLock> guard(queue.lock);
        queue.functions.push_back(f);
    }
    return toBool(bridge.call("Utils_runOnUiThread", std::string()));
}

void runOnUiThreadAndWait(const std::function<void()>& f) {
    auto promise = std::make_shared<std::promise<void>>();
    std::future<void> done = promise->get_future();
    runOnUiThread([f, promise] {
        try {
            f();
        } catch (...) {
            detail::logFailedWork(__PRETTY_FUNCTION__, std::current_exception());
        }
        promise->set_value();
    });
    done.get();
}

void runOnUiThreadDelayed(const std::function<void()>& f, float delay) {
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
