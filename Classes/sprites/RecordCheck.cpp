/*
 * Tests values of a JSON record one key at a time and remembers the first thing found wrong. Each
 * keyed test looks the value up with find(), tests its JSON type, then its range, and answers
 * through fail(), which stores the message and returns false. A later fault does not replace a
 * stored one, so a caller may run many tests in a row, ignore the answers and ask ok() at the end.
 * For arrays of records, element() starts a separate check with a longer path and adopt() brings
 * its fault back.
 */
#include "sprites/RecordCheck.h"

#include <cmath>
#include <limits>

#include "constants/Direction.h"

namespace fortara {

namespace {

// Gives null both for a missing key and for a record that is no object, so the callers report
// either as "missing". The pointer reaches into `record` and holds while that record is unchanged.
const nlohmann::json* find(const nlohmann::json& record, const char* key) {
    if (!record.is_object()) {
        return nullptr;
    }
    const auto found = record.find(key);
    return found != record.end() ? &*found : nullptr;
}

}  // namespace

bool RecordCheck::isIntegerIn(const nlohmann::json& value, std::int64_t low, std::int64_t high) {
    // Must come before the signed test, since is_number_integer() is also true for unsigned
    // values. Read as signed, 18446744073709551615 would turn into -1 and pass a range such as -5
    // to 5.
    if (value.is_number_unsigned()) {
        // Compared as the JSON's own unsigned kind: a huge value must not wrap into range.
        const std::uint64_t v = value.get<std::uint64_t>();
        // A negative `high` admits no unsigned value and a `low` of 0 or less admits them all;
        // testing the signs first keeps a negative bound from being cast to a huge unsigned one.
        return high >= 0 && v <= static_cast<std::uint64_t>(high) &&
               (low <= 0 || v >= static_cast<std::uint64_t>(low));
    }
    if (value.is_number_integer()) {
        const std::int64_t v = value.get<std::int64_t>();
        return v >= low && v <= high;
    }
    return false;
}

bool RecordCheck::isFloat(const nlohmann::json& value) {
    if (value.is_number_integer()) {
        return true;  // every 64-bit integer is inside the float range
    }
    if (!value.is_number_float()) {
        return false;
    }
    // Measured as a double, before any narrowing: 1e39 is finite here but beyond the largest
    // float, about 3.4e38, so it is refused.
    const double v = value.get<double>();
    return std::isfinite(v) && std::fabs(v) <= static_cast<double>(std::numeric_limits<float>::max());
}

bool RecordCheck::fail(const char* key, const char* why) {
    if (fault_.empty()) {
        // A null or empty key names the record itself and adds no dot: path "boss" gives "boss:
        // not an object", while key "x" gives "boss.x: missing".
        fault_ =
            path_ + (key != nullptr && *key != '\0' ? std::string(".") + key : std::string()) + ": " + why;
    }
    return false;
}

bool RecordCheck::object(const nlohmann::json& record) {
    return record.is_object() || fail("", "not an object");
}

bool RecordCheck::integer(const nlohmann::json& record, const char* key, std::int64_t low,
                          std::int64_t high) {
    const nlohmann::json* value = find(record, key);
    if (value == nullptr) {
        return fail(key, "missing");
    }
    if (!value->is_number_integer()) {
        return fail(key, "not an integer");
    }
    return isIntegerIn(*value, low, high) || fail(key, "out of range");
}

bool RecordCheck::number(const nlohmann::json& record, const char* key) {
    const nlohmann::json* value = find(record, key);
    if (value == nullptr) {
        return fail(key, "missing");
    }
    if (!value->is_number()) {
        return fail(key, "not a number");
    }
    return isFloat(*value) || fail(key, "not a finite float");
}

bool RecordCheck::boolean(const nlohmann::json& record, const char* key) {
    const nlohmann::json* value = find(record, key);
    if (value == nullptr) {
        return fail(key, "missing");
    }
    return value->is_boolean() || fail(key, "not true or false");
}

bool RecordCheck::heading(const nlohmann::json& record, const char* key) {
    const nlohmann::json* value = find(record, key);
    if (value == nullptr) {
        return fail(key, "missing");
    }
    if (!value->is_number_integer()) {
        return fail(key, "not an integer");
    }
    // Direction::None lies apart from the four headings, so it is tested as a range of one value;
    // 4 fails both tests.
    return isIntegerIn(*value, 0, 3) ||
           isIntegerIn(*value, static_cast<std::int64_t>(Direction::None),
                       static_cast<std::int64_t>(Direction::None)) ||
           fail(key, "no heading (0 to 3, or 255)");
}

bool RecordCheck::objects(const nlohmann::json& record, const char* key) {
    const nlohmann::json* value = find(record, key);
    if (value == nullptr) {
        return fail(key, "missing");
    }
    if (!value->is_array()) {
        return fail(key, "not an array");
    }
    for (std::size_t i = 0; i < value->size(); ++i) {
        if (!(*value)[i].is_object()) {
            // The temporary string lives until fail() returns, and fail() copies the text it
            // needs.
            return fail((std::string(key) + "[" + std::to_string(i) + "]").c_str(), "not an object");
        }
    }
    return true;
}

bool RecordCheck::integers(const nlohmann::json& record, const char* key, std::int64_t low,
                           std::int64_t high) {
    const nlohmann::json* value = find(record, key);
    if (value == nullptr) {
        return fail(key, "missing");
    }
    if (!value->is_array()) {
        return fail(key, "not an array");
    }
    for (std::size_t i = 0; i < value->size(); ++i) {
        if (!isIntegerIn((*value)[i], low, high)) {
            return fail((std::string(key) + "[" + std::to_string(i) + "]").c_str(),
                        "not an integer in range");
        }
    }
    return true;
}

bool RecordCheck::numbers(const nlohmann::json& record, const char* key, std::size_t count) {
    const nlohmann::json* value = find(record, key);
    if (value == nullptr) {
        return fail(key, "missing");
    }
    // The length is settled first, so the loop can index up to `count` without leaving the array.
    if (!value->is_array() || value->size() != count) {
        return fail(key, "not an array of the right length");
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (!isFloat((*value)[i])) {
            return fail((std::string(key) + "[" + std::to_string(i) + "]").c_str(), "not a finite float");
        }
    }
    return true;
}

bool RecordCheck::child(const nlohmann::json& record, const char* key) {
    const nlohmann::json* value = find(record, key);
    if (value == nullptr) {
        return fail(key, "missing");
    }
    return value->is_object() || fail(key, "not an object");
}

RecordCheck RecordCheck::element(const char* key, std::size_t index) const {
    return RecordCheck(path_ + "." + key + "[" + std::to_string(index) + "]");
}

bool RecordCheck::adopt(const RecordCheck& nested) {
    if (fault_.empty() && !nested.ok()) {
        // Copied as it stands, because the nested path already begins with this check's path.
        fault_ = nested.fault();
    }
    return nested.ok();
}

}  // namespace fortara
