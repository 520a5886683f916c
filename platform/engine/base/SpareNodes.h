// Map nodes kept for reuse: the per-target indexes of the scheduler and the action manager
// take and drop entries many times a frame, and a node handle kept aside costs no allocation.
#pragma once

#include <utility>
#include <vector>

namespace engine {

// Puts `key` -> `value` into `map`, in a node taken from `spares` when there is one.
template <class Map>
void insertWithSpare(Map& map, std::vector<typename Map::node_type>& spares, const typename Map::key_type& key,
                     const typename Map::mapped_type& value) {
    if (spares.empty()) {
        map[key] = value;
        return;
    }
    typename Map::node_type node = std::move(spares.back());
    spares.pop_back();
    node.key() = key;
    node.mapped() = value;
    map.insert(std::move(node));
}

}  // namespace engine
