// Reads the remote-values file: one JSON object of texts, numbers and booleans.
#pragma once

#include <map>
#include <string>

#include "firebase/Variant.h"

namespace firebase {
namespace remote_config {
namespace detail {

struct RemoteValues {
    enum class Result { Read, Missing, Malformed };
    Result result = Result::Missing;
    std::map<std::string, Variant> values;
    std::string problem;  // why a malformed file was refused
};

// The file that FORTARA_REMOTE_CONFIG names, else "remote_config.json" in the writable folder.
std::string remoteValuesPath();
RemoteValues readRemoteValues(const std::string& path);
// The same rules for a text already in memory.
RemoteValues parseRemoteValues(const std::string& text);

}  // namespace detail
}  // namespace remote_config
}  // namespace firebase
