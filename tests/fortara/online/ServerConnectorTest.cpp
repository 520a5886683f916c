/*
 * Drives the server connector through refused connections, lost connections, log-ins and
 * destruction, and checks its flags, failure count, timers and the listeners it carries from one
 * client to the next. The connector is a single instance, and creating it starts the first
 * attempt, so a scenario that wants a refusal points at the closed port before the creation. Time
 * passes as the fixture steps frames, and spy listeners count the events that reach them. Some
 * scenarios are plain functions on the fixture, run as rows of kEdgeCases; the retry timing, lost
 * connection, keep-alive and destruction cases are tests of their own.
 */
#include <boost/weak_ptr.hpp>
#include <ostream>
#include <stdexcept>

#include "fortara/online/ConnectorFixture.h"

namespace fortara::testing {
namespace {

// The key under which the connector's listeners map records an extension response listener.
const std::string kExtension = *SFSEvent::EXTENSION_RESPONSE;

// ---------------------------------------------------------------------------------------------
// The connector's edge cases, one scenario a row.

void tenFailuresLeaveIdleAndReconnectTriesOnce(ConnectorTest& t) {
    t.pointAtClosedPort();
    ServerConnector::CreateInstance();
    ServerConnector* c = t.connector();
    SpyListener outcomes;
    c->addEventListener(SFSEvent::CONNECTION, outcomes.delegate());
    // Each round lets one attempt fail. After failures 1 to 9 a retry has to start within 9 s,
    // which covers the longest wait of 8 s; after the tenth the loop ends without looking for one.
    for (int failure = 1; failure <= 10; ++failure) {
        ASSERT_NO_FATAL_FAILURE(t.deliverOutcome());
        ASSERT_EQ(c->failedAttempts, failure);
        if (failure < 10) {
            ASSERT_GT(t.framesUntilAttempt(framesIn(9.f)), 0) << "no retry after failure " << failure;
        }
    }
    EXPECT_EQ(outcomes.count(SFSEvent::CONNECTION), 10u);
    EXPECT_FALSE(c->connected);
    EXPECT_FALSE(t.retryPending());
    // framesUntilAttempt gives -1 when no attempt starts within the frames allowed.
    EXPECT_EQ(t.framesUntilAttempt(framesIn(30.f)), -1) << "idle after ten failures";

    // An explicit reconnect is still honoured past the limit, but it does not reset the count: the
    // failure makes it 11, so no retry is scheduled. Only a successful connection is seen to bring
    // the count back to 0, in the next scenario.
    c->reconnect();
    ASSERT_NO_FATAL_FAILURE(t.deliverOutcome());
    EXPECT_EQ(c->failedAttempts, 11);
    EXPECT_EQ(outcomes.count(SFSEvent::CONNECTION), 11u);
    EXPECT_FALSE(t.retryPending());
    EXPECT_EQ(t.framesUntilAttempt(framesIn(30.f)), -1) << "one attempt per reconnect past the limit";
}

// With no CONNECTION listener a failure is still counted and the client is still replaced after
// the wait, but the new client stays unconnected until reconnect() is called.
void failureWithoutListenersRecreatesWithoutConnecting(ConnectorTest& t) {
    t.pointAtClosedPort();
    ServerConnector::CreateInstance();
    ServerConnector* c = t.connector();
    // Held weakly so that the test does not keep the client alive itself; expiry then proves that
    // the connector let go of it.
    const boost::weak_ptr<Sfs2X::SmartFox> first = c->getSmartFox();
    ASSERT_NO_FATAL_FAILURE(t.deliverOutcome());
    ASSERT_TRUE(t.stepUntil([&] { return first.expired(); })) << "the client is made anew after the wait";
    EXPECT_NE(c->getSmartFox(), nullptr);
    EXPECT_FALSE(c->connecting);
    EXPECT_EQ(t.framesUntilAttempt(framesIn(30.f)), -1) << "nobody listens: no attempt";
    EXPECT_EQ(c->failedAttempts, 1);

    // The lobby registers its listeners; its zone log-in then reconnects.
    t.pointAtServer();
    // The listener is added before reconnect() so that the success event is counted.
    SpyListener outcomes;
    c->addEventListener(SFSEvent::CONNECTION, outcomes.delegate());
    c->reconnect();
    EXPECT_TRUE(c->connecting);
    ASSERT_TRUE(t.stepUntil([&] { return c->connected; }));
    // The success clears the one failure counted above.
    EXPECT_EQ(c->failedAttempts, 0);
    EXPECT_EQ(outcomes.count(SFSEvent::CONNECTION), 1u);
}

void reconnectDuringAnAttemptDoesNothing(ConnectorTest& t) {
    ServerConnector::CreateInstance();
    ServerConnector* c = t.connector();
    SpyListener outcomes;
    c->addEventListener(SFSEvent::CONNECTION, outcomes.delegate());
    // Keeping a strong reference means a new client could not reuse this address, so equal
    // pointers below really mean the same client.
    const auto attempting = c->getSmartFox();
    c->reconnect();
    EXPECT_EQ(c->getSmartFox(), attempting);
    EXPECT_TRUE(c->connecting);
    ASSERT_TRUE(t.stepUntil([&] { return c->connected; }));
    // Further frames would let a second attempt show itself as a second CONNECTION event.
    t.frames(30);
    EXPECT_EQ(c->getSmartFox(), attempting);
    EXPECT_EQ(outcomes.count(SFSEvent::CONNECTION), 1u);
}

// The listeners map holds one delegate per type and keeps the first. A later one is added to the
// client of the moment but not recorded, so it is lost when that client is replaced.
void secondListenerOfATypeStaysOnTheCurrentClientOnly(ConnectorTest& t) {
    ServerConnector::CreateInstance();
    ServerConnector* c = t.connector();
    SpyListener first;
    SpyListener second;
    SpyListener login;
    c->addEventListener(SFSEvent::EXTENSION_RESPONSE, first.delegate());
    c->addEventListener(SFSEvent::EXTENSION_RESPONSE, second.delegate());
    // Counted before the lookup below, because operator[] would insert an empty entry for a
    // missing key.
    ASSERT_EQ(c->listeners.count(kExtension), 1u);
    EXPECT_EQ(*c->listeners[kExtension], *first.delegate());

    std::int32_t id = t.connectAndLogIn(login);
    ASSERT_TRUE(t.server_->sendCommand(id, "c_probe"));
    ASSERT_TRUE(t.stepUntil([&] { return first.count(SFSEvent::EXTENSION_RESPONSE) == 1; }));
    EXPECT_EQ(second.count(SFSEvent::EXTENSION_RESPONSE), 1u) << "both are on the client they were added to";

    // Closing the user from the server side makes the connector build a new client, which receives
    // the recorded listeners alone.
    ASSERT_TRUE(t.server_->closeUser(id));
    ASSERT_TRUE(t.stepUntil([&] { return !c->connected; }));
    // The server knows the reconnected client by the id of this new log-in, so the old id must not
    // be used for the next command.
    id = t.connectAndLogIn(login);
    ASSERT_TRUE(t.server_->sendCommand(id, "c_probe"));
    ASSERT_TRUE(t.stepUntil([&] { return first.count(SFSEvent::EXTENSION_RESPONSE) == 2; }));
    EXPECT_EQ(second.count(SFSEvent::EXTENSION_RESPONSE), 1u) << "only the recorded one is on the new client";
}

void recreationClearsTheFlagsAndHoldsTheKeepAlive(ConnectorTest& t) {
    ServerConnector::CreateInstance();
    ServerConnector* c = t.connector();
    SpyListener login;
    const std::int32_t id = t.connectAndLogIn(login);
    ASSERT_TRUE(c->loggedIn);
    ASSERT_TRUE(t.server_->closeUser(id));
    ASSERT_TRUE(t.stepUntil([&] { return !c->connected; }));
    EXPECT_FALSE(c->loggedIn);

    // From here on requests are kept instead of sent, connected or not.
    ClientTestControl::StartRecording();
    ASSERT_TRUE(t.stepUntil([&] { return c->connected; }));
    EXPECT_FALSE(c->loggedIn);
    // Three keep-alive periods of 2 s: being connected without being logged in must not be enough
    // to send one.
    t.frames(framesIn(6.f));
    EXPECT_TRUE(ClientTestControl::Recorded().empty()) << "no keep-alive before the next zone log-in";

    c->loggedIn = true;  // the lobby's next zone log-in
    // 4 s at one keep-alive every 2 s makes the two requests expected below.
    t.frames(framesIn(4.f));
    const auto sent = ClientTestControl::Recorded();
    ASSERT_EQ(sent.size(), 2u);
    for (const auto& request : sent) {
        EXPECT_EQ(request.type, Sfs2X::Util::RecordedRequest::Type::Extension);
        EXPECT_EQ(request.command, "cmd_keep_alive");
        EXPECT_EQ(request.params->Size(), 0u) << "sent without a parameter object";
        EXPECT_FALSE(request.roomId.has_value());
    }
}

void getInstanceOnlyBetweenCreateAndDestroy(ConnectorTest& t) {
    EXPECT_EQ(ServerConnector::GetInstance(), nullptr);
    ServerConnector::CreateInstance();
    ASSERT_NE(ServerConnector::GetInstance(), nullptr);
    // A second creation replaces the first, whose timers go with it.
    ServerConnector::CreateInstance();
    ASSERT_NE(ServerConnector::GetInstance(), nullptr);
    // Two timers belong to one connector; a higher count would mean that the replaced instance
    // left its own behind.
    EXPECT_EQ(t.scheduler()->timerCount(), 2u);
    // Runs long enough for a leftover timer of the first instance to fire, were there one.
    t.frames(framesIn(2.f));
    ServerConnector::DestroyInstance();
    EXPECT_EQ(ServerConnector::GetInstance(), nullptr);
    EXPECT_EQ(t.scheduler()->timerCount(), 0u);
}

// Setting a key again replaces its pointer, and asking for an unknown key gives null both on an
// empty store and beside other keys.
void getKeyOfAKeyNeverSetIsNull(ConnectorTest& t) {
    ServerConnector::CreateInstance();
    ServerConnector* c = t.connector();
    int first = 0;
    int second = 0;
    EXPECT_EQ(c->getKey("never"), nullptr);
    c->setKey("lobby", &first);
    c->setKey("lobby", &second);
    EXPECT_EQ(c->getKey("lobby"), &second);
    EXPECT_EQ(c->getKey("never"), nullptr);
}

// The name becomes part of the test's name, so it must be unique in the table and made of letters,
// digits or underscores.
struct EdgeCase {
    const char* name;
    void (*run)(ConnectorTest&);
};

// GoogleTest finds this by its argument type; without it a failing row would be printed as raw
// bytes.
void PrintTo(const EdgeCase& edgeCase, std::ostream* out) {
    *out << edgeCase.name;
}

const EdgeCase kEdgeCases[] = {
    {"TenFailuresLeaveIdleAndReconnectTriesOnce", tenFailuresLeaveIdleAndReconnectTriesOnce},
    {"FailureWithoutListenersRecreatesWithoutConnecting", failureWithoutListenersRecreatesWithoutConnecting},
    {"ReconnectDuringAnAttemptDoesNothing", reconnectDuringAnAttemptDoesNothing},
    {"SecondListenerOfATypeStaysOnTheCurrentClientOnly", secondListenerOfATypeStaysOnTheCurrentClientOnly},
    {"RecreationClearsTheFlagsAndHoldsTheKeepAlive", recreationClearsTheFlagsAndHoldsTheKeepAlive},
    {"GetInstanceOnlyBetweenCreateAndDestroy", getInstanceOnlyBetweenCreateAndDestroy},
    {"GetKeyOfAKeyNeverSetIsNull", getKeyOfAKeyNeverSetIsNull},
};

class ConnectorEdgeCaseTest : public ConnectorTest, public ::testing::WithParamInterface<EdgeCase> {};

// An ASSERT inside a scenario returns from that function alone. Nothing follows the call here, so
// the test ends there as well.
TEST_P(ConnectorEdgeCaseTest, Holds) {
    GetParam().run(*this);
}

INSTANTIATE_TEST_SUITE_P(ServerConnector, ConnectorEdgeCaseTest, ::testing::ValuesIn(kEdgeCases),
                         [](const ::testing::TestParamInfo<EdgeCase>& row) {
                             return std::string(row.param.name);
                         });

// ---------------------------------------------------------------------------------------------
// Retries by the manual clock.

TEST_F(ConnectorTest, RetriesWaitFromHalfASecondDoublingToEight) {
    pointAtClosedPort();
    ServerConnector::CreateInstance();
    SpyListener outcomes;
    connector()->addEventListener(SFSEvent::CONNECTION, outcomes.delegate());
    // Seconds from the first attempt, leaving out the one frame that delivers each failure.
    const float attemptsAt[] = {0.5f, 1.5f, 3.5f, 7.5f, 15.5f, 23.5f, 31.5f, 39.5f, 47.5f};
    // The times above are the running sum of waits of 0.5, 1, 2 and 4 s and then five of 8 s: 0.5
    // + 1 + 2 + 4 = 7.5, and 7.5 + 8 = 15.5.
    int waited = 0;
    for (const float at : attemptsAt) {
        ASSERT_NO_FATAL_FAILURE(deliverOutcome());
        const int wait = framesUntilAttempt(framesIn(9.f));
        ASSERT_GT(wait, 0);
        waited += wait;
        // The running total is compared, so a wait that is one frame off also shows in the later
        // rows.
        EXPECT_EQ(waited, framesIn(at)) << "attempt due at " << at << " s";
    }
    // The first attempt and its nine retries make ten failures, after which no retry is pending.
    ASSERT_NO_FATAL_FAILURE(deliverOutcome());
    EXPECT_EQ(connector()->failedAttempts, 10);
    EXPECT_FALSE(retryPending());
}

TEST_F(ConnectorTest, ReconnectInAWaitTriesAtOnceAndCancelsTheWaitingRetry) {
    pointAtClosedPort();
    ServerConnector::CreateInstance();
    SpyListener outcomes;
    connector()->addEventListener(SFSEvent::CONNECTION, outcomes.delegate());
    ASSERT_NO_FATAL_FAILURE(deliverOutcome());
    ASSERT_EQ(framesUntilAttempt(framesIn(1.f)), framesIn(0.5f));
    ASSERT_NO_FATAL_FAILURE(deliverOutcome());
    ASSERT_TRUE(retryPending());  // due in 1 s
    // A quarter second into the 1 s wait leaves 0.75 s, which is clearly different from the 2 s
    // expected after the explicit attempt fails.
    frames(framesIn(0.25f));

    connector()->reconnect();
    EXPECT_TRUE(connector()->connecting) << "the explicit attempt starts at once";
    EXPECT_FALSE(retryPending());
    ASSERT_NO_FATAL_FAILURE(deliverOutcome());
    EXPECT_EQ(connector()->failedAttempts, 3);
    // The third failure's 2 s, not what was left of the cancelled wait.
    EXPECT_EQ(framesUntilAttempt(framesIn(3.f)), framesIn(2.f));
    EXPECT_EQ(outcomes.count(SFSEvent::CONNECTION), 3u);
}

// ---------------------------------------------------------------------------------------------
// A lost connection.

TEST_F(ConnectorTest, LostConnectionWithEventsQueuedMovesEverythingToANewClient) {
    ServerConnector::CreateInstance();
    ServerConnector* c = connector();
    SpyListener room;
    SpyListener extension;
    SpyListener lost;
    SpyListener outcomes;
    SpyListener login;
    // Recorded out of order: the new client gets them in ascending order of type.
    c->addEventListener(SFSEvent::USER_EXIT_ROOM, room.delegate());
    c->addEventListener(SFSEvent::EXTENSION_RESPONSE, extension.delegate());
    c->addEventListener(SFSEvent::CONNECTION_LOST, lost.delegate());
    c->addEventListener(SFSEvent::CONNECTION, outcomes.delegate());
    const std::int32_t id = connectAndLogIn(login);

    // The battle screen's handler: it leaves the match and unregisters, which replaces the
    // callback while it runs; it reads its own state afterwards.
    int callbackRuns = 0;
    const std::string farewell = "server_disconnected_key shown, match left";
    c->addConnectionLostCallback([&callbackRuns, farewell] {
        ServerConnector::GetInstance()->addConnectionLostCallback({});
        // farewell lives inside the callable. Reading it after the slot was overwritten works only
        // if the connector does not run the callable in place in that slot.
        callbackRuns += farewell.empty() ? 0 : 1;
    });

    const boost::weak_ptr<Sfs2X::SmartFox> old = c->getSmartFox();
    bool oldAliveAfterReplacement = false;
    lost.hook = [&](const boost::shared_ptr<BaseEvent>&) {
        // Runs on the old client after the connector's handler has replaced it.
        oldAliveAfterReplacement = !old.expired() && connector()->getSmartFox() != old.lock();
    };

    // The five commands must be in the queue before the user is closed, so that the loss comes
    // sixth and a single frame has to dispatch the whole queue across the replacement of the
    // client.
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(server_->sendCommand(id, "c_queued"));
    }
    ASSERT_TRUE(waitQueued(5));
    ASSERT_TRUE(server_->closeUser(id));
    ASSERT_TRUE(waitQueued(6));

    frames(1);
    EXPECT_EQ(extension.count(SFSEvent::EXTENSION_RESPONSE), 5u);
    EXPECT_EQ(lost.count(SFSEvent::CONNECTION_LOST), 1u);
    EXPECT_EQ(callbackRuns, 1);
    // The callback cleared its own slot, and the connector must not put the old one back after the
    // call.
    EXPECT_FALSE(c->connectionLostCallback);
    EXPECT_TRUE(oldAliveAfterReplacement) << "the old client lives until its dispatch returns";
    EXPECT_TRUE(old.expired()) << "and is freed once the pump is done with it";

    // The first pair is the connector's own listeners. The five after it are the recorded ones
    // sorted by type, including the login listener that connectAndLogIn added.
    const std::vector<std::string> expected = {"connection",     "connectionLost",    "connection",
                                               "connectionLost", "extensionResponse", "login",
                                               "userExitRoom"};
    EXPECT_EQ(c->getSmartFox()->AddedListenerTypes(), expected);
    EXPECT_FALSE(c->connected);
    EXPECT_FALSE(c->loggedIn);
    EXPECT_TRUE(c->connecting);
    ASSERT_TRUE(stepUntil([&] { return c->connected; }));
    // The last event is the reconnection's; the first belonged to the original connection.
    EXPECT_TRUE(outcomes.events.back()->Params()->GetBool("success"));
    EXPECT_EQ(callbackRuns, 1);
}

// An exception from the callback must not stop the old client from being released or the new one
// from connecting.
TEST_F(ConnectorTest, ThrowingLostCallbackStillReconnects) {
    ServerConnector::CreateInstance();
    SpyListener login;
    const std::int32_t id = connectAndLogIn(login);
    connector()->addConnectionLostCallback([] { throw std::runtime_error("the handler failed"); });
    const boost::weak_ptr<Sfs2X::SmartFox> old = connector()->getSmartFox();
    ASSERT_TRUE(server_->closeUser(id));
    ASSERT_TRUE(stepUntil([&] { return old.expired(); }));
    ASSERT_TRUE(stepUntil([] { return connector()->connected; }));
}

// ---------------------------------------------------------------------------------------------
// Keep-alive and destruction.

TEST_F(ConnectorTest, KeepAliveEveryTwoSecondsOnlyWhileLoggedIn) {
    ServerConnector::CreateInstance();
    SpyListener login;
    const std::int32_t id = connectAndLogIn(login);
    // The flag is flipped by hand while the connection stays up, so loggedIn alone decides whether
    // keep-alives are sent. The counts are totals: 0, then 10 s / 2 s = 5, then still 5.
    connector()->loggedIn = false;
    frames(framesIn(10.f));
    EXPECT_EQ(keepAlivesAtServer(id, "c_mark_1"), 0u);
    connector()->loggedIn = true;
    frames(framesIn(10.f));
    EXPECT_EQ(keepAlivesAtServer(id, "c_mark_2"), 5u);
    connector()->loggedIn = false;
    frames(framesIn(10.f));
    EXPECT_EQ(keepAlivesAtServer(id, "c_mark_3"), 5u);
}

TEST_F(ConnectorTest, DestructionLeavesNoTimerRetryOrListener) {
    // Waiting to retry.
    pointAtClosedPort();
    ServerConnector::CreateInstance();
    SpyListener outcomes;
    connector()->addEventListener(SFSEvent::CONNECTION, outcomes.delegate());
    ASSERT_NO_FATAL_FAILURE(deliverOutcome());
    ASSERT_TRUE(retryPending());
    ServerConnector::DestroyInstance();
    EXPECT_EQ(scheduler()->timerCount(), 0u);
    frames(framesIn(1.f));  // past the retry's time: nothing of the connector runs

    // Logged in, with events queued.
    pointAtServer();
    ServerConnector::CreateInstance();
    SpyListener extension;
    SpyListener login;
    connector()->addEventListener(SFSEvent::EXTENSION_RESPONSE, extension.delegate());
    const std::int32_t id = connectAndLogIn(login);
    // The strong reference keeps the client alive past the connector, so its queue can be pumped
    // by hand below.
    const auto held = connector()->getSmartFox();
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(server_->sendCommand(id, "c_after"));
    }
    // The events must have arrived but not been dispatched, so no frame may run between this wait
    // and the destruction.
    ASSERT_TRUE(waitQueued(3));
    ServerConnector::DestroyInstance();
    EXPECT_EQ(ServerConnector::GetInstance(), nullptr);
    EXPECT_EQ(scheduler()->timerCount(), 0u);
    frames(10);
    held->ProcessEvents();
    // The queue is drained, yet the listener's count stays 0: the connector's destruction also
    // took its listeners off the client.
    EXPECT_EQ(held->QueuedEventCount(), 0u);
    EXPECT_EQ(extension.count(SFSEvent::EXTENSION_RESPONSE), 0u) << "nothing dispatched after destruction";
    EXPECT_EQ(login.events.size(), 1u);
}

}  // namespace
}  // namespace fortara::testing
