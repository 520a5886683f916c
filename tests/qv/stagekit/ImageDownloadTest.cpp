// The image download against a loopback server: only a 200 answer whose body is a PNG or
// JPEG within the size limit becomes a texture; every answer reaches the callback once, on
// the engine thread; a cached image is answered at once.
// clang-format off
#include <cstdio>  // jpeglib.h needs FILE first
#include <jpeglib.h>
// clang-format on

#include <fortara/BuildSettings.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/network/HttpClient.h"
#include "engine/render/Image.h"
#include "engine/render/PackedTexture.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "fixtures/engine/EngineFixture.h"
#include "fixtures/network/LoopbackHttpServer.h"
#include "qv/stagekit/QVDialogUtils.h"

namespace {

using engine::Texture2D;
using engine::network::HttpClient;
using engine::testing::LoopbackHttpServer;
using namespace std::chrono_literals;

// An RGBA picture of seeded noise (it barely compresses, so its size follows its area).
engine::RefPtr<engine::Image> noiseImage(int width, int height) {
    // Four bytes a pixel. The cast comes first so that the product is computed as size_t: 64 x 64
    // gives 16384 bytes.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    // A fixed seed gives the same bytes on every run, so encoded sizes do not vary between runs.
    std::uint32_t state = 12345;
    for (std::uint8_t& byte : pixels) {
        // The unsigned arithmetic wraps at 32 bits by definition. The top eight bits are used
        // because the low bits of such a generator repeat quickly.
        state = state * 1664525u + 1013904223u;
        byte = static_cast<std::uint8_t>(state >> 24);
    }
    engine::RefPtr<engine::Image> image(new engine::Image());
    // The RefPtr holds a reference of its own, so the one from new is given back and the pointer
    // is the sole owner.
    image->release();
    image->initWithRawData(pixels.data(), pixels.size(), width, height, 8);
    return image;
}

std::string pngBytes(int width, int height) {
    const std::vector<std::uint8_t> png = noiseImage(width, height)->encodePng();
    // Built from a range, not from a C string, so zero bytes inside the picture do not cut it
    // short.
    return std::string(png.begin(), png.end());
}

// The engine's own packed format decodes from memory too, but is no download format.
std::string packedBytes(int width, int height) {
    const engine::RefPtr<engine::Image> image = noiseImage(width, height);
    const std::vector<std::uint8_t> packed =
        engine::PackedTexture::encode(image->getData(), width, height, false, std::nullopt, 1);
    return std::string(packed.begin(), packed.end());
}

std::string jpegBytes(int width, int height) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    // libjpeg reports through this object, also while the compressor is being created, so it has
    // to be set first.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    // Starting from a null buffer makes libjpeg allocate one and enlarge it as needed; freeing it
    // is then up to the caller.
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so that must be set before this call.
    jpeg_set_defaults(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(static_cast<std::size_t>(width) * 3, 200);
    // jpeg_write_scanlines advances next_scanline, which ends the loop after height rows; the same
    // grey row serves for each of them.
    while (info.next_scanline < info.image_height) {
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    // Flushes the last data and sets out and size, so neither may be read before this.
    jpeg_finish_compress(&info);
    std::string bytes(reinterpret_cast<const char*>(out), size);
    std::free(out);
    jpeg_destroy_compress(&info);
    return bytes;
}

// What one download's callback saw.
struct Answer {
    // 0 means that no answer has come yet, and 2 or more that one was delivered twice.
    int calls = 0;
    // Null both before an answer and after a failed download; calls tells the two apart. The
    // pointer owns nothing.
    Texture2D* texture = nullptr;
    std::thread::id thread;
};

class ImageDownloadTest : public engine::testing::EngineTest {
public:
    void TearDown() override {
        // Stopping the server first cuts off replies still being held back, so the wait below need
        // not sit out their delay.
        server_.reset();
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        // The client is shared by the whole process, so a transfer still running would reach into
        // the next test. The deadline keeps a stuck one from hanging the run.
        while (HttpClient::getInstance()->getActiveTransferCount() > 0 &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(1ms);
        }
        frames(2);  // answers already queued still reach their callbacks here
        cache()->removeAllTextures();
        // The limits belong to the shared client as well, so the build's own values are put back
        // after a test has lowered them.
        HttpClient::getInstance()->setMaxBodyBytes(
            static_cast<std::size_t>(fortara::settings::FORTARA_HTTP_MAX_BODY_BYTES));
        HttpClient::getInstance()->setTimeout(
            std::chrono::seconds(fortara::settings::FORTARA_HTTP_TIMEOUT_SECONDS));
        EngineTest::TearDown();
    }

    engine::TextureCache* cache() { return director_->getTextureCache(); }

    // The callback keeps a reference to answer, which must therefore stay in place until the
    // answer has come.
    void download(const std::string& url, Answer& answer) {
        qv::downloadImage(url, [&answer](Texture2D* texture) {
            ++answer.calls;
            answer.texture = texture;
            answer.thread = std::this_thread::get_id();
        });
    }

    // Steps frames until every answer came (10 s at most).
    bool waitForAll(const std::vector<Answer*>& answers) {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        auto allCame = [&answers] {
            for (const Answer* answer : answers) {
                if (answer->calls == 0) {
                    return false;
                }
            }
            return true;
        };
        while (!allCame() && std::chrono::steady_clock::now() < deadline) {
            // Answers are handed over during a frame step, so sleeping alone would never end the
            // wait.
            frames(1);
            std::this_thread::sleep_for(1ms);
        }
        // Asked afresh because the loop also ends at the deadline, and the last answer may have
        // come in its final pass.
        return allCame();
    }

    std::unique_ptr<LoopbackHttpServer> server_ = std::make_unique<LoopbackHttpServer>();
};

TEST_F(ImageDownloadTest, OnlyAPngOrJpegAnswerBecomesATexture) {
    constexpr std::size_t kLimit = 4096;
    HttpClient::getInstance()->setMaxBodyBytes(kLimit);
    // Far below the 10 s delay of the slow reply, so that case ends in a timeout, yet ample for a
    // loopback answer.
    HttpClient::getInstance()->setTimeout(500ms);
    const std::string big = pngBytes(64, 64);
    // Guards the test itself: if the noise packed into 4096 bytes or less, the size limit would go
    // untested.
    ASSERT_GT(big.size(), kLimit);
    const std::string png = pngBytes(4, 3);

    struct Case {
        const char* path;
        LoopbackHttpServer::Reply reply;
        int width;  // 0: no texture
        int height;
    };
    // Each failing row breaks one condition. The 404 carries a good picture, the broken file has a
    // valid 8-byte PNG signature followed by junk, and the cut one stops half way through its
    // data.
    const Case cases[] = {
        {"/tank.png", {200, png}, 4, 3},
        {"/tank.jpg", {200, jpegBytes(5, 2)}, 5, 2},
        {"/missing.png", {404, png}, 0, 0},
        {"/anim.gif", {200, "GIF89a\x01\x00\x01\x00\x00\x00\x00;"}, 0, 0},
        {"/two-bytes", {200, "\x89P"}, 0, 0},
        {"/empty", {200, ""}, 0, 0},
        {"/tank.pvr.ccz", {200, packedBytes(4, 3)}, 0, 0},
        {"/page.html", {200, "<html><body>not a picture</body></html>"}, 0, 0},
        {"/broken.png", {200, png.substr(0, 8) + std::string(64, '\x7f')}, 0, 0},
        {"/cut.png", {200, png.substr(0, png.size() / 2)}, 0, 0},
        {"/big.png", {200, big}, 0, 0},
        {"/slow.png", LoopbackHttpServer::Reply(200, png).after(10s), 0, 0},
    };
    // Sized once and not resized afterwards, because the callbacks hold references to its
    // elements.
    std::vector<Answer> answers(std::size(cases));
    std::vector<Answer*> waiting;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        server_->route(cases[i].path, cases[i].reply);
        download(server_->url(cases[i].path), answers[i]);
        EXPECT_EQ(answers[i].calls, 0) << cases[i].path;  // never inside the call
        waiting.push_back(&answers[i]);
    }
    ASSERT_TRUE(waitForAll(waiting));
    frames(3);  // and nothing arrives twice

    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.path);
        const Answer& answer = answers[i];
        EXPECT_EQ(answer.calls, 1);
        EXPECT_EQ(answer.thread, std::this_thread::get_id());
        Texture2D* cached = cache()->getTextureForKey(server_->url(c.path));
        if (c.width == 0) {
            EXPECT_EQ(answer.texture, nullptr);
            // A failed download must leave nothing under its address, or a later call would be
            // answered from the cache.
            EXPECT_EQ(cached, nullptr);
        } else {
            ASSERT_NE(answer.texture, nullptr);
            EXPECT_EQ(answer.texture->getPixelsWide(), c.width);
            EXPECT_EQ(answer.texture->getPixelsHigh(), c.height);
            EXPECT_EQ(cached, answer.texture);
        }
    }
}

TEST_F(ImageDownloadTest, ACachedImageIsAnsweredAtOnceWithoutARequest) {
    server_->route("/tank.png", {200, pngBytes(2, 2)});
    const std::string url = server_->url("/tank.png");
    Answer first;
    download(url, first);
    ASSERT_TRUE(waitForAll({&first}));
    ASSERT_NE(first.texture, nullptr);

    Answer again;
    // The address is now a key in the cache, so the callback runs inside this call and no frame is
    // needed.
    download(url, again);
    EXPECT_EQ(again.calls, 1);  // before returning
    EXPECT_EQ(again.texture, first.texture);

    // A texture put in the cache under an address by anyone else counts the same.
    const std::string elsewhere = server_->url("/never-asked.png");
    // The server has no route for this address, so a texture can come only from the cache.
    Texture2D* seeded = cache()->addImage(noiseImage(3, 3).get(), elsewhere);
    Answer fromCache;
    download(elsewhere, fromCache);
    EXPECT_EQ(fromCache.calls, 1);
    EXPECT_EQ(fromCache.texture, seeded);

    frames(3);
    // One path in the list proves that neither the repeated call nor the seeded address reached
    // the server.
    EXPECT_EQ(server_->requestedPaths(), std::vector<std::string>{"/tank.png"});
    EXPECT_EQ(again.calls, 1);
    EXPECT_EQ(fromCache.calls, 1);
}

TEST_F(ImageDownloadTest, TwoCallsBeforeTheAnswerMakeTwoRequestsAndTwoAnswers) {
    server_->route("/tank.png", {200, pngBytes(2, 2)});
    const std::string url = server_->url("/tank.png");
    Answer one, two;
    download(url, one);
    // No frame has run since the first call, so the cache is still empty and this call has to send
    // a request too.
    download(url, two);
    ASSERT_TRUE(waitForAll({&one, &two}));
    frames(3);
    EXPECT_EQ(one.calls, 1);
    EXPECT_EQ(two.calls, 1);
    ASSERT_NE(one.texture, nullptr);
    EXPECT_EQ(one.texture, two.texture);  // the second image finds the first one's texture cached
    EXPECT_EQ(server_->requestedPaths().size(), 2u);
}

}  // namespace
