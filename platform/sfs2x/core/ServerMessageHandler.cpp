/*
 * Checks each server message against the log-in state and the joined rooms, then updates users_
 * and rooms_ and builds the event. Handle tells the kinds apart and passes log-in, join, enter and
 * leave to their own methods, which share the two managers and myUserId_. A log-in answer has to
 * come before extension responses and room events, and a room must be joined before users can
 * enter or leave it. Reset takes the state back to logged out when the connection is over.
 */
#include "sfs2x/core/ServerMessageHandler.h"

#include <boost/make_shared.hpp>
#include <utility>
#include <vector>

#include "sfs2x/core/SFSEvent.h"
#include "sfs2x/data/SFSObject.h"

namespace Sfs2X {
namespace Core {

namespace P = Protocol;

namespace {

boost::shared_ptr<BaseEvent> makeEvent(const boost::shared_ptr<std::string>& type,
                                       boost::shared_ptr<EventParams> params) {
    return boost::make_shared<SFSEvent>(type, std::move(params));
}

boost::shared_ptr<BaseEvent> errorEvent(const boost::shared_ptr<std::string>& type, std::int32_t code,
                                        const std::string& message) {
    auto params = boost::make_shared<EventParams>();
    params->Put("errorMessage", message);
    params->Put("errorCode", code);
    return makeEvent(type, params);
}

// Listeners can use "data" and "params" without a null check, because a message without an object
// yields an empty one.
boost::shared_ptr<ISFSObject> orEmpty(boost::shared_ptr<ISFSObject> object) {
    return object ? object : boost::shared_ptr<ISFSObject>(SFSObject::NewInstance());
}

}  // namespace

ServerMessageHandler::ServerMessageHandler(boost::shared_ptr<Entities::Managers::SFSUserManager> users,
                                           boost::shared_ptr<Entities::Managers::SFSRoomManager> rooms)
    : users_(std::move(users)), rooms_(std::move(rooms)) {}

bool ServerMessageHandler::Handle(P::Message&& message, boost::shared_ptr<BaseEvent>& event, std::string& reason) {
    if (auto* answer = std::get_if<P::LoginAnswerMessage>(&message)) {
        if (loggedIn_) {
            reason = "a log-in answer while logged in";
            return false;
        }
        event = onLoginAnswer(*answer);
        return true;
    }
    // The server answers a log-in or a join it refuses whatever the client's state.
    if (const auto* error = std::get_if<P::LoginErrorMessage>(&message)) {
        event = errorEvent(SFSEvent::LOGIN_ERROR, error->code, error->message);
        return true;
    }
    if (const auto* error = std::get_if<P::JoinRoomErrorMessage>(&message)) {
        event = errorEvent(SFSEvent::ROOM_JOIN_ERROR, error->code, error->message);
        return true;
    }
    if (std::holds_alternative<P::LoginMessage>(message) || std::holds_alternative<P::ExtensionRequestMessage>(message) ||
        std::holds_alternative<P::JoinRoomMessage>(message) || std::holds_alternative<P::LeaveRoomMessage>(message)) {
        reason = "a client-to-server message from the server";
        return false;
    }
    // The kinds left from here on need a logged-in client, so this check has to stay below the
    // log-in answer and the two errors.
    if (!loggedIn_) {
        reason = "a room event or extension response before log-in";
        return false;
    }
    if (auto* response = std::get_if<P::ExtensionResponseMessage>(&message)) {
        auto params = boost::make_shared<EventParams>();
        params->Put("cmd", std::move(response->command));
        params->Put("params", orEmpty(std::move(response->params)));
        // Without a sender the name is left out, not stored as 0; GetInt would read 0 for both, so
        // Holds or Contains tells them apart.
        if (response->senderId) {
            // The server's stamp of who sent a relayed command, beside what the command claims.
            params->Put("sender", *response->senderId);
        }
        event = makeEvent(SFSEvent::EXTENSION_RESPONSE, params);
        return true;
    }
    if (auto* joined = std::get_if<P::RoomJoinedMessage>(&message)) {
        event = onRoomJoined(*joined);
        return true;
    }
    // Only the two user changes may reach this point. Any other kind would make std::get throw
    // std::bad_variant_access, so a new message kind needs its own branch above.
    const bool entered = std::holds_alternative<P::UserEnteredRoomMessage>(message);
    const P::RoomUserChange& change = entered ? static_cast<const P::RoomUserChange&>(std::get<P::UserEnteredRoomMessage>(message))
                                              : static_cast<const P::RoomUserChange&>(std::get<P::UserLeftRoomMessage>(message));
    const auto room = rooms_->GetRoomById(change.roomId);
    if (!room) {
        reason = "a room event for room " + std::to_string(change.roomId) + ", which the client is not in";
        return false;
    }
    event = entered ? onUserEntered(change, room) : onUserLeft(change, room);
    return true;
}

void ServerMessageHandler::Reset() {
    // myUserId_ keeps its old value: it is read only after the log-in check in Handle, and the
    // next log-in answer sets it first.
    rooms_->Clear();
    users_->Clear();
    loggedIn_ = false;
}

boost::shared_ptr<BaseEvent> ServerMessageHandler::onLoginAnswer(P::LoginAnswerMessage& message) {
    loggedIn_ = true;
    myUserId_ = message.userId;
    auto params = boost::make_shared<EventParams>();
    params->Put("user", users_->Obtain(message.userId, message.userName));
    params->Put("data", orEmpty(std::move(message.data)));
    return makeEvent(SFSEvent::LOGIN, params);
}

boost::shared_ptr<BaseEvent> ServerMessageHandler::onRoomJoined(P::RoomJoinedMessage& message) {
    std::vector<boost::shared_ptr<Entities::User>> members;
    members.reserve(message.users.size());
    for (const auto& member : message.users) {
        members.push_back(users_->Obtain(member.id, member.name));
    }
    // Joining the room one is in answers again: the same room object, its list renewed.
    auto room = rooms_->GetRoomById(message.roomId);
    std::vector<boost::shared_ptr<Entities::User>> before;
    // For a room already joined, the message's name and capacity are not used; only its users are.
    if (room) {
        before = room->UserList();
    } else {
        room = boost::make_shared<Entities::Room>(message.roomId, message.name, message.capacity);
        rooms_->Add(room);
    }
    room->SetUsers(std::move(members));
    // Runs after SetUsers, so a user in the new list is kept. With 1, 2, 3 before and 1, 3 now,
    // only 2 can be dropped, and only if no other joined room holds it.
    for (const auto& user : before) {
        forgetIfUnseen(user->Id());
    }
    auto params = boost::make_shared<EventParams>();
    params->Put("room", room);
    return makeEvent(SFSEvent::ROOM_JOIN, params);
}

boost::shared_ptr<BaseEvent> ServerMessageHandler::onUserEntered(const P::RoomUserChange& change,
                                                                 const boost::shared_ptr<Entities::Room>& room) {
    const auto user = users_->Obtain(change.userId, change.userName);
    room->AddUser(user);
    auto params = boost::make_shared<EventParams>();
    params->Put("user", user);
    params->Put("room", room);
    return makeEvent(SFSEvent::USER_ENTER_ROOM, params);
}

boost::shared_ptr<BaseEvent> ServerMessageHandler::onUserLeft(const P::RoomUserChange& change,
                                                              const boost::shared_ptr<Entities::Room>& room) {
    // The event names the user even when the client had not heard of it.
    auto user = users_->GetUserById(change.userId);
    // This user serves the event alone and is not put into the manager.
    if (!user) {
        user = boost::make_shared<Entities::User>(change.userId, change.userName);
    }
    if (change.userId == myUserId_) {
        const auto members = room->UserList();
        // The room leaves the manager before the members are checked, since IsUserInAnyRoom would
        // otherwise still find them in it. The member list was copied first, so it is still
        // complete here.
        rooms_->Remove(room->Id());
        room->RemoveUser(myUserId_);
        for (const auto& member : members) {
            forgetIfUnseen(member->Id());
        }
    } else {
        // Removal from the room comes first for the same reason; the local pointer keeps the user
        // alive for the event after the manager drops it.
        room->RemoveUser(change.userId);
        forgetIfUnseen(change.userId);
    }
    auto params = boost::make_shared<EventParams>();
    params->Put("user", user);
    params->Put("room", room);
    return makeEvent(SFSEvent::USER_EXIT_ROOM, params);
}

void ServerMessageHandler::forgetIfUnseen(std::int32_t userId) {
    if (userId != myUserId_ && !rooms_->IsUserInAnyRoom(userId)) {
        users_->Remove(userId);
    }
}

}  // namespace Core
}  // namespace Sfs2X
