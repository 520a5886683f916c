// Rules for the identities the server hands out: social uids (from the verifier), guest uids
// ("guest-" and the id it named, or "guest:" and a random part for one that named none, so a
// guest can never hold a social uid nor a named guest a fresh one's) and display names. Every uid
// and name ends up in log lines, so none may hold a line break or other control character.
#pragma once

#include <string>

namespace gameserver {

class Identity {
public:
    // Longest social uid accepted: real social ids are under 20 digits.
    static constexpr std::size_t kMaxSocialUidLength = 32;
    // Longest guest id a client may name: room for a device id or a UUID.
    static constexpr std::size_t kMaxGuestIdLength = 64;
    // Longest display name, in bytes of UTF-8: a long name in any script.
    static constexpr std::size_t kMaxNameBytes = 128;

    // 1 to kMaxSocialUidLength decimal digits.
    static bool isSocialUid(const std::string& uid);
    // 1 to kMaxGuestIdLength letters, digits, '-' and '_'.
    static bool isValidGuestId(const std::string& id);
    // 1 to kMaxNameBytes bytes, no control character.
    static bool isValidName(const std::string& name);

    static std::string guestUid(const std::string& id) { return "guest-" + id; }
    // A guest who named no id: ':' is no guest id's character, so no log-in can name it.
    static std::string freshGuestUid(const std::string& randomPart) { return "guest:" + randomPart; }
    static bool isFreshGuestUid(const std::string& uid) { return uid.rfind("guest:", 0) == 0; }
    static std::string guestName(const std::string& id) { return "Guest " + id; }
};

}  // namespace gameserver
