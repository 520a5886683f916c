/*
 * Answers null whatever the type, so callers receive no message service.
 */
#include "services/MessageFactory.h"

namespace fortara {

std::unique_ptr<MessageInterface> MessageFactory::create(Type) {
    return nullptr;
}

}  // namespace fortara
