/*
 * Runs the game zone on top of the connections: a message enters through onMessage, dispatch picks
 * the log-in, extension, join or leave step by its type, and answers go out encoded through the
 * connections of the users concerned. A session starts in accept with no user id; log-in gives it
 * one and enters it in connectionOfUser_ and userOfUid_, which must stay in step with sessions_.
 * Closing goes through the connection, whose onClosed call undoes this. Listeners and command
 * handlers run in the middle of these steps and may call back into the zone. The time limits act
 * only when sweep is called.
 */
#include "gameserver/zone/Zone.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <random>
#include <type_traits>
#include <utility>
#include <variant>

#include "gameserver/zone/Identity.h"
#include "gameserver/zone/RelayCommands.h"
#include "sfs2x/data/ISFSArray.h"
#include "sfs2x/data/SFSObject.h"
#include "sfs2x/protocol/FrameCodec.h"

namespace gameserver {

namespace P = Sfs2X::Protocol;
using Sfs2X::ISFSObject;
using Sfs2X::SFSDataType;
using Sfs2X::SFSObject;

namespace {

// Longest piece of peer text quoted in a log line.
constexpr std::size_t kMaxQuotedBytes = 64;
// Longest refusal reason in a log line: the decoder's reasons are one short sentence.
constexpr std::size_t kMaxReasonBytes = 200;

// Peer text fit for one log line: control bytes become '?', and long text is cut.
std::string printable(const std::string& text, std::size_t limit) {
    // The limit counts bytes: under a limit of 64, a text of 64 bytes stays whole and one of 70
    // becomes its first 64 and "...". Bytes from 0x80 up pass unchanged, so UTF-8 text stays
    // readable.
    std::string out;
    for (std::size_t i = 0; i < text.size() && i < limit; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        out += (byte < 0x20 || byte == 0x7f) ? '?' : text[i];
    }
    if (text.size() > limit) {
        out += "...";
    }
    return out;
}

std::string quoted(const std::string& text) {
    return "\"" + printable(text, kMaxQuotedBytes) + "\"";
}

// The envelope kind of a message: the alternatives follow MessageKind's order.
int kindOf(const P::Message& message) {
    // The first four alternatives are the client's requests, numbered from 1: index 0 gives 1 and
    // index 3 gives 4. Index 4 gives LoginAnswer's value and index 6 that value plus 2, so the
    // message alternatives and the kinds must keep the same order.
    constexpr int kFirstServerKind = static_cast<int>(P::MessageKind::LoginAnswer);
    constexpr std::size_t kClientKinds = 4;
    const std::size_t index = message.index();
    return index < kClientKinds ? static_cast<int>(index) + 1
                                : kFirstServerKind + static_cast<int>(index - kClientKinds);
}

// Lets the code behind it read parameters without a null check when a message carried none.
boost::shared_ptr<ISFSObject> orEmpty(boost::shared_ptr<ISFSObject> object) {
    return object ? object : SFSObject::NewInstance();
}

// A shallow copy of the object without one key (nested objects and arrays are shared).
boost::shared_ptr<ISFSObject> copyWithout(const ISFSObject& source, const std::string& dropped) {
    auto copy = SFSObject::NewInstance();
    for (const std::string& key : source.GetKeys()) {
        if (key == dropped) {
            continue;
        }
        // The type picks the matching getter and putter, so each value keeps its type; a key
        // without a reported type is copied as null. A data type added later needs its own case,
        // or its key would be left out of the copy.
        switch (source.GetType(key).value_or(SFSDataType::Null)) {
            case SFSDataType::Null: copy->PutNull(key); break;
            case SFSDataType::Bool: copy->PutBool(key, source.GetBool(key)); break;
            case SFSDataType::Int: copy->PutInt(key, source.GetInt(key)); break;
            case SFSDataType::Long: copy->PutLong(key, source.GetLong(key)); break;
            case SFSDataType::Float: copy->PutFloat(key, source.GetFloat(key)); break;
            case SFSDataType::UtfString: copy->PutUtfString(key, source.GetUtfString(key)); break;
            case SFSDataType::IntArray: copy->PutIntArray(key, source.GetIntArray(key)); break;
            case SFSDataType::FloatArray: copy->PutFloatArray(key, source.GetFloatArray(key)); break;
            case SFSDataType::Object: copy->PutSFSObject(key, source.GetSFSObject(key)); break;
            case SFSDataType::Array: copy->PutSFSArray(key, source.GetSFSArray(key)); break;
        }
    }
    return copy;
}

}  // namespace

// Tells the listeners in the order they were added. An exception is logged and goes no further, so
// a failing listener neither keeps the others from hearing the event nor breaks off the zone step
// that raised it. A listener added meanwhile hears only later events.
template <typename Call>
void Zone::notify(const char* event, const Call& call) {
    // A copy: a listener may add another while it is told.
    const std::vector<std::shared_ptr<ZoneListener>> listeners = listeners_;
    for (const std::shared_ptr<ZoneListener>& listener : listeners) {
        try {
            call(*listener);
        } catch (const std::exception& error) {
            log_.warn(std::string("a listener of ") + event + " failed: " + error.what());
        } catch (...) {
            log_.warn(std::string("a listener of ") + event + " failed");
        }
    }
}

void Zone::addListener(std::shared_ptr<ZoneListener> listener) {
    // A null listener is turned away here because notify dereferences each entry unchecked.
    if (listener) {
        listeners_.push_back(std::move(listener));
    }
}

Zone::Zone(std::shared_ptr<Clock> clock, TokenVerifier verifier, ServerLog log, bool recordRequests)
    : clock_(std::move(clock)), verifier_(std::move(verifier)), log_(log), recordRequests_(recordRequests) {}

// Makes the session that later events look up by the connection's id. Messages of a connection
// without a session are ignored, so accept has to come before the connection starts reading.
void Zone::accept(std::shared_ptr<Connection> connection) {
    Session session;
    session.connectedAt = clock_->monotonicSeconds();
    session.lastHeard = session.connectedAt;
    session.connection = connection;
    sessions_.emplace(connection->id(), std::move(session));
}

// events of the connections

void Zone::onMessage(Connection& connection, P::Message&& message) {
    Session* session = sessionOf(connection);
    if (session == nullptr) {
        return;
    }
    // No exception may leave a connection's event: it would end the network thread.
    try {
        // Before log-in the limit runs from connectedAt, so messages sent then do not extend it.
        // Afterwards whole messages count, not loose bytes: a frame still arriving does not
        // refresh the session.
        if (session->userId != 0) {
            session->lastHeard = clock_->monotonicSeconds();
        }
        dispatch(*session, message);
    } catch (const std::exception& error) {
        log_.warn(describe(*session) + ": message handling failed: " + error.what());
    } catch (...) {
        log_.warn(describe(*session) + ": message handling failed");
    }
}

// Only logs: the connection closes itself right after this call, and onClosed then does the
// clearing up.
void Zone::onFault(Connection& connection, const std::string& reason) {
    if (const Session* session = sessionOf(connection)) {
        log_.warn(describe(*session) + ": " + printable(reason, kMaxReasonBytes) + " (closed)");
    }
}

// Undoes a log-in in a fixed order. The room is left first, then the departure is told while the
// user id can still be looked up, then the maps are cleared. The id goes back to the pool last, so
// no newcomer can receive it while listeners are still dealing with its old holder.
void Zone::onClosed(Connection& connection) {
    Session* session = sessionOf(connection);
    if (session == nullptr) {
        return;
    }
    if (session->userId != 0) {
        leaveRoom(*session, /*tellLeaver=*/false, "its connection closed");
        log_.info(describe(*session) + " gone");
        const std::int32_t userId = session->userId;
        notify("a departure", [&](ZoneListener& listener) { listener.onUserGone(*this, userId); });
        // A listener may have closed other sessions; this one stays until erased below.
        session = sessionOf(connection);
        if (session == nullptr) {
            return;
        }
        connectionOfUser_.erase(session->userId);
        // The uid entry goes only if it still points at this user; one that belongs to another
        // session has to stay.
        const auto byUid = userOfUid_.find(session->uid);
        if (byUid != userOfUid_.end() && byUid->second == session->userId) {
            userOfUid_.erase(byUid);
        }
        userIds_.give(session->userId);
    }
    // For a connection that never logged in this is the only step needed.
    sessions_.erase(connection.id());
}

void Zone::dispatch(Session& session, P::Message& message) {
    if (auto* login = std::get_if<P::LoginMessage>(&message)) {
        handleLogin(session, *login);
    } else if (auto* request = std::get_if<P::ExtensionRequestMessage>(&message)) {
        handleExtension(session, *request);
    } else if (const auto* join = std::get_if<P::JoinRoomMessage>(&message)) {
        handleJoin(session, join->roomId);
    } else if (const auto* leave = std::get_if<P::LeaveRoomMessage>(&message)) {
        handleLeave(session, leave->roomId);
    } else {
        // Alternatives past the four requests are the server's own messages: a client that
        // sends one is not a client of this server.
        closeSession(session, "sent a server-to-client message (kind " + std::to_string(kindOf(message)) + ")",
                     /*fault=*/true);
    }
}

// zone log-in

void Zone::handleLogin(Session& session, P::LoginMessage& login) {
    // The attempt is recorded before any check, so lastLogin_ shows refused log-ins too. The token
    // is left out of the copy, and hadToken keeps only whether one was given.
    const boost::shared_ptr<ISFSObject> params = orEmpty(login.params);
    LoginRecord record;
    record.zone = login.zone;
    record.userName = login.userName;
    record.params = copyWithout(*params, "key_token");
    record.hadToken = !params->GetUtfString("key_token").empty();
    lastLogin_ = std::move(record);

    // A refusal changes nothing in the session and keeps the connection open: a user already
    // logged in stays so, and anyone else can try again until the log-in limit in sweep ends the
    // connection.
    if (session.userId != 0) {
        refuseLogin(session, LoginErrorCode::AlreadyLoggedIn, "already logged in", "second log-in");
        return;
    }
    if (login.zone != kZoneName) {
        refuseLogin(session, LoginErrorCode::UnknownZone, "unknown zone", "zone " + quoted(login.zone));
        return;
    }
    std::string uid;
    std::string name;
    LoginErrorCode code{};
    std::string why;
    if (!resolveIdentity(session, *params, uid, name, code, why)) {
        refuseLogin(session, code, code == LoginErrorCode::BadGuestId ? "bad guest id" : "log-in refused", why);
        return;
    }

    // One session per uid: the newer log-in takes over, the older connection goes first.
    const auto existing = userOfUid_.find(uid);
    if (existing != userOfUid_.end()) {
        if (Session* older = sessionOfUser(existing->second)) {
            closeSession(*older, "taken over by connection " + std::to_string(session.connection->id()));
        }
    }
    // Taken after the older session has gone and its id is back in the pool, so a take-over works
    // even when every id was in use, and may get the same id again.
    const std::int32_t userId = userIds_.take();
    if (userId == 0) {
        refuseLogin(session, LoginErrorCode::ServerFull, "server full", "no free user id");
        return;
    }
    session.userId = userId;
    session.uid = std::move(uid);
    session.name = std::move(name);
    session.state = 1;
    // User ids are reused; the serial tells two log-ins that had the same id apart.
    session.loginSerial = ++loginsMade_;
    session.lastHeard = clock_->monotonicSeconds();
    // Both maps must be filled before the listeners are told, since looking up or sending to a
    // user id starts from connectionOfUser_.
    connectionOfUser_[userId] = session.connection->id();
    userOfUid_[session.uid] = userId;
    log_.info(describe(session) + " logged in on connection " + std::to_string(session.connection->id()));

    P::LoginAnswerMessage answer;
    answer.userId = userId;
    answer.userName = session.name;
    auto data = SFSObject::NewInstance();
    data->PutUtfString("key_user_name", session.name);
    data->PutUtfString("key_user_uid", session.uid);
    answer.data = data;
    sendMessage(session, answer);
    // Told after the answer is queued, so whatever a listener sends this user arrives behind it.
    notify("a log-in", [&](ZoneListener& listener) { listener.onUserLoggedIn(*this, userId); });
}

bool Zone::resolveIdentity(const Session& session, const ISFSObject& params, std::string& uid, std::string& name,
                           LoginErrorCode& code, std::string& why) {
    if (params.GetUtfString("key_type") == "facebook") {
        // Set up front because each failure in this branch is a token failure; the caller reads
        // code only when the result is false.
        code = LoginErrorCode::BadToken;
        std::optional<SocialAccount> account;
        {
            // The token lives only for this check: it is never logged, answered or kept.
            const std::string token = params.GetUtfString("key_token");
            if (token.empty()) {
                why = "empty social token";
                return false;
            }
            try {
                // Without a verifier the account stays empty, and the log-in is refused as an
                // unknown token.
                if (verifier_) {
                    account = verifier_(token);
                }
            } catch (...) {
                why = "the token verifier failed";
                return false;
            }
        }
        if (!account) {
            why = "unknown social token";
            return false;
        }
        // The verifier's answer has to pass the same rules as any identity: digits alone keep the
        // uid apart from guest uids, and a name with control characters would break the log lines.
        if (!Identity::isSocialUid(account->uid) || !Identity::isValidName(account->name)) {
            why = "the token verifier answered an unusable account";
            return false;
        }
        uid = account->uid;
        name = account->name;
        return true;
    }
    const std::string guestId = params.GetUtfString("ky_guest_id");
    if (!guestId.empty()) {
        if (!Identity::isValidGuestId(guestId)) {
            code = LoginErrorCode::BadGuestId;
            why = "guest id " + quoted(guestId);
            return false;
        }
        // The same guest id gives the same uid each time: "abc" becomes uid "guest-abc" and name
        // "Guest abc". A second log-in with it therefore takes over the first.
        uid = Identity::guestUid(guestId);
        name = Identity::guestName(guestId);
        return true;
    }
    // The name is only shown; the uid is what the take-over rule and the daily gift go by.
    do {
        // Drawn again while a logged-in user holds the uid, because the take-over rule would
        // otherwise close that user's session.
        uid = freshGuestUid();
    } while (userOfUid_.count(uid) != 0);
    name = Identity::guestName(std::to_string(++guestsMade_));
    return true;
}

std::string Zone::freshGuestUid() {
    static_assert(sizeof(std::random_device::result_type) == 4, "four random bytes a draw");
    std::random_device device;
    // Four draws of eight hex digits fill 32 characters and the 33rd holds the closing zero. The
    // padding keeps the length fixed: a draw of 0x1f gives "0000001f".
    char text[33];
    std::snprintf(text, sizeof text, "%08x%08x%08x%08x", device(), device(), device(), device());
    return Identity::freshGuestUid(text);
}

// The client gets the code and the short message; the fuller reason, why, goes only to the log.
void Zone::refuseLogin(Session& session, LoginErrorCode code, const std::string& message, const std::string& why) {
    log_.info(describe(session) + ": log-in refused: " + why);
    P::LoginErrorMessage error;
    error.code = static_cast<std::int32_t>(code);
    error.message = message;
    sendMessage(session, error);
}

// extension requests

void Zone::handleExtension(Session& session, P::ExtensionRequestMessage& request) {
    if (session.userId == 0) {
        log_.info(describe(session) + ": request " + quoted(request.command) + " before log-in dropped");
        return;
    }
    // Recording, relaying and the handler all work from this one request, whose parameters are
    // never null.
    RecordedRequest recorded{request.command, orEmpty(request.params), request.roomId};
    if (recordRequests_) {
        // Recorded ahead of the sorting below, so keep-alives and unknown commands are kept too.
        // The frame size has to be read now, as the connection overwrites it with the next
        // message.
        record(session, recorded, session.connection->lastFrameBytes());
    }
    if (recorded.command == kKeepAliveCommand) {
        return;  // its arrival has refreshed the session already
    }
    if (RelayCommands::contains(recorded.command)) {
        relay(session, recorded);
        return;
    }
    // Reached only by names that are neither the keep-alive nor relayed; addCommandHandler refuses
    // those, so no registered handler is hidden by the checks above.
    const auto handler = handlers_.find(recorded.command);
    if (handler == handlers_.end()) {
        log_.info(describe(session) + ": unknown command " + quoted(recorded.command) + " dropped");
        return;
    }
    // A copy: the handler may change the table while it runs.
    const CommandHandler handle = handler->second;
    const std::int32_t senderId = session.userId;
    // A failing handler costs only its own request; the failure is logged and the connection is
    // not closed for it.
    try {
        handle(*this, senderId, recorded);
    } catch (const std::exception& error) {
        log_.warn(describe(session) + ": handler of " + recorded.command + " failed: " + error.what());
    } catch (...) {
        log_.warn(describe(session) + ": handler of " + recorded.command + " failed");
    }
}

// Keeps the newest requests within a count limit and a byte limit. The two queues run in parallel
// and recordedBytes is the sum of requestBytes, so all three must change together.
void Zone::record(Session& session, const RecordedRequest& request, std::size_t frameBytes) {
    session.requests.push_back(request);
    session.requestBytes.push_back(frameBytes);
    session.recordedBytes += frameBytes;
    // Drops the oldest first. With a byte limit of 100 and sizes 60, 30 and 50 the sum is 140;
    // dropping the 60 leaves 80 and the loop stops. The byte limit never removes the last request,
    // so one larger than the limit is still kept.
    while (session.requests.size() > kRecordedRequestsPerUser ||
           (session.recordedBytes > kRecordedBytesPerUser && session.requests.size() > 1)) {
        session.recordedBytes -= session.requestBytes.front();
        session.requestBytes.pop_front();
        session.requests.pop_front();
    }
}

void Zone::relay(Session& session, const RecordedRequest& request) {
    if (session.roomId == 0) {
        log_.info(describe(session) + ": " + request.command + " from outside a room dropped");
        return;
    }
    const std::int32_t roomId = session.roomId;
    const std::int32_t senderId = session.userId;
    // Stamped with who sent it, by the connection it came on: a client can claim any player id
    // inside the command, never this.
    const Connection::Frame frame =
        encode(P::ExtensionResponseMessage{request.command, request.params, senderId});
    // False when the encoding failed, and the listeners then hear nothing: onRelayed is told only
    // for a frame that was passed to the room's connections.
    if (!sendFrameToRoom(roomId, frame)) {
        log_.warn(describe(session) + ": " + request.command + " could not be relayed");
        return;
    }
    notify("a relay", [&](ZoneListener& listener) { listener.onRelayed(*this, senderId, roomId, request); });
}

bool Zone::addCommandHandler(const std::string& command, CommandHandler handler) {
    // Refuses names that handleExtension settles before it looks at the table, and an empty
    // handler, which would throw when called.
    if (command.empty() || !handler || command == kKeepAliveCommand || RelayCommands::contains(command)) {
        return false;
    }
    // For a name already taken, emplace changes nothing and gives false: the first handler stays.
    return handlers_.emplace(command, std::move(handler)).second;
}

// rooms

void Zone::handleJoin(Session& session, std::int32_t roomId) {
    if (session.userId == 0) {
        refuseJoin(session, JoinErrorCode::NotLoggedIn, "not logged in");
        return;
    }
    const auto found = rooms_.find(roomId);
    if (found == rooms_.end()) {
        refuseJoin(session, JoinErrorCode::NoSuchRoom, "no such room");
        return;
    }
    Room& room = found->second;
    // The invitation and capacity checks apply only to users coming in from outside, so a member
    // can ask again even when the room is full or has been restricted since.
    const bool newcomer = session.roomId != roomId;
    if (newcomer) {
        if (room.restricted &&
            std::find(room.admitted.begin(), room.admitted.end(), session.userId) == room.admitted.end()) {
            refuseJoin(session, JoinErrorCode::NotInvited, "not invited");
            return;
        }
        if (static_cast<std::int32_t>(room.userIds.size()) >= kRoomCapacity) {
            refuseJoin(session, JoinErrorCode::RoomFull, "room full");
            return;
        }
        // Comes after the last check, so a refused join leaves the user in the room it was in.
        if (session.roomId != 0) {
            leaveRoom(session, /*tellLeaver=*/true, "it joined room " + std::to_string(roomId));
        }
        // Added before anything is sent: the user list below then includes the newcomer, while the
        // others get an entered message that the newcomer does not.
        room.userIds.push_back(session.userId);
        room.everJoined = true;
        session.roomId = roomId;
        log_.info(describe(session) + " joined room " + std::to_string(roomId));
        P::UserEnteredRoomMessage entered;
        entered.roomId = roomId;
        entered.userId = session.userId;
        entered.userName = session.name;
        const Connection::Frame frame = encode(entered);
        for (const std::int32_t other : std::vector<std::int32_t>(room.userIds)) {
            Session* peer = sessionOfUser(other);
            if (other != session.userId && peer != nullptr) {
                peer->connection->send(frame);
            }
        }
    }
    // A join of the room the user is in already answers the same again and tells nobody.
    P::RoomJoinedMessage joined;
    joined.roomId = roomId;
    joined.name = room.name;
    joined.capacity = kRoomCapacity;
    // Users are listed in the order they joined, since newcomers go to the end and leaving keeps
    // the order of the rest.
    for (const std::int32_t member : room.userIds) {
        if (const Session* peer = sessionOfUser(member)) {
            joined.users.push_back({member, peer->name});
        }
    }
    sendMessage(session, joined);
    // The listeners come last, so anything they send to the newcomer follows the join answer.
    if (newcomer) {
        const std::int32_t userId = session.userId;
        notify("a join", [&](ZoneListener& listener) { listener.onUserJoinedRoom(*this, userId, roomId); });
    }
}

void Zone::refuseJoin(Session& session, JoinErrorCode code, const std::string& message) {
    log_.info(describe(session) + ": join refused: " + message);
    P::JoinRoomErrorMessage error;
    error.code = static_cast<std::int32_t>(code);
    error.message = message;
    sendMessage(session, error);
}

void Zone::handleLeave(Session& session, std::int32_t roomId) {
    // The room must match as well: a late request to leave the previous room must not take the
    // user out of the one joined since.
    if (session.userId == 0 || session.roomId == 0 || session.roomId != roomId) {
        log_.info(describe(session) + ": leave of room " + std::to_string(roomId) + ", which it is not in, dropped");
        return;
    }
    leaveRoom(session, /*tellLeaver=*/true, "it asked");
}

void Zone::leaveRoom(Session& session, bool tellLeaver, const std::string& why) {
    const std::int32_t roomId = session.roomId;
    // Cleared first, so listeners told below already see the user outside. onClosed also calls
    // this for a user in no room; 0 stands for no room, and the lookup then ends the call.
    session.roomId = 0;
    const auto found = rooms_.find(roomId);
    if (found == rooms_.end()) {
        return;
    }
    Room& room = found->second;
    // Collects those who stay while the leaver is taken out, so the leaver gets the message only
    // through tellLeaver.
    std::vector<std::int32_t> told;
    for (auto it = room.userIds.begin(); it != room.userIds.end();) {
        if (*it == session.userId) {
            it = room.userIds.erase(it);
        } else {
            told.push_back(*it);
            ++it;
        }
    }
    log_.info(describe(session) + " left room " + std::to_string(roomId) + ": " + why);
    P::UserLeftRoomMessage left;
    left.roomId = roomId;
    left.userId = session.userId;
    left.userName = session.name;
    const Connection::Frame frame = encode(left);
    // False when the leaver's connection has closed and there is nobody to tell.
    if (tellLeaver) {
        session.connection->send(frame);
    }
    for (const std::int32_t other : told) {
        if (Session* peer = sessionOfUser(other)) {
            peer->connection->send(frame);
        }
    }
    // A room ends with its last user. It is erased before the listeners are told, so they no
    // longer find it in the views, and they hear of the leave before the room's end.
    const bool closed = room.userIds.empty();
    if (closed) {
        log_.info("room " + std::to_string(roomId) + " closed: its last user left");
        rooms_.erase(found);
    }
    const std::int32_t userId = session.userId;
    notify("a leave", [&](ZoneListener& listener) { listener.onUserLeftRoom(*this, userId, roomId); });
    if (closed) {
        notify("a room's end", [&](ZoneListener& listener) { listener.onRoomClosed(*this, roomId); });
    }
}

std::int32_t Zone::createRoom(const std::string& name) {
    Room room;
    // Ids only count up, so a closed room's id is not handed to a later room. An empty name with
    // id 7 becomes "room-7".
    room.id = nextRoomId_++;
    room.name = name.empty() ? "room-" + std::to_string(room.id) : name;
    room.createdAt = clock_->monotonicSeconds();
    const std::int32_t id = room.id;
    rooms_.emplace(id, std::move(room));
    log_.info("room " + std::to_string(id) + " made");
    return id;
}

bool Zone::restrictRoom(std::int32_t roomId, const std::vector<std::int32_t>& admitted) {
    const auto found = rooms_.find(roomId);
    if (found == rooms_.end()) {
        return false;
    }
    // The new list replaces an earlier one, and an empty list admits no newcomer. Users already
    // inside stay, because only handleJoin consults it.
    found->second.restricted = true;
    found->second.admitted = admitted;
    return true;
}

// time

void Zone::sweep() {
    // One reading serves the whole pass, so all limits are measured against the same moment.
    const double now = clock_->monotonicSeconds();
    // Collected first: closing a session changes the lists walked here.
    std::vector<std::pair<std::shared_ptr<Connection>, const char*>> expired;
    for (const auto& [id, session] : sessions_) {
        const double frameSince = session.connection->unfinishedFrameSince();
        // Each connection is listed at most once, under the first limit it has passed. The frame
        // limit holds before and after log-in, and a negative frameSince means no frame is partly
        // received.
        if (session.userId != 0 && now - session.lastHeard >= kIdleCloseSeconds) {
            expired.emplace_back(session.connection, "silent for 30 s");
        } else if (session.userId == 0 && now - session.connectedAt >= kLoginSeconds) {
            expired.emplace_back(session.connection, "not logged in within 60 s");
        } else if (frameSince >= 0.0 && now - frameSince >= kUnfinishedFrameSeconds) {
            expired.emplace_back(session.connection, "a frame unfinished for 20 s");
        }
    }
    for (const auto& [connection, why] : expired) {
        // Looked up again, because closing an earlier one may have ended this session through a
        // listener. The list's own reference keeps the connection object alive for the lookup.
        if (Session* session = sessionOf(*connection)) {
            closeSession(*session, why, /*fault=*/session->userId == 0);
        }
    }
    std::vector<std::int32_t> abandoned;
    for (auto it = rooms_.begin(); it != rooms_.end();) {
        // Covers only rooms nobody ever entered; once joined, a room is closed by leaveRoom when
        // it empties.
        if (!it->second.everJoined && now - it->second.createdAt >= kUnjoinedRoomSeconds) {
            log_.info("room " + std::to_string(it->first) + " closed: nobody joined it within 60 s");
            abandoned.push_back(it->first);
            it = rooms_.erase(it);
        } else {
            ++it;
        }
    }
    // Told after the walk: a listener may make rooms.
    for (const std::int32_t roomId : abandoned) {
        notify("a room's end", [&](ZoneListener& listener) { listener.onRoomClosed(*this, roomId); });
    }
}

// sending and closing

Connection::Frame Zone::encode(const P::Message& message) const {
    // Gives null when the encoding fails. Connection::send ignores a null frame, so plain answers
    // need no check, while callers that report success test for it.
    auto frame = std::make_shared<std::vector<std::uint8_t>>();
    std::string reason;
    if (!P::FrameCodec::Encode(message, *frame, reason)) {
        log_.warn("a message could not be encoded: " + reason);
        return nullptr;
    }
    return frame;
}

void Zone::sendMessage(Session& session, const P::Message& message) {
    session.connection->send(encode(message));
}

bool Zone::send(std::int32_t userId, const std::string& command, boost::shared_ptr<ISFSObject> params) {
    Session* session = sessionOfUser(userId);
    if (session == nullptr) {
        return false;
    }
    // The empty last field marks a message of the server's own; relay puts the sender's user id
    // there.
    const Connection::Frame frame = encode(P::ExtensionResponseMessage{command, orEmpty(std::move(params)), {}});
    if (!frame) {
        return false;
    }
    session->connection->send(frame);
    return true;
}

bool Zone::sendToRoom(std::int32_t roomId, const std::string& command, boost::shared_ptr<ISFSObject> params) {
    // Checked before encoding, so an unknown room costs no work.
    if (rooms_.count(roomId) == 0) {
        return false;
    }
    // One encoding for every receiver; the same bytes go to each.
    return sendFrameToRoom(roomId, encode(P::ExtensionResponseMessage{command, orEmpty(std::move(params)), {}}));
}

// True means the frame was passed to the members' connections, not that it arrived: a connection
// that is closed, overflowed or dropping deliveries discards it silently.
bool Zone::sendFrameToRoom(std::int32_t roomId, const Connection::Frame& frame) {
    const auto found = rooms_.find(roomId);
    if (found == rooms_.end() || !frame) {
        return false;
    }
    for (const std::int32_t member : std::vector<std::int32_t>(found->second.userIds)) {
        if (Session* session = sessionOfUser(member)) {
            session->connection->send(frame);
        }
    }
    return true;
}

void Zone::closeSession(Session& session, const std::string& why, bool fault) {
    // Put together before the close, while the session and its uid still exist.
    const std::string line = describe(session) + ": " + why + " (closed)";
    if (fault) {
        log_.warn(line);
    } else {
        log_.info(line);
    }
    // A copy: the session, and its reference, go inside close().
    const std::shared_ptr<Connection> connection = session.connection;
    // Calls onClosed before it returns, which erases the session, so callers must not use their
    // reference to it afterwards.
    connection->close();
}

bool Zone::closeUser(std::int32_t userId) {
    Session* session = sessionOfUser(userId);
    if (session == nullptr) {
        return false;
    }
    closeSession(*session, "closed by a test control");
    return true;
}

bool Zone::dropDeliveries(std::int32_t userId, double seconds) {
    Session* session = sessionOfUser(userId);
    if (session == nullptr) {
        return false;
    }
    // At clock time 100, 5 seconds drop everything sent before 105. A value of 0 ends an earlier
    // drop at once.
    session->connection->dropUntil(clock_->monotonicSeconds() + seconds);
    return true;
}

void Zone::detachAll() {
    for (auto& [id, session] : sessions_) {
        // detach, not close: close would call onClosed, which erases from sessions_ while this
        // loop walks it. The listeners are told of no departure here.
        session.connection->detach();
    }
    sessions_.clear();
    connectionOfUser_.clear();
    userOfUid_.clear();
    rooms_.clear();
}

// views

std::vector<RecordedRequest> Zone::requestsOf(std::int32_t userId) const {
    const Session* session = sessionOfUser(userId);
    if (session == nullptr) {
        return {};
    }
    // A copy, oldest request first. The record goes with the session, so it has to be fetched
    // while the user is still connected.
    return {session->requests.begin(), session->requests.end()};
}

std::optional<UserView> Zone::user(std::int32_t userId) const {
    const Session* session = sessionOfUser(userId);
    if (session == nullptr) {
        return std::nullopt;
    }
    return viewOf(*session);
}

std::optional<UserView> Zone::userByUid(const std::string& uid) const {
    const auto found = userOfUid_.find(uid);
    return found == userOfUid_.end() ? std::nullopt : user(found->second);
}

std::vector<UserView> Zone::users() const {
    std::vector<UserView> all;
    for (const auto& [userId, connectionId] : connectionOfUser_) {
        // at() would throw for a user without a session; that cannot arise while onClosed removes
        // both entries together.
        all.push_back(viewOf(sessions_.at(connectionId)));
    }
    return all;
}

std::optional<RoomView> Zone::room(std::int32_t roomId) const {
    const auto found = rooms_.find(roomId);
    if (found == rooms_.end()) {
        return std::nullopt;
    }
    return viewOf(found->second);
}

std::vector<RoomView> Zone::rooms() const {
    std::vector<RoomView> all;
    for (const auto& [id, room] : rooms_) {
        all.push_back(viewOf(room));
    }
    return all;
}

bool Zone::setUserState(std::int32_t userId, std::int32_t state) {
    Session* session = sessionOfUser(userId);
    if (session == nullptr) {
        return false;
    }
    // Only stored for the views; this call sends nothing to the room or the listeners.
    session->state = state;
    return true;
}

UserView Zone::viewOf(const Session& session) const {
    // Views hold copies, so one taken earlier stays usable, though out of date, after the session
    // changes or ends.
    return UserView{session.userId, session.uid, session.name, session.state, session.roomId, session.loginSerial};
}

RoomView Zone::viewOf(const Room& room) const {
    return RoomView{room.id, room.name, kRoomCapacity, room.userIds};
}

Zone::Session* Zone::sessionOf(const Connection& connection) {
    const auto found = sessions_.find(connection.id());
    return found == sessions_.end() ? nullptr : &found->second;
}

Zone::Session* Zone::sessionOfUser(std::int32_t userId) {
    // The lookup is written once, in the const version; the cast is sound because this object is
    // not const here.
    return const_cast<Session*>(static_cast<const Zone*>(this)->sessionOfUser(userId));
}

const Zone::Session* Zone::sessionOfUser(std::int32_t userId) const {
    // Goes from user id to connection id to session. The user can still be found while listeners
    // are told of its departure, and gives null after that.
    const auto connection = connectionOfUser_.find(userId);
    if (connection == connectionOfUser_.end()) {
        return nullptr;
    }
    const auto session = sessions_.find(connection->second);
    return session == sessions_.end() ? nullptr : &session->second;
}

std::string Zone::describe(const Session& session) {
    // Log lines name a session by its connection until it has logged in, and by uid and user id
    // from then on.
    if (session.userId != 0) {
        return "uid " + session.uid + " (id " + std::to_string(session.userId) + ")";
    }
    return "connection " + std::to_string(session.connection->id());
}

}  // namespace gameserver
