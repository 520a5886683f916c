/*
 * Replaces a null type with an empty text and null parameters with an empty set, so readers can
 * dereference both unchecked.
 */
#include "sfs2x/core/BaseEvent.h"

#include <boost/make_shared.hpp>
#include <utility>

namespace Sfs2X {
namespace Core {

BaseEvent::BaseEvent(boost::shared_ptr<std::string> type, boost::shared_ptr<EventParams> params)
    : type_(type ? std::move(type) : boost::make_shared<std::string>()),
      params_(params ? std::move(params) : boost::make_shared<EventParams>()) {}

}  // namespace Core
}  // namespace Sfs2X
