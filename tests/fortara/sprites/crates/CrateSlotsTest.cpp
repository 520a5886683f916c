// The crate slots over the saved items: first run, collecting, unlocking on the wall clock,
// keys, the kinds' texts and prices, the records byte for byte, and damaged items.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "CrateFixture.h"
#include "engine/base/RefPtr.h"
#include "sprites/CrateItem.h"

namespace fortara_test {
namespace {

using fortara::CrateCategory;
using fortara::CrateItem;
using fortara::CrateType;
using fortara::UnlockState;
using namespace fortara::saved;

// Drives CrateItem's static operations and single crates against three saved strings: the crate
// records, the key counts and the slot table. Collecting, unlocking and key changes write those
// strings, and slotCrate() reads a slot back into a new object, so the tests check what was stored
// and not what one object remembers. Time comes from the fixture's manual clock, moved with
// setNow(). Several checks compare the stored text exactly, so the order of fields and of records
// is part of what they hold fixed. The free crate is left out of this list because it has no keys
// and lives in slot 4.
constexpr CrateType kKeyedKinds[] = {CrateType::Bronze, CrateType::Silver, CrateType::Gold, CrateType::Diamond,
                                     CrateType::Platinum};

// A slot's record read through a plain crate, as the crate screen's widgets read it.
engine::RefPtr<CrateItem> slotCrate(std::size_t slot) {
    engine::RefPtr<CrateItem> crate(CrateItem::create());
    crate->setCrateCategory(CrateCategory::Slot);
    // The slot must be set before loading, because the record is looked up by its slot number.
    crate->setSlotIndex(slot);
    crate->loadFromPreference();
    return crate;
}

class CrateSlotsTest : public CrateTest {};

TEST_F(CrateSlotsTest, FirstRunHoldsTheReadyFreeCrateAndNoKeys) {
    EXPECT_EQ(CrateItem::countCollectedBox(), 1u);
    // The free crate is stored with start second 10801 and waits 10800 seconds, so at kToday its
    // time ran out long ago and it reads as ready.
    EXPECT_EQ(CrateItem::countBoxState(UnlockState::Ready), 1u);
    EXPECT_EQ(CrateItem::countBoxState(UnlockState::Locked), 4u) << "empty slots count as locked";
    EXPECT_EQ(CrateItem::getAvailableSlotIndex(), 0);
    for (CrateType kind : kKeyedKinds) {
        EXPECT_EQ(CrateItem::getCrateKey(kind), 0u);
    }
    // In a record a0 is the kind, a1 whether it is collected, a2 the second unlocking started and
    // a4 the slot. The four empty slots carry kind 0 with a1 false, so a0 alone does not tell a
    // bronze crate from an empty slot.
    EXPECT_EQ(qv::get<Crates>(),
              R"([{"a0":0,"a1":false,"a2":0,"a3":0,"a4":0},{"a0":0,"a1":false,"a2":0,"a3":0,"a4":1},)"
              R"({"a0":0,"a1":false,"a2":0,"a3":0,"a4":2},{"a0":0,"a1":false,"a2":0,"a3":0,"a4":3},)"
              R"({"a0":5,"a1":true,"a2":10801,"a3":0,"a4":4}])");
}

TEST_F(CrateSlotsTest, CollectingFillsTheFirstEmptySlotAndRewrittenRecordsGoLast) {
    ASSERT_TRUE(CrateItem::collectBox(CrateType::Bronze));
    ASSERT_TRUE(CrateItem::collectBox(CrateType::Bronze));
    // The slot table holds a kind for each slot: 0 is bronze, 5 the free crate and 6 an empty
    // slot.
    EXPECT_EQ(qv::get<CrateSlots>(), "[0,0,6,6,5]");
    // Saving a record takes the old one out and appends the new one: slots 0,1,2,3,4 become
    // 1,2,3,4,0 after the first crate and 2,3,4,0,1 after the second.
    EXPECT_EQ(qv::get<Crates>(),
              R"([{"a0":0,"a1":false,"a2":0,"a3":0,"a4":2},{"a0":0,"a1":false,"a2":0,"a3":0,"a4":3},)"
              R"({"a0":5,"a1":true,"a2":10801,"a3":0,"a4":4},)"
              R"({"a0":0,"a1":true,"a2":0,"a3":0,"a4":0},{"a0":0,"a1":true,"a2":0,"a3":0,"a4":1}])");
    // A start of 0 means that unlocking has not begun. Taken as a time it would lie in 1970 and
    // the crate would read as ready.
    EXPECT_EQ(slotCrate(1)->getUnlockState(), UnlockState::Locked);
    EXPECT_EQ(CrateItem::countCollectedBox(), 3u);

    // A crate saved again moves to the end, found by its slot and not by its place.
    auto first = slotCrate(0);
    first->startUnlocking();
    const std::string crates = qv::get<Crates>();
    // The text from the last opening brace on is the last record together with the bracket that
    // closes the array.
    EXPECT_EQ(crates.substr(crates.rfind('{')), R"({"a0":0,"a1":true,"a2":1700000000,"a3":0,"a4":0}])");
    EXPECT_EQ(slotCrate(0)->getTimeStartUnlock(), kToday);
}

TEST_F(CrateSlotsTest, WithSlotsZeroToThreeTakenOnlyTheFreeCrateIsCollected) {
    for (CrateType kind : {CrateType::Gold, CrateType::Silver, CrateType::Diamond, CrateType::Platinum}) {
        ASSERT_TRUE(CrateItem::collectBox(kind));
    }
    // -1 is the answer when no slot is free, so a caller has to check it before using it as an
    // index.
    EXPECT_EQ(CrateItem::getAvailableSlotIndex(), -1);
    const Items before = items();
    for (CrateType kind : kKeyedKinds) {
        EXPECT_FALSE(CrateItem::collectBox(kind));
        // A refusal must leave all three strings as they were, not just the slot table; a record
        // or key written before the refusal would show here.
        EXPECT_EQ(items(), before) << static_cast<int>(kind);
    }
    // The free crate replaces whatever stands in slot 4, here the ready one, and comes back locked.
    EXPECT_TRUE(CrateItem::collectBox(CrateType::Free));
    auto freeCrate = slotCrate(4);
    EXPECT_EQ(freeCrate->getCrateType(), CrateType::Free);
    EXPECT_EQ(freeCrate->getUnlockState(), UnlockState::Locked);
    EXPECT_EQ(qv::get<CrateSlots>(), "[2,1,3,4,5]");
}

TEST_F(CrateSlotsTest, UnlockingFollowsTheWallClockForEveryKind) {
    struct Case {
        CrateType kind;
        std::int64_t seconds;
    };
    // The waits are 1, 3, 6, 12 and 24 hours for the keyed kinds and 3 hours for the free crate.
    const Case cases[] = {{CrateType::Bronze, 3600},   {CrateType::Silver, 10800},   {CrateType::Gold, 21600},
                          {CrateType::Diamond, 43200}, {CrateType::Platinum, 86400}, {CrateType::Free, 10800}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        // Starts each round from the defaults. Without this the crate of the round before would
        // still hold slot 0, and the next keyed kind would land in slot 1 while slot 0 is read.
        store({CrateItem::createDefaultDataCrates(), CrateItem::createDefaultDataCrateKeys(),
               CrateItem::createDefaultDataOccupiedSlots()});
        // The round before left the clock at the end of its wait, so it is set back before a crate
        // is collected.
        setNow(kToday);
        ASSERT_TRUE(CrateItem::collectBox(c.kind));
        const std::size_t slot = c.kind == CrateType::Free ? 4 : 0;
        auto crate = slotCrate(slot);
        EXPECT_EQ(crate->getUnlockState(), UnlockState::Locked);
        crate->startUnlocking();
        EXPECT_EQ(crate->getUnlockState(), UnlockState::Unlocking);
        // Just the kind started here is listed; in the keyed rounds the free crate in slot 4 is
        // ready and so does not count as unlocking.
        EXPECT_EQ(CrateItem::getUnlockingBoxes(), std::vector<CrateType>{c.kind});
        // The last second of the wait. For bronze, 3599 seconds after the start leave 3600 - 3599
        // = 1, and the crate is still unlocking.
        setNow(kToday + c.seconds - 1);
        EXPECT_EQ(crate->getUnlockState(), UnlockState::Unlocking);
        EXPECT_EQ(crate->getRemainTimeUnlock(), 1);
        setNow(kToday + c.seconds);
        EXPECT_EQ(crate->getUnlockState(), UnlockState::Ready);
        // Once the wait is over the answer is -1 and not 0, which sets a finished crate apart from
        // one with time left.
        EXPECT_EQ(crate->getRemainTimeUnlock(), -1);
        // The game closed meanwhile: a crate read afresh is ready too.
        EXPECT_EQ(slotCrate(slot)->getUnlockState(), UnlockState::Ready);
        EXPECT_TRUE(CrateItem::getUnlockingBoxes().empty());
    }
}

TEST_F(CrateSlotsTest, TheClockSetBackLengthensTheWaitAndStartingTwiceChangesNothing) {
    ASSERT_TRUE(CrateItem::collectBox(CrateType::Bronze));
    auto crate = slotCrate(0);
    crate->startUnlocking();
    setNow(kToday - 600);
    // With the clock 600 seconds before the start, the time passed is -600, and 3600 - (-600) =
    // 4200 seconds remain.
    EXPECT_EQ(crate->getRemainTimeUnlock(), 4200);
    setNow(kToday + 3000);
    crate->startUnlocking();  // already unlocking: the start stays
    EXPECT_EQ(crate->getTimeStartUnlock(), kToday);
    // Counted from the first start, 3600 - 3000 = 600 seconds remain; had the second call moved
    // the start, it would be 3600 again.
    EXPECT_EQ(crate->getRemainTimeUnlock(), 600);
}

TEST_F(CrateSlotsTest, MadeReadyThenOpenedTheSlotEmpties) {
    ASSERT_TRUE(CrateItem::collectBox(CrateType::Silver));
    auto crate = slotCrate(0);
    std::vector<UnlockState> heard;
    crate->setStateChangedCallback([&](CrateItem* c, UnlockState s) {
        EXPECT_EQ(c, crate.get());
        heard.push_back(s);
    });
    crate->startUnlocking();
    crate->setUnlockState(UnlockState::Ready);
    // Making a crate ready rewrites its stored start to 10801, a moment early in 1970. A crate
    // loaded later finds silver's 10800 seconds long past and needs no other mark of being ready.
    EXPECT_EQ(slotCrate(0)->getTimeStartUnlock(), 10801);
    EXPECT_EQ(crate->getUnlockState(), UnlockState::Ready);

    crate->unlock();
    // One notice for each change, in order. Opening the crate reports Locked, the state an emptied
    // slot has, and reading the state in between adds no notice.
    EXPECT_EQ(heard, (std::vector<UnlockState>{UnlockState::Unlocking, UnlockState::Ready, UnlockState::Locked}));
    EXPECT_EQ(qv::get<CrateSlots>(), "[6,6,6,6,5]");
    auto emptied = slotCrate(0);
    EXPECT_FALSE(emptied->getIsCollected());
    EXPECT_EQ(emptied->getCrateType(), CrateType::Silver) << "an empty slot keeps its last kind";
    EXPECT_EQ(CrateItem::countBoxState(UnlockState::Locked), 4u);
    EXPECT_EQ(CrateItem::getAvailableSlotIndex(), 0);
}

TEST_F(CrateSlotsTest, KeysCountUpAndDownButNeverBelowNone) {
    // The second argument is a change and not a new count: 0 + 1 + 1 - 1 leaves one gold key.
    CrateItem::setCrateKey(CrateType::Gold, 1);
    CrateItem::setCrateKey(CrateType::Gold, 1);
    CrateItem::setCrateKey(CrateType::Gold, -1);
    EXPECT_EQ(CrateItem::getCrateKey(CrateType::Gold), 1u);
    EXPECT_EQ(qv::get<CrateKeys>(), "[0,0,1,0,0]");

    // A key taken from none is refused; it used to wrap to 2^64 - 1 keys.
    CrateItem::setCrateKey(CrateType::Bronze, -1);
    EXPECT_EQ(CrateItem::getCrateKey(CrateType::Bronze), 0u);
    EXPECT_EQ(qv::get<CrateKeys>(), "[0,0,1,0,0]");

    // The free crate has no keys, whatever the item holds.
    qv::set<CrateKeys>("[0,0,1,0,0,9]");
    EXPECT_EQ(CrateItem::getCrateKey(CrateType::Free), 0u);
    CrateItem::setCrateKey(CrateType::Free, 1);
    // The sixth entry stands where kind 5 would be read. It is neither returned nor raised, and
    // the text stays as it was.
    EXPECT_EQ(qv::get<CrateKeys>(), "[0,0,1,0,0,9]");
}

TEST_F(CrateSlotsTest, ContentTextsAndPricesByKind) {
    struct Case {
        CrateType kind;
        const char* booster;
        const char* dollar;
        const char* coin;
        int dollarCost;
        int coinCost;
        const char* keyName;
    };
    // "0-0" stands for a content the kind does not give. Bronze, silver and gold cost dollars,
    // diamond and platinum cost coins, and the free crate has no price in either.
    const Case cases[] = {
        {CrateType::Bronze, "0-1", "0-0", "4-5", 26000, 0, "crate_scene_bronze_crate_key"},
        {CrateType::Silver, "1-2", "0-0", "13-16", 80000, 0, "crate_scene_silver_crate_key"},
        {CrateType::Gold, "3-4", "0-0", "38-47", 216000, 0, "crate_scene_gold_crate_key"},
        {CrateType::Diamond, "6-8", "140000-174000", "0-0", 0, 200, "crate_scene_diamond_crate_key"},
        {CrateType::Platinum, "13-17", "300000-374000", "0-0", 0, 420, "crate_scene_platinum_crate_key"},
        {CrateType::Free, "0-0", "3200-40000", "0-0", 0, 0, "crate_scene_free_crate_key"},
    };
    engine::RefPtr<CrateItem> crate(CrateItem::create());
    for (const Case& c : cases) {
        // One crate is reused for the whole table: setting the kind alone must switch texts,
        // prices and key name, with no slot or saved record involved.
        crate->setCrateType(c.kind);
        EXPECT_EQ(crate->getContentBooster(), c.booster) << static_cast<int>(c.kind);
        EXPECT_EQ(crate->getContentDollar(), c.dollar) << static_cast<int>(c.kind);
        EXPECT_EQ(crate->getContentCoin(), c.coin) << static_cast<int>(c.kind);
        EXPECT_EQ(crate->getBuyCostDollar(), c.dollarCost) << static_cast<int>(c.kind);
        EXPECT_EQ(crate->getBuyCostCoin(), c.coinCost) << static_cast<int>(c.kind);
        EXPECT_EQ(crate->getKeyName(), c.keyName);
    }
}

TEST_F(CrateSlotsTest, ARecordSavesCompactAndLoadsBack) {
    engine::RefPtr<CrateItem> crate(CrateItem::create());
    EXPECT_EQ(crate->getCrateType(), CrateType::None);
    // A new crate has no kind, and its state is then NoCrate, unlike an empty slot's crate, which
    // keeps a kind and counts as locked.
    EXPECT_EQ(crate->getUnlockState(), UnlockState::NoCrate);
    crate->setCrateType(CrateType::Diamond);
    crate->setIsCollected(true);
    crate->setTimeStartUnlock(kToday);
    crate->setSlotIndex(3);
    EXPECT_EQ(crate->save().dump(), R"({"a0":3,"a1":true,"a2":1700000000,"a3":0,"a4":3})");
    engine::RefPtr<CrateItem> copy(CrateItem::create());
    EXPECT_TRUE(copy->load(crate->save()));
    EXPECT_EQ(copy->save(), crate->save());
}

TEST_F(CrateSlotsTest, TheCountdownArithmeticHoldsPast2038) {
    constexpr std::int64_t k2040 = 2'208'988'800;  // 2040-01-01, beyond 32-bit seconds
    setNow(k2040);
    ASSERT_TRUE(CrateItem::collectBox(CrateType::Platinum));
    auto crate = slotCrate(0);
    crate->startUnlocking();
    setNow(k2040 + 1000);
    // 86400 - 1000 = 85400. The start itself is larger than 2147483647, so it has to be kept in 64
    // bits from the record through to the subtraction.
    EXPECT_EQ(crate->getRemainTimeUnlock(), 85400);
    // Takes the remaining time over into the countdown, the value that getCountdown() returns.
    crate->updateUnlockTime();
    EXPECT_EQ(crate->getCountdown(), 85400);
}

// Hand-edited items: every operation answers, none raises, and a damaged item keeps its text
// until the next write.
TEST_F(CrateSlotsTest, DamagedItemsReadAsDefaultsOrEmptySlots) {
    const std::string good = CrateItem::createDefaultDataCrates();
    struct Case {
        const char* what;
        Items stored;
        std::size_t collected;  // countCollectedBox
        int available;          // getAvailableSlotIndex
        std::size_t goldKeys;
    };
    const std::string fourRecords =
        R"([{"a0":0,"a1":false,"a2":0,"a3":0,"a4":0},{"a0":0,"a1":false,"a2":0,"a3":0,"a4":1},)"
        R"({"a0":0,"a1":false,"a2":0,"a3":0,"a4":2},{"a0":2,"a1":true,"a2":0,"a3":0,"a4":3}])";
    const std::string kindNine =
        R"([{"a0":9,"a1":true,"a2":0,"a3":0,"a4":0},{"a0":0,"a1":false,"a2":0,"a3":0,"a4":1},)"
        R"({"a0":0,"a1":false,"a2":0,"a3":0,"a4":2},{"a0":0,"a1":false,"a2":0,"a3":0,"a4":3},)"
        R"({"a0":5,"a1":true,"a2":10801,"a3":0,"a4":4}])";
    const std::string slotSeven =
        R"([{"a0":2,"a1":true,"a2":0,"a3":0,"a4":7},{"a0":0,"a1":false,"a2":0,"a3":0,"a4":1},)"
        R"({"a0":0,"a1":false,"a2":0,"a3":0,"a4":2},{"a0":0,"a1":false,"a2":0,"a3":0,"a4":3},)"
        R"({"a0":5,"a1":true,"a2":10801,"a3":0,"a4":4}])";
    const std::string textStart =
        R"([{"a0":1,"a1":true,"a2":"soon","a3":0,"a4":0},{"a0":0,"a1":false,"a2":0,"a3":0,"a4":1},)"
        R"({"a0":0,"a1":false,"a2":0,"a3":0,"a4":2},{"a0":0,"a1":false,"a2":0,"a3":0,"a4":3},)"
        R"({"a0":5,"a1":true,"a2":10801,"a3":0,"a4":4}])";
    // The damage is judged item by item. A key list of three entries reads as no keys although its
    // gold place holds 3, and an unknown kind 9 leaves slot 0 empty. In the last row the start
    // "soon" drops the record of slot 0, so one crate counts as collected, while the slot table
    // still has 1 there, so the first available slot is 1.
    const Case cases[] = {
        {"not JSON", {"[{", "keys", "6,6"}, 1, 0, 0},
        {"an object", {R"({"a0":0})", R"({"k":1})", R"({"s":6})"}, 1, 0, 0},
        {"four records", {fourRecords, "[0,0,3]", "[6,6,6,2]"}, 1, 0, 0},
        {"a0 9", {kindNine, "[0,0,4,0,0]", "[9,6,6,6,5]"}, 1, 0, 4},
        {"a4 7", {slotSeven, "[0,0,\"x\",0,0]", "[12,6,6,6,5]"}, 1, 0, 0},
        // a slot table entry that is no number reads as empty
        {"a text for a number", {textStart, "[0,0,-3,0,0]", "[1,\"6\",6,6,5]"}, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store(c.stored);
        EXPECT_EQ(CrateItem::countCollectedBox(), c.collected);
        EXPECT_EQ(CrateItem::getAvailableSlotIndex(), c.available);
        EXPECT_EQ(CrateItem::getCrateKey(CrateType::Gold), c.goldKeys);
        EXPECT_NO_THROW({
            CrateItem::countBoxState(UnlockState::Locked);
            CrateItem::getUnlockingBoxes();
            for (std::size_t slot = 0; slot < CrateItem::kSlotCount; ++slot) {
                auto crate = slotCrate(slot);
                crate->getUnlockState();
                crate->getRemainTimeUnlock();
                crate->getContentDollar();
                crate->updateUI();
            }
        });
        EXPECT_EQ(items(), c.stored) << "reading writes nothing";
        EXPECT_NO_THROW(CrateItem::setCrateKey(CrateType::Gold, 1));
        // The first write builds on the value that was read: 4 gold keys become 5, while "x" and
        // -3, both read as none, become 1.
        EXPECT_EQ(CrateItem::getCrateKey(CrateType::Gold), c.goldKeys + 1);
        EXPECT_NO_THROW(CrateItem::collectBox(CrateType::Bronze));
        EXPECT_NO_THROW(CrateItem::collectBox(CrateType::Free));
        // Collecting the free crate puts a proper record back into slot 4 for each kind of damage,
        // even where the list had no record for it.
        EXPECT_EQ(slotCrate(4)->getCrateType(), CrateType::Free);
    }
}

TEST_F(CrateSlotsTest, AnEditedStartFarFromNowNeitherOverflowsNorRaises) {
    // The two starts are the largest and the smallest 64-bit number. The present second minus the
    // smallest does not fit 64 bits, so a plain subtraction would overflow.
    store({R"([{"a0":0,"a1":true,"a2":9223372036854775807,"a3":0,"a4":0},)"
           R"({"a0":0,"a1":true,"a2":-9223372036854775808,"a3":0,"a4":1},)"
           R"({"a0":0,"a1":false,"a2":0,"a3":0,"a4":2},{"a0":0,"a1":false,"a2":0,"a3":0,"a4":3},)"
           R"({"a0":5,"a1":true,"a2":10801,"a3":0,"a4":4}])",
           CrateItem::createDefaultDataCrateKeys(), "[0,0,6,6,5]"});
    // A start in the far future counts as still unlocking, one in the far past as ready.
    EXPECT_EQ(slotCrate(0)->getUnlockState(), UnlockState::Unlocking);
    EXPECT_EQ(slotCrate(1)->getUnlockState(), UnlockState::Ready);
    auto far = slotCrate(0);
    far->updateUnlockTime();
    // The time left is far beyond 32 bits, so the countdown stops at the largest 32-bit value
    // instead of wrapping to a negative one.
    EXPECT_EQ(far->getCountdown(), 2147483647);
}

}  // namespace
}  // namespace fortara_test
