// Decoded pixels in memory: from PNG, JPEG or packed-texture bytes, or from raw RGBA data.
// Rows run top to bottom. PNG images with alpha are premultiplied on load, as textures
// expect; raw data keeps the premultiplication it is declared with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Ref.h"

namespace engine {

enum class PixelFormat {
    RGBA8888,
    RGB888,
    A8,
};

// Bytes per pixel of a format.
int bytesPerPixel(PixelFormat format);

class Image : public Ref {
public:
    enum class Format { UNKNOWN, PNG, JPEG, GIF, PACKED, RAW };

    // The largest width or height accepted; larger files are refused before any allocation.
    static constexpr int kMaxDimension = 16384;

    // An empty image handed to the autorelease pool.
    static Image* create();
    Image() = default;

    // decoding (false with one error line on a missing, unsupported or corrupt source)

    bool initWithImageFile(const std::string& path);
    bool initWithImageData(const std::uint8_t* data, std::size_t size);
    // 8-bit RGBA pixels, width * height * 4 bytes at least.
    bool initWithRawData(const std::uint8_t* data, std::size_t size, int width, int height,
                         int bitsPerComponent, bool premultiplied = false);
    // Takes pixels of any format as they are.
    bool initWithPixels(std::vector<std::uint8_t> pixels, int width, int height, PixelFormat format,
                        bool premultiplied);
    static Format detectFormat(const std::uint8_t* data, std::size_t size);
    // The width and height a PNG or JPEG declares in its header, read without decoding (sides
    // above kMaxDimension read as kMaxDimension + 1); false for another format or a broken
    // header.
    static bool readSize(const std::uint8_t* data, std::size_t size, int& width, int& height);

    // the pixels

    const std::uint8_t* getData() const { return data_.data(); }
    std::size_t getDataLen() const { return data_.size(); }
    std::vector<std::uint8_t>& mutablePixels() { return data_; }
    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    PixelFormat getPixelFormat() const { return format_; }
    Format getFileType() const { return fileType_; }
    bool hasAlpha() const { return format_ != PixelFormat::RGB888; }
    bool hasPremultipliedAlpha() const { return premultiplied_; }
    // The pixel at column x of row y (row 0 is the top) as RGBA; transparent black outside.
    Color4B getPixel(int x, int y) const;
    // The reason the last init failed.
    const std::string& getError() const { return error_; }

    void premultiplyAlpha();
    void flipVertically();

    // writing

    // Writes a PNG (the only format written); RGB drops alpha. Atomic through FileUtils.
    bool saveToFile(const std::string& fullPath, bool isToRGB = true) const;
    // The image as PNG bytes; empty on failure.
    std::vector<std::uint8_t> encodePng(bool isToRGB = false) const;

    // Premultiplies PNG pixels on load (on by default).
    static void setPngPremultipliedAlphaEnabled(bool enabled);

private:
    bool fail(const std::string& reason);
    bool decodePng(const std::uint8_t* data, std::size_t size);
    bool decodeJpeg(const std::uint8_t* data, std::size_t size);
    bool decodePacked(const std::uint8_t* data, std::size_t size);

    std::vector<std::uint8_t> data_;
    int width_ = 0;
    int height_ = 0;
    PixelFormat format_ = PixelFormat::RGBA8888;
    Format fileType_ = Format::UNKNOWN;
    bool premultiplied_ = false;
    std::string error_;
};

}  // namespace engine
