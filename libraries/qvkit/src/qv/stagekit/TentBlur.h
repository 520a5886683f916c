// A CPU blur for screen captures: rows, then columns, filtered with a tent kernel of weights
// 1, 2, .., r + 1, .., 2, 1. Each pixel costs the same whatever the radius (prefix sums and a
// running sum, then a multiplication by a table reciprocal instead of a division); the column
// pass runs on the transposed image so both passes walk contiguous memory.
#pragma once

#include <cstddef>
#include <cstdint>

namespace engine {
class Image;
}

namespace qv::image {

// Blurs an 8-bit RGBA image in place with `iterations` passes each way; the colour bytes are
// filtered and every alpha byte becomes 255. A radius too wide for a side (2r + 1 above the
// width or height) is narrowed to the widest that fits that side; an empty image, or one of
// another pixel format, is left as it is.
void tentBlur1D(engine::Image* image, unsigned radius, unsigned iterations);

// destination[c * height + r] = source[r * width + c]: `height` rows of `width` pixels become
// `width` rows of `height` pixels, in blocks of at most 16 x 16. The buffers must be distinct.
void transpose(const std::uint32_t* source, std::uint32_t* destination, std::size_t width,
               std::size_t height);

}  // namespace qv::image
