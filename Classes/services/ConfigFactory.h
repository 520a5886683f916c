// Makes a configuration back-end of a type; the launch registers the remote one in the full
// edition, the service locator makes the in-memory one when nothing is registered.
#pragma once

#include <cstdint>
#include <memory>

#include "services/ConfigInterface.h"

namespace fortara {

class ConfigFactory {
public:
    enum class Type : std::int32_t {
        InMemory = 0,  // NullConfig, empty
        Remote = 1,    // FirebaseRemoteConfig, which starts its fetch while being made
    };

    // A new back-end owned by the caller; null for a type that makes none.
    static std::unique_ptr<ConfigInterface> create(Type type);
};

}  // namespace fortara
