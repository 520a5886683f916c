// Sequences whose length is the number of entries written, so a size check catches a missing entry
// (a std::array of a given size would quietly pad it with zero).
#pragma once

#include <array>
#include <cstddef>
#include <utility>

namespace fortara {

namespace detail {
template <typename T, std::size_t N, std::size_t... I>
constexpr std::array<T, N> toArray(const T (&values)[N], std::index_sequence<I...>) {
    return {{values[I]...}};
}
}  // namespace detail

// tableOf<std::string_view>({"a", "b"}) is a std::array<std::string_view, 2>. The entries are
// list-initialised, so a narrowing entry (a double where a float belongs) fails to compile.
template <typename T, std::size_t N>
constexpr std::array<T, N> tableOf(const T (&values)[N]) {
    return detail::toArray(values, std::make_index_sequence<N>{});
}

}  // namespace fortara
