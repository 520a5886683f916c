// Connecting, the one CONNECTION per attempt, the one CONNECTION_LOST per connection, requests
// dropped while not connected, the server's bad frames, and the client's release and
// destruction while its network thread is busy.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <boost/make_shared.hpp>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "android/log.h"
#include "android/log/LogCapture.h"
#include "gameserver/ServerContext.h"
#include "sfs2x/client/ClientFixture.h"
#include "sfs2x/core/EventQueue.h"
#include "sfs2x/client/ScriptedServer.h"
#include "sfs2x/requests/ExtensionRequest.h"
#include "sfs2x/requests/JoinRoomRequest.h"

namespace Sfs2X {
namespace testing {
namespace {

namespace P = Protocol;

// Drives a client against either the full game server of the fixture or a scripted one that can
// send arbitrary bytes. The client's network thread only queues events; listeners hear of them
// when the test calls ProcessEvents, so a test chooses between pumping and merely waiting for the
// queue to fill. Most checks compare the full list of event types, which catches extra and
// misplaced events as well as absent ones. This helper counts the client's log lines of one
// priority that hold a text.
std::size_t linesContaining(const android::ScopedLogCapture& capture, int priority, const std::string& text) {
    std::size_t n = 0;
    for (const auto& entry : capture.entries(priority, Util::ClientLog::kTag)) {
        n += entry.text.find(text) != std::string::npos ? 1 : 0;
    }
    return n;
}

// A loopback port nobody listens on.
std::uint16_t closedPort() {
    std::uint16_t port = 0;
    {
        // The inner scope ends the server before the number is returned, leaving a port that was
        // just in use and is now closed.
        ScriptedServer server;
        port = server.port();
    }
    return port;
}

// A listener whose accept queue is full, so a connection attempt to it hangs.
struct HangingServer {
    HangingServer() : server(0) {
        // These connections are never accepted, so they keep their places in the listener's queue.
        for (int i = 0; i < 4; ++i) {
            // Non-blocking, so that connect returns at once even when the queue is already full; a
            // blocking socket would hang the constructor just as it is meant to hang the client.
            // The result of connect is not needed, since a connection still in progress is the
            // normal outcome.
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            address.sin_port = htons(server.port());
            ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
            fillers.push_back(fd);
        }
        // The handshakes finish in the kernel after connect has returned; the pause lets them fill
        // the queue before a test starts its own attempt.
        std::this_thread::sleep_for(100ms);
    }
    // The body runs before the members are destroyed, so the fillers close while the listener
    // still exists.
    ~HangingServer() {
        for (const int fd : fillers) {
            ::close(fd);
        }
    }
    ScriptedServer server;
    std::vector<int> fillers;
};

TEST_F(ClientTest, ConnectionComesOnlyInsideProcessEventsOnTheCallingThread) {
    EventLog log;
    SmartFox client(false);
    client.ThreadSafeMode(true);
    log.listen(client, allEventTypes());
    client.Connect("127.0.0.1", port());

    // Waits without pumping: the event is now in the queue, and nothing has had a chance to
    // deliver it.
    ASSERT_TRUE(queuedWithin(client, 1));
    // Leaves time for a delivery from the network thread, which would show up in the log as an
    // event nobody pumped for.
    std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(log.events.empty());

    client.ProcessEvents();
    // ASSERT, because the lines below index the first event.
    ASSERT_EQ(log.types(), std::vector<std::string>{*SFSEvent::CONNECTION});
    EXPECT_TRUE(log.events[0]->Params()->GetBool("success"));
    EXPECT_EQ(log.threads[0], std::this_thread::get_id());
    EXPECT_TRUE(client.IsConnected());
}

TEST_F(ClientTest, ClosedPortGivesOneFailedConnectionAndNothingElse) {
    EventLog log;
    SmartFox client(false);
    log.listen(client, allEventTypes());
    client.Connect("127.0.0.1", closedPort());

    ASSERT_TRUE(pumpUntil(client, [&] { return !log.events.empty(); }));
    // A condition that is never true makes this a plain pump of fixed length. The time-out is
    // expected and its result ignored; an additional event would arrive in this window and fail
    // the list comparison below.
    pumpUntil(client, [] { return false; }, 200ms);
    ASSERT_EQ(log.types(), std::vector<std::string>{*SFSEvent::CONNECTION});
    EXPECT_FALSE(log.events[0]->Params()->GetBool("success"));
    EXPECT_FALSE(client.IsConnected());
}

TEST_F(ClientTest, ConnectWhileAnAttemptRunsOrConnectedIsIgnoredWithAWarning) {
    android::ScopedLogCapture capture(false);
    EventLog log;
    SmartFox client(false);
    log.listen(client, allEventTypes());
    client.Connect("127.0.0.1", port());
    // Ignored whether the first attempt is still running or has just succeeded, so the test does
    // not depend on how fast the network thread is.
    client.Connect("127.0.0.1", port());
    ASSERT_TRUE(pumpUntil(client, [&] { return log.count(SFSEvent::CONNECTION) == 1; }));
    client.Connect("127.0.0.1", port());
    pumpUntil(client, [] { return false; }, 200ms);

    EXPECT_EQ(log.types(), std::vector<std::string>{*SFSEvent::CONNECTION});
    // One warning for the second call and one for the third; the first is the only one that acts.
    EXPECT_EQ(linesContaining(capture, ANDROID_LOG_WARN, "Connect ignored"), 2u);
    // No log-in was sent, so the server has a connection but no user.
    EXPECT_EQ(server_->users().size(), 0u);
    EXPECT_TRUE(client.IsConnected());
}

TEST_F(ClientTest, AnAttemptThatHangsGivesUpAfterFiveSeconds) {
    HangingServer hanging;
    EventLog log;
    SmartFox client(false);
    log.listen(client, allEventTypes());
    const auto started = std::chrono::steady_clock::now();
    client.Connect("127.0.0.1", hanging.server.port());

    // The limit is raised from the default five seconds, which would run out at about the moment
    // the client gives up.
    ASSERT_TRUE(pumpUntil(client, [&] { return !log.events.empty(); }, 8s));
    const auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_FALSE(log.events[0]->Params()->GetBool("success"));
    // The lower bound shows that the attempt really hung and was not refused at once; its 100 ms
    // of slack allow for timer differences.
    EXPECT_GE(waited, 4900ms);
    EXPECT_LT(waited, 7s);
}

TEST_F(ClientTest, DestroyedDuringAHangingAttemptReturnsAtOnce) {
    HangingServer hanging;
    auto client = boost::make_shared<SmartFox>(false);
    client->Connect("127.0.0.1", hanging.server.port());
    // Gives the network thread time to get into the connection attempt, so that destruction meets
    // it there.
    std::this_thread::sleep_for(20ms);
    const auto started = std::chrono::steady_clock::now();
    client.reset();
    // A destructor that sat out the attempt would take about five seconds, far beyond this bound.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
}

TEST_F(ClientTest, ServerStoppedMidSessionGivesExactlyOneConnectionLostAsTheLastEvent) {
    EventLog log;
    std::int32_t me = 0;
    auto client = loggedIn(log, me);
    for (int i = 0; i < 3; ++i) {
        server_->sendCommand(me, "c_before_stop");
    }
    // The three commands have to be in the client's queue before the server stops; the loss then
    // queues behind them, and the test can ask for all three to be delivered first.
    ASSERT_TRUE(queuedWithin(*client, 3));
    server_->stop();

    ASSERT_TRUE(pumpUntil(*client, [&] { return log.count(SFSEvent::CONNECTION_LOST) == 1; }));
    pumpUntil(*client, [] { return false; }, 300ms);
    EXPECT_EQ(log.count(SFSEvent::CONNECTION_LOST), 1u);
    EXPECT_EQ(log.count(SFSEvent::EXTENSION_RESPONSE), 3u);
    EXPECT_EQ(*log.events.back()->Type(), *SFSEvent::CONNECTION_LOST);
    EXPECT_EQ(log.events.back()->Params()->GetString("reason"), "connection closed");
    EXPECT_FALSE(client->IsConnected());
    // The loss also clears the client's own user from its user manager.
    EXPECT_EQ(client->UserManager()->GetUserById(me), nullptr);
}

TEST_F(ClientTest, DisconnectGivesOneManualConnectionLostAndTheServerSeesTheUserGo) {
    EventLog log;
    std::int32_t me = 0;
    auto client = loggedIn(log, me);
    client->Disconnect();
    // The second call finds the connection already given up and must not add a second
    // CONNECTION_LOST.
    client->Disconnect();

    ASSERT_TRUE(pumpUntil(*client, [&] { return log.count(SFSEvent::CONNECTION_LOST) == 1; }));
    pumpUntil(*client, [] { return false; }, 200ms);
    EXPECT_EQ(log.count(SFSEvent::CONNECTION_LOST), 1u);
    EXPECT_EQ(log.last(SFSEvent::CONNECTION_LOST)->Params()->GetString("reason"), "manual");
    // The server learns of the closed socket on its own time, so its user list is polled instead
    // of being read once.
    EXPECT_TRUE(pumpUntil(*client, [&] { return server_->users().empty(); }));
}

TEST(ClientWire, RequestsSentWhileNotConnectedAreDroppedNotHeldBack) {
    ScriptedServer server;
    EventLog log;
    SmartFox client(false);
    log.listen(client, allEventTypes());
    // Sent before any connection exists. Had it been held back, it would be the first message the
    // server receives, ahead of the log-in.
    client.Send(boost::make_shared<Requests::ExtensionRequest>("cmd_before_connect"));
    client.Connect("127.0.0.1", server.port());
    ASSERT_TRUE(server.accept());
    ASSERT_TRUE(pumpUntil(client, [&] { return log.count(SFSEvent::CONNECTION) == 1; }));

    client.Send(guestLogin());
    client.Send(boost::make_shared<Requests::ExtensionRequest>("cmd_connected"));
    // TCP keeps the order of sending, so the first two messages decide the matter: the log-in,
    // then cmd_connected, with no trace of cmd_before_connect.
    const auto first = server.receive();
    ASSERT_TRUE(first.has_value());
    EXPECT_TRUE(std::holds_alternative<P::LoginMessage>(*first));
    const auto second = server.receive();
    ASSERT_TRUE(second && std::holds_alternative<P::ExtensionRequestMessage>(*second));
    EXPECT_EQ(std::get<P::ExtensionRequestMessage>(*second).command, "cmd_connected");
    // A null parameter object travels as an empty one.
    ASSERT_TRUE(std::get<P::ExtensionRequestMessage>(*second).params);
    EXPECT_EQ(std::get<P::ExtensionRequestMessage>(*second).params->Size(), 0u);

    client.Disconnect();
    ASSERT_TRUE(pumpUntil(client, [&] { return log.count(SFSEvent::CONNECTION_LOST) == 1; }));
    client.Send(boost::make_shared<Requests::ExtensionRequest>("cmd_after_disconnect"));
    // An empty result means that nothing arrived within 200 ms, neither the late request nor
    // anything else.
    EXPECT_FALSE(server.receive(200ms).has_value());
}

// A frame is a four-byte length, high byte first, followed by the body: {0, 0, 0, 2, 0xde, 0xad}
// announces two bytes and carries them. The raw cases break this layout or its content, while the
// others are well formed but come at a moment or from a side where the client does not accept
// them.
struct BadServerCase {
    const char* name;
    std::vector<std::vector<std::uint8_t>> frames;  // written at once, then a valid log-in error
    std::vector<std::string> eventsBefore;          // after CONNECTION, before CONNECTION_LOST
};

// Valid once per connection. The cases use it to get the client logged in, and a second copy is
// itself the message out of place.
P::LoginAnswerMessage loginAnswer() { return P::LoginAnswerMessage{7, "Guest 7", SFSObject::NewInstance()}; }

TEST(ClientWire, ABadFrameOrAMessageOutOfPlaceEndsTheConnectionWithOneLine) {
    const auto frame = ScriptedServer::frameOf;
    const std::vector<BadServerCase> cases = {
        {"empty frame", {{0, 0, 0, 0}}, {}},
        {"length above the limit", {{0x7f, 0xff, 0xff, 0xff}}, {}},
        {"body that is no envelope", {{0, 0, 0, 2, 0xde, 0xad}}, {}},
        {"extension response before log-in",
         {frame(P::ExtensionResponseMessage{"cmd_ivt", SFSObject::NewInstance()})}, {}},
        {"room joined before log-in", {frame(P::RoomJoinedMessage{3, "r", 2, {{7, "Guest 7"}}})}, {}},
        {"a client-to-server kind", {frame(P::JoinRoomMessage{3})}, {}},
        {"second log-in answer", {frame(loginAnswer()), frame(loginAnswer())}, {*SFSEvent::LOGIN}},
        {"user left a room the client is not in",
         {frame(loginAnswer()), frame(P::UserLeftRoomMessage{{9, 8, "Guest 8"}})}, {*SFSEvent::LOGIN}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        android::ScopedLogCapture capture(false);
        ScriptedServer server;
        EventLog log;
        SmartFox client(false);
        log.listen(client, allEventTypes());
        client.Connect("127.0.0.1", server.port());
        ASSERT_TRUE(server.accept());
        std::vector<std::uint8_t> bytes;
        for (const auto& f : c.frames) {
            bytes.insert(bytes.end(), f.begin(), f.end());
        }
        // A valid message right behind the bad one. A client that skipped the bad frame and read
        // on would report a LOGIN_ERROR, which appears in no expected list.
        const auto after = frame(P::LoginErrorMessage{2, "log-in refused"});
        bytes.insert(bytes.end(), after.begin(), after.end());
        // Everything goes out in one write, so the client can have the later message at hand when
        // it gives up on the bad one.
        ASSERT_TRUE(server.write(bytes));

        ASSERT_TRUE(pumpUntil(client, [&] { return log.count(SFSEvent::CONNECTION_LOST) == 1; }));
        pumpUntil(client, [] { return false; }, 100ms);
        // For the second log-in answer this builds CONNECTION, LOGIN, CONNECTION_LOST: the first
        // answer counts, the second ends the connection.
        std::vector<std::string> expected{*SFSEvent::CONNECTION};
        expected.insert(expected.end(), c.eventsBefore.begin(), c.eventsBefore.end());
        expected.push_back(*SFSEvent::CONNECTION_LOST);
        EXPECT_EQ(log.types(), expected);
        EXPECT_EQ(log.last(SFSEvent::CONNECTION_LOST)->Params()->GetString("reason"), "bad frame");
        // Counts every warning of the client, and the next line checks that the single one is
        // about the bad frame, so neither a repeat nor an unrelated warning passes.
        EXPECT_EQ(capture.entries(ANDROID_LOG_WARN, Util::ClientLog::kTag).size(), 1u);
        EXPECT_EQ(linesContaining(capture, ANDROID_LOG_WARN, "bad frame"), 1u);
        EXPECT_FALSE(server.receive(100ms).has_value());  // the client closed its side
    }
}

// A listener that drops the owner's only reference to the client it listens to.
struct Releaser {
    // Points at the owner's own pointer, not at a copy; a copy would be a further reference and
    // keep the client alive.
    boost::shared_ptr<SmartFox>* holder = nullptr;
    static void On(EventListenerDelegate::Context context, boost::shared_ptr<BaseEvent>) {
        reinterpret_cast<Releaser*>(context)->holder->reset();
    }
};

TEST_F(ClientTest, ReleasedByItsOwnerFromItsOwnListenerFinishesThePumpAndDiesOnTheOwnersThread) {
    std::thread::id deletedOn;
    bool deleted = false;
    // The deleter records when and on which thread the client dies, then deletes it, which a
    // custom deleter has to do itself.
    boost::shared_ptr<SmartFox> holder(new SmartFox(false), [&](SmartFox* client) {
        deletedOn = std::this_thread::get_id();
        deleted = true;
        delete client;
    });
    Releaser releaser{&holder};
    EventLog later;
    // Starts as true so that the check below also fails if the probe is never called.
    bool deletedWhenLaterRan = true;
    // Added before the other two listeners, so that in order of registration they run after the
    // owner's reference is gone.
    holder->AddEventListener(SFSEvent::CONNECTION,
                             boost::make_shared<EventListenerDelegate>(&Releaser::On, reinterpret_cast<std::uintptr_t>(&releaser)));
    later.listen(*holder, {SFSEvent::CONNECTION});
    holder->Connect("127.0.0.1", port());
    // The event waits in the queue, so the single ProcessEvents call below delivers it and the
    // release happens inside that call.
    ASSERT_TRUE(queuedWithin(*holder, 1));
    struct Probe {
        bool* deleted;
        bool* seen;
        static void On(EventListenerDelegate::Context context, boost::shared_ptr<BaseEvent>) {
            auto* probe = reinterpret_cast<Probe*>(context);
            *probe->seen = *probe->deleted;
        }
    } probe{&deleted, &deletedWhenLaterRan};
    holder->AddEventListener(SFSEvent::CONNECTION,
                             boost::make_shared<EventListenerDelegate>(&Probe::On, reinterpret_cast<std::uintptr_t>(&probe)));

    // After this call holder is null, so the rest of the test looks only at the recorded values.
    holder->ProcessEvents();  // no copy held by the caller: the client keeps itself alive

    EXPECT_EQ(later.events.size(), 1u);
    // The client was still alive when the probe ran and gone once ProcessEvents had returned, so
    // its end falls between the last listener and the return.
    EXPECT_FALSE(deletedWhenLaterRan);
    EXPECT_TRUE(deleted);
    EXPECT_EQ(deletedOn, std::this_thread::get_id());
}

TEST_F(ClientTest, DestroyedWithEventsQueuedAndItsConnectionOpen) {
    EventLog log;
    std::int32_t me = 0;
    auto client = loggedIn(log, me);
    const auto room = server_->createRoom();
    client->Send(boost::make_shared<Requests::JoinRoomRequest>(room));
    for (int i = 0; i < 50; ++i) {
        server_->sendCommand(me, "c_queued");
    }
    // 50 commands and the answer to the room join. None of them is pumped, so the client is
    // destroyed with a full queue.
    ASSERT_TRUE(queuedWithin(*client, 51));
    client.reset();
    // Queued events are dropped with the client and not delivered during its destruction.
    EXPECT_EQ(log.count(SFSEvent::EXTENSION_RESPONSE), 0u);
    const auto deadline = std::chrono::steady_clock::now() + 3s;
    // The client no longer exists, so pumpUntil cannot be used and the server is polled by hand.
    while (!server_->users().empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_TRUE(server_->users().empty());
}

}  // namespace
}  // namespace testing
}  // namespace Sfs2X

namespace Sfs2X {
namespace testing {
namespace {

// While the owner's thread does not pump, a flood from the server ends the connection at the
// queue's bound instead of piling up.
TEST_F(ClientTest, AFloodWhileNobodyPumpsEndsTheConnectionAtTheQueuesBound) {
    struct Case {
        const char* label;
        std::size_t messages;
        std::size_t padBytes;
    };
    // Each case goes past one of the two limits. The first sends five events more than kMaxEvents
    // with empty padding. The second divides kMaxBytes by 512 KiB, rounding down, and adds two, so
    // the padding alone exceeds the byte limit by more than one message.
    const Case cases[] = {
        {"many small events", Core::EventQueue::kMaxEvents + 5, 0},
        {"a few large ones", Core::EventQueue::kMaxBytes / (512 * 1024) + 2, 512 * 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        android::ScopedLogCapture capture(/*echo=*/false);
        EventLog log;
        std::int32_t userId = 0;
        auto client = loggedIn(log, userId);
        auto params = SFSObject::NewInstance();
        params->PutUtfString("pad", std::string(c.padBytes, 'f'));
        // Large ones one at a time, so the server's own bound on a peer's output is never met.
        const std::size_t batch = c.padBytes == 0 ? c.messages : 1;
        // Stops early once the server has lost the user, since there is nobody left to send to.
        for (std::size_t sent = 0; sent < c.messages && server_->user(userId); sent += batch) {
            server_->withContext([&](gameserver::ServerContext& server) {
                for (std::size_t i = 0; i < batch; ++i) {
                    server.send(userId, "cmd_flood", params);
                }
            });
            // The wait may run out without harm: once the client has cut the connection, the queue
            // no longer reaches the number sent. The short limit keeps that from delaying the
            // test.
            queuedWithin(*client, sent + batch, 200ms);
        }
        // The client closes its side; the server sees the user go.
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        // Waits without pumping, because delivering events would empty the queue and take away the
        // backlog under test.
        while (server_->user(userId) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(5ms);
        }
        ASSERT_FALSE(server_->user(userId)) << "still connected";
        // The one above the limit is room for the CONNECTION_LOST that closes the queue.
        EXPECT_LE(client->QueuedEventCount(), Core::EventQueue::kMaxEvents + 1);
        ASSERT_TRUE(pumpUntil(*client, [&] { return log.count(SFSEvent::CONNECTION_LOST) == 1; }));
        // Events queued before the cut are still delivered, but not the whole flood; the loss
        // comes after them as the last event.
        EXPECT_LT(log.count(SFSEvent::EXTENSION_RESPONSE), c.messages);
        EXPECT_EQ(*log.events.back()->Type(), *SFSEvent::CONNECTION_LOST);
        EXPECT_EQ(log.events.back()->Params()->GetString("reason"), "event backlog");
        EXPECT_EQ(capture.entries(ANDROID_LOG_ERROR, "sfs2x").size(), 1u);
    }
}

}  // namespace
}  // namespace testing
}  // namespace Sfs2X
