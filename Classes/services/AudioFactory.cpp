/*
 * Makes the audio service for Common and null for any other value, so callers must test the
 * result.
 */
#include "services/AudioFactory.h"

#include "services/CommonAudio.h"

namespace fortara {

std::unique_ptr<AudioInterface> AudioFactory::create(Type type) {
    if (type == Type::Common) {
        return std::make_unique<CommonAudio>();
    }
    return nullptr;
}

}  // namespace fortara
