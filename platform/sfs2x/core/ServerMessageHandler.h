// Turns the server's messages of one connection into the client's events, updating the user
// and room managers first, so a listener finds them as the event describes. A message that makes
// no sense for the client's state (a room event or extension response before log-in, a second
// log-in answer, a room event for a room the client is not in, a client-to-server kind) is
// refused with the reason and changes nothing: the connection ends.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <string>

#include "sfs2x/core/BaseEvent.h"
#include "sfs2x/entities/managers/SFSRoomManager.h"
#include "sfs2x/entities/managers/SFSUserManager.h"
#include "sfs2x/protocol/Message.h"

namespace Sfs2X {
namespace Core {

class ServerMessageHandler {
public:
    ServerMessageHandler(boost::shared_ptr<Entities::Managers::SFSUserManager> users,
                         boost::shared_ptr<Entities::Managers::SFSRoomManager> rooms);

    // The event the message brings; false with the reason when it is refused.
    bool Handle(Protocol::Message&& message, boost::shared_ptr<BaseEvent>& event, std::string& reason);
    // The connection ended: no rooms, no users, logged out.
    void Reset();

    bool IsLoggedIn() const { return loggedIn_; }

private:
    boost::shared_ptr<BaseEvent> onLoginAnswer(Protocol::LoginAnswerMessage& message);
    boost::shared_ptr<BaseEvent> onRoomJoined(Protocol::RoomJoinedMessage& message);
    boost::shared_ptr<BaseEvent> onUserEntered(const Protocol::RoomUserChange& change,
                                               const boost::shared_ptr<Entities::Room>& room);
    boost::shared_ptr<BaseEvent> onUserLeft(const Protocol::RoomUserChange& change,
                                            const boost::shared_ptr<Entities::Room>& room);
    // Drops the user from the user manager once no joined room holds it, the local user aside.
    void forgetIfUnseen(std::int32_t userId);

    boost::shared_ptr<Entities::Managers::SFSUserManager> users_;
    boost::shared_ptr<Entities::Managers::SFSRoomManager> rooms_;
    bool loggedIn_ = false;
    std::int32_t myUserId_ = 0;
};

}  // namespace Core
}  // namespace Sfs2X
