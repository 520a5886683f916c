// The social-network plug-in: every Facebook operation of the game as one synchronous call
// to the app's Java part; outcomes that come later arrive through one-shot delegates made by
// the same plug-in. Called on the engine thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "qv/core/PluginManager.h"
#include "qv/facebook/GraphRequest.h"
#include "qv/facebook/IAccessToken.h"
#include "qv/facebook/IDelegate.h"
#include "qv/facebook/RequestContent.h"

namespace qv {
namespace facebook {

class IBridge {
public:
    virtual ~IBridge() = default;

    // session
    // True only when the Java part answers exactly "true".
    virtual bool isLoggedIn() const = 0;
    virtual void logIn(const std::vector<std::string>& permissions,
                       const std::shared_ptr<ILoginDelegate>& delegate) = 0;
    virtual std::shared_ptr<ILoginDelegate> createLoginDelegate() = 0;
    virtual void logOut() = 0;
    // The session's token; null while nobody is logged in.
    virtual std::shared_ptr<IAccessToken> getAccessToken() const = 0;

    // requests
    virtual void graphRequest(const GraphRequest& request,
                              const std::shared_ptr<IGraphDelegate>& delegate) = 0;
    virtual std::shared_ptr<IGraphDelegate> createGraphDelegate() = 0;
    virtual void sendRequest(const RequestContent& content,
                             const std::shared_ptr<IRequestDelegate>& delegate) = 0;
    virtual std::shared_ptr<IRequestDelegate> createRequestDelegate() = 0;

    // shares
    virtual void shareLinkContent(const std::string& url,
                                  const std::shared_ptr<IShareDelegate>& delegate) = 0;
    virtual void sharePhotoContent(const std::string& url,
                                   const std::shared_ptr<IShareDelegate>& delegate) = 0;
    virtual void shareVideoContent(const std::string& url,
                                   const std::shared_ptr<IShareDelegate>& delegate) = 0;
    virtual std::shared_ptr<IShareDelegate> createShareDelegate() = 0;
};

}  // namespace facebook

// A new qv::facebook::Bridge.
template <>
std::unique_ptr<facebook::IBridge> core::PluginManager::createPlugin<facebook::IBridge>();

}  // namespace qv
