// The zone "Tank": who is logged in on which connection, the rooms, and what each message of
// a peer does. Everything here runs on the server's network thread, one message at a time,
// so each connection's messages take effect in arrival order and a fan-out leaves in the
// order its messages came in.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "gameserver/Clock.h"
#include "gameserver/ErrorCodes.h"
#include "gameserver/ServerContext.h"
#include "gameserver/ServerLog.h"
#include "gameserver/TokenVerifier.h"
#include "gameserver/ZoneListener.h"
#include "gameserver/net/Connection.h"
#include "gameserver/zone/UserIdPool.h"

namespace gameserver {

class Zone : public ConnectionOwner, public ServerContext {
public:
    static constexpr const char* kZoneName = "Tank";
    static constexpr const char* kKeepAliveCommand = "cmd_keep_alive";
    // Clients send a keep-alive every 2 s: fifteen missed in a row mean the peer is gone.
    static constexpr double kIdleCloseSeconds = 30.0;
    // A room made for a match that nobody entered is abandoned by then.
    static constexpr double kUnjoinedRoomSeconds = 60.0;
    // A match is two players.
    static constexpr std::int32_t kRoomCapacity = 2;
    // The game logs in within a round trip of the player going online; a connection still
    // anonymous after a minute is closed (a waiting game reconnects at once).
    static constexpr double kLoginSeconds = 60.0;
    // Even a 1 MiB frame over a slow mobile link arrives well within this.
    static constexpr double kUnfinishedFrameSeconds = 20.0;
    // Requests kept per user when a test asks for them: a whole test's traffic, bounded in
    // count and in bytes on the wire so a long test does not grow without end.
    static constexpr std::size_t kRecordedRequestsPerUser = 4096;
    static constexpr std::size_t kRecordedBytesPerUser = 8 * 1024 * 1024;

    // With recordRequests, each user's extension requests are kept for requestsOf.
    Zone(std::shared_ptr<Clock> clock, TokenVerifier verifier, ServerLog log, bool recordRequests = false);

    // A new peer; it stays here until it closes.
    void accept(std::shared_ptr<Connection> connection);
    // Closes sessions silent for kIdleCloseSeconds, connections not logged in within
    // kLoginSeconds, frames unfinished for kUnfinishedFrameSeconds and rooms nobody joined in
    // time.
    void sweep();
    // Connections open now, logged in or not.
    std::size_t connectionCount() const { return sessions_.size(); }
    // Drops every connection without the usual leave messages: the server is stopping.
    void detachAll();

    // False when the command is already handled by the server or by another handler.
    bool addCommandHandler(const std::string& command, CommandHandler handler);
    // Adds a listener of log-ins, room changes, departures and relays; told in the order added.
    void addListener(std::shared_ptr<ZoneListener> listener);

    // test controls
    bool closeUser(std::int32_t userId);
    bool dropDeliveries(std::int32_t userId, double seconds);
    std::vector<RecordedRequest> requestsOf(std::int32_t userId) const;
    std::optional<LoginRecord> lastLogin() const { return lastLogin_; }

    // ConnectionOwner
    void onMessage(Connection& connection, Sfs2X::Protocol::Message&& message) override;
    void onFault(Connection& connection, const std::string& reason) override;
    void onClosed(Connection& connection) override;

    // ServerContext
    std::optional<UserView> user(std::int32_t userId) const override;
    std::optional<UserView> userByUid(const std::string& uid) const override;
    std::vector<UserView> users() const override;
    std::optional<RoomView> room(std::int32_t roomId) const override;
    std::vector<RoomView> rooms() const override;
    std::int32_t createRoom(const std::string& name) override;
    bool setUserState(std::int32_t userId, std::int32_t state) override;
    bool send(std::int32_t userId, const std::string& command, boost::shared_ptr<Sfs2X::ISFSObject> params) override;
    bool sendToRoom(std::int32_t roomId, const std::string& command,
                    boost::shared_ptr<Sfs2X::ISFSObject> params) override;
    bool restrictRoom(std::int32_t roomId, const std::vector<std::int32_t>& admitted) override;
    double wallSeconds() const override { return clock_->wallSeconds(); }
    double monotonicSeconds() const override { return clock_->monotonicSeconds(); }
    void log(const std::string& line) const override { log_.info(line); }

private:
    struct Session {
        std::shared_ptr<Connection> connection;
        std::int32_t userId = 0;  // 0 until logged in
        std::string uid;
        std::string name;
        std::int32_t state = 1;
        std::int32_t roomId = 0;
        std::uint64_t loginSerial = 0;
        double connectedAt = 0.0;  // monotonic seconds
        double lastHeard = 0.0;    // monotonic seconds
        std::deque<RecordedRequest> requests;  // only when recording
        std::deque<std::size_t> requestBytes;  // each one's size on the wire
        std::size_t recordedBytes = 0;
    };
    struct Room {
        std::int32_t id = 0;
        std::string name;
        std::vector<std::int32_t> userIds;
        double createdAt = 0.0;  // monotonic seconds
        bool everJoined = false;
        bool restricted = false;              // only the admitted may join
        std::vector<std::int32_t> admitted;  // when restricted
    };

    void dispatch(Session& session, Sfs2X::Protocol::Message& message);
    void handleLogin(Session& session, Sfs2X::Protocol::LoginMessage& login);
    bool resolveIdentity(const Session& session, const Sfs2X::ISFSObject& params, std::string& uid,
                         std::string& name, LoginErrorCode& code, std::string& why);
    void refuseLogin(Session& session, LoginErrorCode code, const std::string& message, const std::string& why);
    void handleExtension(Session& session, Sfs2X::Protocol::ExtensionRequestMessage& request);
    void handleJoin(Session& session, std::int32_t roomId);
    void handleLeave(Session& session, std::int32_t roomId);
    void refuseJoin(Session& session, JoinErrorCode code, const std::string& message);
    // Takes the user out of its room; tells those left, and the leaver when it asked.
    void leaveRoom(Session& session, bool tellLeaver, const std::string& why);
    void relay(Session& session, const RecordedRequest& request);
    void record(Session& session, const RecordedRequest& request, std::size_t frameBytes);
    // A uid no log-in can name: a separate prefix and a random part, so it repeats neither
    // within a run nor across restarts.
    std::string freshGuestUid();
    // The same bytes to every user of the room; false for no such room or no frame.
    bool sendFrameToRoom(std::int32_t roomId, const Connection::Frame& frame);
    // Tells every listener; one that throws is logged and the others are still told.
    template <typename Call>
    void notify(const char* event, const Call& call);

    void sendMessage(Session& session, const Sfs2X::Protocol::Message& message);
    Connection::Frame encode(const Sfs2X::Protocol::Message& message) const;
    // One log line, a warning when the peer is at fault.
    void closeSession(Session& session, const std::string& why, bool fault = false);

    Session* sessionOf(const Connection& connection);
    Session* sessionOfUser(std::int32_t userId);
    const Session* sessionOfUser(std::int32_t userId) const;
    UserView viewOf(const Session& session) const;
    RoomView viewOf(const Room& room) const;
    // "uid 1001 (id 3)" once logged in, else "connection 7".
    static std::string describe(const Session& session);

    std::shared_ptr<Clock> clock_;
    TokenVerifier verifier_;
    ServerLog log_;
    bool recordRequests_;
    // Keyed by connection id; map nodes stay put while others come and go, so a session
    // reference held across a take-over or a leave stays valid.
    std::map<std::uint64_t, Session> sessions_;
    std::map<std::int32_t, std::uint64_t> connectionOfUser_;
    std::unordered_map<std::string, std::int32_t> userOfUid_;
    std::map<std::int32_t, Room> rooms_;
    std::unordered_map<std::string, CommandHandler> handlers_;
    std::vector<std::shared_ptr<ZoneListener>> listeners_;
    UserIdPool userIds_;
    std::int32_t nextRoomId_ = 1;
    std::uint64_t guestsMade_ = 0;
    std::uint64_t loginsMade_ = 0;
    std::optional<LoginRecord> lastLogin_;
};

}  // namespace gameserver
