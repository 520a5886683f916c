// One analytics event: a value and the keyed texts in the order they were set. The event's name
// is the text of KEYS::Action. Lives for one call into the analytics service.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "services/AnalyticsKeys.h"

namespace fortara {

class Bundle {
public:
    using Key = config::analytics::defaultvalue::KEYS;
    using Pair = std::pair<Key, std::string>;

    Bundle() = default;
    virtual ~Bundle() = default;
    Bundle(const Bundle&) = default;
    Bundle& operator=(const Bundle&) = default;
    Bundle(Bundle&&) = default;
    Bundle& operator=(Bundle&&) = default;

    // Each setter returns the bundle for chaining.
    Bundle& setValue(double value);
    // An empty text sets nothing (no pair holds an empty text); a key set again gets a second pair.
    Bundle& setData(Key key, const std::string& text);

    double getValue() const { return value_; }
    // The text of the first pair with the key; empty when there is none.
    std::string getDataByKey(Key key) const;
    // The position of the first pair with the key; -1 when there is none.
    int getIndexByKey(Key key) const;
    const std::vector<Pair>& getAllStringData() const { return pairs_; }
    // The pairs plus one: the value counts as an entry.
    std::size_t getBundleSize() const { return pairs_.size() + 1; }

private:
    double value_ = 0.0;
    std::vector<Pair> pairs_;
};

}  // namespace fortara
