// Encodes opaque pictures as baseline JPEG through libjpeg: the ground backgrounds ship as
// ".jpg", as the level names them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sheets {

class JpegWriter {
public:
    // Fine enough that the tiles' edges stay seamless to the eye; the files stay small.
    static constexpr int kQuality = 92;

    // Premultiplied RGBA rows top down, composited over black (the art is opaque); empty with
    // the reason on failure.
    static std::vector<std::uint8_t> encode(const std::vector<std::uint8_t>& rgba, int width, int height,
                                            std::string& error);
};

}  // namespace sheets
