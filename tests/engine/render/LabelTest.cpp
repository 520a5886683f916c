// Labels from a TrueType file (the system's DejaVu Sans from fonts-dejavu-core) and the
// system-font fallback: glyph pixels, colour and effects, wrapping, overflow and UTF-8.
#include <gtest/gtest.h>

#include <string>

#include "engine/base/Log.h"
#include "engine/scene/Label.h"
#include "fixtures/engine/DrawingFixture.h"

namespace engine::testing {
namespace {

// Puts text on a small scene, draws a frame and judges the result by counting pixels, since exact
// glyph shapes depend on the rasteriser. The fixture's count() scans the whole frame on one side
// of a rectangle, and lit() tells ink from the dark background. Tests about wrapping and decoding
// ask the label directly and draw nothing. The font must be installed at this path: a label whose
// file is missing silently takes the system font, so the first drawing test checks that this did
// not happen.
const std::string kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class LabelTest : public DrawingTest {
public:
    // Counts drawn pixels whose colour passes the test inside (or outside) a rectangle.
    template <class F>
    int count(const Rect& r, bool inside, F&& test) const {
        int n = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                // A pixel belongs to the rectangle when its centre does: with a left edge at 10,
                // column 10 (centre 10.5) is in and column 9 (centre 9.5) is out.
                const bool in = r.containsPoint(Vec2(x + 0.5f, y + 0.5f));
                if (in == inside && test(pixel(x, y))) {
                    ++n;
                }
            }
        }
        return n;
    }
    // The threshold of 40 passes over the faintest antialiased edges, so they count neither as ink
    // inside a box nor as a spill outside it.
    static bool lit(const Color4B& c) { return c.r > 40 || c.g > 40 || c.b > 40; }
};

TEST_F(LabelTest, DrawsGlyphPixelsInItsTextColourInsideItsBox) {
    Label* label = Label::createWithTTF("Fortara", kFont, 20);
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(label->isUsingSystemFont());
    label->setTextColor(Color4B(255, 0, 0, 255));
    label->setPosition(60, 40);
    scene_->addChild(label);
    drawFrame();
    const Rect box = label->getBoundingBox();
    EXPECT_GT(box.size.width, 40.f);
    EXPECT_GT(box.size.height, 15.f);
    // A loose lower bound: it proves that solid red glyphs were drawn without fixing how many
    // pixels the rasteriser fills.
    EXPECT_GT(count(box, true, [](const Color4B& c) { return c.r > 200 && c.g < 40 && c.b < 40; }), 60);
    EXPECT_EQ(count(box, false, lit), 0);
}

TEST_F(LabelTest, NodeColourAndOpacityTintTheText) {
    // Straight vertical strokes leave fully covered pixels, whose colour can be predicted. Green
    // at opacity 128 over the dark background gives about 255 * 128 / 255 = 128, inside the 100 to
    // 140 window below.
    Label* label = Label::createWithTTF("IIII", kFont, 30);
    label->setColor(Color3B(0, 255, 0));
    label->setOpacity(128);
    label->setPosition(60, 40);
    scene_->addChild(label);
    drawFrame();
    const int greenish = count(label->getBoundingBox(), true, [](const Color4B& c) {
        return c.g > 100 && c.g < 140 && c.r < 10 && c.b < 10;
    });
    EXPECT_GT(greenish, 20);
}

TEST_F(LabelTest, ShrinkLowersTheFontUntilTheTextFitsItsBox) {
    Label* label = Label::createWithTTF("A rather long caption", kFont, 24, Size(60, 20));
    label->setOverflow(Label::Overflow::SHRINK);
    // With wrapping off the caption stays on one line, so a smaller font is the way left to fit it
    // into 60 points.
    label->enableWrap(false);
    label->setPosition(60, 40);
    scene_->addChild(label);
    drawFrame();
    // The box keeps the size it was given; the font gives way. The lower bound of 4 below catches
    // a search that shrinks the text to nothing.
    EXPECT_EQ(label->getContentSize(), Size(60, 20));
    EXPECT_LT(label->getRenderingFontSize(), 24.f);
    EXPECT_GT(label->getRenderingFontSize(), 4.f);
    const Rect box = label->getBoundingBox();
    EXPECT_GT(count(box, true, lit), 10);
    EXPECT_EQ(count(box, false, lit), 0);
}

TEST_F(LabelTest, OverflowDecidesWhatHappensToTextTooBigForTheBox) {
    struct Case {
        Label::Overflow overflow;
        bool inkOutsideBox;
        bool boxGrows;
    } cases[] = {
        {Label::Overflow::NONE, true, false},
        {Label::Overflow::CLAMP, false, false},
        {Label::Overflow::RESIZE_HEIGHT, false, true},
    };
    for (const Case& c : cases) {
        Label* label = Label::createWithTTF("wide words wrap here", kFont, 16, Size(50, 10));
        label->setOverflow(c.overflow);
        label->setPosition(60, 40);
        scene_->addChild(label);
        drawFrame();
        // The text wraps at 50 points in all three modes; they differ in what becomes of the lines
        // that do not fit into 10 points of height.
        EXPECT_GT(label->getStringNumLines(), 1);
        EXPECT_EQ(label->getContentSize().height > 10.f, c.boxGrows) << int(c.overflow);
        // The box is read after the mode has been applied. For RESIZE_HEIGHT it has grown around
        // the lines, so no ink is left outside it.
        EXPECT_EQ(count(label->getBoundingBox(), false, lit) > 0, c.inkOutsideBox) << int(c.overflow);
        // Taken off the scene so that its ink is not counted in the next case.
        label->removeFromParent();
    }
}

TEST_F(LabelTest, WrapsAtSpacesAndWithoutThemOnlyWhenAsked) {
    // A height of 0 sets no limit, so the width of 45 alone decides the breaks.
    Label* words = Label::createWithTTF("one two three", kFont, 14, Size(45, 0));
    EXPECT_EQ(words->getStringNumLines(), 3);
    Label* run = Label::createWithTTF("abcdefghijkl", kFont, 14, Size(45, 0));
    // A run without spaces has no place to break, so it stays on one line even where it is wider
    // than the box.
    EXPECT_EQ(run->getStringNumLines(), 1);
    run->setLineBreakWithoutSpace(true);
    EXPECT_GT(run->getStringNumLines(), 1);
    // Turning wrapping off wins over the line-break setting, which is still on.
    run->enableWrap(false);
    EXPECT_EQ(run->getStringNumLines(), 1);
    // Newlines in the text break lines even when no box width is given.
    Label* breaks = Label::createWithTTF("a\nb\nc", kFont, 14);
    EXPECT_EQ(breaks->getStringNumLines(), 3);
}

TEST_F(LabelTest, HorizontalAlignmentPlacesTheLineInTheBox) {
    Label* label = Label::createWithTTF("ab", kFont, 16, Size(100, 20), TextHAlignment::RIGHT);
    // With this anchor the box covers x from 10 to 110 and y from 30 to 50, which the rectangles
    // below divide into a near and a far part.
    label->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    label->setPosition(10, 30);
    scene_->addChild(label);
    drawFrame();
    EXPECT_EQ(count(Rect(10, 30, 60, 20), true, lit), 0);
    EXPECT_GT(count(Rect(80, 30, 30, 20), true, lit), 5);
    // Changed after a drawing, so the label must lay out its text again for the next frame instead
    // of reusing the old picture.
    label->setHorizontalAlignment(TextHAlignment::LEFT);
    drawFrame();
    EXPECT_GT(count(Rect(10, 30, 30, 20), true, lit), 5);
    EXPECT_EQ(count(Rect(60, 30, 50, 20), true, lit), 0);
}

TEST_F(LabelTest, OutlineAndShadowDrawInTheirColours) {
    Label* label = Label::createWithTTF("H", kFont, 30);
    label->enableOutline(Color4B(0, 0, 255, 255), 2);
    // The offset moves the shadow out from behind the glyph and its outline, so some of its green
    // stays visible.
    label->enableShadow(Color4B(0, 255, 0, 255), Size(6, -6), 0);
    label->setPosition(60, 40);
    scene_->addChild(label);
    drawFrame();
    const Rect all(0, 0, kWidth, kHeight);
    EXPECT_GT(count(all, true, [](const Color4B& c) { return c.b > 200 && c.r < 60 && c.g < 60; }), 10);
    EXPECT_GT(count(all, true, [](const Color4B& c) { return c.g > 200 && c.r < 60 && c.b < 60; }), 10);
    // The three colour tests exclude each other, so the white glyph, blue outline and green shadow
    // must each show pixels of their own.
    EXPECT_GT(count(all, true, [](const Color4B& c) { return c.r > 200 && c.g > 200 && c.b > 200; }), 10);
}

TEST_F(LabelTest, MissingFontFallsBackToTheSystemFont) {
    std::string errors;
    setLogSink([&](bool isError, const std::string& line) {
        if (isError) {
            errors += line;
        }
    });
    Label* label = Label::createWithTTF("Back", "fonts/No Such Font.ttf", 20);
    // The sink refers to a local string, so it is removed before the first ASSERT, which could
    // leave the test early.
    setLogSink(nullptr);
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->isUsingSystemFont());
    EXPECT_NE(errors.find("No Such Font.ttf"), std::string::npos);
    label->setPosition(60, 40);
    scene_->addChild(label);
    Label* system = Label::createWithSystemFont("Back", "Arial", 20);
    EXPECT_TRUE(system->isUsingSystemFont());
    // Equal sizes for the same text at the same point size show that the fallback kept the size
    // asked for.
    EXPECT_EQ(system->getContentSize(), label->getContentSize());
    drawFrame();
    EXPECT_GT(count(label->getBoundingBox(), true, lit), 20);
}

TEST_F(LabelTest, TextIsDecodedAsUtf8AndMalformedBytesDoNotStopIt) {
    // Ten bytes but seven characters: the accented letter takes two bytes and the tick three.
    Label* label = Label::createWithTTF("h\xC3\xA9llo \xE2\x9C\x93", kFont, 12);
    EXPECT_EQ(label->getStringLength(), 7u);
    // The literal is split because b is a hex digit and would otherwise be read as part of the
    // \xFF escape. The three malformed bytes, a stray one and a sequence cut short, add two to the
    // length.
    label->setString("a\xFF" "b\xE2\x9C");
    EXPECT_EQ(label->getStringLength(), 4u);
    label->setString("");
    EXPECT_EQ(label->getStringLength(), 0u);
    // An empty text has nothing to draw, so callers of getTexture must expect null.
    EXPECT_EQ(label->getTexture(), nullptr);
}

}  // namespace
}  // namespace engine::testing
