/*
 * Turns encoded or raw bytes into one tightly packed pixel buffer, and writes such a buffer back
 * out as PNG. Loading picks a decoder from the leading bytes, and each decoder ends in
 * initWithPixels, which stores buffer, size, format and alpha state together. Failures go through
 * fail, which empties the image and records the reason. The premultiplied flag travels with the
 * pixels: premultiplyAlpha uses it to avoid scaling twice, and encodePng uses it to decide whether
 * to undo the scaling. One process-wide switch controls premultiplication of PNGs.
 */
#include "engine/render/Image.h"

#include <png.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/PackedTexture.h"

namespace engine {

namespace {
// Atomic so that it can be switched while another thread is decoding; decodePng reads it once per
// image, after the pixels are stored.
std::atomic<bool> premultiplyPng{true};

// libjpeg reports fatal errors through this hook; it jumps back to the decoder.
struct JpegErrorManager {
    // Must stay the first member: jpegErrorExit casts libjpeg's jpeg_error_mgr pointer back to the
    // whole struct.
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// libjpeg requires that this hook never returns, hence the jump. The message is formatted first,
// while the error details are still in the decoder object.
void jpegErrorExit(j_common_ptr info) {
    auto* manager = reinterpret_cast<JpegErrorManager*>(info->err);
    (*info->err->format_message)(info, manager->message);
    std::longjmp(manager->jump, 1);
}

// Replaces libjpeg's printing of warnings and traces. A JPEG that raises only warnings therefore
// still decodes successfully.
void jpegSilence(j_common_ptr, int) {}

struct JpegResult {
    std::uint8_t* pixels = nullptr;  // malloc'd, owned by the caller
    int width = 0;
    int height = 0;
    char error[JMSG_LENGTH_MAX] = {0};
};

// Only plain data lives in this frame, so the jump back from libjpeg skips no destructor.
bool decodeJpegC(const std::uint8_t* data, std::size_t size, JpegResult* result) {
    jpeg_decompress_struct info;
    JpegErrorManager errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = jpegErrorExit;
    errors.base.emit_message = jpegSilence;
    errors.message[0] = '\0';
    // Returns 0 on the direct call and 1 after a jump from jpegErrorExit. It has to come before
    // the first libjpeg call that can fail, or the jump would have no target.
    if (setjmp(errors.jump)) {
        std::snprintf(result->error, sizeof result->error, "%s", errors.message);
        // The pointer lives in the caller's struct, not in this frame, so its value is reliable
        // after the jump. It is null if the error came before the allocation, and free accepts
        // that.
        std::free(result->pixels);
        result->pixels = nullptr;
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    // The source manager reads straight from this buffer without copying, so the data must stay
    // valid until decoding ends.
    jpeg_mem_src(&info, const_cast<unsigned char*>(data), static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    // libjpeg has no conversion from these colour spaces to RGB, so they are refused here with a
    // clear reason.
    if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) {
        std::snprintf(result->error, sizeof result->error, "CMYK JPEG is not supported");
        jpeg_destroy_decompress(&info);
        return false;
    }
    // Grey and YCbCr files are both expanded to three bytes per pixel, which the stride below
    // relies on.
    info.out_color_space = JCS_RGB;
    // Checked before jpeg_start_decompress, which allocates working memory according to the image
    // size.
    if (info.image_width == 0 || info.image_height == 0 || info.image_width > Image::kMaxDimension ||
        info.image_height > Image::kMaxDimension) {
        std::snprintf(result->error, sizeof result->error, "JPEG size %ux%u out of range", info.image_width,
                      info.image_height);
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_start_decompress(&info);
    // The output size is read after jpeg_start_decompress, which fills it in. Rows carry no
    // padding: a width of 5 gives 15 bytes.
    const std::size_t stride = static_cast<std::size_t>(info.output_width) * 3;
    result->width = static_cast<int>(info.output_width);
    result->height = static_cast<int>(info.output_height);
    result->pixels = static_cast<std::uint8_t*>(std::malloc(stride * info.output_height));
    if (!result->pixels) {
        std::snprintf(result->error, sizeof result->error, "out of memory");
        jpeg_destroy_decompress(&info);
        return false;
    }
    while (info.output_scanline < info.output_height) {
        // jpeg_read_scanlines advances output_scanline itself, so the loop has no counter of its
        // own. With a stride of 15, row 2 is written at byte 30.
        JSAMPROW row = result->pixels + stride * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}
// The JPEG's size from its header alone; plain data only in this frame, as above.
bool readJpegSizeC(const std::uint8_t* data, std::size_t size, unsigned* width, unsigned* height) {
    jpeg_decompress_struct info;
    JpegErrorManager errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = jpegErrorExit;
    errors.base.emit_message = jpegSilence;
    // Only success or failure is reported here, so the formatted message is dropped and width and
    // height stay untouched.
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, const_cast<unsigned char*>(data), static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    *width = info.image_width;
    *height = info.image_height;
    jpeg_destroy_decompress(&info);
    return true;
}
}  // namespace

bool Image::readSize(const std::uint8_t* data, std::size_t size, int& width, int& height) {
    switch (detectFormat(data, size)) {
        case Format::PNG: {
            png_image png;
            std::memset(&png, 0, sizeof png);
            png.version = PNG_IMAGE_VERSION;
            // On failure libpng has already released its own state, so only the success path calls
            // png_image_free.
            if (!png_image_begin_read_from_memory(&png, data, size)) {
                return false;
            }
            // Clamping keeps a huge unsigned side within int while it still fails a check against
            // kMaxDimension: 40000 becomes 16385.
            width = static_cast<int>(std::min<png_uint_32>(png.width, kMaxDimension + 1));
            height = static_cast<int>(std::min<png_uint_32>(png.height, kMaxDimension + 1));
            png_image_free(&png);
            return true;
        }
        case Format::JPEG: {
            unsigned w = 0;
            unsigned h = 0;
            if (!readJpegSizeC(data, size, &w, &h)) {
                return false;
            }
            width = static_cast<int>(std::min<unsigned>(w, kMaxDimension + 1));
            height = static_cast<int>(std::min<unsigned>(h, kMaxDimension + 1));
            return true;
        }
        default:
            return false;
    }
}

int bytesPerPixel(PixelFormat format) {
    switch (format) {
        case PixelFormat::RGBA8888:
            return 4;
        case PixelFormat::RGB888:
            return 3;
        case PixelFormat::A8:
            return 1;
    }
    return 4;
}

Image* Image::create() {
    auto* image = new Image();
    image->autorelease();
    return image;
}

void Image::setPngPremultipliedAlphaEnabled(bool enabled) { premultiplyPng = enabled; }

// Returns false so that callers can fail in one statement. Pixels from an earlier successful load
// are dropped too, while fileType_, format_ and premultiplied_ keep their values.
bool Image::fail(const std::string& reason) {
    error_ = reason;
    data_.clear();
    width_ = height_ = 0;
    logError("Image: %s", reason.c_str());
    return false;
}

// Judges by content, never by file extension. Each test checks the length before it reads, so
// short or empty buffers fall through to UNKNOWN.
Image::Format Image::detectFormat(const std::uint8_t* data, std::size_t size) {
    static const std::uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!data) {
        return Format::UNKNOWN;
    }
    if (size >= 8 && std::memcmp(data, kPng, 8) == 0) {
        return Format::PNG;
    }
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) {
        return Format::JPEG;
    }
    if (size >= 6 && (std::memcmp(data, "GIF87a", 6) == 0 || std::memcmp(data, "GIF89a", 6) == 0)) {
        return Format::GIF;
    }
    if (PackedTexture::isPacked(data, size)) {
        return Format::PACKED;
    }
    return Format::UNKNOWN;
}

bool Image::initWithImageFile(const std::string& path) {
    const std::vector<std::uint8_t> bytes = FileUtils::getInstance()->getDataFromFile(path);
    // An empty file and an unreadable one look the same here and give the same error.
    if (bytes.empty()) {
        return fail("cannot read image file '" + path + "'");
    }
    if (!initWithImageData(bytes.data(), bytes.size())) {
        // fail has already logged the bare reason; the path is added only to the text that
        // getError returns.
        error_ = "'" + path + "': " + error_;
        return false;
    }
    return true;
}

bool Image::initWithImageData(const std::uint8_t* data, std::size_t size) {
    // Set before decoding, so after a failure getFileType still tells which format was recognised.
    fileType_ = detectFormat(data, size);
    switch (fileType_) {
        case Format::PNG:
            return decodePng(data, size);
        case Format::JPEG:
            return decodeJpeg(data, size);
        case Format::PACKED:
            return decodePacked(data, size);
        case Format::GIF:
            return fail("GIF images are not supported");
        default:
            return fail("unknown image format");
    }
}

bool Image::initWithRawData(const std::uint8_t* data, std::size_t size, int width, int height,
                            int bitsPerComponent, bool premultiplied) {
    fileType_ = Format::RAW;
    if (bitsPerComponent != 8) {
        return fail("raw data must have 8 bits per component");
    }
    if (width <= 0 || height <= 0 || width > kMaxDimension || height > kMaxDimension) {
        return fail("raw data size out of range");
    }
    // The range check above must come first, since a negative side would turn into a huge size_t.
    // A 2 by 3 image needs 24 bytes, and bytes beyond that are ignored.
    const std::size_t needed = static_cast<std::size_t>(width) * height * 4;
    if (!data || size < needed) {
        return fail("raw data too short");
    }
    return initWithPixels(std::vector<std::uint8_t>(data, data + needed), width, height, PixelFormat::RGBA8888,
                          premultiplied);
}

// Takes over the buffer without converting it. A buffer longer than needed is accepted and kept
// whole; fileType_ is left to the caller.
bool Image::initWithPixels(std::vector<std::uint8_t> pixels, int width, int height, PixelFormat format,
                           bool premultiplied) {
    if (width <= 0 || height <= 0 ||
        pixels.size() < static_cast<std::size_t>(width) * height * bytesPerPixel(format)) {
        return fail("pixel buffer does not match its size");
    }
    data_ = std::move(pixels);
    width_ = width;
    height_ = height;
    format_ = format;
    premultiplied_ = premultiplied;
    error_.clear();
    return true;
}

bool Image::decodePng(const std::uint8_t* data, std::size_t size) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, data, size)) {
        return fail(std::string("corrupt PNG: ") + png.message);
    }
    if (png.width == 0 || png.height == 0 || png.width > kMaxDimension || png.height > kMaxDimension) {
        png_image_free(&png);
        return fail("PNG size out of range");
    }
    // Read before png.format is overwritten below. Colour-mapped files go to RGBA whether or not
    // their palette has transparency.
    const bool alpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0 || (png.format & PNG_FORMAT_FLAG_COLORMAP) != 0;
    // Tells libpng which layout to convert to. PNG_IMAGE_SIZE depends on it, so it must be set
    // before the buffer is sized.
    png.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr)) {
        std::string reason = png.message;
        png_image_free(&png);
        return fail("corrupt PNG: " + reason);
    }
    const int width = static_cast<int>(png.width);
    const int height = static_cast<int>(png.height);
    png_image_free(&png);
    // RGB pixels count as premultiplied at once. RGBA pixels start as straight alpha, otherwise
    // premultiplyAlpha would return without scaling them.
    initWithPixels(std::move(pixels), width, height, alpha ? PixelFormat::RGBA8888 : PixelFormat::RGB888, !alpha);
    if (alpha && premultiplyPng) {
        premultiplyAlpha();
    }
    return true;
}

bool Image::decodeJpeg(const std::uint8_t* data, std::size_t size) {
    JpegResult result;
    if (!decodeJpegC(data, size, &result)) {
        return fail(std::string("corrupt JPEG: ") + result.error);
    }
    const std::size_t bytes = static_cast<std::size_t>(result.width) * result.height * 3;
    // Moves the pixels from malloc'd memory into a vector. When decodeJpegC fails there is nothing
    // to free, as it leaves the pointer null.
    std::vector<std::uint8_t> pixels(result.pixels, result.pixels + bytes);
    std::free(result.pixels);
    // Opaque pixels need no premultiplication.
    return initWithPixels(std::move(pixels), result.width, result.height, PixelFormat::RGB888, true);
}

// Uses the process-wide key through PackedTexture::decode. The alpha state comes from the file's
// own flag, so the PNG switch has no effect here.
bool Image::decodePacked(const std::uint8_t* data, std::size_t size) {
    PackedTexture::Decoded decoded;
    std::string reason;
    if (!PackedTexture::decode(data, size, decoded, reason)) {
        return fail("packed texture refused: " + reason);
    }
    return initWithPixels(std::move(decoded.pixels), decoded.width, decoded.height, PixelFormat::RGBA8888,
                          decoded.premultiplied);
}

Color4B Image::getPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return {};
    }
    const int bpp = bytesPerPixel(format_);
    // With width 5 and three bytes per pixel, x = 2 and y = 1 give offset (5 + 2) * 3 = 21. An
    // empty image has width 0 and never gets this far.
    const std::uint8_t* p = data_.data() + (static_cast<std::size_t>(y) * width_ + x) * bpp;
    switch (format_) {
        case PixelFormat::RGBA8888:
            return {p[0], p[1], p[2], p[3]};
        case PixelFormat::RGB888:
            return {p[0], p[1], p[2], 255};
        case PixelFormat::A8:
            return {255, 255, 255, p[0]};
    }
    return {};
}

// Safe to call repeatedly, because the flag stops a second scaling. Formats other than RGBA8888
// are only marked, their bytes unchanged.
void Image::premultiplyAlpha() {
    if (format_ != PixelFormat::RGBA8888 || premultiplied_) {
        premultiplied_ = true;
        return;
    }
    for (std::size_t i = 0; i + 3 < data_.size(); i += 4) {
        const unsigned a = data_[i + 3];
        for (int c = 0; c < 3; ++c) {
            // Adding 127 rounds to nearest: 3 at alpha 128 gives (384 + 127) / 255 = 2, where
            // plain division would give 1.
            data_[i + c] = static_cast<std::uint8_t>((data_[i + c] * a + 127) / 255);
        }
    }
    premultiplied_ = true;
}

void Image::flipVertically() {
    const std::size_t stride = static_cast<std::size_t>(width_) * bytesPerPixel(format_);
    std::vector<std::uint8_t> row(stride);
    // Swaps rows from both ends inwards: of three rows, 0 and 2 change places and 1 stays. An
    // empty image starts with bottom at -1, so nothing runs.
    for (int top = 0, bottom = height_ - 1; top < bottom; ++top, --bottom) {
        std::uint8_t* a = data_.data() + stride * top;
        std::uint8_t* b = data_.data() + stride * bottom;
        std::memcpy(row.data(), a, stride);
        std::memcpy(a, b, stride);
        std::memcpy(b, row.data(), stride);
    }
}

std::vector<std::uint8_t> Image::encodePng(bool isToRGB) const {
    if (data_.empty() || format_ == PixelFormat::A8) {
        return {};
    }
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(width_);
    png.height = static_cast<png_uint_32>(height_);
    // Files hold straight alpha: undo the premultiplication for writing.
    std::vector<std::uint8_t> pixels;
    const std::uint8_t* source = data_.data();
    // RGBA needs a converted copy; RGB888 is written straight from data_, whatever isToRGB says.
    if (format_ == PixelFormat::RGBA8888) {
        pixels.reserve(static_cast<std::size_t>(width_) * height_ * (isToRGB ? 3 : 4));
        for (std::size_t i = 0; i + 3 < data_.size(); i += 4) {
            const unsigned a = data_[i + 3];
            for (int c = 0; c < 3; ++c) {
                unsigned v = data_[i + c];
                // Alpha 0 would divide by zero and has no colour left to recover, and alpha 255
                // changes nothing. When alpha is dropped the scaled colours are kept, as if drawn
                // over black.
                if (premultiplied_ && !isToRGB && a != 0 && a != 255) {
                    // Rounding makes the trip slightly lossy: 200 at alpha 128 is stored as 100
                    // and comes back as 199. The cap covers colours above their alpha, such as 200
                    // at alpha 100, which would give 510.
                    v = std::min(255u, (v * 255 + a / 2) / a);
                }
                pixels.push_back(static_cast<std::uint8_t>(v));
            }
            if (!isToRGB) {
                pixels.push_back(static_cast<std::uint8_t>(a));
            }
        }
        source = pixels.data();
        png.format = isToRGB ? PNG_FORMAT_RGB : PNG_FORMAT_RGBA;
    } else {
        png.format = PNG_FORMAT_RGB;
    }
    png_alloc_size_t size = 0;
    // With a null buffer libpng only reports the size needed; the second call does the writing.
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, source, 0, nullptr)) {
        return {};
    }
    std::vector<std::uint8_t> out(size);
    if (!png_image_write_to_memory(&png, out.data(), &size, 0, source, 0, nullptr)) {
        return {};
    }
    out.resize(size);
    return out;
}

// Drops alpha by default, unlike encodePng, whose default keeps it.
bool Image::saveToFile(const std::string& fullPath, bool isToRGB) const {
    const auto dot = fullPath.find_last_of('.');
    std::string extension = dot == std::string::npos ? "" : fullPath.substr(dot);
    for (char& c : extension) {
        // Makes ".PNG" pass as well. The cast matters because tolower is undefined for negative
        // char values.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (extension != ".png") {
        logError("Image::saveToFile: only PNG is written, not '%s'", fullPath.c_str());
        return false;
    }
    const std::vector<std::uint8_t> bytes = encodePng(isToRGB);
    if (bytes.empty()) {
        logError("Image::saveToFile: cannot encode '%s'", fullPath.c_str());
        return false;
    }
    return FileUtils::getInstance()->writeDataToFile(bytes, fullPath);
}

}  // namespace engine
