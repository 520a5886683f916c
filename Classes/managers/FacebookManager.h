// The game's one door to the social network: log-in with the game's permissions, log-out,
// the session's user id and token, and game requests to friends. It keeps no log-in state of
// its own: every question goes to the social-network plug-in, and every answer reaches the
// caller's function on the engine thread, on a later frame, never inside the call.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "qv/facebook/IBridge.h"

namespace engine {
class Scheduler;
}

namespace fortara {

class FacebookManager {
public:
    // success, and the token text on success (empty otherwise); a credential, never logged.
    using LogInCallback = std::function<void(bool success, const std::string& token)>;
    using RequestCallback = std::function<void(bool success)>;

    // The game reaches the one manager through getInstance(); tests build their own.
    FacebookManager();
    ~FacebookManager();
    FacebookManager(const FacebookManager&) = delete;
    FacebookManager& operator=(const FacebookManager&) = delete;

    // Created on first use, kept for the life of the process.
    static FacebookManager& getInstance();

    // At launch, on the engine thread: makes the plug-in over the platform bridge of the
    // moment. Later calls do nothing.
    void initialize();
    bool isInitialized() const { return initialized_; }

    // All below on the engine thread. Before initialize() each writes one assertion line and
    // answers as logged out: false, empty texts, and nothing is started or called.

    bool isLoggedIn() const;
    // Asks for "email", "public_profile" and "user_friends". The callback is called once per
    // answer: (true, token text) on success, (false, "") on failure or cancel; never without
    // an answer, and never when it is empty.
    void logIn(const LogInCallback& callback);
    void logOut();
    // The session token's user id and text; empty while nobody is logged in.
    std::string getUserId() const;
    std::string getAccessToken() const;
    // Invites the recipients (an empty list lets the player choose) with the title "Invite
    // friends" and the message "Send request to friends". The callback is called once per
    // answer, true on success; never when it is empty.
    void sendRequest(const std::vector<std::string>& recipients, const RequestCallback& callback);

private:
    // The plug-in, or null after one assertion line naming the caller.
    qv::facebook::IBridge* plugin(const char* function, int line) const;
    // Posts the function to the engine thread's queue; what it throws stops there.
    static void post(engine::Scheduler* scheduler, const char* what, std::function<void()> function);

    bool initialized_ = false;
    std::unique_ptr<qv::facebook::IBridge> plugin_;
};

}  // namespace fortara
