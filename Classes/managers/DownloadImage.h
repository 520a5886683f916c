// Fetches remote pictures (the players' profile pictures) and makes them engine textures,
// cached under their address. One waiting callback per address: the last one stored is the
// one called. A cached address is answered inside downloadImage; anything else on a later
// frame, on the engine thread. A null texture means no picture could be had.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace engine {
class Image;
class Texture2D;
namespace network {
class HttpResponse;
}
}  // namespace engine

namespace fortara {

class DownloadImage {
public:
    using Callback = std::function<void(engine::Texture2D* texture)>;

    // The game reaches the one downloader through getInstance(); tests build their own.
    // Answers still running when a downloader goes find nothing and are dropped.
    DownloadImage();
    ~DownloadImage();
    DownloadImage(const DownloadImage&) = delete;
    DownloadImage& operator=(const DownloadImage&) = delete;

    // Created on first use, kept for the life of the process.
    static DownloadImage& getInstance();

    // All on the engine thread.

    // Stores the callback as the address's entry, then answers from the texture cache at once
    // or starts a GET of the address. An address that is not http or https is answered with
    // null on a later frame, and nothing is sent.
    void downloadImage(const std::string& url, const Callback& callback);
    // Replaces the address's callback (or makes the entry) and starts nothing; a holder that
    // goes away passes an empty callback, which is never called.
    void setCallback(const std::string& url, const Callback& callback);
    // Whether the address has an entry (a callback waiting, possibly empty).
    bool isWaiting(const std::string& url) const;

private:
    struct State;

    // The response handler: only a plain success with a non-GIF body of 3 bytes or more is
    // decoded; the rest goes to the engine thread's next turn.
    static void onResponse(const std::weak_ptr<State>& state, const std::string& url,
                           engine::network::HttpResponse* response);
    static void postAnswer(const std::weak_ptr<State>& state, const std::string& url, engine::Image* image);
    // The texture (or null) to the address's callback; the entry goes first, so the callback
    // may ask for the address again.
    static void answer(State& state, const std::string& url, engine::Texture2D* texture);

    std::shared_ptr<State> state_;
};

}  // namespace fortara
