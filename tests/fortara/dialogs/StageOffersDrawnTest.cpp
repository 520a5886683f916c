// Both offers drawn as devices of three frame sizes draw them, from the build's layouts and
// sheets: the revive offer over a lost, paused battle, the try offer over a plain scene. Their
// parts lie inside the visible area and draw something, and a touch on each button reaches its
// handler (told by the handler's breadcrumb).
#include <string>
#include <vector>

#include "dialogs/DialogFactory.h"
#include "dialogs/ReviveDialog.h"
#include "dialogs/TryLevelDialog.h"
#include "engine/layout/NodeLoaderLibrary.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/LayerColor.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "fortara/dialogs/DialogFixture.h"
#include "iap/IAPManager.h"
#include "online/DataManager.h"
#include "scenes/HUDLayer.h"
#include "scenes/LayoutLoaders.h"
#include "sprites/Game.h"
#include "sprites/MultilingualText.h"

namespace fortara_test {
namespace {

// Twenty frames are stepped after show() before anything is checked. Both tests then assert
// isActive(), so an opening that takes longer fails there and not at a tap.
constexpr int kShowFrames = 20;

class StageOffersDrawnTest : public DialogTest, public ::testing::WithParamInterface<engine::Size> {
protected:
    // The suite's parameter is the frame size, so each test body runs once per size listed at the
    // end.
    engine::Size frameSize() const override { return GetParam(); }
    // Both tests share one list, so it covers the battle as well as the two dialogs.
    std::vector<std::string> sheets() const override {
        return {"button-sheet", "dialog-sheet",   "loading-sheet", "common-sheet", "joystick-sheet", "tank-0-sheet", "terrain-sheet",
                "tank-1-sheet", "tank-2-sheet",   "bonus-sheet",   "bullet-sheet", "explosion-sheet", "flash-sheet"};
    }
    void SetUp() override {
        DialogTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so without this check
        // the code below would go on with a half-built fixture.
        if (HasFatalFailure()) {
            return;
        }
        auto* files = engine::FileUtils::getInstance();
        std::vector<std::string> paths = files->getSearchPaths();
        // The folder goes last, so the paths already set are searched before it.
        paths.push_back("map");
        files->setSearchPaths(paths);
        fortara::IAPManager& wallet = fortara::IAPManager::getInstance();
        wallet.initialize();
        // Taking the whole balance first makes the later gift the exact total: 7 coins would
        // become 0 and then 25, the number the revive offer's label must show.
        wallet.takeItemBalance("coin_currency_item_id_key", wallet.getItemBalance("coin_currency_item_id_key"));
        wallet.giveItemBalance("coin_currency_item_id_key", 25);
        // Cleared here and in TearDown, so no saved progress passes from one test or frame size to
        // the next.
        fortara::DataManager::getInstance().clearData();
    }
    void TearDown() override {
        fortara::DataManager::getInstance().clearData();
        DialogTest::TearDown();
    }

    // Part of the shot's file name, so each size keeps its own picture. The casts matter: 480 as a
    // float would print as "480.000000".
    std::string sizeName() const {
        return std::to_string(static_cast<int>(GetParam().width)) + "x" + std::to_string(static_cast<int>(GetParam().height));
    }
    // The battle screen as the battle scene reads it, with its controls, playing.
    fortara::Game* battle() {
        // The HUD comes first because the game's loader, registered below, is given a pointer to
        // it.
        fortara::HUDLayer* hud = fortara::HUDLayer::create();
        // gtest's ASSERT macros need a void function, so this helper records the failure, returns
        // null and leaves the stop to its caller.
        EXPECT_NE(hud, nullptr);
        if (!hud) {
            return nullptr;
        }
        scene_->addChild(hud);
        engine::NodeLoaderLibrary* library = fortara::newScreenLoaderLibrary(fortara::ToolkitLoaders::WithLayoutAndWidget);
        fortara::Game::registerLayoutLoaders(library);
        // Registered before the layout is read, because the root node is made by this loader with
        // its HUD, campaign mode and stage 1.
        library->registerNodeLoader(fortara::Game::kClassName,
                                    fortara::Game::createLoader(hud, fortara::GameMode::Campaign, 1));
        fortara::Game* game = fortara::readLayoutRoot<fortara::Game>(library, fortara::Game::kLayoutFile);
        EXPECT_NE(game, nullptr);
        if (game) {
            // The order -1 puts the game behind the HUD, although it is added later.
            scene_->addChild(game, -1);
            game->startGame();
            // Steps 0.2 s past the gate time, so callers get a battle that is already playing.
            step(fortara::Game::kGateSeconds + 0.2f);
        }
        return game;
    }
    // The node draws something, and all it draws lies inside what the frame shows.
    void expectShown(engine::Node* node, const char* what) {
        SCOPED_TRACE(what);
        // This leaves only the helper: the test is marked failed, but its remaining parts are
        // still checked.
        ASSERT_NE(node, nullptr);
        const engine::Rect ink = inkBox(node);
        // The product is 0 when either side is 0, so one comparison catches a node that drew
        // nothing.
        EXPECT_GT(ink.size.width * ink.size.height, 0.f) << "blank";
        EXPECT_TRUE(insideVisibleArea(ink)) << ink.origin.x << "," << ink.origin.y << " " << ink.size.width << "x"
                                            << ink.size.height;
        // The node's own rectangle is tested as well, since it can reach further than the pixels
        // drawn in it.
        EXPECT_TRUE(insideVisibleArea(worldRect(node)));
    }
    // Counts whole-line matches. Callers compare the count before and after a tap, so lines left
    // by earlier steps do not disturb the result.
    std::size_t linesWith(const std::string& line) const {
        std::size_t count = 0;
        for (const std::string& sent : crashLines()) {
            count += sent == line ? 1 : 0;
        }
        return count;
    }
};

TEST_P(StageOffersDrawnTest, TheReviveOfferOverThePausedBattle) {
    fortara::Game* game = battle();
    ASSERT_NE(game, nullptr);
    // Held outside the callback, so the offer outlives it and can still be asked for its state
    // after closing.
    engine::RefPtr<fortara::ReviveDialog> offer;
    game->setFailGameCallback([&offer, game] {
        offer = fortara::DialogFactory::createAskingReviveDialog(game);
        if (offer) {
            offer->show(qv::stagekit::Dialog::TopLevel);
        }
    });
    // The callback must run inside this call: the offer is checked right after it, with no frame
    // stepped in between.
    game->failLevel();
    ASSERT_NE(offer.get(), nullptr);
    frames(kShowFrames);
    ASSERT_TRUE(offer->isActive());
    EXPECT_TRUE(game->isGamePaused());
    drawFrame();
    saveShot("revive-offer-" + sizeName());
    expectShown(offer->getTimeBar(), "time bar");
    expectShown(offer->getCoinBackground(), "coin label");
    // The 25 coins come from SetUp.
    EXPECT_EQ(offer->getCoinValue()->getString(), "25");
    expectShown(offer->getFreeButton(), "free button");
    expectShown(offer->getCoinButton(), "coin button");

    // No video: the free tap answers at once and the offer stays.
    const std::string free = "void fortara::ReviveDialog::onFreeClicked()";
    const std::string coin = "void fortara::ReviveDialog::onCoinClicked()";
    const std::size_t freeBefore = linesWith(free);
    const std::size_t coinBefore = linesWith(coin);
    tapNode(offer->getFreeButton());
    EXPECT_EQ(linesWith(free), freeBefore + 1);
    // The offer has to survive the free tap, or there would be no coin button left to tap below.
    EXPECT_TRUE(offer->isActive());
    tapNode(offer->getCoinButton());
    EXPECT_EQ(linesWith(coin), coinBefore + 1);
    // Gives the offer half a second to close. The game then being unpaused shows that the battle
    // goes on.
    step(0.5f);
    EXPECT_FALSE(offer->isActive()) << "revived for coins";
    EXPECT_FALSE(game->isGamePaused());
}

TEST_P(StageOffersDrawnTest, TheTryOfferOverAPlainScreen) {
    // Either button closes this offer, so each pass builds a new one and taps a single button.
    for (const char* button : {"buttonFree", "buttonCoin"}) {
        SCOPED_TRACE(button);
        engine::RefPtr<fortara::TryLevelDialog> offer(
            fortara::DialogFactory::createTryLevelDialog("dialog_try_level_content_key"));
        ASSERT_NE(offer.get(), nullptr);
        offer->show(qv::stagekit::Dialog::TopLevel);
        frames(kShowFrames);
        ASSERT_TRUE(offer->isActive());
        drawFrame();
        // Both passes look the same at this point, so one shot per size is enough.
        if (std::string(button) == "buttonFree") {
            saveShot("try-offer-" + sizeName());
        }
        expectShown(offer->getMessageText(), "message");
        expectShown(offer->getChildByName("buttonFree"), "free button");
        expectShown(offer->getChildByName("buttonCoin"), "coin button");
        // The breadcrumb is compared whole, so the text must equal the full signature, for example
        // "void fortara::TryLevelDialog::onCoinClicked()".
        const std::string handler = std::string("void fortara::TryLevelDialog::") +
                                    (std::string(button) == "buttonFree" ? "onFreeClicked()" : "onCoinClicked()");
        const std::size_t before = linesWith(handler);
        tapNode(offer->getChildByName(button));
        EXPECT_EQ(linesWith(handler), before + 1);
        step(0.5f);
        // Here the free button closes the offer too, unlike the one in the revive offer.
        EXPECT_FALSE(offer->isActive());
    }
}

// The sizes cover three shapes: 3:2, 4:3 and a wide 20:9.
INSTANTIATE_TEST_SUITE_P(Frames, StageOffersDrawnTest,
                         ::testing::Values(engine::Size(480, 320), engine::Size(320, 240), engine::Size(2400, 1080)),
                         [](const ::testing::TestParamInfo<engine::Size>& info) {
                             // gtest accepts only letters, digits and underscores in these names,
                             // so the sizes are cut to whole numbers to lose the decimal point.
                             return std::to_string(static_cast<int>(info.param.width)) + "x" +
                                    std::to_string(static_cast<int>(info.param.height));
                         });

}  // namespace
}  // namespace fortara_test
