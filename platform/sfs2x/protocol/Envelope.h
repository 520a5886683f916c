// Turns a message into its envelope (the one parameter object a frame carries) and back. The
// envelope's "kind" Int names the message; the other keys are the message's fields.
#pragma once

#include <boost/shared_ptr.hpp>
#include <string>

#include "sfs2x/data/SFSObject.h"
#include "sfs2x/protocol/Message.h"

namespace Sfs2X {
namespace Protocol {

class Envelope {
public:
    static boost::shared_ptr<SFSObject> FromMessage(const Message& message);
    // False with the reason when the kind is unknown or a field is missing or of another type.
    // Keys the kind does not name are ignored.
    static bool ToMessage(const ISFSObject& envelope, Message& message, std::string& reason);
};

}  // namespace Protocol
}  // namespace Sfs2X
