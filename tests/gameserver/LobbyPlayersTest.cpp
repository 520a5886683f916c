/*
 * Checks three lobby services through real connections to a server: the player list, the
 * availability state and the daily gift. Players log in first, requests then go out as extension
 * commands, and the answers are compared with the expected rows or fields. The gift tests move the
 * fixture's clock by hand, so a day passes without waiting, and two of them restart the server on
 * one state file to see what outlives it. Order matters throughout: a log-out has to be seen by
 * the server before the next log-in, and the lobby extension is installed again after each
 * restart.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "LobbyFixture.h"
#include "gameserver/zone/Identity.h"

namespace gameserver::testing {
namespace {

using LobbyPlayersTest = LobbyTest;

// Flattens each listed player to "uid|name|state", for example "guest-Anna|Guest Anna|2", so that
// whole lists compare with one equality and print readably. An answer without the array is
// recorded as a failure here and gives an empty list, which keeps it apart from a valid empty
// answer.
std::vector<std::string> listed(const Object& answer) {
    std::vector<std::string> rows;
    const auto list = answer ? answer->GetSFSArray("k_u_i") : nullptr;
    if (!list) {
        ADD_FAILURE() << "no \"k_u_i\" array";
        return rows;
    }
    for (std::size_t i = 0; i < list->Size(); ++i) {
        const auto item = list->GetSFSObject(i);
        rows.push_back(item->GetUtfString("key_user_uid") + "|" + item->GetUtfString("key_user_name") + "|" +
                       std::to_string(item->GetInt("key_user_state")));
    }
    return rows;
}

TEST_F(LobbyPlayersTest, ThePlayerListHoldsEveryoneButTheAskerInLogInOrderFilteredByName) {
    Player early = player("early");
    Player asker = player("asker");
    Player anna = player("Anna");
    early.peer->close();
    // The id of early is free once the server has dropped it. Without the wait the next player
    // could get id 4 instead of a reused one.
    ASSERT_TRUE(eventually([&] { return server_->users().size() == 2; }));
    // Takes the lowest free id, the one early had, but logged in last.
    Player annika = player("ANNIKA");
    // Makes sure that id order and log-in order really differ here; otherwise a list sorted by id
    // would pass too.
    ASSERT_LT(annika.id, anna.id);
    auto busy = object();
    busy->PutInt("k_v", 2);
    send(anna, "cmd_u_s", busy);
    auto offline = object();
    offline->PutInt("k_v", 0);
    send(annika, "cmd_u_s", offline);
    // The states are set over two connections and the list is asked for over a third, so both are
    // drained before the first list request goes out.
    drain(anna);
    drain(annika);

    // Anna logged in before ANNIKA and comes first although her id is higher. The last fields are
    // the states sent above, so a player with state 0 is still listed.
    const std::vector<std::string> both = {"guest-Anna|Guest Anna|2", "guest-ANNIKA|Guest ANNIKA|0"};
    const auto byName = [](const char* text) {
        auto params = object();
        params->PutUtfString("key_user_name", text);
        return params;
    };
    auto null = object();
    null->PutNull("key_user_name");
    auto notText = object();
    notText->PutInt("key_user_name", 5);
    // A filter that is missing, Null, not a text or empty lets everyone through. Otherwise it
    // matches any part of the name in any letter case: "aNn" finds both, "nik" finds ANNIKA alone.
    // "asker" matches just the asker, who is left out, so the list is empty.
    const struct {
        const char* label;
        Object params;
        std::vector<std::string> rows;
    } cases[] = {
        {"Null", null, both},
        {"no key", object(), both},
        {"not a text", notText, both},
        {"empty text", byName(""), both},
        {"any case", byName("aNn"), both},
        {"part of one name", byName("nik"), {"guest-ANNIKA|Guest ANNIKA|0"}},
        {"the asker's own name", byName("asker"), {}},
        {"nobody", byName("zed"), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        send(asker, "cmd_u_idle", c.params);
        EXPECT_EQ(listed(expect(asker, "cmd_u_idle")), c.rows);
    }
}

// The cases share one player, so their order counts: a refused value has to leave the state of the
// case before. After 0, the value 3 still shows 0; after 1, the text "2" still shows 1.
TEST_F(LobbyPlayersTest, AvailabilityTakesOnlyTheStatesZeroToTwo) {
    Player p = player("p");
    const struct {
        const char* label;
        bool isInt;
        std::int32_t value;
        std::int32_t expected;
    } cases[] = {
        {"in a match", true, 2, 2}, {"offline", true, 0, 0}, {"above 2", true, 3, 0},
        {"below 0", true, -1, 0},   {"idle", true, 1, 1},    {"not an Int", false, 2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto params = object();
        if (c.isInt) {
            params->PutInt("k_v", c.value);
        } else {
            params->PutUtfString("k_v", "2");
        }
        send(p, "cmd_u_s", params);
        // No case gets an answer, accepted or not, so the result is read from the server's own
        // record of the user.
        EXPECT_TRUE(drain(p).empty());
        EXPECT_EQ(server_->user(p.id)->state, c.expected);
    }
}

class DailyGiftTest : public LobbyTest {
protected:
    // Sends one daily-gift request and returns the parameters of its answer. It suits actions that
    // are answered; the unknown action below is sent by hand because no reply comes.
    Object ask(Player& p, const char* action) {
        auto params = object();
        params->PutUtfString("k_a", action);
        send(p, "c_dg", params);
        return expect(p, "c_dg");
    }
};

// The advances add up: 86399 s after the first claim is still refused, 1 s more makes 86400 and is
// granted. The last step stands at 172799.9, which is cut to 172799; less the gift at 86400 that
// leaves 86399, not enough.
TEST_F(DailyGiftTest, AClaimIsGrantedOnceMoreThan86399SecondsHavePassedByTheServerClock) {
    Player p = player("gifted");
    const std::int32_t start = static_cast<std::int32_t>(clock_->wallSeconds());
    const struct {
        const char* label;
        double advance;  // seconds the clock moves before the request
        const char* action;
        bool success;
        std::int32_t now;  // "k_s_t" relative to start
        // A refused claim must leave this value as it was, so it moves in the two granted steps
        // alone.
        std::int32_t last;  // "k_lt" relative to start; -1 for 0 (never)
    } steps[] = {
        {"state before any gift", 0.0, "c_dg_i", true, 0, -1},
        {"first claim", 0.0, "c_dg_g_r", true, 0, 0},
        {"claim again at once", 0.0, "c_dg_g_r", false, 0, 0},
        {"86399 s later", 86399.0, "c_dg_g_r", false, 86399, 0},
        {"state is always granted", 0.0, "c_dg_i", true, 86399, 0},
        {"86400 s later", 1.0, "c_dg_g_r", true, 86400, 86400},
        {"a fraction of a second is not a second", 86399.9, "c_dg_g_r", false, 172799, 86400},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.label);
        clock_->advance(s.advance);
        const Object answer = ask(p, s.action);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->GetUtfString("k_a"), s.action);
        EXPECT_EQ(answer->GetBool("key_is_success"), s.success);
        EXPECT_EQ(answer->GetInt("k_s_t"), start + s.now);
        EXPECT_EQ(answer->GetInt("k_lt"), s.last < 0 ? 0 : start + s.last);
        // The type is checked in the first step as well, so the field has to be there as an Int
        // even before any gift.
        EXPECT_EQ(answer->GetType("k_lt"), Sfs2X::SFSDataType::Int);
    }

    // A wall clock set back grants nothing; the same uid after a new log-in keeps its time.
    clock_->setWallSeconds(start - 1000.0);
    EXPECT_FALSE(ask(p, "c_dg_g_r")->GetBool("key_is_success"));
    p.peer->close();
    // With the first session gone, the next log-in is a plain new one and not a takeover of a live
    // session, so the kept gift time must belong to the uid.
    ASSERT_TRUE(eventually([&] { return server_->users().empty(); }));
    Player again = player("gifted");
    EXPECT_EQ(ask(again, "c_dg_i")->GetInt("k_lt"), start + 86400);
    // An unknown action is not answered.
    auto unknown = object();
    unknown->PutUtfString("k_a", "c_dg_x");
    send(again, "c_dg", unknown);
    EXPECT_TRUE(drain(again).empty());
}

// Returns the file's raw bytes, to compare them with what was written. A file that cannot be
// opened gives an empty text.
std::string readAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(DailyGiftTest, TheStateFileKeepsGiftTimesAcrossARestartAndABadOneIsRefusedUntouched) {
    // The process id keeps runs that share the temporary directory apart, and the remove clears
    // what an earlier process with the same id may have left.
    const std::string path = ::testing::TempDir() + "lobby-gifts-" + std::to_string(getpid()) + ".json";
    std::remove(path.c_str());
    server_.reset();
    startServer(/*quiet=*/true);
    ASSERT_TRUE(LobbyExtension::install(*server_, {path}));
    // The clock is not advanced before the claim, so this is also the second that the gift has to
    // be stored with.
    const std::int32_t granted = static_cast<std::int32_t>(clock_->wallSeconds());
    {
        // The inner scope ends the player's connection before the server under it is taken down.
        Player p = player("kept");
        ASSERT_TRUE(ask(p, "c_dg_g_r")->GetBool("key_is_success"));
    }
    server_.reset();
    startServer(/*quiet=*/true);
    ASSERT_TRUE(LobbyExtension::install(*server_, {path}));
    Player p = player("kept");
    EXPECT_EQ(ask(p, "c_dg_i")->GetInt("k_lt"), granted);
    EXPECT_FALSE(ask(p, "c_dg_g_r")->GetBool("key_is_success"));

    // Three ways to be bad: a text where a time belongs, an array in place of the object, and JSON
    // that breaks off.
    for (const char* broken : {"{\"last_gift\": {\"guest-kept\": \"soon\"}}", "[1, 2]", "{\"last_gift\": "}) {
        SCOPED_TRACE(broken);
        std::ofstream(path, std::ios::trunc) << broken;
        GameServer other;
        std::string error;
        EXPECT_FALSE(LobbyExtension::install(other, {path}, &error));
        // The message has to name the file so that it can be found, but must not repeat the uid
        // that stands in it.
        EXPECT_NE(error.find(path), std::string::npos) << error;
        EXPECT_EQ(error.find("guest-kept"), std::string::npos) << error;
        EXPECT_EQ(readAll(path), broken);
    }
}

TEST_F(DailyGiftTest, FreshGuestsOfTwoRunsOnOneStateFileAreTwoPeopleWithTheirOwnGifts) {
    const std::string path = ::testing::TempDir() + "lobby-fresh-" + std::to_string(getpid()) + ".json";
    std::remove(path.c_str());
    std::vector<std::string> uids;
    // The state file is all that the two runs share. Were a fresh uid a plain count within the
    // run, both first guests would get the same one and the second would find its gift already
    // taken.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        server_.reset();
        startServer(/*quiet=*/true);
        ASSERT_TRUE(LobbyExtension::install(*server_, {path}));
        Player fresh;
        fresh.peer = guest(fresh.id);
        uids.push_back(server_->user(fresh.id)->uid);
        // The first guest of each run: the second must not inherit the first one's gift.
        EXPECT_EQ(ask(fresh, "c_dg_i")->GetInt("k_lt"), 0);
        EXPECT_TRUE(ask(fresh, "c_dg_g_r")->GetBool("key_is_success"));
    }
    EXPECT_NE(uids[0], uids[1]);
    EXPECT_EQ(readAll(path).find(uids[0]), std::string::npos) << "a uid that never comes back is kept";
}

TEST_F(LobbyPlayersTest, APlayerListLargerThanOneFrameStillAnswersWithThePlayersThatFit) {
    // The longest uids and names: about 225 bytes a row, so 4,700 players pass one frame.
    constexpr int kPlayers = 4800;
    for (int i = 0; i < kPlayers; ++i) {
        // Starting at 100000 gives each number six digits, so after padding all uids and all names
        // are distinct and exactly as long as the limits allow.
        const std::string number = std::to_string(100000 + i);
        accounts_["tok-" + number] = {std::string(Identity::kMaxSocialUidLength - number.size(), '9') + number,
                                      std::string(Identity::kMaxNameBytes - number.size(), 'n') + number};
    }
    std::vector<std::unique_ptr<RawPeer>> peers;
    std::vector<std::string> uids;
    for (int i = 0; i < kPlayers; ++i) {
        // The peers are kept in the vector because a closed connection would take its player off
        // the list.
        peers.push_back(connect());
        const auto answer = peers.back()->loginFacebook("tok-" + std::to_string(100000 + i));
        ASSERT_TRUE(answer) << "player " << i;
        uids.push_back(answer->data->GetUtfString("key_user_uid"));
    }
    Player asker;
    // The asker is the player who logged in first, so uids[0] is the one uid that must be missing.
    asker.peer = std::move(peers.front());
    send(asker, "cmd_u_idle");
    // A list of thousands takes a while on a busy machine with the sanitizers.
    const auto reply = asker.peer->receiveAs<P::ExtensionResponseMessage>(std::chrono::seconds(60));
    ASSERT_TRUE(reply && reply->command == "cmd_u_idle");
    const Object answer = reply->params;
    const std::vector<std::string> rows = listed(answer);
    // Without a frame limit 4799 rows would come back. The upper bound shows that the list was
    // cut, the lower one that it was cut near the limit and not dropped or shortened at random.
    ASSERT_GT(rows.size(), 4000u);
    EXPECT_LT(rows.size(), static_cast<std::size_t>(kPlayers - 1));
    // The first by log-in order, the asker left out.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Row 0 belongs to uids[1], row 1 to uids[2] and so on. A gap or a swap would show that
        // rows were left out from somewhere other than the end.
        ASSERT_EQ(rows[i].substr(0, rows[i].find('|')), uids[i + 1]) << "row " << i;
    }
}

}  // namespace
}  // namespace gameserver::testing
