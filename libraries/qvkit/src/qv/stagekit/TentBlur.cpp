#include "qv/stagekit/TentBlur.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/render/Image.h"
#include "qv/core/Logger.h"

namespace qv::image {

namespace {

// Fixed-point shift of the reciprocal table: entry k is 2^24 / (total weight k).
constexpr unsigned kReciprocalShift = 24;
// Blocks of this side keep a source block and its destination block in cache together.
constexpr std::size_t kTransposeBlock = 16;
// Colour bytes filtered per pixel (alpha is set, not filtered).
constexpr int kColourChannels = 3;
constexpr std::uint8_t kOpaque = 255;

// Entries 1 .. 2r + 1: the reciprocal of the total of the first k tent weights.
std::vector<std::uint64_t> reciprocalTable(unsigned r) {
    std::vector<std::uint64_t> table(2 * static_cast<std::size_t>(r) + 2, 0);
    std::uint64_t total = 0;
    for (std::size_t k = 1; k < table.size(); ++k) {
        const std::uint64_t weight = k <= r + 1 ? k : 2 * static_cast<std::uint64_t>(r) + 2 - k;
        total += weight;
        table[k] = (std::uint64_t{1} << kReciprocalShift) / total;
    }
    return table;
}

// The tent needs 2r + 1 taps inside the row for its edge normalisers to hold.
unsigned fittingRadius(unsigned radius, std::size_t length) {
    const std::size_t widest = length > 0 ? (length - 1) / 2 : 0;
    return static_cast<unsigned>(std::min<std::size_t>(radius, widest));
}

void transposeRange(std::size_t rowBegin, std::size_t rowEnd, std::size_t columnBegin, std::size_t columnEnd,
                    const std::uint32_t* source, std::uint32_t* destination, std::size_t width,
                    std::size_t height) {
    for (;;) {
        const std::size_t rows = rowEnd - rowBegin;
        const std::size_t columns = columnEnd - columnBegin;
        if (rows <= kTransposeBlock && columns <= kTransposeBlock) {
            for (std::size_t c = columnBegin; c < columnEnd; ++c) {
                for (std::size_t r = rowBegin; r < rowEnd; ++r) {
                    destination[c * height + r] = source[r * width + c];
                }
            }
            return;
        }
        if (columns > rows) {
            const std::size_t middle = columnBegin + columns / 2;
            transposeRange(rowBegin, rowEnd, columnBegin, middle, source, destination, width, height);
            columnBegin = middle;
        } else {
            const std::size_t middle = rowBegin + rows / 2;
            transposeRange(rowBegin, middle, columnBegin, columnEnd, source, destination, width, height);
            rowBegin = middle;
        }
    }
}

// The row pass: `rowCount` rows of `rowLength` pixels (R, G, B, A bytes each).
void tentBlurRows(std::uint32_t* pixels, std::size_t rowLength, std::size_t rowCount, unsigned radius,
                  unsigned iterations) {
    const std::size_t L = rowLength;
    if (!pixels || L == 0 || rowCount == 0 || iterations == 0) {
        return;
    }
    const std::size_t r = fittingRadius(radius, L);
    const std::vector<std::uint64_t> table = reciprocalTable(static_cast<unsigned>(r));
    std::vector<std::int64_t> prefix[kColourChannels];
    for (auto& p : prefix) {
        p.assign(L + 1, 0);
    }
    std::vector<std::uint32_t> output(L);

    // Normaliser of pixel l: the total weight of the taps that fall inside the row.
    auto entry = [&](std::size_t l) -> std::uint64_t {
        if (l <= r) {
            return table[r + 1 + l];
        }
        if (l + r < L) {
            return table[2 * r + 1];
        }
        return table[2 * r - (l - (L - r))];
    };

    for (std::size_t row = 0; row < rowCount; ++row) {
        std::uint32_t* line = pixels + row * L;
        for (unsigned pass = 0; pass < iterations; ++pass) {
            // Bytes of a pixel are read in memory order (R, G, B, A) whatever the word order.
            const auto* bytes = reinterpret_cast<const unsigned char*>(line);
            for (int c = 0; c < kColourChannels; ++c) {
                std::int64_t* p = prefix[c].data();
                for (std::size_t k = 0; k < L; ++k) {
                    p[k + 1] = p[k] + bytes[k * 4 + c];
                }
            }
            auto* out = reinterpret_cast<unsigned char*>(output.data());
            for (int c = 0; c < kColourChannels; ++c) {
                const std::int64_t* p = prefix[c].data();
                std::int64_t t = 0;
                for (std::size_t i = 1; i <= r; ++i) {
                    t += p[i];
                }
                // One running sum over three spans: left edge, middle, right edge.
                for (std::size_t l = 0; l < L; ++l) {
                    t += p[std::min(l + r + 1, L)] - 2 * p[l] + p[l >= r + 1 ? l - r - 1 : 0];
                    out[l * 4 + c] = static_cast<unsigned char>((static_cast<std::uint64_t>(t) * entry(l)) >>
                                                                kReciprocalShift);
                }
            }
            for (std::size_t l = 0; l < L; ++l) {
                out[l * 4 + 3] = kOpaque;
            }
            std::memcpy(line, output.data(), L * sizeof(std::uint32_t));
        }
    }
}

}  // namespace

void transpose(const std::uint32_t* source, std::uint32_t* destination, std::size_t width,
               std::size_t height) {
    if (!source || !destination || width == 0 || height == 0) {
        return;
    }
    transposeRange(0, height, 0, width, source, destination, width, height);
}

void tentBlur1D(engine::Image* image, unsigned radius, unsigned iterations) {
    if (!image || image->getWidth() <= 0 || image->getHeight() <= 0) {
        return;
    }
    const std::size_t w = static_cast<std::size_t>(image->getWidth());
    const std::size_t h = static_cast<std::size_t>(image->getHeight());
    std::vector<std::uint8_t>& bytes = image->mutablePixels();
    if (image->getPixelFormat() != engine::PixelFormat::RGBA8888 || bytes.size() < w * h * 4) {
        core::Logger::getSystemLogger().error(
            "void qv::image::tentBlur1D(engine::Image*, unsigned int, unsigned int): not an 8-bit RGBA "
            "image, left "
            "unblurred");
        return;
    }
    if (iterations == 0) {
        return;
    }
    // Words of their own: the image's bytes are not 32-bit objects.
    std::vector<std::uint32_t> work(w * h);
    std::vector<std::uint32_t> scratch(w * h);
    std::memcpy(work.data(), bytes.data(), w * h * 4);
    tentBlurRows(work.data(), w, h, radius, iterations);
    transpose(work.data(), scratch.data(), w, h);
    tentBlurRows(scratch.data(), h, w, radius, iterations);
    transpose(scratch.data(), work.data(), h, w);
    std::memcpy(bytes.data(), work.data(), w * h * 4);
}

}  // namespace qv::image
