#include "sprites/CrateItem.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <vector>

#include "constants/CrateType.h"
#include "constants/Crates.h"

namespace fortara {

namespace {

// Crate kinds with keys: bronze to platinum; the free crate takes none.
constexpr int kKeyedKinds = 5;
// The free crate always stands in the last slot.
constexpr int kFreeSlot = 4;

std::int64_t typeNumber(CrateType type) {
    return static_cast<std::int64_t>(type);
}

// One slot's record; nlohmann's objects keep their keys sorted, "a0" to "a4".
nlohmann::json record(CrateType type, bool collected, std::int64_t unlockStart, std::uint64_t slot) {
    return {{"a0", typeNumber(type)},
            {"a1", collected},
            {"a2", unlockStart},
            {"a3", std::uint64_t{0}},
            {"a4", slot}};
}

}  // namespace

std::string CrateItem::createDefaultDataCrates() {
    nlohmann::json crates = nlohmann::json::array();
    for (int slot = 0; slot < kFreeSlot; ++slot) {
        crates.push_back(record(CrateType::Bronze, false, 0, static_cast<std::uint64_t>(slot)));
    }
    // Ready is stored as a start just past the epoch: now minus it always exceeds the unlock time.
    const std::int64_t ready = static_cast<std::int64_t>(CrateUnlockSeconds.at(CrateType::Free)) + 1;
    crates.push_back(record(CrateType::Free, true, ready, kFreeSlot));
    return crates.dump();
}

std::string CrateItem::createDefaultDataCrateKeys() {
    return nlohmann::json(std::vector<std::uint64_t>(kKeyedKinds, 0)).dump();
}

std::string CrateItem::createDefaultDataOccupiedSlots() {
    nlohmann::json slots = nlohmann::json::array();
    for (int slot = 0; slot < kFreeSlot; ++slot) {
        slots.push_back(typeNumber(CrateType::None));
    }
    slots.push_back(typeNumber(CrateType::Free));
    return slots.dump();
}

}  // namespace fortara
