// The battlefield's sheets and backgrounds as the game reads them: every frame name the battle
// code builds (from the catalogue's formats, the player colour letters and the pictures' own
// patterns) is in its sheet at its size through the enciphered path; tank headings are the up
// frame turned; the animations change the way they are played; the ground tiles repeat. With
// FORTARA_BATTLEFIELD_CONTACT_SHEET naming a file, the headless drawing is written there.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <tuple>

#include "constants/PlayerColors.h"
#include "constants/TankCatalogue.h"
#include "engine/base/RefPtr.h"
#include "engine/platform/TempFolder.h"
#include "engine/render/EGLView.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "fortara/assets/SheetsFixture.h"

namespace fortara::testing {
namespace {

// One frame the battle asks for, with the sheet that must hold it. The size is in points, so one
// entry serves every content scale.
struct Expected {
    std::string frame;
    std::string sheet;
    float width, height;  // points
};

// Arguments beyond the pattern's conversions are ignored by snprintf, so one helper serves
// patterns with one, two or three integers. A name longer than 127 characters would be cut.
std::string format(const char* pattern, int a, int b = 0, int c = 0) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, pattern, a, b, c);
    return buffer;
}

// Every name the battle code asks the frame cache for, built the way the code builds it.
std::vector<Expected> battlefieldFrames() {
    std::vector<Expected> out;
    const auto add = [&](const std::string& frame, const char* sheet, float w, float h) {
        out.push_back({frame, sheet, w, h});
    };
    for (std::size_t tank = 0; tank < TankCount; ++tank) {
        for (int heading = 0; heading < 4; ++heading) {
            for (int tread = 1; tread <= 2; ++tread) {
                // The pattern takes the heading first and the tread second. The temporary string
                // lives until the whole call is done, which keeps its c_str valid inside format.
                // Tanks 0 to 12 belong to the first sheet and the others to the second.
                add(format(std::string(TankFrameFormats[tank]).c_str(), heading, tread),
                    tank <= 12 ? "tank-0-sheet" : "tank-1-sheet", 32, 32);
            }
        }
    }
    for (std::size_t slot = 0; slot < PlayerColorCount; ++slot) {
        const std::string letter(PlayerColorLetters[slot]);
        for (int heading = 0; heading < 4; ++heading) {
            for (int tread = 1; tread <= 2; ++tread) {
                // With the letter g, heading 0 and tread 1 this is tank-gp01.png; the loop below
                // adds tank-gp01_1.png to tank-gp01_3.png, which makes four names for each tread.
                add("tank-" + letter + "p" + std::to_string(heading) + std::to_string(tread) + ".png", "tank-2-sheet",
                    32, 32);
                for (int power = 1; power <= 3; ++power) {
                    add("tank-" + letter + "p" + std::to_string(heading) + std::to_string(tread) + "_" +
                            std::to_string(power) + ".png",
                        "tank-2-sheet", 32, 32);
                }
            }
        }
    }
    for (int n = 1; n <= 2; ++n) {
        add(format("tank-boom-boss-factory-%d.png", n), "boss-sheet", 16, 16);
    }
    for (int n = 1; n <= 6; ++n) {
        add(format("shield-%d.png", n), "flash-sheet", 36, 36);
    }
    // Tank bullets count from 0, unlike the numbered sequences around them, which start at 1.
    for (int n = 0; n <= 3; ++n) {
        add(format("bullet-tank-%d.png", n), "bullet-sheet", 8, 8);
    }
    // Power 2 plays three frames, the others two.
    for (int power = 1; power <= 3; ++power) {
        for (int n = 1; n <= (power == 2 ? 3 : 2); ++n) {
            add(format("bullet-boss-%d-%d.png", power, n), "bullet-sheet", 12, 12);
        }
    }
    for (const char* kind : {"grenade", "helmet", "shovel", "tank", "timer", "ship", "500", "1000", "2000", "3000",
                             "small"}) {
        add(std::string("bonus-") + kind + ".png", "bonus-sheet", 16, 16);
    }
    add("castle-standing.png", "terrain-sheet", 32, 32);
    add("castle-destroyed.png", "terrain-sheet", 32, 32);
    for (int n = 1; n <= 9; ++n) {
        add(format("explosion-%d.png", n), "explosion-sheet", 32, 32);
    }
    for (int n = 1; n <= 3; ++n) {
        add(format("hit-point-explode-%d.png", n), "explosion-sheet", 16, 16);
    }
    add("game-over.png", "common-sheet", 128, 64);
    add("check.png", "common-sheet", 16, 16);
    add("uncheck.png", "common-sheet", 16, 16);
    for (int n = 1; n <= 3; ++n) {
        add(format("boss-tank-back-ground-%d.png", n), "boss-sheet", 64, 64);
    }
    // These sizes follow no pattern, so the frames are listed one by one.
    const Expected bosses[] = {
        {"boss-tank-hit-point.png", "boss-sheet", 24, 84},
        {"boss-factory-hit-point-1.png", "boss-sheet", 64, 56},
        {"boss-factory-hit-point-2.png", "boss-sheet", 24, 40},
        {"boss-factory-hit-point-bg-1.png", "boss-sheet", 40, 16},
        {"boss-factory-hit-point-bg-2.png", "boss-sheet", 32, 32},
        {"boss-helicopter-fan.png", "boss-sheet", 96, 96},
        {"boss-helicopter-hit-point.png", "boss-sheet", 32, 36},
        {"boss-train-back-ground.png", "boss-sheet", 300, 40},
        {"boss-train-railway.png", "boss-sheet", 19, 8},
        {"boss-train-hit-point.png", "boss-sheet", 24, 32},
        {"boss-marine-back-ground.png", "boss-sheet", 140, 80},
        {"boss-marine-hit-point.png", "boss-sheet", 16, 24},
        {"boss-marine-area-rocket.png", "boss-sheet", 64, 64},
    };
    out.insert(out.end(), std::begin(bosses), std::end(bosses));
    for (int n = 1; n <= 5; ++n) {
        add(format("boss-marine-anim-%d.png", n), "boss-marine-anim-sheet", 140, 80);
    }
    for (int n = 1; n <= 12; ++n) {
        add(format("boss-marine-rocket-go-%d.png", n), "boss-marine-anim-sheet", 24, 24);
    }
    for (int n = 1; n <= 13; ++n) {
        add(format("boss-marine-rocket-end-%d.png", n), "boss-marine-anim-sheet", 64, 96);
    }
    for (const char* control : {"dpad", "joystick"}) {
        add(std::string(control) + "-bg.png", "joystick-sheet", 128, 128);
        add(std::string(control) + "-circle.png", "joystick-sheet", 64, 64);
        for (const char* direction : {"up", "down", "left", "right"}) {
            add(std::string(control) + "-" + direction + "-hl.png", "joystick-sheet", 32, 32);
        }
    }
    add("action1Up.png", "joystick-sheet", 55, 55);
    add("action1Down.png", "joystick-sheet", 55, 55);
    return out;
}

// The frame's pixels in its atlas, decoded with the build key.
struct FramePixels {
    int width = 0, height = 0;
    // Four bytes a pixel, with the rows packed one after the other and no gap between them.
    std::vector<std::uint8_t> rgba;
    // The caller keeps x below width and y below height; the index is not checked here.
    int alpha(int x, int y) const { return rgba[(static_cast<std::size_t>(y) * width + x) * 4 + 3]; }
    // Counts the pixels with an alpha above 32 of 255, so a nearly clear fringe does not add to
    // the area.
    long inked() const {
        long n = 0;
        for (std::size_t i = 3; i < rgba.size(); i += 4) {
            n += rgba[i] > 32 ? 1 : 0;
        }
        return n;
    }
    // The sum of alpha over the frame falls both when pixels grow clearer and when fewer are
    // drawn, which makes it a measure of fading.
    double opacity() const {
        double sum = 0.0;
        for (std::size_t i = 3; i < rgba.size(); i += 4) {
            sum += rgba[i];
        }
        return sum;
    }
    // Red, green and blue are summed without dividing by the area, so only frames of one size can
    // be compared; the tank bullets are all 8 by 8 points.
    double brightness() const {
        double sum = 0.0;
        for (std::size_t i = 0; i < rgba.size(); i += 4) {
            sum += rgba[i] + rgba[i + 1] + rgba[i + 2];
        }
        return sum;
    }
};

class BattlefieldSheetsTest : public SheetsTest {
protected:
    // The rectangle comes from the frame cache but the pixels come from the file. The sheet must
    // therefore be loaded already, at the resolution of the folder named here, or the rectangle
    // would be cut from an atlas of another scale.
    FramePixels pixelsOf(const std::string& folder, const std::string& sheet, const std::string& name) {
        FramePixels out;
        const std::string bytes = enginetest::TempFolder::read(kResources + folder + "/" + sheet + ".pvr.ccz");
        engine::PackedTexture::Decoded atlas;
        std::string error;
        engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance()->findSpriteFrame(name);
        if (!frame || !engine::PackedTexture::decodeWithKey(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                                            bytes.size(), buildKey(), atlas, error)) {
            // A missing frame is caught before anything is decoded, and the message then ends with
            // an empty error. The failure is not fatal, since a function that returns a value
            // cannot use ASSERT, and the caller gets a frame with no pixels.
            ADD_FAILURE() << "no frame " << name << " " << error;
            return out;
        }
        const engine::Rect rect = frame->getRectInPixels();
        out.width = static_cast<int>(rect.size.width);
        out.height = static_cast<int>(rect.size.height);
        // Rows are copied as they lie in the atlas, which is right only for frames stored
        // unturned; the test of every battle frame checks that with isRotated.
        for (int y = 0; y < out.height; ++y) {
            // The index of the row's first pixel. In an atlas 512 wide, with the rectangle at
            // (100, 20), row 3 starts at pixel 23 * 512 + 100 = 11876, which is byte 47504.
            const std::size_t row = (static_cast<std::size_t>(rect.origin.y) + y) * atlas.width + rect.origin.x;
            out.rgba.insert(out.rgba.end(), atlas.pixels.begin() + static_cast<std::ptrdiff_t>(row * 4),
                            atlas.pixels.begin() + static_cast<std::ptrdiff_t>((row + out.width) * 4));
        }
        return out;
    }
};

TEST_F(BattlefieldSheetsTest, EveryBattleFrameIsInItsSheetAtItsSize) {
    // Grouped by sheet so that each sheet can be loaded alone below.
    std::map<std::string, std::vector<Expected>> bySheet;
    for (const Expected& e : battlefieldFrames()) {
        bySheet[e.sheet].push_back(e);
    }
    // Guards the list itself: with a shorter tank or colour table the loops below would check
    // fewer frames and still pass. There must be 200 tank frames, and 64 player frames from 2
    // colours, 4 headings, 2 treads and 4 variants, one plain and three with a power.
    ASSERT_EQ(bySheet["tank-0-sheet"].size() + bySheet["tank-1-sheet"].size(), 25u * 4u * 2u);
    ASSERT_EQ(bySheet["tank-2-sheet"].size(), 2u * 4u * 2u * 4u);
    // Content scale 1 and 2 (and the tablets' 4): pixels grow, points stay.
    for (const ResolutionFolder& resolution : kResolutionFolders) {
        for (const auto& [sheet, frames] : bySheet) {
            // Only this sheet loaded, so each frame is found in the sheet it belongs to.
            useResolution(resolution);
            ASSERT_TRUE(loadSheet(sheet)) << resolution.folder << "/" << sheet;
            for (const Expected& e : frames) {
                SCOPED_TRACE(std::string(resolution.folder) + " " + e.frame);
                engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance()->findSpriteFrame(e.frame);
                ASSERT_NE(frame, nullptr);
                EXPECT_EQ(frame->getRect().size.width, e.width);
                EXPECT_EQ(frame->getRect().size.height, e.height);
                // The original size must equal the rectangle's, so a frame whose clear border was
                // trimmed in packing fails here.
                EXPECT_EQ(frame->getOriginalSize().width, e.width);
                EXPECT_EQ(frame->getOriginalSize().height, e.height);
                // At scale 2, for example, the 24 by 84 points of boss-tank-hit-point.png must be
                // 48 by 168 pixels.
                EXPECT_EQ(frame->getRectInPixels().size.width, e.width * resolution.scale);
                EXPECT_EQ(frame->getRectInPixels().size.height, e.height * resolution.scale);
                EXPECT_FALSE(frame->isRotated());
            }
        }
    }
}

TEST_F(BattlefieldSheetsTest, AnimationsChangeAsTheyArePlayed) {
    for (const char* sheet : {"explosion-sheet", "flash-sheet", "bullet-sheet", "tank-0-sheet", "boss-sheet"}) {
        ASSERT_TRUE(loadSheet(sheet)) << sheet;
    }
    // Both ends are included and the result counts from 0, so explosion[0] is explosion-1.png. The
    // pixels come from the folder with 4 pixels a point, which is why the positions read further
    // down are multiplied by 4.
    const auto frames = [&](const char* sheet, const char* pattern, int first, int last) {
        std::vector<FramePixels> out;
        for (int n = first; n <= last; ++n) {
            out.push_back(pixelsOf("ipadhd", sheet, format(pattern, n)));
        }
        return out;
    };
    // The fireball grows over the first frames and fades over the last.
    const std::vector<FramePixels> explosion = frames("explosion-sheet", "explosion-%d.png", 1, 9);
    EXPECT_LT(explosion[0].inked(), explosion[3].inked());
    // The ninth frame must have less than half the opacity of the fifth, so a slight dimming is
    // not enough.
    EXPECT_LT(explosion[8].opacity(), explosion[4].opacity() / 2.0);
    // The shield ring turns: each frame differs from the next, and the sixth leads back to the first.
    const std::vector<FramePixels> shield = frames("flash-sheet", "shield-%d.png", 1, 6);
    for (std::size_t n = 0; n < shield.size(); ++n) {
        // The remainder closes the loop: for n = 5 the next index is 6 % 6 = 0, so the last frame
        // is compared with the first.
        EXPECT_NE(shield[n].rgba, shield[(n + 1) % shield.size()].rgba) << n;
        // The 5 percent leaves room for edge pixels, which a turned dash covers differently.
        EXPECT_NEAR(shield[n].opacity(), shield[0].opacity(), shield[0].opacity() * 0.05) << "the ring keeps its dashes";
    }
    // Tank bullets grow brighter with power.
    const std::vector<FramePixels> bullets = frames("bullet-sheet", "bullet-tank-%d.png", 0, 3);
    for (std::size_t n = 1; n < bullets.size(); ++n) {
        EXPECT_GT(bullets[n].brightness(), bullets[n - 1].brightness()) << n;
    }
    // The treads roll: tread frames 1 and 2 differ, and so do the boss's three.
    EXPECT_NE(pixelsOf("ipadhd", "tank-0-sheet", "tank-c-t24-01.png").rgba,
              pixelsOf("ipadhd", "tank-0-sheet", "tank-c-t24-02.png").rgba);
    const std::vector<FramePixels> boss = frames("boss-sheet", "boss-tank-back-ground-%d.png", 1, 3);
    EXPECT_NE(boss[0].rgba, boss[1].rgba);
    EXPECT_NE(boss[1].rgba, boss[2].rgba);
    // The tank boss's barrel reaches 58 points below its anchor at 0.7 of the height from the
    // bottom (25.2 points from the top), and no further than the frame.
    const FramePixels turret = pixelsOf("ipadhd", "boss-sheet", "boss-tank-hit-point.png");
    // Read one point short of the barrel's end: the row is (25.2 + 57) * 4 = 328.8, cut to 328, in
    // a frame 336 pixels high, and column 48 is the middle of its 96.
    EXPECT_GT(turret.alpha(12 * 4, static_cast<int>((25.2f + 57.f) * 4)), 200);
    // A clear corner shows that the barrel was not found merely because the whole frame is filled.
    EXPECT_EQ(turret.alpha(1, 1), 0);
}

TEST(BattlefieldBackgrounds, AreOpaqueSeamlessPowerOfTwoJpegs) {
    for (const ResolutionFolder& resolution : kResolutionFolders) {
        for (const char* file : {"auto/background.jpg", "auto/background-desert.jpg"}) {
            SCOPED_TRACE(std::string(resolution.folder) + "/" + file);
            const std::string path = kResources + resolution.folder + "/" + file;
            const std::string bytes = enginetest::TempFolder::read(path);
            // The format is judged from the file's bytes, so a picture of another kind renamed to
            // .jpg would fail.
            ASSERT_EQ(engine::Image::detectFormat(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                      engine::Image::Format::JPEG);
            engine::Image image;
            ASSERT_TRUE(image.initWithImageFile(path));
            // The tile is 128 points wide at each resolution, so scale 2 asks for 256 pixels.
            const int side = static_cast<int>(128 * resolution.scale);
            ASSERT_EQ(image.getWidth(), side);
            ASSERT_EQ(image.getHeight(), side);
            // A power of two has one bit set and this clears it: 256 & 255 is 0, whereas 300 & 299
            // is 296.
            EXPECT_EQ(side & (side - 1), 0);
            // Laid side by side, each edge meets the opposite one (within the codec's loss),
            // while the tile itself is not one flat colour.
            double seam = 0.0, inside = 0.0;
            for (int i = 0; i < side; ++i) {
                // The first tuple goes down the left and right columns, the second along the top
                // and bottom rows. In both, a and b lie on opposite edges and c lies on the middle
                // line between them.
                for (const auto& [a, b, c] : {std::tuple{image.getPixel(0, i), image.getPixel(side - 1, i),
                                                         image.getPixel(side / 2, i)},
                                              std::tuple{image.getPixel(i, 0), image.getPixel(i, side - 1),
                                                         image.getPixel(i, side / 2)}}) {
                    // Blue is left out of both sums, which keeps them comparable.
                    seam += std::abs(a.g - b.g) + std::abs(a.r - b.r);
                    inside += std::abs(a.g - c.g) + std::abs(a.r - c.r);
                    // JPEG stores no alpha, so the decoder has to fill in 255.
                    EXPECT_EQ(a.a, 255);
                }
            }
            // Each of the side steps adds two pairs, so this is the mean difference of a pair in
            // red and green together, where the largest possible is 510.
            EXPECT_LT(seam / (2.0 * side), 12.0);
            // Both sums have the same number of terms, so they compare without dividing. A flat
            // tile would give 0 for both and fail, because the comparison is strict.
            EXPECT_GT(inside, seam);
        }
    }
}

// Drawn through the engine's sprites on a headless frame, one pixel a point.
class BattlefieldDrawnTest : public SheetsTest {
public:
    static constexpr int kWidth = 480;
    static constexpr int kHeight = 320;

    void SetUp() override {
        SheetsTest::SetUp();
        engine::EGLView* view = engine::EGLView::createWithFrameSize("battlefield", engine::Size(kWidth, kHeight));
        // A fatal failure in SetUp makes the test framework skip the test body, so nothing is
        // drawn without a view.
        ASSERT_NE(view, nullptr) << "no headless GL context";
        director_->setOpenGLView(view);
        // The design size equals the frame size, so SHOW_ALL has nothing to scale and adds no
        // borders. The tests rely on this when they use design positions as pixel positions.
        view->setDesignResolutionSize(kWidth, kHeight, engine::ResolutionPolicy::SHOW_ALL);
        useResolution(kResolutionFolders[0]);
        scene_ = engine::Scene::create();
        director_->runWithScene(scene_.get());
    }
    void TearDown() override {
        // Let go of before the base class tears down, so this fixture no longer holds the scene by
        // then.
        scene_ = nullptr;
        SheetsTest::TearDown();
    }

protected:
    // Places a frame by its centre unless the caller moves the anchor, with the rotation in
    // degrees. A name that is not found is reported and gives null, without stopping the test.
    engine::Sprite* put(const std::string& frame, float x, float y, float rotation = 0.f) {
        engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(frame);
        EXPECT_NE(sprite, nullptr) << frame;
        if (sprite) {
            sprite->setPosition(engine::Vec2(x, y));
            sprite->setRotation(rotation);
            scene_->addChild(sprite);
        }
        return sprite;
    }

    // Steps one frame of fixed length and reads the whole view back, so the scene has to be
    // complete before the call.
    engine::RefPtr<engine::Image> draw() {
        director_->stepFrame(engine::testing::kFrame);
        return director_->getRenderer()->readPixels(engine::Rect(0, 0, kWidth, kHeight));
    }

    engine::RefPtr<engine::Scene> scene_;
};

// The largest channel difference between two 32-point squares centred at (ax, y) and (bx, y),
// design y running up and the frame's rows down.
int largestDifference(const engine::Image& frame, int ax, int bx, int y) {
    // The largest difference is kept rather than a mean, so a single wrong pixel is enough to
    // show.
    int largest = 0;
    // Design y 40 is row 280 of the picture.
    const int row = BattlefieldDrawnTest::kHeight - y;
    // The half-open range gives exactly 32 rows, 264 to 295 for y 40. The caller places the
    // squares so that they lie wholly inside the frame.
    for (int dy = -16; dy < 16; ++dy) {
        for (int dx = -16; dx < 16; ++dx) {
            const engine::Color4B a = frame.getPixel(ax + dx, row + dy);
            const engine::Color4B b = frame.getPixel(bx + dx, row + dy);
            largest = std::max({largest, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
        }
    }
    return largest;
}

TEST_F(BattlefieldDrawnTest, EachHeadingIsTheUpFrameTurned) {
    ASSERT_TRUE(loadSheet("tank-0-sheet"));
    ASSERT_TRUE(loadSheet("tank-1-sheet"));
    ASSERT_TRUE(loadSheet("tank-2-sheet"));
    // For each tank, its up frame turned by the engine beside the frame of each heading.
    const char* formats[] = {"tank-c-t24-%d1.png", "tank-sss-savior-%d2.png", "tank-d-armor-%d1.png",
                             "tank-gp%d1_3.png"};
    for (std::size_t t = 0; t < std::size(formats); ++t) {
        // The rows stand at y 40, 110, 180 and 250, far enough apart that the 32-point squares
        // never meet.
        const float y = 40.f + 70.f * static_cast<float>(t);
        for (int heading = 1; heading < 4; ++heading) {
            // Each heading has a group of three at x, x + 50 and x + 100: the up frame turned, the
            // heading's own frame and the up frame unturned. The groups start at 40, 180 and 320,
            // and neighbours in a group have 18 clear points between their squares.
            const float x = 40.f + 140.f * static_cast<float>(heading - 1);
            // Headings 1, 2 and 3 stand for 90, 180 and 270 degrees.
            put(format(formats[t], 0), x, y, 90.f * static_cast<float>(heading));
            put(format(formats[t], heading), x + 50.f, y);
            put(format(formats[t], 0), x + 100.f, y);
        }
    }
    engine::RefPtr<engine::Image> frame = draw();
    ASSERT_NE(frame.get(), nullptr);
    for (std::size_t t = 0; t < std::size(formats); ++t) {
        // These positions repeat those of the placing loop as whole pixels, so a change to one
        // loop has to be made in the other.
        const int y = 40 + 70 * static_cast<int>(t);
        for (int heading = 1; heading < 4; ++heading) {
            SCOPED_TRACE(format(formats[t], heading));
            const int x = 40 + 140 * (heading - 1);
            // Quarter turns carry pixels onto pixels, so only a rounding difference of 2 in 255 is
            // allowed.
            EXPECT_LE(largestDifference(*frame, x, x + 50, y), 2);
            // Against the unturned up frame it differs: the test sees the heading.
            EXPECT_GT(largestDifference(*frame, x + 50, x + 100, y), 40);
        }
    }
}

// A battle laid out from the sheets: ground, base, tanks of every class and kind, pickups,
// bullets, a boss with its turrets, the controls. Written as a PNG when asked, for a look.
TEST_F(BattlefieldDrawnTest, AFieldDrawnFromTheSheetsReachesTheScreen) {
    // put finds a frame by its name alone, so the sheets it draws from have to be loaded first.
    for (const char* sheet : {"tank-0-sheet", "tank-1-sheet", "tank-2-sheet", "boss-sheet", "bonus-sheet",
                              "bullet-sheet", "terrain-sheet", "explosion-sheet", "flash-sheet", "joystick-sheet"}) {
        ASSERT_TRUE(loadSheet(sheet)) << sheet;
    }
    engine::Sprite* ground = engine::Sprite::create("auto/background.jpg");
    ASSERT_NE(ground, nullptr);
    // Centred at (64, 64), the 128-point tile fills the lower left corner from 0 to 128 both ways,
    // so the pixel read at (10, 10) lies on it.
    ground->setPosition(engine::Vec2(64, 64));
    scene_->addChild(ground);
    const int shown[] = {0, 3, 7, 11, 15, 19, 21, 22, 23, 24};
    for (std::size_t i = 0; i < std::size(shown); ++i) {
        // The remainder walks through the four headings, so the ten tanks show each one at least
        // twice.
        put(format(std::string(TankFrameFormats[static_cast<std::size_t>(shown[i])]).c_str(),
                   static_cast<int>(i % 4), 1),
            150.f + 36.f * static_cast<float>(i), 290.f);
    }
    put("tank-gp01.png", 150, 250);
    put("tank-yp11_2.png", 186, 250);
    // The same place as the tank before it, so the 36-point ring surrounds a 32-point tank.
    put("shield-1.png", 186, 250);
    put("tank-boom-boss-factory-1.png", 222, 250);
    put("castle-standing.png", 258, 250);
    put("castle-destroyed.png", 294, 250);
    put("explosion-4.png", 330, 250);
    const char* bonuses[] = {"grenade", "helmet", "shovel", "tank", "timer", "ship", "500", "1000", "2000", "3000",
                             "small"};
    for (std::size_t i = 0; i < std::size(bonuses); ++i) {
        put(std::string("bonus-") + bonuses[i] + ".png", 150.f + 22.f * static_cast<float>(i), 215.f);
    }
    for (int n = 0; n < 4; ++n) {
        put(format("bullet-tank-%d.png", n), 400.f + 12.f * static_cast<float>(n), 215.f);
    }
    put("boss-tank-back-ground-1.png", 190, 140);
    // With the anchor at 0.7 of the 84 points from the bottom, 58.8 points hang below y 140 and
    // the frame ends at 81.2. With a centred anchor it would end at 98, above the point read at y
    // 90 in the last check.
    put("boss-tank-hit-point.png", 190, 140)->setAnchorPoint(engine::Vec2(0.5f, 0.7f));
    put("boss-factory-hit-point-1.png", 290, 150);
    put("boss-helicopter-fan.png", 400, 120);
    put("boss-helicopter-hit-point.png", 400, 120);
    put("action1Up.png", 440, 35);
    put("joystick-bg.png", 64, 200);
    put("joystick-circle.png", 64, 200);

    engine::RefPtr<engine::Image> frame = draw();
    ASSERT_NE(frame.get(), nullptr);
    if (const char* file = std::getenv("FORTARA_BATTLEFIELD_CONTACT_SHEET")) {
        // Saved before the colour checks, so the picture is there to look at when one of them
        // fails.
        frame->saveToFile(file, true);
    }
    // Takes design positions, with y running up: y 20 is row 300. The lowest usable y is 1, since
    // 0 would name row 320, one past the last.
    const auto at = [&](int x, int y) { return frame->getPixel(x, kHeight - y); };
    // The ground is the grass tile's; the base's plinth is drawn; the fire button is red.
    EXPECT_GT(at(10, 10).g, at(10, 10).r);
    // The base is 32 points high around y 250, so y 238 is 4 points above its lower edge.
    EXPECT_GT(at(258, 238).a, 0);
    // The button's 55 points around y 35 reach down to 7.5, so y 20 is on its lower half. The
    // margin of 40 rules out a grey.
    EXPECT_GT(at(440, 20).r, at(440, 20).g + 40);
    // The boss turret's barrel reaches below the body, where the ground shows otherwise.
    EXPECT_GT(at(190, 140 - 50).r, at(190, 140 - 50).g);
}

}  // namespace
}  // namespace fortara::testing
