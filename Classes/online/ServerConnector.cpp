/*
 * Maintains one game-server link by building a fresh client object for each reconnection. Creation
 * makes a client and starts an attempt; the client queues its events until the pump timer calls
 * ProcessEvents, which runs OnConnection or OnConnectionLost. A failed attempt reaches reconnect()
 * through a delayed retry, a lost connection reaches it directly, and reconnect() discards the old
 * client and makes the next. The connecting flag ties this together: startAttempt raises it, an
 * outcome or a loss lowers it, and while it is up no second attempt starts.
 */
#include "online/ServerConnector.h"

#include <boost/make_shared.hpp>
#include <exception>

#include "engine/director/Director.h"
#include "engine/director/Scheduler.h"
#include "fortara/BuildSettings.h"
#include "qv/core/Logger.h"
#include "sfs2x/core/SFSEvent.h"
#include "sfs2x/requests/ExtensionRequest.h"

namespace {

using Sfs2X::Core::BaseEvent;
using Sfs2X::Core::SFSEvent;
using Sfs2X::Util::EventListenerDelegate;

// Checked before the narrowing below, which would otherwise change the number silently: 65537
// would become port 1.
static_assert(fortara::settings::FORTARA_GAME_SERVER_PORT > 0 &&
                  fortara::settings::FORTARA_GAME_SERVER_PORT <= 65535,
              "the game server's port is a TCP port");
constexpr auto kGameServerPort = static_cast<std::uint16_t>(fortara::settings::FORTARA_GAME_SERVER_PORT);

const qv::core::Logger& logger() {
    return qv::core::Logger::getSystemLogger();
}

engine::Scheduler* scheduler() {
    return engine::Director::getInstance()->getScheduler();
}

// Timer callbacks and the lost-connection callback end here: nothing thrown leaves them.
// signature: the calling function's, which the log line begins with.
template <typename Function>
void guarded(const char* signature, const char* what, Function&& function) {
    try {
        function();
    } catch (const std::exception& e) {
        logger().error("%s: %s threw: %s", signature, what, e.what());
    } catch (...) {
        logger().error("%s: %s threw", signature, what);
    }
}

}  // namespace

ServerConnector* ServerConnector::m_ptrInstance = nullptr;

void ServerConnector::CreateInstance() {
    // The old connector goes completely, timers included, before the new one schedules its own.
    // The pointer stays null while the constructor runs; the outcome of the attempt started there
    // waits in the client's queue, so OnConnection finds the pointer set.
    DestroyInstance();
    m_ptrInstance = new ServerConnector();
}

ServerConnector* ServerConnector::GetInstance() {
    return m_ptrInstance;
}

void ServerConnector::DestroyInstance() {
    ServerConnector* instance = m_ptrInstance;
    // Forgotten first, so handlers still running during the destruction find no connector.
    m_ptrInstance = nullptr;
    delete instance;
}

ServerConnector::ServerConnector() {
    initSmartFox();
    if (!connecting) {
        startAttempt();
    }
}

ServerConnector::~ServerConnector() {
    if (client) {
        // The client can outlive the connector, because pumpEvents or a caller of getSmartFox()
        // may still hold a reference. Without listeners, the events left in its queue reach
        // nobody.
        client->RemoveAllEventListeners();
    }
    // The timer functions capture this, so they must be unscheduled before the object is gone.
    cleanupSmartFox();
}

void ServerConnector::addEventListener(EventType eventType, Listener listener) {
    if (!eventType || !listener) {
        logger().warn("%s: a listener needs an event type and a delegate", __PRETTY_FUNCTION__);
        return;
    }
    listeners.emplace(*eventType, listener);  // keeps the first one of the type
    if (client) {
        client->AddEventListener(eventType, listener);
    }
}

void ServerConnector::removeEventListener(EventType eventType, Listener listener) {
    if (!eventType) {
        return;
    }
    listeners.erase(*eventType);
    if (client) {
        client->RemoveEventListener(eventType, listener);
    }
}

void ServerConnector::addConnectionLostCallback(std::function<void()> callback) {
    connectionLostCallback = std::move(callback);
}

void ServerConnector::reconnect() {
    if (connecting) {
        return;
    }
    // Unschedules the timers before initSmartFox schedules them again under the same keys, and
    // drops the old client together with its queued events.
    cleanupSmartFox();
    initSmartFox();
    if (listeners.empty()) {
        // Nobody would hear the outcome: the lobby's next zone log-in connects.
        return;
    }
    for (const auto& [type, listener] : listeners) {
        client->AddEventListener(boost::make_shared<std::string>(type), listener);
    }
    if (!connecting) {
        startAttempt();
    }
}

void ServerConnector::connect() {
    if (!connecting) {
        startAttempt();
    }
}

void ServerConnector::update(float) {
    pumpEvents();
}

void ServerConnector::setKey(const std::string& key, void* value) {
    keyStore[key] = value;
}

void* ServerConnector::getKey(const std::string& key) {
    return keyStore[key];
}

void ServerConnector::initSmartFox() {
    client = boost::make_shared<Sfs2X::SmartFox>(false);
    connected = false;
    loggedIn = false;
    // In this mode events wait for ProcessEvents instead of firing on the network thread, which is
    // what lets the rest of the class do without locks. The flags above describe the new client;
    // failedAttempts is left alone, so the waits keep growing from one client to the next.
    client->ThreadSafeMode(true);
    const auto context = reinterpret_cast<EventListenerDelegate::Context>(this);
    client->AddEventListener(SFSEvent::CONNECTION,
                             boost::make_shared<EventListenerDelegate>(&OnConnection, context));
    client->AddEventListener(SFSEvent::CONNECTION_LOST,
                             boost::make_shared<EventListenerDelegate>(&OnConnectionLost, context));
    scheduler()->schedule([this](float) { pumpEvents(); }, this, kEventPumpInterval, false, kEventPumpKey);
    // Runs from the start, logged in or not; sendKeepAlive itself skips the ticks before the
    // log-in.
    scheduler()->schedule([this](float) { sendKeepAlive(); }, this, kKeepAliveInterval, false, kKeepAliveKey);
}

void ServerConnector::cleanupSmartFox() {
    engine::Scheduler* timers = scheduler();
    timers->unschedule(kEventPumpKey, this);
    timers->unschedule(kKeepAliveKey, this);
    timers->unschedule(kRetryKey, this);
    client.reset();
}

void ServerConnector::onConnected(boost::shared_ptr<BaseEvent> event) {
    // Lowered before anything else: the retry scheduled below ends in reconnect(), which returns
    // at once while the flag is up. A null event counts as a failure.
    connecting = false;
    const bool success = event && event->Params()->GetBool("success");
    if (success) {
        connected = true;
        failedAttempts = 0;
        return;
    }
    ++failedAttempts;
    // Failures 1 to 9 each schedule a retry and the tenth only logs. The count goes back to 0 on a
    // success alone, so an attempt started by hand after that gets no automatic retry if it fails
    // too.
    if (failedAttempts <= kMaxAutomaticRetries) {
        scheduleRetry();
    } else {
        logger().warn("%s: %d attempts failed; the next zone log-in tries again", __PRETTY_FUNCTION__,
                      static_cast<int>(failedAttempts));
    }
}

void ServerConnector::onConnectionLost(boost::shared_ptr<BaseEvent> event) {
    OnConnectionLost(reinterpret_cast<EventListenerDelegate::Context>(this), std::move(event));
}

void ServerConnector::pumpEvents() {
    // Held here, released after the dispatch returns: on the engine thread, never mid-dispatch.
    const boost::shared_ptr<Sfs2X::SmartFox> pumped = client;
    if (pumped) {
        // Nothing after this line touches the connector: a listener may have destroyed it.
        guarded(__PRETTY_FUNCTION__, "the event pump", [&] { pumped->ProcessEvents(); });
    }
}

void ServerConnector::sendKeepAlive() {
    if (!loggedIn || !client) {
        return;
    }
    const boost::shared_ptr<Sfs2X::SmartFox> sending = client;
    guarded(__PRETTY_FUNCTION__, "the keep-alive",
            [&] { sending->Send(boost::make_shared<Sfs2X::Requests::ExtensionRequest>(kKeepAliveCommand)); });
}

void ServerConnector::startAttempt() {
    // Needs a client: callers come here only after initSmartFox has made one.
    connecting = true;
    client->Connect(fortara::settings::FORTARA_GAME_SERVER_HOST, kGameServerPort);
}

void ServerConnector::scheduleRetry() {
    float delay = kFirstRetryDelay;
    // Doubles once for each failure before the latest. Failure 1 waits 0.5 s, failure 3 waits 2 s,
    // and failure 5 reaches 8 s, where the second condition stops the loop, so failures 5 to 9 all
    // wait 8 s.
    for (std::int32_t failure = 1; failure < failedAttempts && delay < kLongestRetryDelay; ++failure) {
        delay *= 2.f;
    }
    // Matters when the longest wait is not the first one doubled a whole number of times: with a
    // limit of 6 s the loop would go from 4 to 8 and end here at 6.
    if (delay > kLongestRetryDelay) {
        delay = kLongestRetryDelay;
    }
    logger().info("%s: attempt %d failed; the next in %.1f s", __PRETTY_FUNCTION__,
                  static_cast<int>(failedAttempts), static_cast<double>(delay));
    // Once, after the delay; the scheduler drops it when it has run.
    scheduler()->schedule(
        [this](float) { guarded(__PRETTY_FUNCTION__, "the retry", [this] { reconnect(); }); }, this, 0.f, 0,
        delay, false, kRetryKey);
}

void OnConnection(unsigned long long, boost::shared_ptr<BaseEvent> event) {
    if (ServerConnector* connector = ServerConnector::GetInstance()) {
        connector->onConnected(std::move(event));
    }
}

void OnConnectionLost(unsigned long long, boost::shared_ptr<BaseEvent>) {
    ServerConnector* connector = ServerConnector::GetInstance();
    if (!connector) {
        return;
    }
    // Runs before anything is reset, so the callback still sees the lost client and the connected
    // and loggedIn values from before the loss; initSmartFox clears them during the reconnect()
    // below.
    if (connector->connectionLostCallback) {
        // A copy runs: the battle screen's handler replaces the callback from inside its call.
        const std::function<void()> callback = connector->connectionLostCallback;
        guarded(__PRETTY_FUNCTION__, "the connection-lost callback", callback);
        // The callback may have destroyed the connector.
        connector = ServerConnector::GetInstance();
        if (!connector) {
            return;
        }
    }
    // A loss can arrive while an attempt is still marked as running; with the flag up, reconnect()
    // would do nothing.
    connector->connecting = false;
    connector->reconnect();
}

void OnLogout(unsigned long long, boost::shared_ptr<BaseEvent>) {}

void OnSmartfoxLog(unsigned long long, boost::shared_ptr<BaseEvent>) {}
