#include "managers/FacebookUser.h"

#include <fortara/BuildSettings.h>

#include <algorithm>
#include <cstddef>
#include <utility>

#include "qv/core/Logger.h"
#include "qv/core/StringUtils.h"

namespace fortara {

namespace {

// The social network's user ids are decimal numbers; 32 digits is well past the longest.
constexpr std::size_t kMaxUserIdDigits = 32;

bool isUserId(const std::string& id) {
    return !id.empty() && id.size() <= kMaxUserIdDigits &&
           std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

FacebookUser::FacebookUser(std::string id, std::string name) : id_(std::move(id)), name_(std::move(name)) {}

std::string FacebookUser::getPictureUrl(const std::string& id) {
    if (!isUserId(id)) {
        // The id itself stays out of the log: it may be any text a peer sent.
        qv::core::Logger::getSystemLogger().warn(
            "%s: not a user id of 1 to %zu digits (%zu bytes); no address", __PRETTY_FUNCTION__,
            kMaxUserIdDigits, id.size());
        return std::string();
    }
    return qv::core::format("%s/%s/picture?type=square", settings::FORTARA_PICTURE_BASE_URL, id.c_str());
}

}  // namespace fortara
