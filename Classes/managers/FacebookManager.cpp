/*
 * Forwards log-in, log-out, session questions and friend requests to a social-network plug-in that
 * initialize creates. Each operation first fetches the plug-in through plugin() and does nothing
 * more when that gives null. Log-in and requests hand over a delegate whose handlers only queue
 * the caller's callback through post, so the callback runs later from the engine's scheduler,
 * where its exceptions are caught and logged.
 */
#include "managers/FacebookManager.h"

#include <exception>
#include <utility>

#include "engine/director/Director.h"
#include "engine/director/Scheduler.h"
#include "qv/core/Assert.h"
#include "qv/core/Logger.h"
#include "qv/core/PluginManager.h"

namespace fortara {

namespace {

// What the game asks of the player's account, in the order the social network shows them.
const std::vector<std::string> kLogInPermissions = {"email", "public_profile", "user_friends"};
constexpr const char* kRequestTitle = "Invite friends";
constexpr const char* kRequestMessage = "Send request to friends";

}  // namespace

FacebookManager::FacebookManager() = default;

FacebookManager::~FacebookManager() = default;

FacebookManager& FacebookManager::getInstance() {
    static FacebookManager manager;
    return manager;
}

void FacebookManager::initialize() {
    if (initialized_) {
        return;
    }
    plugin_ = qv::core::PluginManager::createPlugin<qv::facebook::IBridge>();
    initialized_ = true;
}

// Tests the pointer and not initialized_, so a null result from createPlugin is reported in the
// same way as a missing initialize call. The function and line come from the calling method, so
// the assertion line points there and not here.
qv::facebook::IBridge* FacebookManager::plugin(const char* function, int line) const {
    if (!plugin_) {
        qv::core::reportFailedAssertion("isInitialized()", __FILE__, function, line);
    }
    return plugin_.get();
}

bool FacebookManager::isLoggedIn() const {
    qv::facebook::IBridge* social = plugin(__PRETTY_FUNCTION__, __LINE__);
    return social != nullptr && social->isLoggedIn();
}

void FacebookManager::logIn(const LogInCallback& callback) {
    qv::facebook::IBridge* social = plugin(__PRETTY_FUNCTION__, __LINE__);
    if (social == nullptr) {
        return;
    }
    // The scheduler is looked up on the calling thread and captured as a raw pointer, so the
    // answering thread need not go through the Director. It must still exist when the answer
    // arrives.
    engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
    std::shared_ptr<qv::facebook::ILoginDelegate> delegate = social->createLoginDelegate();
    // The delegate's functions run on the Java thread that answers; they only post.
    delegate
        ->onSuccess([scheduler, callback](std::shared_ptr<qv::facebook::IAccessToken> token) {
            // An empty callback is dropped before anything is queued, since calling an empty
            // std::function throws std::bad_function_call.
            if (callback) {
                // The shared token pointer is captured by value, which keeps the token alive until
                // the queued function reads its text. A success that brings no token is passed on
                // as true with an empty text.
                post(scheduler, "log-in success",
                     [callback, token] { callback(true, token ? token->getToken() : std::string()); });
            }
        })
        .onFailure([scheduler, callback](const std::string& /*error*/) {
            // The error text is the social network's, not the player's; it goes no further.
            if (callback) {
                post(scheduler, "log-in failure", [callback] { callback(false, std::string()); });
            }
        })
        .onCancel([scheduler, callback] {
            if (callback) {
                post(scheduler, "log-in cancel", [callback] { callback(false, std::string()); });
            }
        });
    // The handlers are all set before this call, because the answer may come on another thread as
    // soon as the log-in starts.
    social->logIn(kLogInPermissions, delegate);
}

void FacebookManager::logOut() {
    if (qv::facebook::IBridge* social = plugin(__PRETTY_FUNCTION__, __LINE__)) {
        social->logOut();
    }
}

std::string FacebookManager::getUserId() const {
    qv::facebook::IBridge* social = plugin(__PRETTY_FUNCTION__, __LINE__);
    if (social == nullptr) {
        return std::string();
    }
    const std::shared_ptr<qv::facebook::IAccessToken> token = social->getAccessToken();
    return token ? token->getUserId() : std::string();
}

std::string FacebookManager::getAccessToken() const {
    qv::facebook::IBridge* social = plugin(__PRETTY_FUNCTION__, __LINE__);
    if (social == nullptr) {
        return std::string();
    }
    const std::shared_ptr<qv::facebook::IAccessToken> token = social->getAccessToken();
    return token ? token->getToken() : std::string();
}

void FacebookManager::sendRequest(const std::vector<std::string>& recipients,
                                  const RequestCallback& callback) {
    qv::facebook::IBridge* social = plugin(__PRETTY_FUNCTION__, __LINE__);
    if (social == nullptr) {
        return;
    }
    engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
    std::shared_ptr<qv::facebook::IRequestDelegate> delegate = social->createRequestDelegate();
    // One lambda serves all three outcomes: cancel and failure both become false, so the caller
    // cannot tell them apart. Each handler holds its own copy, and with it a copy of the callback,
    // which therefore outlives this call.
    auto answer = [scheduler, callback](bool success) {
        if (callback) {
            post(scheduler, success ? "request success" : "request failure",
                 [callback, success] { callback(success); });
        }
    };
    delegate->onSuccess([answer](const std::string&, const std::vector<std::string>&) { answer(true); })
        .onCancel([answer] { answer(false); })
        .onFailure([answer](const std::string&) { answer(false); });
    qv::facebook::RequestContent content;
    content.setTitle(kRequestTitle).setMessage(kRequestMessage).setRecipients(recipients);
    social->sendRequest(content, delegate);
}

// The text in what is kept as a bare pointer until the queued function runs, so it must outlive
// the caller's frame, as the string literals passed in this class do.
void FacebookManager::post(engine::Scheduler* scheduler, const char* what, std::function<void()> function) {
    scheduler->performFunctionInEngineThread([what, function = std::move(function)] {
        try {
            function();
        } catch (const std::exception& error) {
            qv::core::Logger::getSystemLogger().error("%s: the %s callback threw: %s", __PRETTY_FUNCTION__,
                                                      what, error.what());
        } catch (...) {
            // Reached by thrown values that do not derive from std::exception and so have no
            // message to log.
            qv::core::Logger::getSystemLogger().error("%s: the %s callback threw", __PRETTY_FUNCTION__, what);
        }
    });
}

}  // namespace fortara
