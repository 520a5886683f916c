/*
 * Fetches web URLs with libcurl, one thread for each transfer, and hands the answers back on the
 * engine thread. sendImmediate copies what a transfer needs into a shared Transfer and starts a
 * thread for run, which fills in the results. post then queues deliver on the scheduler, and
 * deliver moves the results into the response and calls the request's callback. Requests refused
 * early take the same way through post. The worker list is guarded by workersMutex_, and the
 * atomic stopping_ flag lets the destructor abort running transfers before it joins them.
 */
#include "engine/network/HttpClient.h"

#include <curl/curl.h>
#include <fortara/BuildSettings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <exception>
#include <new>
#include <system_error>

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/director/Scheduler.h"

namespace engine::network {

namespace {
// Enough for a picture address that hops to its content server and on once more.
constexpr long kMaxRedirects = 5;
// The only schemes fetched, first hop and redirects alike: no file, ftp or other protocol
// may be reached through a URL that came from outside.
constexpr const char* kAllowedProtocols = "http,https";

bool startsWithNoCase(const std::string& text, const char* prefix) {
    std::size_t i = 0;
    for (; prefix[i] != '\0'; ++i) {
        if (i >= text.size() ||
            std::tolower(static_cast<unsigned char>(text[i])) != static_cast<unsigned char>(prefix[i])) {
            return false;
        }
    }
    return true;
}

bool hasWebScheme(const std::string& url) {
    return startsWithNoCase(url, "http://") || startsWithNoCase(url, "https://");
}
}  // namespace

// What one transfer carries. The references are taken and dropped on the engine thread; the
// transfer thread reads the copies and writes the results.
struct HttpClient::Transfer {
    RefPtr<HttpRequest> request;
    RefPtr<HttpResponse> response;
    Scheduler* scheduler = nullptr;
    std::string url;
    std::size_t maxBodyBytes = 0;
    long timeoutMs = 0;
    // Points at the client's own flag, which stays valid because the destructor joins the threads
    // before the members go.
    const std::atomic<bool>* stopping = nullptr;

    // Tells that libcurl finished the transfer, not that the server agreed: a 404 page also sets
    // it, and responseCode tells the two apart.
    bool succeeded = false;
    long responseCode = 0;
    std::vector<std::uint8_t> body;
    std::string errorText;
};

namespace {
// What libcurl's callbacks see of a running transfer, on the transfer thread.
struct Receiver {
    std::vector<std::uint8_t>* body;
    std::size_t maxBodyBytes;
    const std::atomic<bool>* stopping;
    // The two flags record why writeBody aborted, since libcurl reports the same write error for
    // both.
    bool bodyTooLarge = false;
    bool outOfMemory = false;
};

std::size_t writeBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* receiver = static_cast<Receiver*>(user);
    const std::size_t bytes = size * count;
    // Compares with the room left, so nothing can wrap around: with a limit of 100 and 90 bytes
    // held, 10 are left and a chunk of 20 is refused. This also catches bodies whose length was
    // not declared in advance.
    if (bytes > receiver->maxBodyBytes - std::min(receiver->maxBodyBytes, receiver->body->size())) {
        receiver->bodyTooLarge = true;
        return 0;  // anything but `bytes` aborts the transfer
    }
    // An exception must not pass through libcurl's C code, so it becomes a flag and an aborted
    // transfer.
    try {
        receiver->body->insert(receiver->body->end(), data, data + bytes);
    } catch (const std::bad_alloc&) {
        receiver->outOfMemory = true;
        return 0;
    }
    return bytes;
}

// libcurl calls this also while no data arrives, so a stalled transfer still notices the stop.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* receiver = static_cast<const Receiver*>(user);
    return receiver->stopping->load() ? 1 : 0;  // non-zero aborts
}
}  // namespace

HttpClient* HttpClient::getInstance() {
    // Destroyed at exit, which stops and joins the transfers still running.
    static HttpClient instance;
    return &instance;
}

HttpClient::HttpClient()
    : maxBodyBytes_(static_cast<std::size_t>(fortara::settings::FORTARA_HTTP_MAX_BODY_BYTES)),
      timeout_(std::chrono::seconds(fortara::settings::FORTARA_HTTP_TIMEOUT_SECONDS)) {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        logError("HttpClient: libcurl failed to initialise; transfers will fail");
    }
}

HttpClient::~HttpClient() {
    // Set before the joins; otherwise each join could last until its transfer ends or times out.
    stopping_ = true;
    std::vector<Worker> workers;
    {
        std::lock_guard<std::mutex> lock(workersMutex_);
        workers.swap(workers_);
    }
    for (Worker& worker : workers) {
        if (worker.thread.joinable()) {
            worker.thread.join();
        }
    }
    // Comes after the joins, because running transfers still use libcurl's global state.
    curl_global_cleanup();
}

void HttpClient::sendImmediate(HttpRequest* request) {
    if (!request) {
        logError("HttpClient::sendImmediate: no request");
        return;
    }
    auto transfer = std::make_shared<Transfer>();
    transfer->request = request;
    transfer->response = new HttpResponse(request);
    transfer->response->release();  // the holder keeps the only reference
    transfer->scheduler = Director::getInstance()->getScheduler();
    transfer->url = request->getUrl();
    // Swaps only the matching leading part and keeps the rest of the URL. The scheme check below
    // sees the rewritten URL.
    if (!testOriginFrom_.empty() && transfer->url.compare(0, testOriginFrom_.size(), testOriginFrom_) == 0) {
        transfer->url = testOriginTo_ + transfer->url.substr(testOriginFrom_.size());
    }
    transfer->maxBodyBytes = maxBodyBytes_;
    // At least 1 ms, because libcurl takes 0 as no time limit.
    transfer->timeoutMs = static_cast<long>(std::max<std::chrono::milliseconds::rep>(1, timeout_.count()));
    transfer->stopping = &stopping_;

    if (!hasWebScheme(transfer->url)) {
        transfer->errorText = "only http and https URLs are fetched";
        post(std::move(transfer));
        return;
    }

    // Must run before the lock below, since it takes the same non-recursive mutex.
    reapFinishedWorkers();
    // Shared by the thread and its Worker, so the flag stays in place when the vector moves its
    // elements.
    auto finished = std::make_shared<std::atomic<bool>>(false);
    std::lock_guard<std::mutex> lock(workersMutex_);
    try {
        // If push_back had to allocate and threw, the running thread's handle would be destroyed
        // unjoined, which ends the program.
        workers_.reserve(workers_.size() + 1);  // so that a started thread always finds its place
        // The lambda holds its own reference to the transfer, so the handler below can still post
        // the original when no thread starts.
        std::thread thread([this, transfer, finished]() mutable {
            try {
                run(std::move(transfer));
            } catch (const std::exception& error) {
                logError("HttpClient: a transfer ended without an answer: %s", error.what());
            }
            // The last step of the thread, so whoever sees true waits only briefly in join.
            finished->store(true);
        });
        workers_.push_back({std::move(thread), std::move(finished)});
    } catch (const std::exception& error) {
        logError("HttpClient::sendImmediate: no transfer thread: %s", error.what());
        transfer->errorText = "no transfer thread could be started";
        post(std::move(transfer));
    }
}

void HttpClient::setOriginForTesting(const std::string& from, const std::string& to) {
    testOriginFrom_ = from;
    testOriginTo_ = from.empty() ? std::string() : to;
}

// Counts by flag and not by list size, as finished workers stay listed until the next reaping.
std::size_t HttpClient::getActiveTransferCount() const {
    std::lock_guard<std::mutex> lock(workersMutex_);
    return static_cast<std::size_t>(std::count_if(
        workers_.begin(), workers_.end(), [](const Worker& worker) { return !worker.finished->load(); }));
}

void HttpClient::reapFinishedWorkers() {
    std::lock_guard<std::mutex> lock(workersMutex_);
    // Moves running workers to the front: of running, finished, running, the last one is then
    // joined and erased.
    auto done = std::partition(workers_.begin(), workers_.end(),
                               [](const Worker& worker) { return !worker.finished->load(); });
    for (auto it = done; it != workers_.end(); ++it) {
        it->thread.join();  // its function has returned; only the thread's exit is left
    }
    workers_.erase(done, workers_.end());
}

void HttpClient::run(std::shared_ptr<Transfer> transfer) {
    CURL* curl = curl_easy_init();
    if (!curl) {
        transfer->errorText = "libcurl could not start a transfer";
    } else {
        // Starts zeroed, so an empty first character later means libcurl left no text and the
        // general message is used.
        char errorBuffer[CURL_ERROR_SIZE] = {};
        Receiver receiver{&transfer->body, transfer->maxBodyBytes, transfer->stopping};
        curl_easy_setopt(curl, CURLOPT_URL, transfer->url.c_str());
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, kAllowedProtocols);
        curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, kAllowedProtocols);
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
        // Several transfers run on threads at once: no signals for name look-up time-outs.
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, transfer->timeoutMs);
        // A declared length past the limit is refused before any of the body is read.
        curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(transfer->maxBodyBytes));
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &writeBody);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &receiver);
        // libcurl calls the progress function only when this is switched off.
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &onProgress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &receiver);
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);

        const CURLcode result = curl_easy_perform(curl);
        long code = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
        transfer->responseCode = code;
        // The receiver's flags are looked at before the general message, which would only speak of
        // a failed write.
        if (result == CURLE_OK) {
            transfer->succeeded = true;
        } else if (receiver.bodyTooLarge || result == CURLE_FILESIZE_EXCEEDED) {
            char text[96];
            std::snprintf(text, sizeof text, "the body is larger than %zu bytes", transfer->maxBodyBytes);
            transfer->errorText = text;
        } else if (receiver.outOfMemory) {
            transfer->errorText = "out of memory for the body";
        } else {
            transfer->errorText = errorBuffer[0] != '\0' ? errorBuffer : curl_easy_strerror(result);
        }
        // A failed transfer hands over no partial body.
        if (!transfer->succeeded) {
            transfer->body.clear();
        }
        curl_easy_cleanup(curl);
    }
    // During shutdown the result is dropped and the callback is not called.
    if (!stopping_.load()) {
        post(std::move(transfer));
    }
}

void HttpClient::post(std::shared_ptr<Transfer> transfer) {
    // Read first, because the transfer is moved into the task on the next line.
    Scheduler* scheduler = transfer->scheduler;
    scheduler->performFunctionInEngineThread([this, transfer = std::move(transfer)] { deliver(*transfer); });
}

void HttpClient::deliver(Transfer& transfer) {
    HttpResponse* response = transfer.response.get();
    if (!response) {
        return;  // delivered already (a copy of the task ran)
    }
    response->succeeded_ = transfer.succeeded;
    response->responseCode_ = transfer.responseCode;
    response->data_ = std::move(transfer.body);
    response->errorText_ = std::move(transfer.errorText);
    // A copy: the callback may replace the request's own.
    const HttpResponseCallback callback = transfer.request->getResponseCallback();
    if (callback) {
        // Whatever the callback throws is only logged, so the references below are still dropped.
        try {
            callback(this, response);
        } catch (const std::exception& error) {
            logError("HttpClient: the callback of request '%s' threw: %s", transfer.request->getTag().c_str(),
                     error.what());
        } catch (...) {
            logError("HttpClient: the callback of request '%s' threw", transfer.request->getTag().c_str());
        }
    }
    // Clearing the response also marks the transfer as delivered for the check at the top.
    transfer.response = nullptr;
    transfer.request = nullptr;
}

}  // namespace engine::network
