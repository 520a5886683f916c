// Every call into the stand-in, in order, for tests (read through firebase::testing).
#pragma once

#include <string>
#include <vector>

namespace firebase {

struct RecordedCall {
    std::string name;               // "App::Create", "remote_config::Fetch", ...
    std::vector<std::string> args;  // each argument as text; variants described by type
};

namespace detail {

void recordCall(std::string name, std::vector<std::string> args = {});
std::vector<RecordedCall> recordedCalls();
void clearRecordedCalls();

}  // namespace detail
}  // namespace firebase
