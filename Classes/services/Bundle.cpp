/*
 * Keeps keyed texts in call order and looks them up by a scan from the front, so a key's first
 * text wins.
 */
#include "services/Bundle.h"

namespace fortara {

Bundle& Bundle::setValue(double value) {
    value_ = value;
    return *this;
}

Bundle& Bundle::setData(Key key, const std::string& text) {
    // With empty texts dropped here, an empty answer from getDataByKey means the key has no pair.
    if (!text.empty()) {
        pairs_.emplace_back(key, text);
    }
    return *this;
}

std::string Bundle::getDataByKey(Key key) const {
    const int index = getIndexByKey(key);
    return index < 0 ? std::string() : pairs_[static_cast<std::size_t>(index)].second;
}

int Bundle::getIndexByKey(Key key) const {
    for (std::size_t i = 0; i < pairs_.size(); ++i) {
        if (pairs_[i].first == key) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

}  // namespace fortara
