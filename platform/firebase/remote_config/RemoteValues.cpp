/*
 * Finds the remote-values file and turns its text into a table of Variants. A file that cannot be
 * opened gives Missing, while text that breaks the format gives Malformed with a reason and no
 * values. The two must stay apart, because the service treats the first as a successful fetch and
 * the second as a failed one.
 */
#include "firebase/remote_config/RemoteValues.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <utility>

#include "engine/platform/FileUtils.h"

namespace firebase {
namespace remote_config {
namespace detail {

namespace {

constexpr const char* kPathVariable = "FORTARA_REMOTE_CONFIG";
constexpr const char* kFileName = "remote_config.json";

// Starts from a fresh object, so a refusal never carries the members read before the bad one.
RemoteValues malformed(std::string problem) {
    RemoteValues refused;
    refused.result = RemoteValues::Result::Malformed;
    refused.problem = std::move(problem);
    return refused;
}

}  // namespace

std::string remoteValuesPath() {
    const char* configured = std::getenv(kPathVariable);
    // A variable set to an empty text counts as unset and leads to the writable folder.
    if (configured != nullptr && configured[0] != '\0') {
        return configured;
    }
    return engine::FileUtils::getInstance()->getWritablePath() + kFileName;
}

RemoteValues readRemoteValues(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    // The default result is Missing, so a file that cannot be opened is not reported as a problem.
    if (!file) {
        return RemoteValues{};
    }
    std::ostringstream text;
    text << file.rdbuf();
    if (file.bad()) {
        return malformed("cannot read " + path);
    }
    return parseRemoteValues(text.str());
}

RemoteValues parseRemoteValues(const std::string& text) {
    // With exceptions off, a syntax error comes back as a discarded value. An empty file takes
    // this path too and is refused as not JSON.
    const nlohmann::json root = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (root.is_discarded()) {
        return malformed("not JSON");
    }
    if (!root.is_object()) {
        return malformed("not a JSON object");
    }
    RemoteValues read;
    read.result = RemoteValues::Result::Read;
    for (auto it = root.begin(); it != root.end(); ++it) {
        const nlohmann::json& value = it.value();
        if (value.is_string()) {
            read.values[it.key()] = Variant(value.get<std::string>());
        } else if (value.is_boolean()) {
            // The library answers is_number_integer for unsigned numbers as well, hence the second
            // test. It parses -5 as signed and 5 as unsigned, so plain positive numbers go to the
            // next branch.
            read.values[it.key()] = Variant(value.get<bool>());
        } else if (value.is_number_integer() && !value.is_number_unsigned()) {
            read.values[it.key()] = Variant(value.get<std::int64_t>());
        } else if (value.is_number_unsigned()) {
            const auto number = value.get<std::uint64_t>();
            // Variant takes a signed value here: 9223372036854775807 passes, while
            // 9223372036854775808 would turn negative in the cast and is refused.
            if (number > static_cast<std::uint64_t>(INT64_MAX)) {
                return malformed("\"" + it.key() + "\" is beyond the 64-bit integers");
            }
            read.values[it.key()] = Variant(static_cast<std::int64_t>(number));
        } else if (value.is_number_float()) {
            read.values[it.key()] = Variant(value.get<double>());
        } else {
            // Null, arrays and nested objects end here, and one such member refuses the whole
            // file.
            return malformed("\"" + it.key() + "\" is not a text, a number or a boolean");
        }
    }
    return read;
}

}  // namespace detail
}  // namespace remote_config
}  // namespace firebase
