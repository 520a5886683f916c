// Makes the audio service of a type; the loading scene registers what it makes.
#pragma once

#include <cstdint>
#include <memory>

#include "services/AudioInterface.h"

namespace fortara {

class AudioFactory {
public:
    enum class Type : std::int32_t {
        None = 0,    // what the service locator asks for when nothing is registered
        Common = 1,  // the service over the engine's audio engine
    };

    // A new service owned by the caller; null for a type that makes none.
    static std::unique_ptr<AudioInterface> create(Type type);
};

}  // namespace fortara
