#include "firebase/CallLog.h"

#include <deque>
#include <mutex>
#include <utility>

namespace firebase {
namespace detail {

namespace {

// Enough for any test to look back on; bounds the memory of a long session.
constexpr std::size_t kMaxRecordedCalls = 4096;

struct CallLog {
    std::mutex mutex;
    std::deque<RecordedCall> calls;
};

// Never destroyed: services record from their own threads up to the end of the process.
CallLog& callLog() {
    static CallLog* log = new CallLog;
    return *log;
}

}  // namespace

void recordCall(std::string name, std::vector<std::string> args) {
    CallLog& log = callLog();
    std::lock_guard<std::mutex> lock(log.mutex);
    if (log.calls.size() == kMaxRecordedCalls) {
        log.calls.pop_front();
    }
    log.calls.push_back(RecordedCall{std::move(name), std::move(args)});
}

std::vector<RecordedCall> recordedCalls() {
    CallLog& log = callLog();
    std::lock_guard<std::mutex> lock(log.mutex);
    return std::vector<RecordedCall>(log.calls.begin(), log.calls.end());
}

void clearRecordedCalls() {
    CallLog& log = callLog();
    std::lock_guard<std::mutex> lock(log.mutex);
    log.calls.clear();
}

}  // namespace detail
}  // namespace firebase
