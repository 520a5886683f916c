// The revive offer over a battle screen read from the build's layout and lost through the fail
// path the battle scene's developer button takes: the offer built by the factory and shown at
// top level, the build's dialog sheets and English strings, a scripted ads back-end, the wallet
// in the test's folder, and the battle screen's own breadcrumbs as the spy on its calls.
#include "dialogs/ReviveDialog.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "dialogs/DialogFactory.h"
#include "dialogs/InfoDialog.h"
#include "dialogs/shops/ShopDialog.h"
#include "engine/actions/ActionManager.h"
#include "engine/render/PackedTexture.h"
#include "engine/scene/LayerColor.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "fixtures/ads/ScriptedAds.h"
#include "fortara/BuildSettings.h"
#include "fortara/sprites/battlefield/GameFixture.h"
#include "iap/IAPManager.h"
#include "managers/LanguageSwitcher.h"
#include "managers/PopupManager.h"
#include "qv/stagekit/BackButtonComponent.h"
#include "sprites/MultilingualButton.h"
#include "sprites/MultilingualText.h"
#include "sprites/level/Level.h"
#include "sprites/tanks/Player.h"

namespace fortara::testing {
namespace {

using Lines = std::vector<std::string>;
using Place = AdsInterface::AdSpaceId;

// Matched as whole lines against the battle screen's breadcrumbs, so the text has to stay equal to
// what Game records.
constexpr const char* kResumeLine = "void fortara::Game::resumeGame()";
constexpr const char* kEndLine = "void fortara::Game::endGame()";
constexpr const char* kCoin = "coin_currency_item_id_key";
constexpr const char* kTicket = "revive_id_key";
constexpr const char* kDollar = "dollar_currency_item_id_key";
// Two frames: an action run in a frame first steps in the next, and frame counts round.
constexpr float kSlack = 2.f / 60.f;

// Clicks as "click <screen> <button>", purchases as "iap <category> <result> <sink> [<source>]
// <name> <value>"; other events are left out.
class OfferEvents : public AnalyticsInterface {
public:
    // Writes into the test's own list through a reference, so the list must outlive this object.
    explicit OfferEvents(Lines& events) : events_(events) {}
    void trackScreen(const std::string&) const override {}
    void trackEvent(const std::string&, const std::string&, const std::string&, float) const override {}
    // The one overload that records; the others are empty because the offer's events are read from
    // a Bundle.
    void trackEvent(const Bundle& b) override {
        using Key = config::analytics::defaultvalue::KEYS;
        const std::string action = b.getDataByKey(Key::Action);
        if (action == "track_click") {
            events_.push_back("click " + b.getDataByKey(Key::Category) + " " + b.getDataByKey(Key::ButtonName));
        } else if (action == "track_open" && b.getDataByKey(Key::Label) == "dialog_shop_coin") {
            events_.push_back("open " + b.getDataByKey(Key::Category) + " " + b.getDataByKey(Key::Label));
        } else if (action == "track_iap") {
            // The value is cut to a whole number, so a price of 5 reads "5" in the expected lines.
            events_.push_back("iap " + b.getDataByKey(Key::Category) + " " + b.getDataByKey(Key::Result) + " " +
                              b.getDataByKey(Key::SinkType) + " [" + b.getDataByKey(Key::SourceType) + "] " +
                              b.getDataByKey(Key::IapName) + " " + std::to_string(static_cast<int>(b.getValue())));
        }
    }
    void trackGameStart(const std::string&, const std::string&) const override {}
    void trackGameEnd(const std::string&, const std::string&, std::int32_t) const override {}
    void trackConversion(const std::string&) const override {}
    void setUserProperty(const std::string&, const std::string&) const override {}

private:
    Lines& events_;
};

// Fixture for the offer cases. SetUp starts a campaign battle and lets its fail callback build the
// offer; lose() then fails the stage. The helpers read the offer through offer_ and the battle
// through the breadcrumbs recorded since that moment.
class ReviveOfferTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        auto* files = engine::FileUtils::getInstance();
        files->setSearchResolutionsOrder({"iphone"});
        namespace s = settings;
        const std::uint32_t key[] = {static_cast<std::uint32_t>(s::FORTARA_TEXTURE_KEY_0),
                                     static_cast<std::uint32_t>(s::FORTARA_TEXTURE_KEY_1),
                                     static_cast<std::uint32_t>(s::FORTARA_TEXTURE_KEY_2),
                                     static_cast<std::uint32_t>(s::FORTARA_TEXTURE_KEY_3)};
        // The four key parts must be in place before the sheets below are loaded, since those are
        // packed textures.
        for (int part = 0; part < 4; ++part) {
            engine::PackedTexture::setKeyPart(part, key[part]);
        }
        for (const char* sheet : {"dialog-sheet", "button-sheet"}) {
            ASSERT_TRUE(engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(
                std::string(sheet) + ".plist", std::string(sheet) + ".pvr.ccz"))
                << sheet;
        }
        auto& switcher = LanguageSwitcher::getInstance();
        switcher.initialize();
        // Fixes the language, so the texts compared later do not depend on the machine.
        switcher.changeLanguage(LanguageSwitcher::English);
        auto ads = std::make_unique<fortara_test::ScriptedAds>();
        // The locator takes over ownership in the next line; the plain pointer stays usable for
        // scripting the videos until TearDown deregisters the service.
        ads_ = ads.get();
        ServiceLocator::registerAds(std::move(ads));
        ServiceLocator::registerAnalytics(std::make_unique<OfferEvents>(offerEvents_));
        // Starts without tickets, because a ticket that arrives in the wallet revives without a
        // tap. Coins are set by the cases that need a certain amount.
        setBalance(kTicket, 0);
        setBalance(kDollar, 0);

        game_ = readGame(GameMode::Campaign, 1);
        ASSERT_NE(game_, nullptr);
        ASSERT_NE(game_->getLevel(), nullptr);
        // Runs inside failLevel(). The member keeps a reference, so a case can still ask the offer
        // for its state after it has left the scene.
        game_->setFailGameCallback([this] {
            offer_ = DialogFactory::createAskingReviveDialog(game_);
            if (offer_) {
                offer_->show(qv::stagekit::Dialog::TopLevel);
            }
        });
        game_->setEndGameCallback([this] { ++gameOvers_; });
        game_->startGame();
        // Steps past the start gate, during which the battle counts as paused; otherwise the pause
        // made by the offer could not be told from it.
        frames(Game::kGateSeconds + 0.1f);
        ASSERT_FALSE(game_->isGamePaused());
    }
    void TearDown() override {
        ServiceLocator::deregisterAds();
        offer_ = nullptr;
        // Key and search order are shared by the whole process and must not reach the next test.
        engine::PackedTexture::clearKey();
        engine::FileUtils::getInstance()->setSearchResolutionsOrder({});
        GameTest::TearDown();
    }

    // Takes what is there and gives the new amount. The cases use it before lose(), because the
    // offer reacts to wallet changes and would record events for them.
    static void setBalance(const char* item, std::int32_t amount) {
        IAPManager& wallet = IAPManager::getInstance();
        wallet.takeItemBalance(item, wallet.getItemBalance(item));
        wallet.giveItemBalance(item, amount);
    }
    static std::int32_t balance(const char* item) { return IAPManager::getInstance().getItemBalance(item); }

    // The stage lost as the developer fail button loses it; the offer is then up and entered.
    ReviveDialog* lose() {
        // Remembered before the stage fails, so that battleCalls() leaves out the breadcrumbs of
        // the start but keeps those the loss itself causes.
        crashStart_ = crashLines().size();
        game_->failLevel();
        // Not fatal, since the function returns a value; callers check the pointer with their own
        // assertion before using it.
        EXPECT_NE(offer_.get(), nullptr) << "the factory gave no offer";
        return offer_.get();
    }
    // The battle screen's calls since the loss, in order.
    Lines battleCalls() const {
        const Lines lines = crashLines();
        Lines calls;
        for (std::size_t i = crashStart_; i < lines.size(); ++i) {
            if (lines[i] == kResumeLine || lines[i] == kEndLine) {
                calls.push_back(lines[i]);
            }
        }
        return calls;
    }
    // Frame by frame from now: the seconds until `reached`, or a negative value after `limit`.
    float secondsUntil(const std::function<bool()>& reached, float limit = 10.f) {
        const int last = static_cast<int>(limit * 60.f);
        // Tests before it steps, so a condition that already holds gives 0. The answer is in whole
        // frames: true after 30 steps reads 0.5. The default limit of 10 s allows 600 steps.
        for (int frame = 0; frame <= last; ++frame) {
            if (reached()) {
                return static_cast<float>(frame) / 60.f;
            }
            director_->stepFrame(kFrame);
        }
        return -1.f;
    }
    // A finger down and up at a node's centre, through the view.
    void tap(engine::Node* node) {
        ASSERT_NE(node, nullptr);
        // The middle of the content size is a point in the node's own space and has to be
        // converted before the view can use it.
        const engine::Vec2 centre = node->convertToWorldSpace(
            engine::Vec2(node->getContentSize().width / 2.f, node->getContentSize().height / 2.f));
        tapAt(centre);
    }
    void tapAt(const engine::Vec2& point) {
        engine::GLView* view = director_->getOpenGLView();
        view->injectTouchBegan(1, point);
        // Down and up with no frame between them, so two taps in a row both arrive before the next
        // update.
        view->injectTouchEnded(1, point);
    }
    void pressBack() {
        engine::GLView* view = director_->getOpenGLView();
        view->injectKey(engine::KeyCode::KEY_BACK, true);
        view->injectKey(engine::KeyCode::KEY_BACK, false);
    }
    // Needs both buttons in the layout, so the cases with the stripped layout do not use it; the
    // same holds for barScale() and the time bar.
    bool buttonsDisabled() const {
        return !offer_->getFreeButton()->isEnabled() && !offer_->getCoinButton()->isEnabled();
    }
    float barScale() const { return offer_->getTimeBar()->getScaleX(); }
    // The message dialog shown over the offer, if any.
    InfoDialog* message() const { return findDialog<InfoDialog>(scene_.get()); }
    template <class T>
    static T* findDialog(engine::Node* root) {
        // Depth first, a child before its own subtree. A dialog that is hidden but still attached
        // is passed over, so null can also mean that the dialog has just closed.
        for (engine::Node* child : root->getChildren()) {
            if (auto* found = dynamic_cast<T*>(child); found && found->isActive()) {
                return found;
            }
            if (T* found = findDialog<T>(child)) {
                return found;
            }
        }
        return nullptr;
    }
    Player* player() const {
        Level* level = game_->getLevel();
        // Null without a level or without players, which the caller has to check.
        return level && !level->getPlayers().empty() ? level->getPlayers().front() : nullptr;
    }
    // The revive's marks: item 17 back to 0, the level playing with one life, the offer gone
    // and the battle resumed, never ended.
    void expectRevived() {
        // Long enough for the hide effect to end and the battle to resume.
        frames(0.3f);
        EXPECT_EQ(qv::get<saved::RunOver>(), 0u);
        EXPECT_EQ(game_->getLevel()->getState(), Level::Playing);
        ASSERT_NE(player(), nullptr);
        // The one life went into the tank respawned at the base.
        EXPECT_EQ(player()->getLives(), 0);
        EXPECT_NE(player()->getStateLive(), TankState::Dead);
        EXPECT_FALSE(offer_->isActive());
        EXPECT_FALSE(offer_->isRunning()) << "the offer left the scene";
        EXPECT_FALSE(game_->isGamePaused());
        // Longer than the whole countdown of 5.5 s. A countdown still running after the revive
        // would end the battle in this stretch and show up in the calls below.
        frames(6.f);
        EXPECT_EQ(battleCalls(), Lines{kResumeLine}) << "resumed once and never ended";
        EXPECT_EQ(gameOvers_, 0);
    }

    Game* game_ = nullptr;
    engine::RefPtr<ReviveDialog> offer_;
    fortara_test::ScriptedAds* ads_ = nullptr;
    Lines offerEvents_;
    // Index of the first breadcrumb that belongs to the loss.
    std::size_t crashStart_ = 0;
    int gameOvers_ = 0;
};

TEST_F(ReviveOfferTest, WithoutATapTheOfferRunsOutAndTheStageEndsAsGameOverAfterTheResume) {
    ReviveDialog* offer = lose();
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(qv::get<saved::RunOver>(), 1u) << "set when the layout was read";
    EXPECT_TRUE(game_->isGamePaused()) << "the factory's pause before the show";
    ASSERT_NE(offer->getTimeBar(), nullptr);
    const engine::Size barSize = offer->getTimeBar()->getContentSize();

    bool hiding = false;
    // Stays negative until the hide mark is reached, so the check at the end fails if that mark
    // was skipped.
    float hideAt = -1.f;
    offer->addDialogWillHideCallback([&hiding](qv::stagekit::Dialog*) { hiding = true; }, 100);

    struct Mark {
        const char* event;
        // Measured from the loss, not from the mark before.
        float seconds;
        std::function<bool()> reached;
    };
    const Mark marks[] = {
        {"the bar starts to shrink", ReviveDialog::kCountdownDelaySeconds, [&] { return barScale() < 1.f; }},
        {"both buttons are disabled", 5.0f, [&] { return buttonsDisabled(); }},
        {"the hide starts", 5.5f, [&] { return hiding; }},
    };
    float elapsed = 0.f;
    for (const Mark& mark : marks) {
        SCOPED_TRACE(mark.event);
        const float took = secondsUntil(mark.reached);
        ASSERT_GE(took, 0.f);
        // secondsUntil counts from the current frame, so the parts are added up: buttons disabled
        // at 5.0 s and 0.5 s more until the hide gives 5.5 s. Checking the sum keeps small errors
        // from hiding in the single steps.
        elapsed += took;
        EXPECT_NEAR(elapsed, mark.seconds, kSlack);
        if (mark.seconds == 5.5f) {
            hideAt = elapsed;
        }
    }
    EXPECT_EQ(offer->getTimeBar()->getContentSize().height, barSize.height);
    EXPECT_EQ(offer->getTimeBar()->getScaleY(), 1.f) << "it shrinks only horizontally";
    EXPECT_EQ(battleCalls(), Lines{}) << "nothing before the hide effect ends";

    // The battle hears nothing until the hide effect is over, and then gets both calls at once.
    EXPECT_NEAR(secondsUntil([&] { return !battleCalls().empty(); }), DialogBase::kPopOutHideSeconds, kSlack);
    EXPECT_EQ(battleCalls(), (Lines{kResumeLine, kEndLine})) << "the factory's resume, then the game over";
    EXPECT_GT(hideAt, 0.f);
    EXPECT_EQ(qv::get<saved::RunOver>(), 1u);
    // The game-over effect rises, holds and fades before the end callback runs; the extra 0.2 s
    // covers the rounding to frames.
    frames(Game::kGameOverRiseSeconds + Game::kGameOverHoldSeconds + Game::kGameOverFadeSeconds + 0.2f);
    EXPECT_EQ(gameOvers_, 1) << "the battle screen's end callback";
    // Still 1, while a revive puts it back to 0.
    EXPECT_EQ(qv::get<saved::RunOver>(), 1u);
}

struct FreeRow {
    const char* name;
    // Whether a video is ready when the free button is tapped.
    bool loaded;
    // Whether the video ends with its reward; without meaning when none is loaded.
    bool earned;
};

// Found by the test library through the row's namespace; failures then show the case name and not
// the bytes of the struct.
void PrintTo(const FreeRow& row, std::ostream* out) { *out << row.name; }

class FreeTapTest : public ReviveOfferTest, public ::testing::WithParamInterface<FreeRow> {};

TEST_P(FreeTapTest, AFreeTapPausesTheCountdownUntilTheVideoAnswers) {
    const FreeRow& row = GetParam();
    setBalance(kCoin, 10);
    ads_->setVideoLoaded(Place::InGameVideo, row.loaded);
    ReviveDialog* offer = lose();
    ASSERT_NE(offer, nullptr);
    // Three of the five seconds before the buttons lock are used up, so 2.0 s must remain whenever
    // the countdown goes on.
    frames(3.f);
    const float scaleAtTap = barScale();
    // An earlier case may have left a popup with this name, so the new one is recognised by being
    // a different object.
    MultilingualText* oldPopup = PopupManager::getInstance().getPopupText("no_ad");
    offerEvents_.clear();
    tap(offer->getFreeButton());

    if (!row.loaded) {
        MultilingualText* popup = PopupManager::getInstance().getPopupText("no_ad");
        EXPECT_TRUE(popup != nullptr && popup != oldPopup && popup->getParent() != nullptr) << "the floating text";
        EXPECT_EQ(offerEvents_, Lines{"click dialog_revive Free fail button"});
        // The countdown goes on from where it was: neither restarted at 5 s nor run further ahead.
        EXPECT_NEAR(secondsUntil([&] { return buttonsDisabled(); }), 2.0f, kSlack) << "on from its 3 s state";
        bool hiding = false;
        offer->addDialogWillHideCallback([&hiding](qv::stagekit::Dialog*) { hiding = true; }, 100);
        EXPECT_NEAR(secondsUntil([&] { return hiding; }), 0.5f, kSlack);
        return;
    }
    ASSERT_EQ(ads_->videosOnScreen(), 1u);
    // As long as the countdown had left, so a bar that was not stopped would have reached its end
    // here.
    frames(2.f);
    EXPECT_EQ(barScale(), scaleAtTap) << "stopped while the video plays";
    // The video's cover takes the taps; the handlers themselves must wait too.
    offer->onCoinClicked();
    offer->onFreeClicked();
    EXPECT_EQ(balance(kCoin), 10) << "the buttons wait for the video";
    EXPECT_EQ(ads_->videosOnScreen(), 1u);
    // The click is reported once the video has answered, as success or failure, and not at the
    // tap.
    EXPECT_EQ(offerEvents_, Lines{});

    ads_->endVideo(row.earned);
    frame();  // the result comes back in the next frame
    if (row.earned) {
        EXPECT_EQ(offerEvents_, Lines{"click dialog_revive Free success button"});
        expectRevived();
    } else {
        EXPECT_EQ(offerEvents_, Lines{"click dialog_revive Free fail button"});
        EXPECT_FALSE(offer->isCountdownPaused()) << "the countdown goes on";
        // The two seconds of the video do not count: the time left is the same as at the tap.
        EXPECT_NEAR(secondsUntil([&] { return buttonsDisabled(); }), 2.0f, kSlack);
    }
}

INSTANTIATE_TEST_SUITE_P(Videos, FreeTapTest,
                         ::testing::Values(FreeRow{"NoVideo", false, false}, FreeRow{"Skipped", true, false},
                                           FreeRow{"Watched", true, true}),
                         [](const ::testing::TestParamInfo<FreeRow>& info) { return info.param.name; });

struct CoinRow {
    const char* name;
    std::int32_t coins;
    int taps;
    // The price is 5, so 10 coins and two taps must leave 5 and not 0.
    std::int32_t coinsAfter;
    // Read straight after the taps, before another frame runs.
    std::int32_t ticketsAfter;
    bool revived;
};

void PrintTo(const CoinRow& row, std::ostream* out) { *out << row.name; }

class CoinTapTest : public ReviveOfferTest, public ::testing::WithParamInterface<CoinRow> {};

TEST_P(CoinTapTest, ACoinTapBuysOneTicketAndRevivesOrSaysTheCoinsAreShort) {
    const CoinRow& row = GetParam();
    setBalance(kCoin, row.coins);
    ReviveDialog* offer = lose();
    ASSERT_NE(offer, nullptr);
    frames(1.f);
    // The digits beyond the first: 0 for 5, 1 for 10.
    const auto digits = [](std::int32_t n) { return static_cast<float>(std::to_string(n).size() - 1); };
    // Works back to the width for a one-digit amount by taking off what the current digits add.
    // From it the width expected after the purchase can be computed.
    const float layoutWidth =
        offer->getCoinBackground()->getContentSize().width - ReviveDialog::kCoinCharacterWidth * digits(row.coins);
    offerEvents_.clear();
    // No frame is stepped between the taps, so the second arrives while the first is still being
    // handled and must buy nothing.
    for (int i = 0; i < row.taps; ++i) {
        tap(offer->getCoinButton());
    }
    EXPECT_EQ(balance(kCoin), row.coinsAfter);
    EXPECT_EQ(balance(kTicket), row.ticketsAfter);
    if (row.revived) {
        EXPECT_EQ(offer->getCoinValue()->getString(), std::to_string(row.coinsAfter));
        // Going from 10 to 5 coins loses a digit, so the background must shrink by one character
        // width; from 5 to 0 it stays as it is.
        EXPECT_FLOAT_EQ(offer->getCoinBackground()->getContentSize().width,
                        layoutWidth + ReviveDialog::kCoinCharacterWidth * digits(row.coinsAfter));
        // The purchase is reported before the click, with the price as its value.
        EXPECT_EQ(offerEvents_, (Lines{"iap dialog_revive iap_buy_done sink_coin [] revive_ticket 5",
                                       "click dialog_revive Coin success button"}));
        expectRevived();
        return;
    }
    // One coin short, nothing is bought and the wallet stays as it was; the tap is reported as a
    // failure.
    EXPECT_EQ(offerEvents_, Lines{"click dialog_revive Coin fail button"});
    frames(0.4f);
    ASSERT_NE(message(), nullptr);
    EXPECT_EQ(message()->getPurchaseType(), PurchaseType::Failure);
    EXPECT_EQ(message()->getContentText()->getString(),
              LanguageSwitcher::getInstance().getText("revive_not_enough_coin_key"));
    EXPECT_TRUE(offer->isCountdownPaused());
}

INSTANTIATE_TEST_SUITE_P(Wallets, CoinTapTest,
                         ::testing::Values(CoinRow{"ExactlyThePrice", 5, 1, 0, 1, true},
                                           CoinRow{"ShortByOne", 4, 1, 4, 0, false},
                                           CoinRow{"TwoQuickTapsBuyOneTicket", 10, 2, 5, 1, true}),
                         [](const ::testing::TestParamInfo<CoinRow>& info) { return info.param.name; });

class ShortOfCoinsTest : public ReviveOfferTest, public ::testing::WithParamInterface<int> {};

TEST_P(ShortOfCoinsTest, TheMessageResumesTheCountdownOnlyOnNo) {
    // The parameter is the message's button slot: 0 is yes, 1 is no. The key checked below guards
    // against the slots being swapped.
    const int slot = GetParam();
    // One coin below the price of 5, so the tap brings up the message.
    setBalance(kCoin, 4);
    ReviveDialog* offer = lose();
    ASSERT_NE(offer, nullptr);
    frames(1.f);
    tap(offer->getCoinButton());
    frames(0.4f);
    InfoDialog* shown = message();
    ASSERT_NE(shown, nullptr);
    MultilingualButton* button = shown->getSlotButton(slot);
    ASSERT_NE(button, nullptr);
    ASSERT_EQ(button->getKey().value_or(""), slot == 0 ? "exit_dialog_yes_key" : "exit_dialog_no_key");
    const float scaleAtTap = barScale();
    tap(button);
    frames(0.4f);
    EXPECT_EQ(message(), nullptr);
    if (slot == 0) {
        // More than the 4 s the countdown had left, so a bar that still ran would have finished
        // behind the shop.
        frames(6.f);
        EXPECT_EQ(barScale(), scaleAtTap) << "stopped behind the shop";
        EXPECT_TRUE(offer->isActive());
        EXPECT_EQ(battleCalls(), Lines{});
        auto* shop = findDialog<fortara::ShopDialog>(scene_.get());
        ASSERT_NE(shop, nullptr) << "the shop, once the message has hidden";
        EXPECT_EQ(shop->getCurrentTab(), fortara::ShopDialog::kTabCoin);
        EXPECT_EQ(std::count(offerEvents_.begin(), offerEvents_.end(), "open dialog_revive dialog_shop_coin"), 1);
        // Closed again, the countdown still waits.
        tap(shop->getChildByName("onButtonBackClicked"));
        frames(6.f);
        EXPECT_EQ(barScale(), scaleAtTap);
        EXPECT_TRUE(offer->isActive());
        return;
    }
    // The answer no lets the bar move again as soon as the message closes.
    EXPECT_LT(barScale(), scaleAtTap);
    // 1 s before the tap and the 0.4 s of the message's hide: 3.6 s to go.
    EXPECT_NEAR(secondsUntil([&] { return buttonsDisabled(); }), 3.6f, 2 * kSlack);
}

INSTANTIATE_TEST_SUITE_P(Answers, ShortOfCoinsTest, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) { return info.param == 0 ? "Yes" : "No"; });

TEST_F(ReviveOfferTest, OnlyCoinChangesReachTheLabelAndItsBackgroundGrowsFromItsLayoutWidth) {
    setBalance(kCoin, 10);
    ReviveDialog* offer = lose();
    ASSERT_NE(offer, nullptr);
    frames(0.5f);
    // The width with "10" shown, used as the measure for the changes below.
    const float twoDigits = offer->getCoinBackground()->getContentSize().width;
    offerEvents_.clear();

    IAPManager::getInstance().giveItemBalance(kDollar, 300);
    EXPECT_EQ(offer->getCoinValue()->getString(), "10");
    EXPECT_EQ(offerEvents_, Lines{}) << "a dollar change sends nothing";

    IAPManager::getInstance().giveItemBalance(kCoin, 1);
    IAPManager::getInstance().giveItemBalance(kCoin, 1);
    EXPECT_EQ(offer->getCoinValue()->getString(), "12");
    // From 10 to 11 to 12 the amount keeps two digits. A background that grew from its current
    // width, and not from the layout's, would be wider after each change.
    EXPECT_FLOAT_EQ(offer->getCoinBackground()->getContentSize().width, twoDigits) << "not widened twice";
    // One event for each coin change, with the size of the change as its value, so two gifts of 1
    // give two lines ending in 1.
    EXPECT_EQ(offerEvents_, (Lines{"iap dialog_revive iap_buy_done sink_coin [] revive_ticket 1",
                                   "iap dialog_revive iap_buy_done sink_coin [] revive_ticket 1"}));

    // 12 - 5 = 7 drops to one digit, which takes one character width off again.
    IAPManager::getInstance().takeItemBalance(kCoin, 5);
    EXPECT_EQ(offer->getCoinValue()->getString(), "7");
    EXPECT_FLOAT_EQ(offer->getCoinBackground()->getContentSize().width,
                    twoDigits - ReviveDialog::kCoinCharacterWidth);
}

TEST_F(ReviveOfferTest, ATicketArrivingWhileTheOfferPopsUpRevivesOnceItIsShown) {
    ReviveDialog* offer = lose();
    ASSERT_NE(offer, nullptr);
    frame();
    // Makes sure the ticket arrives during the show effect, while the offer is locked; later the
    // case would test nothing special.
    ASSERT_TRUE(offer->isLocked()) << "still showing";
    // No button is involved: the wallet's change alone has to be remembered and acted on once the
    // offer is up.
    IAPManager::getInstance().giveItemBalance(kTicket, 1);
    frames(DialogBase::kPopOutShowSeconds);
    expectRevived();
}

TEST_F(ReviveOfferTest, ATapOutsideAndTheBackKeyDoNothingAndTheBackKeyStopsAtTheOffer) {
    int battleBacks = 0;
    // Counts the back presses that reach the battle screen. It is added before the offer exists,
    // so the offer sits above it.
    game_->addComponent(qv::BackButtonComponent::create([&battleBacks] { ++battleBacks; }));
    ReviveDialog* offer = lose();
    ASSERT_NE(offer, nullptr);
    frames(1.f);
    // A point near the corner, away from the offer's buttons.
    tapAt(engine::Vec2(4.f, 4.f));
    pressBack();
    frames(0.5f);
    EXPECT_TRUE(offer->isActive());
    EXPECT_TRUE(offer->isRunning());
    EXPECT_EQ(battleBacks, 0);
    EXPECT_TRUE(game_->isGamePaused());
    EXPECT_EQ(battleCalls(), Lines{});
}

// The layouts with every member's node taken out.
class BareReviveOfferTest : public ReviveOfferTest {
protected:
    void SetUp() override {
        const std::string text =
            engine::FileUtils::getInstance()->getStringFromFile(std::string(FORTARA_GENERATED_RESOURCES) +
                                                               ReviveDialog::kLayoutFile);
        // Parsing without exceptions gives a discarded value for bad text, which the next check
        // turns into a failed assertion.
        nlohmann::json layout = nlohmann::json::parse(text, nullptr, false);
        ASSERT_TRUE(layout.is_object());
        // A std::function, because the lambda has to call itself by name. It captures itself by
        // reference and is used just within this function, while that reference is valid.
        std::function<void(nlohmann::json&)> strip = [&strip](nlohmann::json& node) {
            // Indexing a node without children adds a null entry, which is not an array and ends
            // the descent.
            auto& children = node["children"];
            if (!children.is_array()) {
                return;
            }
            // Removing a node takes its whole subtree along. The children that stay are searched
            // in turn, so members deeper down are found too.
            children.erase(std::remove_if(children.begin(), children.end(),
                                          [](const nlohmann::json& child) { return child.contains("member"); }),
                           children.end());
            for (auto& child : children) {
                strip(child);
            }
        };
        strip(layout["root"]);
        // The stripped text is put in place after the base set-up and still in time, because the
        // offer's layout is read when lose() builds the dialog.
        ReviveOfferTest::SetUp();
        maps_.put(ReviveDialog::kLayoutFile, layout.dump());
        // Drops cached lookups, so the build's own layout is not taken again.
        engine::FileUtils::getInstance()->purgeCachedEntries();
    }
};

TEST_F(BareReviveOfferTest, TheCountdownRunsOnTheDialogAndStillEndsAtFiveAndAHalfSeconds) {
    ReviveDialog* offer = lose();
    ASSERT_NE(offer, nullptr);
    ASSERT_EQ(offer->getTimeBar(), nullptr);
    ASSERT_EQ(offer->getCoinButton(), nullptr);
    // Without the time bar the dialog itself carries the countdown's actions.
    EXPECT_EQ(offer->getCountdownRunner(), offer);
    bool hiding = false;
    offer->addDialogWillHideCallback([&hiding](qv::stagekit::Dialog*) { hiding = true; }, 100);
    // The same time as with the full layout, so the missing bar and buttons do not shorten or stop
    // the sequence.
    EXPECT_NEAR(secondsUntil([&] { return hiding; }), 5.5f, kSlack);
    EXPECT_FLOAT_EQ(offer->getScaleX(), 1.f) << "the countdown left the dialog's own scale alone";
    // Covers the hide effect, after which the resume and the end must follow as usual.
    frames(0.3f);
    EXPECT_EQ(battleCalls(), (Lines{kResumeLine, kEndLine}));
}

TEST_F(BareReviveOfferTest, HandlersAndWalletChangesSkipTheMissingMembers) {
    setBalance(kCoin, 5);
    ReviveDialog* offer = lose();
    ASSERT_NE(offer, nullptr);
    frames(1.f);
    // Makes 25 coins. The offer hears of the change and has no label or background to update,
    // which must not stop it.
    IAPManager::getInstance().giveItemBalance(kCoin, 20);
    offer->onFreeClicked();  // no video: the countdown resumes on the dialog
    EXPECT_FALSE(offer->isCountdownPaused());
    // Asks the action manager too, since the dialog's own flag could be cleared while its actions
    // still stand still.
    EXPECT_FALSE(director_->getActionManager()->isTargetPaused(offer));
    offer->onCoinClicked();
    // 25 - 5 = 20: the purchase works without the button, and the revive below follows from the
    // ticket it bought.
    EXPECT_EQ(balance(kCoin), 20);
    expectRevived();
}

}  // namespace
}  // namespace fortara::testing
