// The pickup's pictures, its flashing on the manual clock (also when it is retired or freed
// while flashing), and its record with the refusal of records that do not fit.
#include <gtest/gtest.h>

#include <string>

#include "BattlefieldSpritesFixture.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/base/RefPtr.h"
#include "sprites/Bonus.h"

namespace fortara_test {
namespace {

using fortara::Bonus;
using fortara::BonusType;
using Json = nlohmann::json;

using BonusTest = BattlefieldSpritesTest;

// Checks a pickup from creation to its saved record: the picture for its kind, flashing while
// active, stopping once retired, and loading from JSON. The flashing tests put the pickup in the
// running scene and step the clock by whole frames, 12 of them to one 0.2 s toggle period.
// Retiring only clears the active flag; the next flash tick sees it and stops the pickup's
// actions. The record tests need no scene and compare states through save().
TEST_F(BonusTest, EachKindShowsItsPictureAndStartsInactive) {
    const struct {
        BonusType type;
        const char* picture;
    } cases[] = {
        {BonusType::Grenade, "bonus-grenade.png"}, {BonusType::Helmet, "bonus-helmet.png"},
        {BonusType::Shovel, "bonus-shovel.png"},   {BonusType::Tank, "bonus-tank.png"},
        {BonusType::Timer, "bonus-timer.png"},     {BonusType::Ship, "bonus-ship.png"},
        {BonusType::Money500, "bonus-500.png"},    {BonusType::Money1000, "bonus-1000.png"},
        {BonusType::Money2000, "bonus-2000.png"},  {BonusType::Money3000, "bonus-3000.png"},
        {BonusType::Small, "bonus-small.png"},
    };
    // A kind added to the enum without a row here stops the build instead of going untested.
    static_assert(sizeof cases / sizeof cases[0] == Bonus::kKindCount, "every kind");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture);
        engine::RefPtr<Bonus> bonus(Bonus::create(c.type));
        ASSERT_TRUE(bonus);
        EXPECT_EQ(bonus->getType(), c.type);
        EXPECT_FALSE(bonus->getActive());
        EXPECT_TRUE(shows(*bonus, c.picture));
    }
}

TEST_F(BonusTest, AKindWithoutItsPictureStillCarriesItsKind) {
    // Taken out of the cache before the pickup is made, so create finds no frame. The fixture's
    // SetUp caches the pictures afresh for the next test.
    engine::SpriteFrameCache::getInstance()->removeSpriteFrameByName("bonus-ship.png");
    engine::RefPtr<Bonus> bonus(Bonus::create(BonusType::Ship));
    ASSERT_TRUE(bonus);
    EXPECT_EQ(bonus->getType(), BonusType::Ship);
}

// Visibility sampled in the middle of each 0.2 s period.
TEST_F(BonusTest, FlashingTogglesEveryFifthOfASecondUntilTheNextTickAfterRetiring) {
    engine::RefPtr<Bonus> bonus(onStage(Bonus::create(BonusType::Helmet)));
    bonus->setActive(true);
    bonus->flash();
    director_->stepFrame(0.f);                // the action's first step is in the next frame
    const auto period = [&] { frames(12); };  // 0.2 s
    std::vector<bool> seen;
    // Six frames are 0.1 s, half a period. The samples then fall at 0.1, 0.3, 0.5 and 0.7 s, well
    // away from the toggles at 0.2, 0.4 and 0.6 s, so a rounding error of one frame cannot change
    // them.
    frames(6);
    for (int i = 0; i < 4; ++i) {
        // The first sample is taken where the half period ended; only the later ones wait a full
        // period.
        if (i > 0) {
            period();
        }
        seen.push_back(bonus->isVisible());
    }
    EXPECT_EQ(seen, (std::vector<bool>{true, false, true, false}));

    bonus->setActive(false);  // retired while hidden
    // From 0.7 to 0.9 s, across the tick due at 0.8 s. Had that tick still toggled, the pickup
    // would be visible now.
    period();
    EXPECT_FALSE(bonus->isVisible());
    EXPECT_EQ(bonus->getNumberOfRunningActions(), 0u);
    // Another second, time for five more toggles if anything were still running.
    frames(60);
    EXPECT_FALSE(bonus->isVisible());
}

TEST_F(BonusTest, ARetiredPickupKeepsItsVisibilityAndOtherActionsStopToo) {
    engine::RefPtr<Bonus> bonus(onStage(Bonus::create(BonusType::Tank)));
    bonus->setActive(true);
    bonus->flash();
    // Far longer than the test, so it cannot end by itself. If the tick stopped only the flash,
    // this action would remain and the final count would be 1.
    bonus->runAction(engine::DelayTime::create(100.f));
    director_->stepFrame(0.f);
    // 18 frames are 0.3 s, past the toggle at 0.2 s and short of the one at 0.4 s.
    frames(18);  // one toggle: hidden
    EXPECT_FALSE(bonus->isVisible());
    frames(12);  // shown again
    bonus->setActive(false);
    // The clock goes from 0.5 to 0.7 s, and the tick at 0.6 s finds the pickup retired while it is
    // shown, the opposite case to the test above.
    frames(12);
    EXPECT_TRUE(bonus->isVisible());
    EXPECT_EQ(bonus->getNumberOfRunningActions(), 0u);
}

// The level drops a retired pickup from the map in its step: the map may hold the last
// reference while the flash tick that stops everything is the one running.
TEST_F(BonusTest, APickupRemovedFromTheMapWhileFlashingIsFreedSafely) {
    engine::RefPtr<engine::Node> map(onStage(engine::Node::create()));
    // A raw pointer on purpose: a RefPtr here would keep the pickup alive and the map would no
    // longer hold the last reference.
    Bonus* bonus = Bonus::create(BonusType::Timer);
    bonus->setActive(true);
    map->addChild(bonus);
    // As the level's step would, from an action of the map in the same pass.
    map->runAction(
        engine::Sequence::create(engine::DelayTime::create(0.4f), engine::CallFunc::create([bonus] {
                                     // Retired first and removed second, because the removal may
                                     // free the pickup and the pointer cannot be used after it.
                                     // The 0.4 s delay matches the second flash tick.
                                     bonus->setActive(false);
                                     bonus->removeFromParent();
                                 })));
    bonus->flash();
    // 40 frames are about 0.67 s, past the removal at 0.4 s and past the tick that would have come
    // at 0.6 s.
    frames(40);
    // Only the map is examined, since the pickup may no longer exist.
    EXPECT_EQ(map->getChildrenCount(), 0u);
}

TEST_F(BonusTest, TheRecordRoundTrips) {
    engine::RefPtr<Bonus> written(Bonus::create(BonusType::Money2000));
    written->setActive(true);
    // Both numbers are exact in binary floating point, so they can be compared with the parsed
    // record without a tolerance.
    written->setPosition(128.f, 408.5f);
    const Json record = written->save();
    EXPECT_EQ(record, Json::parse(R"({"active":true,"type":8,"x":128.0,"y":408.5})"));

    // Starts as another kind, so the type and the picture must both come from the record.
    engine::RefPtr<Bonus> read(Bonus::create(BonusType::Grenade));
    ASSERT_TRUE(read->load(record));
    EXPECT_EQ(read->getType(), BonusType::Money2000);
    EXPECT_TRUE(read->getActive());
    EXPECT_EQ(read->getPosition(), engine::Vec2(128.f, 408.5f));
    EXPECT_TRUE(shows(*read, "bonus-2000.png"));
    EXPECT_EQ(read->save(), record);

    // Loads over an object that already holds a record, with whole numbers for x and y and with
    // 10, the highest kind.
    ASSERT_TRUE(read->load(Json::parse(R"({"active":false,"type":10,"x":8,"y":16})")));
    EXPECT_FALSE(read->getActive());
    EXPECT_TRUE(shows(*read, "bonus-small.png"));
}

// A partner's record is checked whole before anything changes.
TEST_F(BonusTest, ARecordThatDoesNotFitIsRefusedAndChangesNothing) {
    // Kinds run from 0 to 10, so -1 and 11 lie just outside. 4294967299 is 2^32 + 3 and would
    // become the valid kind 3 if cut to 32 bits; 2^64 less one would read as -1 in a signed 64-bit
    // integer; 2.5 would become 2 if truncated.
    const struct {
        const char* name;
        const char* text;
    } cases[] = {
        {"not an object", R"([1, 2, 3])"},
        {"null", R"(null)"},
        {"no type", R"({"x": 8, "y": 8, "active": true})"},
        {"no x", R"({"type": 1, "y": 8, "active": true})"},
        {"no y", R"({"type": 1, "x": 8, "active": true})"},
        {"no active", R"({"type": 1, "x": 8, "y": 8})"},
        {"type below the kinds", R"({"type": -1, "x": 8, "y": 8, "active": true})"},
        {"type above the kinds", R"({"type": 11, "x": 8, "y": 8, "active": true})"},
        {"type that wraps into a kind", R"({"type": 4294967299, "x": 8, "y": 8, "active": true})"},
        {"type of 2^64 less one", R"({"type": 18446744073709551615, "x": 8, "y": 8, "active": true})"},
        {"type not whole", R"({"type": 2.5, "x": 8, "y": 8, "active": true})"},
        {"type a text", R"({"type": "2", "x": 8, "y": 8, "active": true})"},
        {"x a text", R"({"type": 2, "x": "8", "y": 8, "active": true})"},
        {"y null", R"({"type": 2, "x": 8, "y": null, "active": true})"},
        {"active a number", R"({"type": 2, "x": 8, "y": 8, "active": 1})"},
        {"active a text", R"({"type": 2, "x": 8, "y": 8, "active": "true"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::RefPtr<Bonus> bonus(Bonus::create(BonusType::Shovel));
        // Differs from the 8 that the records use for x and y. Several records carry type 2, the
        // shovel's own number, so there a partly applied load would show only in the position.
        bonus->setPosition(40.f, 48.f);
        bonus->setActive(true);
        const Json before = bonus->save();
        // With exceptions off, a malformed text gives a discarded value instead of a throw. The
        // check below then makes sure that load refuses a well-formed record and not a typing slip
        // in the table.
        const Json record = Json::parse(c.text, nullptr, false);
        ASSERT_FALSE(record.is_discarded());
        EXPECT_FALSE(bonus->load(record));
        EXPECT_EQ(bonus->save(), before);
        // The picture is not part of the record, so comparing the saved states would miss a change
        // of frame.
        EXPECT_TRUE(shows(*bonus, "bonus-shovel.png"));
    }
}

}  // namespace
}  // namespace fortara_test
