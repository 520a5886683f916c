// Test control of the remote-configuration stand-in: Initialize's result, fetched values given
// in code, and fetches held and completed on demand.
#pragma once

#include <cstddef>
#include <map>
#include <string>

#include "firebase/Variant.h"
#include "firebase/remote_config/RemoteConfig.h"

namespace firebase {
namespace testing {

enum class FetchOutcome {
    Success,    // brings the values (from the code or the file), or nothing new when there are none
    Failure,    // the service could not be reached
    Throttled,  // too many fetches
    Invalid,    // the future becomes invalid
};

enum class CallbackOrder { OldestFirst, NewestFirst };

// What Initialize answers from now on (kInitResultSuccess after a reset).
void setInitializeResult(remote_config::InitResult result);

// A successful fetch brings these values in place of the file's.
void setFetchedValues(const std::map<std::string, Variant>& values);
void clearFetchedValues();

// From now on fetches complete on the SDK thread after reading their values (the default).
void completeFetchesOnSdkThread();
// From now on fetches end with the outcome before Fetch returns.
void completeFetchesAtOnce(FetchOutcome outcome);
// From now on fetches stay pending until completeHeldFetches.
void holdFetches();
std::size_t heldFetchCount();
// On the SDK thread: ends every held fetch with the outcome first, then runs their completion
// callbacks in the order. Returns at once; awaitSdkThread waits for it.
void completeHeldFetches(FetchOutcome outcome, CallbackOrder order = CallbackOrder::OldestFirst);
// Returns when the SDK thread has run everything posted to it so far.
void awaitSdkThread();

}  // namespace testing
}  // namespace firebase
