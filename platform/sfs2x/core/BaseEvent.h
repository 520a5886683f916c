// One event of the client: its type and its parameters. Listeners receive it as a shared
// pointer; the parameters are shared too and stay valid as long as a listener keeps them.
#pragma once

#include <boost/shared_ptr.hpp>
#include <string>

#include "sfs2x/core/EventParams.h"

namespace Sfs2X {
namespace Core {

class BaseEvent {
public:
    BaseEvent(boost::shared_ptr<std::string> type, boost::shared_ptr<EventParams> params);
    virtual ~BaseEvent() = default;

    boost::shared_ptr<std::string> Type() const { return type_; }
    // Never null: an event without parameters has an empty set.
    boost::shared_ptr<EventParams> Params() const { return params_; }

private:
    boost::shared_ptr<std::string> type_;
    boost::shared_ptr<EventParams> params_;
};

}  // namespace Core
}  // namespace Sfs2X
