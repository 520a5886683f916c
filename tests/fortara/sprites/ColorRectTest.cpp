// The battlefield's colour rectangle: its size, texture rectangle and colour, and what it draws.
#include <gtest/gtest.h>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "fixtures/engine/DrawingFixture.h"
#include "sprites/ColorRect.h"

namespace fortara_test {
namespace {

using engine::Color3B;
using engine::Color4B;
using engine::Rect;
using engine::testing::near;

using ColorRectTest = engine::testing::DrawingTest;

// Each rectangle is drawn alone and probed at two opposite corners and at the pixel beside each of
// them. The second one starts at (5, 7): its origin must stay in the texture rectangle but must
// not move the drawing.
TEST_F(ColorRectTest, TakesTheRectanglesSizeAndDrawsItsColourOverItAlone) {
    struct Case {
        Rect rectangle;
        Color3B colour;
    };
    const Case cases[] = {
        {Rect(0, 0, 40, 20), Color3B(255, 0, 0)},
        {Rect(5, 7, 12, 30), Color3B(0, 128, 255)},
        {Rect(0, 0, 1, 1), Color3B(10, 200, 30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rectangle.size.width << " x " << c.rectangle.size.height);
        scene_->removeAllChildren();
        fortara::ColorRect* rect = fortara::ColorRect::create(c.rectangle, c.colour);
        ASSERT_NE(rect, nullptr);
        EXPECT_EQ(rect->getContentSize(), c.rectangle.size);
        EXPECT_EQ(rect->getTextureRect(), c.rectangle);
        EXPECT_EQ(rect->getColor(), c.colour);

        // With the anchor at the lower left corner, the position is the first pixel covered.
        rect->setAnchorPoint(engine::Vec2::ZERO);
        rect->setPosition(50, 30);
        scene_->addChild(rect);
        drawFrame();
        // The last covered column and row: 40 x 20 at (50, 30) ends at 50 + 40 - 1 = 89 and 30 +
        // 20 - 1 = 49.
        const int right = 50 + static_cast<int>(c.rectangle.size.width) - 1;
        const int top = 30 + static_cast<int>(c.rectangle.size.height) - 1;
        const Color4B inside(c.colour.r, c.colour.g, c.colour.b, 255);
        EXPECT_TRUE(near(pixel(50, 30), inside));
        EXPECT_TRUE(near(pixel(right, top), inside));
        // An untouched pixel may read as opaque black or as clear, so either passes.
        EXPECT_TRUE(near(pixel(49, 30), Color4B(0, 0, 0, 255)) || pixel(49, 30).a == 0);
        EXPECT_TRUE(near(pixel(right + 1, top), Color4B(0, 0, 0, 255)) || pixel(right + 1, top).a == 0);
    }
}

}  // namespace
}  // namespace fortara_test
