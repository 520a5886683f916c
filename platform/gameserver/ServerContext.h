// What the server offers its extension command handlers: users and rooms as the server sees
// them (copies, safe to keep), rooms to make, commands to send. Used on the network thread
// only, from inside a handler; GameServer's test controls give the same views to tests.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "sfs2x/data/ISFSObject.h"

namespace gameserver {

struct UserView {
    std::int32_t id = 0;  // the server user id, 1 to 10000
    std::string uid;      // the social uid, or "guest-..." for a guest
    std::string name;
    // The player's availability as the lobby last set it (0 offline, 1 idle, 2 in a match);
    // 1 at log-in.
    std::int32_t state = 1;
    std::int32_t roomId = 0;  // 0: in no room
    // Rises with every log-in: sorting by it gives the log-in order.
    std::uint64_t loginSerial = 0;
};

struct RoomView {
    std::int32_t id = 0;
    std::string name;
    std::int32_t capacity = 0;
    std::vector<std::int32_t> userIds;  // in the order they joined
};

// One extension request as the server received it.
struct RecordedRequest {
    std::string command;
    boost::shared_ptr<Sfs2X::ISFSObject> params;  // never null
    std::optional<std::int32_t> roomId;           // the room the request named, if any
};

// The last zone log-in as the server received it, for tests. The social token is not kept:
// only whether one came.
struct LoginRecord {
    std::string zone;
    std::string userName;                         // what the client sent; the server ignores it
    boost::shared_ptr<Sfs2X::ISFSObject> params;  // the log-in parameters without "key_token"
    bool hadToken = false;                        // "key_token" was a non-empty text
};

class ServerContext {
public:
    virtual ~ServerContext() = default;

    // users and rooms
    virtual std::optional<UserView> user(std::int32_t userId) const = 0;
    virtual std::optional<UserView> userByUid(const std::string& uid) const = 0;
    virtual std::vector<UserView> users() const = 0;  // by server id
    virtual std::optional<RoomView> room(std::int32_t roomId) const = 0;
    virtual std::vector<RoomView> rooms() const = 0;  // by room id

    // A new, empty room of two places. An empty name becomes "room-<id>". It goes 60 s after
    // creation if nobody joins it.
    virtual std::int32_t createRoom(const std::string& name) = 0;
    // From now on only the admitted users may join the room (those in it stay); called again,
    // the new list replaces the old. False for no such room.
    virtual bool restrictRoom(std::int32_t roomId, const std::vector<std::int32_t>& admitted) = 0;
    // False for no such user.
    virtual bool setUserState(std::int32_t userId, std::int32_t state) = 0;

    // Sends an extension response (command and parameters; null sends an empty object).
    // False when there is no such user or the message cannot be encoded.
    virtual bool send(std::int32_t userId, const std::string& command,
                      boost::shared_ptr<Sfs2X::ISFSObject> params) = 0;
    // The same to every user of the room, in the order they joined; false for no such room or
    // when the message cannot be encoded.
    virtual bool sendToRoom(std::int32_t roomId, const std::string& command,
                            boost::shared_ptr<Sfs2X::ISFSObject> params) = 0;

    virtual double wallSeconds() const = 0;
    virtual double monotonicSeconds() const = 0;
    // One line in the server's log.
    virtual void log(const std::string& line) const = 0;
};

// An extension command's handler: the sender's server id and its request.
using CommandHandler = std::function<void(ServerContext& server, std::int32_t senderId, const RecordedRequest& request)>;

}  // namespace gameserver
