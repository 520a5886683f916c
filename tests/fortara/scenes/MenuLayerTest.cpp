// The main menu from its layout file: the entry prompts, the daily gift, returns to the top of
// the stack, the lobby node, the stage button's two ways on and the back key.
#include <gtest/gtest.h>

#include <android/log.h>
#include <android/log/LogCapture.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "dialogs/PrivacyDialog.h"
#include "dialogs/RateDialog.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Widget.h"
#include "fortara/scenes/MenuFixture.h"
#include "managers/PopupManager.h"
#include "scenes/GameLayer.h"
#include "scenes/MapLayer.h"
#include "sprites/Game.h"
#include "sprites/MultilingualButton.h"

namespace fortara_test {
namespace {

using fortara::InfoDialog;
using fortara::MenuLayer;

// Drives a live menu through the fixture: a test writes saved items and gift data, opens the menu,
// runs frames for a stretch of game time, then reads the top dialog, the widgets' places, the
// running scene and the recorded events. Saved items and gift data must be in place before the
// menu opens, because the entry acts on them. Singletons such as the lobby and the data manager
// outlive a menu, so tests that loop reset what they left there and replace the scene between
// cases. The stage button tests start from a seeded run, which lets them tell a kept run from a
// reset one, and the last one feeds the menu an edited layout.
TEST_F(MenuTest, EntryPromptsFollowConsentRatingAndTheMinutesOpen) {
    enum class Prompt { None, Privacy, Rate };
    struct Case {
        const char* name;
        bool accepted;
        bool rated;
        std::int64_t minutesOpen;
        Prompt prompt;
    };
    // The two 30-minute rows are long past the limit, so only the missing consent or the rating
    // already given can keep the rate prompt away. The 9 and 10 minute rows stand on either side
    // of the limit with all else equal.
    const Case cases[] = {
        {"no consent", false, false, 30, Prompt::Privacy},  // never the rate prompt with it
        {"rated", true, true, 30, Prompt::None},
        {"9 whole minutes", true, false, 9, Prompt::None},
        {"10 whole minutes", true, false, 10, Prompt::Rate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qv::set<fortara::saved::PrivacyAccepted>(c.accepted);
        qv::set<fortara::saved::Rated>(c.rated);
        openedMinutesAgo(c.minutesOpen);
        // Cleared once per case and not per entry, so the counts below add up: 1 after the first
        // entry, 2 after the return.
        events_.clear();
        MenuLayer* menu = openMenu();
        ASSERT_NE(menu, nullptr);
        // Every entry asks again while the item is unset: the first and a return from a push.
        for (int entry = 0; entry < 2; ++entry) {
            run(0.1f);
            const bool privacy = top<fortara::PrivacyDialog>() != nullptr;
            const bool rate = top<fortara::RateDialog>() != nullptr;
            EXPECT_EQ(privacy, c.prompt == Prompt::Privacy) << "entry " << entry;
            EXPECT_EQ(rate, c.prompt == Prompt::Rate) << "entry " << entry;
            EXPECT_EQ(opened("dialog_privacy"), privacy ? entry + 1u : 0u);
            EXPECT_EQ(opened("dialog_rate"), c.prompt == Prompt::Rate ? entry + 1u : 0u);
            if (entry == 0) {
                // The widgets wait for the prompt.
                EXPECT_EQ(menu->areWidgetsOut(), c.prompt != Prompt::None);
            }
            run(0.4f);  // a dialog hides once it has shown
            // A case with no prompt may have nothing on top here, hence the test for null.
            if (qv::stagekit::Dialog* prompt = topDialog()) {
                prompt->hide();
            }
            // With the prompt hidden the entry can go on to its end, after which the widgets must
            // be in.
            runEntry();
            EXPECT_FALSE(menu->areWidgetsOut());
            // An empty scene pushed and popped makes the same menu object enter a second time. The
            // frames after each call let the director carry out the switch before the next step.
            director_->pushScene(engine::Scene::create());
            frames(2);
            director_->popScene();
            frames(2);
        }
        // The fixture's own reference has to go as well as the director's, or the old menu would
        // live on into the next case.
        menuScene_ = nullptr;
        director_->replaceScene(engine::Scene::create());
        frames(2);
    }
}

TEST_F(MenuTest, ClosingThePrivacyPromptSlidesInThenChecksTheGiftHalfASecondAfterArrival) {
    qv::set<fortara::saved::PrivacyAccepted>(false);
    // 86,400 s is the shortest wait at which the entry opens the gift dialog by itself; one second
    // less does not.
    giftInfo(86400);
    MenuLayer* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    run(0.5f);
    ASSERT_NE(top<fortara::PrivacyDialog>(), nullptr);
    engine::ui::Widget* left = menu->getLeftWidget();
    ASSERT_NE(left, nullptr);
    // Read while the prompt still holds the widgets back, so this is the panel's place outside the
    // screen. Any larger x later on proves that it has moved in.
    const float outX = left->getPositionX();
    topDialog()->hide();
    // The spare 0.3 s has to cover the hide and still end before the gift's own 0.5 s wait is
    // over, or the check for no gift below would fail.
    run(kSlideSeconds + 0.3f);  // the hide and the slide
    EXPECT_GT(left->getPositionX(), outX) << "slid in";
    EXPECT_EQ(top<InfoDialog>(), nullptr) << "the gift waits 0.5 s";
    // A whole gift delay on top of the time already run is sure to pass the moment of the check,
    // wherever in the last stretch the panel arrived.
    run(kGiftDelaySeconds);
    auto* gift = top<InfoDialog>();
    ASSERT_NE(gift, nullptr);
    // At least, not exactly: the clock has moved on during the frames since giftInfo was called.
    EXPECT_GE(gift->getElapsed(), 86400);
    EXPECT_EQ(opened("dialog_daily_reward"), 1u);
}

TEST_F(MenuTest, DailyGiftFollowsTheServersAnswerOnEntryAndOnTheButton) {
    struct Case {
        const char* name;
        bool answered;
        std::int64_t elapsed;
        bool dialogOnEntry;
        bool badgeShown;
    };
    // The last two rows are one second apart, which pins the limit: at 86,399 s the badge is
    // hidden and no dialog opens on entry, at 86,400 s both show.
    const Case cases[] = {
        {"no answer", false, 0, false, true},  // the badge keeps the layout's look
        {"86,399 s", true, 86399, false, false},
        {"86,400 s", true, 86400, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The data manager is shared by all cases, so an answer left by an earlier one would spoil
        // the row that needs none.
        fortara::DataManager::getInstance().hasDailyGiftInfo = false;
        if (c.answered) {
            giftInfo(c.elapsed);
        }
        events_.clear();
        MenuLayer* menu = openMenu();
        ASSERT_NE(menu, nullptr);
        runEntry();
        run(0.4f);
        EXPECT_EQ(top<InfoDialog>() != nullptr, c.dialogOnEntry);
        ASSERT_NE(menu->getGiftNotification(), nullptr);
        EXPECT_EQ(menu->getGiftNotification()->isVisible(), c.badgeShown);
        // The dialog opened by the entry must be gone before the button is tried, or top() would
        // find it and credit it to the click.
        if (qv::stagekit::Dialog* dialog = topDialog()) {
            dialog->hide();
            run(0.5f);
        }

        if (c.answered) {
            giftInfo(c.elapsed);  // as of now: the server's clock has moved on with the frames
        }
        // A toast under this tag may still be up from an earlier case. Keeping its pointer lets
        // the check below tell a new toast from that one.
        const auto* earlierToast = fortara::PopupManager::getInstance().getPopupText(MenuLayer::kGiftToastTag);
        menu->onDailyGiftClicked();
        frames(1);
        auto* dialog = top<InfoDialog>();
        // The button is less strict than the entry: with an answer from the server it opens the
        // dialog even at 86,399 s, where the entry stays silent. Without an answer it shows a
        // toast and no dialog.
        EXPECT_EQ(dialog != nullptr, c.answered);
        if (dialog) {
            // Its countdown starts from what the menu measured (and may have ticked once).
            EXPECT_GE(dialog->getElapsed(), c.elapsed);
            EXPECT_LE(dialog->getElapsed(), c.elapsed + 1);
            // Lets the dialog finish showing, since it can be hidden only after that.
            run(0.5f);
            dialog->hide();
            run(0.5f);
        }
        const auto* toast = fortara::PopupManager::getInstance().getPopupText(MenuLayer::kGiftToastTag);
        EXPECT_EQ(toast != nullptr && toast != earlierToast, !c.answered);
        EXPECT_EQ(menu->getGiftNotification()->isVisible(), c.badgeShown);
        // The events were cleared at the start of the case, so the count of one belongs to the
        // single call above.
        EXPECT_EQ(count("track_click / scene_menu / Daily gift button", events_), 1u);
        menuScene_ = nullptr;
        director_->replaceScene(engine::Scene::create());
        frames(2);
    }
}

TEST_F(MenuTest, AClaimHidesTheBadgeAndOneAnsweredAfterTheMenuWasReplacedTouchesNothing) {
    fortara::SmartfoxLayer* lobby = fortara::SmartfoxLayer::getInstance();
    ASSERT_NE(lobby, nullptr);
    for (const bool replaced : {false, true}) {
        SCOPED_TRACE(replaced ? "replaced" : "still up");
        giftInfo(86400);
        MenuLayer* menu = openMenu();
        ASSERT_NE(menu, nullptr);
        runEntry();
        run(0.4f);
        auto* gift = top<InfoDialog>();
        ASSERT_NE(gift, nullptr);
        ASSERT_TRUE(menu->getGiftNotification()->isVisible());
        // Starts the claim, which leaves a callback with the lobby node for the server's answer.
        // The test takes a copy of it and plays the server by calling it.
        gift->giveCoinDailyGift();
        run(0.5f);
        const auto answer = lobby->getDailyGiftGetRewardCallback();
        ASSERT_TRUE(answer);
        if (replaced) {
            // The developer screens replace the menu while the claim waits.
            fortara::DataManager::getInstance().hasDailyGiftInfo = false;
            // From here on the pointer means the new menu, while the callback was made under the
            // old one. Calling it now must neither crash nor change the new menu's badge.
            menu = replaceMenu();
            ASSERT_NE(menu, nullptr);
            run(1.f);
        }
        answer(true);
        frames(2);
        // A fresh menu keeps its badge as its layout has it; the old one's is gone with it.
        EXPECT_EQ(menu->getGiftNotification()->isVisible(), replaced);
        // The lobby node outlives the menu, so the callback is removed here to keep it from
        // reaching the next case or test.
        lobby->setDailyGiftGetRewardCallback({});
        menuScene_ = nullptr;
        director_->replaceScene(engine::Scene::create());
        frames(2);
    }
}

TEST_F(MenuTest, AReturnAfterAPushTheMenuDidNotStartRunsNoEntryAnimation) {
    giftInfo(86400);
    MenuLayer* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    runEntry();
    run(0.4f);
    ASSERT_NE(top<InfoDialog>(), nullptr);
    topDialog()->hide();
    run(0.5f);
    // Both places are read at rest, after the slide has ended and the dialog has hidden, which
    // allows an exact comparison after the return.
    const float leftX = menu->getLeftWidget()->getPositionX();
    const float menuY = menu->getMenuWidget()->getPositionY();
    // The online pre-match room's way: pop to the root, push a battle, come back.
    director_->pushScene(engine::Scene::create());
    frames(2);
    director_->popToRootScene();
    frames(2);
    runEntry();
    EXPECT_EQ(menu->getLeftWidget()->getPositionX(), leftX);
    EXPECT_EQ(menu->getMenuWidget()->getPositionY(), menuY);
    EXPECT_EQ(top<InfoDialog>(), nullptr) << "no automatic gift check";
    // The single opening is the one from the first entry. An automatic check on the return would
    // make it two, even if its dialog had closed again by now.
    EXPECT_EQ(opened("dialog_daily_reward"), 1u);
}

TEST_F(MenuTest, TheLobbyNodeLivesUnderTheNewestMenu) {
    fortara::SmartfoxLayer* lobby = fortara::SmartfoxLayer::getInstance();
    ASSERT_NE(lobby, nullptr);
    MenuLayer* first = openMenu();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(lobby->getParent(), first);
    // There is one lobby node for all menus, so a second menu has to take it over from the first.
    MenuLayer* second = replaceMenu();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(lobby->getParent(), second);
    menuScene_ = nullptr;
    director_->replaceScene(engine::Scene::create());
    frames(3);
    // Detached without a clean-up and kept by its own reference.
    EXPECT_EQ(fortara::SmartfoxLayer::getInstance(), lobby);
}

TEST_F(MenuTest, TheBackKeyActsAsTheExitButton) {
    MenuLayer* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    runEntry();
    const std::size_t before = clicks();
    pressBack();
    run(0.5f);
    auto* exit = top<InfoDialog>();
    ASSERT_NE(exit, nullptr);
    // The key goes through the button's path, click included, and does not just open the dialog.
    EXPECT_EQ(clicks(), before + 1);
    EXPECT_EQ(opened("dialog_exit"), 1u);
    // Over the exit dialog the key is the dialog's: no second exit dialog.
    pressBack();
    run(0.5f);
    EXPECT_EQ(opened("dialog_exit"), 1u);
}

// ---- the stage button

class StageButtonTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        // A failed ASSERT in the base SetUp leaves only that function, so the derived one has to
        // look for it and stop before it writes saved items.
        if (HasFatalFailure()) {
            return;
        }
        // Each value of the run differs from what a new run holds: 3 against 0, 2 against 1, true
        // against false and 900 against 0. A reset that forgets one of them therefore shows up.
        // The stage is the one that both ways keep.
        qv::set<fortara::saved::Stage>(7);
        qv::set<fortara::saved::SuperPowerLevel>(3);
        qv::set<fortara::saved::BulletsInFlight>(2);
        qv::set<fortara::saved::Amphibious>(true);
        qv::set<fortara::saved::Score>(900);
    }

    // Gives null when the menu could not be opened, so callers assert on the result before they
    // use it.
    MenuLayer* enteredMenu() {
        MenuLayer* menu = openMenu();
        if (menu) {
            runEntry();
        }
        return menu;
    }

    // The slide out and the push.
    void runForward() { run(kSlideSeconds + 0.2f); }

    template <class T>
    T* runningLayer() const {
        // The screens put their layer under the same root tag, and the cast tells them apart. Null
        // means no running scene, no such child or a layer of another type, which lets a test ask
        // which screen was opened.
        engine::Scene* running = director_->getRunningScene();
        return running ? dynamic_cast<T*>(running->getChildByTag(MenuLayer::kRootTag)) : nullptr;
    }

    // Compares with the values written in SetUp. RunSaved is not among them, because each test
    // chooses it, and is checked by the caller.
    void expectRunUntouched() const {
        EXPECT_EQ(qv::get<fortara::saved::SuperPowerLevel>(), 3u);
        EXPECT_EQ(qv::get<fortara::saved::BulletsInFlight>(), 2u);
        EXPECT_TRUE(qv::get<fortara::saved::Amphibious>());
        EXPECT_EQ(qv::get<fortara::saved::Score>(), 900u);
    }

    void expectNewRun() const {
        EXPECT_EQ(qv::get<fortara::saved::SuperPowerLevel>(), 0u);
        EXPECT_EQ(qv::get<fortara::saved::BulletsInFlight>(), 1u);
        EXPECT_FALSE(qv::get<fortara::saved::Amphibious>());
        EXPECT_EQ(qv::get<fortara::saved::Score>(), 0u);
        EXPECT_FALSE(qv::get<fortara::saved::RunSaved>());
        EXPECT_EQ(qv::get<fortara::saved::Stage>(), 7u) << "the current stage is kept";
    }
};

TEST_F(StageButtonTest, OnlyAResumableRunThatIsNotOverAsksTheQuestion) {
    struct Case {
        bool resumable;
        std::uint64_t over;
        bool question;
    };
    // All four pairs of the two flags. Only a saved run that is not over gives the player
    // something to choose; the other three go straight to a new run.
    const Case cases[] = {{false, 0, false}, {false, 1, false}, {true, 1, false}, {true, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "item 22 " << c.resumable << ", item 17 " << c.over);
        qv::set<fortara::saved::RunSaved>(c.resumable);
        qv::set<fortara::saved::RunOver>(c.over);
        // Written again for each case: the case before may have reset it to 0, and the check for a
        // reset below would then pass without one.
        qv::set<fortara::saved::SuperPowerLevel>(3);
        events_.clear();
        MenuLayer* menu = enteredMenu();
        ASSERT_NE(menu, nullptr);
        menu->onStageClicked();
        run(0.5f);
        auto* question = top<InfoDialog>();
        EXPECT_EQ(question != nullptr, c.question);
        if (c.question) {
            EXPECT_EQ(question->getButtonCount(), 2);
            EXPECT_FALSE(menu->areWidgetsOut());
        } else {
            // With no question asked the slide starts at once and the run is already reset, before
            // the map is pushed.
            EXPECT_TRUE(menu->areWidgetsOut());
            EXPECT_EQ(qv::get<fortara::saved::SuperPowerLevel>(), 0u);
            runForward();
            EXPECT_NE(runningLayer<fortara::MapLayer>(), nullptr);
            EXPECT_EQ(opened("scene_map"), 1u);
        }
        menuScene_ = nullptr;
        director_->replaceScene(engine::Scene::create());
        frames(2);
    }
}

TEST_F(StageButtonTest, TheQuestionDismissedChangesNothing) {
    qv::set<fortara::saved::RunSaved>(true);
    MenuLayer* menu = enteredMenu();
    ASSERT_NE(menu, nullptr);
    menu->onStageClicked();
    run(0.5f);
    auto* question = top<InfoDialog>();
    ASSERT_NE(question, nullptr);
    // Stands for a tap beside the dialog, which closes it without choosing either button.
    question->onClickedOutside();
    run(1.f);
    EXPECT_EQ(topDialog(), nullptr);
    expectRunUntouched();
    EXPECT_TRUE(qv::get<fortara::saved::RunSaved>());
    EXPECT_FALSE(menu->areWidgetsOut());
    EXPECT_EQ(director_->getRunningScene(), menuScene_.get());
}

TEST_F(StageButtonTest, ResumeWritesNothingAndPushesTheBattleOnceTheQuestionHasHidden) {
    qv::set<fortara::saved::RunSaved>(true);
    MenuLayer* menu = enteredMenu();
    ASSERT_NE(menu, nullptr);
    menu->onStageClicked();
    run(0.5f);
    auto* question = top<InfoDialog>();
    ASSERT_NE(question, nullptr);
    // Slot 0 resumes the saved run and slot 1 starts a new one.
    fortara::MultilingualButton* resume = question->getSlotButton(0);
    ASSERT_NE(resume, nullptr);
    tapNode(resume);
    frames(1);
    EXPECT_FALSE(menu->areWidgetsOut()) << "the slide waits for the hide";
    run(0.5f);
    EXPECT_TRUE(menu->areWidgetsOut());
    runForward();
    auto* battle = runningLayer<fortara::GameLayer>();
    ASSERT_NE(battle, nullptr);
    ASSERT_NE(battle->getGameWidget(), nullptr);
    // The battle takes its level from the saved stage, which SetUp left at 7.
    EXPECT_EQ(battle->getGameWidget()->getLevelNo(), 7);
    EXPECT_EQ(battle->getGameMode(), fortara::GameMode::Campaign);
    EXPECT_EQ(opened("scene_game"), 1u);
    expectRunUntouched();
    EXPECT_TRUE(qv::get<fortara::saved::RunSaved>());
}

TEST_F(StageButtonTest, ANewRunResetsTheRunAndOpensTheMapAtTheCurrentStage) {
    qv::set<fortara::saved::RunSaved>(true);
    MenuLayer* menu = enteredMenu();
    ASSERT_NE(menu, nullptr);
    menu->onStageClicked();
    run(0.5f);
    auto* question = top<InfoDialog>();
    ASSERT_NE(question, nullptr);
    fortara::MultilingualButton* fresh = question->getSlotButton(1);
    ASSERT_NE(fresh, nullptr);
    tapNode(fresh);
    frames(1);
    // The slide runs while the question hides.
    EXPECT_TRUE(menu->areWidgetsOut());
    // One frame after the tap the new values are already written, so the reset waits for neither
    // the slide nor the map.
    expectNewRun();
    runForward();
    auto* map = runningLayer<fortara::MapLayer>();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getFocusLevel(), 7);
    EXPECT_EQ(opened("scene_map"), 1u);
}

TEST_F(StageButtonTest, PastTheLastStageBothWaysPlayStageOne) {
    // 251 is beyond the last stage. Neither way may pass it on as a level, and both fall back to
    // stage 1.
    qv::set<fortara::saved::Stage>(251);
    qv::set<fortara::saved::RunSaved>(true);
    MenuLayer* menu = enteredMenu();
    ASSERT_NE(menu, nullptr);
    menu->onStageClicked();
    run(0.5f);
    ASSERT_NE(top<InfoDialog>(), nullptr);
    tapNode(top<InfoDialog>()->getSlotButton(0));
    run(0.5f);
    runForward();
    auto* battle = runningLayer<fortara::GameLayer>();
    ASSERT_NE(battle, nullptr);
    EXPECT_EQ(battle->getGameWidget()->getLevelNo(), 1);

    menuScene_ = nullptr;
    director_->replaceScene(engine::Scene::create());
    frames(2);
    // Both items are set afresh, so the second half does not depend on what the battle left
    // behind. With no saved run the click leads to the map without a question.
    qv::set<fortara::saved::Stage>(251);
    qv::set<fortara::saved::RunSaved>(false);
    menu = enteredMenu();
    ASSERT_NE(menu, nullptr);
    menu->onStageClicked();
    runForward();
    auto* map = runningLayer<fortara::MapLayer>();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getFocusLevel(), 1) << "the first page";
}

TEST_F(StageButtonTest, ADoubleTapPushesOneScene) {
    qv::set<fortara::saved::RunSaved>(false);
    MenuLayer* menu = enteredMenu();
    ASSERT_NE(menu, nullptr);
    const std::size_t before = clicks();
    menu->onStageClicked();
    frames(3);
    menu->onStageClicked();  // during the slide-out: only the click
    runForward();
    // Both taps count as clicks, but the second one starts no further slide or push.
    EXPECT_EQ(clicks(), before + 2);
    EXPECT_EQ(opened("scene_map"), 1u);
    ASSERT_NE(runningLayer<fortara::MapLayer>(), nullptr);
    // One pop must bring the menu back. Had two maps been pushed, the second would still cover it.
    director_->popScene();
    frames(2);
    EXPECT_EQ(director_->getRunningScene(), menuScene_.get()) << "one screen over the menu";
}


// A layout whose members are missing or of another kind: every use of them is skipped.
TEST_F(StageButtonTest, MissingOrMistypedLayoutMembersAreSkipped) {
    auto* files = engine::FileUtils::getInstance();
    // Read before the edited copy's folder joins the search paths, so the edit starts from the
    // regular layout.
    nlohmann::json layout = nlohmann::json::parse(files->getStringFromFile(files->fullPathForFilename(MenuLayer::kLayoutFile)));
    ASSERT_TRUE(layout.is_object());
    // No left panel, logo or gift badge; the logo sprite given the right panel's name.
    std::function<void(nlohmann::json&)> edit = [&](nlohmann::json& node) {
        if (node.contains("member")) {
            const std::string name = node["member"]["name"];
            if (name == "widgetLeft" || name == "giftNotification" || name == "widgetRight") {
                // Only the binding to a member goes; the node itself stays in the tree. The right
                // panel loses its name too, so the renamed logo is the only node that claims it.
                node.erase("member");
            } else if (name == "spriteLogo") {
                node["member"]["name"] = "widgetRight";
            }
        }
        // For a node without children operator[] adds a null entry, over which the loop runs zero
        // times.
        for (auto& child : node["children"]) {
            edit(child);
        }
    };
    edit(layout["root"]);
    const std::string folder = files->getWritablePath() + "broken/";
    std::filesystem::create_directories(folder + "interfaces");
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the menu looks for it.
    std::ofstream(folder + MenuLayer::kLayoutFile) << layout.dump();
    files->addSearchPath(folder, true);

    // Has to be in place before the menu opens, as the error is logged while the layout is being
    // read.
    android::ScopedLogCapture log(false);
    giftInfo(86400);
    qv::set<fortara::saved::RunSaved>(false);
    MenuLayer* menu = enteredMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getLeftWidget(), nullptr);
    EXPECT_EQ(menu->getRightWidget(), nullptr);
    EXPECT_EQ(menu->getLogo(), nullptr);
    EXPECT_EQ(menu->getGiftNotification(), nullptr);
    // Absent members are passed over without a line. Only the sprite found where a widget is
    // expected is reported, and only once.
    const auto errors = log.entries(ANDROID_LOG_ERROR);
    EXPECT_EQ(std::count_if(errors.begin(), errors.end(),
                            [](const android::LogEntry& e) { return e.text.find("MenuLayer") != std::string::npos; }),
              1) << "one line for the member of another kind";

    run(0.5f);
    auto* gift = top<InfoDialog>();
    ASSERT_NE(gift, nullptr) << "the gift check runs without its badge";
    gift->giveCoinDailyGift();
    run(0.5f);
    const auto answer = fortara::SmartfoxLayer::getInstance()->getDailyGiftGetRewardCallback();
    ASSERT_TRUE(answer);
    // The claim's answer would hide the badge, which is null here, so this call must get by
    // without it.
    answer(true);
    menu->onDailyGiftClicked();
    run(0.5f);
    topDialog()->hide();
    run(0.5f);
    // The way forward must still reach the map although there are no side panels to slide out.
    menu->onStageClicked();
    runForward();
    EXPECT_NE(runningLayer<fortara::MapLayer>(), nullptr);
    fortara::SmartfoxLayer::getInstance()->setDailyGiftGetRewardCallback({});
}

}  // namespace
}  // namespace fortara_test
