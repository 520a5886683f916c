// Images and packed textures: decoding PNG and JPEG from memory, refusing GIF and corrupt
// bytes, writing PNG, and the packed format's round trip with the right key and refusal
// with a wrong one. No GL context is needed here.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include <jpeglib.h>

#include "engine/base/RefPtr.h"
#include "engine/render/Image.h"
#include "engine/render/PackedTexture.h"

namespace engine::testing {
namespace {

// 4 x 2 RGBA: a row of red, green, blue, half-transparent white; a row of black and clear.
std::vector<std::uint8_t> samplePixels() {
    return {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128,
            0,   0, 0, 255, 0, 0,   0, 0,   0, 0, 0,   255, 0,   0,   0,   0};
}

RefPtr<Image> rawImage(bool premultiplied = false) {
    RefPtr<Image> image(new Image());
    // The RefPtr holds a reference of its own, so the one the object was born with is dropped
    // here, and the image then dies with its last RefPtr. Without this line each image would leak.
    image->release();
    const auto px = samplePixels();
    // EXPECT_TRUE rather than ASSERT_TRUE, because gtest's ASSERT macros return without a value
    // and cannot be used in a function that returns something.
    EXPECT_TRUE(image->initWithRawData(px.data(), px.size(), 4, 2, 8, premultiplied));
    return image;
}

// Gives null when the bytes are refused, so callers assert on the pointer first. The error text is
// lost with the image, which is why the tests that check the reason build their Image themselves.
RefPtr<Image> decode(const std::vector<std::uint8_t>& bytes) {
    RefPtr<Image> image(new Image());
    image->release();
    if (!image->initWithImageData(bytes.data(), bytes.size())) {
        return nullptr;
    }
    return image;
}

// Makes a JPEG of one flat colour in memory with libjpeg, writing the same row h times. The calls
// follow the order libjpeg demands: error handler, create, destination, picture description,
// defaults, quality, start, rows, finish, destroy.
std::vector<std::uint8_t> encodeJpeg(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    // Set before jpeg_create_compress, which already reports its own failures through this
    // handler. The standard handler ends the process on a fatal error, so no return codes are
    // checked below.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // With a null buffer and size 0 the library allocates the output itself and grows it as
    // needed. The final pointer and size are stored in out and size by jpeg_finish_compress, so
    // they must not be read before it.
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = static_cast<JDIMENSION>(w);
    info.image_height = static_cast<JDIMENSION>(h);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so the colour space has to be set before this call,
    // and the quality after it, or the defaults would overwrite it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(w) * 3);
    for (int x = 0; x < w; ++x) {
        row[x * 3] = r;
        row[x * 3 + 1] = g;
        row[x * 3 + 2] = b;
    }
    // The library advances next_scanline by the number of rows it accepts, so the loop ends after
    // h rows without a counter of its own.
    while (info.next_scanline < info.image_height) {
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&info, &p, 1);
    }
    jpeg_finish_compress(&info);
    std::vector<std::uint8_t> bytes(out, out + size);
    jpeg_destroy_compress(&info);
    // jpeg_destroy_compress releases the library's working memory but not the destination buffer,
    // which belongs to the caller. It was allocated with malloc, hence free, and the bytes have
    // been copied by now.
    std::free(out);
    return bytes;
}

TEST(ImageTest, PngRoundTripKeepsPixelsAndPremultipliesOnLoad) {
    const std::vector<std::uint8_t> png = rawImage()->encodePng(false);
    ASSERT_FALSE(png.empty());
    RefPtr<Image> image = decode(png);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->getFileType(), Image::Format::PNG);
    EXPECT_EQ(image->getWidth(), 4);
    EXPECT_EQ(image->getHeight(), 2);
    EXPECT_TRUE(image->hasPremultipliedAlpha());
    EXPECT_EQ(image->getPixel(0, 0), Color4B(255, 0, 0, 255));
    EXPECT_EQ(image->getPixel(2, 0), Color4B(0, 0, 255, 255));
    // The file holds white with alpha 128; loading scales each colour by its alpha, 255 * 128 /
    // 255 = 128. The opaque pixels above stay as they were.
    EXPECT_EQ(image->getPixel(3, 0), Color4B(128, 128, 128, 128));
    EXPECT_EQ(image->getPixel(1, 1), Color4B(0, 0, 0, 0));
    // Writing undoes the premultiplication, so a second trip gives the same pixels.
    RefPtr<Image> again = decode(image->encodePng(false));
    // If the writer had stored the premultiplied 128 as it was, this load would scale it a second
    // time, 128 * 128 / 255, and give about 64.
    ASSERT_TRUE(again);
    EXPECT_EQ(again->getPixel(3, 0), Color4B(128, 128, 128, 128));
}

TEST(ImageTest, JpegDecodesToOpaqueRgb) {
    RefPtr<Image> image = decode(encodeJpeg(16, 8, 200, 30, 30));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->getFileType(), Image::Format::JPEG);
    // The format has no alpha channel, so getPixel has to supply the 255 that is expected below.
    EXPECT_EQ(image->getPixelFormat(), PixelFormat::RGB888);
    EXPECT_EQ(image->getWidth(), 16);
    const Color4B c = image->getPixel(8, 4);
    // JPEG is lossy even for a flat colour: the change to luma and chroma and the quantisation
    // both round, so the channels are compared with a tolerance of 6.
    EXPECT_NEAR(c.r, 200, 6);
    EXPECT_NEAR(c.g, 30, 6);
    EXPECT_EQ(c.a, 255);
}

TEST(ImageTest, UnsupportedOrCorruptBytesAreRefusedWithAReason) {
    const std::vector<std::uint8_t> png = rawImage()->encodePng(false);
    // Half the file still begins with the PNG signature, so it must be recognised and then fail in
    // the decoder, with a reason that names PNG and not "unknown".
    std::vector<std::uint8_t> truncatedPng(png.begin(), png.begin() + static_cast<long>(png.size() / 2));
    std::vector<std::uint8_t> jpeg = encodeJpeg(8, 8, 1, 2, 3);
    // Forty bytes keep the JPEG start marker but end long before any picture data.
    std::vector<std::uint8_t> truncatedJpeg(jpeg.begin(), jpeg.begin() + 40);
    const std::string gif = "GIF89a\x01\x00\x01\x00";
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* reason;
    } cases[] = {
        {"gif", std::vector<std::uint8_t>(gif.begin(), gif.end()), "GIF"},
        {"truncated png", truncatedPng, "PNG"},
        {"truncated jpeg", truncatedJpeg, "JPEG"},
        {"text", {'h', 'e', 'l', 'l', 'o'}, "unknown"},
        {"empty", {}, "unknown"},
    };
    // A fresh image for each case, so no error text carries over from the case before. The empty
    // case passes size 0 with a pointer that may be null.
    for (const Case& c : cases) {
        RefPtr<Image> image(new Image());
        image->release();
        EXPECT_FALSE(image->initWithImageData(c.bytes.data(), c.bytes.size())) << c.name;
        EXPECT_NE(image->getError().find(c.reason), std::string::npos) << c.name << ": " << image->getError();
        EXPECT_EQ(image->getDataLen(), 0u) << c.name;
    }
}

TEST(ImageTest, RawDataMustCoverItsSize) {
    RefPtr<Image> image(new Image());
    image->release();
    const auto px = samplePixels();
    // 4 x 2 pixels of four 8-bit channels need 4 * 2 * 4 = 32 bytes; this offers 31. At 16 bits a
    // channel, as on the next line, they would need 64.
    EXPECT_FALSE(image->initWithRawData(px.data(), px.size() - 1, 4, 2, 8));
    EXPECT_FALSE(image->initWithRawData(px.data(), px.size(), 4, 2, 16));
    EXPECT_FALSE(image->initWithRawData(px.data(), px.size(), 0, 2, 8));
    // The same object takes good data after three refusals, so a failed call must leave it usable.
    EXPECT_TRUE(image->initWithRawData(px.data(), px.size(), 4, 2, 8));
}

class PackedTextureTest : public ::testing::Test {
public:
    // The key set through setKeyPart is shared by the whole process. Left in place it would reach
    // later tests, and the "no key" refusal could no longer be provoked.
    void TearDown() override { PackedTexture::clearKey(); }

    static constexpr PackedTexture::Key kKey{0x12345678u, 0x9abcdef0u, 0x0badf00du, 0xfeedfaceu};

    // An empty key gives a plain file. The other inputs are fixed, so two calls differ in the key
    // alone.
    static std::vector<std::uint8_t> pack(const std::optional<PackedTexture::Key>& key) {
        const auto px = samplePixels();
        return PackedTexture::encode(px.data(), 4, 2, false, key, 0x1122334455667788ull);
    }
};

TEST_F(PackedTextureTest, RoundTripsPlainAndWithTheRightKey) {
    for (const auto& key : {std::optional<PackedTexture::Key>{}, std::optional<PackedTexture::Key>{kKey}}) {
        const std::vector<std::uint8_t> bytes = pack(key);
        EXPECT_EQ(PackedTexture::isEnciphered(bytes.data(), bytes.size()), key.has_value());
        PackedTexture::Decoded out;
        std::string error;
        ASSERT_TRUE(PackedTexture::decodeWithKey(bytes.data(), bytes.size(), key, out, error)) << error;
        EXPECT_EQ(out.width, 4);
        EXPECT_EQ(out.height, 2);
        // The comparison is byte for byte, so the half-transparent white must come back as 255,
        // 255, 255, 128: this format keeps straight pixels straight, unlike the PNG load above.
        EXPECT_EQ(out.pixels, samplePixels());
    }
}

TEST_F(PackedTextureTest, TheLaunchKeyPartsDecodeThroughImages) {
    const std::vector<std::uint8_t> bytes = pack(kKey);
    RefPtr<Image> image(new Image());
    image->release();
    EXPECT_FALSE(image->initWithImageData(bytes.data(), bytes.size())) << "no key set yet";
    EXPECT_NE(image->getError().find("no key"), std::string::npos);
    for (int part = 0; part < 4; ++part) {
        // Image has no key argument; it finds the key in PackedTexture's shared state, which is
        // filled here one word at a time. The index must match the word's place in the key.
        PackedTexture::setKeyPart(part, kKey[static_cast<std::size_t>(part)]);
    }
    ASSERT_TRUE(image->initWithImageData(bytes.data(), bytes.size())) << image->getError();
    EXPECT_EQ(image->getFileType(), Image::Format::PACKED);
    EXPECT_EQ(image->getPixel(1, 0), Color4B(0, 255, 0, 255));
}

TEST_F(PackedTextureTest, WrongKeyAndDamagedFilesAreRefusedNotDecoded) {
    const std::vector<std::uint8_t> good = pack(kKey);
    PackedTexture::Key wrong = kKey;
    // One bit in the last word is enough to make a wrong key, so a decoder that ignored part of
    // the key would fail here.
    wrong[3] ^= 1u;
    std::vector<std::uint8_t> flipped = good;
    // The last byte lies in the payload, behind the header. The key is right, so the refusal must
    // speak of damage and not of a wrong key.
    flipped.back() ^= 0x40;
    std::vector<std::uint8_t> truncated(good.begin(), good.end() - 3);
    std::vector<std::uint8_t> huge = good;
    huge[9] = 0xFF;  // width far past the limit
    huge[10] = 0xFF;
    std::vector<std::uint8_t> header(good.begin(), good.begin() + PackedTexture::kHeaderSize);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        PackedTexture::Key key;
        const char* reason;
    } cases[] = {
        {"wrong key", good, wrong, "wrong key"},
        {"flipped payload bit", flipped, kKey, "corrupt"},
        {"truncated", truncated, kKey, "truncated"},
        {"absurd size", huge, kKey, "size"},
        {"header only", header, kKey, "truncated"},
    };
    // Each case expects its own reason, so the order of the decoder's checks matters too: the
    // absurd width has to be reported as a size, not as missing payload.
    for (const Case& c : cases) {
        PackedTexture::Decoded out;
        std::string error;
        EXPECT_FALSE(PackedTexture::decodeWithKey(c.bytes.data(), c.bytes.size(), c.key, out, error)) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
        // A refusal must not hand half-decoded pixels to a caller who overlooks the return value.
        EXPECT_TRUE(out.pixels.empty()) << c.name;
    }
}

}  // namespace
}  // namespace engine::testing
