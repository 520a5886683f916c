// The client's events and their type texts. Listeners are looked up by the text, not by the
// pointer, so a new shared copy of a type text names the same listeners.
//
// Parameters by type:
//   CONNECTION          "success" (Bool)
//   CONNECTION_LOST     "reason" (text: "manual", "bad frame", "connection closed")
//   LOGIN               "user" (User: the local user), "data" (SFSObject: the zone's answer)
//   LOGIN_ERROR         "errorMessage" (text), "errorCode" (Int)
//   EXTENSION_RESPONSE  "cmd" (text), "params" (SFSObject, never null), and for a command the
//                       server relays from the partner, "sender" (Int: the server user id of
//                       the connection it came on; a claimed player id that differs is forged)
//   ROOM_JOIN           "room" (Room)
//   ROOM_JOIN_ERROR     "errorMessage" (text), "errorCode" (Int)
//   USER_ENTER_ROOM     "user" (User), "room" (Room)
//   USER_EXIT_ROOM      "user" (User), "room" (Room)
#pragma once

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>
#include <string>

#include "sfs2x/core/BaseEvent.h"

namespace Sfs2X {
namespace Core {

class SFSEvent : public BaseEvent {
public:
    using BaseEvent::BaseEvent;

    // The outcome of Connect, one per attempt.
    static inline const boost::shared_ptr<std::string> CONNECTION = boost::make_shared<std::string>("connection");
    // The connection's last event, once.
    static inline const boost::shared_ptr<std::string> CONNECTION_LOST =
        boost::make_shared<std::string>("connectionLost");
    static inline const boost::shared_ptr<std::string> LOGIN = boost::make_shared<std::string>("login");
    static inline const boost::shared_ptr<std::string> LOGIN_ERROR = boost::make_shared<std::string>("loginError");
    static inline const boost::shared_ptr<std::string> EXTENSION_RESPONSE =
        boost::make_shared<std::string>("extensionResponse");
    static inline const boost::shared_ptr<std::string> ROOM_JOIN = boost::make_shared<std::string>("roomJoin");
    static inline const boost::shared_ptr<std::string> ROOM_JOIN_ERROR =
        boost::make_shared<std::string>("roomJoinError");
    static inline const boost::shared_ptr<std::string> USER_ENTER_ROOM =
        boost::make_shared<std::string>("userEnterRoom");
    static inline const boost::shared_ptr<std::string> USER_EXIT_ROOM =
        boost::make_shared<std::string>("userExitRoom");
};

}  // namespace Core
}  // namespace Sfs2X
