// Draws one frame's recipe at a scale (pixels a point) into premultiplied RGBA pixels, rows
// top to bottom. Edges are smoothed from each shape's signed distance, one sample a pixel, so
// the same recipe always gives the same bytes. Text goes through the engine's FreeType faces.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Recipe.h"

namespace sheets {

class Canvas {
public:
    Canvas(int width, int height, int scale);

    // Draws every shape in order; false with the reason when a font cannot be read.
    bool draw(const Frame& frame, const std::string& fontFolder, std::string& error);

    int width() const { return width_; }
    int height() const { return height_; }
    // Premultiplied RGBA, width * height * 4 bytes.
    std::vector<std::uint8_t> pixels() const;

private:
    struct Pixel {
        float r = 0.f, g = 0.f, b = 0.f, a = 0.f;  // premultiplied
    };

    void blend(int x, int y, const Colour& colour, float coverage);
    void drawShape(const Shape& shape, int frameWidth, int frameHeight);
    bool drawText(const Shape& shape, const std::string& fontFolder, std::string& error);

    int width_;
    int height_;
    int scale_;
    std::vector<Pixel> pixels_;
};

}  // namespace sheets
