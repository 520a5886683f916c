// The online co-op revive offer over a running match whose local tank is out of lives, on the
// manual clock: the countdown and the decline the server hears once the offer has left, a paid
// revive, the short-of-coins path, a match that ended under the offer, the coin background's
// widening and the wallet's notifications, and the battle scene opening it from a real death
// while the match goes on.
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "dialogs/DialogFactory.h"
#include "dialogs/ReviveCompanionDialog.h"
#include "engine/scene/LayerColor.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "fortara/scenes/OnlineBattleFixture.h"
#include "iap/IAPManager.h"
#include "managers/PopupManager.h"
#include "sprites/MultilingualText.h"
#include "sprites/Game.h"
#include "sprites/level/Level.h"

namespace fortara_test {
namespace {

using fortara::GameLayer;
using fortara::IAPManager;
using fortara::ReviveCompanionDialog;

constexpr const char* kCoin = "coin_currency_item_id_key";
// The second good the offer listens for: one ticket added to the wallet, by whatever code, revives
// the tank and closes the offer without taking coins.
constexpr const char* kTicket = "revive_id_key";

// Each test works in the same order: start a match, set the coins, open the offer through
// outOfLives, then run the manual clock. Times named in the tests count from the opening of the
// offer. The coins come before the offer because it reads the balance when it loads and reacts to
// later changes.
class CompanionReviveTest : public OnlineBattleTest {
protected:
    void SetUp() override {
        OnlineBattleTest::SetUp();
        // A fatal assertion in the base set-up returns from that function alone, so without this
        // check the wallet would be set up on top of a half-built fixture.
        if (HasFatalFailure()) {
            return;
        }
        IAPManager::getInstance().initialize();
    }

    // Takes whatever the wallet holds and gives the wanted amount, so the balance is exact
    // whatever was there before: with 7 coins held, setCoins(10) takes 7 and gives 10. A coin
    // change reaches an open offer and widens its coin background, so this belongs before
    // outOfLives.
    static void setCoins(std::int32_t coins) {
        IAPManager& wallet = IAPManager::getInstance();
        wallet.takeItemBalance(kCoin, wallet.getItemBalance(kCoin));
        wallet.giveItemBalance(kCoin, coins);
    }
    static std::int32_t coins() { return IAPManager::getInstance().getItemBalance(kCoin); }

    // A running co-op match whose local tank has just lost its last life, and the offer the
    // battle scene opens for it.
    ReviveCompanionDialog* outOfLives(GameLayer* layer) {
        // The death is set by hand (no lives, dead, hidden) rather than played, which puts the
        // offer up at once. The test of a real death goes through explode instead.
        fortara::Player* me = player(layer);
        me->setLives(0);
        me->setStateLive(fortara::TankState::Dead);
        me->setVisible(false);
        // The records are emptied before the offer opens, not after, so that anything the opening
        // itself plays, reports or sends is still counted by the tests.
        audio_.clear();
        clicks_.clear();
        forgetSent();
        layer->showRevive(layer->getGameWidget());
        return offer();
    }
    // Searches again at each call, so it gives null once the offer has left. The tests use it for
    // that check and do not touch their earlier dialog pointer afterwards.
    ReviveCompanionDialog* offer() const { return findShown<ReviveCompanionDialog>(); }
    // The offer's button that is not the coin button: the free one.
    static engine::ui::Button* freeButton(ReviveCompanionDialog* dialog) {
        // Looks at the dialog's direct children and takes the first button that is not the coin
        // button. Another button added ahead of the free one would be returned in its place.
        for (engine::Node* child : dialog->getChildren()) {
            auto* button = dynamic_cast<engine::ui::Button*>(child);
            if (button && button != dialog->getCoinButton()) {
                return button;
            }
        }
        return nullptr;
    }
    // The coin background's width as the layout file gives it.
    static float layoutCoinBackgroundWidth() {
        std::ifstream in(std::string(FORTARA_TEST_RESOURCES) + "/interfaces/" + ReviveCompanionDialog::kLayoutFile);
        const nlohmann::json file = nlohmann::json::parse(in, nullptr, false);
        for (const nlohmann::json& child : file["root"]["children"]) {
            // A child without a member entry falls back to an empty object and then to an empty
            // name, so it is passed over instead of raising an error.
            if (child.value("member", nlohmann::json::object()).value("name", "") == "coinBg") {
                for (const nlohmann::json& property : child["properties"]) {
                    if (property.value("name", "") == "contentSize") {
                        // The size is stored as an array whose first element is the width.
                        return property["value"][0].get<float>();
                    }
                }
            }
        }
        // Reached when no child or no size matched. The failure is recorded here because the 0
        // returned would otherwise show up merely as a puzzling width in the caller.
        ADD_FAILURE() << "no coin background in the layout file";
        return 0.f;
    }
    // Compares whole lines, not parts of them. The cast makes the result unsigned, to match the 1u
    // it is compared with.
    static std::size_t count(const Calls& calls, const std::string& line) {
        return static_cast<std::size_t>(std::count(calls.begin(), calls.end(), line));
    }
};

// Ten coins cover the price of 5, so a revive set off by mistake would show in the balance and in
// the tank's state. The whole test takes 1.5 seconds, well inside the five-second countdown, so
// the offer cannot have closed by itself.
TEST_F(CompanionReviveTest, ATapOutsideAndTheFreeButtonChangeNothing) {
    GameLayer* layer = runningOnline();
    ASSERT_NE(layer, nullptr);
    setCoins(10);
    ReviveCompanionDialog* dialog = outOfLives(layer);
    ASSERT_NE(dialog, nullptr);
    run(0.5f);
    EXPECT_EQ(dialog->getDialogLevel(), fortara::CustomDialog::TopLevel);

    // Began and ended at the same point with the same touch id make one tap, here near the corner
    // of the screen and outside the offer.
    view_->handleTouchBegan(1, toFramePixel({4.f, 4.f}));
    view_->handleTouchEnded(1, toFramePixel({4.f, 4.f}));
    engine::ui::Button* free = freeButton(dialog);
    ASSERT_NE(free, nullptr);
    tapNode(free);
    run(1.f);
    EXPECT_EQ(offer(), dialog) << "still up";
    EXPECT_TRUE(dialog->getCoinButton()->isEnabled());
    EXPECT_EQ(coins(), 10);
    EXPECT_EQ(player(layer)->getStateLive(), fortara::TankState::Dead);
    EXPECT_TRUE(sent("cmd_not_revive").empty());
    EXPECT_TRUE(clicks_.empty()) << "no open event, no click";
}

TEST_F(CompanionReviveTest, WithNoTapTheCoinButtonGoesOffAtFiveSecondsAndTheDeclineFollowsTheHide) {
    GameLayer* layer = runningOnline();
    ASSERT_NE(layer, nullptr);
    setCoins(10);
    ReviveCompanionDialog* dialog = outOfLives(layer);
    ASSERT_NE(dialog, nullptr);
    // The flag is already set while the offer is up. A decline leaves it set; a revive clears it.
    EXPECT_TRUE(fortara::Game::isCampaignOver()) << "saved item 17 set";
    // The two runs bracket the limit: the button is still on at 4.9 seconds and off at 5.1.
    run(4.9f);
    EXPECT_TRUE(dialog->getCoinButton()->isEnabled());
    run(0.2f);  // 5.1 s
    EXPECT_FALSE(dialog->getCoinButton()->isEnabled());
    run(0.3f);  // 5.4 s
    // Full scale at 5.4 seconds and less at 5.6 places the start of the hide about half a second
    // after the button goes off.
    EXPECT_FLOAT_EQ(dialog->getScale(), 1.f) << "not hiding yet";
    run(0.2f);  // 5.6 s
    EXPECT_LT(dialog->getScale(), 1.f) << "hiding";
    EXPECT_TRUE(sent("cmd_not_revive").empty()) << "not before the offer has left";
    run(0.5f);
    EXPECT_EQ(offer(), nullptr);
    EXPECT_EQ(sent("cmd_not_revive").size(), 1u);
    EXPECT_TRUE(fortara::Game::isCampaignOver()) << "saved item 17 stays";
    EXPECT_EQ(coins(), 10);
    EXPECT_EQ(player(layer)->getStateLive(), fortara::TankState::Dead);
    // Three more seconds show that the decline is not sent a second time after the offer has gone.
    run(3.f);
    EXPECT_EQ(sent("cmd_not_revive").size(), 1u);
}

TEST_F(CompanionReviveTest, ATapAtFourPointNineSecondsWithEnoughCoinsRevivesAndDeclinesNothing) {
    GameLayer* layer = runningOnline();
    ASSERT_NE(layer, nullptr);
    setCoins(12);
    ReviveCompanionDialog* dialog = outOfLives(layer);
    ASSERT_NE(dialog, nullptr);
    run(4.9f);
    // Read just before the tap, so that a bar still running a tenth of a second later would differ
    // from it.
    const float bar = dialog->getTimeBar()->getScaleX();
    tapNode(dialog->getCoinButton());
    EXPECT_EQ(count(audio_, "effect 8"), 1u);
    // 12 coins less the price of 5.
    EXPECT_EQ(coins(), 7);
    EXPECT_FALSE(fortara::Game::isCampaignOver());
    EXPECT_EQ(count(clicks_, "dialog_revive / Use coin success button"), 1u);
    const std::vector<Sfs2X::Util::RecordedRequest> spawn = sent("cmd_player_spawn");
    ASSERT_EQ(spawn.size(), 1u) << "the partner is told";
    // The request carries 1 life, although the local tank's own count still reads 0 after the
    // revive, as checked below.
    EXPECT_EQ(spawn[0].params->GetInt("key_user_lives"), 1);
    run(0.1f);
    EXPECT_FLOAT_EQ(dialog->getTimeBar()->getScaleX(), bar) << "the bar stopped";
    run(0.5f);
    EXPECT_EQ(offer(), nullptr);
    EXPECT_NE(player(layer)->getStateLive(), fortara::TankState::Dead) << "back on the field";
    EXPECT_EQ(player(layer)->getLives(), 0);
    // Goes well past the five-second limit: a countdown left running after the purchase would send
    // its decline in this time.
    run(6.f);
    EXPECT_TRUE(sent("cmd_not_revive").empty());
    EXPECT_EQ(coins(), 7);
}

// Four coins are one short of the price of 5.
TEST_F(CompanionReviveTest, TooFewCoinsShowTheTextHideAndSendTheDeclineOnce) {
    GameLayer* layer = runningOnline();
    ASSERT_NE(layer, nullptr);
    setCoins(4);
    ReviveCompanionDialog* dialog = outOfLives(layer);
    ASSERT_NE(dialog, nullptr);
    run(1.f);
    tapNode(dialog->getCoinButton());
    const fortara::MultilingualText* text =
        fortara::PopupManager::getInstance().getPopupText(ReviveCompanionDialog::kNotEnoughCoinTag);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getString(), "Not enough coins");
    EXPECT_EQ(count(clicks_, "dialog_revive / Use coin fail button"), 1u);
    tapNode(dialog->getCoinButton());  // a second tap while it hides
    run(0.5f);
    EXPECT_EQ(offer(), nullptr);
    EXPECT_EQ(sent("cmd_not_revive").size(), 1u);
    EXPECT_EQ(count(clicks_, "dialog_revive / Use coin fail button"), 1u);
    EXPECT_EQ(coins(), 4);
    EXPECT_TRUE(fortara::Game::isCampaignOver());
    // The tap came at one second, so six more seconds cover the rest of the countdown.
    run(6.f);
    EXPECT_EQ(sent("cmd_not_revive").size(), 1u) << "the countdown does not decline again";
}

// The balance would pay for a revive, so the unchanged 10 coins and the missing spawn request come
// from the ended match alone. The offer still closes on the tap.
TEST_F(CompanionReviveTest, AMatchThatEndedUnderTheOfferTakesNoCoins) {
    GameLayer* layer = runningOnline();
    ASSERT_NE(layer, nullptr);
    setCoins(10);
    ReviveCompanionDialog* dialog = outOfLives(layer);
    ASSERT_NE(dialog, nullptr);
    run(1.f);
    layer->getGameWidget()->getLevel()->endGame(false);
    tapNode(dialog->getCoinButton());
    run(0.5f);
    EXPECT_EQ(offer(), nullptr);
    EXPECT_EQ(coins(), 10);
    EXPECT_TRUE(sent("cmd_player_spawn").empty());
}

TEST_F(CompanionReviveTest, TheCoinBackgroundWidensFromItsWidthAtEachChangeAndATicketFromAnywhereRevives) {
    GameLayer* layer = runningOnline();
    ASSERT_NE(layer, nullptr);
    setCoins(1234);
    ReviveCompanionDialog* dialog = outOfLives(layer);
    ASSERT_NE(dialog, nullptr);
    // 1234 at load: four characters, 30 points over the layout file's width.
    const float loaded = dialog->getCoinBackground()->getContentSize().width;
    // The expected width is read from the layout file, so the test follows a change there. With a
    // file width of W, the offer has W + 30 after loading and W + 60 after the next coin change.
    EXPECT_FLOAT_EQ(loaded, layoutCoinBackgroundWidth() + 30.f);
    EXPECT_EQ(dialog->getCoinValue()->getString(), "1234");

    IAPManager& wallet = IAPManager::getInstance();
    wallet.giveItemBalance(kCoin, 1);  // 1235: again 30 more, from the width it has now
    // No frame is run between the gift and this check: the wallet's notification updates the text
    // and the width during the call itself.
    EXPECT_EQ(dialog->getCoinValue()->getString(), "1235");
    EXPECT_FLOAT_EQ(dialog->getCoinBackground()->getContentSize().width, loaded + 30.f);
    wallet.giveItemBalance("bonus_helmet_id_key", 1);  // another good: nothing
    EXPECT_FLOAT_EQ(dialog->getCoinBackground()->getContentSize().width, loaded + 30.f);
    EXPECT_EQ(offer(), dialog);
    EXPECT_EQ(player(layer)->getStateLive(), fortara::TankState::Dead);

    // A ticket given by anyone revives and closes.
    wallet.giveItemBalance(kTicket, 1);
    // The flag is cleared within the gift; the half second after it is for the offer to leave.
    EXPECT_FALSE(fortara::Game::isCampaignOver());
    run(0.5f);
    EXPECT_EQ(offer(), nullptr);
    EXPECT_NE(player(layer)->getStateLive(), fortara::TankState::Dead);
    EXPECT_EQ(coins(), 1235) << "nothing bought";
}

TEST_F(CompanionReviveTest, TheBattleSceneOpensTheOfferFromARealDeathWhileTheMatchGoesOn) {
    GameLayer* layer = runningOnline();
    ASSERT_NE(layer, nullptr);
    setCoins(10);
    fortara::Level* level = layer->getGameWidget()->getLevel();
    fortara::Player* me = player(layer);
    me->setLives(0);
    me->explode(nullptr, true);
    // Stops at the first frame that shows the offer. The limit of 300 frames, five seconds at 60 a
    // second, turns a missing offer into a failure instead of an endless loop.
    for (int i = 0; i < 300 && offer() == nullptr; ++i) {
        frames(1);
    }
    ReviveCompanionDialog* dialog = offer();
    ASSERT_NE(dialog, nullptr) << "the offer after the last life's explosion";
    EXPECT_EQ(dialog->getDialogLevel(), fortara::CustomDialog::TopLevel);
    EXPECT_EQ(dialog->getGame(), layer->getGameWidget());
    const float before = level->getDuration();
    run(1.f);
    // Asks for half of the second just run, so the check does not hang on the exact length of a
    // step.
    EXPECT_GT(level->getDuration(), before + 0.5f) << "the match steps on under the offer";
    EXPECT_FALSE(paused(layer));
}

// ---- drawn

class CompanionReviveScreenTest : public CompanionReviveTest, public ::testing::WithParamInterface<engine::Size> {
protected:
    // The same test is run once for each size in the list at the end of the file.
    engine::Size frameSize() const override { return GetParam(); }
};

TEST_P(CompanionReviveScreenTest, TheOfferIsOnScreenAndATouchOnItsCoinButtonRevives) {
    GameLayer* layer = runningOnline();
    ASSERT_NE(layer, nullptr);
    // Exactly the price, so the revive must be allowed at the limit and leave 0 coins.
    setCoins(5);
    ReviveCompanionDialog* dialog = outOfLives(layer);
    ASSERT_NE(dialog, nullptr);
    run(0.5f);
    drawFrame();
    // The size is part of the name, for instance companion-revive-480x320, so the runs do not
    // overwrite each other's picture.
    saveShot("companion-revive-" + std::to_string(static_cast<int>(GetParam().width)) + "x" +
             std::to_string(static_cast<int>(GetParam().height)));
    // The casts give the list one element type; three different pointer types would not form a
    // list the loop can use.
    for (engine::Node* node : {static_cast<engine::Node*>(dialog), static_cast<engine::Node*>(dialog->getCoinButton()),
                               static_cast<engine::Node*>(freeButton(dialog))}) {
        ASSERT_NE(node, nullptr);
        EXPECT_TRUE(insideVisibleArea(worldRect(node)));
        // An area of one single colour would mean that nothing had been drawn there.
        EXPECT_FALSE(allOneColour(pixelsUnder(worldRect(node))));
    }
    tapNode(dialog->getCoinButton());
    run(0.5f);
    EXPECT_EQ(offer(), nullptr);
    EXPECT_EQ(coins(), 0);
    EXPECT_NE(player(layer)->getStateLive(), fortara::TankState::Dead);
}

INSTANTIATE_TEST_SUITE_P(FrameSizes, CompanionReviveScreenTest,
                         ::testing::Values(engine::Size(480, 320), engine::Size(320, 240), engine::Size(2400, 1080)));

}  // namespace
}  // namespace fortara_test
