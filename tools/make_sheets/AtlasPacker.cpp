/*
 * Finds the smallest atlas by trial: it sorts frame indices, then lays them out at growing sizes
 * until the height used fits. The names and sizes must run parallel, and placed follows their
 * order, not the sorted one. Every trial overwrites placed, so it is meaningful only when pack
 * returns true.
 */
#include "AtlasPacker.h"

#include <algorithm>
#include <numeric>

namespace sheets {

namespace {

// Shelf packing into a fixed width; the height used, or -1 when a frame is wider than the atlas.
int shelves(const std::vector<std::size_t>& order, const std::vector<std::pair<int, int>>& sizes, int width,
            std::vector<AtlasPacker::Placed>& placed) {
    int x = 0, y = 0, shelf = 0;
    for (std::size_t index : order) {
        // The padding goes to the right and below, and counts at the atlas's edge too: a frame 7
        // wide needs 9.
        const int w = sizes[index].first + AtlasPacker::kPadding;
        const int h = sizes[index].second + AtlasPacker::kPadding;
        if (w > width) {
            return -1;
        }
        // Three 30 x 30 frames at width 64 take 32 each: two fill the first shelf exactly, the
        // third starts at y 32, and the result is 64.
        if (x + w > width) {
            y += shelf;
            x = 0;
            shelf = 0;
        }
        placed[index] = AtlasPacker::Placed{x, y};
        x += w;
        shelf = std::max(shelf, h);
    }
    // Adds the last shelf, which no wrap has closed.
    return y + shelf;
}

}  // namespace

bool AtlasPacker::pack(const std::vector<std::string>& names, const std::vector<std::pair<int, int>>& sizes,
                       std::vector<Placed>& placed, int& atlasWidth, int& atlasHeight, std::string& error) {
    placed.assign(sizes.size(), Placed{});
    std::vector<std::size_t> order(sizes.size());
    std::iota(order.begin(), order.end(), 0);
    // Tallest first, then widest, then by name: the same frames always land in the same places.
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (sizes[a].second != sizes[b].second) {
            return sizes[a].second > sizes[b].second;
        }
        if (sizes[a].first != sizes[b].first) {
            return sizes[a].first > sizes[b].first;
        }
        return names[a] < names[b];
    });
    for (std::size_t index : order) {
        if (sizes[index].first + kPadding > kMaxSide || sizes[index].second + kPadding > kMaxSide) {
            error = "frame \"" + names[index] + "\" does not fit on an atlas of " + std::to_string(kMaxSide) +
                    " pixels a side";
            return false;
        }
    }
    // Smallest area first; squares before double-wide atlases of the same area.
    for (int side = 8; side <= kMaxSide; side *= 2) {
        // The trials run 8 x 8, 16 x 8, 16 x 16, 32 x 16 and so on.
        for (const auto& [w, h] : {std::pair<int, int>{side, side}, std::pair<int, int>{side * 2, side}}) {
            if (w > kMaxSide) {
                continue;
            }
            const int used = shelves(order, sizes, w, placed);
            if (used >= 0 && used <= h) {
                atlasWidth = w;
                atlasHeight = h;
                return true;
            }
        }
    }
    // order is not empty here, because no frames at all would have fitted the first trial.
    error = "the frames do not fit together on an atlas of " + std::to_string(kMaxSide) + " pixels a side; the last is \"" +
            names[order.back()] + "\"";
    return false;
}

}  // namespace sheets
