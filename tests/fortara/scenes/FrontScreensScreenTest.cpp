// The about screen and the high-score table drawn headless at phone frame sizes after the gate
// has opened: the version text, the rows and every button on screen and drawn, and fingers
// through the view reaching each button's effect. FORTARA_SCREENSHOT_DIR keeps a picture of each.
#include "fortara/scenes/FrontScreensFixture.h"
#include "scenes/GameSplashLayer.h"

namespace fortara_test {
namespace {

using fortara::AboutLayer;
using fortara::HighScoresLayer;

// The size parameter reaches the fixture through frameSize(), so each test body below runs once
// for every size in the list at the end.
class FrontScreenDrawnTest : public FrontScreenTest, public ::testing::WithParamInterface<engine::Size> {
protected:
    engine::Size frameSize() const override { return GetParam(); }

    // The casts drop the decimals that std::to_string would print for a float: 480.f by 320.f
    // gives "480x320". The picture names end in it, so a run at one size does not overwrite the
    // picture of another.
    std::string sizeName() const {
        return std::to_string(static_cast<int>(GetParam().width)) + "x" + std::to_string(static_cast<int>(GetParam().height));
    }
    // On screen and not one flat colour.
    void expectShown(engine::Node* node, const std::string& what) {
        // A failed ASSERT leaves only this helper, not the calling test, which goes on to its next
        // node. It must come first because the box is read from the node.
        ASSERT_NE(node, nullptr) << what;
        const engine::Rect box = worldRect(node);
        EXPECT_TRUE(insideVisibleArea(box)) << what << " off screen";
        const auto pixels = pixelsUnder(box);
        ASSERT_FALSE(pixels.empty()) << what;
        // A node can lie inside the frame and still draw nothing, so the pixels under it must hold
        // at least two colours.
        EXPECT_FALSE(allOneColour(pixels)) << what << " is blank";
    }
};

TEST_P(FrontScreenDrawnTest, TheAboutScreenShowsItsVersionAndAnswersEveryButton) {
    // Both answers are in place before the layer is created, so anything it reads while it is
    // being built finds them.
    javaSide().answer("Utils_getVersionName", "2.1");
    javaSide().answer("Utils_getVersionCode", "37");
    engine::RefPtr<AboutLayer> about(pushAbout());
    ASSERT_NE(about.get(), nullptr);
    run(kEntrySeconds);
    ASSERT_EQ(about->getGateLayer()->getGateState(), fortara::GateLayer::Open);
    drawFrame();
    saveShot("about-" + sizeName());

    expectShown(about->getBuildText(), "the version text");
    // The tiled background covers the whole frame: no band of black around the content.
    const engine::Rect visible = view_->getVisibleRect();
    // A later child at the background's z order replaces an earlier one, and the pointer stays
    // null when there is none, which the assertion catches before the box is measured.
    engine::Node* background = nullptr;
    for (engine::Node* child : about->getChildren()) {
        background = child->getLocalZOrder() == fortara::SceneBase::kBackgroundZOrder ? child : background;
    }
    ASSERT_NE(background, nullptr);
    const engine::Rect covered = worldRect(background);
    // Each edge may fall short by half a unit to allow for rounding. A background larger than the
    // frame passes, as only a gap counts.
    EXPECT_LE(covered.getMinX(), visible.getMinX() + 0.5f);
    EXPECT_LE(covered.getMinY(), visible.getMinY() + 0.5f);
    EXPECT_GE(covered.getMaxX(), visible.getMaxX() - 0.5f);
    EXPECT_GE(covered.getMaxY(), visible.getMaxY() - 0.5f);
    const auto links = buttonsUnder(about->getContentWidget());
    const auto home = buttonsUnder(about->getLeftWidget());
    ASSERT_EQ(links.size(), 4u);
    ASSERT_EQ(home.size(), 1u);
    for (engine::ui::Button* button : links) {
        expectShown(button, "a link button");
    }
    expectShown(home.front(), "home");

    // Taken before the taps, so that only a mail sent by these buttons counts. Four taps must give
    // one mail and three links.
    const std::size_t mails = javaSide().sent("Utils_sendMail").size();
    for (engine::ui::Button* button : links) {
        tapNode(button);
    }
    EXPECT_EQ(javaSide().sent("Utils_sendMail").size(), mails + 1);
    const std::string id = fortara::settings::FORTARA_ABOUT_SOCIAL_PAGE_ID;
    // The links come in the order of the taps, which is the layout order buttonsUnder() collects.
    // The mail button adds nothing here, so its place among the four is not checked. The launcher
    // accepts every link by default, so no opening is reported as failed.
    EXPECT_EQ(links_, (std::vector<std::string>{fortara::settings::FORTARA_ABOUT_VIDEO_CHANNEL_LINK,
                                                fortara::settings::FORTARA_ABOUT_WEB_SITE_LINK, "fb://page/" + id}));
    // Home comes last because it leaves the screen. Once the gate has closed and the slide has
    // ended, the base scene pushed under this one in SetUp() must be running again.
    tapNode(home.front());
    run(kLeaveSeconds);
    EXPECT_EQ(director_->getRunningScene(), base_.get());
}

TEST_P(FrontScreenDrawnTest, TheTableShowsFiveRowsAndLeavesByHome) {
    // Written before the table is created. Only row 0 is set here, yet the table must still draw
    // five rows.
    qv::set<fortara::saved::Hiscore>(fortara::HiscoreRow{"26/12/2026", 123456}, 0);
    engine::RefPtr<HighScoresLayer> table(pushTable());
    ASSERT_NE(table.get(), nullptr);
    run(kEntrySeconds);
    ASSERT_EQ(table->getGateLayer()->getGateState(), fortara::GateLayer::Open);
    drawFrame();
    saveShot("high-scores-" + sizeName());

    const auto rows = shownRows(table.get());
    ASSERT_EQ(rows.size(), 5u);
    for (const ShownRow& row : rows) {
        expectShown(row.date, "date " + row.date->getString());
        expectShown(row.score, "score " + row.score->getString());
    }
    const auto home = buttonsUnder(table->getLeftWidget());
    ASSERT_EQ(home.size(), 1u);
    expectShown(home.front(), "home");
    tapNode(home.front());
    run(kLeaveSeconds);
    EXPECT_EQ(director_->getRunningScene(), base_.get());
}

// The loading scene spans the frame: its background covers it, the logo stands at its centre
// and the build text inside it.
TEST_P(FrontScreenDrawnTest, TheLoadingSceneCoversTheFrameWithItsLogoInTheMiddle) {
    javaSide().answer("Utils_getVersionName", "2.1");
    javaSide().answer("Utils_getVersionCode", "37");
    engine::RefPtr<engine::Scene> scene(fortara::GameSplashLayer::scene());
    // The scene is built but never handed to the director, so this test measures boxes and reads
    // no pixels.
    ASSERT_NE(scene.get(), nullptr);
    auto* layer = dynamic_cast<fortara::GameSplashLayer*>(scene->getChildByTag(fortara::GameSplashLayer::kRootTag));
    ASSERT_NE(layer, nullptr);
    const engine::Rect visible = view_->getVisibleRect();
    engine::Node* background = nullptr;
    for (engine::Node* child : layer->getChildren()) {
        background = child->getLocalZOrder() == fortara::SceneBase::kBackgroundZOrder ? child : background;
    }
    ASSERT_NE(background, nullptr);
    const engine::Rect covered = worldRect(background);
    EXPECT_LE(covered.getMinX(), visible.getMinX() + 0.5f);
    EXPECT_LE(covered.getMinY(), visible.getMinY() + 0.5f);
    EXPECT_GE(covered.getMaxX(), visible.getMaxX() - 0.5f);
    EXPECT_GE(covered.getMaxY(), visible.getMaxY() - 0.5f);
    ASSERT_NE(layer->getLogoSprite(), nullptr);
    const engine::Rect logo = worldRect(layer->getLogoSprite());
    // Only the horizontal middle is compared; vertically the logo just has to lie inside the
    // visible area.
    EXPECT_NEAR(logo.getMidX(), visible.getMidX(), 0.5f);
    EXPECT_TRUE(insideVisibleArea(logo));
    ASSERT_NE(layer->getBuildText(), nullptr);
    EXPECT_TRUE(insideVisibleArea(worldRect(layer->getBuildText())));
}

// The shapes run from 4:3 (320x240, 1024x768) through 3:2 and 16:9 to 20:9 (2400x1080), so a
// layout that fits only one aspect ratio fails at another.
INSTANTIATE_TEST_SUITE_P(FrameSizes, FrontScreenDrawnTest,
                         ::testing::Values(engine::Size(480.f, 320.f), engine::Size(320.f, 240.f),
                                           engine::Size(1024.f, 768.f), engine::Size(1280.f, 720.f),
                                           engine::Size(2400.f, 1080.f)));

}  // namespace
}  // namespace fortara_test
