// A node component that shows the interstitial of one ad place under the game's ad rule: at
// most once per "interstitial_ad_interval" seconds since the last full-screen ad (saved item
// 29), never when ads are switched off (saved item 27), and only when an ad is loaded. It calls
// the screen back in every case: inside showAd when no ad showed, on the engine thread in a
// later frame when one did. Engine thread only.
//
//   auto* ad = InterstitialAdComponent::create(AdsInterface::AdSpaceId::EndGameInterstitial);
//   ad->setScreenName("scene_game");
//   node->addComponent(ad);            // asks for a load when nothing is loaded
//   ad->setCallback(done)->showAd();
#pragma once

#include <functional>
#include <string>

#include "engine/scene/Component.h"
#include "services/AdsInterface.h"

namespace fortara {

class InterstitialAdComponent : public engine::Component {
public:
    using Callback = std::function<void()>;

    // Component names: the prefix followed by the place number in decimal.
    static constexpr const char* kNamePrefix = "interstitial_ad_component_";

    // Autoreleased; null when initialisation fails.
    static InterstitialAdComponent* create(AdsInterface::AdSpaceId place);

    // Replaces the callback; it stays set after it has run.
    InterstitialAdComponent* setCallback(Callback callback);

    // showing

    // True when an ad was put on screen (the callback then runs when it has closed).
    virtual bool showAd();
    virtual bool hasAd();
    // The analytics screen name.
    virtual const std::string& getScreenName() const;
    virtual void setScreenName(const std::string& name);
    // Stores the place and sets the component name.
    virtual bool initWithParams(AdsInterface::AdSpaceId place);
    // The interstitial rule.
    virtual bool canShowAd();

    // Saved item 29 = now, in whole seconds since the epoch.
    void updateLastTimeInterstialDisplayed();
    // Runs the callback if set.
    void invokeCallback();

    AdsInterface::AdSpaceId getPlace() const { return place_; }

    // Asks for a load when the place has nothing loaded.
    void onAdd() override;

protected:
    InterstitialAdComponent() = default;

    using Task = std::function<void()>;
    using Poster = std::function<void(Task)>;

    // For one show: takes a reference to the component and answers a poster that hands its
    // task to the engine thread and drops the reference after the task has run. The result of
    // a show may arrive after the screen has let the component (and its owner) go. Only the
    // first task is posted; the poster may be called and destroyed on any thread.
    Poster holdUntilPosted();
    // Runs the screen's callback; what it throws is logged, so the rest of a result still runs.
    static void runScreenCallback(const char* component, const Task& call);

    static void pauseMusic();
    static void resumeMusic();

    AdsInterface::AdSpaceId place_ = AdsInterface::AdSpaceId::Interstitial;
    std::string screenName_;

private:
    // The posted end of a shown interstitial.
    void onInterstitialClosed();

    Callback callback_;
};

}  // namespace fortara
