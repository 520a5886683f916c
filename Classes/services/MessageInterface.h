// The message service's slot in the service locator. Nothing uses an operation of it and no
// back-end exists, so the slot stays empty.
#pragma once

namespace fortara {

class MessageInterface {
public:
    virtual ~MessageInterface() {}
};

}  // namespace fortara
