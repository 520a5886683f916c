// The engine's HTTP client, over libcurl.
//
// `sendImmediate` starts the transfer at once on a thread of its own, in parallel with any
// other; the response comes back on the engine thread through the scheduler's
// perform-on-engine-thread queue (so never inside the call that sent it), where the
// request's callback runs. Only http and https URLs are fetched, redirects included; bodies
// past the size limit and transfers past the time-out fail. Reference counts are touched on
// the engine thread only: the transfer thread works on plain copies.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"

namespace engine {
class Scheduler;
}

namespace engine::network {

class HttpClient {
public:
    // The process-wide client, made on first use (on the engine thread).
    static HttpClient* getInstance();

    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Starts the request now. The client holds the request until its callback has run.
    void sendImmediate(HttpRequest* request);

    // limits (build settings by default; they apply to transfers started afterwards)

    void setMaxBodyBytes(std::size_t bytes) { maxBodyBytes_ = bytes; }
    std::size_t getMaxBodyBytes() const { return maxBodyBytes_; }
    // The limit of one whole transfer, connecting included.
    void setTimeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }
    std::chrono::milliseconds getTimeout() const { return timeout_; }

    // Transfers whose thread has not finished yet.
    std::size_t getActiveTransferCount() const;

    // test control: a URL that begins with `from` is fetched from `to` followed by the rest of
    // it, so a test can answer an address the game builds from a build setting with a loopback
    // server. An empty `from` ends the redirection. Engine thread only.
    void setOriginForTesting(const std::string& from, const std::string& to);

private:
    struct Transfer;
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> finished;
    };

    HttpClient();
    ~HttpClient();

    void run(std::shared_ptr<Transfer> transfer);
    void post(std::shared_ptr<Transfer> transfer);
    void deliver(Transfer& transfer);
    void reapFinishedWorkers();

    std::size_t maxBodyBytes_;
    std::chrono::milliseconds timeout_;
    std::atomic<bool> stopping_{false};
    mutable std::mutex workersMutex_;
    std::vector<Worker> workers_;
    std::string testOriginFrom_;
    std::string testOriginTo_;
};

}  // namespace engine::network
