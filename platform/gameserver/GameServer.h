// The stand-in game server: zone log-in, rooms of two, the in-match relay and a table of
// extension command handlers, on one TCP port. One network thread holds all state; the test
// controls below post to it and wait, so they see the server between two messages.
//
//   GameServerConfig config;
//   config.port = 0;                       // a free port, reported by port() after start
//   config.clock = manualClock;            // optional; the machine's clocks otherwise
//   config.verifier = [](const std::string& token) { ... };
//   GameServer server(config);
//   server.start();
//
// One server runs once: after stop(), make a new one (on the same port, if need be).
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gameserver/Clock.h"
#include "gameserver/ServerContext.h"
#include "gameserver/TokenVerifier.h"
#include "gameserver/ZoneListener.h"
#include "sfs2x/data/ISFSObject.h"

namespace gameserver {

struct GameServerConfig {
    std::string address = "127.0.0.1";  // loopback: the stand-in serves this machine only
    std::uint16_t port = 9933;          // 0: a free port, see GameServer::port()
    std::shared_ptr<Clock> clock;       // null: the machine's clocks
    TokenVerifier verifier;             // empty: every social token is refused
    bool quiet = false;                 // no log lines at all
    // Connections open at once, logged in or not, beyond which a new one is closed at once:
    // every server user id in use and a thousand more waiting to log in.
    std::size_t maxConnections = 11000;
    // test control: keep each user's extension requests for requestsOf (bounded per user).
    bool recordRequests = false;
};

class GameServer {
public:
    explicit GameServer(GameServerConfig config = {});
    // Stops the server if it runs.
    ~GameServer();
    GameServer(const GameServer&) = delete;
    GameServer& operator=(const GameServer&) = delete;

    // Listens and starts the network thread. False, with the reason, when the address cannot
    // be listened on or the server ran before.
    bool start(std::string* error = nullptr);
    // Closes every connection at once (no leave messages) and joins the network thread.
    void stop();
    bool isRunning() const;
    // The port listened on; the free one chosen for port 0 once started.
    std::uint16_t port() const;
    const Clock& clock() const;

    // Adds the handler of an extension command (the lobby's commands, for instance), before
    // or after start. False when the server handles the command itself ("cmd_keep_alive",
    // the relayed in-match commands) or a handler has it already. Handlers run on the
    // network thread; an exception they throw is logged and the server goes on.
    bool addCommandHandler(const std::string& command, CommandHandler handler);
    // Adds a listener of log-ins, room changes, departures and relays (see ZoneListener.h),
    // before or after start; listeners are told in the order added.
    void addListener(std::shared_ptr<ZoneListener> listener);

    // test controls: each runs on the network thread and waits for it. Never call them from
    // the network thread; a handler has its ServerContext instead.
    std::vector<UserView> users();
    std::optional<UserView> user(std::int32_t userId);
    std::optional<UserView> userByUid(const std::string& uid);
    std::vector<RoomView> rooms();
    std::optional<RoomView> room(std::int32_t roomId);
    // A room of two places, as the lobby extension makes them; its id.
    std::int32_t createRoom(const std::string& name = {});
    // Closes the user's connection as a lost connection would; false for no such user.
    bool closeUser(std::int32_t userId);
    // Drops every message to the user for that long from now by the server's clock (lost, not
    // delayed), the session kept, as a network gap would; false for no such user.
    bool dropDeliveries(std::int32_t userId, double seconds);
    // Sends an extension response to the user; false for no such user.
    bool sendCommand(std::int32_t userId, const std::string& command,
                     boost::shared_ptr<Sfs2X::ISFSObject> params = nullptr);
    // The extension requests the user sent, keep-alives included, oldest first; empty unless
    // the configuration records them.
    std::vector<RecordedRequest> requestsOf(std::int32_t userId);
    std::optional<LoginRecord> lastLogin();
    // Applies the idle close and the room lifetime by the clock now (the server also does so
    // by itself a few times a second).
    void sweep();
    // Runs the function on the network thread with the handlers' view of the server.
    void withContext(const std::function<void(ServerContext&)>& function);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace gameserver
