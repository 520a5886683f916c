/*
 * Keeps one process-wide set of controls, made on first use: an endpoint override and a list of
 * recorded requests. One mutex guards both, while the recording flag is atomic so that it can be
 * read without the lock. Injected events bypass this state and go straight to the client's queue.
 */
#include "sfs2x/util/ClientTestControl.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <utility>

#include "sfs2x/SmartFox.h"
#include "sfs2x/util/ClientLog.h"

namespace Sfs2X {
namespace Util {

namespace {

struct Controls {
    std::mutex mutex;
    std::optional<Endpoint> endpoint;
    std::atomic<bool> recording{false};
    std::vector<RecordedRequest> recorded;
};

Controls& controls() {
    static Controls* instance = new Controls();  // never destroyed: clients may outlive statics
    return *instance;
}

}  // namespace

void ClientTestControl::SetEndpointOverride(const std::string& host, std::uint16_t port) {
    std::lock_guard<std::mutex> lock(controls().mutex);
    controls().endpoint = Endpoint{host, port};
}

void ClientTestControl::ClearEndpointOverride() {
    std::lock_guard<std::mutex> lock(controls().mutex);
    controls().endpoint.reset();
}

std::optional<Endpoint> ClientTestControl::EndpointOverride() {
    {
        // The lock covers only the stored override; it is released before the environment is read
        // and parsed.
        std::lock_guard<std::mutex> lock(controls().mutex);
        if (controls().endpoint) {
            return controls().endpoint;
        }
    }
    const char* variable = std::getenv(kEndpointVariable);
    if (variable == nullptr || *variable == '\0') {
        return std::nullopt;
    }
    auto endpoint = ParseEndpoint(variable);
    if (!endpoint) {
        ClientLog(false).warn(std::string(kEndpointVariable) + " is not host:port; it is ignored");
    }
    return endpoint;
}

std::optional<Endpoint> ClientTestControl::ParseEndpoint(const std::string& text) {
    // The last colon splits the text, so earlier ones stay in the host: "::1:80" gives host "::1"
    // and port 80.
    const auto colon = text.rfind(':');
    // At most five digits may follow the colon, as in ":65535", whose length is 6. That keeps port
    // at 99999 or less in the loop, so it cannot overflow before the range check.
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size() || text.size() - colon > 6) {
        return std::nullopt;
    }
    unsigned long port = 0;
    for (std::size_t i = colon + 1; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return std::nullopt;
        }
        port = port * 10 + static_cast<unsigned long>(text[i] - '0');
    }
    if (port == 0 || port > 65535) {
        return std::nullopt;
    }
    return Endpoint{text.substr(0, colon), static_cast<std::uint16_t>(port)};
}

void ClientTestControl::StartRecording() {
    std::lock_guard<std::mutex> lock(controls().mutex);
    // Cleared before the flag goes up and under the lock, so a request recorded by a thread that
    // sees the flag on is not wiped.
    controls().recorded.clear();
    controls().recording = true;
}

// The list is kept, so Recorded still returns it until the next StartRecording.
void ClientTestControl::StopRecording() { controls().recording = false; }

bool ClientTestControl::IsRecording() { return controls().recording; }

std::vector<RecordedRequest> ClientTestControl::Recorded() {
    std::lock_guard<std::mutex> lock(controls().mutex);
    return controls().recorded;
}

void ClientTestControl::Record(RecordedRequest request) {
    std::lock_guard<std::mutex> lock(controls().mutex);
    controls().recorded.push_back(std::move(request));
}

void ClientTestControl::InjectEvent(SmartFox& client, boost::shared_ptr<Core::BaseEvent> event) {
    if (event) {
        client.queue_->Push(std::move(event));
    }
}

}  // namespace Util
}  // namespace Sfs2X
