// The battle screen in an online match: the hooks it puts into the lobby's and the connector's
// slots, the online level it opens, the whole-battle state exchange, the partner's leave, the
// master update, the lost connection, and the restarts from the result screens. A connector
// whose client records what it would send (nothing leaves) and the manual clock.
#include <boost/make_shared.hpp>

#include <memory>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "engine/actions/IntervalActions.h"
#include "engine/director/Director.h"
#include "iap/GStoreAssets.h"
#include "iap/IAPManager.h"
#include "managers/PopupManager.h"
#include "online/DataManager.h"
#include "online/GameInfo.h"
#include "online/ServerConnector.h"
#include "online/SmartfoxLayer.h"
#include "sfs2x/SmartFox.h"
#include "sfs2x/core/SFSEvent.h"
#include "sfs2x/data/SFSObject.h"
#include "sfs2x/entities/Room.h"
#include "sfs2x/util/ClientTestControl.h"
#include "sprites/MultilingualText.h"
#include "sprites/online/LevelCompanion.h"

namespace fortara::testing {
namespace {

using Sfs2X::Util::ClientTestControl;
using Sfs2X::Util::RecordedRequest;
using Params = boost::shared_ptr<Sfs2X::ISFSObject>;

// The lobby with its slot setters noted, each with whether the connector's connection-lost
// slot was set at that moment.
class NotingLobby : public SmartfoxLayer {
public:
    // The lobby comes back autoreleased, so a caller that needs it beyond the current frame has to
    // hold a reference of its own, as useNotingLobby() does with held_.
    static NotingLobby* make() {
        auto* lobby = new NotingLobby();
        lobby->init();
        lobby->autorelease();
        return lobby;
    }
    // This and the two setters below write their note first and then hand the callback to the
    // base, so the notes keep the call order while the getters still return what was set. An empty
    // std::function is false and is noted as "clear".
    void setExtensionResponseCallback(const ExtensionResponseCallback& f) override {
        note("extension", static_cast<bool>(f));
        SmartfoxLayer::setExtensionResponseCallback(f);
    }
    void setLeaveRoomCallback(const LeaveRoomCallback& f) override {
        note("leave", static_cast<bool>(f));
        SmartfoxLayer::setLeaveRoomCallback(f);
    }
    void setUpdateMasterCallback(const UpdateMasterCallback& f) override {
        note("master", static_cast<bool>(f));
        SmartfoxLayer::setUpdateMasterCallback(f);
    }
    std::vector<std::string> notes;

private:
    // Reads the connector's slot at the moment of the call, which is how the order against a slot
    // that has no noting setter can be checked. For example, "clear leave (lost set)" means the
    // connection-lost callback was still there when the leave slot was emptied. Without a
    // connector the slot counts as not set.
    void note(const char* slot, bool set) {
        const ServerConnector* connector = ServerConnector::GetInstance();
        const bool lost = connector != nullptr && static_cast<bool>(connector->connectionLostCallback);
        notes.push_back(std::string(set ? "set " : "clear ") + slot + (lost ? " (lost set)" : ""));
    }
};

// A screen that says when it is destroyed.
class NotedGame : public Game {
public:
    // Only sets the screen up. The caller opens the level with openLevel() and adds the screen to
    // a scene. The flag must not be null, since the destructor writes through it unchecked.
    static NotedGame* make(HUDLayer* hud, GameMode mode, std::int32_t stage, std::shared_ptr<bool> gone) {
        auto* game = new NotedGame();
        game->gone_ = std::move(gone);
        game->autorelease();
        game->initWithParams(hud, mode, stage);
        return game;
    }
    ~NotedGame() override { *gone_ = true; }

private:
    // Shared with the test, so the flag can still be read once the screen that owned the other
    // reference is destroyed.
    std::shared_ptr<bool> gone_;
};

// Fixture for a client with user id 7 and a partner with id 8. The connector, the lobby and the
// data store are shared instances that outlive a test, so whatever SetUp and the tests put into
// them is undone in TearDown.
class GameOnlineTest : public GameTest {
protected:
    // Kept as strings because event() takes the address of a command, with null standing for a
    // message that has no command.
    static inline const std::string kResume = "c_s_r";
    static inline const std::string kState = "cmd_game_state";
    static constexpr int kMe = 7;
    static constexpr int kPartner = 8;

    // The loopback endpoint is in place before the connector exists, and TearDown lifts it only
    // after the connector is destroyed, so the connector never lives without it. Stage 2 is what
    // the co-op restarts play and stage 1001 is the duel's.
    void SetUp() override {
        GameTest::SetUp();
        copyStage(2);
        copyStage(1001);
        ClientTestControl::SetEndpointOverride("127.0.0.1", 1);
        ServerConnector::CreateInstance();
        // Set before a test opens a screen: local() looks for a tank with this id.
        connector()->myUserId = kMe;
        ClientTestControl::StartRecording();
        lobby_ = SmartfoxLayer::getInstance();
        ASSERT_NE(lobby_, nullptr);
    }
    void TearDown() override {
        ClientTestControl::StopRecording();
        // Puts the real lobby back into the shared slot, so that a later test does not find the
        // noting one there.
        if (swapped_) {
            SmartfoxLayer::sharedInstance_ = saved_;
        }
        // After a swap both the noting and the real lobby are tidied. Without one saved_ is null
        // and skipped, as is lobby_ if SetUp failed to get a lobby.
        for (SmartfoxLayer* lobby : {lobby_, saved_}) {
            if (lobby != nullptr) {
                // Takes the lobby out of the screen or menu node that holds it before the base
                // fixture tears down, without the clean-up that would stop its actions.
                lobby->removeFromParentAndCleanup(false);
                // The restarts leave a callback in this slot that was made for this test's screen,
                // and the real lobby would carry it into the next test.
                lobby->setStartGameCallback({});
            }
        }
        // The tests change these values in the shared data store; they go back to an offline
        // campaign at stage 1 with the master flag off.
        DataManager& data = DataManager::getInstance();
        data.getGameInfo()->mode = GameMode::Campaign;
        data.getGameInfo()->level = 1;
        data.master = false;
        ServerConnector::DestroyInstance();
        ClientTestControl::ClearEndpointOverride();
        GameTest::TearDown();
    }
    static ServerConnector* connector() { return ServerConnector::GetInstance(); }

    // The online data store's mode, as the pre-match room leaves it, and a screen of the stage
    // read from the layout in the scene.
    Game* onlineGame(GameMode mode, std::int32_t stage = 1) {
        DataManager::getInstance().getGameInfo()->mode = mode;
        DataManager::getInstance().getGameInfo()->level = stage;
        return readGame(mode, stage);
    }
    // The partner's tank added as the partner's first spawn message adds it.
    static Player* addPartner(Game* game) {
        // The cast also succeeds for a duel, whose level is a LevelCompanion too. The result is
        // null if the screen has no level or an offline one, so the callers check it.
        auto* level = dynamic_cast<LevelCompanion*>(game->getLevel());
        return level != nullptr ? level->addPlayer(kPartner, 1) : nullptr;
    }
    // Searches by id rather than position, since the partner's tank shares the list. Needs an open
    // level, and returns null when this client's tank is not listed.
    static Player* local(Game* game) {
        for (Player* player : game->getLevel()->getPlayers()) {
            if (player->getId() == kMe) {
                return player;
            }
        }
        return nullptr;
    }
    // Builds an extension response as the screen receives it. A null command or null parameters
    // leave their key out altogether, which is a different case from an empty parameter object.
    static LevelCompanion::Event event(const std::string* command, const Params& params) {
        auto values = boost::make_shared<Sfs2X::Core::EventParams>();
        if (command != nullptr) {
            values->Put("cmd", *command);
        }
        if (params) {
            values->Put("params", params);
        }
        return boost::make_shared<Sfs2X::Core::SFSEvent>(Sfs2X::Core::SFSEvent::EXTENSION_RESPONSE, values);
    }
    // Leaves out the keep-alive messages, which would upset the exact counts the tests expect.
    // Reading does not clear the recording, so the result grows from call to call until a test
    // starts recording again.
    static std::vector<RecordedRequest> sentExtensions() {
        std::vector<RecordedRequest> sent;
        for (const RecordedRequest& request : ClientTestControl::Recorded()) {
            if (request.type == RecordedRequest::Type::Extension && request.command != "cmd_keep_alive") {
                sent.push_back(request);
            }
        }
        return sent;
    }
    // The noting lobby in the shared slot, for screens made from now on.
    NotingLobby* useNotingLobby() {
        // Call this before making the screen, which takes its lobby from the shared slot, and only
        // once per test: a second call would save the first noting lobby as the one to restore.
        saved_ = SmartfoxLayer::sharedInstance_;
        swapped_ = true;
        auto* noting = NotingLobby::make();
        // Keeps the autoreleased lobby alive for the rest of the test, including the frames it
        // steps.
        held_.push_back(noting);
        SmartfoxLayer::sharedInstance_ = noting;
        lobby_ = noting;
        return noting;
    }

    // The lobby now in the shared slot, either the real one or the noting one.
    SmartfoxLayer* lobby_ = nullptr;
    // The real lobby while a noting one takes its place, null otherwise.
    SmartfoxLayer* saved_ = nullptr;
    bool swapped_ = false;
    std::vector<engine::RefPtr<SmartfoxLayer>> held_;
};

TEST_F(GameOnlineTest, EnteringSetsTheFourSlotsInOrderAndLeavingClearsThemInOrder) {
    NotingLobby* lobby = useNotingLobby();
    Game* game = onlineGame(GameMode::Companion);
    ASSERT_NE(game, nullptr);
    // None of these notes carries "(lost set)", so the connector's slot was still empty during all
    // three calls. Together with the check below, that places it last.
    EXPECT_EQ(lobby->notes, (std::vector<std::string>{"set extension", "set leave", "set master"}))
        << "the connection-lost slot comes last";
    EXPECT_TRUE(connector()->connectionLostCallback);

    lobby->notes.clear();
    game->removeFromParent();
    // Here each note carries the suffix: the connection-lost callback outlives the three lobby
    // slots and is cleared after them.
    EXPECT_EQ(lobby->notes, (std::vector<std::string>{"clear extension (lost set)", "clear leave (lost set)",
                                                      "clear master (lost set)"}));
    EXPECT_FALSE(connector()->connectionLostCallback);
    EXPECT_FALSE(lobby->getExtensionResponseCallback());
    EXPECT_FALSE(lobby->getLeaveRoomCallback());
    EXPECT_FALSE(lobby->getUpdateMasterCallback());
}

TEST_F(GameOnlineTest, OfflineTheLobbyAndTheConnectorAreLeftAlone) {
    int heard = 0;
    // Both callbacks raise the same counter. Calling each once at the end must give 2, which shows
    // that the offline screen neither replaced nor emptied them.
    lobby_->setExtensionResponseCallback([&heard](SmartfoxLayer::Event) { ++heard; });
    connector()->addConnectionLostCallback([&heard] { ++heard; });
    engine::Node* menu = engine::Node::create();
    scene_->addChild(menu);
    // The lobby gets a parent of its own, so a screen that took it over would show up as a changed
    // parent.
    menu->addChild(lobby_);
    Game* game = onlineGame(GameMode::Campaign);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->getLobby(), nullptr);
    game->removeFromParent();
    EXPECT_EQ(lobby_->getParent(), menu);
    ASSERT_TRUE(lobby_->getExtensionResponseCallback());
    ASSERT_TRUE(connector()->connectionLostCallback);
    lobby_->getExtensionResponseCallback()(nullptr);
    connector()->connectionLostCallback();
    EXPECT_EQ(heard, 2);
    // The online restarts must do nothing on an offline screen: no start callback is left with the
    // lobby and the level number stays at 1.
    game->replayOnlineMode();
    game->playNextOnlineMode();
    EXPECT_FALSE(lobby_->getStartGameCallback());
    EXPECT_EQ(game->getLevelNo(), 1);
}

TEST_F(GameOnlineTest, TheSetUpTakesTheLobbyAsItIsAndOpensTheOnlineLevel) {
    // Both modes run against the same lobby, so each round first detaches it from wherever the
    // last one left it.
    for (GameMode mode : {GameMode::Companion, GameMode::PvP}) {
        SCOPED_TRACE(static_cast<int>(mode));
        // As the menu scene holds it, busy and with a slot of its own set.
        engine::Node* menu = engine::Node::create();
        scene_->addChild(menu);
        lobby_->removeFromParentAndCleanup(false);
        menu->addChild(lobby_);
        // Drops the delay left from the previous round, so that the count of one running action
        // below holds in both rounds.
        lobby_->stopAllActions();
        // The action serves as a marker. No frame is stepped here, so it cannot run out, and only
        // a clean-up during the move would bring the count to 0.
        lobby_->runAction(engine::DelayTime::create(10.f));
        lobby_->setLoginZoneCallback([](bool) {});
        Game* game = onlineGame(mode, mode == GameMode::PvP ? 1001 : 1);
        ASSERT_NE(game, nullptr);
        EXPECT_EQ(game->getLobby(), lobby_);
        EXPECT_EQ(lobby_->getParent(), game);
        EXPECT_EQ(lobby_->getNumberOfRunningActions(), 1u) << "moved without its clean-up";
        EXPECT_TRUE(lobby_->getLoginZoneCallback());
        auto* level = dynamic_cast<LevelCompanion*>(game->getLevel());
        ASSERT_NE(level, nullptr);

        // Only the tank this device steers takes the auto-play switch.
        Player* partner = addPartner(game);
        ASSERT_NE(partner, nullptr);
        ASSERT_NE(local(game), nullptr);
        game->toggleAutoPlay();
        EXPECT_TRUE(local(game)->getAutoPlay());
        EXPECT_FALSE(partner->getAutoPlay());

        // The co-op's player out of lives reaches the battle scene's callback; the duel has none.
        std::vector<Player*> outOfLives;
        game->setPlayerNoLiveCallback([&outOfLives](Player* player) { outOfLives.push_back(player); });
        Player* me = local(game);
        // The lives are set to 0 before the death is reported, as the callback under test is the
        // one for a player with none left.
        me->setLives(0);
        level->onPlayerDead(me);
        // The co-op hands over exactly this client's player; the duel must leave the list empty.
        EXPECT_EQ(outOfLives, mode == GameMode::Companion ? std::vector<Player*>{me} : std::vector<Player*>{});
        game->removeFromParent();
    }
}

TEST_F(GameOnlineTest, TheStateExchangeAnswersAsksAndTakesOnlyAGoodFlaggedAnswerItWaitsFor) {
    // A whole-battle record from a first screen, with the score 4321 as its mark. The rows below
    // start at score 5, so the score tells whether the record was taken.
    std::string record;
    {
        Game* saver = onlineGame(GameMode::Companion);
        ASSERT_NE(saver, nullptr);
        ASSERT_NE(local(saver), nullptr);
        local(saver)->setScore(4321);
        record = saver->save().dump();
        // The first screen leaves the scene, which clears its slots, before the rows open screens
        // of their own.
        saver->removeFromParent();
    }

    // Named strings because the rows hold pointers to them, so they have to outlive the table.
    const std::string state = "cmd_game_state";
    const std::string other = "cmd_other";
    // One message and its expected effect. "waiting" asks for the state beforehand, "answered"
    // expects one reply from this client, and "replaced" expects a new level built from the
    // message.
    struct Row {
        const char* name;
        const std::string* command;
        // A function rather than an object, so each event gets freshly built parameters; a
        // replacing row sends its message twice.
        std::function<Params()> params;
        bool waiting;
        bool answered;
        bool replaced;
    };
    // The filler is captured by value, because the returned function runs long after the call that
    // made it.
    const auto object = [](std::function<void(Sfs2X::ISFSObject&)> fill) {
        return [fill] {
            auto params = Sfs2X::SFSObject::NewInstance();
            fill(*params);
            return Params(params);
        };
    };
    // Writes a complete answer and leaves the success flag to the row, so the rows can omit it,
    // set it to false or give it another type while the rest stays valid.
    const auto answer = [&](std::function<void(Sfs2X::ISFSObject&)> flag, std::string text) {
        return object([flag, text](Sfs2X::ISFSObject& p) {
            p.PutUtfString("k_a", "answer_game_state");
            p.PutUtfString("k_g_state", text);
            flag(p);
        });
    };
    const auto success = [](Sfs2X::ISFSObject& p) { p.PutBool("key_is_success", true); };
    const auto ask = object([](Sfs2X::ISFSObject& p) { p.PutUtfString("k_a", "ask_game_state"); });
    const Row rows[] = {
        {"ask", &state, ask, false, true, false},
        {"ask while waiting", &state, ask, true, true, false},
        {"answer flagged a success", &state, answer(success, record), true, false, true},
        {"answer nobody waits for", &state, answer(success, record), false, false, false},
        {"answer not flagged", &state, answer([](Sfs2X::ISFSObject&) {}, record), true, false, false},
        {"answer flagged false", &state,
         answer([](Sfs2X::ISFSObject& p) { p.PutBool("key_is_success", false); }, record), true, false, false},
        {"flag of another type", &state, answer([](Sfs2X::ISFSObject& p) { p.PutInt("key_is_success", 1); }, record),
         true, false, false},
        {"state not JSON", &state, answer(success, "{\"level\": {"), true, false, false},
        {"record refused", &state, answer(success, R"({"level": {"stage": "one"}})"), true, false, false},
        {"state of another type", &state, object([](Sfs2X::ISFSObject& p) {
             // Action and flag are valid here, so the integer in place of the state text is the
             // only reason for the refusal.
             p.PutUtfString("k_a", "answer_game_state");
             p.PutBool("key_is_success", true);
             p.PutInt("k_g_state", 3);
         }),
         true, false, false},
        {"another action", &state, object([](Sfs2X::ISFSObject& p) { p.PutUtfString("k_a", "tell_game_state"); }),
         true, false, false},
        {"action of another type", &state, object([](Sfs2X::ISFSObject& p) { p.PutInt("k_a", 1); }), true, false,
         false},
        {"another command", &other, ask, true, false, false},
        {"no command", nullptr, ask, true, false, false},
        {"no parameters", &state, [] { return Params(); }, true, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Game* game = onlineGame(GameMode::Companion);
        ASSERT_NE(game, nullptr);
        local(game)->setScore(5);
        auto* before = dynamic_cast<LevelCompanion*>(game->getLevel());
        ASSERT_NE(before, nullptr);
        // Puts the level into the state in which it accepts an answer. Rows that skip this check
        // that an unasked answer changes nothing.
        if (row.waiting) {
            before->startResync();
        }
        // Starts the recording afresh, so the level's own ask from startResync() is not counted as
        // a reply to the row's message.
        ClientTestControl::StartRecording();
        game->onExtensionResponse(event(row.command, row.params()));
        const std::vector<RecordedRequest> sent = sentExtensions();
        ASSERT_EQ(sent.size(), row.answered ? 1u : 0u);
        if (row.answered) {
            EXPECT_EQ(sent[0].command, "cmd_game_state");
            const Params& p = sent[0].params;
            // Only the action and the state are sent. The success flag that the receiving side
            // insists on is not among this client's keys.
            EXPECT_EQ(p->GetKeys().size(), 2u) << p->GetDump();
            EXPECT_EQ(p->GetType("k_a"), Sfs2X::SFSDataType::UtfString);
            EXPECT_EQ(p->GetUtfString("k_a"), "answer_game_state");
            EXPECT_EQ(p->GetType("k_g_state"), Sfs2X::SFSDataType::UtfString);
            // No frame has run since the reply was made, so saving the battle again must give the
            // same text.
            EXPECT_EQ(p->GetUtfString("k_g_state"), game->save().dump());
            EXPECT_EQ(p->GetUtfString("k_g_state").find('\n'), std::string::npos);
        }
        if (row.replaced) {
            ASSERT_NE(game->getLevel(), before);
            // Fetched again from the screen, since the old level has been replaced and its pointer
            // must not be used any more.
            auto* level = dynamic_cast<LevelCompanion*>(game->getLevel());
            ASSERT_NE(level, nullptr);
            EXPECT_EQ(level->getLevelNo(), 1);
            EXPECT_FALSE(level->isAwaitingState());
            ASSERT_NE(local(game), nullptr);
            EXPECT_EQ(local(game)->getScore(), 4321);
            // A second answer to the same asks finds nobody waiting.
            game->onExtensionResponse(event(row.command, row.params()));
            EXPECT_EQ(game->getLevel(), level);
        } else {
            // An ask lands here as well: answering it leaves the running level in place, even
            // while that level is itself waiting.
            EXPECT_EQ(game->getLevel(), before);
            EXPECT_EQ(local(game)->getScore(), 5);
        }
        game->removeFromParent();
    }
}

TEST_F(GameOnlineTest, EachRefusedAnswerLeavesTheLevelWaitingUntilTheThirdLeavesTheMatch) {
    std::string good;
    {
        Game* saver = onlineGame(GameMode::Companion);
        ASSERT_NE(saver, nullptr);
        good = saver->save().dump();
        saver->removeFromParent();
    }
    // Parses the good record anew for every use, so each spoilt text differs from a valid one only
    // by its own change under "level".
    const auto spoilt = [&good](std::function<void(nlohmann::json&)> spoil) {
        nlohmann::json record = nlohmann::json::parse(good);
        spoil(record["level"]);
        return record.dump();
    };
    // Both valid JSON that a record check alone would let through: a key it does not read.
    const std::string huge = spoilt([](nlohmann::json& l) { l["pad"] = std::string(2 * 1024 * 1024, 'x'); });
    const std::string deep = spoilt([](nlohmann::json& l) {
        nlohmann::json nested = nlohmann::json::array();
        for (int i = 0; i < 40; ++i) {
            // json::array() is needed for the wrapping, as plain braces around a single json value
            // may copy it instead of nesting it. Forty rounds around the first empty array give 41
            // levels.
            nested = nlohmann::json::array({nested});
        }
        l["pad"] = nested;
    });
    // The rows for the kind and the negative count fill both arrays of their pair with one entry,
    // so the lengths agree and only the value is wrong. "unequal pairs" changes one array alone.
    const struct {
        const char* name;
        std::string text;
    } rows[] = {
        {"another stage", spoilt([](nlohmann::json& l) { l["b0"] = 2; })},
        {"a broken boss record", spoilt([](nlohmann::json& l) { l["b6"] = {nlohmann::json::object()}; })},
        {"unequal pairs", spoilt([](nlohmann::json& l) { l["c0"] = {1}; })},
        {"a kind out of the table", spoilt([](nlohmann::json& l) { l["c2"] = {99}, l["c3"] = {1}; })},
        {"a negative count", spoilt([](nlohmann::json& l) { l["c0"] = {1}, l["c1"] = {-2}; })},
        {"a text for an array", spoilt([](nlohmann::json& l) { l["c2"] = "none"; })},
        {"invalid JSON", "{\"level\":{\"b0\":1,"},
        {"2 MiB", huge},
        {"deep nesting", deep},
    };
    // Command, action and success flag are all right, so a refusal can only come from the state
    // text.
    const auto answerWith = [](const std::string& text) {
        auto params = Sfs2X::SFSObject::NewInstance();
        params->PutUtfString("k_a", "answer_game_state");
        params->PutUtfString("k_g_state", text);
        params->PutBool("key_is_success", true);
        return event(&kState, params);
    };
    {
        // A small unread key is taken: the rows below fail on their limits.
        Game* game = onlineGame(GameMode::Companion);
        ASSERT_NE(game, nullptr);
        auto* level = dynamic_cast<LevelCompanion*>(game->getLevel());
        level->startResync();
        game->onExtensionResponse(answerWith(spoilt([](nlohmann::json& l) { l["pad"] = {{{"x"}}}; })));
        EXPECT_NE(game->getLevel(), level);
        game->removeFromParent();
    }
    // The scene under the battle. It must be running again once the third refusal has ended the
    // match.
    engine::Scene* menu = scene_.get();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        engine::Scene* battle = engine::Scene::create();
        // A pushed scene becomes the running one with the next frame, hence the step straight
        // after.
        director_->pushScene(battle);
        director_->stepFrame(kFrame);
        DataManager::getInstance().getGameInfo()->mode = GameMode::Companion;
        Game* game = readGame(GameMode::Companion, 1);
        ASSERT_NE(game, nullptr);
        auto* level = dynamic_cast<LevelCompanion*>(game->getLevel());
        ASSERT_NE(level, nullptr);
        // Each row counts its asks from zero.
        ClientTestControl::StartRecording();
        // This command makes the level pause and send its first ask, which the loop counts as
        // number 1.
        game->onExtensionResponse(event(&kResume, Sfs2X::SFSObject::NewInstance()));
        EXPECT_EQ(level->getState(), Level::Paused);
        // Taken after the pause, as the text the level must still save after each refused answer.
        const std::string running = level->save().dump();
        // A toast from the previous row may still be up, so a new one is recognised by being a
        // different object.
        const MultilingualText* earlier = PopupManager::getInstance().getPopupText(Game::kDisconnectedToastTag);
        for (int answer = 1; answer <= 3; ++answer) {
            SCOPED_TRACE(answer);
            // The recording is not cleared inside the loop, so the total rises 1, 2, 3 along with
            // the answers.
            EXPECT_EQ(sentExtensions().size(), static_cast<std::size_t>(answer)) << "one ask per answer";
            game->onExtensionResponse(answerWith(row.text));
            ASSERT_EQ(game->getLevel(), level);
            EXPECT_EQ(level->save().dump(), running);
            EXPECT_EQ(level->getState(), Level::Paused);
            if (answer < 3) {
                EXPECT_EQ(PopupManager::getInstance().getPopupText(Game::kDisconnectedToastTag), earlier);
                // 125 frames of 1/60 s are about 2.08 s, enough for the level to ask again before
                // the next round counts. The level is updated by hand, as it hangs in scene_ while
                // the battle scene is the running one.
                for (int i = 0; i < 125; ++i) {
                    level->update(kFrame);
                    director_->stepFrame(kFrame);
                }
            }
        }
        MultilingualText* toast = PopupManager::getInstance().getPopupText(Game::kDisconnectedToastTag);
        ASSERT_NE(toast, nullptr);
        EXPECT_NE(toast, earlier);
        EXPECT_EQ(toast->getKey().value_or(""), "server_disconnected_key");
        // The return to the menu shows only after a frame, when the director has changed the
        // scene.
        director_->stepFrame(kFrame);
        EXPECT_EQ(director_->getRunningScene(), menu);
    }
}

TEST_F(GameOnlineTest, TheOnlineLevelSeesEveryEventBeforeTheScreen) {
    Game* game = onlineGame(GameMode::Companion);
    ASSERT_NE(game, nullptr);
    auto* level = dynamic_cast<LevelCompanion*>(game->getLevel());
    ASSERT_NE(level, nullptr);
    // The count so far is the baseline, so the check looks only at what the three events below
    // add.
    const std::uint64_t refused = level->getRefusalLog().getRefusedCount();
    // Malformed for the level: each is refused there, and the screen then drops it too.
    const std::string state = "cmd_game_state";
    const std::string spawn = "cmd_player_spawn";
    // Two commands without parameters and one message without a command. The count rises by 3 only
    // if the level gets each of them, including those the screen itself has no use for.
    game->onExtensionResponse(event(&state, nullptr));
    game->onExtensionResponse(event(&spawn, nullptr));
    game->onExtensionResponse(event(nullptr, Sfs2X::SFSObject::NewInstance()));
    EXPECT_EQ(level->getRefusalLog().getRefusedCount(), refused + 3);
    EXPECT_TRUE(sentExtensions().empty());
}

TEST_F(GameOnlineTest, TheLeaveTheMasterUpdateAndTheLostConnectionReachTheirHandlers) {
    Game* game = onlineGame(GameMode::Companion);
    ASSERT_NE(game, nullptr);
    ASSERT_NE(addPartner(game), nullptr);

    // The partner's leave, through the lobby's slot: its tank goes and this client is master.
    DataManager::getInstance().master = false;
    ASSERT_TRUE(lobby_->getLeaveRoomCallback());
    lobby_->getLeaveRoomCallback()(boost::make_shared<Sfs2X::Entities::User>(kPartner, "partner"));
    ASSERT_EQ(game->getLevel()->getPlayers().size(), 1u);
    EXPECT_EQ(game->getLevel()->getPlayers()[0]->getId(), kMe);
    EXPECT_TRUE(DataManager::getInstance().master);

    // The last two rows must leave the flag as it was, and their start values would expose a wrong
    // reading: a missing id read as 0 would turn true into false, and the text "7" read as a
    // number would turn false into true.
    const struct {
        const char* name;
        std::function<void(Sfs2X::ISFSObject&)> fill;
        bool before;
        bool after;
    } masters[] = {
        {"the local user", [](Sfs2X::ISFSObject& p) { p.PutInt("key_user_id", kMe); }, false, true},
        {"the partner", [](Sfs2X::ISFSObject& p) { p.PutInt("key_user_id", kPartner); }, true, false},
        {"no id", [](Sfs2X::ISFSObject&) {}, true, true},
        {"an id as text", [](Sfs2X::ISFSObject& p) { p.PutUtfString("key_user_id", "7"); }, false, false},
    };
    ASSERT_TRUE(lobby_->getUpdateMasterCallback());
    for (const auto& row : masters) {
        SCOPED_TRACE(row.name);
        DataManager::getInstance().master = row.before;
        auto params = Sfs2X::SFSObject::NewInstance();
        row.fill(*params);
        lobby_->getUpdateMasterCallback()(params);
        EXPECT_EQ(DataManager::getInstance().master, row.after);
    }
    // A message without an object must be tolerated; there is nothing to compare, the call just
    // has to return.
    lobby_->getUpdateMasterCallback()(nullptr);

    // The lost connection: the toast at the window's middle, then the menu.
    engine::Scene* menu = scene_.get();
    engine::Scene* battle = engine::Scene::create();
    // Leaving scene_ drops the parent's reference, so this one keeps the screen alive until the
    // battle scene owns it. The move also clears the slots, and they are set again by the time the
    // battle scene runs.
    game->retain();
    game->removeFromParent();
    battle->addChild(game);
    game->release();
    director_->pushScene(battle);
    director_->stepFrame(kFrame);
    ASSERT_EQ(director_->getRunningScene(), battle);
    ASSERT_TRUE(connector()->connectionLostCallback);
    connector()->connectionLostCallback();
    MultilingualText* toast = PopupManager::getInstance().getPopupText("_server_disconnected_");
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->getKey().value_or(""), "server_disconnected_key");
    const engine::Size window = director_->getWinSize();
    EXPECT_EQ(toast->getPosition(), engine::Vec2(window.width / 2.f, window.height / 2.f));
    director_->stepFrame(kFrame);
    EXPECT_EQ(director_->getRunningScene(), menu);
}

TEST_F(GameOnlineTest, ARestartPlaysTheStageWhenTheServerStartsItAndPopsTheResultScreen) {
    const std::string coins(GStoreAssets::CoinCurrencyItemId);
    // The price of one duel ticket in coins. It has to be positive, or a wallet holding price - 1
    // would not be a short one.
    const std::int32_t price = IAPManager::getInstance().getCurrencyPrice(Game::kDuelTicket);
    ASSERT_GT(price, 0);
    // "coins" is the wallet before the restart, "plays" the stage that must open and "tickets" the
    // duel tickets held afterwards. With one coin too few no ticket is bought, yet the duel is
    // still played.
    const struct {
        const char* name;
        GameMode mode;
        std::int32_t stage;
        bool next;
        std::int32_t coins;
        std::int32_t plays;
        std::int32_t tickets;
    } rows[] = {
        {"co-op replay", GameMode::Companion, 2, false, 0, 2, 0},
        {"co-op next stage", GameMode::Companion, 1, true, 0, 2, 0},
        {"duel replay", GameMode::PvP, 1001, false, price, 1001, 1},
        {"duel replay, wallet short", GameMode::PvP, 1001, false, price - 1, 1001, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        IAPManager& wallet = IAPManager::getInstance();
        // The wallet is shared between rows, so coins and tickets are first emptied by taking
        // their whole balance.
        wallet.takeItemBalance(coins, wallet.getItemBalance(coins));
        wallet.giveItemBalance(coins, row.coins);
        wallet.takeItemBalance(Game::kDuelTicket, wallet.getItemBalance(Game::kDuelTicket));

        DataManager::getInstance().getGameInfo()->mode = row.mode;
        DataManager::getInstance().getGameInfo()->level = row.stage;
        engine::Scene* battle = engine::Scene::create();
        director_->pushScene(battle);
        Game* game = readGame(row.mode, row.stage);
        ASSERT_NE(game, nullptr);
        // Held across the move from scene_ to the battle scene, as nothing else is sure to own the
        // screen in between.
        game->retain();
        game->removeFromParent();
        battle->addChild(game);
        game->release();
        Player* partner = addPartner(game);
        ASSERT_NE(partner, nullptr);
        // Stands for the result screen above the battle, which the start has to take away again.
        engine::Scene* result = engine::Scene::create();
        director_->pushScene(result);
        director_->stepFrame(kFrame);

        Level* before = game->getLevel();
        row.next ? game->playNextOnlineMode() : game->replayOnlineMode();
        // The partner leaves the level's list as soon as the restart is asked for, without waiting
        // for the server.
        ASSERT_EQ(before->getPlayers().size(), 1u);
        EXPECT_EQ(before->getPlayers()[0]->getId(), kMe);
        EXPECT_NE(partner->getParent(), nullptr) << "the partner's node stays on the field";
        EXPECT_EQ(DataManager::getInstance().getGameInfo()->level, row.plays);
        // Copied out of the slot, so the test can play the server's part and call it when it
        // chooses.
        const SmartfoxLayer::StartGameCallback start = lobby_->getStartGameCallback();
        ASSERT_TRUE(start);
        EXPECT_EQ(game->getLevel(), before) << "nothing is played before the server starts";

        start();
        EXPECT_NE(game->getLevel(), before);
        EXPECT_EQ(game->getLevelNo(), row.plays);
        EXPECT_EQ(game->getLevel()->getLevelNo(), row.plays);
        EXPECT_EQ(wallet.getItemBalance(Game::kDuelTicket), row.tickets);
        // Follows from the tickets: price - 1 * price = 0 coins after a purchase, and price - 1
        // coins untouched when the wallet is short.
        EXPECT_EQ(wallet.getItemBalance(coins), row.coins - row.tickets * price);
        director_->stepFrame(kFrame);
        EXPECT_EQ(director_->getRunningScene(), battle);
        // Removes this row's battle scene, so the next row starts from scene_ again.
        director_->popScene();
        director_->stepFrame(kFrame);
    }
}

TEST_F(GameOnlineTest, AStartAfterTheScreenIsGoneDoesNothing) {
    DataManager::getInstance().getGameInfo()->mode = GameMode::PvP;
    auto gone = std::make_shared<bool>(false);
    // Built directly rather than from the layout, because the test needs the class that reports
    // its destruction.
    NotedGame* game = NotedGame::make(hud_, GameMode::PvP, 1001, gone);
    game->openLevel(1001);
    scene_->addChild(game);
    game->replayOnlineMode();
    const SmartfoxLayer::StartGameCallback start = lobby_->getStartGameCallback();
    ASSERT_TRUE(start);
    engine::Scene* result = engine::Scene::create();
    // With the result scene on top, a late start that still popped a scene would change the
    // running one.
    director_->pushScene(result);
    director_->stepFrame(kFrame);

    game->removeFromParent();
    director_->stepFrame(kFrame);
    // The copied start callback is still held here, so this also shows that it does not keep the
    // screen alive.
    ASSERT_TRUE(*gone);
    EXPECT_FALSE(lobby_->getStartGameCallback()) << "a room opened now starts a battle of its own";
    // Coins are handed out so that an empty wallet cannot be the reason why no ticket is bought.
    IAPManager::getInstance().giveItemBalance(std::string(GStoreAssets::CoinCurrencyItemId), 100000);
    const std::int32_t tickets = IAPManager::getInstance().getItemBalance(Game::kDuelTicket);
    start();
    director_->stepFrame(kFrame);
    EXPECT_EQ(director_->getRunningScene(), result);
    EXPECT_EQ(IAPManager::getInstance().getItemBalance(Game::kDuelTicket), tickets);
}

TEST_F(GameOnlineTest, DecliningToReviveTellsTheServer) {
    Game* game = onlineGame(GameMode::Companion);
    ASSERT_NE(game, nullptr);
    game->playerNotRevive();
    const std::vector<RecordedRequest> sent = sentExtensions();
    // Recording has run since SetUp, so the single request also shows that opening the screen sent
    // no other extension request, keep-alives aside.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].command, "cmd_not_revive");
}

}  // namespace
}  // namespace fortara::testing
