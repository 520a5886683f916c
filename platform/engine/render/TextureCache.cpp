/*
 * Maps keys to shared textures, loading files either at once or through a background decoder. An
 * asynchronous request gets an id and waits in requests_; loaderLoop decodes its file and posts
 * the image to the scheduler, and finishAsync makes the texture and calls back. The textures, file
 * keys and callbacks belong to the engine thread and have no lock, while mutex_ guards the queue,
 * the quit and hold flags and the decoding count. The loader thread must therefore touch only the
 * second group and leave GL work to finishAsync.
 */
#include "engine/render/TextureCache.h"

#include <vector>

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/platform/FileUtils.h"

namespace engine {

TextureCache::TextureCache() = default;

// The loader thread uses this object, so it must be joined before the members go; destroying a
// joinable std::thread would also end the program.
TextureCache::~TextureCache() { waitForQuit(); }

// An exact key wins before the file search, since keys given with an image need not be file names.
// If no file is found either, the path comes back unchanged and the caller's lookup simply misses.
std::string TextureCache::resolveKey(const std::string& path) const {
    if (textures_.count(path)) {
        return path;
    }
    const std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    return full.empty() ? path : full;
}

Texture2D* TextureCache::addImage(const std::string& path) {
    if (path.empty()) {
        logError("TextureCache::addImage: no path given");
        return nullptr;
    }
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(path);
    if (fullPath.empty()) {
        logError("TextureCache::addImage: '%s' not found", path.c_str());
        return nullptr;
    }
    if (auto it = textures_.find(fullPath); it != textures_.end()) {
        return it->second.get();
    }
    RefPtr<Image> image(new Image());
    // The new object starts with one reference and RefPtr adds its own. Releasing the first leaves
    // RefPtr as the sole owner, so each early return below frees the object.
    image->release();
    if (!image->initWithImageFile(fullPath)) {
        return nullptr;
    }
    RefPtr<Texture2D> texture(new Texture2D());
    texture->release();
    if (!texture->initWithImage(image.get())) {
        return nullptr;
    }
    textures_[fullPath] = texture;
    // Marks the key as one that can be read from disk again, which reloadAllTextures relies on.
    // Textures added with an image and a key are not listed.
    fileKeys_.insert(fullPath);
    return texture.get();
}

Texture2D* TextureCache::addImage(Image* image, const std::string& key) {
    // The cache is asked before the image is checked, so a null image is fine when the key is
    // already taken.
    if (auto it = textures_.find(key); it != textures_.end()) {
        return it->second.get();
    }
    if (!image) {
        logError("TextureCache::addImage: no image for key '%s'", key.c_str());
        return nullptr;
    }
    RefPtr<Texture2D> texture(new Texture2D());
    texture->release();
    if (!texture->initWithImage(image)) {
        return nullptr;
    }
    textures_[key] = texture;
    return texture.get();
}

void TextureCache::addImageAsync(const std::string& path, LoadCallback callback) {
    const std::uint64_t id = nextRequestId_++;
    const std::string fullPath = path.empty() ? "" : FileUtils::getInstance()->fullPathForFilename(path);
    // Stored before anything is queued, so finishAsync can find the id. The name kept is the full
    // path when there is one, otherwise the path as asked, and unbindImageAsync compares against
    // both forms.
    callbacks_[id] = {fullPath.empty() ? path : fullPath, std::move(callback)};
    if (!fullPath.empty() && textures_.count(fullPath)) {
        Director::getInstance()->getScheduler()->performFunctionInEngineThread(
            [this, id, fullPath] { finishAsync(id, fullPath, nullptr); });
        return;
    }
    if (fullPath.empty()) {
        logError("TextureCache::addImageAsync: '%s' not found", path.c_str());
    }
    // A path that was not found is queued too, with an empty full path. The loader skips decoding
    // it and the callback gets null by the usual route. Two requests for one uncached file, say
    // ids 1 and 2, are both decoded, but the second finds the texture made by the first.
    std::lock_guard<std::mutex> lock(mutex_);
    // waitForQuit leaves quit_ set and the thread joined. Clearing the flag before the thread
    // starts again keeps the new loop from returning at once.
    quit_ = false;
    requests_.push_back({id, fullPath, path});
    if (!loader_.joinable()) {
        loader_ = std::thread([this] { loaderLoop(); });
    }
    wake_.notify_one();
}

void TextureCache::loaderLoop() {
    for (;;) {
        Request request;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // The predicate is tested under the lock, so a wake-up sent before the wait is not
            // lost and a spurious one does no harm. Quitting is checked first and wins over queued
            // requests.
            wake_.wait(lock, [this] { return quit_ || (!held_ && !requests_.empty()); });
            if (quit_) {
                return;
            }
            request = std::move(requests_.front());
            requests_.pop_front();
            // Counted under the same lock as the removal. Otherwise waitForLoaderForTesting could
            // see an empty queue and no decoding while this request was still in hand.
            ++decoding_;
        }
        // Shared ownership hands the image over whole: its counted reference is dropped once,
        // by whichever thread lets go last, never touched by two threads at a time.
        std::shared_ptr<Image> image;
        // Decoding runs without the lock, so the engine thread can go on queueing requests
        // meanwhile. A failed decode leaves image null.
        if (!request.fullPath.empty()) {
            std::shared_ptr<Image> decoded(new Image(), [](Image* i) { i->release(); });
            if (decoded->initWithImageFile(request.fullPath)) {
                image = std::move(decoded);
            }
        }
        Director::getInstance()->getScheduler()->performFunctionInEngineThread(
            [this, id = request.id, fullPath = request.fullPath, image = std::move(image)] {
                finishAsync(id, fullPath, image);
            });
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Lowered only after the completion is posted, so a waiter that sees zero knows the
            // result is already in the scheduler's queue.
            --decoding_;
        }
        idle_.notify_all();
    }
}

void TextureCache::holdLoaderForTesting(bool held) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        held_ = held;
    }
    wake_.notify_all();
}

void TextureCache::waitForLoaderForTesting() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!loader_.joinable()) {
        return;
    }
    // A hold or a quit also ends the wait, as the queue might then never empty.
    idle_.wait(lock, [this] { return quit_ || held_ || (requests_.empty() && decoding_ == 0); });
}

void TextureCache::finishAsync(std::uint64_t id, const std::string& fullPath, const std::shared_ptr<Image>& image) {
    auto it = callbacks_.find(id);
    if (it == callbacks_.end()) {
        return;  // unbound
    }
    // The callback is moved out and its entry erased before it runs, so it may itself request or
    // unbind loads without disturbing this lookup.
    LoadCallback callback = std::move(it->second.second);
    callbacks_.erase(it);
    Texture2D* texture = nullptr;
    if (!fullPath.empty()) {
        // The file may have been cached since the request, by addImage or an earlier request. That
        // texture is then shared and the decoded image is dropped.
        if (auto cached = textures_.find(fullPath); cached != textures_.end()) {
            texture = cached->second.get();
        } else if (image) {
            RefPtr<Texture2D> made(new Texture2D());
            made->release();
            if (made->initWithImage(image.get())) {
                textures_[fullPath] = made;
                fileKeys_.insert(fullPath);
                texture = made.get();
            }
        }
    }
    if (callback) {
        callback(texture);
    }
}

void TextureCache::unbindImageAsync(const std::string& path) {
    const std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    for (auto it = callbacks_.begin(); it != callbacks_.end();) {
        // The test for an empty full path keeps a missing file from matching requests that were
        // stored with an empty path. The loader is not told: its result reaches finishAsync, which
        // finds no entry and stops.
        if (it->second.first == path || (!full.empty() && it->second.first == full)) {
            it = callbacks_.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::unbindAllImageAsync() { callbacks_.clear(); }

std::size_t TextureCache::getPendingAsyncCount() const { return callbacks_.size(); }

Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    auto it = textures_.find(resolveKey(key));
    return it == textures_.end() ? nullptr : it->second.get();
}

std::string TextureCache::getKeyForTexture(const Texture2D* texture) const {
    for (const auto& [key, cached] : textures_) {
        if (cached.get() == texture) {
            return key;
        }
    }
    return "";
}

void TextureCache::removeTexture(Texture2D* texture) {
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.get() == texture) {
            // The file key goes first, because it->first is gone once the entry is erased.
            fileKeys_.erase(it->first);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::removeTextureForKey(const std::string& key) {
    const std::string resolved = resolveKey(key);
    textures_.erase(resolved);
    fileKeys_.erase(resolved);
}

void TextureCache::removeAllTextures() {
    textures_.clear();
    fileKeys_.clear();
}

void TextureCache::removeUnusedTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        // A count of 1 is the cache's own reference. A raw pointer from addImage does not count,
        // so a caller must retain a texture it wants to keep through this call.
        if (it->second->getReferenceCount() == 1) {
            fileKeys_.erase(it->first);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::reloadAllTextures() {
    for (const std::string& key : fileKeys_) {
        auto it = textures_.find(key);
        if (it == textures_.end()) {
            continue;
        }
        RefPtr<Image> image(new Image());
        image->release();
        if (image->initWithImageFile(key)) {
            const Texture2D::TexParams params = it->second->getTexParameters();
            // The old name died with the lost context, and the new one may have given the same
            // number to another texture. Forgetting it first keeps initWithImage from deleting
            // that one. The Texture2D object stays the same, so its holders need no change.
            it->second->invalidateGLName();
            it->second->initWithImage(image.get());
            it->second->setTexParameters(params);
        }
    }
}

// Blocks until a decode in progress has finished and been posted. The join is made outside the
// lock because the loader needs mutex_ to leave its loop. A second call finds no thread to join,
// and a later addImageAsync starts a new one.
void TextureCache::waitForQuit() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
        held_ = false;
        requests_.clear();
    }
    wake_.notify_all();
    idle_.notify_all();
    if (loader_.joinable()) {
        loader_.join();
    }
}

}  // namespace engine
