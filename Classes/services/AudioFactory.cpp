#include "services/AudioFactory.h"

#include "qv/core/Logger.h"

namespace fortara {

std::unique_ptr<AudioInterface> AudioFactory::create(Type type) {
    if (type == Type::Common) {
        // Interim: the service over the engine's audio is not in this build yet.
        qv::core::Logger::getSystemLogger().warn("%s: no audio service in this build; the game stays silent",
                                                 __PRETTY_FUNCTION__);
    }
    return nullptr;
}

}  // namespace fortara
