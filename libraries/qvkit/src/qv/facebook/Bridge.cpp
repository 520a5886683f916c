/*
 * Turns each plug-in function into one tagged message to the Java part. Short questions such as
 * the login state are answered by the return value of callJava. Longer actions go through
 * sendWithDelegate, which puts the delegate's number into the message and holds the delegate, so
 * that the answer can arrive later at the handlers registered under that number. A delegate must
 * therefore come from this same object's create functions before it is passed to a request. The
 * destructor detaches those still alive.
 */
#include "qv/facebook/Bridge.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "qv/core/Logger.h"
#include "qv/core/PlatformBridge.h"
#include "qv/core/StringUtils.h"
#include "qv/facebook/AccessToken.h"
#include "qv/facebook/GraphDelegate.h"
#include "qv/facebook/LoginDelegate.h"
#include "qv/facebook/RequestDelegate.h"
#include "qv/facebook/ShareDelegate.h"
#include "qv/facebook/WireText.h"

namespace qv {

// Each call makes a new Bridge, whose constructor already registers a handler and sends a message.
template <>
std::unique_ptr<facebook::IBridge> core::PluginManager::createPlugin<facebook::IBridge>() {
    return std::make_unique<facebook::Bridge>();
}

namespace facebook {

namespace {
constexpr const char* kProfileChangedTag = "Facebook_onProfileChanged";
}  // namespace

Bridge::Bridge() : bridge_(core::getPlatformBridge()) {
    // The result is kept for the destructor: when the tag was already taken, deregistering it
    // there would remove somebody else's handler.
    profileHandlerRegistered_ = bridge_.registerHandler(&Bridge::onProfileChanged, kProfileChangedTag);
    if (!profileHandlerRegistered_) {
        core::Logger::getSystemLogger().warn("%s: %s already has a handler; it stays", __PRETTY_FUNCTION__,
                                             kProfileChangedTag);
    }
    registerNotifications();
}

Bridge::~Bridge() {
    if (profileHandlerRegistered_) {
        bridge_.deregisterHandler(kProfileChangedTag);
    }
    // Nothing the plug-in made may answer, or be kept alive, after it.
    for (const std::weak_ptr<detail::PendingDelegate>& weak : delegates_) {
        // The list holds weak references, so it keeps no delegate alive; the lock keeps this one
        // alive while detach drops its self hold. A delegate the caller still has afterwards has a
        // null owner, and sendWithDelegate refuses it.
        if (std::shared_ptr<detail::PendingDelegate> delegate = weak.lock()) {
            delegate->detach();
        }
    }
}

std::string Bridge::onProfileChanged(const std::string&) {
    return std::string();
}

void Bridge::registerNotifications() {
    std::string ignored;
    callJava("Facebook_registerNotifications", std::string(), ignored);
}

// A failed call counts as not logged in, so callers can't tell the two apart except by the error
// line.
bool Bridge::isLoggedIn() const {
    std::string answer;
    return callJava("Facebook_isLoggedIn", std::string(), answer) && core::toBool(answer);
}

void Bridge::logIn(const std::vector<std::string>& permissions,
                   const std::shared_ptr<ILoginDelegate>& delegate) {
    sendWithDelegate<LoginDelegate>("Facebook_logIn", nlohmann::json{{"permissions", permissions}}, delegate);
}

std::shared_ptr<ILoginDelegate> Bridge::createLoginDelegate() {
    return createDelegate<LoginDelegate>();
}

void Bridge::logOut() {
    std::string ignored;
    callJava("Facebook_logOut", std::string(), ignored);
}

std::shared_ptr<IAccessToken> Bridge::getAccessToken() const {
    std::string answer;
    // An empty answer gives null without a further error line; only text that is there but
    // unreadable is reported below.
    if (!callJava("Facebook_getAccessToken", std::string(), answer) || answer.empty()) {
        return nullptr;
    }
    std::shared_ptr<IAccessToken> token = AccessToken::fromJson(answer);
    if (!token) {
        // The answer may hold a credential: it stays out of the log.
        core::Logger::getSystemLogger().error("%s: the answer is not an access token", __PRETTY_FUNCTION__);
    }
    return token;
}

void Bridge::graphRequest(const GraphRequest& request, const std::shared_ptr<IGraphDelegate>& delegate) {
    sendWithDelegate<GraphDelegate>("Facebook_graphRequest", request.toJson(), delegate);
}

std::shared_ptr<IGraphDelegate> Bridge::createGraphDelegate() {
    return createDelegate<GraphDelegate>();
}

void Bridge::sendRequest(const RequestContent& content, const std::shared_ptr<IRequestDelegate>& delegate) {
    sendWithDelegate<RequestDelegate>("Facebook_sendRequest", content.toJson(), delegate);
}

std::shared_ptr<IRequestDelegate> Bridge::createRequestDelegate() {
    return createDelegate<RequestDelegate>();
}

void Bridge::shareLinkContent(const std::string& url, const std::shared_ptr<IShareDelegate>& delegate) {
    share("Facebook_shareLinkContent", url, delegate);
}

void Bridge::sharePhotoContent(const std::string& url, const std::shared_ptr<IShareDelegate>& delegate) {
    share("Facebook_sharePhotoContent", url, delegate);
}

void Bridge::shareVideoContent(const std::string& url, const std::shared_ptr<IShareDelegate>& delegate) {
    share("Facebook_shareVideoContent", url, delegate);
}

std::shared_ptr<IShareDelegate> Bridge::createShareDelegate() {
    return createDelegate<ShareDelegate>();
}

void Bridge::share(const char* tag, const std::string& url, const std::shared_ptr<IShareDelegate>& delegate) {
    sendWithDelegate<ShareDelegate>(tag, nlohmann::json{{"url", url}}, delegate);
}

// Runs for all four kinds, so they share one counter: a login delegate made first gets tag 0 and a
// share delegate made next gets 1. Neither the counter nor the list is locked here.
template <typename Concrete>
std::shared_ptr<Concrete> Bridge::createDelegate() {
    // Delegates already gone leave the list here, so it holds no more than the live ones.
    delegates_.erase(
        std::remove_if(delegates_.begin(), delegates_.end(),
                       [](const std::weak_ptr<detail::PendingDelegate>& weak) { return weak.expired(); }),
        delegates_.end());
    std::shared_ptr<Concrete> delegate = Concrete::create(bridge_, counter_, this);
    ++counter_;
    delegates_.push_back(delegate);
    return delegate;
}

template <typename Concrete, typename Interface>
void Bridge::sendWithDelegate(const char* tag, nlohmann::json message,
                              const std::shared_ptr<Interface>& delegate) {
    // A null delegate or one of another concrete class gives a null pointer here, so the check
    // below refuses both along with a foreign owner.
    auto* concrete = dynamic_cast<Concrete*>(delegate.get());
    if (concrete == nullptr || concrete->getOwner() != this) {
        // Its answer could never reach it: its handlers are another plug-in's, or none.
        core::Logger::getSystemLogger().error("%s: %s refused: the delegate was not made by this plug-in",
                                              __PRETTY_FUNCTION__, tag);
        return;
    }
    // Set last, so it replaces a "tag" the message may already have; the Java part needs this
    // number to address the answer.
    message["tag"] = concrete->getTag();
    std::string text;
    // Leaves before the hold is taken, so a message that can't be written leaves nothing to
    // release.
    if (!detail::writeWireText(message, tag, text)) {
        return;
    }
    // Held before the call: the Java part may answer before the call returns.
    concrete->hold(delegate);
    std::string ignored;
    if (!callJava(tag, text, ignored)) {
        // Nothing reached the Java part, so no answer will come.
        concrete->release();
    }
}

// Stops every C++ exception of the bridge call here, so the public functions see only a bool. On
// failure answer keeps its earlier value, since the assignment is never reached. The error line
// names the tag but not the message, which may hold the user's content.
bool Bridge::callJava(const char* tag, const std::string& message, std::string& answer) const {
    try {
        answer = bridge_.call(tag, message);
        return true;
    } catch (const std::exception& e) {
        core::Logger::getSystemLogger().error("%s: %s failed: %s", __PRETTY_FUNCTION__, tag, e.what());
    } catch (...) {
        core::Logger::getSystemLogger().error("%s: %s failed with an unknown exception", __PRETTY_FUNCTION__,
                                              tag);
    }
    return false;
}

}  // namespace facebook
}  // namespace qv
