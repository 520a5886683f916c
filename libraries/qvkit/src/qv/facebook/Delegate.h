// What the four delegate kinds share: three answer handlers registered with the message
// bridge under the kind's prefix and the delegate's tag, the caller's functions, and the
// self hold that keeps a delegate alive while its request waits for an answer.
#pragma once

#include <array>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "qv/core/IMessageBridge.h"
#include "qv/core/Logger.h"

namespace qv {
namespace facebook {
namespace detail {

// The plug-in's handle on each delegate it made, whatever its kind.
class PendingDelegate {
public:
    virtual ~PendingDelegate() = default;

    // Deregisters the handlers the delegate still holds and drops its functions, its owner and
    // its self hold; no function is called. For the end of the plug-in.
    virtual void detach() = 0;
};

enum class Outcome { Success, Failure, Cancel };

// The caller's function that threw inside an answer handler: one error line.
void logFailedFunction(const char* function, const std::string& tag, const std::exception_ptr& error);

template <typename Interface>
class Delegate : public Interface,
                 public PendingDelegate,
                 public std::enable_shared_from_this<Delegate<Interface>> {
public:
    using SuccessFunction = typename Interface::SuccessFunction;
    using FailureFunction = typename Interface::FailureFunction;
    using CancelFunction = typename Interface::CancelFunction;

    Delegate(const Delegate&) = delete;
    Delegate& operator=(const Delegate&) = delete;

    // Deregisters the success, the failure and the cancel handler, in that order.
    ~Delegate() override { deregister(takeRegistered()); }

    Interface& onSuccess(const SuccessFunction& success) override {
        std::lock_guard<std::mutex> guard(mutex_);
        success_ = success;
        return *this;
    }
    Interface& onFailure(const FailureFunction& failure) override {
        std::lock_guard<std::mutex> guard(mutex_);
        failure_ = failure;
        return *this;
    }
    Interface& onCancel(const CancelFunction& cancel) override {
        std::lock_guard<std::mutex> guard(mutex_);
        cancel_ = cancel;
        return *this;
    }

    std::int32_t getTag() const { return tag_; }
    // The plug-in that made the delegate; null once it has let the delegate go.
    const void* getOwner() const {
        std::lock_guard<std::mutex> guard(mutex_);
        return owner_;
    }
    // The handler tag of one outcome: prefix, "onSuccess_" (or failure, cancel) and the tag.
    std::string handlerTag(Outcome outcome) const {
        static constexpr const char* kOutcomeNames[] = {"onSuccess_", "onFailure_", "onCancel_"};
        return prefix_ + kOutcomeNames[static_cast<int>(outcome)] + std::to_string(tag_);
    }

    // Keeps the delegate alive through a pointer sharing ownership with the given one, until
    // the first answer (or the end of the plug-in).
    void hold(std::shared_ptr<Interface> self) {
        std::lock_guard<std::mutex> guard(mutex_);
        self.swap(self_);
        // The earlier hold (if any) goes at the end of this scope; the new one keeps the object.
    }
    void release() {
        std::shared_ptr<Interface> last;
        {
            std::lock_guard<std::mutex> guard(mutex_);
            last.swap(self_);
        }
    }

    void detach() override {
        SuccessFunction success;
        FailureFunction failure;
        CancelFunction cancel;
        std::shared_ptr<Interface> last;
        std::array<bool, 3> registered{};
        {
            std::lock_guard<std::mutex> guard(mutex_);
            success.swap(success_);
            failure.swap(failure_);
            cancel.swap(cancel_);
            last.swap(self_);
            owner_ = nullptr;
            registered = registered_;
            registered_ = {};
        }
        deregister(registered);
    }

protected:
    Delegate(core::IMessageBridge& bridge, std::int32_t tag, const void* owner, std::string prefix)
        : bridge_(bridge), tag_(tag), owner_(owner), prefix_(std::move(prefix)) {}

    // Registers the three handlers; only once the delegate's shared pointer exists, since the
    // handlers reach it through a weak reference. A taken tag keeps its earlier handler.
    void registerHandlers() {
        const std::weak_ptr<Delegate> weak = this->weak_from_this();
        for (Outcome outcome : {Outcome::Success, Outcome::Failure, Outcome::Cancel}) {
            const std::string tag = handlerTag(outcome);
            const bool registered = bridge_.registerHandler(
                [weak, outcome](const std::string& message) {
                    // A late answer racing the last release of the delegate finds nothing.
                    if (std::shared_ptr<Delegate> self = weak.lock()) {
                        self->answer(outcome, message);
                    }
                    return std::string();
                },
                tag);
            if (!registered) {
                core::Logger::getSystemLogger().error("%s: the tag %s is taken; its handler stays",
                                                      __PRETTY_FUNCTION__, tag.c_str());
            }
            std::lock_guard<std::mutex> guard(mutex_);
            registered_[static_cast<int>(outcome)] = registered;
        }
    }

    // Builds the success arguments from the Java part's message and calls success; the kind
    // decides how (and may call failure instead when the message is malformed).
    virtual void deliverSuccess(const SuccessFunction& success, const FailureFunction& failure,
                                const std::string& message) = 0;

private:
    // One answer: the outcome's function, when set, then the self hold goes. Nothing thrown
    // by the caller's function leaves the handler.
    void answer(Outcome outcome, const std::string& message) {
        SuccessFunction success;
        FailureFunction failure;
        CancelFunction cancel;
        {
            std::lock_guard<std::mutex> guard(mutex_);
            if (outcome == Outcome::Success) {
                success = success_;
                failure = failure_;
            } else if (outcome == Outcome::Failure) {
                failure = failure_;
            } else {
                cancel = cancel_;
            }
        }
        try {
            if (outcome == Outcome::Success) {
                // An unset success function parses nothing.
                if (success) {
                    deliverSuccess(success, failure, message);
                }
            } else if (outcome == Outcome::Failure) {
                if (failure) {
                    failure(message);
                }
            } else if (cancel) {
                cancel();
            }
        } catch (...) {
            logFailedFunction(__PRETTY_FUNCTION__, handlerTag(outcome), std::current_exception());
        }
        release();
    }

    std::array<bool, 3> takeRegistered() {
        std::lock_guard<std::mutex> guard(mutex_);
        std::array<bool, 3> registered = registered_;
        registered_ = {};
        return registered;
    }

    void deregister(const std::array<bool, 3>& registered) {
        for (Outcome outcome : {Outcome::Success, Outcome::Failure, Outcome::Cancel}) {
            if (registered[static_cast<int>(outcome)]) {
                bridge_.deregisterHandler(handlerTag(outcome));
            }
        }
    }

    core::IMessageBridge& bridge_;
    const std::int32_t tag_;
    mutable std::mutex mutex_;  // guards everything below; the Java thread answers, the engine thread sets
    const void* owner_;
    const std::string prefix_;
    SuccessFunction success_;
    FailureFunction failure_;
    CancelFunction cancel_;
    std::shared_ptr<Interface> self_;
    std::array<bool, 3> registered_{};  // by outcome: the handler is ours to deregister
};

}  // namespace detail
}  // namespace facebook
}  // namespace qv
