// A stand-in Java side behind qv::core::IMessageBridge for the platform operations: it
// records every call, answers from scripted replies and keeps a real handler map. While
// it lives it is the platform bridge.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "qv/core/IMessageBridge.h"
#include "qv/core/PlatformBridge.h"

namespace qv_test {

// One mutex guards the replies, the call record and the handlers. Answers and handlers run on
// copies after it is released, so they may call back into the bridge.
class FakePlatformBridge : public qv::core::IMessageBridge {
public:
    using Answer = std::function<std::string(const std::string& message)>;

    FakePlatformBridge() { qv::core::setPlatformBridge(this); }
    // Sets null, not the bridge that was there before, so the lifetimes of two instances must not
    // overlap.
    ~FakePlatformBridge() override { qv::core::setPlatformBridge(nullptr); }

    void answer(const std::string& tag, const std::string& reply) {
        answer(tag, [reply](const std::string&) { return reply; });
    }
    void answer(const std::string& tag, Answer answer) {
        std::lock_guard<std::mutex> guard(mutex_);
        // Replaces an earlier answer for the tag, so a test can change the reply between two
        // calls.
        answers_[tag] = std::move(answer);
    }

    // Messages sent under the tag, oldest first.
    std::vector<std::string> sent(const std::string& tag) const {
        std::lock_guard<std::mutex> guard(mutex_);
        std::vector<std::string> result;
        for (const auto& call : calls_) {
            if (call.first == tag) {
                result.push_back(call.second);
            }
        }
        return result;
    }

    bool hasHandler(const std::string& tag) const {
        std::lock_guard<std::mutex> guard(mutex_);
        return handlers_.count(tag) > 0;
    }

    std::string call(const std::string& tag) override { return call(tag, std::string()); }
    std::string call(const std::string& tag, const std::string& message) override {
        Answer answer;
        {
            std::lock_guard<std::mutex> guard(mutex_);
            // Recorded before the lookup, so a call without a scripted answer still shows up in
            // sent(); it returns an empty string.
            calls_.emplace_back(tag, message);
            auto it = answers_.find(tag);
            if (it == answers_.end()) {
                return std::string();
            }
            // An answer may itself use callCpp on this bridge. std::mutex is not recursive, so
            // running it under the lock could block forever.
            answer = it->second;
        }
        return answer(message);
    }
    std::string callCpp(const std::string& tag, const std::string& message) override {
        qv::core::MessageHandler handler;
        {
            std::lock_guard<std::mutex> guard(mutex_);
            auto it = handlers_.find(tag);
            if (it == handlers_.end()) {
                return std::string();
            }
            // The copy also keeps the captures alive when a one-shot handler deregisters its own
            // tag while it runs.
            handler = it->second;
        }
        return handler(message);
    }
    bool registerHandler(const qv::core::MessageHandler& handler, const std::string& tag) override {
        std::lock_guard<std::mutex> guard(mutex_);
        // emplace leaves an existing entry alone, so a second handler for a tag is refused with
        // false and the first one stays.
        return handlers_.emplace(tag, handler).second;
    }
    bool deregisterHandler(const std::string& tag) override {
        std::lock_guard<std::mutex> guard(mutex_);
        return handlers_.erase(tag) > 0;
    }

private:
    mutable std::mutex mutex_;
    std::map<std::string, Answer> answers_;
    std::vector<std::pair<std::string, std::string>> calls_;
    std::map<std::string, qv::core::MessageHandler> handlers_;
};

// The number after the last "_" of a one-shot tag; -1 when there is none.
inline long tagNumber(const std::string& tag) {
    const auto underscore = tag.rfind('_');
    // A tag ending in "_" has no digits. The search below would find nothing wrong with an empty
    // string, and std::stol would then throw.
    if (underscore == std::string::npos || underscore + 1 == tag.size()) {
        return -1;
    }
    const std::string digits = tag.substr(underscore + 1);
    // "getDeviceId_12" gives 12, while "getDeviceId_1x" gives -1 because of the x.
    return digits.find_first_not_of("0123456789") == std::string::npos ? std::stol(digits) : -1;
}

}  // namespace qv_test
