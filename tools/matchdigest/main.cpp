// fortara-matchdigest: the agreed state of a finished online match and its SHA-1.
//   fortara-matchdigest REPORT [REPORT]     match peer reports ({"userId": n, "record": text})
//   fortara-matchdigest --user ID RECORD    a battle record (the battle screen's save() text)
// One line of JSON per input: {"sha1": ..., "state": ...}. With two reports whose digests
// differ, the first differing key path goes to standard error and the exit status is 1; bad
// input is status 2.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "MatchDigest.h"

namespace {

using json = nlohmann::json;

std::optional<std::string> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The agreed state of one input, or none with the reason written.
std::optional<json> agreedOf(const std::string& path, std::optional<std::int64_t> user) {
    const auto text = readFile(path);
    if (!text) {
        std::cerr << path << ": cannot be read\n";
        return std::nullopt;
    }
    json input = json::parse(*text, nullptr, false);
    if (input.is_discarded()) {
        std::cerr << path << ": not JSON\n";
        return std::nullopt;
    }
    json record = input;
    if (!user) {
        if (!input.is_object() || !input.contains("userId") || !input["userId"].is_number_integer() ||
            !input.contains("record") || !input["record"].is_string()) {
            std::cerr << path << ": not a match report (\"userId\" and \"record\")\n";
            return std::nullopt;
        }
        user = input["userId"].get<std::int64_t>();
        record = json::parse(input["record"].get<std::string>(), nullptr, false);
    }
    std::string error;
    auto agreed = matchdigest::agreedState(record, *user, &error);
    if (!agreed) std::cerr << path << ": " << error << "\n";
    return agreed;
}

int usage() {
    std::cerr << "usage: fortara-matchdigest REPORT [REPORT] | --user ID RECORD\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::optional<std::int64_t> user;
    if (args.size() == 3 && args[0] == "--user") {
        try {
            user = std::stoll(args[1]);
        } catch (...) {
            return usage();
        }
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.empty() || args.size() > 2 || (user && args.size() != 1)) return usage();
    std::vector<json> states;
    for (const std::string& path : args) {
        auto agreed = agreedOf(path, user);
        if (!agreed) return 2;
        std::cout << json{{"sha1", matchdigest::digestOf(*agreed)}, {"state", *agreed}}.dump() << "\n";
        states.push_back(std::move(*agreed));
    }
    if (states.size() == 2 && states[0] != states[1]) {
        std::cerr << "first difference: " << matchdigest::firstDifference(states[0], states[1]) << "\n";
        return 1;
    }
    return 0;
}
