// The in-match requests: what each one carries (keys, order, types, values) as the client would
// send it, the stamp against the manual clock, the tile-change text, and the send path's guard.
#include <cmath>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "LobbyFixture.h"
#include "online/InMatchRequests.h"

namespace fortara::testing {
namespace {

using Strings = std::vector<std::string>;

// Every entry of the object as "key type value", in key order.
Strings entriesOf(const Sfs2X::ISFSObject& object) {
    // The keys stay in the order GetKeys gives them; nothing is sorted here, so comparing the
    // result with a row's list checks the order as well as the contents.
    Strings entries;
    for (const std::string& key : object.GetKeys()) {
        // The key was just listed by the same object, so the type is dereferenced without a check.
        const Sfs2X::SFSDataType type = *object.GetType(key);
        std::ostringstream line;
        line << key << ' ' << Sfs2X::SFSDataTypeName(type) << ' ';
        switch (type) {
            case Sfs2X::SFSDataType::Bool: line << (object.GetBool(key) ? "true" : "false"); break;
            case Sfs2X::SFSDataType::Int: line << object.GetInt(key); break;
            case Sfs2X::SFSDataType::Long: line << object.GetLong(key); break;
            // The stream's default format drops trailing zeros, so 208.f reads "208" and 2.5f
            // reads "2.5". The floats in the tests are exact in binary, such as 164.5 and 60.25,
            // so no rounding shows up in the expected text.
            case Sfs2X::SFSDataType::Float: line << object.GetFloat(key); break;
            case Sfs2X::SFSDataType::UtfString: line << object.GetUtfString(key); break;
            // A type without a case still yields a line with its key and type name, so an
            // unexpected entry shows up in the comparison instead of vanishing.
            default: line << '?'; break;
        }
        entries.push_back(line.str());
    }
    return entries;
}

// The example record of a brick hit upwards, its keys put out of order on purpose: the text
// must come out sorted whatever order the level filled it in.
nlohmann::json exampleRecord() {
    nlohmann::json record = nlohmann::json::object();
    // A braced list made up of string-and-value pairs turns into a JSON object, so this array
    // holds one object and x1 holds two. The number types matter for the text: the doubles 43.0
    // and 20.0 are written with their ".0", the unsigned 35u as plain 35.
    record["x2"] = nlohmann::json::array({{{"f", 35u}, {"c", 43.0}, {"b", 20.0}}});
    record["x1"] = nlohmann::json::array({{{"d", 0}, {"c", 7.0}, {"b", 20.0}, {"a", "Terrain-1"}},
                                          {{"d", 0}, {"c", 7.0}, {"b", 20.0}, {"a", "Terrain-1-z"}}});
    // An explicit empty array, so that the layer is written as [] and not left out or null.
    record["x0"] = nlohmann::json::array();
    return record;
}
// Two adjacent raw literals that the compiler joins into one string; the comma between "x1" and
// "x2" is the last character of the first. There is no whitespace, and the keys are sorted both in
// the record and inside each tile.
constexpr const char* kExampleText =
    R"({"x0":[],"x1":[{"a":"Terrain-1","b":20.0,"c":7.0,"d":0},{"a":"Terrain-1-z","b":20.0,"c":7.0,"d":0}],)"
    R"("x2":[{"b":20.0,"c":43.0,"f":35}]})";

// Adds a fixed match time to the lobby fixture, plus a way to catch a single request. The stamp in
// a request is the wall clock minus the connector's match start, and stampAt sets both ends, so
// the expected delta_time can be written out as a number.
class InMatchRequestsTest : public SmartfoxLayerTest {
public:
    // The wall clock and the match start set so every stamp reads kStamp.
    static constexpr std::int64_t kStartMs = 1'700'000'000'000;
    // In milliseconds. The expected entries spell it out as "delta_time long 5000", so a change
    // here has to be made in those texts too.
    static constexpr std::int64_t kStamp = 5000;
    // Both arguments are milliseconds while the manual clock takes microseconds, hence the factor
    // of 1000. A start of S and a now of S + 5000 give a stamp of 5000.
    void stampAt(std::int64_t startMs, std::int64_t nowMs) {
        connector()->matchStartTick = startMs;
        clock_.setWallClockMicros(nowMs * 1000);
    }
    std::int64_t wallMs() const { return clock_.wallClockMicros() / 1000; }

    // The one extension request the call sends, as it would leave.
    RecordedRequest onlyRequestOf(const std::function<void()>& call) {
        // The count is checked with EXPECT because ASSERT cannot be used in a function that
        // returns a value. The test therefore goes on after a failure, and the empty case needs
        // its own return: front() on an empty vector is undefined.
        const auto sent = recordedDuring(call);
        EXPECT_EQ(sent.size(), 1u);
        return sent.empty() ? RecordedRequest{} : sent.front();
    }
};

// ---------------------------------------------------------------------------------------------
// what each request carries

TEST_F(InMatchRequestsTest, EachRequestCarriesItsKeysInOrderWithTheirTypes) {
    // Shows up as "key_user_id int 7" in the bonus rows and, being non-zero, as true in the revive
    // refusal.
    connector()->myUserId = 7;
    stampAt(kStartMs, kStartMs + kStamp);
    const auto record = exampleRecord();
    const struct Row {
        const char* command;
        std::function<void()> call;
        Strings entries;
    } rows[] = {
        {"cmd_u_apply_bonus", [&] { lobby_->requestPlayerApplyBonus(BonusType::Shovel, true); },
         {"k_u_b_t int 2", "k_bgs bool true", "key_user_id int 7"}},
        {"cmd_u_apply_bonus", [&] { lobby_->requestPlayerApplyBonus(BonusType::Money2000, false); },
         {"k_u_b_t int 8", "k_bgs bool false", "key_user_id int 7"}},
        {"cmd_bullet_player", [] { InMatchRequests::sendBulletHitPlayer(10003, 7, 1, 2.5f, true); },
         {"delta_time long 5000", "bullet_id int 10003", "player_id int 7", "side int 1", "damage float 2.5",
          "shield bool true"}},
        {"cmd_bullet_tile", [&] { InMatchRequests::sendBulletHitWall(10004, 9, 164.5f, 60.25f, 0, record); },
         {"delta_time long 5000", "bullet_id int 10004", "owner_id int 9", "b_x float 164.5", "b_y float 60.25",
          "side int 0", std::string("changed_tile utf_string ") + kExampleText}},
        {"cmd_bullet_enemy", [] { InMatchRequests::sendBulletHitEnemy(10005, 7, 10012, 0, 3.75f, false); },
         {"delta_time long 5000", "bullet_id int 10005", "bullet_owner_id int 7", "enemy_id int 10012",
          "side int 0", "damage float 3.75", "dead bool false"}},
        {"cmd_bullet_enemy", [] { InMatchRequests::sendBulletHitEnemy(10006, 7, 100, 0, 0.5f, true); },
         {"delta_time long 5000", "bullet_id int 10006", "bullet_owner_id int 7", "enemy_id int 100", "side int 0",
          "damage float 0.5", "dead bool true"}},
        {"cmd_bullet_bullet", [] { InMatchRequests::sendBulletHitBullet(10007, 10002); },
         {"delta_time long 5000", "bullet_id_1 int 10007", "bullet_id_2 int 10002"}},
        {"cmd_not_revive", [&] { lobby_->requestNotRevive(); }, {"delta_time long 5000", "key_user_id bool true"}},
        {"c_e_spawn_bonus", [] { InMatchRequests::sendEnemySpawnBonus(BonusType::Helmet, 208.f, 16.5f); },
         {"delta_time long 5000", "k_u_b_t int 1", "x float 208", "y float 16.5"}},
        // The total after a kill, as the explosion passes it.
        {"c_p_u", [&] { lobby_->requestPoinUpdate(1300); }, {"k_v int 1300"}},
    };
    for (const Row& row : rows) {
        // The two bonus rows share a command, and so do the two enemy rows; the entries printed
        // with a failure tell them apart.
        SCOPED_TRACE(row.command);
        const RecordedRequest sent = onlyRequestOf(row.call);
        EXPECT_EQ(sent.type, RecordedRequest::Type::Extension);
        EXPECT_EQ(sent.command, row.command);
        EXPECT_FALSE(sent.roomId) << "to the zone's extension, no room";
        // The whole list is compared, so a missing, extra, reordered or retyped key fails the row,
        // not just a wrong value.
        EXPECT_EQ(entriesOf(*sent.params), row.entries);
    }

    // Not logged in (user id 0): the revive refusal carries false.
    connector()->myUserId = 0;
    // The same key is an int in the bonus request and a bool here. The clock has not been touched
    // since stampAt, so the stamp still reads 5000.
    EXPECT_EQ(entriesOf(*onlyRequestOf([&] { lobby_->requestNotRevive(); }).params),
              (Strings{"delta_time long 5000", "key_user_id bool false"}));
}

TEST_F(InMatchRequestsTest, TheChangedTileTextIsTheCompactSortedRecord) {
    EXPECT_EQ(InMatchRequests::changedTileText(exampleRecord()), kExampleText);
    // Layers without changes are still written, each as an empty array.
    EXPECT_EQ(InMatchRequests::changedTileText(
                  {{"x0", nlohmann::json::array()}, {"x1", nlohmann::json::array()}, {"x2", nlohmann::json::array()}}),
              R"({"x0":[],"x1":[],"x2":[]})");
    // A layer name that is not UTF-8 is replaced, not thrown out of the engine thread.
    nlohmann::json broken = exampleRecord();
    // The byte 0xFF cannot occur in valid UTF-8, and the JSON library's default dump throws on
    // such text.
    broken["x0"].push_back({{"a", std::string("Terrain\xff")}, {"b", 1.0}, {"c", 2.0}});
    std::string text;
    EXPECT_NO_THROW(text = InMatchRequests::changedTileText(broken));
    // EF BF BD is the UTF-8 form of U+FFFD, the replacement character. Had the call thrown, the
    // text would still be empty and this check would fail as well.
    EXPECT_NE(text.find("Terrain\xEF\xBF\xBD"), std::string::npos) << text;
}

TEST_F(InMatchRequestsTest, TheGenericSenderSendsTheObjectUnchanged) {
    // A match start is set although no stamp is expected: the final comparison then shows that
    // this sender adds no delta_time even when one could be worked out.
    stampAt(kStartMs, kStartMs + kStamp);
    const RecordedRequest empty = onlyRequestOf([&] { lobby_->sendExntesionRequest("cmd_game_state", nullptr); });
    EXPECT_EQ(empty.command, "cmd_game_state");
    EXPECT_EQ(empty.params->Size(), 0u) << "a null object arrives as an empty one";

    // The expected list at the end names the keys in the order they are put here.
    auto params = Sfs2X::SFSObject::NewInstance();
    params->PutUtfString("k_state", "{}");
    params->PutInt("key_room_id", 12);
    const RecordedRequest given = onlyRequestOf([&] { lobby_->sendExntesionRequest("cmd_matching_get", params); });
    EXPECT_EQ(given.command, "cmd_matching_get");
    EXPECT_FALSE(given.roomId);
    EXPECT_EQ(entriesOf(*given.params), (Strings{"k_state utf_string {}", "key_room_id int 12"})) << "no stamp added";
}

// ---------------------------------------------------------------------------------------------
// the stamp

TEST_F(InMatchRequestsTest, TheStampFollowsTheWallClockFromTheLastMatchStart) {
    // Sends a new request on each call, so the value is the stamp at that moment and not one kept
    // from before.
    const auto stampOf = [&] {
        const auto sent = onlyRequestOf([] { InMatchRequests::sendBulletHitBullet(1, 2); });
        return sent.params->GetLong("delta_time");
    };
    ASSERT_EQ(logIn(LoginType::Guest), std::vector<bool>{true});
    // With a start of 0 the subtraction takes nothing away, which is why the first stamp equals
    // the wall clock itself.
    ASSERT_EQ(connector()->matchStartTick, 0);
    EXPECT_EQ(stampOf(), wallMs()) << "before any start: the whole epoch time";

    // Read before the message is delivered; the equality below relies on the manual clock standing
    // still while the start is handled.
    const std::int64_t start = wallMs();
    ASSERT_NO_FATAL_FAILURE(serverSends("cmd_start_game", Sfs2X::SFSObject::NewInstance()));
    ASSERT_EQ(connector()->matchStartTick, start);
    // 1'234'000 microseconds are 1234 ms, the whole distance from the start just recorded.
    clock_.setWallClockMicros(clock_.wallClockMicros() + 1'234'000);
    EXPECT_EQ(stampOf(), 1234);

    // The device clock set an hour ahead during the match shifts the stamp by as much.
    clock_.setWallClockMicros(clock_.wallClockMicros() + 3'600'000'000);
    // The hour adds to the 1234 ms already passed: 3'600'000'000 microseconds are 3'600'000 ms.
    EXPECT_EQ(stampOf(), 1234 + 3'600'000);
    // And back before the start: negative, sent as it is.
    clock_.setWallClockMicros((start - 10) * 1000);
    // The difference is signed and not clamped at zero.
    EXPECT_EQ(stampOf(), -10);
}

// ---------------------------------------------------------------------------------------------
// through the server

TEST_F(InMatchRequestsTest, ARequestComesBackToTheSenderThroughTheRelay) {
    ASSERT_EQ(logIn(LoginType::Guest), std::vector<bool>{true});
    bool joined = false;
    // Set before the join is sent, so the answer has somewhere to go. A refused join leaves joined
    // false and the wait below fails.
    lobby_->setJoinRoomCallback([&](bool ok) { joined = ok; });
    connector()->getSmartFox()->Send(boost::make_shared<Sfs2X::Requests::JoinRoomRequest>(server_->createRoom()));
    ASSERT_TRUE(stepUntil([&] { return joined; }));

    std::vector<boost::shared_ptr<BaseEvent>> heard;
    lobby_->setExtensionResponseCallback([&](boost::shared_ptr<BaseEvent> event) {
        // Other extension messages may reach the same callback, so just the wall hits are kept.
        if (event->Params()->GetString("cmd") == InMatchRequests::kBulletHitWall) {
            heard.push_back(event);
        }
    });
    stampAt(kStartMs, kStartMs + kStamp);
    // The expected object is built separately from the one that is sent. Both carry a stamp of
    // their own, and they agree because the clock is fixed by stampAt and does not move between
    // the two calls.
    const auto sentParams = InMatchRequests::bulletHitWall(10004, connector()->myUserId, 164.5f, 60.25f, 0,
                                                           exampleRecord());
    ASSERT_TRUE(InMatchRequests::sendBulletHitWall(10004, connector()->myUserId, 164.5f, 60.25f, 0,
                                                   exampleRecord()));
    ASSERT_TRUE(stepUntil([&] { return !heard.empty(); }));
    const auto echoed = heard.front()->Params()->GetSFSObject("params");
    ASSERT_TRUE(echoed);
    // Order, types and values must all survive the trip to the server and back.
    EXPECT_EQ(entriesOf(*echoed), entriesOf(*sentParams));
    EXPECT_EQ(echoed->GetUtfString("changed_tile"), kExampleText);
}

// ---------------------------------------------------------------------------------------------
// the guard

TEST_F(InMatchRequestsTest, WithoutAConnectorOrAClientNothingIsSentAndOneWarningEach) {
    const std::pair<const char*, std::function<void()>> calls[] = {
        {"requestPlayerApplyBonus", [&] { lobby_->requestPlayerApplyBonus(BonusType::Tank, true); }},
        {"requestNotRevive", [&] { lobby_->requestNotRevive(); }},
        {"requestPoinUpdate", [&] { lobby_->requestPoinUpdate(100); }},
        {"sendExntesionRequest", [&] { lobby_->sendExntesionRequest("cmd_game_state", nullptr); }},
        {"bullet hits player", [] { InMatchRequests::sendBulletHitPlayer(1, 2, 1, 1.f, false); }},
        {"bullet hits wall", [] { InMatchRequests::sendBulletHitWall(1, 2, 0.f, 0.f, 0, exampleRecord()); }},
        {"bullet hits enemy", [] { InMatchRequests::sendBulletHitEnemy(1, 2, 3, 0, 1.f, false); }},
        {"bullet hits bullet", [] { InMatchRequests::sendBulletHitBullet(1, 2); }},
        {"enemy drops bonus", [] { InMatchRequests::sendEnemySpawnBonus(BonusType::Timer, 1.f, 2.f); }},
    };
    // Run once for each missing piece. Every call is measured separately and must warn in both
    // rounds, so a warning given just once per process would fail here.
    const auto checkAll = [&](const char* state) {
        for (const auto& call : calls) {
            SCOPED_TRACE(std::string(state) + ": " + call.first);
            std::vector<RecordedRequest> sent;
            // The recording sits inside the warning capture, so one run of the call yields both
            // its warnings and its requests.
            const auto warnings = ::fortara_test::warningsOf([&] { sent = recordedDuring(call.second); });
            EXPECT_EQ(warnings.size(), 1u);
            EXPECT_TRUE(sent.empty());
        }
    };
    // The connector between clients: the old one let go, no new one made yet.
    connector()->cleanupSmartFox();
    ASSERT_FALSE(connector()->getSmartFox());
    checkAll("no client");

    // The layer lets go of its listener while the connector still exists, then the connector is
    // destroyed. The layer itself stays alive, since half of the checks call through it.
    lobby_->unregisterListener();
    ServerConnector::DestroyInstance();
    checkAll("no connector");
}

}  // namespace
}  // namespace fortara::testing
