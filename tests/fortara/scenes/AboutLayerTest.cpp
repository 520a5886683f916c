// The about screen and the high-score table: the version text, the mail and the three links as
// the seam Java side and the URL opener's launcher receive them, the leave that only an open
// gate allows, the table's rows as saved, and the menu's move to the about screen.
#include <fortara/BuildSettings.h>
#include <nlohmann/json.hpp>

#include <android/log/LogCapture.h>

#include <fstream>

#include "fortara/scenes/FrontScreensFixture.h"
#include "scenes/LayoutLoaders.h"
#include "scenes/TestController.h"

namespace fortara_test {
namespace {

using fortara::AboutLayer;
using fortara::GateLayer;
using fortara::HighScoresLayer;
namespace settings = fortara::settings;

// The point is added even when the code is empty: "2.1" and "" show as "2.1.".
TEST_F(FrontScreenTest, TheVersionTextJoinsNameAndCodeWithAPoint) {
    struct Case {
        const char* name;
        const char* code;
        const char* shown;
    };
    for (const Case& c : {Case{"2.1", "37", "2.1.37"}, Case{"2.1", "", "2.1."}}) {
        // Both answers are set before the screen is made, and the screen is popped at the end of
        // the pass, so each case reads its own pair.
        javaSide().answer("Utils_getVersionName", c.name);
        javaSide().answer("Utils_getVersionCode", c.code);
        engine::RefPtr<AboutLayer> about(pushAbout());
        ASSERT_NE(about.get(), nullptr);
        ASSERT_NE(about->getBuildText(), nullptr);
        EXPECT_EQ(about->getBuildText()->getString(), c.shown);
        director_->popScene();
        frames(1);
    }
}

TEST_F(FrontScreenTest, TheMailAndTheLinksReachThePlatformWithTheirSettings) {
    engine::RefPtr<AboutLayer> about(pushAbout());
    ASSERT_NE(about.get(), nullptr);
    run(kEntrySeconds);

    // Takes the mails sent so far and later appends the expected one, so the comparison proves
    // that the click sent exactly one more, whatever came before.
    std::vector<std::string> mails = javaSide().sent("Utils_sendMail");
    about->onEmailClicked();
    // The mail is compared as dumped text. nlohmann::json sorts object keys, so the order is body,
    // recipient, subject, and a payload with the same fields in another order would not match.
    const nlohmann::json mail = {{"body", "Hello Velmora, "},
                                 {"recipient", settings::FORTARA_FEEDBACK_ADDRESS},
                                 {"subject", "Zorvane"}};
    mails.push_back(mail.dump());
    EXPECT_EQ(javaSide().sent("Utils_sendMail"), mails);

    about->onYoutubeClicked();
    about->onWebsiteClicked();
    EXPECT_EQ(links_, (std::vector<std::string>{settings::FORTARA_ABOUT_VIDEO_CHANNEL_LINK,
                                                settings::FORTARA_ABOUT_WEB_SITE_LINK}));

    const std::string id = settings::FORTARA_ABOUT_SOCIAL_PAGE_ID;
    // Cleared so that the next comparison sees just the links of the following click.
    links_.clear();
    about->onFacebookClicked();
    EXPECT_EQ(links_, std::vector<std::string>{"fb://page/" + id}) << "the app link opened: no web page";

    links_.clear();
    // The launcher now refuses links that begin with "fb:"; rfind with position 0 matches at the
    // start alone. The refused link is still recorded, so the expected list holds the app link
    // first and then the web page.
    accepts_ = [](const std::string& link) { return link.rfind("fb:", 0) != 0; };
    about->onFacebookClicked();
    EXPECT_EQ(links_, (std::vector<std::string>{"fb://page/" + id, "https://www.facebook.com/" + id}));

    // One click each for mail, video and website, and two for the social page.
    EXPECT_EQ(clicks(), 5u);
    EXPECT_EQ(director_->getRunningScene(), about->getParent()) << "the links leave the screen shown";
}

TEST_F(FrontScreenTest, TheLinkSettingsAreExampleAddressesAndADigitPageId) {
    for (const std::string link : {settings::FORTARA_ABOUT_VIDEO_CHANNEL_LINK, settings::FORTARA_ABOUT_WEB_SITE_LINK}) {
        EXPECT_EQ(link.rfind("https://", 0), 0u) << link;
        EXPECT_NE(link.find("example.com/"), std::string::npos) << link;
    }
    const std::string id = settings::FORTARA_ABOUT_SOCIAL_PAGE_ID;
    // Needed beside the digit check, because all_of is true for an empty range.
    EXPECT_FALSE(id.empty());
    EXPECT_TRUE(std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; })) << id;
}

// Both screens leave the same way: home and the back key count only once the gate is open.
struct LeaveCase {
    const char* name;
    // The functions work on SceneBase so that one test body can drive either screen. Each set
    // casts back to its own layer type, so gate and home must be given the screen made by push of
    // the same case.
    std::function<fortara::SceneBase*(FrontScreenTest&)> push;
    std::function<GateLayer*(fortara::SceneBase*)> gate;
    std::function<void(fortara::SceneBase*)> home;
};

class ScreenLeaveTest : public FrontScreenTest, public ::testing::WithParamInterface<int> {
public:
    // The index must be 0 or 1, the two values the suite is instantiated with. The push functions
    // cast the fixture to ScreenLeaveTest, so they must be called with an object of this class, as
    // the test does with *this.
    static const LeaveCase& leaveCase(int index) {
        static const LeaveCase cases[] = {
            {"about", [](FrontScreenTest& t) -> fortara::SceneBase* { return static_cast<ScreenLeaveTest&>(t).pushAbout(); },
             [](fortara::SceneBase* s) { return static_cast<AboutLayer*>(s)->getGateLayer(); },
             [](fortara::SceneBase* s) { static_cast<AboutLayer*>(s)->onHomeClicked(); }},
            {"table", [](FrontScreenTest& t) -> fortara::SceneBase* { return static_cast<ScreenLeaveTest&>(t).pushTable(); },
             [](fortara::SceneBase* s) { return static_cast<HighScoresLayer*>(s)->getGateLayer(); },
             [](fortara::SceneBase* s) { static_cast<HighScoresLayer*>(s)->onHomeClicked(); }},
        };
        return cases[index];
    }
};

// Follows the gate from Closed through Moving to Open and back to Closed, trying to leave in each
// moving phase. The first leave request that counts is the back key pressed once the gate is open.
TEST_P(ScreenLeaveTest, HomeAndBackDuringTheOpeningDoNothingThenLeaveOnce) {
    const LeaveCase& c = leaveCase(GetParam());
    SCOPED_TRACE(c.name);
    engine::RefPtr<fortara::SceneBase> screen(c.push(*this));
    ASSERT_NE(screen.get(), nullptr);
    GateLayer* gate = c.gate(screen.get());
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->getGateState(), GateLayer::Closed);

    // Slid in, the gate half open.
    run(fortara::AboutLayer::kSlideSeconds + 0.25f);
    ASSERT_EQ(gate->getGateState(), GateLayer::Moving);
    c.home(screen.get());
    pressBack();
    // Long enough for the opening to finish. The screen must still be the running one, so the
    // dropped taps were not stored and carried out later.
    run(1.5f);
    EXPECT_EQ(gate->getGateState(), GateLayer::Open) << "the taps during the opening were dropped";
    EXPECT_EQ(director_->getRunningScene(), screen->getParent());

    pressBack();
    c.home(screen.get());  // during the closing: dropped
    // Leaving happens in two steps: the gate closes first, then the content slides out and the
    // scene is popped. The small additions carry the clock just past the end of each step.
    run(fortara::AboutLayer::kGateSeconds + 0.1f);
    EXPECT_EQ(gate->getGateState(), GateLayer::Closed);
    run(fortara::AboutLayer::kSlideSeconds + 0.2f);
    EXPECT_EQ(director_->getRunningScene(), base_.get()) << "popped back once";
    // A second pop that came late would show up within this additional second.
    run(1.f);
    EXPECT_EQ(director_->getRunningScene(), base_.get()) << "no second pop";
}

INSTANTIATE_TEST_SUITE_P(BothScreens, ScreenLeaveTest, ::testing::Values(0, 1));

TEST_F(FrontScreenTest, TheTableShowsTheSavedRowsBestFirst) {
    using Rows = std::vector<fortara::HiscoreRow>;
    using Shown = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        const char* name;
        Rows saved;
        Shown shown;
    };
    const std::string none = HighScoresLayer::kNoDate;
    // Unused places show the no-date text and "0". A row saved without a date keeps its score, so
    // {"", 700} shows as no date and "700". The last case needs 64 bits: 5000000000 cut to 32 bits
    // would show as 705032704.
    const Case cases[] = {
        {"no game lost yet", {}, Shown(5, {none, "0"})},
        {"sorted by score",
         {{"a", 300}, {"b", 900}, {"c", 100}, {"d", 0}, {"e", 500}},
         {{"b", "900"}, {"e", "500"}, {"a", "300"}, {"c", "100"}, {"d", "0"}}},
        {"a filled row without its date",
         {{"", 700}, {"x", 20}},
         {{none, "700"}, {"x", "20"}, {none, "0"}, {none, "0"}, {none, "0"}}},
        {"a score past 32 bits", {{"big", 5'000'000'000ull}}, {{"big", "5000000000"}, {none, "0"}, {none, "0"}, {none, "0"}, {none, "0"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Writes five slots in every pass, blank ones past the end of the case's list, so no row
        // of the previous case remains. With one saved row, slots 1 to 4 are cleared.
        for (std::uint64_t r = 0; r < 5; ++r) {
            qv::set<fortara::saved::Hiscore>(r < c.saved.size() ? c.saved[r] : fortara::HiscoreRow{}, r);
        }
        engine::RefPtr<HighScoresLayer> table(pushTable());
        ASSERT_NE(table.get(), nullptr);
        const auto rows = shownRows(table.get());
        ASSERT_EQ(rows.size(), 5u);
        Shown shown;
        for (const ShownRow& row : rows) {
            // Both labels are read in the next statement, so a missing one must end the test here.
            ASSERT_TRUE(row.date && row.score);
            shown.emplace_back(row.date->getString(), row.score->getString());
        }
        EXPECT_EQ(shown, c.shown);
        director_->popScene();
        frames(1);
    }
}

TEST_F(FrontScreenTest, TheRowsStandAtTheirHeightsWithDateAndScoreBesideThePoint) {
    engine::RefPtr<HighScoresLayer> table(pushTable());
    ASSERT_NE(table.get(), nullptr);
    const engine::Vec2 centre(table->getContentSize().width * 0.5f, table->getContentSize().height * 0.5f);
    const auto rows = shownRows(table.get());
    ASSERT_EQ(rows.size(), 5u);
    // Offsets from the centre of the layer, 35 apart from the top down: row 4 stands at 52.5 - 4 *
    // 35 = -87.5. The middle row is at -17.5, so the block as a whole sits below the centre.
    const float heights[] = {52.5f, 17.5f, -17.5f, -52.5f, -87.5f};
    for (std::size_t k = 0; k < rows.size(); ++k) {
        EXPECT_FLOAT_EQ(rows[k].date->getPositionY(), centre.y + heights[k]) << k;
        EXPECT_FLOAT_EQ(rows[k].date->getPositionX(), centre.x - 40.f) << k;
        EXPECT_FLOAT_EQ(rows[k].score->getPositionX(), centre.x + 60.f) << k;
        // Anchored at the middle of its left edge, so a longer score grows to the right and its
        // first digit stays in place.
        EXPECT_EQ(rows[k].score->getAnchorPoint(), engine::Vec2(0.f, 0.5f)) << k;
    }
}

TEST_F(FrontScreenTest, TheMenusAboutButtonSlidesOutThenPushesTheAboutScreen) {
    fortara::MenuLayer* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    runEntry();
    menu->onAboutClicked();
    menu->onAboutClicked();  // during the slide: no second screen
    // Runs just past the menu's slide, since the about scene is pushed at its end and not on the
    // click.
    run(kSlideSeconds + 0.1f);
    auto* about = dynamic_cast<AboutLayer*>(director_->getRunningScene()->getChildByTag(AboutLayer::kRootTag));
    ASSERT_NE(about, nullptr);
    // Two clicks were made, but the opening may be counted once.
    EXPECT_EQ(opened("scene_about"), 1u);
    run(kEntrySeconds);
    about->onHomeClicked();
    run(kLeaveSeconds);
    EXPECT_EQ(director_->getRunningScene(), menuScene_.get());
}

}  // namespace
}  // namespace fortara_test

namespace fortara_test {
namespace {

// Layouts whose members are missing or of other kinds, read from the test's folder.
class BrokenLayoutTest : public FrontScreenTest {
protected:
    // Writes the given root node as a layout file and reads it with the loader library of T, so
    // the layer is built from a file that a test can leave incomplete. The result is null when the
    // file gives no layer; callers assert on it before use.
    template <class T>
    T* pushBroken(const nlohmann::json& root) {
        const std::string file = folder_.string() + "/broken.ccbi";
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before readLayoutRoot opens it. A named stream would need closing first.
        std::ofstream(file) << nlohmann::json{{"root", root}}.dump();
        T* layer = fortara::readLayoutRoot<T>(T::createLoaderLibrary(), file.c_str());
        EXPECT_NE(layer, nullptr);
        if (!layer) {
            return nullptr;
        }
        // The layer is put into a bare scene here, so the root tag by which tests look up a
        // screen's layer has to be set by hand.
        layer->setTag(T::kRootTag);
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(layer);
        return push<T>(scene);
    }
    // Makes a minimal node of class cls that asks to be bound to the root's member of the given
    // name. Pairing a known name with an unfitting class gives a member of the wrong kind.
    static nlohmann::json node(const char* cls, const char* member) {
        return {{"class", cls}, {"member", {{"name", member}, {"target", "root"}}}, {"properties", nlohmann::json::array()}};
    }
};

TEST_F(BrokenLayoutTest, ScreensWithoutTheirMembersStillRunAndLeaveOnce) {
    android::ScopedLogCapture capture(false);
    // The text and the side panel missing, the gate and the content of other kinds.
    engine::RefPtr<AboutLayer> about(pushBroken<AboutLayer>(
        {{"class", "AboutLayer"},
         {"properties", nlohmann::json::array()},
         {"children", {node("UIWidget", "layerGate"), node("GateLayer", "widgetContent")}}}));
    ASSERT_NE(about.get(), nullptr);
    // layerGate is present in the layout but as a UIWidget, so it must stay null and not be bound
    // under a wrong type. The text is null for the other reason: no node names it.
    EXPECT_EQ(about->getGateLayer(), nullptr);
    EXPECT_EQ(about->getBuildText(), nullptr);
    EXPECT_EQ(about->getContentWidget(), nullptr);
    run(kEntrySeconds);
    about->onEmailClicked();
    // With no gate to wait for, home must still leave the screen, and the second click must not
    // pop the scene below.
    about->onHomeClicked();
    about->onHomeClicked();
    run(kLeaveSeconds);
    EXPECT_EQ(director_->getRunningScene(), base_.get()) << "one pop, not two";

    engine::RefPtr<HighScoresLayer> table(pushBroken<HighScoresLayer>(
        {{"class", "HighScoresLayer"},
         {"properties", nlohmann::json::array()},
         {"children", {node("GateLayer", "widgetContent"), node("GateLayer", "widgetLeft")}}}));
    ASSERT_NE(table.get(), nullptr);
    EXPECT_EQ(table->getContentWidget(), nullptr);
    EXPECT_EQ(table->getLeftWidget(), nullptr);
    run(kEntrySeconds);
    // The table is left by the back key where the about screen used home, so both ways out are
    // tried without the members.
    pressBack();
    pressBack();
    run(kLeaveSeconds);
    EXPECT_EQ(director_->getRunningScene(), base_.get());
}

// replaceScene leaves this as the sole scene on the stack, so a plain pop on leaving would have
// nothing to return to. Home must instead lead to a scene that holds a TestController.
TEST_F(FrontScreenTest, TheTableOpenedInPlaceOfEveryScreenGoesBackToTheTestList) {
    engine::Scene* scene = fortara::HighScoresLayer::scene();
    ASSERT_NE(scene, nullptr);
    director_->replaceScene(scene);
    frames(2);
    // Confirms the precondition of the test: with another scene underneath, leaving could simply
    // return to it.
    ASSERT_EQ(director_->getSceneStackSize(), 1u);
    auto* table = dynamic_cast<HighScoresLayer*>(scene->getChildByTag(HighScoresLayer::kRootTag));
    ASSERT_NE(table, nullptr);
    run(kEntrySeconds);
    table->onHomeClicked();
    run(kLeaveSeconds + 0.1f);
    ASSERT_NE(director_->getRunningScene(), nullptr) << "the application stays open";
    // The controller is searched for by type among the direct children of the running scene, so
    // its position and tag do not matter.
    bool list = false;
    for (engine::Node* child : director_->getRunningScene()->getChildren()) {
        list = list || dynamic_cast<fortara::TestController*>(child) != nullptr;
    }
    EXPECT_TRUE(list);
}

}  // namespace
}  // namespace fortara_test
