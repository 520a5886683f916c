#include "qv/stagekit/QVDialogUtils.h"

#include <cstdint>
#include <exception>
#include <new>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/director/Director.h"
#include "engine/director/EventDispatcher.h"
#include "engine/director/EventListener.h"
#include "engine/network/HttpClient.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Node.h"
#include "qv/core/Logger.h"

namespace qv {

// listener ownership

UniqueListener make_unique_listener(engine::EventListener* listener) {
    if (!listener) {
        return UniqueListener(nullptr, ListenerDeleter());
    }
    // The owner's own reference: the dispatcher may drop the listener first (its node cleaned
    // up), and the deleter must still find it alive.
    listener->retain();
    return UniqueListener(listener, [](engine::EventListener* owned) {
        engine::Director::getInstance()->getEventDispatcher()->removeEventListener(owned);
        owned->release();
    });
}

// walking and pausing

void doRecursively(engine::Node* node, const std::function<void(engine::Node*)>& function) {
    if (!node) {
        return;
    }
    // By index over the live list, as the walk is defined to read it.
    const std::vector<engine::Node*>& children = node->getChildren();
    for (std::size_t i = 0; i < children.size(); ++i) {
        doRecursively(children[i], function);
    }
    function(node);
}

void doRecursively(engine::Node* node, void (engine::Node::*member)()) {
    doRecursively(node,
                  std::function<void(engine::Node*)>([member](engine::Node* each) { (each->*member)(); }));
}

void pauseAll(engine::Node* node) {
    doRecursively(node, &engine::Node::pause);
}

void resumeAll(engine::Node* node) {
    doRecursively(node, &engine::Node::resume);
}

// measuring and visibility

engine::Rect getCascadeContentSize(const engine::Node* node, unsigned int depth) {
    if (!node) {
        return engine::Rect::ZERO;
    }
    engine::Rect rect(engine::Vec2(), node->getContentSize());
    if (depth == 0) {
        return rect;
    }
    for (const engine::Node* child : node->getChildren()) {
        const engine::Rect childRect = getCascadeContentSize(child, depth - 1);
        rect = rect.unionWithRect(child->getNodeToParentTransform().applyToRect(childRect));
    }
    return rect;
}

bool isActuallyVisible(const engine::Node* node) {
    if (!node || !node->isRunning()) {
        return false;
    }
    for (const engine::Node* each = node; each; each = each->getParent()) {
        if (!each->isVisible()) {
            return false;
        }
    }
    return true;
}

// images

namespace {
// The first bytes of every GIF file ("GIF").
constexpr std::uint8_t kGifSignature[] = {0x47, 0x49, 0x46};
// Shorter bodies hold no image worth decoding (and no signature to tell it by).
constexpr std::size_t kMinImageBytes = 3;

bool startsWithGif(const std::vector<std::uint8_t>& body) {
    return body.size() >= sizeof kGifSignature && body[0] == kGifSignature[0] &&
           body[1] == kGifSignature[1] && body[2] == kGifSignature[2];
}

// The image in a response, or none. The body came from outside: it must be an answer of 200
// within the client's size limit, and a PNG or JPEG that decodes.
engine::RefPtr<engine::Image> imageFromResponse(const engine::network::HttpResponse* response) {
    if (!response || !response->isSucceeded() || response->getResponseCode() != 200) {
        return nullptr;
    }
    const std::vector<std::uint8_t>& body = response->getResponseData();
    if (body.size() < kMinImageBytes || startsWithGif(body) ||
        body.size() > engine::network::HttpClient::getInstance()->getMaxBodyBytes()) {
        return nullptr;
    }
    const engine::Image::Format format = engine::Image::detectFormat(body.data(), body.size());
    if (format != engine::Image::Format::PNG && format != engine::Image::Format::JPEG) {
        return nullptr;
    }
    auto* image = new (std::nothrow) engine::Image();
    if (!image) {
        return nullptr;
    }
    engine::RefPtr<engine::Image> held(image);
    image->release();
    if (!image->initWithImageData(body.data(), body.size())) {
        return nullptr;
    }
    return held;
}
}  // namespace

void downloadImage(const std::string& url, const TextureCallback& callback) {
    engine::Director* director = engine::Director::getInstance();
    if (engine::Texture2D* cached = director->getTextureCache()->getTextureForKey(url)) {
        callback(cached);
        return;
    }
    auto* request = new (std::nothrow) engine::network::HttpRequest();
    if (!request) {
        return;
    }
    request->setUrl(std::string(url.c_str()));
    request->setRequestType(engine::network::HttpRequest::Type::GET);
    request->setResponseCallback(
        [url, callback](engine::network::HttpClient*, engine::network::HttpResponse* response) {
            engine::RefPtr<engine::Image> image = imageFromResponse(response);
            if (!callback) {
                return;
            }
            engine::Director::getInstance()->getScheduler()->performFunctionInEngineThread(
                [callback, url, image] {
                    engine::Texture2D* texture =
                        image ? engine::Director::getInstance()->getTextureCache()->addImage(image.get(), url)
                              : nullptr;
                    // The task runs in the scheduler's queue: nothing may escape it.
                    try {
                        callback(texture);
                    } catch (const std::exception& error) {
                        core::Logger::getSystemLogger().error(
                            "void qv::downloadImage(const std::string &, const "
                            "qv::TextureCallback &): the callback threw: %s",
                            error.what());
                    }
                });
        });
    engine::network::HttpClient::getInstance()->sendImmediate(request);
    request->release();
}

}  // namespace qv
