// A crate slot: the saved record of one of the player's five slots and, later, the tappable
// crate of the crate screen. Three saved items hold the crates (46), the key counts by crate
// kind (47) and the slot table (48), each a compact JSON array.
#pragma once

#include <string>

namespace fortara {

class CrateItem {
public:
    // first-run values of the three saved items

    // Five records, slots 0 to 4 in slot order: empty bronze slots 0 to 3, and in slot 4 the
    // free crate, collected and ready.
    static std::string createDefaultDataCrates();
    // No key of any kind: five zeros, by crate kind 0 to 4.
    static std::string createDefaultDataCrateKeys();
    // Slots 0 to 3 empty (6), slot 4 the free crate (5).
    static std::string createDefaultDataOccupiedSlots();
};

}  // namespace fortara
