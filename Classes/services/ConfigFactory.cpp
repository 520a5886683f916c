/*
 * Makes the back-end with a switch over the type; a number cast to Type that matches neither case
 * reaches the final null.
 */
#include "services/ConfigFactory.h"

#include "services/FirebaseRemoteConfig.h"
#include "services/NullConfig.h"

namespace fortara {

std::unique_ptr<ConfigInterface> ConfigFactory::create(Type type) {
    switch (type) {
        case Type::InMemory:
            return std::make_unique<NullConfig>();
        case Type::Remote:
            return std::make_unique<FirebaseRemoteConfig>();
    }
    return nullptr;
}

}  // namespace fortara
