// Textures by key: the full path of their file, or a key given with an image.
//
// Asynchronous loads decode on one loader thread, in request order; the texture is made and
// the callback runs on the engine thread, through the scheduler's perform-on-engine-thread
// queue (so never inside the call that asked). A file that cannot be found or decoded calls
// back with none. The director owns the cache (Director::getTextureCache).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "engine/base/RefPtr.h"
#include "engine/render/Texture2D.h"

namespace engine {

class TextureCache {
public:
    using LoadCallback = std::function<void(Texture2D*)>;

    TextureCache();
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // Loads now (or returns the cached texture); none with an error line.
    Texture2D* addImage(const std::string& path);
    // A texture for the image under the key; the cached one when the key is taken.
    Texture2D* addImage(Image* image, const std::string& key);
    void addImageAsync(const std::string& path, LoadCallback callback);
    // Forgets the callbacks of pending loads of the file (the loads still finish).
    void unbindImageAsync(const std::string& path);
    void unbindAllImageAsync();
    // Async loads asked for and not yet called back.
    std::size_t getPendingAsyncCount() const;

    // By key; a file name is resolved through the search paths first.
    Texture2D* getTextureForKey(const std::string& key) const;
    // The key the texture is cached under, "" when it is not cached.
    std::string getKeyForTexture(const Texture2D* texture) const;
    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& key);
    void removeAllTextures();
    // Drops the textures only the cache holds.
    void removeUnusedTextures();
    std::size_t getTextureCount() const { return textures_.size(); }

    // After a GL context loss: uploads every file texture again, in place.
    void reloadAllTextures();
    // Stops the loader thread (pending loads are dropped).
    void waitForQuit();

    // test controls

    // While held, the loader thread takes no further request (one it is decoding finishes);
    // letting go wakes it.
    void holdLoaderForTesting(bool held);
    // Blocks until the loader thread has taken and handed on every request made so far (the
    // completions then wait in the perform-on-engine-thread queue). Not while held.
    void waitForLoaderForTesting();

private:
    struct Request {
        std::uint64_t id;
        std::string fullPath;
        std::string requestedPath;
    };

    std::string resolveKey(const std::string& path) const;
    void loaderLoop();
    void finishAsync(std::uint64_t id, const std::string& fullPath, const std::shared_ptr<Image>& image);

    std::unordered_map<std::string, RefPtr<Texture2D>> textures_;
    std::unordered_set<std::string> fileKeys_;

    // engine-thread side of async loads
    std::unordered_map<std::uint64_t, std::pair<std::string, LoadCallback>> callbacks_;
    std::uint64_t nextRequestId_ = 1;

    // loader thread
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Request> requests_;
    std::thread loader_;
    bool quit_ = false;
    bool held_ = false;
    // Requests taken off the queue and not yet handed on.
    int decoding_ = 0;
    std::condition_variable idle_;
};

}  // namespace engine
