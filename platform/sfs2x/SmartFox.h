// The game-server client: one connection to the server, its requests and its events.
//
// Threads: the network work runs on the client's own thread, started by the first Connect.
// That thread decodes what arrives, updates the user and room managers and queues the events;
// ProcessEvents dispatches them on the calling thread (the engine thread), which is the only
// thread that calls the client. The network thread never holds the client itself, so the
// client is always destroyed by its owner's thread; destruction disconnects and joins the
// network thread.
//
// Held in boost::shared_ptr. A listener may release the client's last outside reference:
// ProcessEvents keeps the client alive until it returns.
#pragma once

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "sfs2x/core/BaseEvent.h"
#include "sfs2x/core/EventDispatcher.h"
#include "sfs2x/core/EventQueue.h"
#include "sfs2x/core/SFSEvent.h"
#include "sfs2x/core/Session.h"
#include "sfs2x/entities/managers/SFSRoomManager.h"
#include "sfs2x/entities/managers/SFSUserManager.h"
#include "sfs2x/requests/IRequest.h"
#include "sfs2x/util/ClientLog.h"
#include "sfs2x/util/ClientTestControl.h"
#include "sfs2x/util/DelegateOneArgument.h"

namespace Sfs2X {

class SmartFox : public boost::enable_shared_from_this<SmartFox> {
public:
    // debug: whether the client writes its debug lines; warnings and errors are always written.
    explicit SmartFox(bool debug = false);
    ~SmartFox();
    SmartFox(const SmartFox&) = delete;
    SmartFox& operator=(const SmartFox&) = delete;

    // Events are always queued for ProcessEvents: true is the only mode; false is refused
    // with an error line.
    void ThreadSafeMode(bool enabled);

    // connection
    // Starts an attempt to reach the server (the test controls' endpoint override, if any,
    // in place of host and port). Its outcome is one CONNECTION event ("success"); an attempt
    // gives up after Session::kConnectTimeout. Ignored, with a warning, while an attempt runs
    // or the client is connected.
    void Connect(const std::string& host, std::uint16_t port);
    // Ends the attempt (CONNECTION false) or the connection (CONNECTION_LOST "manual").
    void Disconnect();
    bool IsConnected() const;

    // listeners
    void AddEventListener(boost::shared_ptr<std::string> eventType,
                          boost::shared_ptr<Util::EventListenerDelegate> listener);
    // Removes the listener equal to the given one (same function and context).
    void RemoveEventListener(boost::shared_ptr<std::string> eventType,
                             boost::shared_ptr<Util::EventListenerDelegate> listener);
    void RemoveAllEventListeners();
    // The event types of the AddEventListener calls so far that named a type and a listener,
    // in call order: for tests and diagnostics.
    const std::vector<std::string>& AddedListenerTypes() const { return addedListenerTypes_; }
    // Dispatches, in arrival order, the events queued when the call began. A call from inside
    // a listener returns at once: the running pump goes on.
    void ProcessEvents();

    // Sends the request on the connection, after every request sent before it. Dropped while
    // not connected; kept instead of sent while the test controls record.
    void Send(boost::shared_ptr<Requests::IRequest> request);

    // Events queued and not yet dispatched, for tests and diagnostics.
    std::size_t QueuedEventCount() const { return queue_->Size(); }

    // managers
    boost::shared_ptr<Entities::Managers::SFSUserManager> UserManager() const { return users_; }
    boost::shared_ptr<Entities::Managers::SFSRoomManager> RoomManager() const { return rooms_; }

private:
    friend class Util::ClientTestControl;  // injects events into the queue

    void startNetworkThread();
    void stopNetworkThread();
    void record(const Protocol::Message& message);

    Util::ClientLog log_;
    boost::shared_ptr<Entities::Managers::SFSUserManager> users_;
    boost::shared_ptr<Entities::Managers::SFSRoomManager> rooms_;
    std::shared_ptr<Core::EventQueue> queue_;
    Core::EventDispatcher dispatcher_;
    bool dispatching_ = false;
    std::vector<std::string> addedListenerTypes_;

    // The network side: the loop and its thread, and the current connection. The loop outlives
    // the connections, whose sockets it serves.
    boost::asio::io_context io_;
    std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> work_;
    std::thread thread_;
    std::shared_ptr<Core::Session> session_;
};

}  // namespace Sfs2X
