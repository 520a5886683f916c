// Another player beside the game under test: a client stand-in on the test's game server,
// logged in as a guest of a given id, that records every event it receives. The test pumps it
// (pump, on the test's thread, between the game's frames); it sets its availability
// ("cmd_u_s"), answers an invitation (an accept joins the invitation's room first and is sent
// once the join is answered, as the game's guest side does), and can be dropped.
#pragma once

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "constants/UserState.h"
#include "online/UserInfo.h"
#include "sfs2x/SmartFox.h"
#include "sfs2x/core/SFSEvent.h"
#include "sfs2x/data/SFSObject.h"
#include "sfs2x/entities/User.h"
#include "sfs2x/requests/ExtensionRequest.h"
#include "sfs2x/requests/JoinRoomRequest.h"
#include "sfs2x/requests/LeaveRoomRequest.h"
#include "sfs2x/requests/LoginRequest.h"
#include "sfs2x/util/DelegateOneArgument.h"

namespace fortara_test {

class ClientPeer {
public:
    using Params = boost::shared_ptr<Sfs2X::ISFSObject>;
    using Event = boost::shared_ptr<Sfs2X::Core::BaseEvent>;

    // Connects to the server on loopback; log in once the connection is answered.
    ClientPeer(std::string guestId, std::uint16_t port) : guestId_(std::move(guestId)) {
        client_->ThreadSafeMode(true);
        using Sfs2X::Core::SFSEvent;
        for (const auto& type : {SFSEvent::CONNECTION, SFSEvent::CONNECTION_LOST, SFSEvent::LOGIN,
                                 SFSEvent::LOGIN_ERROR, SFSEvent::EXTENSION_RESPONSE, SFSEvent::ROOM_JOIN,
                                 SFSEvent::ROOM_JOIN_ERROR, SFSEvent::USER_EXIT_ROOM}) {
            client_->AddEventListener(type, boost::make_shared<Sfs2X::Util::EventListenerDelegate>(
                                                &ClientPeer::onEvent,
                                                reinterpret_cast<Sfs2X::Util::EventListenerDelegate::Context>(this)));
        }
        client_->Connect("127.0.0.1", port);
    }
    ~ClientPeer() {
        client_->RemoveAllEventListeners();
        client_->Disconnect();
    }
    ClientPeer(const ClientPeer&) = delete;
    ClientPeer& operator=(const ClientPeer&) = delete;

    // Hands the client's queued events to the recorder.
    void pump() { client_->ProcessEvents(); }

    bool connected() const { return count(Sfs2X::Core::SFSEvent::CONNECTION) > 0; }
    void logIn() {
        auto params = Sfs2X::SFSObject::NewInstance();
        params->PutUtfString("key_type", "guest");
        params->PutUtfString("ky_guest_id", guestId_);
        client_->Send(boost::make_shared<Sfs2X::Requests::LoginRequest>("", "", "Tank", params));
    }
    bool loggedIn() const { return me_ != nullptr; }
    // The server's id of this user, 0 before the log-in.
    std::int32_t serverId() const { return me_ ? me_->Id() : 0; }
    // The player as the server answered the log-in (its uid and name).
    fortara::UserInfo record() const { return fortara::UserInfo(name_, uid_); }

    void send(const std::string& command, Params params = Sfs2X::SFSObject::NewInstance()) {
        client_->Send(boost::make_shared<Sfs2X::Requests::ExtensionRequest>(command, params));
    }
    void setUserState(fortara::UserState state) {
        auto params = Sfs2X::SFSObject::NewInstance();
        params->PutInt("k_v", static_cast<std::int32_t>(state));
        send("cmd_u_s", params);
    }

    // invitations

    // The parameters of the last "cmd_ivt" received, or null.
    Params lastInvitation() const {
        const auto all = received("cmd_ivt");
        return all.empty() ? nullptr : all.back();
    }
    // Joins the invitation's room; "cmd_accept_ivt" goes out when the join is answered.
    void accept(const Params& invitation) {
        const auto game = invitation->GetSFSObject("k_g_info");
        acceptOnJoin_ = answerOf(invitation);
        client_->Send(boost::make_shared<Sfs2X::Requests::JoinRoomRequest>(game->GetInt("key_room_id")));
    }
    void refuse(const Params& invitation) { send("cmd_refuse_ivt", answerOf(invitation)); }

    // Gone as a closed connection.
    void drop() {
        client_->RemoveAllEventListeners();
        client_->Disconnect();
    }

    // what it heard

    const std::vector<Event>& events() const { return events_; }
    // The parameters of each extension response of the command, oldest first.
    std::vector<Params> received(const std::string& command) const {
        std::vector<Params> found;
        for (const auto& event : events_) {
            if (*event->Type() == *Sfs2X::Core::SFSEvent::EXTENSION_RESPONSE &&
                event->Params()->GetString("cmd") == command) {
                found.push_back(event->Params()->GetSFSObject("params"));
            }
        }
        return found;
    }
    std::size_t count(const boost::shared_ptr<std::string>& type) const {
        std::size_t n = 0;
        for (const auto& event : events_) {
            n += *event->Type() == *type ? 1 : 0;
        }
        return n;
    }
    // The room the client stands in, or null.
    boost::shared_ptr<Sfs2X::Entities::Room> room(std::int32_t roomId) const {
        return client_->RoomManager()->GetRoomById(roomId);
    }
    const boost::shared_ptr<Sfs2X::SmartFox>& client() const { return client_; }

private:
    static Params answerOf(const Params& invitation) {
        auto answer = Sfs2X::SFSObject::NewInstance();
        answer->PutSFSObject("k_g_info", invitation->GetSFSObject("k_g_info"));
        answer->PutSFSObject("ivt_receipt", invitation->GetSFSObject("ivt_receipt"));
        answer->PutSFSObject("ivt_sender", invitation->GetSFSObject("ivt_sender"));
        return answer;
    }

    static void onEvent(Sfs2X::Util::EventListenerDelegate::Context context, Event event) {
        auto* peer = reinterpret_cast<ClientPeer*>(context);
        peer->events_.push_back(event);
        const auto& type = *event->Type();
        if (type == *Sfs2X::Core::SFSEvent::LOGIN) {
            peer->me_ = event->Params()->GetUser("user");
            if (const auto data = event->Params()->GetSFSObject("data")) {
                peer->name_ = data->GetUtfString("key_user_name");
                peer->uid_ = data->GetUtfString("key_user_uid");
            }
        } else if (type == *Sfs2X::Core::SFSEvent::ROOM_JOIN && peer->acceptOnJoin_) {
            peer->send("cmd_accept_ivt", peer->acceptOnJoin_);
            peer->acceptOnJoin_.reset();
        }
    }

    std::string guestId_;
    boost::shared_ptr<Sfs2X::SmartFox> client_ = boost::make_shared<Sfs2X::SmartFox>(false);
    std::vector<Event> events_;
    boost::shared_ptr<Sfs2X::Entities::User> me_;
    std::string name_;
    std::string uid_;
    Params acceptOnJoin_;
};

}  // namespace fortara_test
