/*
 * Reads typed fields out of a message into the caller's variables and leaves a variable as it was
 * when its field is refused. The ranged and heading reads call the plain read of their type on a
 * local first, and every refusal goes through one method that keeps the first key and reason. A
 * failure does not stop later reads, which may still set their outputs, so the caller has to ask
 * ok() before using what was read.
 */
#include "sprites/online/CommandFields.h"

#include <cmath>
#include <string>
#include <utility>

namespace fortara {

bool CommandFields::readInt(const char* key, std::int32_t& out) {
    // The type must match exactly: a number stored as another type is refused, not converted.
    // ContainsKey only chooses the wording.
    if (params_.GetType(key) != Sfs2X::SFSDataType::Int) {
        return fail(key, params_.ContainsKey(key) ? "is not an Int" : "is missing");
    }
    out = params_.GetInt(key);
    return true;
}

bool CommandFields::readBool(const char* key, bool& out) {
    if (params_.GetType(key) != Sfs2X::SFSDataType::Bool) {
        return fail(key, params_.ContainsKey(key) ? "is not a Bool" : "is missing");
    }
    out = params_.GetBool(key);
    return true;
}

bool CommandFields::readInt(const char* key, std::int32_t& out, std::int32_t low, std::int32_t high) {
    // A local takes the value, so one out of range never reaches `out`.
    std::int32_t value = 0;
    if (!readInt(key, value)) {
        return false;
    }
    if (value < low || value > high) {
        return fail(key, std::to_string(value) + " is outside " + std::to_string(low) + " to " + std::to_string(high));
    }
    out = value;
    return true;
}

bool CommandFields::readFloat(const char* key, float& out) {
    if (params_.GetType(key) != Sfs2X::SFSDataType::Float) {
        return fail(key, params_.ContainsKey(key) ? "is not a Float" : "is missing");
    }
    const float value = params_.GetFloat(key);
    // The ranged read relies on this: NaN compares false with both bounds and would otherwise pass
    // as in range.
    if (!std::isfinite(value)) {
        return fail(key, "is not finite");
    }
    out = value;
    return true;
}

bool CommandFields::readFloat(const char* key, float& out, float low, float high) {
    float value = 0.f;
    if (!readFloat(key, value)) {
        return false;
    }
    if (value < low || value > high) {
        return fail(key, std::to_string(value) + " is outside " + std::to_string(low) + " to " + std::to_string(high));
    }
    out = value;
    return true;
}

bool CommandFields::readDirection(const char* key, std::int32_t& out, bool noneAllowed) {
    std::int32_t value = 0;
    if (!readInt(key, value)) {
        return false;
    }
    // With noneAllowed both 3 and 255 pass and 4 fails; without it 255 fails too.
    if (!((value >= 0 && value <= 3) || (noneAllowed && value == 255))) {
        return fail(key, std::to_string(value) + " is no heading");
    }
    out = value;
    return true;
}

bool CommandFields::check(bool ok, const char* key, const char* reason) {
    return ok || fail(key, reason);
}

bool CommandFields::fail(const char* key, std::string reason) {
    // An empty failedKey_ stands for "no failure", so keys must not be empty. Later failures are
    // dropped but still answer false.
    if (failedKey_.empty()) {
        failedKey_ = key;
        reason_ = std::move(reason);
    }
    return false;
}

}  // namespace fortara
