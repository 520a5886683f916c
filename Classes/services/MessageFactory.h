// Makes a message service of a type: no type makes one, there is no back-end.
#pragma once

#include <cstdint>
#include <memory>

#include "services/MessageInterface.h"

namespace fortara {

class MessageFactory {
public:
    enum class Type : std::int32_t {
        Default = 1,  // what the loading scene asks for
    };

    // Always null.
    static std::unique_ptr<MessageInterface> create(Type type);
};

}  // namespace fortara
