/*
 * Checks identities byte by byte against fixed ASCII ranges, whatever the locale. Each check
 * refuses the empty string first, because all_of and none_of are true for an empty range.
 */
#include "gameserver/zone/Identity.h"

#include <algorithm>

namespace gameserver {

bool Identity::isSocialUid(const std::string& uid) {
    return !uid.empty() && uid.size() <= kMaxSocialUidLength &&
           std::all_of(uid.begin(), uid.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool Identity::isValidGuestId(const std::string& id) {
    return !id.empty() && id.size() <= kMaxGuestIdLength && std::all_of(id.begin(), id.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' ||
                      c == '_';
           });
}

bool Identity::isValidName(const std::string& name) {
    return !name.empty() && name.size() <= kMaxNameBytes && std::none_of(name.begin(), name.end(), [](char c) {
               // Unsigned, so the bytes of a multi-byte UTF-8 character (0x80 and up) do not count
               // as below 0x20.
               const auto byte = static_cast<unsigned char>(c);
               return byte < 0x20 || byte == 0x7f;
           });
}

}  // namespace gameserver
