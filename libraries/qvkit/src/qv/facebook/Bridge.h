// The social-network plug-in over the message bridge. Each delegate gets the next number of
// one counter as its tag, whatever its kind, so tags are unique within the plug-in and the
// first is 0. A request keeps its delegate alive until the first answer; when the plug-in
// goes, the delegates still waiting are let go with their handlers, and none of their
// functions is called.
#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "qv/core/IMessageBridge.h"
#include "qv/facebook/Delegate.h"
#include "qv/facebook/IBridge.h"

namespace qv {
namespace facebook {

class Bridge : public IBridge {
public:
    // On the platform bridge (the process-wide message bridge outside tests): registers
    // "Facebook_onProfileChanged" and sends "Facebook_registerNotifications".
    Bridge();
    ~Bridge() override;

    Bridge(const Bridge&) = delete;
    Bridge& operator=(const Bridge&) = delete;

    bool isLoggedIn() const override;
    void logIn(const std::vector<std::string>& permissions,
               const std::shared_ptr<ILoginDelegate>& delegate) override;
    std::shared_ptr<ILoginDelegate> createLoginDelegate() override;
    void logOut() override;
    std::shared_ptr<IAccessToken> getAccessToken() const override;

    void graphRequest(const GraphRequest& request, const std::shared_ptr<IGraphDelegate>& delegate) override;
    std::shared_ptr<IGraphDelegate> createGraphDelegate() override;
    void sendRequest(const RequestContent& content,
                     const std::shared_ptr<IRequestDelegate>& delegate) override;
    std::shared_ptr<IRequestDelegate> createRequestDelegate() override;

    void shareLinkContent(const std::string& url, const std::shared_ptr<IShareDelegate>& delegate) override;
    void sharePhotoContent(const std::string& url, const std::shared_ptr<IShareDelegate>& delegate) override;
    void shareVideoContent(const std::string& url, const std::shared_ptr<IShareDelegate>& delegate) override;
    std::shared_ptr<IShareDelegate> createShareDelegate() override;

private:
    // Nothing to do on a profile change: the game asks for the session when it needs it.
    static std::string onProfileChanged(const std::string& message);
    void registerNotifications();

    // The delegate's next tag; remembers the delegate for the end of the plug-in.
    template <typename Concrete>
    std::shared_ptr<Concrete> createDelegate();
    // Sends the message with "tag" set to the delegate's tag, the delegate held until its
    // answer. Refused, with an error line, for a delegate of another plug-in or a message
    // that cannot be written.
    template <typename Concrete, typename Interface>
    void sendWithDelegate(const char* tag, nlohmann::json message,
                          const std::shared_ptr<Interface>& delegate);
    void share(const char* tag, const std::string& url, const std::shared_ptr<IShareDelegate>& delegate);
    // The Java part's answer; false, with an error line, when the bridge call failed.
    bool callJava(const char* tag, const std::string& message, std::string& answer) const;

    core::IMessageBridge& bridge_;
    std::int32_t counter_ = 0;
    bool profileHandlerRegistered_ = false;
    std::vector<std::weak_ptr<detail::PendingDelegate>> delegates_;
};

}  // namespace facebook
}  // namespace qv
