// The one connection of the process to the game server: it makes the client object, connects
// it, pumps its queued events on the engine thread every frame, sends the keep-alive while the
// player is logged in to the zone, and reconnects after a failed attempt or a lost connection,
// putting the listeners the lobby recorded back on every new client. It interprets no command.
//
// Named and styled like the game-server client it wraps (the lobby and the battlefield read and
// write its public members directly). Engine thread only; it takes no locks.
//
// Retries: a failed attempt is tried again after a wait that doubles from 0.5 s up to 8 s, so
// a server that is down is not hammered; past the limit only an explicit reconnect() tries.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "sfs2x/SmartFox.h"
#include "sfs2x/core/BaseEvent.h"
#include "sfs2x/util/DelegateOneArgument.h"

class ServerConnector {
public:
    using Listener = boost::shared_ptr<Sfs2X::Util::EventListenerDelegate>;
    using EventType = boost::shared_ptr<std::string>;

    // Timer keys on the engine scheduler, the connector being the target.
    static constexpr const char* kEventPumpKey = "update_smartfox";
    static constexpr const char* kKeepAliveKey = "keep_alive";
    static constexpr const char* kRetryKey = "reconnect_retry";
    // The event pump runs every frame at 60 frames per second.
    static constexpr float kEventPumpInterval = 1.0f / 60.0f;
    // The server closes a logged-in session silent for 30 s; one every 2 s keeps it well alive.
    static constexpr float kKeepAliveInterval = 2.0f;
    static constexpr const char* kKeepAliveCommand = "cmd_keep_alive";
    // A failed attempt is retried automatically while the count of failures is at most this.
    static constexpr std::int32_t kMaxAutomaticRetries = 9;
    // The first retry's wait; each further one doubles it, up to the longest.
    static constexpr float kFirstRetryDelay = 0.5f;
    static constexpr float kLongestRetryDelay = 8.0f;

    // Deletes an existing connector, then makes the one connector, which starts connecting.
    static void CreateInstance();
    // The connector, or null before CreateInstance and after DestroyInstance.
    static ServerConnector* GetInstance();
    static void DestroyInstance();

    virtual ~ServerConnector();
    ServerConnector(const ServerConnector&) = delete;
    ServerConnector& operator=(const ServerConnector&) = delete;

    // the client

    // A copy of the current client, for sending; hold it only while sending.
    boost::shared_ptr<Sfs2X::SmartFox> getSmartFox() const { return client; }
    // Records the listener when none is recorded for the type yet (the first one stays), then
    // adds it to the current client in any case.
    void addEventListener(EventType eventType, Listener listener);
    // Forgets the recorded listener of the type, whichever it is, and removes this one from the
    // current client.
    void removeEventListener(EventType eventType, Listener listener);
    // The one function run when the connection is lost; an empty function clears it.
    void addConnectionLostCallback(std::function<void()> callback);

    // connecting

    // Makes a new client and, when listeners are recorded, connects it; does nothing while an
    // attempt runs. Cancels a waiting automatic retry.
    void reconnect();
    // Starts an attempt on the current client unless one runs.
    void connect();
    // Dispatches the current client's queued events (the pump timer does the same).
    void update(float dt);

    // named pointers, not owned

    void setKey(const std::string& key, void* value);
    // Null for a key never set (which is then entered with null).
    void* getKey(const std::string& key);

    void initSmartFox();
    // Stops the timers and the waiting retry and lets go of the client; listeners and flags stay.
    void cleanupSmartFox();
    // The outcome of an attempt (CONNECTION, "success").
    void onConnected(boost::shared_ptr<Sfs2X::Core::BaseEvent> event);
    void onConnectionLost(boost::shared_ptr<Sfs2X::Core::BaseEvent> event);

    // Members in this order; the lobby and the battlefield use them directly.
    boost::shared_ptr<Sfs2X::SmartFox> client;
    std::map<std::string, void*> keyStore;
    bool connected = false;
    bool loggedIn = false;
    // The local user's server id, set by the lobby at zone log-in and kept after it.
    std::int32_t myUserId = 0;
    std::map<std::string, Listener> listeners;
    // Wall-clock milliseconds at which the last match started (set by the lobby).
    std::int64_t matchStartTick = 0;
    bool connecting = false;
    std::int32_t failedAttempts = 0;
    std::function<void()> connectionLostCallback;

    static ServerConnector* m_ptrInstance;

private:
    ServerConnector();
    // The pump of one frame: the client pumped is held until its dispatch returns, so a
    // listener that replaces it (the connection-lost handler) never frees it mid-dispatch.
    void pumpEvents();
    void sendKeepAlive();
    void startAttempt();
    // Schedules the automatic retry after the failure counted in failedAttempts.
    void scheduleRetry();
};

// Listener functions with the client's signature. OnConnection and OnConnectionLost are the
// connector's own handlers; both act on GetInstance(), not on the context value. OnLogout and
// OnSmartfoxLog are registered for no event and do nothing.
void OnConnection(unsigned long long context, boost::shared_ptr<Sfs2X::Core::BaseEvent> event);
void OnConnectionLost(unsigned long long context, boost::shared_ptr<Sfs2X::Core::BaseEvent> event);
void OnLogout(unsigned long long context, boost::shared_ptr<Sfs2X::Core::BaseEvent> event);
void OnSmartfoxLog(unsigned long long context, boost::shared_ptr<Sfs2X::Core::BaseEvent> event);
