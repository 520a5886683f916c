// The online game settings: defaults, the room-first update, the wire form, the copies and
// what a partner's object that is not one does.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>
#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "OnlineTestSupport.h"
#include "online/GameInfo.h"
#include "sfs2x/data/SFSObject.h"

namespace fortara_test {
namespace {

using fortara::Difficulty;
using fortara::GameInfo;
using fortara::GameMode;
using ObjectPtr = boost::shared_ptr<Sfs2X::ISFSObject>;

// The four settings as plain integers, mode first. GameInfo::update takes the room first, so the
// two orders must not be mixed up when adding cases.
struct Values {
    std::int32_t mode, room, level, difficulty;
};

Values valuesOf(const GameInfo& info) {
    return {static_cast<std::int32_t>(info.mode), info.roomId, info.level,
            static_cast<std::int32_t>(info.difficulty)};
}

// Non-fatal checks, so one run reports each field that differs.
void expectValues(const GameInfo& info, const Values& expected) {
    const Values actual = valuesOf(info);
    EXPECT_EQ(actual.mode, expected.mode);
    EXPECT_EQ(actual.room, expected.room);
    EXPECT_EQ(actual.level, expected.level);
    EXPECT_EQ(actual.difficulty, expected.difficulty);
}

// Turns the mode-first order of Values into the room-first order of update. The casts let a case
// carry raw numbers for the two enums.
GameInfo make(const Values& v) {
    GameInfo info;
    info.update(v.room, static_cast<GameMode>(v.mode), v.level, static_cast<Difficulty>(v.difficulty));
    return info;
}

TEST(GameInfoTest, DefaultsAndTheRoomFirstUpdate) {
    expectValues(GameInfo(), {1, 1, 1, 0});
    GameInfo info;
    // Four different values, so swapped arguments would show. The expected {4, 7, 12, 2} also pins
    // PvP to 4 and Hard to 2, the numbers that go over the wire.
    info.update(7, GameMode::PvP, 12, Difficulty::Hard);
    expectValues(info, {4, 7, 12, 2});
}

TEST(GameInfoTest, WireFormKeepsTheFourValuesInItsKeyOrder) {
    // The second case has four distinct values and so reveals swapped keys, which the defaults in
    // the first could not, having three equal ones. The others carry the limits of a 32-bit room
    // id and a negative level, which must pass unchanged because no range is enforced.
    const Values cases[] = {
        {1, 1, 1, 0},
        {4, 7, 1003, 2},
        {3, 2147483647, 250, 1},
        {0, INT32_MIN, -1, 0},
    };
    for (const Values& v : cases) {
        SCOPED_TRACE(testing::Message() << "room " << v.room << " stage " << v.level);
        const ObjectPtr received = throughTheWire(make(v).toSFSObject());
        ASSERT_TRUE(received);
        // Comparing vectors checks the order as well as the names: the room key comes first, then
        // mode, level and difficulty.
        EXPECT_EQ(received->GetKeys(), (std::vector<std::string>{"key_room_id", "k_mode", "k_m_i", "k_m_d"}));
        for (const std::string& key : received->GetKeys()) {
            EXPECT_EQ(received->GetType(key), Sfs2X::SFSDataType::Int) << key;
        }

        const std::shared_ptr<GameInfo> made = GameInfo::newFromSFSObject(received);
        ASSERT_TRUE(made);
        expectValues(*made, v);

        // The second way to read an object: it overwrites an existing record, here one with
        // defaults, and must agree with the factory above.
        GameInfo cloned;
        cloned.clone(received);
        expectValues(cloned, v);
    }
}

TEST(GameInfoTest, CopiesFromEitherPointerAndIgnoresAnEmptyOne) {
    const Values source = {3, 9, 44, 1};
    GameInfo fromStd;
    fromStd.clone(std::make_shared<GameInfo>(make(source)));
    expectValues(fromStd, source);

    GameInfo fromBoost;
    fromBoost.clone(boost::make_shared<GameInfo>(make(source)));
    expectValues(fromBoost, source);

    // Starts from values that all differ from the defaults {1, 1, 1, 0}, so an empty source that
    // reset the record would be caught.
    GameInfo kept = make(source);
    const auto warnings = warningsOf([&] {
        kept.clone(std::shared_ptr<GameInfo>());
        kept.clone(boost::shared_ptr<GameInfo>());
        kept.clone(ObjectPtr());
        // An object without a single key counts as empty and is ignored silently. One that lacks
        // just some of its keys is refused with a warning, as the next test shows.
        kept.clone(ObjectPtr(Sfs2X::SFSObject::NewInstance()));
        EXPECT_FALSE(GameInfo::newFromSFSObject(ObjectPtr()));
        EXPECT_FALSE(GameInfo::newFromSFSObject(Sfs2X::SFSObject::NewInstance()));
    });
    EXPECT_TRUE(warnings.empty());
    expectValues(kept, source);
}

TEST(GameInfoTest, ObjectsThatAreNoRecordAreRefusedWholeWithOneWarningNamingTheKey) {
    const char* const keys[] = {"key_room_id", "k_mode", "k_m_i", "k_m_d"};
    // Each key in turn is left out, or holds a type that is not Int.
    const std::pair<const char*, std::function<void(Sfs2X::ISFSObject&, const char*)>> faults[] = {
        {"missing", [](Sfs2X::ISFSObject&, const char*) {}},
        {"a Long", [](Sfs2X::ISFSObject& o, const char* key) { o.PutLong(key, 4); }},
        {"a UtfString", [](Sfs2X::ISFSObject& o, const char* key) { o.PutUtfString(key, "4"); }},
        {"a Bool", [](Sfs2X::ISFSObject& o, const char* key) { o.PutBool(key, true); }},
        {"a Null", [](Sfs2X::ISFSObject& o, const char* key) { o.PutNull(key); }},
    };
    const Values kept = {3, 9, 44, 1};
    for (const char* faulty : keys) {
        for (const auto& fault : faults) {
            SCOPED_TRACE(testing::Message() << faulty << " " << fault.first);
            const ObjectPtr object = Sfs2X::SFSObject::NewInstance();
            for (const char* key : keys) {
                // Comparing pointers is enough, since both come from the same keys array.
                if (key == faulty) {
                    fault.second(*object, key);
                } else {
                    // The three sound keys hold 4, a number that none of the kept values {3, 9,
                    // 44, 1} has, so even a partly applied copy would change the record visibly.
                    object->PutInt(key, 4);
                }
            }

            std::shared_ptr<GameInfo> made;
            // Warnings are gathered separately for the factory and for clone, so each must give
            // exactly one by itself.
            const auto madeWarnings = warningsOf([&] { made = GameInfo::newFromSFSObject(object); });
            EXPECT_FALSE(made);

            GameInfo info = make(kept);
            const auto cloneWarnings = warningsOf([&] { info.clone(object); });
            expectValues(info, kept);

            for (const auto* warnings : {&madeWarnings, &cloneWarnings}) {
                // Fatal, because front() on the next line needs a non-empty list.
                ASSERT_EQ(warnings->size(), 1u);
                EXPECT_NE(warnings->front().text.find(std::string("\"") + faulty + "\""), std::string::npos)
                    << warnings->front().text;
            }
        }
    }
}

}  // namespace
}  // namespace fortara_test
