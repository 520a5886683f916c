// The packed-texture writer tool: what it writes from a PNG decodes with the key it was given
// and is refused with another.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/base/RefPtr.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/TempFolder.h"
#include "engine/render/Image.h"
#include "engine/render/PackedTexture.h"

#ifdef FORTARA_PACK_TEXTURE_TOOL

namespace engine::testing {
namespace {

// Runs the packing tool as a separate process and checks its files with the engine's own decoder.
// run() passes back the status of std::system, where 0 means success, and throws the tool's error
// output away. Arguments reach the shell unquoted, so paths must not contain spaces. The test
// packs one small PNG with a key on the command line, with a key file and with no key. It is
// compiled in builds that define the tool's path.
int run(const std::string& arguments) {
    const std::string command = std::string(FORTARA_PACK_TEXTURE_TOOL) + " " + arguments + " 2>/dev/null";
    return std::system(command.c_str());
}

TEST(PackTextureToolTest, WritesTexturesOnlyTheirKeyOpens) {
    enginetest::TempFolder folder;
    std::vector<std::uint8_t> px = {255, 0, 0, 255, 0, 0, 255, 128};
    RefPtr<Image> picture(new Image());
    picture->release();
    picture->initWithPixels(px, 2, 1, PixelFormat::RGBA8888, false);
    ASSERT_TRUE(picture->saveToFile(folder.path() + "in.png", false));

    const std::string in = folder.path() + "in.png";
    const std::string out = folder.path() + "out.pvr.ccz";
    // Key parts may be hexadecimal or decimal; 4294967295 is 0xFFFFFFFF, the largest 32-bit value.
    ASSERT_EQ(run("--key 0x10,0x20,0x30,4294967295 " + in + " " + out), 0);
    const std::vector<std::uint8_t> bytes = FileUtils::getInstance()->getDataFromFile(out);
    ASSERT_TRUE(PackedTexture::isEnciphered(bytes.data(), bytes.size()));

    PackedTexture::Decoded decoded;
    std::string error;
    ASSERT_TRUE(PackedTexture::decodeWithKey(bytes.data(), bytes.size(),
                                             PackedTexture::Key{0x10, 0x20, 0x30, 0xFFFFFFFFu}, decoded, error))
        << error;
    EXPECT_EQ(decoded.width, 2);
    // The PNG was written from straight pixels, so this flag shows that the tool packs them
    // premultiplied.
    EXPECT_TRUE(decoded.premultiplied);
    // Index 7 is the alpha of the second pixel, which premultiplying leaves alone.
    EXPECT_EQ(decoded.pixels[4 + 3], 128);
    EXPECT_FALSE(PackedTexture::decodeWithKey(bytes.data(), bytes.size(), PackedTexture::Key{0x10, 0x20, 0x30, 0},
                                              decoded, error));

    folder.put("key.txt", "1,2,3,4\n");
    EXPECT_EQ(run("--key-file " + folder.path() + "key.txt " + in + " " + out), 0);
    EXPECT_EQ(run(in + " " + folder.path() + "plain.pvr.ccz"), 0);
    const auto plain = FileUtils::getInstance()->getDataFromFile(folder.path() + "plain.pvr.ccz");
    EXPECT_TRUE(PackedTexture::isPacked(plain.data(), plain.size()));
    EXPECT_FALSE(PackedTexture::isEnciphered(plain.data(), plain.size()));

    EXPECT_NE(run("--key 1,2,3 " + in + " " + out), 0) << "three parts are no key";
    EXPECT_NE(run(folder.path() + "absent.png " + out), 0);
}

}  // namespace
}  // namespace engine::testing

#endif
