#include "managers/DownloadImage.h"

#include <cctype>
#include <cstdint>
#include <exception>
#include <utility>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/director/Director.h"
#include "engine/director/Scheduler.h"
#include "engine/network/HttpClient.h"
#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"
#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "qv/core/Logger.h"

namespace fortara {

namespace {

// The status of a plain answer with a body.
constexpr long kHttpOk = 200;
// Shorter bodies cannot be a picture, and the GIF test below needs three bytes.
constexpr std::size_t kMinPictureBytes = 3;
// Every GIF file opens with "GIF"; the engine makes no textures of GIFs.
constexpr std::uint8_t kGifSignature[] = {71, 73, 70};
// Far more than an avatar's frame shows; a 1024 x 1024 picture decodes to 4 MiB, where the
// engine's own limit would let a small answer take gigabytes.
constexpr int kMaxPictureSide = 1024;

bool startsWithNoCase(const std::string& text, const char* prefix) {
    for (std::size_t i = 0; prefix[i] != '\0'; ++i) {
        if (i >= text.size() ||
            std::tolower(static_cast<unsigned char>(text[i])) != static_cast<unsigned char>(prefix[i])) {
            return false;
        }
    }
    return true;
}

// Addresses come from the game server too; only web addresses are fetched, and no other text
// may pick a texture the game cached under a file name.
bool isWebAddress(const std::string& url) {
    return startsWithNoCase(url, "http://") || startsWithNoCase(url, "https://");
}

bool isPictureBody(const std::vector<std::uint8_t>& body) {
    return body.size() >= kMinPictureBytes &&
           !(body[0] == kGifSignature[0] && body[1] == kGifSignature[1] && body[2] == kGifSignature[2]);
}

// Read from the header before any decoding.
bool hasUsableSize(const std::vector<std::uint8_t>& body) {
    int width = 0;
    int height = 0;
    if (!engine::Image::readSize(body.data(), body.size(), width, height)) {
        qv::core::Logger::getSystemLogger().warn("%s: the answer is not a PNG or JPEG picture; no picture",
                                                 __PRETTY_FUNCTION__);
        return false;
    }
    if (width > kMaxPictureSide || height > kMaxPictureSide) {
        qv::core::Logger::getSystemLogger().warn("%s: a picture of %d x %d is over %d x %d; no picture",
                                                 __PRETTY_FUNCTION__, width, height, kMaxPictureSide,
                                                 kMaxPictureSide);
        return false;
    }
    return true;
}

engine::Scheduler* scheduler() {
    return engine::Director::getInstance()->getScheduler();
}

}  // namespace

struct DownloadImage::State {
    std::map<std::string, Callback> callbacks;
};

DownloadImage::DownloadImage() : state_(std::make_shared<State>()) {}

DownloadImage::~DownloadImage() = default;

DownloadImage& DownloadImage::getInstance() {
    static DownloadImage downloader;
    return downloader;
}

void DownloadImage::downloadImage(const std::string& url, const Callback& callback) {
    state_->callbacks[url] = callback;
    if (!isWebAddress(url)) {
        qv::core::Logger::getSystemLogger().warn("%s: not an http or https address; no picture",
                                                 __PRETTY_FUNCTION__);
        postAnswer(state_, url, nullptr);
        return;
    }
    if (engine::Texture2D* cached =
            engine::Director::getInstance()->getTextureCache()->getTextureForKey(url)) {
        answer(*state_, url, cached);
        return;
    }
    auto* request = engine::network::HttpRequest::create();
    request->setUrl(url);
    request->setRequestType(engine::network::HttpRequest::Type::GET);
    const std::weak_ptr<State> weak = state_;
    request->setResponseCallback(
        [weak, url](engine::network::HttpClient*, engine::network::HttpResponse* response) {
            onResponse(weak, url, response);
        });
    engine::network::HttpClient::getInstance()->sendImmediate(request);
}

void DownloadImage::setCallback(const std::string& url, const Callback& callback) {
    state_->callbacks[url] = callback;
}

bool DownloadImage::isWaiting(const std::string& url) const {
    return state_->callbacks.count(url) > 0;
}

void DownloadImage::onResponse(const std::weak_ptr<State>& state, const std::string& url,
                               engine::network::HttpResponse* response) {
    engine::RefPtr<engine::Image> image;
    if (response != nullptr && response->isSucceeded() && response->getResponseCode() == kHttpOk &&
        isPictureBody(response->getResponseData()) && hasUsableSize(response->getResponseData())) {
        const std::vector<std::uint8_t>& body = response->getResponseData();
        image = new engine::Image();
        image->release();  // the holder keeps the only reference
        if (!image->initWithImageData(body.data(), body.size())) {
            image = nullptr;
        }
    }
    postAnswer(state, url, image.get());
}

void DownloadImage::postAnswer(const std::weak_ptr<State>& state, const std::string& url,
                               engine::Image* image) {
    // The image's reference travels with the function, which runs and goes on the engine thread.
    scheduler()->performFunctionInEngineThread(
        [state, url, held = engine::RefPtr<engine::Image>(image)]() mutable {
            const std::shared_ptr<State> live = state.lock();
            if (!live || live->callbacks.count(url) == 0) {
                return;  // nobody waits any more; the image goes with `held`
            }
            engine::Texture2D* texture = nullptr;
            if (held) {
                texture = engine::Director::getInstance()->getTextureCache()->addImage(held.get(), url);
                held = nullptr;
            }
            answer(*live, url, texture);
        });
}

void DownloadImage::answer(State& state, const std::string& url, engine::Texture2D* texture) {
    auto entry = state.callbacks.find(url);
    if (entry == state.callbacks.end()) {
        return;
    }
    const Callback callback = std::move(entry->second);
    state.callbacks.erase(entry);
    if (!callback) {
        return;
    }
    try {
        callback(texture);
    } catch (const std::exception& error) {
        qv::core::Logger::getSystemLogger().error("%s: a picture callback threw: %s", __PRETTY_FUNCTION__,
                                                  error.what());
    } catch (...) {
        qv::core::Logger::getSystemLogger().error("%s: a picture callback threw", __PRETTY_FUNCTION__);
    }
}

}  // namespace fortara
