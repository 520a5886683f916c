// The "code" of the server's log-in and join-room errors (README.md lists them with their
// messages). The clients show a refusal as a refusal; the code is for logs and tests.
#pragma once

#include <cstdint>

namespace gameserver {

enum class LoginErrorCode : std::int32_t {
    UnknownZone = 1,      // a zone other than "Tank"
    BadToken = 2,         // an empty or unknown social token
    AlreadyLoggedIn = 3,  // a second log-in on one connection
    BadGuestId = 4,       // a "ky_guest_id" the server cannot use as an id
    ServerFull = 5,       // every server user id is taken
};

enum class JoinErrorCode : std::int32_t {
    NotLoggedIn = 10,
    NoSuchRoom = 11,
    RoomFull = 12,
    NotInvited = 13,  // a room made for an invitation, and the joiner is not its guest
};

}  // namespace gameserver
