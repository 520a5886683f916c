// Strict reads of one record field from a partner's parameter object. The records read here
// come from the other client through the server, so a key that is missing or holds another
// type refuses the whole record: one warning line naming the key and the caller, and nothing
// is read.
#pragma once

#include <cstdint>
#include <string>

#include "sfs2x/data/ISFSObject.h"

namespace fortara {
namespace online_fields {

// True with `out` set when `key` holds a UtfString; otherwise one warning line, `out` untouched.
bool readUtfString(const Sfs2X::ISFSObject& object, const char* key, std::string& out, const char* caller);
// True with `out` set when `key` holds an Int; otherwise one warning line, `out` untouched.
bool readInt(const Sfs2X::ISFSObject& object, const char* key, std::int32_t& out, const char* caller);

}  // namespace online_fields
}  // namespace fortara
