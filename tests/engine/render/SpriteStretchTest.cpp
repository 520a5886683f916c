// A sprite's content size and its picture: kept at the frame's size by default, stretched over
// the content once stretching is on (a progress bar, a picture fitted into a layout's slot).
#include <gtest/gtest.h>

#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "fixtures/engine/DrawingFixture.h"

namespace engine::testing {
namespace {

using SpriteStretchTest = DrawingTest;

const Color4B kRed(255, 0, 0, 255);

// How many pixels of row y, from x = 0, are red.
int redRun(const DrawingTest& test, int y) {
    int run = 0;
    while (run < DrawingTest::kWidth && near(test.pixel(run, y), kRed)) {
        ++run;
    }
    return run;
}

TEST_F(SpriteStretchTest, ContentSizeStretchesThePictureOnlyWhenAskedTo) {
    struct Case {
        const char* name;
        bool stretch;
        Size content;
        int drawnWidth;  // from the left edge of the content box on row 5
    };
    const Case cases[] = {
        {"off: the frame's 20 points in a box of 40", false, Size(40, 10), 20},
        {"on: 40 wide", true, Size(40, 10), 40},
        {"on: shrunk to 7", true, Size(7, 10), 7},
        {"on: nothing at 0", true, Size(0, 10), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene_->removeAllChildren();
        RefPtr<Texture2D> texture(solidTexture(20, 10, kRed));
        Sprite* sprite = Sprite::createWithTexture(texture.get());
        ASSERT_NE(sprite, nullptr);
        sprite->setAnchorPoint(Vec2::ZERO);
        sprite->setPosition(Vec2::ZERO);
        sprite->setStretchEnabled(c.stretch);
        sprite->setContentSize(c.content);
        scene_->addChild(sprite);
        drawFrame();
        EXPECT_EQ(redRun(*this, 5), c.drawnWidth);
    }
}

TEST_F(SpriteStretchTest, ANewFrameThenTheOldSizeFitsTheNewPictureIntoTheSlot) {
    RefPtr<Texture2D> small(solidTexture(10, 10, kRed));
    RefPtr<Texture2D> large(solidTexture(50, 30, kRed));
    Sprite* slot = Sprite::createWithTexture(small.get());
    ASSERT_NE(slot, nullptr);
    slot->setAnchorPoint(Vec2::ZERO);
    slot->setStretchEnabled(true);
    scene_->addChild(slot);
    const Size kept = slot->getContentSize();
    RefPtr<SpriteFrame> frame(SpriteFrame::createWithTexture(large.get(), Rect(0, 0, 50, 30)));
    slot->setSpriteFrame(frame.get());
    EXPECT_EQ(slot->getContentSize().width, 50.f) << "a new frame brings its size";
    slot->setContentSize(kept);
    drawFrame();
    EXPECT_EQ(redRun(*this, 5), 10);
    EXPECT_FALSE(near(pixel(5, 12), kRed)) << "nothing above the slot";
}

}  // namespace
}  // namespace engine::testing
