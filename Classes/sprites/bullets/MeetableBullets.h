// The bullets the level's bullet walk lets meet, by side, each with its box kept beside it
// (none while the bullet is see-through): every bullet tests the other side's every step,
// and reading each of those from its node cost more than the test. A bullet tells the lists
// whenever its box or opacity may have changed (its transform and opacity setters); the walk
// reads that bullet's node again before its next test, finding it in a list of the changed
// ones rather than by a look at every entry. Engine thread only.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/base/Geometry.h"

namespace fortara {

class Bullet;

class MeetableBullets {
public:
    // A box by its edges, as the overlap test takes them.
    struct Edges {
        float minX = 0.f;
        float minY = 0.f;
        float maxX = 0.f;
        float maxY = 0.f;

        static Edges of(const engine::Rect& box) {
            return {box.getMinX(), box.getMinY(), box.getMaxX(), box.getMaxY()};
        }
        // Inside out: no box overlaps it, whatever its edges (infinite or not a number).
        static Edges none() {
            constexpr float inf = std::numeric_limits<float>::infinity();
            return {inf, inf, -inf, -inf};
        }
        // Overlap with a positive width and height, worked out as the battlefield's strict
        // rectangle test does, to the same bits.
        bool overlaps(const Edges& other) const {
            return std::min(maxX, other.maxX) - std::max(minX, other.minX) > 0.f &&
                   std::min(maxY, other.maxY) - std::max(minY, other.minY) > 0.f;
        }
    };

    struct Entry {
        // Null once the walk has dropped it.
        Bullet* bullet = nullptr;
        // The bullet's box; none for a dropped or see-through bullet, so that the walk's test
        // is the overlap alone.
        Edges box = Edges::none();
        // The box is to be read from the bullet before it is used.
        bool stale = true;
    };

    // Every bullet of `bullets` that is not see-through, in list order, into its side's list
    // (an exploding bullet is see-through until it goes, and nothing makes it opaque again).
    void sort(const std::vector<Bullet*>& bullets);
    void clear();
    // The entries a bullet of the players' side (`playerSide`) or of another side may meet:
    // the other kind of side's.
    const std::vector<Entry>& hostileTo(bool playerSide) const { return hostileList(playerSide).entries; }
    // The first of those entries from `from` on whose bullet (not `self`, not dropped) is
    // opaque and overlaps `own`, each box and opacity as its bullet has them now; the list's
    // size when none is.
    std::size_t firstMet(bool playerSide, std::size_t from, const Edges& own, const Bullet* self);
    // Inline: every move of every bullet tells the lists. `slot` and `asPlayer` are where the
    // last sort put the bullet (a slot of another walk names another bullet's entry, or none).
    void changed(const Bullet& bullet, std::int32_t slot, bool asPlayer) {
        List& list = asPlayer ? players_ : others_;
        if (slot < 0 || static_cast<std::size_t>(slot) >= list.entries.size()) {
            return;
        }
        Entry& entry = list.entries[static_cast<std::size_t>(slot)];
        if (entry.bullet == &bullet && !entry.stale) {
            entry.stale = true;
            list.stale.push_back(static_cast<std::uint32_t>(slot));
        }
    }
    // The bullet leaves the walk (it may be freed next).
    void drop(const Bullet& bullet);

private:
    struct List {
        std::vector<Entry> entries;
        // The places of the entries marked stale, each once.
        std::vector<std::uint32_t> stale;

        void clear() {
            entries.clear();
            stale.clear();
        }
    };

    List& hostileList(bool playerSide) { return playerSide ? others_ : players_; }
    const List& hostileList(bool playerSide) const { return playerSide ? others_ : players_; }
    static void refresh(Entry& entry);
    Entry* entryOf(const Bullet& bullet, List*& list);

    List players_;
    List others_;
};

}  // namespace fortara
