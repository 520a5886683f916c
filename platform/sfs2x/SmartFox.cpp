/*
 * Passes work from the calling thread to a network thread by posting handlers to one io_context,
 * and takes results back through a shared event queue that ProcessEvents empties. Each accepted
 * Connect makes a new session, while the managers, queue and thread carry over. Send encodes on
 * the calling thread, then posts the frame or, under the test controls, records it. Posted
 * handlers hold their own session pointer, so replacing session_ does not redirect them.
 */
#include "sfs2x/SmartFox.h"

#include <boost/asio/post.hpp>
#include <boost/make_shared.hpp>
#include <utility>
#include <variant>
#include <vector>

#include "sfs2x/data/SFSObject.h"
#include "sfs2x/protocol/FrameCodec.h"
#include "sfs2x/util/ClientTestControl.h"

namespace Sfs2X {

namespace asio = boost::asio;

SmartFox::SmartFox(bool debug)
    : log_(debug),
      users_(boost::make_shared<Entities::Managers::SFSUserManager>()),
      rooms_(boost::make_shared<Entities::Managers::SFSRoomManager>()),
      queue_(std::make_shared<Core::EventQueue>()),
      dispatcher_(log_) {}

SmartFox::~SmartFox() { stopNetworkThread(); }

void SmartFox::ThreadSafeMode(bool enabled) {
    if (!enabled) {
        log_.error("ThreadSafeMode(false) is not supported: events are always queued for ProcessEvents");
    }
}

void SmartFox::Connect(const std::string& host, std::uint16_t port) {
    // IsActive is broader than IsConnected: it also covers an attempt still under way, so a second
    // Connect cannot replace a session in use.
    if (session_ && session_->IsActive()) {
        log_.warn("Connect ignored: a connection attempt is running or the client is connected");
        return;
    }
    std::string targetHost = host;
    std::uint16_t targetPort = port;
    if (const auto endpoint = Util::ClientTestControl::EndpointOverride()) {
        targetHost = endpoint->host;
        targetPort = endpoint->port;
    }
    log_.debug("connecting to " + targetHost + ":" + std::to_string(targetPort));
    startNetworkThread();
    session_ = std::make_shared<Core::Session>(io_, queue_, Core::ServerMessageHandler(users_, rooms_), log_);
    asio::post(io_, [session = session_, targetHost, targetPort] { session->Start(targetHost, targetPort); });
}

void SmartFox::Disconnect() {
    if (session_ && session_->IsActive()) {
        // Close is posted so that it runs on the network thread; it may not have run yet when
        // Disconnect returns.
        asio::post(io_, [session = session_] { session->Close(Core::Session::kReasonManual); });
    }
}

bool SmartFox::IsConnected() const { return session_ && session_->GetState() == Core::Session::State::Connected; }

void SmartFox::AddEventListener(boost::shared_ptr<std::string> eventType,
                                boost::shared_ptr<Util::EventListenerDelegate> listener) {
    if (!eventType) {
        log_.warn("a listener without an event type is ignored");
        return;
    }
    // A null listener stays out of the list of added types but is still handed to the dispatcher.
    if (listener) {
        addedListenerTypes_.push_back(*eventType);
    }
    dispatcher_.Add(*eventType, std::move(listener));
}

void SmartFox::RemoveEventListener(boost::shared_ptr<std::string> eventType,
                                   boost::shared_ptr<Util::EventListenerDelegate> listener) {
    if (eventType && listener) {
        dispatcher_.Remove(*eventType, *listener);
    }
}

void SmartFox::RemoveAllEventListeners() { dispatcher_.RemoveAll(); }

void SmartFox::ProcessEvents() {
    if (dispatching_) {
        return;
    }
    // Declared first, released last: a listener may drop its owner's reference to this client.
    const auto self = weak_from_this().lock();
    dispatching_ = true;
    // The batch is taken whole, so events queued while listeners run wait for the next call.
    auto events = queue_->TakeAll();
    for (const auto& event : events) {
        dispatcher_.Dispatch(event);
    }
    dispatching_ = false;
}

void SmartFox::Send(boost::shared_ptr<Requests::IRequest> request) {
    if (!request) {
        log_.warn("Send without a request is ignored");
        return;
    }
    const bool recording = Util::ClientTestControl::IsRecording();
    // Recording is tested first, so requests can be captured with no connection at all.
    if (!recording && !IsConnected()) {
        log_.debug(std::string("a ") + request->Name() + " request is dropped: not connected");
        return;
    }
    Protocol::Message message;
    std::string reason;
    auto frame = std::make_shared<std::vector<std::uint8_t>>();
    // Encoding here fixes the content: changing the request after Send returns does not alter the
    // frame. The two steps share reason, and a failed ToMessage skips Encode.
    if (!request->ToMessage(message, reason) || !Protocol::FrameCodec::Encode(message, *frame, reason)) {
        log_.error(std::string("a ") + request->Name() + " request cannot be sent: " + reason);
        return;
    }
    if (recording) {
        // Kept as it would arrive: decoding the frame copies the parameters as they are now.
        Protocol::Message sent;
        if (Protocol::FrameCodec::Decode(frame->data(), frame->size(), sent, reason)) {
            record(sent);
        }
        return;
    }
    // One thread runs the handlers in posting order, which keeps frames in Send order. The lambda
    // is mutable so that it can move its captured frame out.
    asio::post(io_, [session = session_, frame = Core::Session::Frame(std::move(frame))]() mutable {
        session->Write(std::move(frame));
    });
}

void SmartFox::record(const Protocol::Message& message) {
    using Type = Util::RecordedRequest::Type;
    Util::RecordedRequest recorded;
    if (const auto* login = std::get_if<Protocol::LoginMessage>(&message)) {
        // A login puts its zone where an extension puts its command, and has no room id. A join of
        // room 5 becomes JoinRoom, an empty string, empty parameters and 5.
        recorded = {Type::Login, login->zone, login->params, std::nullopt};
    } else if (const auto* extension = std::get_if<Protocol::ExtensionRequestMessage>(&message)) {
        recorded = {Type::Extension, extension->command, extension->params, extension->roomId};
    } else if (const auto* join = std::get_if<Protocol::JoinRoomMessage>(&message)) {
        recorded = {Type::JoinRoom, {}, SFSObject::NewInstance(), join->roomId};
    } else if (const auto* leave = std::get_if<Protocol::LeaveRoomMessage>(&message)) {
        recorded = {Type::LeaveRoom, {}, SFSObject::NewInstance(), leave->roomId};
    } else {
        // Other message kinds leave no record.
        return;
    }
    Util::ClientTestControl::Record(std::move(recorded));
}

void SmartFox::startNetworkThread() {
    // The thread stays joinable until the destructor joins it, so reconnecting reuses it.
    if (thread_.joinable()) {
        return;
    }
    // The guard must exist before run() starts: with no work pending, run() would return and the
    // thread would end, yet still be joinable and so never restarted.
    work_.emplace(asio::make_work_guard(io_));
    thread_ = std::thread([this] { io_.run(); });
}

void SmartFox::stopNetworkThread() {
    // Without an accepted Connect there is no thread to stop.
    if (!thread_.joinable()) {
        return;
    }
    // The close runs before the stop: the server sees the client go at once.
    asio::post(io_, [this, session = session_] {
        if (session) {
            session->Close(Core::Session::kReasonManual);
        }
        // Ends run() even if the session still has operations pending.
        io_.stop();
    });
    work_.reset();
    // Capturing this in the handlers is sound because the join finishes before any member is
    // destroyed.
    thread_.join();
}

}  // namespace Sfs2X
