// The few map cells a tank or a bullet has in front of it, each a counted tile record, held in
// place: every tank and bullet takes such a strip every step, and a list on the heap for four
// entries cost more than the scan itself.
#pragma once

#include <array>
#include <cstddef>

#include "engine/base/RefPtr.h"
#include "sprites/map/ClassicGid.h"
#include "sprites/map/TileType.h"

namespace fortara {

class TileStrip {
public:
    // The widest strip: a tank's or a bullet's four cells across its heading.
    static constexpr std::size_t kMostTiles = 4;

    using value_type = engine::RefPtr<ClassicGid>;
    using const_iterator = const value_type*;

    // A tile past the fourth is not kept (no strip is that wide).
    void emplace_back(ClassicGid* tile) {
        if (count_ < kMostTiles) {
            tiles_[count_++] = tile;
        }
    }
    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    const value_type& operator[](std::size_t i) const { return tiles_[i]; }
    const_iterator begin() const { return tiles_.data(); }
    const_iterator end() const { return tiles_.data() + count_; }

private:
    std::array<value_type, kMostTiles> tiles_;
    std::size_t count_ = 0;
};

// The kinds of such a strip's cells alone, in the same order: for the scans that only ask what
// lies ahead, which need no tile records.
class KindStrip {
public:
    using const_iterator = const TileType*;

    void push_back(TileType kind) {
        if (count_ < TileStrip::kMostTiles) {
            kinds_[count_++] = kind;
        }
    }
    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    TileType operator[](std::size_t i) const { return kinds_[i]; }
    const_iterator begin() const { return kinds_.data(); }
    const_iterator end() const { return kinds_.data() + count_; }

private:
    std::array<TileType, TileStrip::kMostTiles> kinds_{};
    std::size_t count_ = 0;
};

}  // namespace fortara
