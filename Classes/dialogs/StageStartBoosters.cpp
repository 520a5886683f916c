// The stage-start dialog's booster row.
#include <cstdint>
#include <memory>
#include <random>
#include <string>

#include "constants/Boosters.h"
#include "dialogs/StageStartDialog.h"
#include "engine/base/Clock.h"
#include "engine/ui/Widget.h"
#include "iap/IAPManager.h"
#include "managers/Preferences.h"
#include "qv/core/Logger.h"
#include "sprites/BigBonusItem.h"

namespace fortara {

namespace {

// The row sits low in its holder, one item every 0.143 of its width from the left.
constexpr float kItemStepX = 0.143f;
constexpr float kItemY = 0.13f;
// minstd_rand is the minimal-standard generator: multiplier 48271, modulus 2^31 - 1.
constexpr std::uint32_t kModulus = 2147483647u;

std::unique_ptr<std::minstd_rand>& generatorSlot() {
    static std::unique_ptr<std::minstd_rand> generator;
    return generator;
}

std::minstd_rand& rowGenerator() {
    std::unique_ptr<std::minstd_rand>& slot = generatorSlot();
    if (!slot) {
        // Through the clock's seam, so a test can fix the row; 0 would stall the generator.
        std::uint32_t seed = engine::Clock::get().randomDeviceSeed() % kModulus;
        if (seed == 0) {
            seed = 1;
        }
        slot = std::make_unique<std::minstd_rand>(seed);
    }
    return *slot;
}

// Uniform in [0, bound]: the generator gives 1 to 2^31 - 2; draws in the incomplete last band
// are thrown away so no value is favoured.
std::uint32_t drawUpTo(std::minstd_rand& generator, std::uint32_t bound) {
    constexpr std::uint32_t kSpan = kModulus - 1u;
    const std::uint32_t range = bound + 1u;
    const std::uint32_t limit = kSpan - kSpan % range;
    std::uint32_t value = 0;
    do {
        value = static_cast<std::uint32_t>(generator()) - 1u;
    } while (value >= limit);
    return value % range;
}

}  // namespace

void StageStartDialog::resetBoosterRowGenerator() { generatorSlot().reset(); }

void StageStartDialog::loadListBigBonusItem() {
    Preferences::getInstance().resumeBoughtBonuses();

    auto shuffled = BonusItemIndices;
    std::minstd_rand& generator = rowGenerator();
    const std::size_t n = shuffled.size();
    for (std::size_t p = 0; p + 1 < n; ++p) {
        const std::size_t d = drawUpTo(generator, static_cast<std::uint32_t>(n - 1 - p));
        if (d != 0) {
            std::swap(shuffled[p], shuffled[p + d]);
        }
    }
    if (!widgetContent_) {
        return;  // no holder: the draws are made all the same, so later rows stay in step
    }

    IAPManager& wallet = IAPManager::getInstance();
    // Position 0 is left out: one booster chosen at random is missing from each row.
    for (std::size_t i = 1; i < n; ++i) {
        BigBonusItem* item = BigBonusItem::node();
        if (!item) {
            qv::core::Logger::getSystemLogger().error("StageStartDialog: no booster item from %s",
                                                      BigBonusItem::kLayoutFile);
            continue;
        }
        const std::int32_t index = shuffled[i];
        const std::string itemId(BonusItemIds[static_cast<std::size_t>(index)]);
        item->setItemId(itemId);
        item->setPrice(wallet.getCurrencyPrice(itemId));
        item->setType(BonusItemTypes[static_cast<std::size_t>(index)]);
        item->setIndexConfig(index);
        item->setTotalItem(wallet.getItemBalance(itemId));
        item->setNormalizedPosition(engine::Vec2(kItemStepX * static_cast<float>(i), kItemY));
        item->setLevelMap(stage_);
        widgetContent_->addChild(item);
    }
}

}  // namespace fortara
