// The help screen: the stat bars, the enemy tab filled from the tank catalogue, the tab picks
// with their frames and scales, a tab file lacking tagged nodes, the gate's entry and leave,
// and the menu's move to it.
#include <nlohmann/json.hpp>

#include <android/log.h>
#include <android/log/LogCapture.h>

#include <filesystem>
#include <fstream>

#include "constants/TankCatalogue.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/ui/Text.h"
#include "fortara/scenes/HelpFixture.h"
#include "scenes/GateLayer.h"

namespace fortara_test {
namespace {

using fortara::GateLayer;
using fortara::HelpLayer;

// A stat node as the enemy tab holds it: group 40 with text 50, full bar 51, filled part 52.
struct StatNode {
    // Only the root is held by a RefPtr. The other three are plain pointers that rely on the
    // constructor hanging them in the root's tree.
    engine::RefPtr<engine::Node> root{engine::Node::create()};
    engine::ui::Text* text = engine::ui::Text::create();
    engine::Scale9Sprite* full = engine::Scale9Sprite::createWithSpriteFrameName("help-stat-bar.png");
    engine::Node* filled = engine::Node::create();

    // The tags have to match the ones the screen looks up, because loadDetailTank() is handed just
    // the root and finds the parts from there.
    StatNode() {
        engine::Node* group = engine::Node::create();
        root->addChild(group, 0, HelpLayer::kBarGroupTag);
        group->addChild(text, 0, HelpLayer::kBarTextTag);
        group->addChild(full, 0, HelpLayer::kFullBarTag);
        group->addChild(filled, 0, HelpLayer::kFilledBarTag);
    }
};

// Walks down one tag per level among direct children. A missing step turns the node null and the
// remaining steps keep it null, so callers test the final result alone.
engine::Node* tagged(engine::Node* node, std::initializer_list<int> path) {
    for (int tag : path) {
        node = node ? node->getChildByTag(tag) : nullptr;
    }
    return node;
}

std::string statText(engine::Node* content, int row, int stat) {
    auto* text = dynamic_cast<engine::ui::Text*>(
        tagged(content, {HelpLayer::kEnemyListTag, HelpLayer::kFirstRowTag + row, stat, HelpLayer::kBarGroupTag,
                         HelpLayer::kBarTextTag}));
    return text ? text->getString() : "<none>";
}

std::string levels(int start, int max) { return std::to_string(start) + "/" + std::to_string(max); }

TEST_F(HelpTest, AStatBarShowsItsLevelsAsTextWidthsAndPieces) {
    engine::RefPtr<HelpLayer> help(pushHelp());
    ASSERT_NE(help.get(), nullptr);
    // Pins the catalogue's first tank at 1 of 4 hit points, the same pair as the middle case
    // below.
    ASSERT_EQ(fortara::TankStartHitPoint[0], 1);
    ASSERT_EQ(fortara::TankMaxHitPoint[0], 4);
    struct Case {
        int start;
        int max;
        const char* text;
        float fullWidth;
        float filledWidth;
    };
    // Both widths follow 2.5 per level plus 0.5: a maximum of 4 gives 10.5 and a start of 1 gives
    // 3. A start of 0 therefore still leaves a filled width of 0.5, with no pieces in it.
    for (const Case& c : {Case{0, 3, "0/3", 8.f, 0.5f}, Case{1, 4, "1/4", 10.5f, 3.f}, Case{3, 3, "3/3", 8.f, 8.f}}) {
        SCOPED_TRACE(c.text);
        StatNode stat;
        // A second fill over the first: the pieces are replaced, not added to.
        help->loadDetailTank(stat.root.get(), 2, 5, 0);
        help->loadDetailTank(stat.root.get(), c.start, c.max, 0);
        EXPECT_EQ(stat.text->getString(), c.text);
        EXPECT_FLOAT_EQ(stat.full->getContentSize().width, c.fullWidth);
        EXPECT_FLOAT_EQ(stat.full->getContentSize().height, 6.f);
        EXPECT_FLOAT_EQ(stat.filled->getContentSize().width, c.filledWidth);
        // The earlier fill asked for 2 pieces, so leftovers would show here: the 0/3 case would
        // find 2 children and not 0.
        ASSERT_EQ(stat.filled->getChildrenCount(), static_cast<std::size_t>(c.start));
        for (int k = 0; k < c.start; ++k) {
            engine::Node* piece = stat.filled->getChildren().at(static_cast<std::size_t>(k));
            // Pieces stand 2.5 apart from x = 0, so three of them sit at 0, 2.5 and 5. With the
            // anchor at the middle of the left edge, y = 3 centres them in the bar's height of 6.
            EXPECT_EQ(piece->getPosition(), engine::Vec2(2.5f * static_cast<float>(k), 3.f));
            EXPECT_EQ(piece->getAnchorPoint(), engine::Vec2(0.f, 0.5f));
        }
    }
}

TEST_F(HelpTest, TheEnemyTabShowsEveryCatalogueTankInOrderWithAGreyIcon) {
    engine::RefPtr<HelpLayer> help(pushHelp());
    ASSERT_NE(help.get(), nullptr);
    // Starts after the screen has been pushed, so the errors looked at below belong to this
    // explicit pick.
    android::ScopedLogCapture capture(false);
    help->onEnemyClicked();
    engine::Node* content = contentOf(help.get());
    ASSERT_NE(content, nullptr);
    EXPECT_TRUE(capture.entries(ANDROID_LOG_ERROR).empty()) << "the build's file has every tagged node";
    using namespace fortara;
    // Samples the first row, a late one and row 24, and compares all four stats with the catalogue
    // at the same index. A row filled from a neighbour's entry would show as soon as their levels
    // differ.
    for (int row : {0, 20, 24}) {
        SCOPED_TRACE(row);
        const auto i = static_cast<std::size_t>(row);
        EXPECT_EQ(statText(content, row, HelpLayer::kHitPointTag), levels(TankStartHitPoint[i], TankMaxHitPoint[i]));
        EXPECT_EQ(statText(content, row, HelpLayer::kPowerTag), levels(TankStartPower[i], TankMaxPower[i]));
        EXPECT_EQ(statText(content, row, HelpLayer::kShootRateTag),
                  levels(TankStartShootRate[i], TankMaxShootRate[i]));
        EXPECT_EQ(statText(content, row, HelpLayer::kSpeedTag), levels(TankStartSpeed[i], TankMaxSpeed[i]));
    }
    for (int i = 0; i < HelpLayer::kEnemyRows; ++i) {
        SCOPED_TRACE(i);
        // The pictures hang under a node of their own, apart from the stat rows, and the two are
        // matched by index alone: row i and picture i belong to the same tank.
        auto* picture = dynamic_cast<engine::Scale9Sprite*>(
            tagged(content, {HelpLayer::kPictureNodeTag, HelpLayer::kFirstPictureTag + i}));
        ASSERT_NE(picture, nullptr);
        EXPECT_TRUE(shows(picture, std::string(TankIcons[static_cast<std::size_t>(i)])));
        EXPECT_EQ(picture->getState(), engine::Scale9Sprite::State::GRAY);
    }
}

TEST_F(HelpTest, APickMarksItsButtonStretchesTheContentAndRebuildsFromTheTop) {
    engine::RefPtr<HelpLayer> help(pushHelp());
    ASSERT_NE(help.get(), nullptr);
    ASSERT_NE(help->getBackground(), nullptr);
    const float panelWidth = help->getBackground()->getContentSize().width;
    const float panelHeight = help->getBackground()->getContentSize().height;
    const char* files[] = {HelpLayer::kEnemyFile, HelpLayer::kBossFile, HelpLayer::kBonusFile,
                           HelpLayer::kEnvironmentFile};
    for (std::size_t t = 0; t < 4; ++t) {
        const Tab tab = kTabs[t];
        SCOPED_TRACE(files[t]);
        // A second copy loaded from the same file and never picked. It supplies the unscaled size
        // and the original positions that the picked content is compared with.
        engine::RefPtr<engine::Node> fresh(help->openCCB(files[t]));
        ASSERT_NE(fresh.get(), nullptr);
        const std::size_t clicksBefore = clicks();
        pick(help.get(), tab);
        EXPECT_EQ(clicks(), clicksBefore + 1);
        // All four buttons are checked after each pick, so the previously picked one must have
        // gone back to the other frame. The normal and the pressed picture have to agree, or the
        // mark would change under a finger.
        for (Tab other : kTabs) {
            fortara::MultilingualButton* button = help->getTabButton(other);
            ASSERT_NE(button, nullptr);
            const char* frame = other == tab ? HelpLayer::kPickedTabFrame : HelpLayer::kOtherTabFrame;
            EXPECT_TRUE(shows(button->getRendererNormal(), frame)) << static_cast<int>(other);
            EXPECT_TRUE(shows(button->getRendererClicked(), frame)) << static_cast<int>(other);
        }
        engine::ui::ScrollView* view = scrollOf(help.get());
        engine::Node* content = contentOf(help.get());
        ASSERT_NE(content, nullptr);
        // The content is stretched to the panel's width less 30. With a panel 330 wide and content
        // 200 wide, for instance, the scale is 1.5.
        const float scale = (panelWidth - 30.f) / fresh->getContentSize().width;
        EXPECT_FLOAT_EQ(content->getScaleX(), scale);
        EXPECT_EQ(view->getContentSize(), engine::Size(panelWidth, panelHeight - 55.f));
        EXPECT_FLOAT_EQ(view->getPositionY(), -8.f);
        EXPECT_EQ(view->getDirection(), engine::ui::ScrollView::Direction::VERTICAL);
        EXPECT_FALSE(view->isBounceEnabled());
        // The height is the file's own, unscaled, since the stretch is checked on x.
        EXPECT_EQ(view->getInnerContainerSize().height, fresh->getContentSize().height);
        if (tab != Tab::Enemy) {
            engine::Node* kept = content->getChildByTag(HelpLayer::kKeepProportionTag);
            ASSERT_NE(kept, nullptr);
            // Undoes the parent's stretch for this one child: under a scale of 1.5 it carries
            // 1/1.5, and the product is 1, so its pictures keep their proportions.
            EXPECT_FLOAT_EQ(kept->getScaleX(), 1.f / scale);
            EXPECT_FLOAT_EQ(kept->getPositionX(),
                            fresh->getChildByTag(HelpLayer::kKeepProportionTag)->getPositionX() + 5.f);
        }

        // Scrolled down, then picked again: one new content, from its top, moved once only.
        view->jumpToBottom();
        pick(help.get(), tab);
        engine::ui::ScrollView* again = scrollOf(help.get());
        ASSERT_NE(again, nullptr);
        EXPECT_NE(contentOf(help.get()), content);
        const engine::Size inner = again->getInnerContainerSize();
        // The container's position is that of its lower edge, so the top shows when y is the
        // view's height less the content's: a view of 200 over content of 500 gives -300. At the
        // bottom it would be 0.
        EXPECT_FLOAT_EQ(again->getInnerContainerPosition().y, again->getContentSize().height - inner.height)
            << "the top shows";
        if (tab != Tab::Enemy) {
            // The shift of 5 is taken from the untouched copy again. Content that was kept and
            // adjusted a second time would stand at 10.
            EXPECT_FLOAT_EQ(contentOf(help.get())->getChildByTag(HelpLayer::kKeepProportionTag)->getPositionX(),
                            fresh->getChildByTag(HelpLayer::kKeepProportionTag)->getPositionX() + 5.f);
        }
    }
}

// A copy of the build's enemy tab without row 80's shoot-rate node and without picture 130,
// read in place of the build's.
class BrokenTabTest : public HelpTest {
protected:
    void SetUp() override {
        HelpTest::SetUp();
        // An ASSERT that fails in the base set-up returns from that function only, so it has to be
        // asked about here before the file work goes on.
        if (HasFatalFailure()) {
            return;
        }
        const std::string source = engine::FileUtils::getInstance()->fullPathForFilename(HelpLayer::kEnemyFile);
        std::ifstream in(source);
        // With exceptions turned off, a file that cannot be read or parsed comes back as a
        // discarded value, which the next line turns into a failure naming the path.
        nlohmann::json file = nlohmann::json::parse(in, nullptr, false);
        ASSERT_FALSE(file.is_discarded()) << source;
        // Finds and does not remove: it returns the first direct child whose "tag" property has
        // the given value, or null. The pointer leads into the parent's own array, so it holds
        // until that array changes.
        auto dropTagged = [](nlohmann::json& parent, int tag) -> nlohmann::json* {
            for (auto& child : parent["children"]) {
                for (const auto& property : child["properties"]) {
                    if (property["name"] == "tag" && property["value"] == tag) {
                        return &child;
                    }
                }
            }
            return nullptr;
        };
        nlohmann::json* list = dropTagged(file["root"], HelpLayer::kEnemyListTag);
        nlohmann::json* pictures = dropTagged(file["root"], HelpLayer::kPictureNodeTag);
        ASSERT_TRUE(list && pictures);
        nlohmann::json* row = dropTagged(*list, 80);
        ASSERT_NE(row, nullptr);
        // Looks the child up, then finds its place in the array by address, as erasing needs an
        // iterator. It returns straight after the erase because the loop's iterators are no longer
        // valid.
        auto erase = [&](nlohmann::json& parent, int tag) {
            nlohmann::json* child = dropTagged(parent, tag);
            ASSERT_NE(child, nullptr);
            auto& children = parent["children"];
            for (auto it = children.begin(); it != children.end(); ++it) {
                if (&*it == child) {
                    children.erase(it);
                    return;
                }
            }
        };
        // The two removals touch the children of the row and of the picture node, which are
        // separate arrays, so the pointers found earlier stay good.
        erase(*row, HelpLayer::kShootRateTag);
        erase(*pictures, 130);
        const std::filesystem::path dir = folder_ / "tabs";
        std::filesystem::create_directories(dir);
        // The stream is a temporary, so it is closed and flushed at the end of this statement,
        // before anything can read the file.
        std::ofstream(dir / HelpLayer::kEnemyFile) << file.dump();
        auto* files = engine::FileUtils::getInstance();
        std::vector<std::string> paths = files->getSearchPaths();
        // Goes in front of the other paths so that this copy is found before the build's file of
        // the same name.
        paths.insert(paths.begin(), dir.string());
        files->setSearchPaths(paths);
        // The same name was looked up above to find the source, and a remembered answer would lead
        // back to the build's file.
        files->purgeCachedEntries();
    }
};

TEST_F(BrokenTabTest, ATabFileWithoutSomeTaggedNodesGetsOneErrorLineAndTheRestFilled) {
    engine::RefPtr<HelpLayer> help(pushHelp());
    ASSERT_NE(help.get(), nullptr);
    android::ScopedLogCapture capture(false);
    help->onEnemyClicked();
    const auto errors = capture.entries(ANDROID_LOG_ERROR);
    // Two nodes are missing but one line is expected, and it has to name both tags.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors.front().text.find("32"), std::string::npos) << errors.front().text;
    EXPECT_NE(errors.front().text.find("130"), std::string::npos) << errors.front().text;

    engine::Node* content = contentOf(help.get());
    ASSERT_NE(content, nullptr);
    using namespace fortara;
    // Index 10 is the row tagged 80. Its speed and the next row's shoot rate must still be filled,
    // so a gap may not end the row or the list early.
    EXPECT_EQ(statText(content, 10, HelpLayer::kShootRateTag), "<none>");
    EXPECT_EQ(statText(content, 10, HelpLayer::kSpeedTag), levels(TankStartSpeed[10], TankMaxSpeed[10]));
    EXPECT_EQ(statText(content, 11, HelpLayer::kShootRateTag), levels(TankStartShootRate[11], TankMaxShootRate[11]));
    // Takes the pictures on both sides of the missing one as well as the first and number 24, to
    // show that the loop goes on past the gap.
    for (int i : {0, 9, 11, 24}) {
        auto* picture = dynamic_cast<engine::Scale9Sprite*>(
            tagged(content, {HelpLayer::kPictureNodeTag, HelpLayer::kFirstPictureTag + i}));
        ASSERT_NE(picture, nullptr) << i;
        EXPECT_EQ(picture->getState(), engine::Scale9Sprite::State::GRAY) << i;
    }
    EXPECT_EQ(tagged(content, {HelpLayer::kPictureNodeTag, 130}), nullptr);

    // The next read reports again, once.
    capture.clear();
    help->onEnemyClicked();
    EXPECT_EQ(capture.entries(ANDROID_LOG_ERROR).size(), 1u);
}

TEST_F(HelpTest, TheGateOpensThenThePartsSlideOutAndBackReversesThemBeforeLeaving) {
    // The reference keeps the screen, and with it the gate and panels read through plain pointers,
    // alive after the scene has been popped.
    engine::RefPtr<HelpLayer> help(pushHelp());
    ASSERT_NE(help.get(), nullptr);
    GateLayer* gate = help->getGateLayer();
    ASSERT_NE(gate, nullptr);
    const float d = help->getSlideDistance();
    ASSERT_GT(d, 0.f);
    engine::Node* leftPanel = gate->getLeftPanel();
    engine::Node* rightPanel = gate->getRightPanel();
    const float leftAt = leftPanel->getPositionX();
    const float rightAt = rightPanel->getPositionX();

    // Stops 0.1 seconds short of the opening time; the next run ends 0.1 past it. The state change
    // is thus pinned between the two.
    run(kOpenSeconds - 0.1f);
    EXPECT_EQ(gate->getGateState(), GateLayer::Moving);
    EXPECT_FLOAT_EQ(leftPanel->getPositionX(), leftAt) << "the panels wait for the open gate";
    run(0.2f);
    EXPECT_EQ(gate->getGateState(), GateLayer::Open);
    // Together with the 0.1 seconds already spent, this covers the whole slide: the panels end d
    // to either side of where they began.
    run(kSlideSeconds);
    EXPECT_NEAR(leftPanel->getPositionX(), leftAt - d, 0.01f);
    EXPECT_NEAR(rightPanel->getPositionX(), rightAt + d, 0.01f);

    help->onBackClicked();
    // Ends just after the slide back, when the panels are home but the gate has yet to close, so
    // the help scene must still be running.
    run(kSlideSeconds + 0.05f);
    EXPECT_NEAR(leftPanel->getPositionX(), leftAt, 0.01f);
    EXPECT_NEAR(rightPanel->getPositionX(), rightAt, 0.01f);
    EXPECT_NE(director_->getRunningScene(), base_.get());
    run(kOpenSeconds + 0.1f);
    EXPECT_EQ(gate->getGateState(), GateLayer::Closed);
    EXPECT_EQ(director_->getRunningScene(), base_.get());
    EXPECT_TRUE(events_.empty()) << "the screen sends no analytics of its own";
}

TEST_F(HelpTest, BackWhileTheGateOpensStaysAndALaterBackKeyLeaves) {
    engine::RefPtr<HelpLayer> help(pushHelp());
    ASSERT_NE(help.get(), nullptr);
    engine::Node* leftPanel = help->getGateLayer()->getLeftPanel();
    const float leftAt = leftPanel->getPositionX();
    // The slide in ends before the gate is open, so the close request finds it moving.
    run(0.1f);
    pressBack();
    // Long enough for the slide in, whatever is left of the opening, and the slide out again, so
    // the screen has settled before it is checked.
    run(kSlideSeconds + kOpenSeconds + kSlideSeconds + 0.2f);
    EXPECT_EQ(director_->getRunningScene(), help->getParent()) << "the closing gate dropped the pop";
    EXPECT_EQ(help->getGateLayer()->getGateState(), GateLayer::Open);
    EXPECT_NEAR(leftPanel->getPositionX(), leftAt, 0.01f) << "in, then out again once the gate opened";
    // The dropped request must not leave the screen deaf: with the gate now open, the same key
    // goes through the full leave.
    pressBack();
    run(kSlideSeconds + kOpenSeconds + 0.2f);
    EXPECT_EQ(director_->getRunningScene(), base_.get());
}

TEST_F(HelpTest, TheMenuHelpButtonSlidesOutAndPushesTheHelpScreen) {
    fortara::MenuLayer* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    runEntry();
    menu->onHelpClicked();
    // The second click arrives while the first is still sliding the menu out. It must add nothing,
    // which the single opening event and the stack of two scenes below confirm.
    menu->onHelpClicked();
    run(kSlideSeconds + 0.1f);
    engine::Scene* running = director_->getRunningScene();
    ASSERT_NE(running, nullptr);
    EXPECT_NE(dynamic_cast<HelpLayer*>(running->getChildByTag(HelpLayer::kRootTag)), nullptr);
    EXPECT_EQ(opened("scene_help"), 1u);
    EXPECT_EQ(director_->getSceneStackSize(), 2u) << "the menu and one help screen";
}

}  // namespace
}  // namespace fortara_test
