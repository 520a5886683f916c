// The pause panel read from its layout file with the build's sheets and string tables: its
// switches over a recording audio service, its taps' analytics and actions, the saved run of
// back-to-menu, leaving, and the instant-app edition's download offer.
#include "scenes/PauseLayer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/director/Director.h"
#include "engine/layout/LayoutReader.h"
#include "engine/layout/NodeLoaderLibrary.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/PackedTexture.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "fixtures/screens/ScreenFixture.h"
#include "fortara/BuildSettings.h"
#include "fortara/scenes/ScreenFixture.h"
#include "managers/LanguageSwitcher.h"
#include "online/DataManager.h"
#include "services/AnalyticsKeys.h"
#include "services/Bundle.h"
#include "services/NullAds.h"
#include "services/ServiceLocator.h"
#include "sprites/MultilingualText.h"

namespace fortara_test {
namespace {

using fortara::PauseLayer;

// Loads the real sheets and string tables, and puts recorders in place of the audio, analytics and
// ad services. The tests compare the recorders' lists, so the order of the calls is checked along
// with the calls themselves.
class PauseLayerTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        auto* files = engine::FileUtils::getInstance();
        // Saved before the root is changed and before a sheet can fail to load, so TearDown has
        // the right value even when SetUp stops early.
        previousRoot_ = files->getDefaultResourceRootPath();
        files->setDefaultResourceRootPath(FORTARA_TEST_RESOURCES);
        files->setSearchPaths({"fonts", "configs"});
        files->setSearchResolutionsOrder({"iphone"});
        namespace s = fortara::settings;
        const std::uint32_t key[] = {static_cast<std::uint32_t>(s::FORTARA_TEXTURE_KEY_0),
                                     static_cast<std::uint32_t>(s::FORTARA_TEXTURE_KEY_1),
                                     static_cast<std::uint32_t>(s::FORTARA_TEXTURE_KEY_2),
                                     static_cast<std::uint32_t>(s::FORTARA_TEXTURE_KEY_3)};
        // The key parts are set before the sheets below are read, which are packed textures.
        for (int part = 0; part < 4; ++part) {
            engine::PackedTexture::setKeyPart(part, key[part]);
        }
        for (const char* sheet : {"button-sheet", "dialog-sheet"}) {
            // A sheet that does not load is a fatal failure, so the test's body is skipped;
            // TearDown still runs.
            ASSERT_TRUE(engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(
                std::string(sheet) + ".plist", std::string(sheet) + ".pvr.ccz"))
                << sheet;
        }
        auto& switcher = fortara::LanguageSwitcher::getInstance();
        switcher.initialize();
        // Captions are compared with the string tables, so the language is fixed rather than taken
        // from the environment.
        switcher.changeLanguage(fortara::LanguageSwitcher::English);
        // The recorders write into the fixture's own members. TearDown therefore removes the
        // services before those members are destroyed.
        fortara::ServiceLocator::registerAudio(std::make_unique<RecordingAudio>(audio_));
        fortara::ServiceLocator::registerAnalytics(std::make_unique<RecordingAnalytics>(clicks_));
        fortara::ServiceLocator::registerAds(std::make_unique<RecordingAds>(hiddenAds_));
        setMode(fortara::GameMode::Campaign);
    }
    // Undoes SetUp's global changes, because the services, caches, paths and mode are shared with
    // the tests that follow. The base class comes last, as it was set up first and its director is
    // still used here.
    void TearDown() override {
        fortara::ServiceLocator::deregisterAds();
        fortara::ServiceLocator::deregisterAnalytics();
        fortara::ServiceLocator::deregisterAudio();
        setMode(fortara::GameMode::Campaign);
        engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
        director_->getTextureCache()->removeAllTextures();
        engine::PackedTexture::clearKey();
        auto* files = engine::FileUtils::getInstance();
        files->setSearchPaths({});
        files->setSearchResolutionsOrder({});
        files->setDefaultResourceRootPath(previousRoot_);
        // Comes after the paths are restored, so that file locations found under the test's root
        // are not reused by a later test.
        files->purgeCachedEntries();
        ScreenTest::TearDown();
    }

    static void setMode(fortara::GameMode mode) { fortara::DataManager::getInstance().getGameInfo()->mode = mode; }
    // The answer has to be in place before the panel is made, so tests call this ahead of
    // showPanel.
    static void useInstantApp(bool instant) { javaSide().answer("Utils_isInstantApp", instant ? "true" : "false"); }

    // A panel from the layout file, shown alone in a running scene.
    PauseLayer* showPanel() {
        // Returns null without showing anything when the layout cannot be loaded, so each caller
        // that uses the panel asserts on it.
        PauseLayer* panel = PauseLayer::node();
        if (panel) {
            show(panel);
        }
        return panel;
    }

    // The sheet frames a switch shows, normal and pressed, by name ("" for none of the sheet's).
    static std::pair<std::string, std::string> shown(engine::ui::Button* button) {
        return {nameOf(button->getRendererNormal()->getSpriteFrame()),
                nameOf(button->getRendererClicked()->getSpriteFrame())};
    }
    // Names a frame by comparing it with the eight known ones. A null frame, or one that matches
    // none of them, gives the empty string.
    static std::string nameOf(engine::SpriteFrame* frame) {
        for (const char* name : {"btn-sound-on-1.png", "btn-sound-on-2.png", "btn-sound-off-1.png", "btn-sound-off-2.png",
                                 "btn-music-on-1.png", "btn-music-on-2.png", "btn-music-off-1.png",
                                 "btn-music-off-2.png"}) {
            engine::SpriteFrame* cached = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
            // Compares texture and rectangle instead of pointers, so a button holding its own
            // frame object for the same image still matches.
            if (frame && cached && frame->getTexture() == cached->getTexture() && frame->getRect() == cached->getRect()) {
                return name;
            }
        }
        return "";
    }

    // A tap at the centre of a node, in the window.
    void tapNode(engine::Node* node) {
        // The middle is taken in the node's own space and converted, so a 150 x 32 button is
        // touched at its (75, 16) wherever its parents have put it.
        const engine::Size size = node->getContentSize();
        tap(node->convertToWorldSpace(engine::Vec2(size.width / 2.f, size.height / 2.f)));
    }

    std::vector<std::string> installRequests() const { return javaSide().sent("Utils_showInstallPrompt"); }

    Calls audio_;
    Calls clicks_;
    // The arguments of the ad-hiding calls, in call order.
    std::vector<int> hiddenAds_;
    std::string previousRoot_;
};

// ---- the switches

TEST_F(PauseLayerTest, DefaultSettingsShowBothSwitchesOn) {
    PauseLayer* panel = showPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->getSoundButton(), nullptr);
    ASSERT_NE(panel->getMusicButton(), nullptr);
    EXPECT_EQ(shown(panel->getSoundButton()), std::make_pair(std::string("btn-sound-on-1.png"), std::string("btn-sound-on-2.png")));
    EXPECT_EQ(shown(panel->getMusicButton()), std::make_pair(std::string("btn-music-on-1.png"), std::string("btn-music-on-2.png")));
}

// The settings are written before the panel exists, so it has to read them while loading; no
// switch is tapped.
TEST_F(PauseLayerTest, SavedOffSettingsShowTheOffImagesWhenRead) {
    qv::set<fortara::saved::SoundOn>(false);
    qv::set<fortara::saved::MusicOn>(false);
    PauseLayer* panel = showPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(shown(panel->getSoundButton()).first, "btn-sound-off-1.png");
    EXPECT_EQ(shown(panel->getMusicButton()).first, "btn-music-off-1.png");
}

// Switches each setting off with a tap and on again by calling the handler, checking the saved
// value, the sounds, the event and the image after each step.
TEST_F(PauseLayerTest, EachSwitchTapFlipsItsSettingReportsTheNewStateAndRedrawsOnTheNextFrame) {
    const struct {
        const char* what;
        void (PauseLayer::*tapSwitch)();
        engine::ui::Button* (PauseLayer::*button)() const;
        // Lambdas without captures convert to plain function pointers, which lets one table hold
        // the readers of two different settings.
        bool (*saved)();
        const char* onFrame;
        const char* offFrame;
        const char* offEffect;  // what the audio service does on switching off
        // Null for sound: switching it on has no effect of its own beyond the click.
        const char* onEffect;
        const char* offEvent;
        const char* onEvent;
    } cases[] = {
        {"sound", &PauseLayer::onSoundClicked, &PauseLayer::getSoundButton, [] { return qv::get<fortara::saved::SoundOn>(); },
         "btn-sound-on-1.png", "btn-sound-off-1.png", "stop effects", nullptr, "scene_pause / Sound OFF button",
         "scene_pause / Sound ON button"},
        {"music", &PauseLayer::onMusicClicked, &PauseLayer::getMusicButton, [] { return qv::get<fortara::saved::MusicOn>(); },
         "btn-music-on-1.png", "btn-music-off-1.png", "music paused", "music resumed", "scene_pause / Music OFF button",
         "scene_pause / Music ON button"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PauseLayer* panel = showPanel();
        ASSERT_NE(panel, nullptr);
        engine::ui::Button* button = (panel->*c.button)();
        audio_.clear();
        clicks_.clear();

        tapNode(button);
        EXPECT_FALSE(c.saved());
        // The click must come first. If the effects were stopped before it, a player switching the
        // sound off would not hear the tap.
        EXPECT_EQ(audio_, (Calls{"effect 8", c.offEffect})) << "the click before the switch";
        EXPECT_EQ(clicks_, Calls{c.offEvent});
        // The image still shows the old state here although the setting is already saved, and only
        // the next frame changes it.
        EXPECT_EQ(shown(button).first, c.onFrame) << "not in the tap's frame";
        frame();
        EXPECT_EQ(shown(button).first, c.offFrame);

        // The events are not cleared along with the sounds, so the check of the ON event below
        // looks at the last one only.
        audio_.clear();
        (panel->*c.tapSwitch)();
        EXPECT_TRUE(c.saved());
        // Builds the list for switching on: the click alone for sound, the click and then "music
        // resumed" for music.
        Calls expected{"effect 8"};
        if (c.onEffect) {
            expected.push_back(c.onEffect);
        }
        EXPECT_EQ(audio_, expected);
        EXPECT_EQ(clicks_.back(), c.onEvent);
        frame();
        EXPECT_EQ(shown(button).first, c.onFrame);
    }
}

// ---- play, back to the menu, auto

TEST_F(PauseLayerTest, PlayRunsItsActionOncePerTapAfterTheClickAndEvent) {
    PauseLayer* panel = showPanel();
    ASSERT_NE(panel, nullptr);
    int plays = 0;
    panel->setPlayClickedCallback([&] {
        ++plays;
        EXPECT_EQ(clicks_.back(), "scene_pause / Player button");
    });
    panel->onPlayClicked();
    panel->onPlayClicked();
    EXPECT_EQ(plays, 2);
    EXPECT_EQ(audio_, (Calls{"effect 8", "effect 8"}));
}

// The action reads the saved flag while it runs, which shows that the save comes before the action
// and not merely before the tap ends.
TEST_F(PauseLayerTest, BackToTheMenuSavesTheRunOnlyOutsideOnlineMatches) {
    const struct {
        fortara::GameMode mode;
        bool runSaved;
    } cases[] = {
        {fortara::GameMode::Campaign, true},
        {fortara::GameMode::Companion, false},  // an online match leaves no campaign run to resume
        {fortara::GameMode::PvP, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        // Cleared for each case, because the campaign case leaves it set and the online ones
        // expect it unset.
        qv::set<fortara::saved::RunSaved>(false);
        setMode(c.mode);
        PauseLayer* panel = showPanel();
        ASSERT_NE(panel, nullptr);
        int runs = 0;
        // Starts as the opposite of what is expected, so an action that never runs cannot pass by
        // leaving the right value behind.
        bool seen = !c.runSaved;
        panel->setBackMenuClickedCallback([&] {
            ++runs;
            seen = qv::get<fortara::saved::RunSaved>();
        });
        clicks_.clear();
        tapNode(panel->getBackMenuButton());
        EXPECT_EQ(runs, 1) << "the host's action runs in every mode";
        EXPECT_EQ(seen, c.runSaved) << "what the host's action reads";
        EXPECT_EQ(clicks_, Calls{"scene_pause / Menu button"});
    }
}

// Covers an action that was never set, for play, and one set to an empty function, for the menu.
// Calling an empty std::function throws, so the panel has to check before it calls. The run is
// saved even so.
TEST_F(PauseLayerTest, TapsWithoutActionsRunOnlyThePanelsOwnSteps) {
    PauseLayer* panel = showPanel();
    ASSERT_NE(panel, nullptr);
    panel->onPlayClicked();
    panel->setBackMenuClickedCallback({});
    panel->onBackMenuClicked();
    EXPECT_TRUE(qv::get<fortara::saved::RunSaved>());
    EXPECT_EQ(clicks_, (Calls{"scene_pause / Player button", "scene_pause / Menu button"}));
}

// Replacing the stored function destroys it together with its captures. Were the panel running the
// stored one directly, the read of marker after the replacement would use a destroyed capture.
TEST_F(PauseLayerTest, AnActionMayReplaceItselfWhileItRuns) {
    PauseLayer* panel = showPanel();
    ASSERT_NE(panel, nullptr);
    auto marker = std::make_shared<int>(7);
    int seen = 0;
    panel->setPlayClickedCallback([panel, marker, &seen] {
        panel->setPlayClickedCallback({});
        seen = *marker;  // still alive: the panel ran a copy
    });
    panel->onPlayClicked();
    EXPECT_EQ(seen, 7);
}

// The button exists in the layout, but a tap gives no click, no event and no saved change, even
// after another frame.
TEST_F(PauseLayerTest, TheAutoButtonChangesNothingAndSendsNothing) {
    PauseLayer* panel = showPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->getAutoButton(), nullptr);
    audio_.clear();
    tapNode(panel->getAutoButton());
    frame();
    EXPECT_TRUE(audio_.empty());
    EXPECT_TRUE(clicks_.empty());
    EXPECT_TRUE(qv::get<fortara::saved::SoundOn>());
    EXPECT_TRUE(qv::get<fortara::saved::MusicOn>());
    EXPECT_FALSE(qv::get<fortara::saved::RunSaved>());
}

// ---- leaving

TEST_F(PauseLayerTest, LeavingAsksForTheMusicWhichStaysOffWhenSwitchedOff) {
    for (const bool musicOn : {true, false}) {
        SCOPED_TRACE(musicOn);
        qv::set<fortara::saved::MusicOn>(musicOn);
        showPanel();
        // Cleared once the panel is up, so the lists hold only what leaving it adds.
        audio_.clear();
        hiddenAds_.clear();
        show(fortara::SceneBase::create());  // replaces the panel's scene
        frame();
        EXPECT_EQ(audio_, Calls{musicOn ? "music resumed" : "music left off"});
        EXPECT_EQ(hiddenAds_, std::vector<int>{6}) << "when the exit transition starts";
    }
}

// ---- the instant-app edition

TEST_F(PauseLayerTest, InstantAppShowsTheOfferAfterTheDelayAndNeverTheMenuButton) {
    useInstantApp(true);
    PauseLayer* panel = showPanel();
    ASSERT_NE(panel, nullptr);
    engine::ui::Button* download = panel->getDownloadButton();
    ASSERT_NE(download, nullptr);
    EXPECT_EQ(download->getTitleText(), fortara::LanguageSwitcher::getInstance().getText("button_download_key"));
    EXPECT_TRUE(download->isScale9Enabled());
    EXPECT_EQ(download->getContentSize(), engine::Size(150.f, 32.f));
    // The caption is drawn at 180 of 255, so it is partly see-through.
    EXPECT_EQ(download->getTitleRenderer()->getOpacity(), 180);

    auto offerShown = [&] {
        return panel->getInvitationText()->isVisible() && download->isVisible() && panel->getMenuNode()->isVisible();
    };
    // Kept apart from offerShown, whose negation would also hold with one or two of the three
    // parts showing. Before the delay none of them may.
    auto anyShown = [&] {
        return panel->getInvitationText()->isVisible() || download->isVisible() || panel->getMenuNode()->isVisible();
    };
    // 0.7 s at 60 frames a second, the first frame being the one that showed the panel.
    for (int i = 0; i < 40; ++i) {
        frame();
        EXPECT_FALSE(anyShown()) << "frame " << i;
        EXPECT_FALSE(panel->getBackMenuButton()->isVisible());
    }
    frames(3);
    EXPECT_TRUE(offerShown());
    EXPECT_FALSE(panel->getBackMenuButton()->isVisible());

    tapNode(download);
    // A second tap before the next frame must not add a second request, so two taps end in one.
    tapNode(download);
    EXPECT_TRUE(installRequests().empty()) << "the request waits for the next frame";
    frames(2);
    EXPECT_EQ(installRequests().size(), 1u);
    tapNode(download);
    frame();
    EXPECT_EQ(installRequests().size(), 2u) << "a later frame's tap asks again";
}

TEST_F(PauseLayerTest, FullEditionShowsTheMenuButtonAndNoOffer) {
    useInstantApp(false);
    PauseLayer* panel = showPanel();
    ASSERT_NE(panel, nullptr);
    // A full second, longer than the offer's delay, so an offer that was merely late would be
    // seen.
    frames(60);
    EXPECT_TRUE(panel->getBackMenuButton()->isVisible());
    EXPECT_FALSE(panel->getInvitationText()->isVisible());
    EXPECT_EQ(panel->getDownloadButton(), nullptr);
}

// Pushing a scene and popping it makes the panel leave and enter again. Whatever entering adds
// must not be added twice.
TEST_F(PauseLayerTest, ReEnteringKeepsOneDownloadButton) {
    useInstantApp(true);
    PauseLayer* panel = showPanel();
    ASSERT_NE(panel, nullptr);
    director_->pushScene(engine::Scene::create());
    frame();
    director_->popScene();
    frames(50);
    std::size_t buttons = 0;
    for (engine::Node* child : panel->getMenuNode()->getChildren()) {
        // Counted by name among the menu node's children, since the getter returns one button and
        // could not reveal a second.
        buttons += child->getName() == PauseLayer::kDownloadButtonName ? 1 : 0;
    }
    EXPECT_EQ(buttons, 1u);
}

// ---- a broken layout

TEST_F(PauseLayerTest, ALayoutWithoutMembersLoadsEntersAndTakesTaps) {
    for (const bool instant : {false, true}) {
        SCOPED_TRACE(instant);
        useInstantApp(instant);
        engine::NodeLoaderLibrary* library = engine::NodeLoaderLibrary::newDefaultNodeLoaderLibrary();
        // The layout names its root's class, and this registration is what makes the reader build
        // a PauseLayer for it.
        library->registerNodeLoader(PauseLayer::kClassName, PauseLayer::createLoader());
        engine::LayoutReader* reader = engine::LayoutReader::create(library);
        // Members of the wrong kind bind nothing either.
        auto* panel = dynamic_cast<PauseLayer*>(reader->readNodeGraphFromData(
            R"({"root": {"class": "PauseLayer", "children": [
                 {"class": "Node", "member": {"name": "btnSound", "target": "root"}},
                 {"class": "Node", "member": {"name": "widgetLeft", "target": "root"}}]}})",
            nullptr, engine::Size(480, 320), "EmptyPauseLayer.ccbi"));
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->getSoundButton(), nullptr);
        EXPECT_EQ(panel->getLeftPanelWidget(), nullptr);
        show(panel);
        // The handlers are called directly, as this layout has no buttons to tap.
        panel->onSoundClicked();
        panel->onMusicClicked();
        panel->onPlayClicked();
        panel->onBackMenuClicked();
        // Runs past the offer's delay, so the instant edition's delayed step also happens without
        // its nodes.
        frames(60);
        EXPECT_EQ(panel->getDownloadButton(), nullptr);
        show(fortara::SceneBase::create());
        frame();
    }
}

// Callers find the panel by this tag, as the drawn-screen tests do, so a change of the number
// breaks their lookup.
TEST_F(PauseLayerTest, SceneHoldsAFreshPanelTagged255) {
    engine::Scene* scene = PauseLayer::scene();
    ASSERT_NE(scene, nullptr);
    EXPECT_NE(dynamic_cast<PauseLayer*>(scene->getChildByTag(255)), nullptr);
}

}  // namespace
}  // namespace fortara_test
