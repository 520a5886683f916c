// A read-only lookup table that is a constant expression, so it is complete before any code runs.
#pragma once

#include <array>
#include <cstddef>
#include <utility>

namespace fortara {

// Key-value pairs kept in the order they are written; looked up like a std::map.
// Tables keyed by an enumeration or a number are written in key order (checked where they are defined),
// so iterating them goes in key order as a std::map would.
template <typename Key, typename Value, std::size_t N>
class ConstantMap {
public:
    using key_type = Key;
    using mapped_type = Value;
    using value_type = std::pair<Key, Value>;
    using const_iterator = const value_type*;

    constexpr explicit ConstantMap(const std::array<value_type, N>& entries) : entries_(entries) {}

    // Checked lookup: a key the table lacks raises std::out_of_range, as std::map::at does.
    constexpr const Value& at(const Key& key) const {
        // A miss is the index one past the end, which std::array::at refuses with std::out_of_range.
        return entries_.at(indexOf(key)).second;
    }
    constexpr const_iterator find(const Key& key) const noexcept { return begin() + indexOf(key); }
    constexpr std::size_t count(const Key& key) const noexcept { return indexOf(key) < N ? 1 : 0; }
    constexpr bool contains(const Key& key) const noexcept { return indexOf(key) < N; }

    constexpr std::size_t size() const noexcept { return N; }
    constexpr const_iterator begin() const noexcept { return entries_.data(); }
    constexpr const_iterator end() const noexcept { return entries_.data() + N; }

    // Compile-time checks of how a table was written.
    constexpr bool hasUniqueKeys() const noexcept {
        for (std::size_t i = 0; i < N; ++i) {
            if (indexOf(entries_[i].first) != i) {
                return false;
            }
        }
        return true;
    }
    constexpr bool isInKeyOrder() const noexcept {
        for (std::size_t i = 1; i < N; ++i) {
            if (!(entries_[i - 1].first < entries_[i].first)) {
                return false;
            }
        }
        return true;
    }

private:
    constexpr std::size_t indexOf(const Key& key) const noexcept {
        for (std::size_t i = 0; i < N; ++i) {
            if (entries_[i].first == key) {
                return i;
            }
        }
        return N;
    }

    std::array<value_type, N> entries_;
};

namespace detail {
template <typename Entry, std::size_t N, std::size_t... I>
constexpr std::array<Entry, N> toEntryArray(const Entry (&entries)[N], std::index_sequence<I...>) {
    return {{entries[I]...}};
}
}  // namespace detail

// Builds a table from its entries written in braces; the entry count is taken from the list.
template <typename Key, typename Value, std::size_t N>
constexpr ConstantMap<Key, Value, N> makeConstantMap(const std::pair<Key, Value> (&entries)[N]) {
    return ConstantMap<Key, Value, N>(detail::toEntryArray(entries, std::make_index_sequence<N>{}));
}

}  // namespace fortara
