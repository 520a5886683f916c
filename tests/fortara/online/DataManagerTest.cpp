// The online data store: what it starts with, the social id it takes at construction, the
// shared records, the server clock on the manual clock, and the derived answers.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "OnlineTestSupport.h"
#include "engine/base/Clock.h"
#include "fixtures/qv/FakePlatformBridge.h"
#include "managers/FacebookManager.h"
#include "online/DataManager.h"

namespace fortara_test {
namespace {

using fortara::DataManager;
using fortara::FacebookManager;
using fortara::GameMode;
using fortara::UserState;
using List = std::vector<std::int32_t>;

// The social id "4242" sits inside this JSON as a string, so the logged-in case below passes only
// if the id is read out of the token text.
constexpr const char* kToken = R"({"applicationId":"777","token":"tok","userId":"4242"})";

class DataManagerTest : public ::testing::Test {
public:
    // Installs the fixture's own clock before the test body runs, so time in the tests moves only
    // when a test moves it.
    void SetUp() override { engine::Clock::install(&clock_); }
    // Runs before the fixture's members are destroyed, so the installed pointer never outlives
    // clock_.
    void TearDown() override { engine::Clock::install(nullptr); }

protected:
    // Members are destroyed in reverse order, so social_ goes before the fake bridge it is
    // declared after. Keep that order when adding members.
    engine::ManualClock clock_;
    qv_test::FakePlatformBridge fake_;
    // The fixture never initialises this manager, so stores built on it start with an empty id of
    // their own, as the third case of the social id test shows.
    FacebookManager social_;
};

TEST_F(DataManagerTest, StartsAsTheTableSays) {
    const DataManager store(social_);
    EXPECT_EQ(store.gameStateText, "");
    EXPECT_TRUE(store.getEnemiesType().empty());
    EXPECT_TRUE(store.getEnemiesCount().empty());
    EXPECT_TRUE(store.getEnemiesLeft().empty());
    EXPECT_EQ(store.getUserState(), UserState::Idle);
    EXPECT_FALSE(store.getResetLive());
    EXPECT_FALSE(store.getShouldResume());
    EXPECT_EQ(store.getTimeOpenGame(), 0);
    EXPECT_FALSE(store.master);
    EXPECT_FALSE(store.hasDailyGiftInfo);
    EXPECT_EQ(store.lastGiftTime, 0);
    EXPECT_EQ(store.getServerTime(), 0);
    EXPECT_FALSE(store.isModeOnline());
    for (const auto& user : {store.getMyInfo(), store.getFriendInfo()}) {
        ASSERT_TRUE(user);
        EXPECT_EQ(user->name, "");
        EXPECT_EQ(user->id, "");
    }
    ASSERT_TRUE(store.getGameInfo());
    EXPECT_EQ(store.getGameInfo()->mode, GameMode::Campaign);
    // Compares pointers: both records start with equal contents, but they must be two objects, or
    // a name written to one would show up in the other.
    EXPECT_NE(store.getMyInfo(), store.getFriendInfo());
    // Only the identity of the shared instance is checked. The tests build local stores instead,
    // so no state carries over from one test to the next.
    EXPECT_EQ(&DataManager::getInstance(), &DataManager::getInstance());
}

TEST_F(DataManagerTest, MyIdIsTheSocialUserIdWhenLoggedInAtConstruction) {
    struct Case {
        const char* what;
        bool initialized;
        const char* loggedIn;
        const char* id;
    };
    const Case cases[] = {
        {"logged in", true, "true", "4242"},
        {"logged out", true, "false", ""},
        {"manager not yet initialised", false, "true", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new manager for each case, since one initialised in the first case would spoil the
        // "not yet initialised" case.
        FacebookManager social;
        if (c.initialized) {
            social.initialize();
        }
        // Both answers must be in place before the store is built, because the id is taken in its
        // constructor. The log-in answer also has to be set anew each time, as the end of the
        // previous pass left it at "true".
        fake_.answer("Facebook_isLoggedIn", c.loggedIn);
        fake_.answer("Facebook_getAccessToken", kToken);
        android::ScopedLogCapture log(false);
        const DataManager store(social);
        EXPECT_EQ(store.getMyInfo()->id, c.id);
        EXPECT_EQ(store.getMyInfo()->name, "");
        EXPECT_EQ(store.getFriendInfo()->id, "") << "only my record takes the social id";
        // Being logged out or not yet initialised is an ordinary start, so neither may log an
        // error.
        EXPECT_TRUE(log.entries(ANDROID_LOG_ERROR).empty());

        // Taken once: a later log-in does not reach the record by itself.
        fake_.answer("Facebook_isLoggedIn", "true");
        // The logged-out case carries the weight here: the bridge now answers "true", yet the id
        // must still be empty.
        EXPECT_EQ(store.getMyInfo()->id, c.id);
    }
}

TEST_F(DataManagerTest, SharedRecordsAreChangedInPlaceForEveryHolder) {
    DataManager store(social_);
    const auto gameInfo = store.getGameInfo();
    const auto myInfo = store.getMyInfo();
    gameInfo->mode = GameMode::PvP;
    myInfo->name = "Ann";
    // Copies into the existing friend record rather than putting a new one in its place.
    store.getFriendInfo()->clone(std::make_shared<fortara::UserInfo>("Bob", "7"));

    // Pointer equality shows that the store still holds the same objects, so the handles taken at
    // the top remain valid for reading and writing.
    EXPECT_EQ(store.getGameInfo(), gameInfo);
    EXPECT_EQ(store.getMyInfo(), myInfo);
    EXPECT_TRUE(store.isModeOnline());
    EXPECT_EQ(store.getMyInfo()->name, "Ann");
    EXPECT_EQ(store.getFriendInfo()->name, "Bob");
}

TEST_F(DataManagerTest, ServerClockRunsOnTheDevicesWholeSeconds) {
    DataManager store(social_);
    EXPECT_EQ(store.getServerTime(), 0) << "before any answer";
    // Device time alone does not start the server clock: without a first server time the answer
    // stays 0, not 30.
    clock_.advance(30);
    EXPECT_EQ(store.getServerTime(), 0);

    store.setServerTime(1000);
    EXPECT_EQ(store.getServerTime(), 1000) << "at once";
    clock_.advance(5);
    EXPECT_EQ(store.getServerTime(), 1005) << "five device seconds later";
    clock_.advance(0.5);
    EXPECT_EQ(store.getServerTime(), 1005) << "half a second is no whole second";

    // Whole seconds of the wall clock, not elapsed time rounded: arriving a microsecond before
    // a second turns, the clock ticks a microsecond later.
    clock_.setWallClockMicros(1'700'000'000'999'999);
    // The device is in whole second 1'700'000'000 here and in 1'700'000'001 after the next step.
    // The difference of those whole seconds is 1, so 2000 becomes 2001 although a single
    // microsecond has passed.
    store.setServerTime(2000);
    clock_.setWallClockMicros(1'700'000'001'000'000);
    EXPECT_EQ(store.getServerTime(), 2001);

    // Widened 32-bit server times may be negative.
    store.setServerTime(-5);
    // A negative time is returned as it was given, neither clamped to 0 nor taken for "no answer
    // yet".
    EXPECT_EQ(store.getServerTime(), -5);
}

TEST_F(DataManagerTest, OnlineModesAreCompanionAndPvP) {
    DataManager store(social_);
    const std::pair<GameMode, bool> cases[] = {
        {GameMode::None, false},     {GameMode::Campaign, false}, {GameMode::InstantApp, false},
        {GameMode::Companion, true}, {GameMode::PvP, true},
    };
    for (const auto& c : cases) {
        // The mode is changed through the shared record on one store, so the answer has to follow
        // the current mode each time rather than one remembered earlier.
        store.getGameInfo()->mode = c.first;
        EXPECT_EQ(store.isModeOnline(), c.second) << static_cast<int>(c.first);
    }
}

TEST_F(DataManagerTest, InviteAndInvitedNamesFollowTheMasterFlag) {
    DataManager store(social_);
    store.getMyInfo()->name = "me";
    store.getFriendInfo()->name = "partner";
    const struct {
        bool master;
        const char* invite;
        const char* invited;
    } cases[] = {
        {true, "me", "partner"},
        {false, "partner", "me"},
    };
    for (const auto& c : cases) {
        // The names stay as they are and only the flag flips, so the two answers must swap: with
        // master true the inviter is "me", with false it is "partner".
        store.master = c.master;
        EXPECT_EQ(store.getInviteName(), c.invite) << c.master;
        EXPECT_EQ(store.getInvitedName(), c.invited) << c.master;
    }
}

TEST_F(DataManagerTest, AnyOneEnemyListMakesTheDataNonEmptyAndClearDataEmptiesOnlyThem) {
    using Setter = std::function<void(DataManager&)>;
    const std::pair<const char*, Setter> cases[] = {
        {"kinds", [](DataManager& s) { s.setEnemiesType({21}); }},
        {"counts", [](DataManager& s) { s.setEnemiesCount({5}); }},
        {"queue",
         [](DataManager& s) {
             s.setEnemiesLeft({21, 22});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        // A fresh store for each case leaves the other two lists empty, which proves that a single
        // filled list is enough to count as data.
        DataManager store(social_);
        EXPECT_TRUE(store.isDataEmpty());
        c.second(store);
        EXPECT_FALSE(store.isDataEmpty());

        // These four are set away from their starting values (false, empty, Idle, false), so a
        // clearData that reset too much would be noticed.
        store.master = true;
        store.gameStateText = "{}";
        store.setUserState(UserState::Online);
        store.setShouldResume(true);
        store.clearData();
        EXPECT_TRUE(store.isDataEmpty());
        EXPECT_TRUE(store.master);
        EXPECT_EQ(store.gameStateText, "{}");
        EXPECT_EQ(store.getUserState(), UserState::Online);
        EXPECT_TRUE(store.getShouldResume());
    }
}

TEST_F(DataManagerTest, EnemyListSettersCopyAndTakeTheStoresOwnListUnchanged) {
    DataManager store(social_);
    List kinds = {21, 22, 23, 24};
    store.setEnemiesType(kinds);
    // Changes the caller's list after the call. The 99 must not appear in the store, which
    // therefore has to hold a copy.
    kinds.push_back(99);
    EXPECT_EQ(store.getEnemiesType(), (List{21, 22, 23, 24}));

    // Hands the store what its own getter returns. If that is a reference to the stored list, a
    // setter that emptied the list before copying would lose the values.
    store.setEnemiesType(store.getEnemiesType());
    EXPECT_EQ(store.getEnemiesType(), (List{21, 22, 23, 24}));
    store.setEnemiesCount({8, 6, 4, 2});
    store.setEnemiesCount(store.getEnemiesCount());
    EXPECT_EQ(store.getEnemiesCount(), (List{8, 6, 4, 2}));
    // The queue is given in descending order, so a setter that sorted it would fail.
    store.setEnemiesLeft({22, 21});
    store.setEnemiesLeft(store.getEnemiesLeft());
    EXPECT_EQ(store.getEnemiesLeft(), (List{22, 21}));
}

}  // namespace
}  // namespace fortara_test
