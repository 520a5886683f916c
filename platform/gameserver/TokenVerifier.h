// Who a social token belongs to. The server asks the verifier once per facebook log-in and
// forgets the token right after; the uid and name it answers are the only identity a social
// user gets (nothing in the request can choose them).
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace gameserver {

struct SocialAccount {
    std::string uid;   // the social network's user id: decimal digits only
    std::string name;  // the name shown to other players
};

// Nothing for an unknown token. Runs on the server's network thread; an exception it throws
// is caught and counts as a refusal.
using TokenVerifier = std::function<std::optional<SocialAccount>(const std::string& token)>;

}  // namespace gameserver
