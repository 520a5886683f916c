// A node component that lays the native ad of one ad place over the box of a target node while
// its owner node is attached: shown at once when the place has an ad loaded, otherwise polled
// every 3 s (asking for a load each time) until one is; once shown, refreshed every 30 s unless
// a dialog other than the owner is on top; hidden when the component goes. Nothing shows
// without a target node or while ads are switched off. Engine thread only; nothing in the game
// makes one yet.
//
//   owner->addComponent(NativeAdComponent::create(AdsInterface::AdSpaceId::Native, box, {40, 60}));
#pragma once

#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"
#include "services/AdsInterface.h"

namespace fortara {

class NativeAdComponent : public engine::Component {
public:
    // Component names: the prefix followed by the place number in decimal.
    static constexpr const char* kNamePrefix = "native_ad_component_";
    // As the banner's: every 3 s from 3 s after attaching, until an ad is loaded and shown.
    static constexpr float kPollSeconds = 3.f;
    // A shown native ad is put up afresh this often, from this long after it was shown.
    static constexpr float kRefreshSeconds = 30.f;

    // Autoreleased; null when initialisation fails. The target may be null; the position is in
    // design points.
    static NativeAdComponent* create(AdsInterface::AdSpaceId place, engine::Node* target,
                                     const engine::Vec2& position);

    // Stores the place, the target and the position and sets the component name.
    virtual bool initWithParams(AdsInterface::AdSpaceId place, engine::Node* target, const engine::Vec2& position);

    // Shows the ad and starts refreshing it.
    void showNativeAdWithAutoRefreshing();
    // Shows the ad at the position, the size of the target's box (unless ads are switched off),
    // or hides it; nothing without a target.
    void showNativeAd(bool show);
    // The polling timer: asks for a load while nothing is loaded; once loaded, stops and shows.
    void pollNativeAd(float dt);
    // The refreshing timer: hides and shows again when no dialog or the owner is on top.
    void refreshNativeAd(float dt);
    void resume();
    void pause();

    // The timer keys on the owner node.
    std::string pollingKey() const { return getName() + "_polling"; }
    std::string refreshingKey() const { return getName() + "_refreshing"; }

    void onAdd() override;
    void onRemove() override;

protected:
    NativeAdComponent() = default;

private:
    AdsInterface::AdSpaceId place_ = AdsInterface::AdSpaceId::Native;
    // Held, so that a timer that fires after the target left its parent still finds it.
    engine::RefPtr<engine::Node> target_;
    engine::Vec2 position_;
};

}  // namespace fortara
