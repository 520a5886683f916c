// The messages between the game-server client and the server, one per frame. Each kind has
// its own record; Message holds any one of them. Their envelope keys: README.md.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "sfs2x/data/ISFSObject.h"

namespace Sfs2X {
namespace Protocol {

// The envelope's "kind" values. Client to server below 100, server to client from 101.
enum class MessageKind : std::int32_t {
    Login = 1,
    ExtensionRequest = 2,
    JoinRoom = 3,
    LeaveRoom = 4,
    LoginAnswer = 101,
    LoginError = 102,
    ExtensionResponse = 103,
    RoomJoined = 104,
    JoinRoomError = 105,
    UserEnteredRoom = 106,
    UserLeftRoom = 107,
};

// client to server

// Zone log-in. The password and the parameter object (which carries the social token) are
// secrets: never log or dump this message.
struct LoginMessage {
    std::string zone;
    std::string userName;
    std::string password;
    boost::shared_ptr<ISFSObject> params;  // null travels as an empty object
};

struct ExtensionRequestMessage {
    std::string command;
    boost::shared_ptr<ISFSObject> params;  // null travels as an empty object
    std::optional<std::int32_t> roomId;    // none: for the zone's extension
};

struct JoinRoomMessage {
    std::int32_t roomId = 0;
};

struct LeaveRoomMessage {
    std::int32_t roomId = 0;
};

// server to client

struct LoginAnswerMessage {
    std::int32_t userId = 0;  // the server user id
    std::string userName;
    boost::shared_ptr<ISFSObject> data;  // what the zone's log-in handler returns
};

struct LoginErrorMessage {
    std::int32_t code = 0;
    std::string message;
};

struct ExtensionResponseMessage {
    std::string command;
    boost::shared_ptr<ISFSObject> params;
    // The server user id of the peer whose command the server relays; none for the server's
    // own answers. Put by the server from the connection it came on, never by the sender.
    std::optional<std::int32_t> senderId;
};

struct RoomUser {
    std::int32_t id = 0;
    std::string name;
};

struct RoomJoinedMessage {
    std::int32_t roomId = 0;
    std::string name;
    std::int32_t capacity = 0;
    std::vector<RoomUser> users;  // everyone in the room, the joining user included
};

struct JoinRoomErrorMessage {
    std::int32_t code = 0;
    std::string message;
};

// A user entering or leaving a room the receiver is in.
struct RoomUserChange {
    std::int32_t roomId = 0;
    std::int32_t userId = 0;
    std::string userName;
};
struct UserEnteredRoomMessage : RoomUserChange {};
struct UserLeftRoomMessage : RoomUserChange {};

// Alternatives in the order of MessageKind.
using Message = std::variant<LoginMessage, ExtensionRequestMessage, JoinRoomMessage, LeaveRoomMessage,
                             LoginAnswerMessage, LoginErrorMessage, ExtensionResponseMessage, RoomJoinedMessage,
                             JoinRoomErrorMessage, UserEnteredRoomMessage, UserLeftRoomMessage>;

}  // namespace Protocol
}  // namespace Sfs2X
