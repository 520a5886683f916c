// A node component that keeps the banner of one ad place on screen at a fixed position while
// its owner node is attached: shown at once when the place has a banner loaded, otherwise
// polled every 3 s until one is; hidden when the component goes. Never shown while ads are
// switched off. Engine thread only; nothing in the game makes one yet.
//
//   node->addComponent(BannerAdComponent::create(AdsInterface::AdSpaceId::Banner, {240, 0}));
#pragma once

#include <string>

#include "engine/base/Geometry.h"
#include "engine/scene/Component.h"
#include "services/AdsInterface.h"

namespace fortara {

class BannerAdComponent : public engine::Component {
public:
    // Component names: the prefix followed by the place number in decimal.
    static constexpr const char* kNamePrefix = "banner_ad_component_";
    // The first poll comes this long after attaching, and the next ones as often, until the
    // banner is loaded and shown: a banner that loads late still shows.
    static constexpr float kPollSeconds = 3.f;

    // Autoreleased; null when initialisation fails. The position is in design points.
    static BannerAdComponent* create(AdsInterface::AdSpaceId place, const engine::Vec2& position);

    // Stores the place and the position and sets the component name.
    virtual bool initWithParams(AdsInterface::AdSpaceId place, const engine::Vec2& position);

    // Shows the banner (unless ads are switched off) or hides it.
    void showAd(bool show);
    // The polling timer: once the place has a banner, stops and shows it.
    void pollAd(float dt);
    void resume();
    void pause();

    // The timer key on the owner node.
    std::string pollingKey() const { return getName() + "_polling"; }

    void onAdd() override;
    void onRemove() override;

protected:
    BannerAdComponent() = default;

private:
    AdsInterface::AdSpaceId place_ = AdsInterface::AdSpaceId::Banner;
    engine::Vec2 position_;
};

}  // namespace fortara
