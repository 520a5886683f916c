// The settings screen from its layout file over the main menu: the rows a fresh install shows,
// each row's taps and the items they write, writes by other screens, the delayed toggles, the
// social log-in and log-out, and the way back to the menu.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "constants/Controller.h"
#include "constants/Difficulty.h"
#include "fortara/scenes/SettingsFixture.h"
#include "managers/PopupManager.h"
#include "sprites/MultilingualButton.h"

namespace fortara_test {
namespace {

using fortara::Controller;
using fortara::Difficulty;
using fortara::SettingsLayer;
namespace saved = fortara::saved;

// Drives the settings screen by calling its handlers or activating its toggles, then compares what
// was saved with what the rows show. Saved items are read through qv, pictures by the name of
// their cached frame and words by their translation key, so a check does not depend on the
// language in use. Clicks and sounds are read from the fixture's records, which a test clears or
// counts from a starting value before it taps. Tests that open the screen several times set
// menuScene_ to null after each case, before the menu is opened again.
constexpr engine::Color3B kRed(255, 0, 0);
constexpr engine::Color3B kYellow(255, 255, 0);

// The text's colour carries an alpha value, which is dropped here so that it can be compared with
// the two constants above.
engine::Color3B colourOf(fortara::MultilingualText* text) {
    const engine::Color4B c = text->getTextColor();
    return engine::Color3B(c.r, c.g, c.b);
}

TEST_F(SettingsTest, NoSavedDataShowsTheDefaultRowsAndTheMenuOpensWithItsEvent) {
    SettingsLayer* layer = openSettings();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(opened("scene_setting"), 1u);
    struct Row {
        const char* name;
        std::string frame;
        std::string key;
    };
    const Row rows[] = {
        {"sound", toggleFrame(layer->getSoundMenu()), key(layer->getSoundStatus())},
        {"music", toggleFrame(layer->getMusicMenu()), key(layer->getMusicStatus())},
        {"language", frameOf(layer->getLanguageSprite()), key(layer->getLanguageText())},
        {"difficulty", frameOf(layer->getDifficultySprite()), key(layer->getDifficultyText())},
        {"controller", frameOf(layer->getControllerSprite()), key(layer->getControllerText())},
        {"tank colour", frameOf(layer->getTankSprite()), key(layer->getTankColorText())},
    };
    // Compared with the rows above by index, so both arrays must keep the same order and length.
    const Row expected[] = {
        {"sound", "check.png", "setting_on_key"},
        {"music", "check.png", "setting_on_key"},
        {"language", "en.png", "setting_english_key"},
        {"difficulty", "easy_star.png", "setting_easy_key"},
        {"controller", "btn_D_pad.png", "setting_control_dpad_key"},
        {"tank colour", "tank-gp01_1.png", "setting_red_key"},
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(rows[i].frame, expected[i].frame);
        EXPECT_EQ(rows[i].key, expected[i].key);
    }
    // The colours follow the value and not the row: yellow goes with the d-pad and red with the
    // joystick, while tank colour 0 is red and 1 is yellow.
    EXPECT_EQ(colourOf(layer->getControllerText()), kYellow);
    EXPECT_EQ(colourOf(layer->getTankColorText()), kRed);
    EXPECT_EQ(key(layer->getLoginText()), "button_login_key");
    ASSERT_NE(layer->getThemeNode(), nullptr);
    EXPECT_FALSE(layer->getThemeNode()->isVisible());
}

TEST_F(SettingsTest, LanguageTapsWalkTheSevenLanguagesAndTranslateTheMenuBelow) {
    SettingsLayer* layer = openSettings();
    ASSERT_NE(layer, nullptr);
    // A translated button of the menu below.
    fortara::MultilingualButton* below = nullptr;
    // Walks the menu's node tree with a stack of its own and stops at the first translated button
    // that has a non-empty key. An untranslated button would keep its title and prove nothing.
    std::vector<engine::Node*> pending{menu()};
    while (!pending.empty() && !below) {
        engine::Node* node = pending.back();
        pending.pop_back();
        auto* text = dynamic_cast<fortara::MultilingualButton*>(node);
        if (text && text->getKey() && !text->getKey()->empty()) {
            below = text;
        }
        for (engine::Node* child : node->getChildren()) {
            pending.push_back(child);
        }
    }
    ASSERT_NE(below, nullptr);
    // Taken before the first tap, while the language is still English, so that the title can be
    // compared again after the seventh tap has come back round to English.
    const std::string englishBelow = below->getTitleText();
    struct Step {
        const char* code;
        const char* flag;
        const char* key;
    };
    // The order is the order of the taps. A fresh install starts at English, so the first tap
    // gives Portuguese and English comes last.
    const Step steps[] = {
        {"pt", "pt.png", "setting_portugal_key"}, {"ru", "ru.png", "setting_russian_key"},
        {"es", "es.png", "setting_spanish_key"},  {"th", "th.png", "setting_thai_key"},
        {"tr", "tr.png", "setting_turkish_key"},  {"vi", "vi.png", "setting_vietnamese_key"},
        {"en", "en.png", "setting_english_key"},
    };
    auto& switcher = fortara::LanguageSwitcher::getInstance();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.code);
        layer->onLanguageClicked();
        EXPECT_EQ(qv::get<saved::LanguageCode>(), step.code);
        EXPECT_EQ(frameOf(layer->getLanguageSprite()), step.flag);
        EXPECT_EQ(key(layer->getLanguageText()), step.key);
        // Asks the switcher for the same key in the new language, which shows that the menu under
        // the settings was translated at once and not when it is next entered.
        EXPECT_EQ(below->getTitleText(), switcher.getText(*below->getKey()));
    }
    EXPECT_EQ(below->getTitleText(), englishBelow);
}

TEST_F(SettingsTest, AStoredLanguageOutsideTheListLeavesTheRowAndTheNextTapIsEnglish) {
    SettingsLayer* layer = openSettings();
    ASSERT_NE(layer, nullptr);
    fortara::LanguageSwitcher::getInstance().changeLanguage(fortara::LanguageSwitcher::Unknown);
    // The row has no picture for this language and keeps the flag it had.
    EXPECT_EQ(frameOf(layer->getLanguageSprite()), "en.png");
    layer->onLanguageClicked();
    // Shows where the step starts from. Had it started from the English flag still on screen, the
    // tap would have given "pt".
    EXPECT_EQ(qv::get<saved::LanguageCode>(), "en");
}

TEST_F(SettingsTest, DifficultyControllerAndTankTapsStepTheirItemsWithTheirEvents) {
    SettingsLayer* layer = openSettings();
    ASSERT_NE(layer, nullptr);
    // Drops the events from opening the menu and the settings, so the list compared below holds
    // just the clicks made here.
    events_.clear();
    const std::size_t clicksBefore = clicks();
    // Three taps go once round: Easy to Medium, Medium to Hard, Hard back to Easy. The events
    // below name the value each tap arrives at, so Medium comes first.
    for (int i = 0; i < 3; ++i) {
        layer->onDifficultyClicked();
    }
    EXPECT_EQ(qv::get<saved::ChosenDifficulty>(), Difficulty::Easy);
    for (int i = 0; i < 2; ++i) {
        layer->onControllerClicked();
    }
    EXPECT_EQ(qv::get<saved::ChosenController>(), Controller::DPad);
    EXPECT_EQ(settingClicks(), (std::vector<std::string>{"Difficulty Medium button", "Difficulty Hard button",
                                                         "Difficulty Easy button", "Joystick Joystick",
                                                         "Joystick DPad"}));
    // The click count runs on from the opening, so the difference is taken: three difficulty taps
    // and two controller taps make 5. The tank taps come after this check and are not part of it.
    EXPECT_EQ(clicks() - clicksBefore, 5u);

    // With two colours, one tap gives index 1 and the next returns to 0. The picture, word and
    // word colour must change along with the index.
    layer->onTankButtonClicked();
    EXPECT_EQ(qv::get<saved::TankColorIndex>(), 1);
    EXPECT_EQ(frameOf(layer->getTankSprite()), "tank-yp01_1.png");
    EXPECT_EQ(key(layer->getTankColorText()), "setting_yellow_key");
    EXPECT_EQ(colourOf(layer->getTankColorText()), kYellow);
    layer->onTankButtonClicked();
    EXPECT_EQ(qv::get<saved::TankColorIndex>(), 0);
    EXPECT_EQ(key(layer->getTankColorText()), "setting_red_key");
}

TEST_F(SettingsTest, StoredValuesOutsideTheirRangesShowAndStepSafely) {
    // The store function runs before the screen opens, so the rows are first drawn from the odd
    // value. The check function then gets the open screen.
    struct Case {
        const char* name;
        std::function<void()> store;
        std::function<void(SettingsLayer*)> check;
    };
    const Case cases[] = {
        {"difficulty 5: hard, then 0",
         [] { qv::set<saved::ChosenDifficulty>(static_cast<Difficulty>(5)); },
         [this](SettingsLayer* layer) {
             // 5 is shown as the last difficulty, and the step from it wraps round to the first
             // one.
             EXPECT_EQ(key(layer->getDifficultyText()), "setting_hard_key");
             EXPECT_EQ(frameOf(layer->getDifficultySprite()), "hard_star.png");
             layer->onDifficultyClicked();
             EXPECT_EQ(qv::get<saved::ChosenDifficulty>(), Difficulty::Easy);
         }},
        {"controller 9: d-pad, then 0",
         [] { qv::set<saved::ChosenController>(static_cast<Controller>(9)); },
         [this](SettingsLayer* layer) {
             // 9 is shown as the d-pad, and the next tap gives the joystick, as it would from a
             // stored d-pad.
             EXPECT_EQ(key(layer->getControllerText()), "setting_control_dpad_key");
             layer->onControllerClicked();
             EXPECT_EQ(qv::get<saved::ChosenController>(), Controller::Joystick);
         }},
        {"tank colour 7 (edited file): colour 0, then 1",
         [] { qv::set<saved::TankColorIndex>(7); },
         [this](SettingsLayer* layer) {
             // Here 7 counts as colour 0 both for the picture and for the step, so one tap leads
             // to 1. This differs from difficulty 5, which steps to 0.
             EXPECT_EQ(frameOf(layer->getTankSprite()), "tank-gp01_1.png");
             EXPECT_EQ(key(layer->getTankColorText()), "setting_red_key");
             layer->onTankButtonClicked();
             EXPECT_EQ(qv::get<saved::TankColorIndex>(), 1);
         }},
        {"tank colour -1: colour 0",
         [] { qv::set<saved::TankColorIndex>(-1); },
         [this](SettingsLayer* layer) { EXPECT_EQ(key(layer->getTankColorText()), "setting_red_key"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.store();
        SettingsLayer* layer = openSettings();
        ASSERT_NE(layer, nullptr);
        c.check(layer);
        menuScene_ = nullptr;
    }
}

TEST_F(SettingsTest, WritesByOtherScreensRedrawTheRowsUntilTheScreenHasGone) {
    SettingsLayer* layer = openSettings();
    ASSERT_NE(layer, nullptr);
    // The stage-start dialog's difficulty switch writes the same item.
    qv::set<saved::ChosenDifficulty>(Difficulty::Hard);
    // No frame is run between the write and this check, so the row must be redrawn inside the
    // write itself.
    EXPECT_EQ(key(layer->getDifficultyText()), "setting_hard_key");
    qv::set<saved::ChosenController>(Controller::Joystick);
    EXPECT_EQ(key(layer->getControllerText()), "setting_control_joystick_key");
    EXPECT_EQ(colourOf(layer->getControllerText()), kRed);
    qv::set<saved::SoundOn>(false);
    EXPECT_EQ(key(layer->getSoundStatus()), "setting_off_key");
    qv::set<saved::TankColorIndex>(1);
    EXPECT_EQ(key(layer->getTankColorText()), "setting_yellow_key");

    layer->onHomeClicked();
    run(kEntrySeconds + 0.2f);
    // The writes below mean something only once the settings have really been left, so the test
    // stops here if they are still running.
    ASSERT_EQ(director_->getRunningScene(), menuScene_.get());
    // The popped layer is gone: a write must reach nothing of it.
    qv::set<saved::ChosenDifficulty>(Difficulty::Medium);
    // Sound was set to false above, so this is a real change of an item that a row was following.
    // No expectation comes after these writes: the test passes if they return without reaching the
    // old layer.
    qv::set<saved::SoundOn>(true);
    qv::set<saved::LanguageCode>("en");
}

TEST_F(SettingsTest, TogglesFlipTheirItemOneActionStepAfterTheTapAndLeaveTheMusicPlaying) {
    SettingsLayer* layer = openSettings();
    ASSERT_NE(layer, nullptr);
    struct Case {
        const char* name;
        engine::Menu* menu;
        fortara::MultilingualText* status;
        std::function<bool()> item;
    };
    const Case cases[] = {
        {"music", layer->getMusicMenu(), layer->getMusicStatus(), [] { return qv::get<saved::MusicOn>(); }},
        {"sound", layer->getSoundMenu(), layer->getSoundStatus(), [] { return qv::get<saved::SoundOn>(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::MenuItemToggle* toggle = toggleIn(c.menu);
        ASSERT_NE(toggle, nullptr);
        // Cleared for each case, so that the list checked below holds the sounds of the first tap
        // alone.
        audio_.clear();
        toggle->activate();
        // At the tap just the picture changes. The item and its word still have the old value
        // until the next frame runs the delayed action.
        EXPECT_EQ(toggleFrame(c.menu), "uncheck.png") << "the toggle moves at the tap";
        EXPECT_TRUE(c.item()) << "not inside the tap";
        EXPECT_EQ(key(c.status), "setting_on_key");
        frames(1);
        EXPECT_FALSE(c.item());
        EXPECT_EQ(key(c.status), "setting_off_key");
        // The whole list is compared, so a call that stopped or paused the music would show up
        // here as an extra entry.
        EXPECT_EQ(audio_, (Calls{"effect 8"})) << "the playing music and effects go on";
        // A second tap must bring back the item, the word and the picture together, which also
        // leaves the item on again.
        toggle->activate();
        frames(1);
        EXPECT_TRUE(c.item());
        EXPECT_EQ(key(c.status), "setting_on_key");
        EXPECT_EQ(toggleFrame(c.menu), "check.png");
    }
}

TEST_F(SettingsTest, LogInAnswersAndLogOut) {
    // With leaveFirst the screen is popped before the answer comes. Its button is null because no
    // log-in row is left to read.
    struct Case {
        const char* name;
        const char* outcome;
        bool leaveFirst;
        const char* popup;
        const char* button;
    };
    const Case cases[] = {
        {"success", "onSuccess", false, "info_dialog_login_success_key", "button_logout_key"},
        {"failure", "onFailure", false, "info_dialog_login_failed_key", "button_login_key"},
        {"cancel", "onCancel", false, "info_dialog_login_failed_key", "button_login_key"},
        // The back key works under the cover: the answer finds the screen gone.
        {"screen left before the answer", "onSuccess", true, "info_dialog_login_success_key", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Must come before the screen opens: the row and the click handler have to find nobody
        // logged in, or the click would log out and no answer would be awaited.
        loggedIn(false);
        SettingsLayer* layer = openSettings();
        ASSERT_NE(layer, nullptr);
        layer->onFacebookClicked();
        EXPECT_TRUE(covered());
        if (c.leaveFirst) {
            // Leaves while the log-in cover is still up, with the answer outstanding.
            pressBack();
            run(kEntrySeconds + 0.2f);
            ASSERT_EQ(director_->getRunningScene(), menuScene_.get());
            // The popped layer must not be used again. Null also makes the button check below skip
            // this case.
            layer = nullptr;
        }
        // The state has to match the outcome before the answer is delivered: true for onSuccess,
        // false for onFailure and onCancel.
        loggedIn(std::string(c.outcome) == "onSuccess");
        answerLogIn(c.outcome);
        frames(3);
        EXPECT_FALSE(covered());
        // Found through the popup manager and not through the screen, so it can also be read in
        // the case where the settings have gone.
        fortara::MultilingualText* popup = fortara::PopupManager::getInstance().getPopupText(SettingsLayer::kLoginPopupTag);
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(key(popup), c.popup);
        if (layer) {
            EXPECT_EQ(key(layer->getLoginText()), c.button);
        }
        menuScene_ = nullptr;
    }

    loggedIn(true);
    SettingsLayer* layer = openSettings();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(key(layer->getLoginText()), "button_logout_key");
    // Kept to compare with after the log-out. The same pointer then means that logging out put up
    // no popup of its own.
    fortara::MultilingualText* before = fortara::PopupManager::getInstance().getPopupText(SettingsLayer::kLoginPopupTag);
    // The Java part's session ends with its log-out.
    auto session = std::make_shared<bool>(true);
    // Both answers share one flag: the log-out clears it and the log-in question reads it. The row
    // can change to log-in only if the Java side is asked again after the log-out. Each lambda
    // holds a shared pointer, so the flag lives as long as the answers do.
    javaSide().answer("Facebook_isLoggedIn", [session](const std::string&) { return *session ? "true" : "false"; });
    javaSide().answer("Facebook_logOut", [session](const std::string&) {
        *session = false;
        return "";
    });
    layer->onFacebookClicked();
    EXPECT_EQ(javaSide().sent("Facebook_logOut").size(), 1u);
    // Read straight after the click with no frame run, since a log-out waits for no answer and
    // needs no cover.
    EXPECT_EQ(key(layer->getLoginText()), "button_login_key");
    EXPECT_FALSE(covered());
    EXPECT_EQ(fortara::PopupManager::getInstance().getPopupText(SettingsLayer::kLoginPopupTag), before);
}

TEST_F(SettingsTest, HomeAndBackDoNothingWhileTheGateOpensAndLeaveOnceItIsOpen) {
    const std::pair<const char*, std::function<void(SettingsLayer*)>> ways[] = {
        {"home", [](SettingsLayer* layer) { layer->onHomeClicked(); }},
        {"back key", [this](SettingsLayer*) { pressBack(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.first);
        // False leaves out the time in which the gate opens, so the screen comes back entered but
        // with its gate not yet open.
        SettingsLayer* layer = openSettings(false);
        ASSERT_NE(layer, nullptr);
        run(fortara::SettingsLayer::kSlideSeconds + 0.1f);  // the gate is opening now
        // Were the gate open already, the first press would rightly leave and the case would test
        // nothing.
        ASSERT_NE(layer->getGateLayer()->getGateState(), fortara::GateLayer::Open);
        way.second(layer);
        // Long enough for the gate to finish opening. A press that had been remembered and carried
        // out late would also show here, as the screen would no longer be running.
        run(1.5f);
        ASSERT_EQ(settings(), layer) << "still here";
        EXPECT_EQ(layer->getGateLayer()->getGateState(), fortara::GateLayer::Open);
        // The same action again, now with the gate open, must lead back to the menu.
        way.second(layer);
        run(kEntrySeconds + 0.2f);
        EXPECT_EQ(director_->getRunningScene(), menuScene_.get());
        menuScene_ = nullptr;
    }
}

// A file whose members are missing or of other kinds: the screen builds, every handler runs.
TEST_F(SettingsTest, ALayoutWithMembersMissingOrOfOtherKindsStillRuns) {
    auto* files = engine::FileUtils::getInstance();
    // Starts from the real layout file and changes it in memory, so the rest of the screen stays
    // as it is in normal use.
    nlohmann::json layout =
        nlohmann::json::parse(files->getStringFromFile(files->fullPathForFilename(SettingsLayer::kLayoutFile)));
    ASSERT_TRUE(layout.is_object());
    // No gate, flag or log-in text; the sound word's node under the sound menu's name.
    std::function<void(nlohmann::json&)> edit = [&](nlohmann::json& node) {
        if (node.contains("member")) {
            const std::string name = node["member"]["name"];
            if (name == "layerGate" || name == "sprLang" || name == "textLogin" || name == "menuSound") {
                // Removes just the binding to the member. The node itself stays in the layout, but
                // the screen gets no pointer to it.
                node.erase("member");
            } else if (name == "soundStatus") {
                // One rename gives two faults: the sound word loses its own member, and the sound
                // menu is offered a text node where a menu is expected. Both getters must then
                // return null.
                node["member"]["name"] = "menuSound";
            }
        }
        // On a node without children the [] operator adds a null entry, and looping over null does
        // nothing, so leaves end the recursion.
        for (auto& child : node["children"]) {
            edit(child);
        }
    };
    edit(layout["root"]);
    const std::string folder = files->getWritablePath() + "broken/";
    std::filesystem::create_directories(folder);
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the menu opens.
    std::ofstream(folder + SettingsLayer::kLayoutFile) << layout.dump();
    files->addSearchPath(folder, true);
    // The layout's path was looked up above. Without the purge that cached result could still lead
    // to the unedited file.
    files->purgeCachedEntries();

    openMenu();
    runEntry();
    menu()->onSettingClicked();
    run(kSlideSeconds + kEntrySeconds);
    SettingsLayer* layer = settings();
    ASSERT_NE(layer, nullptr);
    // These nulls show that the edited layout was the one loaded. Otherwise the handler calls
    // below would run on a complete screen.
    EXPECT_EQ(layer->getGateLayer(), nullptr);
    EXPECT_EQ(layer->getLanguageSprite(), nullptr);
    EXPECT_EQ(layer->getLoginText(), nullptr);
    EXPECT_EQ(layer->getSoundMenu(), nullptr);
    EXPECT_EQ(layer->getSoundStatus(), nullptr);
    layer->onLanguageClicked();
    layer->onDifficultyClicked();
    layer->onControllerClicked();
    layer->onTankButtonClicked();
    layer->onFacebookClicked();
    // The log-in row is missing, but the click must still have sent a request, and its answer must
    // be handled and the cover taken away.
    answerLogIn("onFailure");
    layer->onSoundClicked(nullptr);
    layer->onMusicClicked(nullptr);
    // Gives the delayed toggle writes and the log-in answer time to run before the items are read.
    frames(3);
    // Each item still moved one step from its fresh value without its full row: English to
    // Portuguese, Easy to Medium, sound on to off.
    EXPECT_EQ(qv::get<saved::LanguageCode>(), "pt");
    EXPECT_EQ(qv::get<saved::ChosenDifficulty>(), Difficulty::Medium);
    EXPECT_FALSE(qv::get<saved::SoundOn>());
    EXPECT_FALSE(covered());
    layer->onHomeClicked();  // no gate: it leaves all the same
    run(1.f);
    EXPECT_EQ(director_->getRunningScene(), menuScene_.get());
}

}  // namespace
}  // namespace fortara_test
