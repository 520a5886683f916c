// The texture cache (synchronous and asynchronous loads), sprite-frame atlases, animations
// and the animate action, with files in a temporary resource folder.
#include <gtest/gtest.h>

#include <thread>

#include "engine/actions/Animate.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/PackedTexture.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/AnimationCache.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/platform/TempFolder.h"
#include "fixtures/engine/DrawingFixture.h"

namespace engine::testing {
namespace {

// A 16 x 8 sheet: left 8 x 8 red, right 8 x 8 green.
std::string sheetPng() {
    // Four bytes per pixel: 16 * 8 * 4 = 512, all zero to begin with.
    std::vector<std::uint8_t> px(16 * 8 * 4);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 16; ++x) {
            // Rows are stored one after another, so pixel (8, 1) starts at byte (1 * 16 + 8) * 4 =
            // 96.
            std::uint8_t* p = &px[(y * 16 + x) * 4];
            p[0] = x < 8 ? 255 : 0;
            p[1] = x < 8 ? 0 : 255;
            p[2] = 0;
            // Full alpha, so the colours are not blended with what lies behind them when drawn.
            p[3] = 255;
        }
    }
    RefPtr<Image> image(new Image());
    // The RefPtr holds its own reference; giving up the one from new leaves it as the only owner,
    // and the image is freed on return.
    image->release();
    image->initWithPixels(px, 16, 8, PixelFormat::RGBA8888, false);
    const auto bytes = image->encodePng(false);
    // Built from a pair of iterators because PNG data contains zero bytes, which would cut short a
    // string made from a plain pointer.
    return std::string(bytes.begin(), bytes.end());
}

// The texture is named in the metadata. The entry broken.png has a rectangle with an origin but no
// size, to check that one bad entry does not spoil the rest of the atlas.
const char* kAtlasFormat2 = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>frames</key><dict>
    <key>red.png</key><dict>
      <key>frame</key><string>{{0,0},{8,8}}</string>
      <key>offset</key><string>{0,0}</string>
      <key>rotated</key><false/>
      <key>sourceSize</key><string>{8,8}</string>
    </dict>
    <key>green.png</key><dict>
      <key>frame</key><string>{{8,0},{4,8}}</string>
      <key>offset</key><string>{1,-2}</string>
      <key>rotated</key><true/>
      <key>sourceSize</key><string>{10,12}</string>
    </dict>
    <key>broken.png</key><dict>
      <key>frame</key><string>{{8,0}}</string>
    </dict>
  </dict>
  <key>metadata</key><dict>
    <key>format</key><integer>2</integer>
    <key>textureFileName</key><string>sheet.png</string>
  </dict>
</dict></plist>)";

// This layout uses other key names, such as textureRect for frame, and adds aliases. Its metadata
// names no texture; SetUp writes tiles.png next to tiles.plist.
const char* kAtlasFormat3 = R"(<plist version="1.0"><dict>
  <key>frames</key><dict>
    <key>tile.png</key><dict>
      <key>aliases</key><array><string>tile-alias.png</string></array>
      <key>spriteOffset</key><string>{0,0}</string>
      <key>spriteSize</key><string>{8,8}</string>
      <key>spriteSourceSize</key><string>{8,8}</string>
      <key>textureRect</key><string>{{8,0},{8,8}}</string>
      <key>textureRotated</key><false/>
    </dict>
  </dict>
  <key>metadata</key><dict><key>format</key><integer>3</integer></dict>
</dict></plist>)";

// Gives each test the drawing setup of its base plus a temporary folder of sheets and atlases. The
// caches, the file search path, the packed-texture key and the log sink outlive a single test, so
// TearDown has to put them back.
class CachesTest : public DrawingTest {
public:
    void SetUp() override {
        DrawingTest::SetUp();
        // The only search path is the temporary folder, so a bare name such as sheet.png is looked
        // up there.
        FileUtils::getInstance()->setSearchPaths({folder_.path()});
        folder_.put("sheet.png", sheetPng());
        folder_.put("sheet.plist", kAtlasFormat2);
        folder_.put("tiles.plist", kAtlasFormat3);
        folder_.put("tiles.png", sheetPng());
    }
    void TearDown() override {
        // Pending loads are unbound first, because their callbacks refer to local variables of a
        // test that has already returned.
        director_->getTextureCache()->unbindAllImageAsync();
        director_->getTextureCache()->removeAllTextures();
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        AnimationCache::getInstance()->removeAllAnimations();
        FileUtils::getInstance()->resetForTesting();
        PackedTexture::clearKey();
        // Some tests install a sink that writes to a local vector; it must be gone before anything
        // else is logged.
        setLogSink(nullptr);
        // The base goes last because the lines above still use director_.
        DrawingTest::TearDown();
    }

    // Steps frames until `done` or two real seconds have passed.
    template <class F>
    void frameUntil(F&& done) {
        // Loading runs in real time, so the deadline uses a real clock, while the engine itself is
        // stepped by the fixed kFrame.
        SystemClock wall;
        const double end = wall.monotonicSeconds() + 2.0;
        // Running out of time is not reported here; the caller has to check its condition again
        // afterwards.
        while (!done() && wall.monotonicSeconds() < end) {
            director_->stepFrame(kFrame);
            // The short sleep leaves the loader time to work instead of spinning through frames.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // As a member it is destroyed after TearDown, so the files are still there while the caches
    // are being emptied.
    enginetest::TempFolder folder_;
};

TEST_F(CachesTest, SynchronousLoadsAreCachedByFullPath) {
    TextureCache* cache = director_->getTextureCache();
    Texture2D* texture = cache->addImage("sheet.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getPixelsWide(), 16);
    // A relative name and its full path lead to the same texture object, so the file is not held
    // twice.
    EXPECT_EQ(cache->addImage(folder_.path() + "sheet.png"), texture);
    EXPECT_EQ(cache->getTextureForKey("sheet.png"), texture);
    // A failed load returns null and leaves no entry behind under that name.
    EXPECT_EQ(cache->addImage("missing.png"), nullptr);
    EXPECT_EQ(cache->getTextureForKey("missing.png"), nullptr);

    RefPtr<Image> image(new Image());
    image->release();
    image->initWithImageFile("sheet.png");
    Texture2D* keyed = cache->addImage(image.get(), "avatar:42");
    ASSERT_NE(keyed, nullptr);
    EXPECT_EQ(cache->getTextureForKey("avatar:42"), keyed);
    // The key is enough when it is already cached: the null image does not matter and the stored
    // texture comes back.
    EXPECT_EQ(cache->addImage(nullptr, "avatar:42"), keyed);
    cache->removeTextureForKey("avatar:42");
    EXPECT_EQ(cache->getTextureForKey("avatar:42"), nullptr);
}

TEST_F(CachesTest, AsynchronousLoadsCallBackOnTheEngineThreadInOrder) {
    TextureCache* cache = director_->getTextureCache();
    const auto engineThread = std::this_thread::get_id();
    std::vector<std::string> order;
    // The address 1 is only a marker, never dereferenced. Since null is a possible answer,
    // starting from something else tells "called with null" apart from "not called yet".
    Texture2D* loaded = reinterpret_cast<Texture2D*>(1);
    Texture2D* missing = reinterpret_cast<Texture2D*>(1);
    bool otherThread = false;
    cache->addImageAsync("sheet.png", [&](Texture2D* t) {
        otherThread |= std::this_thread::get_id() != engineThread;
        loaded = t;
        order.push_back("sheet");
    });
    // This file does not exist. The callback must still come, with null, and must keep its place
    // behind the first request.
    cache->addImageAsync("nowhere.png", [&](Texture2D* t) {
        otherThread |= std::this_thread::get_id() != engineThread;
        missing = t;
        order.push_back("nowhere");
    });
    EXPECT_TRUE(order.empty()) << "never inside the call that asked";
    frameUntil([&] { return order.size() == 2; });
    // Fatal, so a timeout in the wait ends the test here rather than leading to checks on the
    // marker pointers.
    ASSERT_EQ(order, (std::vector<std::string>{"sheet", "nowhere"}));
    EXPECT_FALSE(otherThread);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(cache->getTextureForKey("sheet.png"), loaded);
    EXPECT_EQ(missing, nullptr);

    // A cached file still calls back later, and an unbound load not at all.
    Texture2D* again = nullptr;
    int unboundCalls = 0;
    cache->addImageAsync("sheet.png", [&](Texture2D* t) { again = t; });
    cache->addImageAsync("tiles.png", [&](Texture2D*) { ++unboundCalls; });
    cache->unbindImageAsync("tiles.png");
    EXPECT_EQ(again, nullptr);
    // Also waits for the pending count to reach zero. Otherwise the unbound load might simply not
    // have finished, and zero calls would prove nothing.
    frameUntil([&] { return again != nullptr && cache->getPendingAsyncCount() == 0; });
    // The second request gets the very texture made by the first, not a newly loaded one.
    EXPECT_EQ(again, loaded);
    EXPECT_EQ(unboundCalls, 0);
}

TEST_F(CachesTest, AsynchronousPackedTexturesNeedTheKey) {
    const PackedTexture::Key key{1, 2, 3, 4};
    // A 4 x 4 picture, 64 bytes, with every channel at 255: opaque white.
    std::vector<std::uint8_t> px(4 * 4 * 4, 255);
    const auto bytes = PackedTexture::encode(px.data(), 4, 4, true, key, 7);
    folder_.put("ui-sheet.pvr.ccz", std::string(bytes.begin(), bytes.end()));
    // Drops log lines for the rest of the test; TearDown takes this sink out again.
    setLogSink([](bool, const std::string&) {});
    Texture2D* result = reinterpret_cast<Texture2D*>(1);
    director_->getTextureCache()->addImageAsync("ui-sheet.pvr.ccz", [&](Texture2D* t) { result = t; });
    frameUntil([&] { return result != reinterpret_cast<Texture2D*>(1); });
    // On a timeout the marker would still be here, so this check catches a missing callback as
    // well as a wrong answer.
    EXPECT_EQ(result, nullptr) << "no key: refused";
    PackedTexture::setKey(key);
    // Asking again with the key set must succeed, so the earlier refusal may not be remembered for
    // this file.
    EXPECT_NE(director_->getTextureCache()->addImage("ui-sheet.pvr.ccz"), nullptr);
}

TEST_F(CachesTest, AtlasFramesCarryRectangleOffsetRotationAndSourceSize) {
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    std::vector<std::string> errors;
    setLogSink([&](bool isError, const std::string& line) {
        if (isError) {
            errors.push_back(line);
        }
    });
    ASSERT_TRUE(frames->addSpriteFramesWithFile("sheet.plist"));
    EXPECT_TRUE(frames->isSpriteFramesWithFileLoaded("sheet.plist"));
    SpriteFrame* red = frames->getSpriteFrameByName("red.png");
    SpriteFrame* green = frames->getSpriteFrameByName("green.png");
    ASSERT_NE(red, nullptr);
    ASSERT_NE(green, nullptr);
    EXPECT_EQ(red->getRect(), Rect(0, 0, 8, 8));
    EXPECT_FALSE(red->isRotated());
    EXPECT_EQ(green->getRect(), Rect(8, 0, 4, 8));
    // The turned frame keeps its rectangle as the file gives it, 4 wide and 8 high; the rotation
    // is carried as a separate flag.
    EXPECT_TRUE(green->isRotated());
    EXPECT_EQ(green->getOffset(), Vec2(1, -2));
    EXPECT_EQ(green->getOriginalSize(), Size(10, 12));
    // The frame points at the texture cache's own object for the sheet rather than a private copy.
    EXPECT_EQ(red->getTexture(), director_->getTextureCache()->getTextureForKey("sheet.png"));
    // The entry with the incomplete rectangle is skipped, although the file as a whole loaded
    // successfully.
    EXPECT_EQ(frames->findSpriteFrame("broken.png"), nullptr);

    // Empties what loading may have logged, so the count below belongs to the failed lookup alone.
    errors.clear();
    EXPECT_EQ(frames->getSpriteFrameByName("nope.png"), nullptr);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("nope.png"), std::string::npos);

    ASSERT_TRUE(frames->addSpriteFramesWithFile("tiles.plist"));
    // The alias leads to the same area as tile.png, the green half that starts at x = 8.
    SpriteFrame* tile = frames->getSpriteFrameByName("tile-alias.png");
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->getRect(), Rect(8, 0, 8, 8));

    Sprite* sprite = Sprite::createWithSpriteFrameName("red.png");
    ASSERT_NE(sprite, nullptr);
    sprite->setPosition(60, 40);
    scene_->addChild(sprite);
    drawFrame();
    // Reads back the pixel at the sprite's position; near() allows a small difference in colour.
    EXPECT_TRUE(near(pixel(60, 40), Color4B(255, 0, 0, 255)));
    EXPECT_EQ(Sprite::createWithSpriteFrameName("nope.png"), nullptr);

    // Removal goes by the names in the file, so red.png disappears while the frames from
    // tiles.plist stay.
    frames->removeSpriteFramesFromFile("sheet.plist");
    EXPECT_EQ(frames->findSpriteFrame("red.png"), nullptr);
    EXPECT_NE(frames->findSpriteFrame("tile.png"), nullptr);
    EXPECT_FALSE(frames->addSpriteFramesWithFile("absent.plist"));
}

TEST_F(CachesTest, AnimateShowsEachFrameInTurnAndCanRestoreTheFirstPicture) {
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    ASSERT_TRUE(cache->addSpriteFramesWithFile("sheet.plist"));
    ASSERT_TRUE(cache->addSpriteFramesWithFile("tiles.plist"));
    // Two pictures of one unit at 0.1 s each, hence the duration of 0.2 s checked below.
    Animation* animation = Animation::createWithSpriteFrames(
        {cache->getSpriteFrameByName("red.png"), cache->getSpriteFrameByName("tile.png")}, 0.1f);
    AnimationCache::getInstance()->addAnimation(animation, "blink");
    Animation* cached = AnimationCache::getInstance()->getAnimation("blink");
    ASSERT_EQ(cached, animation);
    EXPECT_FLOAT_EQ(cached->getDuration(), 0.2f);
    setLogSink([](bool, const std::string&) {});
    EXPECT_EQ(AnimationCache::getInstance()->getAnimation("none"), nullptr);
    EXPECT_EQ(Animate::create(nullptr), nullptr);

    // The sprite starts on green, which is not part of the animation, so seeing green again later
    // can only mean that the original was restored.
    Sprite* sprite = Sprite::createWithSpriteFrameName("green.png");
    scene_->addChild(sprite);
    cached->setRestoreOriginalFrame(true);
    auto* animate = Animate::create(cached);
    const RefPtr<Animate> held(animate);  // run again below
    EXPECT_FLOAT_EQ(animate->getDuration(), 0.2f);
    sprite->runAction(animate);
    SpriteFrame* red = cache->getSpriteFrameByName("red.png");
    SpriteFrame* tile = cache->getSpriteFrameByName("tile.png");
    SpriteFrame* green = cache->getSpriteFrameByName("green.png");
    // The first step already shows the first picture; nothing waits for a full delay to pass.
    frames(1);
    EXPECT_TRUE(sprite->isFrameDisplayed(red));
    frames(6);  // 0.1 s in
    EXPECT_TRUE(sprite->isFrameDisplayed(tile));
    frames(6);  // done: the first picture is back
    EXPECT_TRUE(sprite->isFrameDisplayed(green));
    // A finished action is taken off the sprite, so it no longer counts as running.
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);

    // Run again on another sprite, it animates that one and leaves the first alone.
    Sprite* other = Sprite::createWithSpriteFrameName("green.png");
    scene_->addChild(other);
    other->runAction(animate);
    // Seven steps match the 1 + 6 above, so the second sprite must have reached the tile picture,
    // counting from its own start.
    frames(7);
    EXPECT_TRUE(other->isFrameDisplayed(tile));
    EXPECT_TRUE(sprite->isFrameDisplayed(green));
}

TEST_F(CachesTest, AnimationFilesNameFramesOfTheCache) {
    // The atlas is loaded first because the animation file refers to its pictures only by name.
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet.plist");
    // Delays are given in units: 2 + 1 = 3 units of 0.05 s make 0.15 s for one pass.
    folder_.put("anims.plist", R"(<plist><dict>
      <key>animations</key><dict>
        <key>walk</key><dict>
          <key>delayPerUnit</key><real>0.05</real>
          <key>loops</key><integer>3</integer>
          <key>frames</key><array>
            <dict><key>spriteframe</key><string>red.png</string><key>delayUnits</key><real>2</real></dict>
            <dict><key>spriteframe</key><string>green.png</string><key>delayUnits</key><real>1</real></dict>
          </array>
        </dict>
      </dict>
      <key>properties</key><dict><key>format</key><integer>2</integer></dict>
    </dict></plist>)");
    ASSERT_TRUE(AnimationCache::getInstance()->addAnimationsWithFile("anims.plist"));
    Animation* walk = AnimationCache::getInstance()->getAnimation("walk");
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->getFrames().size(), 2u);
    EXPECT_EQ(walk->getLoops(), 3u);
    EXPECT_NEAR(walk->getDuration(), 0.15f, 1e-6f);
    // The action covers all loops, 3 * 0.15 = 0.45 s, while the animation's own duration above
    // covers a single pass. The tolerances absorb float rounding.
    EXPECT_NEAR(Animate::create(walk)->getDuration(), 0.45f, 1e-5f);
}

}  // namespace
}  // namespace engine::testing
