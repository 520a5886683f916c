// Test controls of the client stand-in, for the whole process:
// - an endpoint override: every Connect goes to the given host and port instead of the one it
//   names. Without one set here, the environment variable FORTARA_GAME_SERVER ("host:port")
//   gives it, so scripts can point a game at a server of their own;
// - a recording mode: while it is on, Send keeps each request (as it would travel, with its
//   parameters copied at the call) instead of sending it, connected or not, so game tests that
//   only check what is sent need no server;
// - event injection: an event put into a client's queue as if the server had sent it, so game
//   tests can answer a recorded request without a server.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sfs2x/core/BaseEvent.h"
#include "sfs2x/data/ISFSObject.h"

namespace Sfs2X {
class SmartFox;
namespace Util {

struct Endpoint {
    std::string host;
    std::uint16_t port = 0;
};

// One request as Send took it in recording mode.
struct RecordedRequest {
    enum class Type { Login, Extension, JoinRoom, LeaveRoom };
    Type type = Type::Extension;
    std::string command;                   // the extension command; the zone for a log-in
    boost::shared_ptr<ISFSObject> params;  // extension or log-in parameters, never null
    std::optional<std::int32_t> roomId;    // the room joined, left, or named by an extension request
};

class ClientTestControl {
public:
    static constexpr const char* kEndpointVariable = "FORTARA_GAME_SERVER";

    static void SetEndpointOverride(const std::string& host, std::uint16_t port);
    static void ClearEndpointOverride();
    // The override set here, else the one of the environment, else nothing. A malformed
    // environment value is ignored with a warning.
    static std::optional<Endpoint> EndpointOverride();
    // Parses "host:port" (port 1 to 65535).
    static std::optional<Endpoint> ParseEndpoint(const std::string& text);

    // Turns recording on and forgets what was recorded before.
    static void StartRecording();
    static void StopRecording();
    static bool IsRecording();
    // Everything recorded since StartRecording, oldest first.
    static std::vector<RecordedRequest> Recorded();

    // Used by Send.
    static void Record(RecordedRequest request);

    // Queues the event on the client after what it already holds; the client's next
    // ProcessEvents dispatches it to its listeners like one from the network. Thread-safe.
    static void InjectEvent(SmartFox& client, boost::shared_ptr<Core::BaseEvent> event);
};

}  // namespace Util
}  // namespace Sfs2X
