/*
 * Turns device and app queries into tagged bridge calls and decodes the text replies. Single
 * values travel as plain text, several values as a JSON object, and yes-or-no answers go through
 * toBool. The device id differs: a handler under a fresh tag is registered first, and that tag is
 * sent along for the reply.
 */
#include "qv/core/PlatformUtils.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>

#include "qv/core/Logger.h"
#include "qv/core/PlatformBridge.h"
#include "qv/core/StringUtils.h"

namespace qv {
namespace core {

namespace {

// Numbers the reply tags, so overlapping device id requests get different ones: "getDeviceId_0",
// then "getDeviceId_1".
std::atomic<std::uint32_t> deviceIdCounter{0};

// Compact, keys in alphabetical order (nlohmann's objects are sorted maps).
std::string compactJson(const nlohmann::json& object) {
    try {
        return object.dump();
    } catch (const nlohmann::json::type_error& e) {
        // Only malformed UTF-8 makes dump fail; the bridge raises this error for it too.
        throw std::range_error(e.what());
    }
}

// An empty reply, which MessageBridge gives after a Java exception, reads as false.
bool askBool(const char* tag, const std::string& message = std::string()) {
    return toBool(getPlatformBridge().call(tag, message));
}

// Writes value only on success; a missing key, a non-number or a number outside 32 bits returns
// false.
bool readInset(const nlohmann::json& reply, const char* key, std::int32_t& value) {
    auto it = reply.find(key);
    if (it == reply.end() || !it->is_number()) {
        return false;
    }
    // Tested before the signed case, because is_number_integer is true for unsigned numbers too
    // and a huge one would wrap when read as signed. The parser stores 44 as unsigned and -3 as
    // signed.
    if (it->is_number_unsigned()) {
        const auto number = it->get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
            return false;
        }
        value = static_cast<std::int32_t>(number);
        return true;
    }
    if (it->is_number_integer()) {
        const auto number = it->get<std::int64_t>();
        if (number < std::numeric_limits<std::int32_t>::min() || number > std::numeric_limits<std::int32_t>::max()) {
            return false;
        }
        value = static_cast<std::int32_t>(number);
        return true;
    }
    // Java's JSON writers may give a whole number as 44.0; a fraction is refused.
    const double number = it->get<double>();
    // The range is checked before the cast, since converting an out-of-range double to an integer
    // is undefined. 44.0 passes; 44.5 truncates to 44 and is refused.
    if (!std::isfinite(number) || std::trunc(number) != number ||
        number < static_cast<double>(std::numeric_limits<std::int32_t>::min()) ||
        number > static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
        return false;
    }
    value = static_cast<std::int32_t>(number);
    return true;
}

}  // namespace

std::string getVersionName() {
    return getPlatformBridge().call("Utils_getVersionName");
}

std::string getVersionCode() {
    return getPlatformBridge().call("Utils_getVersionCode");
}

bool isApplicationInstalled(const std::string& applicationId) {
    return askBool("Utils_isApplicationInstalled", applicationId);
}

bool openApplication(const std::string& applicationId) {
    return askBool("Utils_openApplication", applicationId);
}

bool sendMail(const std::string& recipient, const std::string& subject, const std::string& body) {
    return askBool("Utils_sendMail", compactJson({{"body", body}, {"recipient", recipient}, {"subject", subject}}));
}

bool isTablet() {
    return askBool("Utils_isTablet");
}

bool testConnection() {
    return askBool("Utils_testConnection");
}

void getDeviceId(const std::function<void(const std::string& deviceId)>& callback) {
    // The handler keeps this reference, so it deregisters from the bridge it was registered with
    // even if the seam changes meanwhile; that bridge must outlive the pending reply.
    IMessageBridge& bridge = getPlatformBridge();
    const std::string tag = format("getDeviceId_%u", deviceIdCounter.fetch_add(1));
    // Registered before the request goes out, so a reply that arrives during the call already
    // finds its handler.
    bridge.registerHandler(
        [callback, tag, &bridge](const std::string& deviceId) {
            // Removed before the callback runs, so the tag is gone even if the callback throws.
            bridge.deregisterHandler(tag);
            if (callback) {
                callback(deviceId);
            }
            return std::string();
        },
        tag);
    bridge.call("Utils_getDeviceId", compactJson({{"callback_id", tag}}));
}

bool isInstantApp() {
    return askBool("Utils_isInstantApp");
}

void showInstallPrompt(const std::string& url, const std::string& referrer) {
    getPlatformBridge().call("Utils_showInstallPrompt", compactJson({{"referrer", referrer}, {"url", url}}));
}

std::string getApplicationName() {
    return getPlatformBridge().call("Utils_getApplicationName");
}

SafeInset getSafeInset() {
    const std::string text = getPlatformBridge().call("Utils_getSafeInset");
    // The Java side's reply is outside input: a malformed one must not end the game.
    const nlohmann::json reply = nlohmann::json::parse(text, nullptr, false);
    SafeInset inset;
    // Reading stops at the first bad key and may leave inset half filled, for example left 44 with
    // right missing; the failure path therefore returns a fresh SafeInset.
    if (reply.is_object() && readInset(reply, "left", inset.left) && readInset(reply, "right", inset.right) &&
        readInset(reply, "top", inset.top) && readInset(reply, "bottom", inset.bottom)) {
        return inset;
    }
    Logger::getSystemLogger().error("%s: malformed safe-inset reply \"%s\", using zero insets",
                                    __PRETTY_FUNCTION__, text.c_str());
    return SafeInset();
}

}  // namespace core
}  // namespace qv
