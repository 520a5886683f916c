// The CPU tent blur and the transpose: exact bytes at the row edges, agreement with a plain
// per-pixel tent on whole images, and radii too wide for the image.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/render/Image.h"
#include "qv/stagekit/TentBlur.h"

namespace qv::image {
namespace {

using engine::Image;
using engine::RefPtr;
using Bytes = std::vector<std::uint8_t>;

// Checks the blur against two kinds of expectation: listed bytes for short grey rows, and a slow
// reference for random images. The helpers wrap raw RGBA bytes in an Image; tentBlur1D changes
// that image in place, and its buffer is read back and compared. The reference takes the plainest
// route: blur the rows, transpose, blur again, transpose back. Its rounding has to match the
// blur's exactly, since the comparison is byte for byte. The last test checks the transpose alone,
// on 32-bit elements.
RefPtr<Image> makeImage(const Bytes& rgba, int width, int height) {
    RefPtr<Image> image(new Image());
    image->release();
    // EXPECT rather than ASSERT, because the ASSERT macros return without a value and so cannot be
    // used in a function that returns one.
    EXPECT_TRUE(image->initWithPixels(rgba, width, height, engine::PixelFormat::RGBA8888, false));
    return image;
}

// A row of grey pixels of the given values, alpha `alpha`.
Bytes greyRow(const std::vector<int>& values, std::uint8_t alpha = 255) {
    Bytes out;
    for (int v : values) {
        out.insert(out.end(), {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v),
                               static_cast<std::uint8_t>(v), alpha});
    }
    return out;
}

// One channel is enough for grey rows, where red, green and blue start equal; alpha is not looked
// at here.
std::vector<int> redChannel(const Image& image) {
    std::vector<int> out;
    for (std::size_t i = 0; i < image.getDataLen(); i += 4) {
        out.push_back(image.getData()[i]);
    }
    return out;
}

// The tent written out tap by tap: each output is the weighted sum of the taps inside the
// row times the table reciprocal of their total weight, shifted back.
void referenceRows(Bytes& px, std::size_t length, std::size_t rows, long radius, unsigned iterations) {
    const long L = static_cast<long>(length);
    // The widest radius with 2r + 1 <= L: a side of 4 gives 1, a side of 9 gives 4, sides of 1 or
    // 2 give 0. At least one position then has the whole tent inside the row.
    const long r = std::min(radius, (L - 1) / 2);
    for (std::size_t row = 0; row < rows; ++row) {
        std::uint8_t* line = px.data() + row * length * 4;
        for (unsigned pass = 0; pass < iterations; ++pass) {
            // Each pass writes to its own buffer, so every tap reads the previous pass's values
            // and not pixels already blurred in this one.
            Bytes out(length * 4);
            for (long l = 0; l < L; ++l) {
                for (int c = 0; c < 3; ++c) {
                    std::uint64_t sum = 0;
                    std::uint64_t total = 0;
                    for (long j = -r; j <= r; ++j) {
                        // Taps outside the row add neither value nor weight. The middle tap (j =
                        // 0) is inside for each l, so total is at least r + 1 and the division
                        // below never meets zero.
                        if (l + j >= 0 && l + j < L) {
                            const std::uint64_t weight = static_cast<std::uint64_t>(r + 1 - std::labs(j));
                            sum += weight * line[(l + j) * 4 + c];
                            total += weight;
                        }
                    }
                    // The reciprocal is rounded down before the multiplication, which can cost one
                    // level. For 200 at a row end with r = 1: sum 600, total 3, 2^24 / 3 =
                    // 5592405, and 600 * 5592405 >> 24 is 199. The result cannot pass 255, so the
                    // cast never wraps.
                    out[l * 4 + c] =
                        static_cast<std::uint8_t>((sum * ((std::uint64_t{1} << 24) / total)) >> 24);
                }
                out[l * 4 + 3] = 255;
            }
            std::copy(out.begin(), out.end(), line);
        }
    }
}

// The rows get all their passes before the columns get any. The radius is passed on unreduced,
// because referenceRows narrows it separately for a row of w pixels and a column of h. px is a
// copy, so the caller's source stays as it was.
Bytes referenceBlur(Bytes px, std::size_t w, std::size_t h, long radius, unsigned iterations) {
    referenceRows(px, w, h, radius, iterations);
    Bytes columns(px.size());
    for (std::size_t y = 0; y < h; ++y) {
        for (std::size_t x = 0; x < w; ++x) {
            // Pixel (x, y) moves to row x, position y of an image h wide, so each column lies
            // contiguous and referenceRows can treat it as a row.
            std::copy_n(&px[(y * w + x) * 4], 4, &columns[(x * h + y) * 4]);
        }
    }
    referenceRows(columns, h, w, radius, iterations);
    for (std::size_t y = 0; y < h; ++y) {
        for (std::size_t x = 0; x < w; ++x) {
            std::copy_n(&columns[(x * h + y) * 4], 4, &px[(y * w + x) * 4]);
        }
    }
    return px;
}

// The standard fixes the sequence of mt19937, so a seed gives the same image on each platform.
// Alpha is random too, which makes the opaque alpha of the result part of what is compared.
Bytes randomPixels(std::size_t count, unsigned seed) {
    std::mt19937 random(seed);
    Bytes px(count * 4);
    for (auto& b : px) {
        b = static_cast<std::uint8_t>(random() & 0xFF);
    }
    return px;
}

// The images are one pixel high, so the column side narrows to radius 0 and only the row blur
// shows. The impulse with radius 2 gives 255 * 1 / 9 = 28 and 255 * 2 / 9 = 56, while the peak,
// 255 * 3 / 9, lands on 84 instead of 85 through the rounded reciprocal. In the five-pixel row the
// totals are 6, 8, 9, 8, 6, hence 42, 63, 84.
TEST(TentBlurTest, RowEdgesNormaliseByTheWeightInsideTheRow) {
    const struct {
        const char* what;
        std::vector<int> row;
        unsigned radius;
        std::vector<int> expected;
    } cases[] = {
        // total 3 at the ends (2^24 / 3 rounds down), 4 inside (divides 2^24)
        {"uniform, radius 1", std::vector<int>(8, 200), 1, {199, 200, 200, 200, 200, 200, 200, 199}},
        // totals 6, 8, 9, ..., 9, 8, 6: only 8 divides 2^24
        {"uniform, radius 2", std::vector<int>(8, 200), 2, {199, 200, 199, 199, 199, 199, 200, 199}},
        {"impulse, radius 2", {0, 0, 0, 0, 255, 0, 0, 0, 0}, 2, {0, 0, 28, 56, 84, 56, 28, 0, 0}},
        {"2r + 1 equals the length", {0, 0, 255, 0, 0}, 2, {42, 63, 84, 63, 42}},
    };
    for (const auto& c : cases) {
        RefPtr<Image> image = makeImage(greyRow(c.row), static_cast<int>(c.row.size()), 1);
        tentBlur1D(image.get(), c.radius, 1);
        EXPECT_EQ(redChannel(*image), c.expected) << c.what;
    }
}

TEST(TentBlurTest, RadiusZeroAndZeroPasses) {
    const Bytes source{10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
    RefPtr<Image> image = makeImage(source, 3, 1);
    // Radius 0 leaves a single tap of weight 1, whose reciprocal 2^24 shifts back exactly. Colours
    // survive, but the pass still writes alpha.
    tentBlur1D(image.get(), 0, 1);
    EXPECT_EQ(Bytes(image->getData(), image->getData() + 12),
              (Bytes{10, 20, 30, 255, 50, 60, 70, 255, 90, 100, 110, 255}))
        << "colours kept, alpha opaque";

    RefPtr<Image> untouched = makeImage(source, 3, 1);
    tentBlur1D(untouched.get(), 2, 0);
    EXPECT_EQ(Bytes(untouched->getData(), untouched->getData() + 12), source) << "no pass, alpha included";
}

TEST(TentBlurTest, WholeImagesMatchThePlainTent) {
    // Every side here holds 2r + 1 pixels, so no radius is narrowed; the next test covers that.
    const struct {
        int width;
        int height;
        unsigned radius;
        unsigned iterations;
    } cases[] = {
        {23, 9, 3, 1},   // all three spans in rows, columns narrower
        {40, 17, 5, 2},  // several passes, transposed through the block recursion
        {7, 31, 1, 3},
    };
    for (const auto& c : cases) {
        const Bytes source =
            randomPixels(static_cast<std::size_t>(c.width) * c.height, c.width * 100 + c.radius);
        RefPtr<Image> image = makeImage(source, c.width, c.height);
        tentBlur1D(image.get(), c.radius, c.iterations);
        EXPECT_EQ(Bytes(image->getData(), image->getData() + image->getDataLen()),
                  referenceBlur(source, c.width, c.height, c.radius, c.iterations))
            << c.width << " x " << c.height << " radius " << c.radius;
    }
}

// Rows and columns are narrowed independently: 9 x 2 with radius 4 keeps 4 along the rows, as 2 *
// 4 + 1 = 9 just fits, and uses 0 down the columns; 2 x 6 with radius 100 uses 0 and 2.
TEST(TentBlurTest, ARadiusWiderThanASideIsNarrowedToFitIt) {
    // 2r + 1 > L for one side or both: each side takes the widest radius it holds, and nothing
    // is read outside the image.
    const struct {
        int width;
        int height;
        unsigned radius;
    } cases[] = {{4, 3, 5}, {9, 2, 4}, {1, 1, 3}, {2, 6, 100}};
    for (const auto& c : cases) {
        const Bytes source = randomPixels(static_cast<std::size_t>(c.width) * c.height, 7);
        RefPtr<Image> image = makeImage(source, c.width, c.height);
        tentBlur1D(image.get(), c.radius, 2);
        EXPECT_EQ(Bytes(image->getData(), image->getData() + image->getDataLen()),
                  referenceBlur(source, c.width, c.height, c.radius, 2))
            << c.width << " x " << c.height << " radius " << c.radius;
    }

    RefPtr<Image> single = makeImage({9, 8, 7, 6}, 1, 1);
    tentBlur1D(single.get(), 3, 1);
    EXPECT_EQ(Bytes(single->getData(), single->getData() + 4), (Bytes{9, 8, 7, 255}));
}

TEST(TentBlurTest, EmptyOrForeignImagesAreLeftAlone) {
    RefPtr<Image> empty(new Image());
    empty->release();
    tentBlur1D(empty.get(), 3, 1);
    EXPECT_EQ(empty->getDataLen(), 0u);
    // The check is that the call returns at all.
    tentBlur1D(nullptr, 3, 1);

    RefPtr<Image> rgb(new Image());
    rgb->release();
    ASSERT_TRUE(rgb->initWithPixels(Bytes{1, 2, 3, 4, 5, 6}, 2, 1, engine::PixelFormat::RGB888, false));
    tentBlur1D(rgb.get(), 1, 1);
    // Handled as four bytes a pixel, the fourth byte would have become an opaque alpha of 255
    // instead of staying 4.
    EXPECT_EQ(Bytes(rgb->getData(), rgb->getData() + 6), (Bytes{1, 2, 3, 4, 5, 6}));
}

TEST(TransposeTest, RowsBecomeColumns) {
    const std::vector<std::uint32_t> small{1, 2, 3, 4, 5, 6};  // width 3, height 2
    std::vector<std::uint32_t> out(6, 0);
    transpose(small.data(), out.data(), 3, 2);
    EXPECT_EQ(out, (std::vector<std::uint32_t>{1, 4, 2, 5, 3, 6}));

    // Large enough to split in both directions, odd sides so the halves differ.
    const std::size_t width = 40;
    const std::size_t height = 17;
    std::vector<std::uint32_t> source(width * height);
    for (std::size_t i = 0; i < source.size(); ++i) {
        // The multiplier is odd, so the products stay distinct after the cut to 32 bits, and any
        // element that lands in the wrong place is noticed.
        source[i] = static_cast<std::uint32_t>(i * 2654435761u);
    }
    std::vector<std::uint32_t> destination(width * height, 0);
    transpose(source.data(), destination.data(), width, height);
    for (std::size_t r = 0; r < height; ++r) {
        for (std::size_t c = 0; c < width; ++c) {
            ASSERT_EQ(destination[c * height + r], source[r * width + c]) << r << ", " << c;
        }
    }
}

}  // namespace
}  // namespace qv::image
