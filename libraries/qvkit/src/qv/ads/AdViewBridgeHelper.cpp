/*
 * Carries out view operations by asking the Java side for the current geometry, computing the new
 * corner here, and sending it back. Nothing but the anchor is remembered, so each calculation
 * starts with fresh reads, and these must come before any message that changes what they read.
 * Replies are parsed defensively: one that cannot be read is logged and counts as (0, 0), and the
 * operation goes on with that.
 */
#include "qv/ads/AdViewBridgeHelper.h"

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>

#include "qv/ads/AdViewGeometry.h"
#include "qv/ads/NetworkMessages.h"
#include "qv/core/Logger.h"
#include "qv/core/StringUtils.h"

namespace qv {
namespace ads {

namespace {

// A corner or size reply is some 40 bytes; a longer one is not read, which also bounds how
// deep a malformed reply can nest.
constexpr size_t kMaxReplyBytes = 256;

// False for a missing member, a fraction, a string or a number outside the int range, leaving
// value as it was; 3000000000 is refused, not wrapped.
bool intMember(const nlohmann::json& object, const char* key, int& value) {
    const auto member = object.find(key);
    if (member == object.end()) {
        return false;
    }
    // Tested first because the library's is_number_integer is also true for unsigned numbers, and
    // a huge one read as signed could turn negative and pass the range check.
    if (member->is_number_unsigned()) {
        const std::uint64_t number = member->get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) {
            return false;
        }
        value = static_cast<int>(number);
        return true;
    }
    if (member->is_number_integer()) {
        const std::int64_t number = member->get<std::int64_t>();
        if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max()) {
            return false;
        }
        value = static_cast<int>(number);
        return true;
    }
    return false;
}

// Integers only: writing it cannot fail.
std::string pairMessage(const char* first, int firstValue, const char* second, int secondValue) {
    // The library sorts object keys by default, so a size of 320 by 50 is written as
    // {"height":50,"width":320}.
    return nlohmann::json{{first, firstValue}, {second, secondValue}}.dump();
}

}  // namespace

AdViewBridgeHelper::AdViewBridgeHelper(core::IMessageBridge& bridge, const AdViewHelper& helper)
    : bridge_(bridge), helper_(helper) {}

std::string AdViewBridgeHelper::send(const std::string& tag, const std::string& message,
                                     const char* operation) const {
    return callNetwork(bridge_, tag, message, operation);
}

std::pair<int, int> AdViewBridgeHelper::readPair(const std::string& tag, const char* first, const char* second,
                                                 const char* operation) const {
    const std::string reply = send(tag, std::string(), operation);
    if (reply.size() <= kMaxReplyBytes) {
        // With false as the last argument, malformed text gives a discarded value instead of an
        // exception, and that fails the is_object test below.
        const nlohmann::json value = nlohmann::json::parse(reply, nullptr, false);
        std::pair<int, int> result;
        // Both members must be good: a reply with only one usable integer is dropped whole.
        if (value.is_object() && intMember(value, first, result.first) && intMember(value, second, result.second)) {
            return result;
        }
    }
    core::Logger::getSystemLogger().warn("%s: the reply to \"%s\" is not an object with integers \"%s\" and \"%s\"; "
                                         "read as (0, 0)",
                                         operation, tag.c_str(), first, second);
    return {0, 0};
}

bool AdViewBridgeHelper::isLoaded() const {
    return core::toBool(send(helper_.k__isLoaded(), std::string(), __PRETTY_FUNCTION__));
}

void AdViewBridgeHelper::load() {
    send(helper_.k__load(), std::string(), __PRETTY_FUNCTION__);
}

std::pair<int, int> AdViewBridgeHelper::getPositionTopLeft() const {
    return readPair(helper_.k__getPosition(), "x", "y", __PRETTY_FUNCTION__);
}

void AdViewBridgeHelper::setPositionTopLeft(int x, int y) {
    send(helper_.k__setPosition(), pairMessage("x", x, "y", y), __PRETTY_FUNCTION__);
}

std::pair<int, int> AdViewBridgeHelper::getSize() const {
    return readPair(helper_.k__getSize(), "width", "height", __PRETTY_FUNCTION__);
}

// With the corner at (10, 20), size 320 by 50 and anchor (0.5, 1), the position is (10 + 160, 20 +
// 50) = (170, 70).
std::pair<int, int> AdViewBridgeHelper::getPosition() const {
    const std::pair<int, int> size = getSize();
    const std::pair<int, int> topLeft = getPositionTopLeft();
    return {geometry::anchoredPoint(topLeft.first, anchorX_, size.first),
            geometry::anchoredPoint(topLeft.second, anchorY_, size.second)};
}

// The reverse of getPosition: x 170 with anchor 0.5 and width 320 puts the corner at 170 - 160 =
// 10. An unreadable size counts as 0, so the corner then lands on the position itself.
void AdViewBridgeHelper::setPosition(int x, int y) {
    const std::pair<int, int> size = getSize();
    setPositionTopLeft(geometry::topLeftFor(x, anchorX_, size.first), geometry::topLeftFor(y, anchorY_, size.second));
}

void AdViewBridgeHelper::setAnchor(float x, float y) {
    const std::pair<int, int> size = getSize();
    const std::pair<int, int> topLeft = getPositionTopLeft();
    setPositionTopLeft(geometry::topLeftAfterAnchor(topLeft.first, anchorX_, x, size.first),
                       geometry::topLeftAfterAnchor(topLeft.second, anchorY_, y, size.second));
    // Stored last, since the calculation above needs the old anchor.
    anchorX_ = x;
    anchorY_ = y;
}

// Shrinking the width from 320 to 200 with anchor 0.5 moves the corner from 10 to 70; the anchored
// point stays at 170. The old size has to be read before the new one is sent, or the difference
// would be zero.
void AdViewBridgeHelper::setSize(int width, int height) {
    const std::pair<int, int> size = getSize();
    const std::pair<int, int> topLeft = getPositionTopLeft();
    setPositionTopLeft(geometry::topLeftAfterResize(topLeft.first, anchorX_, size.first, width),
                       geometry::topLeftAfterResize(topLeft.second, anchorY_, size.second, height));
    send(helper_.k__setSize(), pairMessage("width", width, "height", height), __PRETTY_FUNCTION__);
}

void AdViewBridgeHelper::setVisible(bool visible) {
    send(helper_.k__setVisible(), core::toString(visible), __PRETTY_FUNCTION__);
}

}  // namespace ads
}  // namespace qv
