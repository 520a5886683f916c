// The health bar from its layout (the build's file and broken ones), its size and place over
// its owner, its health display and trailing part on the manual clock, its two positions and
// its record.
#include <android/log.h>
#include <android/log/LogCapture.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BattlefieldSpritesFixture.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/TempFolder.h"
#include "engine/scene/Sprite.h"
#include "sprites/HealthBar.h"

namespace fortara_test {
namespace {

using fortara::HealthBar;
using Json = nlohmann::json;

// Every test gets a 40 x 24 owner on the stage and the generated resources as the place where the
// layout is looked up. Tests that need another layout write one into a temporary folder and switch
// to it with useFolder before they create a bar.
class HealthBarTest : public BattlefieldSpritesTest {
protected:
    void SetUp() override {
        BattlefieldSpritesTest::SetUp();
        useFolder(FORTARA_GENERATED_RESOURCES);
        owner_ = onStage(engine::Sprite::create());
        owner_->setContentSize(engine::Size(40, 24));
    }
    void TearDown() override {
        engine::FileUtils::getInstance()->resetForTesting();
        BattlefieldSpritesTest::TearDown();
    }

    static void useFolder(const std::string& folder) {
        auto* files = engine::FileUtils::getInstance();
        // The layout has the same file name in each folder, so a lookup remembered from the folder
        // before could still lead there; it is dropped before the search path is replaced.
        files->purgeCachedEntries();
        files->setSearchPaths({folder});
    }
    // A full bar of the build's layout on the owner, as a tank adds it.
    HealthBar* addBar(int maximum) {
        HealthBar* bar = HealthBar::createNode(maximum, owner_.get());
        if (bar) {
            owner_->addChild(bar);
        }
        return bar;
    }

    engine::RefPtr<engine::Sprite> owner_;
};

// The owner is 40 x 24, so the bar takes 24 as its width, with a height of 6. The inside loses one
// point on each edge: 24 - 2 = 22 and 6 - 2 = 4.
TEST_F(HealthBarTest, TheLayoutBindsTheFourPartsAndSizesThemToTheOwnersSmallerSide) {
    HealthBar* bar = addBar(10);
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->getOuterContent() && bar->getInnerContent() && bar->getNoticeProgress() &&
                bar->getCurrentProgress());
    EXPECT_EQ(bar->getContentSize(), engine::Size(24, 6));
    EXPECT_EQ(bar->getInnerSize(), engine::Size(22, 4));

    EXPECT_EQ(bar->getOuterContent()->getContentSize(), engine::Size(24, 6));
    EXPECT_EQ(bar->getOuterContent()->getAnchorPoint(), engine::Vec2::ANCHOR_MIDDLE);
    EXPECT_EQ(bar->getOuterContent()->getPosition(), engine::Vec2(12, 3));
    EXPECT_EQ(bar->getInnerContent()->getContentSize(), engine::Size(22, 4));
    EXPECT_EQ(bar->getInnerContent()->getAnchorPoint(), engine::Vec2::ANCHOR_MIDDLE);
    EXPECT_EQ(bar->getInnerContent()->getPosition(), engine::Vec2(12, 3));
    EXPECT_EQ(bar->getNoticeProgress()->getContentSize(), engine::Size(22, 4));
    EXPECT_EQ(bar->getCurrentProgress()->getContentSize(), engine::Size(22, 4));
    // The frame sits around the inside: the inside's corner is one point in from the frame's.
    const engine::Rect inner = bar->getInnerContent()->getBoundingBox();
    const engine::Rect outer = bar->getOuterContent()->getBoundingBox();
    // From the shared centre the inside starts at 12 - 11 = 1 and the frame at 12 - 12 = 0;
    // vertically it is 3 - 2 = 1 against 3 - 3 = 0.
    EXPECT_FLOAT_EQ(inner.getMinX() - outer.getMinX(), 1.f);
    EXPECT_FLOAT_EQ(inner.getMinY() - outer.getMinY(), 1.f);

    EXPECT_EQ(bar->getCurrentProgress()->getColor(), engine::Color3B::RED);
    EXPECT_EQ(bar->getAnchorPoint(), engine::Vec2::ANCHOR_MIDDLE);
    // Half the owner's width and 1.2 times its height: (20, 28.8), which puts the bar's middle 4.8
    // points above the owner's top edge.
    EXPECT_EQ(bar->getHomePosition(), engine::Vec2(20.f, 24.f * 1.2f));
    EXPECT_EQ(bar->getPosition(), bar->getHomePosition());
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(bar->getMaximumHealth(), 10);
    EXPECT_EQ(bar->getCurrentHealth(), 10);
    // The breadcrumb of the loaded bar asks for the edition first.
    EXPECT_EQ(bridge_.sent("Utils_isInstantApp").size(), 1u);
}

TEST_F(HealthBarTest, NoBarForALayoutThatCannotBeReadOrWhoseRootIsNoBar) {
    const struct {
        const char* name;
        const char* content;  // null: no file
    } cases[] = {
        {"no file", nullptr},
        {"not JSON", "{\"root\": {"},
        {"no root", R"({"tree": {"class": "HealthBar"}})"},
        {"root of another class", R"({"root": {"class": "Node", "children": [{"class": "LayerColor",
            "member": {"name": "outerContent_", "target": "root"}}]}})"},
        {"root of an unknown class", R"({"root": {"class": "HealthMeter"}})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        enginetest::TempFolder folder;
        if (c.content) {
            folder.put(HealthBar::kLayoutFile, c.content);
        }
        useFolder(folder.path());
        EXPECT_EQ(HealthBar::createNode(10, owner_.get()), nullptr);
    }
}

// The layout is read once and kept: a bar follows the file as it is now, rewritten to the same
// size, broken or mended, and takes its own owner and maximum.
TEST_F(HealthBarTest, BarsFollowTheLayoutFileAsItIsNow) {
    // Binds only the outer part and gives it the red asked for, so the colour of that part tells
    // which version of the file a bar was made from.
    const auto layoutWith = [](int red) {
        return R"({"root": {"class": "HealthBar", "children": [{"class": "LayerColor",
            "member": {"name": "outerContent_", "target": "root"},
            "properties": [{"name": "color", "type": "color3", "value": [)" +
               std::to_string(red) + R"(, 0, 0]}]}]}})";
    };
    // A missing bar or part reads as white, which equals none of the reds used here: the
    // comparison fails without a null pointer being followed.
    const auto outerColour = [](HealthBar* bar) {
        return bar && bar->getOuterContent() ? bar->getOuterContent()->getColor() : engine::Color3B::WHITE;
    };
    enginetest::TempFolder folder;
    const std::string path = folder.put(HealthBar::kLayoutFile, layoutWith(100));
    useFolder(folder.path());
    android::ScopedLogCapture capture(false);  // the parts this layout leaves out
    std::vector<std::string> errors;
    engine::setLogSink([&](bool isError, const std::string& line) {
        if (isError) errors.push_back(line);
    });
    HealthBar::prepareLayout();
    EXPECT_EQ(outerColour(addBar(10)), engine::Color3B(100, 0, 0));

    auto* files = engine::FileUtils::getInstance();
    // 200 has as many digits as 100, so the file keeps its length and a check of the size alone
    // would miss the change.
    ASSERT_TRUE(files->writeStringToFile(layoutWith(200), path));
    engine::RefPtr<engine::Sprite> other = onStage(engine::Sprite::create());
    other->setContentSize(engine::Size(30, 50));
    HealthBar* second = HealthBar::createNode(7, other.get());
    EXPECT_EQ(outerColour(second), engine::Color3B(200, 0, 0));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getMaximumHealth(), 7);
    // The smaller side of 30 x 50 is 30, so the width follows this owner while the height stays 6.
    EXPECT_EQ(second->getContentSize(), engine::Size(30, 6));

    ASSERT_TRUE(files->writeStringToFile(R"({"root": {"class": "HealthBar", )", path));
    EXPECT_EQ(HealthBar::createNode(10, owner_.get()), nullptr);
    // Asked again with the file unchanged, the broken layout is refused and logged a second time;
    // a kept failure passed over in silence would leave a single line.
    EXPECT_EQ(HealthBar::createNode(10, owner_.get()), nullptr);
    ASSERT_EQ(errors.size(), 2u) << "each refusal is told";
    EXPECT_NE(errors[0].find(HealthBar::kLayoutFile), std::string::npos) << errors[0];

    ASSERT_TRUE(files->writeStringToFile(layoutWith(50), path));
    EXPECT_EQ(outerColour(addBar(10)), engine::Color3B(50, 0, 0));
    engine::setLogSink(nullptr);
}

// Each missing part is one assertion line; the bar still works without it.
TEST_F(HealthBarTest, ALayoutMissingPartsGivesABarThatLeavesThemOut) {
    enginetest::TempFolder folder;
    // Two children, one bound and one whose name matches no part. That leaves the outer, notice
    // and current parts missing, hence the three lines counted below, with none for the unknown
    // name.
    folder.put(HealthBar::kLayoutFile, R"({"root": {"class": "HealthBar", "children": [
        {"class": "LayerColor", "member": {"name": "_innerContent", "target": "root"}},
        {"class": "LayerColor", "member": {"name": "somethingElse_", "target": "root"}}]}})");
    useFolder(folder.path());
    android::ScopedLogCapture capture(false);
    HealthBar* bar = addBar(10);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getOuterContent(), nullptr);
    ASSERT_NE(bar->getInnerContent(), nullptr);  // bound with its underscores at the other end
    EXPECT_EQ(bar->getInnerContent()->getContentSize(), engine::Size(22, 4));
    EXPECT_EQ(bar->getNoticeProgress(), nullptr);
    EXPECT_EQ(bar->getCurrentProgress(), nullptr);
    std::vector<std::string> missing;
    for (const auto& entry : capture.entries(ANDROID_LOG_ERROR, "qvkit")) {
        if (entry.text.find("HealthBar.cpp") != std::string::npos) {
            missing.push_back(entry.text);
        }
    }
    ASSERT_EQ(missing.size(), 3u);
    EXPECT_NE(missing[0].find("outerContent_"), std::string::npos);
    // The health change has neither a current nor a trailing part to scale here, and has to get by
    // without following their null pointers.
    bar->setHealth(4);
    bar->updatePosition(true);
    frames(30);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->getCurrentHealth(), 4);
}

TEST_F(HealthBarTest, HealthShowsTheBarOnlyBetweenEmptyAndFull) {
    HealthBar* bar = addBar(10);
    ASSERT_NE(bar, nullptr);
    const struct {
        int health;
        bool visible;
        int stored;
        float share;  // of the health part
    } steps[] = {
        {11, false, 10, 1.f},  // above the maximum: ignored
        {7, true, 7, 0.7f},    // a hit shows the bar
        {12, true, 7, 0.7f},   // ignored, the bar stays
        {10, false, 7, 0.7f},  // the maximum hides, the stored health kept
        {3, true, 3, 0.3f},   {1, true, 1, 0.1f}, {0, false, 1, 0.1f},  // empty hides
        {-4, false, 1, 0.1f}, {9, true, 9, 0.9f},
    };
    // One bar goes through the steps in order, so a row depends on those before it. After 7, the
    // value 12 changes nothing; 10 hides the bar but leaves 7 stored, and 3 then shows it again
    // with 3 / 10 = 0.3.
    for (const auto& s : steps) {
        SCOPED_TRACE(s.health);
        bar->setHealth(s.health);
        EXPECT_EQ(bar->isVisible(), s.visible);
        EXPECT_EQ(bar->getCurrentHealth(), s.stored);
        EXPECT_FLOAT_EQ(bar->getCurrentProgress()->getScaleX(), s.share);
        EXPECT_FLOAT_EQ(bar->getCurrentProgress()->getScaleY(), 1.f);
    }
}

TEST_F(HealthBarTest, TheTrailingPartEasesInFromTheOldHealthOverAThirdOfASecond) {
    HealthBar* bar = addBar(10);
    ASSERT_NE(bar, nullptr);
    engine::Node* notice = bar->getNoticeProgress();
    bar->setHealth(6);
    EXPECT_FLOAT_EQ(notice->getScaleX(), 1.f);
    EXPECT_FLOAT_EQ(bar->getCurrentProgress()->getScaleX(), 0.6f);
    // A step of no length lets the new action start its clock, so the frames after it count in
    // full.
    director_->stepFrame(0.f);
    // Nine frames are 0.15 s, half of about 0.3 s, and the way from 1 to 0.6 is 0.4, so the scale
    // expected is 1 - 0.4 * 0.2929 = 0.883.
    frames(9);  // half way: a sine ease-in has covered 1 - cos(pi / 4) of the way
    EXPECT_NEAR(notice->getScaleX(), 1.f - 0.4f * 0.2929f, 0.01f);
    // A second hit while it shrinks: it jumps to the health before it and starts again.
    bar->setHealth(2);
    // The part was still near 0.88 and is set to 6 / 10, the share before this hit, so only the
    // latest loss is trailed.
    EXPECT_FLOAT_EQ(notice->getScaleX(), 0.6f);
    director_->stepFrame(0.f);
    // Seventeen frames are 0.283 s, just short of the end; two more make 0.317 s and pass it.
    frames(17);
    EXPECT_GT(notice->getScaleX(), 0.2f);
    frames(2);
    EXPECT_FLOAT_EQ(notice->getScaleX(), 0.2f);
    EXPECT_FLOAT_EQ(notice->getScaleY(), 1.f);
    EXPECT_EQ(notice->getNumberOfRunningActions(), 0u);
}

TEST_F(HealthBarTest, TheBarMovesOnceToEachPositionAndEachMoveStopsTheOther) {
    HealthBar* bar = addBar(10);
    ASSERT_NE(bar, nullptr);
    const engine::Vec2 home = bar->getHomePosition();
    const engine::Vec2 lowered(home.x, home.y - 10.f);

    bar->updatePosition(false);  // already at home
    EXPECT_EQ(bar->getNumberOfRunningActions(), 0u);
    bar->updatePosition(true);
    bar->updatePosition(true);
    // The second request finds the bar already lowering and adds no second move, which would pull
    // at the same position.
    EXPECT_EQ(bar->getNumberOfRunningActions(), 1u);
    EXPECT_NE(bar->getActionByTag(HealthBar::kLowerActionTag), nullptr);
    EXPECT_TRUE(bar->isLowered());
    director_->stepFrame(0.f);
    frames(10);
    EXPECT_EQ(bar->getPosition(), lowered);

    // Turned back half way: the lowering move stops, the bar goes home from where it is.
    bar->updatePosition(false);
    director_->stepFrame(0.f);
    frames(2);
    bar->updatePosition(true);
    EXPECT_EQ(bar->getActionByTag(HealthBar::kRaiseActionTag), nullptr);
    EXPECT_NE(bar->getActionByTag(HealthBar::kLowerActionTag), nullptr);
    bar->updatePosition(false);
    EXPECT_EQ(bar->getActionByTag(HealthBar::kLowerActionTag), nullptr);
    EXPECT_NE(bar->getActionByTag(HealthBar::kRaiseActionTag), nullptr);
    director_->stepFrame(0.f);
    frames(10);
    // Home is reached exactly although this move began part of the way up: a fixed rise of 10
    // points from there would have ended too high.
    EXPECT_EQ(bar->getPosition(), home);
    EXPECT_FALSE(bar->isLowered());
}

TEST_F(HealthBarTest, TheRecordRoundTripsAndAnUnfitRecordIsRefused) {
    HealthBar* written = addBar(12);
    ASSERT_NE(written, nullptr);
    written->setHealth(5);
    const Json record = written->save();
    EXPECT_EQ(record.dump(), R"({"a0":12,"a1":5})");

    // Made with a maximum of 3, below the stored 5, so the read bar can only match if the record's
    // maximum replaces its own.
    HealthBar* read = HealthBar::createNode(3, owner_.get());
    ASSERT_NE(read, nullptr);
    ASSERT_TRUE(read->load(record));
    EXPECT_EQ(read->getMaximumHealth(), 12);
    EXPECT_EQ(read->getCurrentHealth(), 5);
    EXPECT_TRUE(read->isVisible());
    EXPECT_FLOAT_EQ(read->getCurrentProgress()->getScaleX(), 5.f / 12.f);
    EXPECT_EQ(read->save(), record);

    // One fault each: no object, a field missing, a string, a fraction, a null, and a number too
    // large for a 32-bit int. 4294967308 is 2^32 + 12, which cut down to 32 bits would pass for
    // 12.
    for (const char* text :
         {R"([12, 5])", R"({"a0": 12})", R"({"a1": 5})", R"({"a0": "12", "a1": 5})",
          R"({"a0": 12, "a1": 5.5})", R"({"a0": 4294967308, "a1": 5})", R"({"a0": 12, "a1": null})"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(read->load(Json::parse(text)));
        // The bar still holds 12 and 5 after each refusal, so a record with one good field must
        // not be half applied.
        EXPECT_EQ(read->save(), record);
    }
}

}  // namespace
}  // namespace fortara_test
