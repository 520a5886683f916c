// Drawn headless on the real GL: the shader cache and its rebuild after a renderer loss, the
// toolkit's programs compiling, nine-slice sprites drawn through the colour matrix, and
// screen captures read back from drawn frames.
#include <android/log.h>
#include <android/log/LogCapture.h>

#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/director/EventDispatcher.h"
#include "engine/render/GLContext.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramCache.h"
#include "engine/render/GLProgramState.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/SpriteFrame.h"
#include "fixtures/engine/DrawingFixture.h"
#include "fixtures/engine/TintProgram.h"
#include "qv/stagekit/QVShaderUtils.h"
#include "qv/stagekit/Scale9SpriteWithHsv.h"
#include "qv/stagekit/ScreenCapture.h"
#include "qv/stagekit/ShaderManager.h"
#include "qv/stagekit/TentBlur.h"

namespace qv {
namespace {

using engine::Color4B;
using engine::GLProgram;
using engine::GLProgramCache;
using engine::GLProgramState;
using engine::Image;
using engine::Rect;
using engine::RefPtr;
using engine::Size;
using engine::testing::DrawingTest;
using engine::testing::kTintFragmentShader;
using engine::testing::kTintVertexShader;
using engine::testing::near;


// Shaders stay for the life of the process: each run of a test takes names of its own.
std::string uniqueName(const std::string& base) {
    // One counter serves every base name, so suffixes are unique across the whole process but not
    // consecutive for one base: "a", "b", "a" give test_a_1, test_b_2 and test_a_3.
    static int runs = 0;
    return "test_" + base + "_" + std::to_string(++runs);
}

// Counts error entries under the tag "qvkit" whose text begins with "assertion failed"; rfind with
// position 0 can match only at the start. The count covers everything captured so far, so a test
// that checks twice must expect the running total the second time.
int assertionCount(const android::ScopedLogCapture& capture) {
    int count = 0;
    for (const auto& entry : capture.entries(ANDROID_LOG_ERROR, "qvkit")) {
        count += entry.text.rfind("assertion failed", 0) == 0 ? 1 : 0;
    }
    return count;
}

class ShaderDrawingTest : public DrawingTest {
public:
    // A nine-slice HSV sprite of one colour filling a 40 x 40 square at the middle.
    Scale9SpriteWithHsv* hsvSquare(const Color4B& colour) {
        engine::Texture2D* texture = solidTexture(8, 8, colour);
        auto* sprite = Scale9SpriteWithHsv::createWithSpriteFrame(
            engine::SpriteFrame::createWithTexture(texture, Rect(0, 0, 8, 8)));
        // An ASSERT_ macro returns from the function without a value, which does not compile in
        // one that returns a pointer, so this check is an EXPECT_.
        EXPECT_NE(sprite, nullptr);
        sprite->setContentSize(Size(40, 40));
        sprite->setPosition(60, 40);
        scene_->addChild(sprite);
        return sprite;
    }
};

// ---- the shader cache

TEST_F(ShaderDrawingTest, AddingTwiceKeepsTheFirstSourcesAndProgramsAreMadeOnDemand) {
    android::ScopedLogCapture capture(false);
    ShaderManager& manager = ShaderManager::getInstance();
    const std::string name = uniqueName("first_sources");
    manager.addShader(name, kTintVertexShader, kTintFragmentShader);
    EXPECT_TRUE(manager.isAdded(name));
    EXPECT_FALSE(GLProgramCache::getInstance()->hasGLProgram(name)) << "nothing built before it is asked for";

    // The second pair cannot compile, so if it replaced the first one, getProgram below would find
    // nothing to link. The duplicate costs one assertion and changes nothing else.
    manager.addShader(name, "not glsl", "not glsl either");
    EXPECT_EQ(assertionCount(capture), 1);
    GLProgram* program = manager.getProgram(name);
    ASSERT_NE(program, nullptr);
    EXPECT_TRUE(program->isLinked());
    EXPECT_EQ(program->getFragmentSource(), kTintFragmentShader);
    EXPECT_EQ(GLProgramCache::getInstance()->getGLProgram(name), program);

    // Each call gives a state of its own around the one cached program, so uniforms set for one
    // user do not show up in another's drawing.
    GLProgramState* first = manager.createProgramState(name);
    GLProgramState* second = manager.createProgramState(name);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->getGLProgram(), program);
    EXPECT_EQ(second->getGLProgram(), program);

    const std::string unknown = uniqueName("never_added");
    EXPECT_FALSE(manager.isAdded(unknown));
    EXPECT_EQ(manager.getProgram(unknown), nullptr);
    EXPECT_EQ(manager.createProgramState(unknown), nullptr);
    // Running total: one for the duplicate add, one for getProgram and one for createProgramState
    // on the unknown name. Asking isAdded about it logs none.
    EXPECT_EQ(assertionCount(capture), 3);
}

TEST_F(ShaderDrawingTest, SourcesThatDoNotBuildGiveNoneAndAnAssertion) {
    android::ScopedLogCapture capture(false);
    ShaderManager& manager = ShaderManager::getInstance();
    const std::string broken = uniqueName("broken");
    // The vertex shader is a good one, so the failure comes from the undeclared name in the
    // fragment shader alone.
    manager.addShader(broken, kTintVertexShader, "void main() { gl_FragColor = nonsense; }");
    EXPECT_EQ(manager.getProgram(broken), nullptr);
    EXPECT_EQ(manager.createProgramState(broken), nullptr);
    // One per call: createProgramState reports the failed build once, not a second time for the
    // state it could not make.
    EXPECT_EQ(assertionCount(capture), 2);
    EXPECT_FALSE(GLProgramCache::getInstance()->hasGLProgram(broken)) << "a later call tries again";
}

TEST_F(ShaderDrawingTest, RendererRecreatedRebuildsProgramsInPlace) {
    ShaderManager& manager = ShaderManager::getInstance();
    const std::string rebuilt = uniqueName("rebuilt");
    const std::string neverBuilt = uniqueName("never_built");
    manager.addShader(rebuilt, kTintVertexShader, kTintFragmentShader);
    manager.addShader(neverBuilt, kTintVertexShader, kTintFragmentShader);
    GLProgram* program = manager.getProgram(rebuilt);
    ASSERT_NE(program, nullptr);

    // The state is made before the loss and held through it, because the test is about a state
    // that already exists drawing again.
    RefPtr<GLProgramState> state(manager.createProgramState(rebuilt));
    state->setUniformVec4("u_tint", 0.f, 1.f, 0.f, 1.f);
    // The texture is white so that the pixel read back shows the tint alone.
    auto* sprite = engine::Sprite::createWithTexture(solidTexture(20, 20, Color4B(255, 255, 255, 255)));
    sprite->setPosition(60, 40);
    sprite->setGLProgramState(state.get());
    scene_->addChild(sprite);
    drawFrame();
    ASSERT_TRUE(near(pixel(60, 40), Color4B(0, 255, 0, 255)));

    // As after a lost context: the program object is there but its GL side is gone.
    program->reset();
    // Confirms that the reset really unlinked the program; without this the isLinked check after
    // the event could pass with no rebuild at all.
    ASSERT_FALSE(program->isLinked());
    director_->getRenderer()->handleContextRecreated();

    // States and sprites keep pointing at the program they were given, so the rebuild has to
    // refill that object. A new one under the same name would leave them with the dead program.
    EXPECT_EQ(manager.getProgram(rebuilt), program) << "same object";
    EXPECT_TRUE(program->isLinked());
    EXPECT_FALSE(GLProgramCache::getInstance()->hasGLProgram(neverBuilt)) << "not built by the event";
    drawFrame();
    // u_tint is not set again after the rebuild, so green here also shows that the state hands its
    // stored uniforms to the relinked program.
    EXPECT_TRUE(near(pixel(60, 40), Color4B(0, 255, 0, 255))) << "the old state draws again";
}

TEST_F(ShaderDrawingTest, ProgramsMadeBeforeTheListenersWereClearedAreStillRebuilt) {
    ShaderManager& manager = ShaderManager::getInstance();
    const std::string name = uniqueName("outlives_the_scene");
    manager.addShader(name, kTintVertexShader, kTintFragmentShader);
    GLProgram* program = manager.getProgram(name);
    ASSERT_NE(program, nullptr);
    // What ending a scene or a test does to the game's listeners.
    director_->getEventDispatcher()->removeAllEventListeners();

    RefPtr<GLProgramState> state(manager.createProgramState(name));
    state->setUniformVec4("u_tint", 0.f, 0.f, 1.f, 1.f);
    auto* sprite = engine::Sprite::createWithTexture(solidTexture(20, 20, Color4B(255, 255, 255, 255)));
    sprite->setPosition(60, 40);
    sprite->setGLProgramState(state.get());
    scene_->addChild(sprite);
    // No frame is drawn before the loss here, so the sprite's first draw already uses the rebuilt
    // program.
    program->reset();
    director_->getRenderer()->handleContextRecreated();
    EXPECT_TRUE(program->isLinked());
    drawFrame();
    EXPECT_TRUE(near(pixel(60, 40), Color4B(0, 0, 255, 255)));
}

TEST_F(ShaderDrawingTest, EveryToolkitProgramCompilesAndLinks) {
    RefPtr<GLProgramState> hsv(createHsvProgramState());
    ASSERT_NE(hsv.get(), nullptr);
    EXPECT_TRUE(hsv->getGLProgram()->isLinked());
    // GL reports -1 for a uniform that is missing or optimised away, and setting it would then do
    // nothing without any error.
    EXPECT_GE(hsv->getGLProgram()->getUniformLocation(kHsvMatrixUniform), 0);
    // The first state is still held by hsv, so the second cannot reuse its address and the
    // comparison is a real one.
    EXPECT_NE(RefPtr<GLProgramState>(createHsvProgramState()).get(), hsv.get()) << "a state per caller";
    EXPECT_EQ(ShaderManager::getInstance().getProgram(kHsvProgramKey), hsv->getGLProgram()) << "one program";

    // The rows cover a radius of 0, the same radius and sigma with linear off and on, and larger
    // radii with wider sigmas, since each combination is asked for as a program of its own.
    const struct {
        std::size_t radius;
        bool linear;
        float sigma;
    } blurs[] = {{0, false, 1.f}, {2, false, 1.f}, {2, true, 1.f}, {3, true, 2.f}, {6, true, 3.f}};
    for (const auto& b : blurs) {
        GLProgram* horizontal = createHorizontalBlurProgram(480, b.radius, b.linear, b.sigma);
        GLProgram* vertical = createVerticalBlurProgram(320, b.radius, b.linear, b.sigma);
        ASSERT_NE(horizontal, nullptr) << b.radius;
        ASSERT_NE(vertical, nullptr) << b.radius;
        EXPECT_TRUE(horizontal->isLinked());
        EXPECT_TRUE(vertical->isLinked());
        // Asking again with equal arguments must give the same pointer, so callers may ask each
        // time instead of keeping the program.
        EXPECT_EQ(createHorizontalBlurProgram(480, b.radius, b.linear, b.sigma), horizontal) << "cached";
        // A first argument of true selects the vertical key; size, radius, linear and sigma must
        // match those given to the creator, or the key names another program.
        EXPECT_TRUE(
            ShaderManager::getInstance().isAdded(blurProgramKey(true, 320, b.radius, b.linear, b.sigma)));
    }
}

// ---- nine-slice sprites through the colour matrix

TEST_F(ShaderDrawingTest, HsvSpriteDrawsItsTextureThroughTheMatrix) {
    Scale9SpriteWithHsv* sprite = hsvSquare(Color4B(255, 0, 0, 255));
    drawFrame();
    EXPECT_TRUE(near(pixel(60, 40), Color4B(255, 0, 0, 255))) << "defaults draw unchanged";
    EXPECT_TRUE(near(pixel(45, 25), Color4B(255, 0, 0, 255))) << "every slice";

    sprite->setSaturation(0.f);
    drawFrame();
    EXPECT_TRUE(near(pixel(60, 40), Color4B(79, 79, 79, 255))) << "grey of red: 0.3086 * 255";

    // Saturation goes back to 1 first, because a grey has no hue and turning it would show
    // nothing.
    sprite->setSaturation(1.f);
    sprite->setHue(180.f);
    drawFrame();
    // The numbers fit twice the grey less the colour: green and blue are 2 * 0.3086 * 255 = 157,
    // and red is 157 - 255 = -98, which clamps to 0.
    EXPECT_TRUE(near(pixel(60, 40), Color4B(0, 157, 157, 255))) << "red turned half round, clamped on output";

    // Node colour applies after the matrix.
    sprite->setColor(engine::Color3B(255, 255, 0));
    drawFrame();
    // Yellow keeps red and green and removes blue, so (0, 157, 157) becomes (0, 157, 0). Applied
    // before the matrix it would leave pure red unchanged, and the result would still hold 157 of
    // blue.
    EXPECT_TRUE(near(pixel(60, 40), Color4B(0, 157, 0, 255)));
}

TEST_F(ShaderDrawingTest, HsvSpriteKeepsTexelAlphaOutOfTheMatrix) {
    // The white layer sits behind the sprite at z-order -1, so whatever the sprite's alpha lets
    // through brightens the pixel.
    scene_->addChild(engine::LayerColor::create(Color4B(255, 255, 255, 255)), -1);
    Scale9SpriteWithHsv* sprite = hsvSquare(Color4B(255, 0, 0, 128));
    sprite->setSaturation(0.f);
    sprite->setBrightness(0.f);
    drawFrame();
    // Premultiplied texel (128, 0, 0, 128) greyed to 0.3086 * 128 over white at alpha 128/255:
    // 39.5 + 255 * (1 - 0.502) = 166; had the matrix made it opaque, 39.
    EXPECT_TRUE(near(pixel(60, 40), Color4B(166, 166, 166, 255), 3));
}

TEST_F(ShaderDrawingTest, OtherProgramStatesLeaveTheHsvProgramInPlace) {
    Scale9SpriteWithHsv* sprite = hsvSquare(Color4B(255, 0, 0, 255));
    GLProgramState* own = sprite->getHsvProgramState();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(sprite->getGLProgramState(), own);

    // Three ways the base class could swap the program: another state, no state, and the grey
    // display state. After all of them the sprite must still hold the state it started with.
    sprite->setGLProgramState(
        GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR));
    sprite->setGLProgramState(nullptr);
    sprite->setState(engine::Scale9Sprite::State::GRAY);
    EXPECT_EQ(sprite->getGLProgramState(), own);

    // The hue is set after the attempts, so it also shows that the setter still reaches the state
    // used for drawing. A grey would have equal channels, which (0, 157, 157) has not.
    sprite->setHue(180.f);
    drawFrame();
    EXPECT_TRUE(near(pixel(60, 40), Color4B(0, 157, 157, 255))) << "still hue-shifted, not the base's grey";
}

TEST_F(ShaderDrawingTest, HsvSpriteMadeBeforeAContextGetsItsProgramAtItsFirstDraw) {
    // The texture is made while the context still counts as current; only the sprite's creation is
    // meant to happen without one.
    engine::Texture2D* texture = solidTexture(8, 8, Color4B(255, 0, 0, 255));
    android::ScopedLogCapture capture(false);
    engine::GLContext::setCurrent(false);  // as before the view has made its context
    Scale9SpriteWithHsv* sprite = Scale9SpriteWithHsv::createWithSpriteFrame(
        engine::SpriteFrame::createWithTexture(texture, Rect(0, 0, 8, 8)));
    // Restored before the first ASSERT_, which may leave the test early; the flag is set through a
    // static call and would otherwise stay off for the tests that follow.
    engine::GLContext::setCurrent(true);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getHsvProgramState(), nullptr);
    EXPECT_TRUE(capture.entries(ANDROID_LOG_ERROR).empty()) << "no context yet is no fault";

    sprite->setContentSize(Size(40, 40));
    sprite->setPosition(60, 40);
    // Set while there is no program state to receive it, so the sprite has to remember the value
    // and apply it once the state is made.
    sprite->setSaturation(0.f);
    scene_->addChild(sprite);
    drawFrame();
    EXPECT_NE(sprite->getHsvProgramState(), nullptr);
    EXPECT_EQ(sprite->getGLProgramState(), sprite->getHsvProgramState());
    EXPECT_TRUE(near(pixel(60, 40), Color4B(79, 79, 79, 255))) << "drawn grey through the matrix";
}

TEST_F(ShaderDrawingTest, HsvCreatorsRefuseWhatTheBaseRefuses) {
    EXPECT_EQ(Scale9SpriteWithHsv::createWithSpriteFrame(nullptr), nullptr);
    EXPECT_EQ(Scale9SpriteWithHsv::createWithSpriteFrameName("test_no_such_frame.png"), nullptr);
    EXPECT_EQ(Scale9SpriteWithHsv::create("test_no_such_file.png"), nullptr);
    // A sprite with no texture is valid, unlike the three failed lookups above, and it gets its
    // program state straight away.
    Scale9SpriteWithHsv* empty = Scale9SpriteWithHsv::create();
    ASSERT_NE(empty, nullptr);
    EXPECT_NE(empty->getHsvProgramState(), nullptr);
}

// ---- screen capture

class CaptureTest : public ShaderDrawingTest {
public:
    // The base SetUp runs first because it provides scene_. The corners differ in colour so that a
    // flipped or mirrored capture cannot pass: on the 120 x 80 screen red covers x 0 to 19, y 0 to
    // 19, and green starts at (100, 60).
    void SetUp() override {
        ShaderDrawingTest::SetUp();
        // Blue screen, a red 20 x 20 square at the bottom-left corner, a green one at the top right.
        scene_->addChild(engine::LayerColor::create(Color4B(0, 0, 255, 255)));
        auto* red = engine::LayerColor::create(Color4B(255, 0, 0, 255), 20, 20);
        scene_->addChild(red);
        auto* green = engine::LayerColor::create(Color4B(0, 255, 0, 255), 20, 20);
        green->setPosition(kWidth - 20, kHeight - 20);
        scene_->addChild(green);
        frames(1);  // the scene starts running
    }

    // Image rows count from the top, while pixel() counts y from the bottom, so screen height y is
    // row height - 1 - y.
    static Color4B at(const Image& image, int x, int row) { return image.getPixel(x, row); }
};

TEST_F(CaptureTest, PixelCaptureReadsTheNextFrameTopRowFirst) {
    std::vector<RefPtr<Image>> captured;
    int dropped = 0;
    // Keeping a RefPtr lets the image be examined after the callback has returned.
    captureScreenInPixels([&](Image* image) { captured.emplace_back(image); });
    captureScreenInPixels([&](Image*) { ++dropped; });  // one is pending: ignored

    // The first frame is the one captured; its image reaches the callback during the second, so a
    // request needs two frames to finish.
    drawFrame();
    EXPECT_TRUE(captured.empty()) << "delivered through the engine-thread queue of the next frame";
    drawFrame();
    ASSERT_EQ(captured.size(), 1u);
    EXPECT_EQ(dropped, 0);
    const Image& image = *captured[0];
    ASSERT_EQ(image.getWidth(), kWidth);
    ASSERT_EQ(image.getHeight(), kHeight);
    EXPECT_TRUE(near(at(image, 5, kHeight - 5), Color4B(255, 0, 0, 255))) << "bottom-left is the last row";
    EXPECT_TRUE(near(at(image, kWidth - 5, 5), Color4B(0, 255, 0, 255))) << "top-right is the first row";
    EXPECT_TRUE(near(at(image, 60, 40), Color4B(0, 0, 255, 255)));

    frames(2);
    EXPECT_EQ(captured.size(), 1u) << "once";
    EXPECT_EQ(dropped, 0);

    // Idle again: a new request is served.
    captureScreenInPixels([&](Image* again) { captured.emplace_back(again); });
    frames(2);
    EXPECT_EQ(captured.size(), 2u);
}

TEST_F(CaptureTest, PointCaptureDrawsTheSceneAtItsScaleNow) {
    // No frame is drawn between the call and the checks, unlike the pixel capture: the picture is
    // complete when the call returns.
    RefPtr<Image> whole(captureScreenInPoints(1.f));
    ASSERT_NE(whole.get(), nullptr);
    EXPECT_EQ(whole->getWidth(), kWidth);
    EXPECT_EQ(whole->getHeight(), kHeight);
    EXPECT_TRUE(near(at(*whole, 5, kHeight - 5), Color4B(255, 0, 0, 255)));
    EXPECT_TRUE(near(at(*whole, kWidth - 5, 5), Color4B(0, 255, 0, 255)));

    RefPtr<Image> half(captureScreenInPoints(0.5f));
    ASSERT_NE(half.get(), nullptr);
    EXPECT_EQ(half->getWidth(), kWidth / 2);
    EXPECT_EQ(half->getHeight(), kHeight / 2);
    // At half scale the picture is 60 x 40 and red fills columns 0 to 9 of rows 30 to 39, so
    // column 5 is inside it and column 15 is already blue. Green fills columns 50 to 59 of rows 0
    // to 9.
    EXPECT_TRUE(near(at(*half, 5, 34), Color4B(255, 0, 0, 255))) << "the square is 10 x 10 now";
    EXPECT_TRUE(near(at(*half, 15, 34), Color4B(0, 0, 255, 255)));
    EXPECT_TRUE(near(at(*half, 55, 5), Color4B(0, 255, 0, 255)));

    // Fractions of a point are dropped: 120 * 0.3 = 36, 80 * 0.3 = 24.
    RefPtr<Image> odd(captureScreenInPoints(0.3f));
    ASSERT_NE(odd.get(), nullptr);
    EXPECT_EQ(odd->getWidth(), 36);
    EXPECT_EQ(odd->getHeight(), 24);
}

TEST_F(CaptureTest, BlurredCaptureShowsTheTentBlurredPicture) {
    // The reference is the same half-scale capture blurred on the CPU with the same 2 and 1. Both
    // pictures must be taken before the scene is emptied below.
    RefPtr<Image> expected(captureScreenInPoints(0.5f));
    ASSERT_NE(expected.get(), nullptr);
    image::tentBlur1D(expected.get(), 2, 1);

    RefPtr<engine::Sprite> blurred(captureBlurredScreenInPoints(0.5f, 2, 1));
    ASSERT_NE(blurred.get(), nullptr);
    ASSERT_NE(blurred->getTexture(), nullptr);
    EXPECT_EQ(blurred->getTexture()->getPixelsWide(), kWidth / 2);
    EXPECT_EQ(blurred->getTexture()->getPixelsHigh(), kHeight / 2);

    // Shown alone, one texel per pixel, at the bottom-left quarter of the screen.
    scene_->removeAllChildren();
    blurred->setAnchorPoint(engine::Vec2::ZERO);
    scene_->addChild(blurred.get());
    drawFrame();
    // Columns 8 to 12 and rows 29 to 31 straddle the edges of the red square, where a wrong blur
    // shows first; 0, 59 and 39 test the picture's borders.
    for (int x : {0, 8, 9, 10, 11, 12, 30, 59}) {
        for (int row : {0, 25, 29, 30, 31, 39}) {
            // The sprite is 40 pixels high from the bottom of the screen, so row 0 is read at y =
            // 39 and row 39 at y = 0.
            EXPECT_TRUE(near(pixel(x, kHeight / 2 - 1 - row), at(*expected, x, row))) << x << ", " << row;
        }
    }
    // The red square's edge is soft now.
    const Color4B edge = at(*expected, 10, 34);
    EXPECT_GT(edge.r, 0);
    EXPECT_LT(edge.r, 255);
}

TEST_F(CaptureTest, EmptyCapturesGiveNoImageAndAnEmptySprite) {
    EXPECT_EQ(captureScreenInPoints(0.f), nullptr);
    // The plain capture answers a zero size with null, but the blurred one still returns a sprite,
    // so a caller can add it to the scene without a check.
    engine::Sprite* sprite = captureBlurredScreenInPoints(0.f, 3, 1);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getTexture(), nullptr);
    scene_->addChild(sprite);
    drawFrame();  // draws nothing, and does not fail

    // A capture narrower than the blur: the radius fits itself to the picture.
    engine::Sprite* tiny = captureBlurredScreenInPoints(0.02f, 5, 1);  // 2 x 1 pixels
    ASSERT_NE(tiny, nullptr);
    ASSERT_NE(tiny->getTexture(), nullptr);
    EXPECT_EQ(tiny->getTexture()->getPixelsWide(), 2);
    EXPECT_EQ(tiny->getTexture()->getPixelsHigh(), 1);
}

}  // namespace
}  // namespace qv
