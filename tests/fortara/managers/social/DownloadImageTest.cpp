// The avatar downloader against a loopback HTTP server of each test's own: one waiting
// callback per address, answers from the texture cache, and what counts as a picture.
#include <android/log.h>
#include <android/log/LogCapture.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/network/HttpClient.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "fixtures/engine/EngineFixture.h"
#include "fixtures/network/LoopbackHttpServer.h"
#include "managers/DownloadImage.h"

namespace {

using engine::testing::LoopbackHttpServer;
using fortara::DownloadImage;
using namespace std::chrono_literals;

// An opaque picture as PNG bytes, 3 x 2 unless told.
std::string pngPicture(int width = 3, int height = 2) {
    // The width is widened to size_t before the multiplication, so the byte count is not worked
    // out in int. At four bytes a pixel the default 3 x 2 picture takes 24 bytes, and 0xff in each
    // of them gives opaque white.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4, 0xff);
    engine::RefPtr<engine::Image> image(new engine::Image());
    // The RefPtr holds a reference of its own, so the one that came with new is given up here;
    // otherwise the image would outlive the function.
    image->release();
    image->initWithPixels(pixels, width, height, engine::PixelFormat::RGBA8888, false);
    const std::vector<std::uint8_t> bytes = image->encodePng(false);
    return std::string(bytes.begin(), bytes.end());
}

// Turns encoded bytes back into an image, for tests that put a texture into the cache by hand. The
// decoder's result is not looked at here, so pass bytes that are known to be a whole picture.
engine::RefPtr<engine::Image> decoded(const std::string& bytes) {
    engine::RefPtr<engine::Image> image(new engine::Image());
    image->release();
    image->initWithImageData(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    return image;
}

// What one callback saw.
struct Calls {
    // One entry per call, null included: the size tells how often the callback ran and the entry
    // whether it got a picture. The pointers are plain ones and keep no texture alive.
    std::vector<engine::Texture2D*> textures;
    // The director's frame total at each call, at the same index as the entry in textures.
    std::vector<std::uint64_t> frames;
};

class DownloadImageTest : public engine::testing::EngineTest {
public:
    void SetUp() override {
        EngineTest::SetUp();
        server_ = std::make_unique<LoopbackHttpServer>();
        downloader_ = std::make_unique<DownloadImage>();
    }
    void TearDown() override {
        // No transfer of this test may answer into the next one.
        server_.reset();
        // The HTTP client is one shared instance that outlives this fixture, so its open transfers
        // have to be waited for here.
        waitForTransfers();
        downloader_.reset();
        director_->getTextureCache()->removeAllTextures();
        EngineTest::TearDown();
    }

protected:
    // The callback keeps a reference to calls and to the fixture, so the Calls object must live
    // until no answer can come any more. The tests do this by settling before it leaves scope.
    DownloadImage::Callback recorder(Calls& calls) {
        return [this, &calls](engine::Texture2D* texture) {
            calls.textures.push_back(texture);
            calls.frames.push_back(director_->getTotalFrames());
        };
    }

    // Polls once a millisecond and gives up after 10 seconds without failing, leaving that to the
    // expectations that follow. It steps no frame, so a test can stop between the end of a
    // transfer and the handling of its response.
    static void waitForTransfers() {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (engine::network::HttpClient::getInstance()->getActiveTransferCount() > 0 &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(1ms);
        }
    }
    // Lets every transfer finish, then steps enough frames for its answer to be handled.
    void settle() {
        waitForTransfers();
        // A picture needs two frames, one for the response handler and one for the texture; the
        // third leaves room for a callback that wrongly runs again.
        frames(3);
    }

    engine::TextureCache* cache() const { return director_->getTextureCache(); }

    std::unique_ptr<LoopbackHttpServer> server_;
    // Held by pointer so that a test can destroy the downloader while a transfer is still open.
    std::unique_ptr<DownloadImage> downloader_;
};

TEST_F(DownloadImageTest, PictureIsCachedUnderItsAddressAndHandedOverAFrameAfterTheResponse) {
    server_->route("/42/picture?type=square", {200, pngPicture()});
    const std::string url = server_->url("/42/picture?type=square");
    Calls calls;
    downloader_->downloadImage(url, recorder(calls));
    EXPECT_TRUE(calls.textures.empty());
    EXPECT_TRUE(downloader_->isWaiting(url));

    waitForTransfers();  // the response is queued for the engine thread now
    frames(1);           // the response handler runs
    EXPECT_TRUE(calls.textures.empty()) << "the texture is made on a later turn than the response";
    // The cache is looked at as well as the callback: after the first frame neither may have the
    // texture yet.
    EXPECT_EQ(cache()->getTextureForKey(url), nullptr);
    frames(1);
    ASSERT_EQ(calls.textures.size(), 1u);
    ASSERT_NE(calls.textures[0], nullptr);
    // The callback must get the very texture the cache holds, not a second one made from the same
    // bytes.
    EXPECT_EQ(cache()->getTextureForKey(url), calls.textures[0]);
    EXPECT_EQ(calls.textures[0]->getPixelsWide(), 3);
    EXPECT_EQ(calls.textures[0]->getPixelsHigh(), 2);
    EXPECT_FALSE(downloader_->isWaiting(url));
    EXPECT_EQ(server_->requestedPaths().size(), 1u);
}

TEST_F(DownloadImageTest, SecondDownloadOfAnAddressTakesTheFirstAnswerAlone) {
    server_->route("/7/picture?type=square", {200, pngPicture()});
    const std::string url = server_->url("/7/picture?type=square");
    Calls first;
    Calls second;
    downloader_->downloadImage(url, recorder(first));
    downloader_->downloadImage(url, recorder(second));
    settle();
    // Both downloads reach the server: a waiting address does not hold back a second request. What
    // is kept single is the callback, and the second call replaces the first one's.
    EXPECT_EQ(server_->requestedPaths().size(), 2u);
    EXPECT_TRUE(first.textures.empty());
    // Two responses arrive but the callback runs once, because the first answer uses it up and the
    // other finds nobody waiting.
    ASSERT_EQ(second.textures.size(), 1u);
    EXPECT_NE(second.textures[0], nullptr);
    EXPECT_FALSE(downloader_->isWaiting(url));
}

TEST_F(DownloadImageTest, CallbackSetDuringTheDownloadGetsTheAnswer) {
    server_->route("/8/picture?type=square", {200, pngPicture()});
    const std::string url = server_->url("/8/picture?type=square");
    struct Case {
        const char* name;
        bool replacement;  // another holder takes over; otherwise the holder detaches
    };
    for (const Case c : {Case{"detached", false}, Case{"replaced", true}}) {
        SCOPED_TRACE(c.name);
        // Both cases use one address. A texture left over from the previous case would be answered
        // inside downloadImage, before setCallback could change anything.
        cache()->removeTextureForKey(url);
        Calls first;
        Calls other;
        downloader_->downloadImage(url, recorder(first));
        // An empty callback detaches the holder. No frame has been stepped since the download
        // began, so the change comes before any answer is handled.
        downloader_->setCallback(url, c.replacement ? recorder(other) : DownloadImage::Callback());
        settle();
        EXPECT_TRUE(first.textures.empty());
        EXPECT_EQ(other.textures.size(), c.replacement ? 1u : 0u);
        EXPECT_FALSE(downloader_->isWaiting(url));
    }
}

TEST_F(DownloadImageTest, CachedAddressIsAnsweredInsideTheCallWithoutTraffic) {
    const std::string url = server_->url("/9/picture?type=square");
    // The address itself is the cache key, the same key a finished download stores its texture
    // under. No route is set, as the server should not be asked.
    engine::Texture2D* cached = cache()->addImage(decoded(pngPicture()).get(), url);
    ASSERT_NE(cached, nullptr);
    Calls calls;
    downloader_->downloadImage(url, recorder(calls));
    // Checked before any frame is stepped, which shows that the answer came inside the call.
    ASSERT_EQ(calls.textures.size(), 1u);
    EXPECT_EQ(calls.textures[0], cached);
    EXPECT_FALSE(downloader_->isWaiting(url));
    settle();
    // Still one after settling: the immediate answer is not repeated by a later frame.
    EXPECT_EQ(calls.textures.size(), 1u);
    EXPECT_TRUE(server_->requestedPaths().empty());
}

TEST_F(DownloadImageTest, AnswersWithoutAPictureGiveNullOnALaterFrame) {
    const std::string png = pngPicture();
    server_->route("/gif", {200, "GIF89a\x01\x00\x01\x00\x80\x00\x00" + png});
    // The body is a good picture, so only the status can be the reason for the null answer.
    server_->route("/missing", {404, png});
    // Two bytes are fewer than the eight of a PNG signature, so a check of the signature must look
    // at the length first.
    server_->route("/short", {200, png.substr(0, 2)});
    server_->route("/junk", {200, "not a picture at all"});
    server_->route("/cut", {200, png.substr(0, png.size() / 2)});
    // Not a web address: nothing is sent, and no texture cached under that text is handed out.
    const std::string nonWeb = "avatar:42";
    cache()->addImage(decoded(png).get(), nonWeb);

    struct Case {
        std::string url;
        std::size_t requests;  // what the server gets
    };
    const Case cases[] = {
        {server_->url("/gif"), 1},
        {server_->url("/missing"), 1},
        {server_->url("/short"), 1},
        {server_->url("/junk"), 1},
        {server_->url("/cut"), 1},
        {"", 0},
        {nonWeb, 0},
        {"ftp://127.0.0.1:" + std::to_string(server_->port()) + "/gif", 0},
        {"http://127.0.0.1:1/unreachable", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        android::ScopedLogCapture log(false);
        // The server's list grows over the whole loop, so each case counts only what was added
        // after this point.
        const std::size_t before = server_->requestedPaths().size();
        Calls calls;
        downloader_->downloadImage(c.url, recorder(calls));
        EXPECT_TRUE(calls.textures.empty()) << "never inside the call";
        const std::uint64_t asked = director_->getTotalFrames();
        settle();
        ASSERT_EQ(calls.textures.size(), 1u);
        EXPECT_EQ(calls.textures[0], nullptr);
        // Strictly greater: even an address that sends nothing must wait for a later frame, so a
        // caller never gets null while still inside its own call.
        EXPECT_GT(calls.frames[0], asked);
        EXPECT_EQ(server_->requestedPaths().size() - before, c.requests);
        EXPECT_FALSE(downloader_->isWaiting(c.url));
        // The test cached a texture under the non-web text itself, so that key is expected to be
        // filled.
        if (c.url != nonWeb) {
            EXPECT_EQ(cache()->getTextureForKey(c.url), nullptr);
        }
    }
}

// A picture's size is read from its header: one past what an avatar can use is refused with
// one warning, before the engine thread decodes it.
TEST_F(DownloadImageTest, APictureLargerThanAnAvatarCanUseIsRefusedWithOneWarning) {
    // The limit holds for each side, not for the area: 1025 x 1 is refused although it has far
    // fewer pixels than the accepted 1024 x 1024. The two refused cases test width and height
    // apart.
    const struct {
        const char* path;
        int width;
        int height;
        bool accepted;
    } cases[] = {
        {"/largest", 1024, 1024, true},
        {"/too-wide", 1025, 1, false},
        {"/too-tall", 1, 1025, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        server_->route(c.path, {200, pngPicture(c.width, c.height)});
        android::ScopedLogCapture log(false);
        Calls calls;
        downloader_->downloadImage(server_->url(c.path), recorder(calls));
        settle();
        ASSERT_EQ(calls.textures.size(), 1u);
        EXPECT_EQ(calls.textures[0] != nullptr, c.accepted);
        EXPECT_EQ(log.entries(ANDROID_LOG_WARN).size(), c.accepted ? 0u : 1u);
    }
}

TEST_F(DownloadImageTest, AnswerAfterTheDownloaderWentIsDropped) {
    server_->route("/5/picture?type=square", LoopbackHttpServer::Reply(200, pngPicture()).held());
    const std::string url = server_->url("/5/picture?type=square");
    Calls calls;
    downloader_->downloadImage(url, recorder(calls));
    // The reply is held at the server until the gate opens, so the downloader is certain to be
    // gone before the answer arrives.
    downloader_.reset();
    server_->openGate();
    settle();
    EXPECT_TRUE(calls.textures.empty());
    // The late picture is dropped altogether: it is not kept in the cache for a later download
    // either.
    EXPECT_EQ(cache()->getTextureForKey(url), nullptr);
}

}  // namespace
