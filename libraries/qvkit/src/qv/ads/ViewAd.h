// What a network's banner and native views share: the view operations, handed unchanged to a
// bridge helper over the view's tags (prefix + "_" + operation + "_" + ad id), the loading
// flag, and the handlers of the view's events. The ad itself registers its handlers (its
// events run its own operations) and removes them in its destructor, before or after it tells
// its plug-in to destroy the Java side's view, as its network wants. Used on the Android UI
// thread.
#pragma once

#include <string>
#include <utility>

#include "qv/ads/AdEventHandlers.h"
#include "qv/ads/AdViewBridgeHelper.h"
#include "qv/ads/AdViewHelper.h"
#include "qv/ads/IAdView.h"
#include "qv/core/IMessageBridge.h"

namespace qv {
namespace ads {

class ViewAd : public IAdView {
public:
    bool isLoaded() const override { return view_.isLoaded(); }

    std::pair<float, float> getAnchor() const override { return view_.getAnchor(); }
    void setAnchor(float x, float y) override { view_.setAnchor(x, y); }
    std::pair<int, int> getPosition() const override { return view_.getPosition(); }
    void setPosition(int x, int y) override { view_.setPosition(x, y); }
    std::pair<int, int> getSize() const override { return view_.getSize(); }
    void setSize(int width, int height) override { view_.setSize(width, height); }
    void setVisible(bool visible) override { view_.setVisible(visible); }

protected:
    ViewAd(core::IMessageBridge& bridge, const char* prefix, const std::string& adId);

    const std::string& adId() const { return helper_.getAdId(); }
    bool loading() const { return loading_; }

    // Registers the event under prefix + "_" + event + "_" + ad id (see AdEventHandlers).
    void addHandler(const char* event, AdEventHandlers::Event handler);
    void removeHandlers() { handlers_.removeAll(); }

    // Sends one load message unless one is out; the load message goes without asking
    // whether the view is loaded.
    void requestLoad();
    // A load event: the flag is cleared, then the result goes to this ad's load callback.
    void loadEnded(bool loaded);
    // A view operation of the ad's own under prefix + "_" + operation + "_" + ad id, with the
    // empty message; true when the Java side answered "true".
    bool callView(const char* operation, const char* caller) const;

private:
    core::IMessageBridge& bridge_;
    AdViewHelper helper_;
    AdViewBridgeHelper view_;
    bool loading_ = false;
    AdEventHandlers handlers_;
};

}  // namespace ads
}  // namespace qv
