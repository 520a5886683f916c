/*
 * Joins a fixed prefix, an operation text and a fixed ad id into the tags for one view's messages.
 * Each call builds a new string from the two stored ones, which do not change after construction
 * here.
 */
#include "qv/ads/AdViewHelper.h"

#include <utility>

namespace qv {
namespace ads {

AdViewHelper::AdViewHelper(std::string prefix, std::string adId)
    : prefix_(std::move(prefix)), adId_(std::move(adId)) {}

std::string AdViewHelper::tag(const char* operation) const {
    // With prefix "P" and id "7", load gives "P" + "_load_" + "7" = "P_load_7".
    return prefix_ + operation + adId_;
}

std::string AdViewHelper::k__isLoaded() const {
    return tag("_isLoaded_");
}

std::string AdViewHelper::k__load() const {
    return tag("_load_");
}

std::string AdViewHelper::k__getPosition() const {
    return tag("_getPosition_");
}

std::string AdViewHelper::k__setPosition() const {
    return tag("_setPosition_");
}

std::string AdViewHelper::k__getSize() const {
    return tag("_getSize_");
}

std::string AdViewHelper::k__setSize() const {
    return tag("_setSize_");
}

std::string AdViewHelper::k__setVisible() const {
    return tag("_setVisible_");
}

}  // namespace ads
}  // namespace qv
