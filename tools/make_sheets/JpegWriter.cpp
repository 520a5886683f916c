/*
 * Turns RGBA pixels into a JPEG held in memory. The alpha is stripped first, because libjpeg is
 * fed three bytes a pixel, then the rows go through one compressor. Any fatal libjpeg error jumps
 * back into encode, which cleans up and returns the message.
 */
#include "JpegWriter.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
// libjpeg's header needs FILE and size_t declared first.
#include <jpeglib.h>

namespace sheets {

namespace {

// libjpeg reports a fatal error through a call that must not return: jump back out.
struct Failure {
    // Must stay the first member: libjpeg holds a pointer to it, and onError casts that pointer
    // back to the whole Failure.
    jpeg_error_mgr manager;
    std::jmp_buf back;
    char message[JMSG_LENGTH_MAX];
};

void onError(j_common_ptr info) {
    Failure* failure = reinterpret_cast<Failure*>(info->err);
    (*info->err->format_message)(info, failure->message);
    std::longjmp(failure->back, 1);
}

}  // namespace

std::vector<std::uint8_t> JpegWriter::encode(const std::vector<std::uint8_t>& rgba, int width, int height,
                                             std::string& error) {
    if (width < 1 || height < 1 || rgba.size() < static_cast<std::size_t>(width) * height * 4) {
        error = "no pixels to encode";
        return {};
    }
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
    for (std::size_t i = 0, n = static_cast<std::size_t>(width) * height; i < n; ++i) {
        rgb[i * 3] = rgba[i * 4];
        rgb[i * 3 + 1] = rgba[i * 4 + 1];
        rgb[i * 3 + 2] = rgba[i * 4 + 2];
    }
    // Zeroed so that destroying it does no harm if creation itself fails.
    jpeg_compress_struct info{};
    Failure failure{};
    info.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = onError;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Set before the first libjpeg call that can fail; a later onError lands here with 1.
    if (setjmp(failure.back) != 0) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        error = std::string("cannot encode JPEG: ") + failure.message;
        return {};
    }
    jpeg_create_compress(&info);
    // Given a null buffer, libjpeg allocates one, which the caller must free.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, kQuality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = &rgb[static_cast<std::size_t>(info.next_scanline) * width * 3];
        jpeg_write_scanlines(&info, &row, 1);
    }
    // Flushes the last bytes; buffer and size are final only after this.
    jpeg_finish_compress(&info);
    std::vector<std::uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return out;
}

}  // namespace sheets
