/*
 * Offers banner, interstitial, rewarded and native ads, each place drawing on the ad networks its
 * priority list names. The public ad calls read configuration or convert units on the calling
 * thread, then send a closure to the UI thread, where State's caches and place tables are used;
 * the has and size queries wait there for an answer. Each closure that needs State holds a shared
 * pointer to it, so queued work can outlast the MultiAdsSDK object. Construction queues
 * State::start, which builds four places, and destruction queues tearDown. Interstitial callbacks
 * are posted to the engine thread, while rewarded callbacks are called without that hop.
 */
#include "services/MultiAdsSDK.h"

#include <chrono>
#include <future>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/director/Director.h"
#include "engine/director/Scheduler.h"
#include "fortara/BuildSettings.h"
#include "managers/Breadcrumb.h"
#include "managers/PlatformAgent.h"
#include "qv/admob/BannerAdSize.h"
#include "qv/admob/Bridge.h"
#include "qv/ads/MediationManager.h"
#include "qv/ads/MultiAdView.h"
#include "qv/ads/MultiInterstitialAd.h"
#include "qv/ads/MultiRewardedVideo.h"
#include "qv/core/Logger.h"
#include "qv/core/Metrics.h"
#include "qv/core/UiThread.h"
#include "qv/facebook_ads/Bridge.h"
#include "qv/iron_source/Bridge.h"
#include "qv/unity_ads/Bridge.h"
#include "services/ConfigDefaults.h"
#include "services/ServiceLocator.h"

namespace fortara {

namespace {

namespace remote = config::remote;

// Priority lists must spell these tags exactly, including case, because addPlace compares them as
// plain strings.
constexpr const char* kAdMob = "ADMOB";
constexpr const char* kFacebook = "FACEBOOK";
constexpr const char* kIronSource = "IRONSRC";
constexpr const char* kUnity = "UNITY";

// These names are passed to the networks when an ad is created and also serve as cache keys.
constexpr const char* kUnityInterstitial = "video";
constexpr const char* kUnityRewarded = "rewardedVideo";
constexpr const char* kIronSourceInterstitial = "DefaultInterstitial";
constexpr const char* kIronSourceRewarded = "DefaultRewardedVideo";

// An AdMob id: the network's publisher prefix, then the account's own part.
std::string adMobId(const char* id) {
    return std::string(settings::FORTARA_ADMOB_PUBLISHER_PREFIX) + id;
}

// Cut at every comma, names kept exactly; a comma at the very end adds nothing.
std::vector<std::string> splitNames(const std::string& text) {
    std::vector<std::string> names;
    size_t from = 0;
    // For "A,,B," the loop yields "A", an empty name and "B", then stops because `from` has
    // reached the size, 5. Spaces are kept, so " UNITY" would match no tag.
    while (from < text.size()) {
        const size_t comma = text.find(',', from);
        if (comma == std::string::npos) {
            names.push_back(text.substr(from));
            break;
        }
        names.push_back(text.substr(from, comma - from));
        from = comma + 1;
    }
    return names;
}

// The configuration's list; the empty text, which switches no place off on purpose (the
// remote defaults leave some lists unset), reads as the key's compiled-in order.
std::string priorityList(const char* key) {
    std::string list = ServiceLocator::getConfig()->getString(key);
    if (list.empty()) {
        const remote::KeyDefault* row = remote::findKeyDefault(key);
        // A key without a row, or a row without default text, leaves the list empty, and a place
        // built from it gets no candidate.
        if (row != nullptr && row->hasDefault && row->text != nullptr) {
            list = row->text;
        }
    }
    return list;
}

void postToEngine(std::function<void()> work) {
    engine::Director::getInstance()->getScheduler()->performFunctionInEngineThread(std::move(work));
}

int toPixels(float points) {
    // The cast drops the fraction, so 10.9 pixels become 10.
    return static_cast<int>(qv::core::Metrics::fromPoint(points).toPixel());
}

float toPoints(int pixels) {
    return qv::core::Metrics::fromPixel(static_cast<float>(pixels)).toPoint();
}

// Keeps one ad object per id: `create` runs on the first request and later requests share its
// result. This is how several places come to use the same network ad.
template <typename Ad, typename Create>
std::shared_ptr<Ad> cached(std::unordered_map<std::string, std::shared_ptr<Ad>>& cache, const std::string& id,
                           Create create) {
    auto it = cache.find(id);
    if (it != cache.end()) {
        return it->second;
    }
    std::shared_ptr<Ad> ad = create(id);
    cache.emplace(id, ad);
    return ad;
}

using AdSpaceId = AdsInterface::AdSpaceId;

// Long enough for any teardown the UI thread is running; an exit whose UI thread has stopped
// goes on after it.
constexpr std::chrono::seconds kTearDownWait{5};

// A place's multi-network ad, and whether a showing of it is out.
template <typename Multi>
struct Place {
    std::unique_ptr<Multi> ad;
    // Set just before show and cleared by the result or by a refused show, so that a second
    // request cannot replace the callback of a showing in progress.
    bool onScreen = false;
};

// Result callbacks keep a reference to a Place. A std::map leaves its elements where they are when
// others are inserted, so building another place does not break that reference.
template <typename Multi>
using Places = std::map<AdSpaceId, Place<Multi>>;

template <typename Ad>
using Cache = std::unordered_map<std::string, std::shared_ptr<Ad>>;

// The tag is what a priority list is matched against, and the ad is what gets added on a match.
template <typename Ad>
using Candidates = std::vector<std::pair<const char*, std::shared_ptr<Ad>>>;

// Null stands for a place that has not been built; callers then do nothing or answer "not loaded".
template <typename Multi>
Multi* findAd(const Places<Multi>& table, AdSpaceId place) {
    auto it = table.find(place);
    return it == table.end() ? nullptr : it->second.ad.get();
}

// Appends the candidates the names pick, in the names' order, and sets the click callback;
// `prepare` then readies the form (loads it, hides it) before the table takes it.
template <typename Multi, typename Ad, typename Prepare>
void addPlace(Places<Multi>& table, AdSpaceId place, const std::string& priority, const Candidates<Ad>& candidates,
              Prepare prepare) {
    // Built and dropped, a second form would take the shared network ads' load callbacks off
    // the place's own and load them again.
    if (table.count(place) != 0) {
        return;
    }
    auto multi = std::make_unique<Multi>();
    // Names form the outer loop so that the list, not the candidate table, sets the order:
    // "UNITY,ADMOB" adds Unity and then AdMob. An unknown name adds nothing, and a repeated name
    // adds its ad again.
    for (const std::string& name : splitNames(priority)) {
        for (const auto& candidate : candidates) {
            if (name == candidate.first) {
                multi->addItem(candidate.second);
            }
        }
    }
    // The click is passed on to the engine thread because trackAdClicked uses the service locator,
    // which belongs to that thread.
    multi->setOnClickedCallback([] { postToEngine(&MultiAdsSDK::trackAdClicked); });
    prepare(*multi);
    table.emplace(place, Place<Multi>{std::move(multi), false});
}

// An interstitial place starts loading as soon as it is built, ahead of the first request to show
// it.
void loadNow(qv::ads::MultiInterstitialAd& ad) {
    ad.load();
}

// Building a rewarded place requests no ad; that waits for loadRewardedVideoAd.
void leaveUnloaded(qv::ads::MultiRewardedVideo&) {}

void loadHidden(qv::ads::MultiAdView& view) {
    // The view is loaded ahead but stays out of sight until a show call has positioned it.
    view.load();
    view.setVisible(false);
}

// The priority lists and test devices, read on the engine thread with the locator.
struct StartUp {
    // When false, start also registers the test devices.
    bool release;
    std::string interstitialPriority;
    std::string videoPriority;
    std::string testDeviceIds;
};

}  // namespace

// Holds the bridges, the ads and the places under shared ownership, so a queued task can still use
// them after MultiAdsSDK is gone. The public methods reach the caches and place tables only inside
// UI-thread tasks, which is why there is no lock.
struct MultiAdsSDK::State {
    // On the engine thread, in this order.
    State()
        : admob(std::make_unique<qv::admob::Bridge>()),
          facebookAds(std::make_unique<qv::facebook_ads::Bridge>()),
          unityAds(std::make_unique<qv::unity_ads::Bridge>()),
          ironSource(std::make_unique<qv::iron_source::Bridge>()) {}

    void start(const StartUp& startUp);
    void addTestDevices(const std::string& testDeviceIds);
    void buildPlace(AdSpaceId place, const std::string& priority);
    void buildInterstitialPlace(AdSpaceId place, const std::string& priority);
    void buildRewardedPlace(AdSpaceId place, const std::string& priority);
    void buildBannerPlace(AdSpaceId place, const std::string& priority);
    void showInterstitial(AdSpaceId place, const InterstitialCallback& callback);
    void showRewarded(AdSpaceId place, const RewardedVideoCallback& callback);
    void loadInterstitial(AdSpaceId place);
    void tearDown();

    // Members are destroyed in reverse order of declaration, so the bridges go after the places
    // and caches, the same order tearDown follows.
    std::unique_ptr<qv::admob::Bridge> admob;
    std::unique_ptr<qv::facebook_ads::Bridge> facebookAds;
    std::unique_ptr<qv::unity_ads::Bridge> unityAds;
    std::unique_ptr<qv::iron_source::Bridge> ironSource;
    // The caches are keyed by ad id and shared between places: the three rewarded places use the
    // same four network ads.
    Cache<qv::ads::IInterstitialAd> interstitialAds;
    Cache<qv::ads::IRewardedVideo> rewardedVideos;
    Cache<qv::ads::IAdView> bannerViews;
    Cache<qv::ads::IAdView> nativeViews;  // no place has a native candidate
    Places<qv::ads::MultiAdView> bannerPlaces;
    Places<qv::ads::MultiInterstitialAd> interstitialPlaces;
    Places<qv::ads::MultiRewardedVideo> rewardedPlaces;
    Places<qv::ads::MultiAdView> nativePlaces;
};

void MultiAdsSDK::State::start(const StartUp& startUp) {
    admob->initialize(adMobId(settings::FORTARA_ADMOB_APPLICATION_ID));
    ironSource->initialize(settings::FORTARA_IRONSOURCE_APP_KEY);
    unityAds->initialize(settings::FORTARA_UNITY_ADS_GAME_ID, !startUp.release);
    if (!startUp.release) {
        // The devices are registered before the places below are built, because building the
        // interstitial place already requests an ad.
        addTestDevices(startUp.testDeviceIds);
    }
    // The bridges initialised above must come first, since building a place creates ads through
    // them.
    buildPlace(AdSpaceId::EndGameInterstitial, startUp.interstitialPriority);
    buildPlace(AdSpaceId::FreeRewardVideo, startUp.videoPriority);
    buildPlace(AdSpaceId::InGameVideo, startUp.videoPriority);
    buildPlace(AdSpaceId::DoubleRewardVideo, startUp.videoPriority);
}

void MultiAdsSDK::State::addTestDevices(const std::string& testDeviceIds) {
    for (const std::string& id : splitNames(testDeviceIds)) {
        admob->addTestDevice(id);
    }
    // The bridges' own hashes are added even when the configured list is empty.
    admob->addTestDevice(admob->getEmulatorTestDeviceHash());
    facebookAds->addTestDevice(facebookAds->getTestDeviceHash());
}

void MultiAdsSDK::State::buildInterstitialPlace(AdSpaceId place, const std::string& priority) {
    // The generic parameter lets one lambda serve four unrelated bridge types. The inner function
    // holds its bridge by reference, which is sound because `cached` calls it before this method
    // returns.
    auto create = [](auto& plugin) {
        return [&plugin](const std::string& id) { return plugin.createInterstitialAd(id); };
    };
    // All four ads are created or fetched from the cache, even those the priority list leaves out;
    // the list decides only which of them join the place.
    const Candidates<qv::ads::IInterstitialAd> candidates = {
        {kAdMob, cached(interstitialAds, adMobId(settings::FORTARA_ADMOB_INTERSTITIAL_ID), create(*admob))},
        {kFacebook, cached(interstitialAds, settings::FORTARA_FACEBOOK_ADS_INTERSTITIAL_ID, create(*facebookAds))},
        {kUnity, cached(interstitialAds, kUnityInterstitial, create(*unityAds))},
        {kIronSource, cached(interstitialAds, kIronSourceInterstitial, create(*ironSource))},
    };
    addPlace(interstitialPlaces, place, priority, candidates, loadNow);
}

void MultiAdsSDK::State::buildRewardedPlace(AdSpaceId place, const std::string& priority) {
    auto create = [](auto& plugin) {
        return [&plugin](const std::string& id) { return plugin.createRewardedVideo(id); };
    };
    // The first rewarded place fills the cache with these four ids, and the others find them there
    // without creating anything.
    const Candidates<qv::ads::IRewardedVideo> candidates = {
        {kAdMob, cached(rewardedVideos, adMobId(settings::FORTARA_ADMOB_REWARDED_ID), create(*admob))},
        {kFacebook, cached(rewardedVideos, settings::FORTARA_FACEBOOK_ADS_REWARDED_ID, create(*facebookAds))},
        {kUnity, cached(rewardedVideos, kUnityRewarded, create(*unityAds))},
        {kIronSource, cached(rewardedVideos, kIronSourceRewarded, create(*ironSource))},
    };
    addPlace(rewardedPlaces, place, priority, candidates, leaveUnloaded);
}

void MultiAdsSDK::State::buildBannerPlace(AdSpaceId place, const std::string& priority) {
    auto create = [this](const std::string& id) {
        return admob->createBannerAd(id, qv::admob::BannerAdSize::SmartBanner);
    };
    // AdMob is the sole candidate for banners, so other tags in the banner list add nothing.
    const Candidates<qv::ads::IAdView> candidates = {
        {kAdMob, cached(bannerViews, adMobId(settings::FORTARA_ADMOB_BANNER_ID), create)},
    };
    addPlace(bannerPlaces, place, priority, candidates, loadHidden);
}

// Rebuilding an existing place has no effect, even with a different priority list, because
// addPlace keeps the first one.
void MultiAdsSDK::State::buildPlace(AdSpaceId place, const std::string& priority) {
    switch (place) {
        case AdSpaceId::Banner:
            buildBannerPlace(place, priority);
            return;
        case AdSpaceId::Interstitial:
            // The menu interstitial has no network to offer.
            addPlace(interstitialPlaces, place, priority, Candidates<qv::ads::IInterstitialAd>{}, loadNow);
            return;
        case AdSpaceId::EndGameInterstitial:
            buildInterstitialPlace(place, priority);
            return;
        case AdSpaceId::DoubleRewardVideo:
        case AdSpaceId::InGameVideo:
        case AdSpaceId::FreeRewardVideo:
            buildRewardedPlace(place, priority);
            return;
        case AdSpaceId::Native:
            // The candidate list is empty, so no name in the priority list can add a network ad
            // here.
            addPlace(nativePlaces, place, priority, Candidates<qv::ads::IAdView>{}, loadHidden);
            return;
    }
}

// Runs on the UI thread. An unknown place, a busy place and a refused show each answer the caller
// too, so a screen waiting for its callback is not left hanging.
void MultiAdsSDK::State::showInterstitial(AdSpaceId place, const InterstitialCallback& callback) {
    // Requests the next ad before reporting the end of this one. State is captured as a bare
    // pointer because the closure goes to an ad that State owns, and a shared pointer there would
    // form a cycle.
    auto finish = [this, place, callback] {
        loadInterstitial(place);
        if (callback) {
            postToEngine(callback);
        }
    };
    auto it = interstitialPlaces.find(place);
    if (it == interstitialPlaces.end()) {
        finish();
        return;
    }
    Place<qv::ads::MultiInterstitialAd>& slot = it->second;
    if (slot.onScreen) {
        // The showing out keeps the place's callback; this caller hears at once.
        if (callback) {
            postToEngine(callback);
        }
        return;
    }
    // Set before show, so that a result arriving while show is still running clears the flag and
    // is not overwritten afterwards.
    slot.onScreen = true;
    slot.ad->setResultCallback([&slot, finish] {
        slot.onScreen = false;
        finish();
    });
    if (!slot.ad->show()) {
        slot.onScreen = false;
        // Dropping the callback before finishing keeps a late result from answering the same
        // caller twice.
        slot.ad->setResultCallback(nullptr);
        finish();
    }
}

// Unlike showInterstitial, this requests no new ad afterwards and calls the callback directly, so
// callers must not assume the engine thread.
void MultiAdsSDK::State::showRewarded(AdSpaceId place, const RewardedVideoCallback& callback) {
    auto deliver = [callback](bool earned) {
        if (callback) {
            callback(earned);
        }
    };
    auto it = rewardedPlaces.find(place);
    // A busy place answers false to the new caller, while the showing in progress keeps its own
    // callback and result.
    if (it == rewardedPlaces.end() || it->second.onScreen) {
        deliver(false);
        return;
    }
    Place<qv::ads::MultiRewardedVideo>& slot = it->second;
    slot.onScreen = true;
    // The flag is cleared before the caller hears, so the place is already free if the callback
    // asks for another showing.
    slot.ad->setResultCallback([&slot, deliver](bool earned) {
        slot.onScreen = false;
        deliver(earned);
    });
    if (!slot.ad->show()) {
        slot.onScreen = false;
        slot.ad->setResultCallback(nullptr);
        deliver(false);
    }
}

// A place that was not built is skipped, which lets showInterstitial's `finish` call this without
// checking.
void MultiAdsSDK::State::loadInterstitial(AdSpaceId place) {
    if (auto* ad = findAd(interstitialPlaces, place)) {
        ad->load();
    }
}

void MultiAdsSDK::State::tearDown() {
    // Held completions reach their callers while every place is whole.
    qv::ads::MediationManager& guard = qv::ads::MediationManager::getInstance();
    guard.destroyInterstitialAd();
    guard.destroyRewardedVideo();
    // Places go first, then caches, then bridges. Places and caches share the network ads, so both
    // let go of them while the bridges that created them still exist.
    bannerPlaces.clear();
    interstitialPlaces.clear();
    rewardedPlaces.clear();
    nativePlaces.clear();
    interstitialAds.clear();
    rewardedVideos.clear();
    bannerViews.clear();
    nativeViews.clear();
    ironSource.reset();
    unityAds.reset();
    facebookAds.reset();
    admob.reset();
}


MultiAdsSDK::MultiAdsSDK() {
    FORTARA_BREADCRUMB();
    // The bridges are created here on the engine thread; their initialisation waits for the
    // UI-thread task below.
    state_ = std::make_shared<State>();
    // The locator is the engine thread's: the lists are read here, as the task is queued.
    const StartUp startUp{PlatformAgent::isRelease(), priorityList(remote::kAdsInterstitialPriority),
                          priorityList(remote::kAdsVideoPriority),
                          ServiceLocator::getConfig()->getString(remote::kTestDeviceIds)};
    // The task carries copies of the lists and its own reference to State, so it needs nothing
    // from this object when it runs.
    qv::core::runOnUiThread([state = state_, startUp] { state->start(startUp); });
}

MultiAdsSDK::~MultiAdsSDK() {
    // The promise is shared because the wait below can time out; the task may then set the value
    // after this destructor has returned, when a local promise would be gone.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    const bool posted = qv::core::runOnUiThread([state = state_, done] {
        state->tearDown();
        done->set_value();
    });
    // If the post was refused, nothing will set the promise, and waiting would only use up the
    // full five seconds.
    if (posted && finished.wait_for(kTearDownWait) != std::future_status::ready) {
        qv::core::Logger::getSystemLogger().warn("%s: the UI thread has not torn the ads down; going on",
                                                 __PRETTY_FUNCTION__);
    }
}

void MultiAdsSDK::buildPlace(AdSpaceId place) {
    // The rewarded places have no case of their own below and keep this key.
    const char* key = remote::kAdsVideoPriority;
    switch (place) {
        case AdSpaceId::Banner:
            key = remote::kAdsBannerPriority;
            break;
        case AdSpaceId::Interstitial:
        case AdSpaceId::EndGameInterstitial:
            key = remote::kAdsInterstitialPriority;
            break;
        case AdSpaceId::Native:
            key = remote::kAdsNativePriority;
            break;
        default:
            break;
    }
    // The capture calls priorityList while the closure is being made, so the configuration is read
    // on the calling thread, not the UI thread.
    qv::core::runOnUiThread([state = state_, place, priority = priorityList(key)] { state->buildPlace(place, priority); });
}

// Answers a reference to State's own pointer, not a copy: it is empty after tearDown, and moving
// from it would take the bridge away from the ads code.
template <>
std::unique_ptr<qv::admob::Bridge>& MultiAdsSDK::getAdService<qv::admob::Bridge>() {
    return state_->admob;
}

template <>
std::unique_ptr<qv::facebook_ads::Bridge>& MultiAdsSDK::getAdService<qv::facebook_ads::Bridge>() {
    return state_->facebookAds;
}

template <>
std::unique_ptr<qv::unity_ads::Bridge>& MultiAdsSDK::getAdService<qv::unity_ads::Bridge>() {
    return state_->unityAds;
}

template <>
std::unique_ptr<qv::iron_source::Bridge>& MultiAdsSDK::getAdService<qv::iron_source::Bridge>() {
    return state_->ironSource;
}

// Being callable without an object, it can be posted by addPlace with no need to keep the SDK
// alive for a late click.
void MultiAdsSDK::trackAdClicked() {
    ServiceLocator::getAnalytics()->trackConversion("conversion_clicked_ad");
}

// banner

void MultiAdsSDK::showBannerAd(AdSpaceId place, const engine::Vec2& position) {
    FORTARA_BREADCRUMB();
    // Points become whole pixels before posting, so the closure carries plain integers and not the
    // caller's vector.
    const int x = toPixels(position.x);
    const int y = toPixels(position.y);
    qv::core::runOnUiThread([state = state_, place, x, y] {
        if (auto* view = findAd(state->bannerPlaces, place)) {
            // The position is set first, so the banner does not appear at its old spot.
            view->setPosition(x, y);
            view->setVisible(true);
        }
    });
}

void MultiAdsSDK::hideBannerAd(AdSpaceId place) {
    FORTARA_BREADCRUMB();
    qv::core::runOnUiThread([state = state_, place] {
        if (auto* view = findAd(state->bannerPlaces, place)) {
            view->setVisible(false);
            // The reload happens while the view is hidden, ready for the next show call.
            view->load();
        }
    });
}

bool MultiAdsSDK::hasBannerAd(AdSpaceId place) const {
    FORTARA_BREADCRUMB();
    // The calling thread is blocked until the UI thread answers, so frequent calls can cost frame
    // time.
    return qv::core::runOnUiThreadAndWaitResult<bool>([state = state_, place] {
        const auto* view = findAd(state->bannerPlaces, place);
        return view != nullptr && view->isLoaded();
    });
}

void MultiAdsSDK::loadBannerAd(AdSpaceId place) const {
    FORTARA_BREADCRUMB();
    qv::core::runOnUiThread([state = state_, place] {
        if (auto* view = findAd(state->bannerPlaces, place)) {
            view->load();
        }
    });
}

engine::Size MultiAdsSDK::getBannerAdSize(AdSpaceId place) const {
    using Pixels = std::optional<std::pair<int, int>>;
    // The optional tells a place that was not built from a view whose size happens to be zero. The
    // size crosses threads in pixels and is converted to points afterwards.
    const Pixels pixels = qv::core::runOnUiThreadAndWaitResult<Pixels>([state = state_, place] {
        const auto* view = findAd(state->bannerPlaces, place);
        return view == nullptr ? Pixels() : Pixels(view->getSize());
    });
    if (!pixels) {
        return engine::Size(0, 0);
    }
    return engine::Size(toPoints(pixels->first), toPoints(pixels->second));
}

// interstitial

void MultiAdsSDK::showInterstitialAd(AdSpaceId place, const InterstitialCallback& callback) {
    // The callback is captured by copy, since the caller's reference may be gone when the task
    // runs.
    qv::core::runOnUiThread([state = state_, place, callback] { state->showInterstitial(place, callback); });
}

bool MultiAdsSDK::hasInterstitialAd(AdSpaceId place) const {
    // The answer describes one moment and may be out of date when a later show task runs, so
    // showInterstitial still handles a refusal.
    return qv::core::runOnUiThreadAndWaitResult<bool>([state = state_, place] {
        const auto* ad = findAd(state->interstitialPlaces, place);
        return ad != nullptr && ad->isLoaded();
    });
}

void MultiAdsSDK::loadInterstitialAd(AdSpaceId place) {
    qv::core::runOnUiThread([state = state_, place] { state->loadInterstitial(place); });
}

// rewarded video

void MultiAdsSDK::showRewardedVideoAd(AdSpaceId place, const RewardedVideoCallback& callback) {
    // This check waits for the UI thread. Without a loaded ad the caller still gets false through
    // a UI-thread task, the same thread showRewarded uses for its own refusals.
    if (!hasRewardedVideoAd(place)) {
        qv::core::runOnUiThread([callback] {
            if (callback) {
                callback(false);
            }
        });
        return;
    }
    qv::core::runOnUiThread([state = state_, place, callback] { state->showRewarded(place, callback); });
}

bool MultiAdsSDK::hasRewardedVideoAd(AdSpaceId place) const {
    return qv::core::runOnUiThreadAndWaitResult<bool>([state = state_, place] {
        const auto* ad = findAd(state->rewardedPlaces, place);
        return ad != nullptr && ad->isLoaded();
    });
}

void MultiAdsSDK::loadRewardedVideoAd(AdSpaceId place) {
    qv::core::runOnUiThread([state = state_, place] {
        // Rewarded loads are requested here alone: neither building the place nor finishing a
        // showing asks for one.
        if (auto* ad = findAd(state->rewardedPlaces, place)) {
            ad->load();
        }
    });
}

// native

void MultiAdsSDK::showNativeAd(AdSpaceId place, const engine::Vec2& position, const engine::Size& size) {
    FORTARA_BREADCRUMB();
    const int width = toPixels(size.width);
    const int height = toPixels(size.height);
    const int x = toPixels(position.x);
    const int y = toPixels(position.y);
    qv::core::runOnUiThread([state = state_, place, width, height, x, y] {
        if (auto* view = findAd(state->nativePlaces, place)) {
            // Size and position are applied before the view becomes visible, so it first appears
            // with its final layout.
            view->setSize(width, height);
            view->setPosition(x, y);
            view->setVisible(true);
        }
    });
}

void MultiAdsSDK::hideNativeAd(AdSpaceId place) {
    qv::core::runOnUiThread([state = state_, place] {
        if (auto* view = findAd(state->nativePlaces, place)) {
            view->setVisible(false);
            // As with banners, the next ad is requested once the view is out of sight.
            view->load();
        }
    });
}

bool MultiAdsSDK::hasNativeAd(AdSpaceId place) const {
    return qv::core::runOnUiThreadAndWaitResult<bool>([state = state_, place] {
        const auto* view = findAd(state->nativePlaces, place);
        // A place that was not built and one still without an ad both read as false.
        return view != nullptr && view->isLoaded();
    });
}

void MultiAdsSDK::loadNativeAd(AdSpaceId place) {
    qv::core::runOnUiThread([state = state_, place] {
        if (auto* view = findAd(state->nativePlaces, place)) {
            view->load();
        }
    });
}

}  // namespace fortara
