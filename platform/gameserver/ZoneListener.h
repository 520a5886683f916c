// What the zone tells an extension besides its commands: log-ins, room changes, departures
// and relayed in-match commands, each after the fact, on the network thread. The lobby
// keeps its per-room and per-user state in step through these. Every call has the default
// of doing nothing; an exception a listener throws is logged and the server goes on.
#pragma once

#include <cstdint>

#include "gameserver/ServerContext.h"

namespace gameserver {

class ZoneListener {
public:
    virtual ~ZoneListener() = default;

    // The user has logged in and has had its answer.
    virtual void onUserLoggedIn(ServerContext& /*server*/, std::int32_t /*userId*/) {}
    // The user is in the room, it has had its answer and the others have been told.
    virtual void onUserJoinedRoom(ServerContext& /*server*/, std::int32_t /*userId*/, std::int32_t /*roomId*/) {}
    // The user is out of the room, whatever took it out (a leave, a join elsewhere, a lost
    // connection); everyone has been told. The room is gone already when it was its last user.
    virtual void onUserLeftRoom(ServerContext& /*server*/, std::int32_t /*userId*/, std::int32_t /*roomId*/) {}
    // The room has gone: its last user left, or nobody joined it in time.
    virtual void onRoomClosed(ServerContext& /*server*/, std::int32_t /*roomId*/) {}
    // The user's session ends (its connection closed); it has left its room already and is
    // still listed during the call, for the last time.
    virtual void onUserGone(ServerContext& /*server*/, std::int32_t /*userId*/) {}
    // An in-match command has been relayed to the sender's room.
    virtual void onRelayed(ServerContext& /*server*/, std::int32_t /*senderId*/, std::int32_t /*roomId*/,
                           const RecordedRequest& /*request*/) {}
};

}  // namespace gameserver
