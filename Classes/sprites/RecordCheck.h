// Checks a stage state record before any of it is applied: it also arrives from the online
// partner, so every key is looked at for presence, JSON type and range first. The first fault
// is kept with the key path that holds it ("level.a9[0].b9[1].a5"), for one warning line.
// Nothing here throws: values are only read after their type has been tested.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace fortara {

class RecordCheck {
public:
    // A check of the record found at `path` (the name the warning line gives it).
    explicit RecordCheck(std::string path = "record") : path_(std::move(path)) {}

    // Whether every test so far has passed.
    bool ok() const { return fault_.empty(); }
    // "path.key: why", or empty.
    const std::string& fault() const { return fault_; }

    // The record itself is a JSON object.
    bool object(const nlohmann::json& record);
    // A JSON integer from `low` to `high` under `key` (32-bit by default).
    bool integer(const nlohmann::json& record, const char* key, std::int64_t low = INT32_MIN,
                 std::int64_t high = INT32_MAX);
    // A finite JSON number that a 32-bit float holds.
    bool number(const nlohmann::json& record, const char* key);
    bool boolean(const nlohmann::json& record, const char* key);
    // A heading: 0 to 3, or 255 for none.
    bool heading(const nlohmann::json& record, const char* key);
    // An array whose every element is a JSON object.
    bool objects(const nlohmann::json& record, const char* key);
    // An array whose every element is a JSON integer from `low` to `high`.
    bool integers(const nlohmann::json& record, const char* key, std::int64_t low = INT32_MIN,
                  std::int64_t high = INT32_MAX);
    // An array of exactly `count` finite float numbers.
    bool numbers(const nlohmann::json& record, const char* key, std::size_t count);
    // A JSON object under `key`.
    bool child(const nlohmann::json& record, const char* key);

    // The check of element `index` of the array under `key`; its fault becomes this one's.
    RecordCheck element(const char* key, std::size_t index) const;
    // Takes the first fault of a nested check.
    bool adopt(const RecordCheck& nested);
    // Notes a fault at `key` by hand; answers false.
    bool fail(const char* key, const char* why);

    // A JSON integer value in [low, high], without exceptions.
    static bool isIntegerIn(const nlohmann::json& value, std::int64_t low, std::int64_t high);
    // A finite JSON number inside the float range.
    static bool isFloat(const nlohmann::json& value);

private:
    std::string path_;
    std::string fault_;
};

}  // namespace fortara
