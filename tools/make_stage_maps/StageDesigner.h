// Designs the terrain of one stage from its number alone: a progression over the campaign
// (brick first, then steel, water, trees, ice and sandbags), a layout pattern picked per stage,
// the fortress and start boxes kept clear, open ground on boss stages, a sandier look on the
// desert stages 101 to 150, and duel arenas mirrored for two players.
//
// Every map is symmetric left to right; the duel maps top to bottom as well. A design that
// would wall an entry point off from the fortress or a start box (steel and water stop a tank,
// brick can be shot away) is drawn again.
#pragma once

#include "StageLayout.h"
#include "StageRandom.h"

namespace stagemaps {

class StageDesigner {
public:
    // Campaign stages run 1 to 250; duel arenas 1001 to 1004.
    static constexpr int kLastCampaignStage = 250;
    static constexpr int kFirstDuelStage = 1001;
    static constexpr int kLastDuelStage = 1004;

    static bool isDuel(int stage) { return stage >= kFirstDuelStage; }
    // Bosses fight on every fifth stage up to 150 and need open ground in the upper part.
    static bool isBossStage(int stage) { return stage <= 150 && stage % 5 == 0; }
    // The desert background is drawn under these stages.
    static bool isDesert(int stage) { return stage >= 101 && stage <= 150; }

    static StageLayout design(int stage);

private:
    struct Theme;

    explicit StageDesigner(int stage);
    Theme themeFor() const;
    StageLayout attempt();

    // Writes on the left half only; `mirror` copies it across when the design is done.
    void put(StageLayout& layout, int blockColumn, int blockRow, Wall wall) const;
    Wall pickWall(const Theme& theme);
    void placePillars(StageLayout& layout, const Theme& theme);
    void placeBlobs(StageLayout& layout, const Theme& theme);
    void placeRooms(StageLayout& layout, const Theme& theme);
    void placeBands(StageLayout& layout, const Theme& theme);
    void placeLattice(StageLayout& layout, const Theme& theme);
    void placeWater(StageLayout& layout, const Theme& theme);
    void placeIce(StageLayout& layout, const Theme& theme);
    void placeTrees(StageLayout& layout, const Theme& theme);
    void placeEntries(StageLayout& layout, const Theme& theme);
    void mirror(StageLayout& layout) const;
    void clearReserved(StageLayout& layout) const;
    void decorate(StageLayout& layout, const Theme& theme);

    int stage_;
    bool duel_;
    // Rows the left half is designed over (the duel maps design the lower half and mirror it).
    int designRows_;
    StageRandom random_;
};

}  // namespace stagemaps
