// Strict reads of a partner's in-match message: each read answers whether the key holds a
// value of the expected type (and, for the checked reads, in range), and the first failure is
// kept, so a handler reads every field, then refuses the whole message naming that key.
// Nothing is converted before it has been checked. Engine thread only.
#pragma once

#include <cstdint>
#include <string>

#include "sfs2x/data/ISFSObject.h"

namespace fortara {

class CommandFields {
public:
    explicit CommandFields(const Sfs2X::ISFSObject& params) : params_(params) {}

    // `out` is set only when the key holds that type.
    bool readInt(const char* key, std::int32_t& out);
    bool readBool(const char* key, bool& out);
    // An Int within [low, high].
    bool readInt(const char* key, std::int32_t& out, std::int32_t low, std::int32_t high);
    // A finite Float.
    bool readFloat(const char* key, float& out);
    // A finite Float within [low, high].
    bool readFloat(const char* key, float& out, float low, float high);
    // A heading (an Int 0 to 3), or also 255 (none) when `noneAllowed`.
    bool readDirection(const char* key, std::int32_t& out, bool noneAllowed);
    // Records a failure of the caller's own check on a key already read.
    bool check(bool ok, const char* key, const char* reason);

    bool ok() const { return failedKey_.empty(); }
    const std::string& failedKey() const { return failedKey_; }
    const std::string& reason() const { return reason_; }

private:
    bool fail(const char* key, std::string reason);

    const Sfs2X::ISFSObject& params_;
    std::string failedKey_;
    std::string reason_;
};

}  // namespace fortara
