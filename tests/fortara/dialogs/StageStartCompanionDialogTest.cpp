// The companion room opened by the lobby over a running scene, drawn headless: the game's lobby,
// connector and online data store against the stand-in game server with its lobby extension on
// loopback, a partner client stand-in peer in the same server room, the build's sheets, layouts,
// strings and stage maps, the wallet and saved data in the test's folder, the manual clock's
// seed. Buttons are pressed by touches at their centres.
#include <android/log.h>
#include <android/log/LogCapture.h>

#include <algorithm>
#include <boost/make_shared.hpp>
#include <memory>
#include <string>
#include <vector>

#include "constants/Boosters.h"
#include "dialogs/StageStartCompanionDialog.h"
#include "engine/base/Clock.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"
#include "fortara/online/LobbyServerFixture.h"
#include "iap/IAPManager.h"
#include "managers/PopupManager.h"
#include "managers/Preferences.h"
#include "online/LobbyDialogs.h"
#include "online/SmartfoxLayer.h"
#include "scenes/GameLayer.h"
#include "scenes/MapLayer.h"
#include "sfs2x/requests/JoinRoomRequest.h"
#include "sprites/BigBonusItem.h"
#include "sprites/MultilingualButton.h"
#include "sprites/MultilingualText.h"
#include "sprites/level/LevelRandom.h"

namespace fortara_test {
namespace {

using fortara::Difficulty;
using fortara::GameInfo;
using fortara::GameMode;
using fortara::StageStartCompanionDialog;
using fortara::UserInfo;
using qv::stagekit::Dialog;
using Sfs2X::Util::ClientTestControl;
using Sfs2X::Util::RecordedRequest;
namespace saved = fortara::saved;

// Frames stepped to let a dialog finish showing or hiding, and to settle after the stage map is
// popped. Checks that rely on a finished animation run only after this many.
constexpr int kShowFrames = 30;

// SetUp leaves two players in one server room: the local client, which made it, and the partner
// peer, which came in by accepting an invitation. Each case then calls open() to put the companion
// room on screen as host or guest, and drives it by direct calls, by touches through press(), or
// by hand-built answers passed to its handlers. Outgoing traffic is checked by running the action
// inside sentDuring().
class CompanionRoomTest : public LobbyServerTest {
protected:
    std::vector<std::string> sheets() const override {
        return {"button-sheet", "dialog-sheet", "loading-sheet", "common-sheet", "tank-0-sheet", "tank-1-sheet",
                "tank-2-sheet", "terrain-sheet"};
    }

    // The order matters: search paths and the seeded clock are in place before a room can open,
    // and each server step is waited for before the next one uses its result.
    void SetUp() override {
        LobbyServerTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so the failure has
        // to be looked for here before its half-built state is used.
        if (HasFatalFailure()) {
            return;
        }
        fortara::IAPManager::getInstance().initialize();
        // The room's layout and the stage maps are found through the search paths, as in the game.
        auto* files = engine::FileUtils::getInstance();
        std::vector<std::string> paths = files->getSearchPaths();
        // Put at the front, so these two folders are searched before the paths already there.
        paths.insert(paths.begin(), {"map", "interfaces"});
        files->setSearchPaths(paths);
        // The clock is installed and seeded before the booster generator is reset, so that the
        // generator's draws come from this seed and not from an earlier case.
        engine::Clock::install(&clock_);
        clock_.setSeed(5489u);
        StageStartCompanionDialog::resetBoosterGenerator();
        partner_ = addPeer("PARTNER");
        ASSERT_NE(partner_, nullptr);
        // Both in a room the local player made.
        bool joined = false;
        // Joining is asked for inside the create callback because the room's id is known only
        // there. If creation fails, joined stays false and the wait below reports it.
        lobby_->requestCreateRoom([&](bool ok, int id) {
            room_ = id;
            if (ok) lobby_->requestJoinRoom(id, [&](bool j) { joined = j; });
        });
        ASSERT_TRUE(stepUntil([&] { return joined; }));
        // The callbacks capture SetUp's locals by reference, so both are emptied before the
        // function returns and those locals go.
        lobby_->setCreateRoomCallback({});
        lobby_->setJoinRoomCallback({});
        auto params = Sfs2X::SFSObject::NewInstance();
        GameInfo game;
        // The invitation carries the whole game description under k_g_info, with the sender's and
        // the receiver's records beside it, so the room id must already be known.
        game.update(room_, GameMode::Companion, 1, Difficulty::Easy);
        params->PutSFSObject("k_g_info", game.toSFSObject());
        params->PutSFSObject("ivt_sender", fortara::DataManager::getInstance().getMyInfo()->toSFSObject());
        params->PutSFSObject("ivt_receipt", partner_->record().toSFSObject());
        lobby_->sendExntesionRequest("cmd_ivt", params);
        // accept() is handed the last invitation, so that has to have arrived first.
        ASSERT_TRUE(stepUntil([&] { return partner_->lastInvitation() != nullptr; }));
        partner_->accept(partner_->lastInvitation());
        // Accepting is answered over the connection, so the server's own list is polled until both
        // users are in it. Opening a room earlier could show a partner who has not joined.
        ASSERT_TRUE(stepUntil([&] { return server_->room(room_) && server_->room(room_)->userIds.size() == 2; }));
    }

    void TearDown() override {
        // Dialogs can lie over one another, so the top one is hidden and given its frames until
        // none is left. The loop relies on each hide() taking its dialog off the top.
        while (Dialog* open = top()) {
            open->hide();
            frames(kShowFrames);
        }
        room_ = 0;
        // The installed clock is a member of this fixture, so it is taken out before the fixture
        // is destroyed.
        engine::Clock::install(nullptr);
        LobbyServerTest::TearDown();
    }

    // The lobby opens the room with the store's game at the stage and difficulty, this side
    // the host or the guest.
    // Unless `settled` is false, the room's show has ended when it is handed back.
    StageStartCompanionDialog* open(bool host, int stage = 1, Difficulty difficulty = Difficulty::Easy,
                                    bool settled = true) {
        auto& store = fortara::DataManager::getInstance();
        // Cleared first, so that enemies or settings left by an earlier room in the same case do
        // not show up in this one.
        store.clearData();
        store.getGameInfo()->update(room_, GameMode::Companion, stage, difficulty);
        const auto me = store.getMyInfo();
        const auto partner = std::make_shared<UserInfo>(partner_->record());
        // The host's record goes first and the guest's second, so the two calls swap me and
        // partner, and the last flag tells whether this side is the host.
        if (host) {
            lobby_->showStageStartDialog(true, me, partner, store.getGameInfo(), true);
        } else {
            lobby_->showStageStartDialog(true, partner, me, store.getGameInfo(), false);
        }
        if (settled) {
            frames(kShowFrames);
        }
        // The cast gives null when nothing or another dialog is on top. ASSERT_NE cannot be used
        // in a function that returns a value, so the callers assert on the result themselves.
        auto* room = dynamic_cast<StageStartCompanionDialog*>(top());
        EXPECT_NE(room, nullptr);
        return room;
    }

    // What the game sent while the action ran, kept back from the server.
    static std::vector<RecordedRequest> sentDuring(const std::function<void()>& action) {
        ClientTestControl::StartRecording();
        action();
        std::vector<RecordedRequest> kept;
        for (const RecordedRequest& request : ClientTestControl::Recorded()) {
            // Keep-alives are not caused by the action, and one falling inside the recording would
            // upset the checks for an empty list or for the first entry.
            if (request.command != "cmd_keep_alive") kept.push_back(request);
        }
        ClientTestControl::StopRecording();
        return kept;
    }
    static std::size_t countOf(const std::vector<RecordedRequest>& sent, const std::string& command) {
        return static_cast<std::size_t>(std::count_if(sent.begin(), sent.end(), [&](const RecordedRequest& r) {
            return r.command == command;
        }));
    }

    // A map answer as the host sends it, with the fields the row changes.
    static boost::shared_ptr<Sfs2X::ISFSObject> answer(int stage, int difficulty, std::vector<std::int32_t> kinds,
                                                        std::vector<std::int32_t> counts, std::vector<std::int32_t> queue) {
        // The three lists belong together: in a sound answer the queue has as many entries as the
        // counts add up to. Counts {2, 1, 0, 0} go with a queue of three, such as {0, 1, 0}.
        auto p = Sfs2X::SFSObject::NewInstance();
        p->PutUtfString("k_a", "k_a_answer");
        p->PutIntArray("enemy_indexes", kinds);
        p->PutIntArray("enemy_counts", counts);
        p->PutIntArray("enemy_lefts", queue);
        p->PutInt("k_m_i", stage);
        p->PutInt("k_m_d", difficulty);
        p->PutInt("key_user_id", 1);
        return p;
    }

    // The centre is worked out in the node's own space and then converted, so its parents'
    // position and scale are taken in. A node of 100 by 40 is tapped at its local (50, 20). A null
    // node ends only this function, which is why callers that must stop wrap the call in
    // ASSERT_NO_FATAL_FAILURE.
    void press(engine::Node* node) {
        ASSERT_NE(node, nullptr);
        const engine::Size size = node->getContentSize();
        tapAt(node->convertToWorldSpace(engine::Vec2(size.width / 2.f, size.height / 2.f)));
    }

    // Installed by address in SetUp, so it must outlive every use of the engine's clock up to
    // TearDown.
    engine::ManualClock clock_;
    ClientPeer* partner_ = nullptr;
    std::int32_t room_ = 0;
};

// The room's node of that name (the layout names its buttons after their selectors).
engine::Node* named(engine::Node* node, const std::string& name) {
    // Searches depth first and returns the first match, the starting node included. A null start
    // comes straight back as null, which press() then reports.
    if (!node || node->getName() == name) return node;
    for (engine::Node* child : node->getChildren()) {
        if (engine::Node* found = named(child, name)) return found;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// the host's choices

TEST_F(CompanionRoomTest, TheArrowsWrapAndTellNobody) {
    // Opened on the last stage, so one step forward shows the wrap to 1, one step back the wrap to
    // 250, and a further step an ordinary 249.
    StageStartCompanionDialog* room = open(true, 250);
    ASSERT_NE(room, nullptr);
    const auto sent = sentDuring([&] {
        room->onNextStageClicked(nullptr);
        EXPECT_EQ(room->getShownStage(), 1);
        room->onBackStageClicked(nullptr);
        EXPECT_EQ(room->getShownStage(), 250);
        room->onBackStageClicked(nullptr);
        EXPECT_EQ(room->getShownStage(), 249);
    });
    EXPECT_TRUE(sent.empty());
    // The arrows move only the shown stage. The store and the saved stage keep the 250 the room
    // was opened with, although the label already reads 249.
    EXPECT_EQ(fortara::DataManager::getInstance().getGameInfo()->level, 250);
    EXPECT_EQ(qv::get<saved::Stage>(), 250u);
    EXPECT_NE(room->getTextStage()->getString().find("249"), std::string::npos);
}

TEST_F(CompanionRoomTest, TheDifficultyStepsRoundAndEachStepIsSentToTheGuest) {
    StageStartCompanionDialog* room = open(true);
    ASSERT_NE(room, nullptr);
    // The room opens on easy, so the first step expected is medium, and the third comes back round
    // to easy.
    const std::vector<std::pair<Difficulty, std::string>> steps = {
        {Difficulty::Medium, "setting_medium_key"}, {Difficulty::Hard, "setting_hard_key"}, {Difficulty::Easy, "setting_easy_key"}};
    for (const auto& [difficulty, key] : steps) {
        const auto sent = sentDuring([&] { room->onDifficultyClicked(); });
        EXPECT_EQ(qv::get<saved::ChosenDifficulty>(), difficulty);
        EXPECT_EQ(room->getButtonDifficulty()->getKey().value_or(""), key);
        // Fatal, because the next line reads the first recorded request and needs one to be there.
        ASSERT_EQ(countOf(sent, "c_m_update"), 1u);
        EXPECT_EQ(sent[0].params->GetInt("k_m_d"), static_cast<int>(difficulty));
    }
    // A saved value outside the three is titled hard and steps to easy.
    qv::set<saved::ChosenDifficulty>(static_cast<Difficulty>(5));
    EXPECT_EQ(room->getButtonDifficulty()->getKey().value_or(""), "setting_hard_key");
    room->onDifficultyClicked();
    EXPECT_EQ(qv::get<saved::ChosenDifficulty>(), Difficulty::Easy);
}

TEST_F(CompanionRoomTest, APickPastTheLastStageIsTheFirstAndTheStageButtonWorksOncePerEntry) {
    StageStartCompanionDialog* room = open(true, 40);
    ASSERT_NE(room, nullptr);
    // Unlike the arrows, a pick is a decision: 251 wraps to 1, and that 1 is shown, saved, stored
    // and sent to the guest in a single update.
    const auto sent = sentDuring([&] { room->onStagePicked(251); });
    EXPECT_EQ(room->getShownStage(), 1);
    EXPECT_EQ(qv::get<saved::Stage>(), 1u);
    EXPECT_EQ(fortara::DataManager::getInstance().getGameInfo()->level, 1);
    EXPECT_EQ(countOf(sent, "c_m_update"), 1u);

    engine::Scene* before = director_->getRunningScene();
    // Both clicks come before any frame. The second must open nothing: the single popScene() below
    // has to land back on the first scene, which a second map on the stack would prevent.
    room->onStageClicked();
    room->onStageClicked();
    frames(2);
    EXPECT_NE(director_->getRunningScene(), before) << "the stage map";
    EXPECT_FALSE(room->isStageButtonArmed());
    director_->popScene();
    // The button is armed again when the room's scene is entered once more, so the frames must run
    // before the check.
    frames(kShowFrames);
    EXPECT_EQ(director_->getRunningScene(), before);
    EXPECT_TRUE(room->isStageButtonArmed()) << "again after the map";
}

TEST_F(CompanionRoomTest, OnTheGuestTheStageButtonOnlyDisarmsAndTheDifficultyIsTheHosts) {
    StageStartCompanionDialog* room = open(false, 30);
    ASSERT_NE(room, nullptr);
    EXPECT_FALSE(room->getButtonDifficulty()->isEnabled());
    engine::Scene* before = director_->getRunningScene();
    // A running count of click sounds, compared as a difference because opening the room may
    // already have added to it.
    const std::size_t clicks = effects8();
    const auto sent = sentDuring([&] {
        // Of the four actions two make a sound: the first stage tap, which also disarms the
        // button, and the direct difficulty call, which clicks but changes nothing on the guest.
        // The second stage tap and the touch on the disabled button are silent.
        press(named(room, "onStageClicked"));
        press(named(room, "onStageClicked"));
        press(room->getButtonDifficulty());
        room->onDifficultyClicked();
    });
    frames(2);
    EXPECT_EQ(director_->getRunningScene(), before) << "no stage map";
    EXPECT_FALSE(room->isStageButtonArmed());
    EXPECT_EQ(effects8(), clicks + 2) << "the first stage tap and the difficulty's click, not its disabled button";
    EXPECT_EQ(qv::get<saved::ChosenDifficulty>(), Difficulty::Easy);
    EXPECT_EQ(countOf(sent, "c_m_update"), 0u);
}

// ---------------------------------------------------------------------------------------------
// the partner

TEST_F(CompanionRoomTest, OnlyThePartnersReadyStateCountsAndNoPartnerMakesTheGuestTheHost) {
    StageStartCompanionDialog* room = open(false);
    ASSERT_NE(room, nullptr);
    EXPECT_FALSE(room->getButtonDifficulty()->isEnabled());
    // A state from a user who is not the room's partner is ignored, even when it says ready.
    room->onMatchingStateGet(std::make_shared<UserInfo>("SOMEONE", "999"), fortara::MatchingState::Ready);
    EXPECT_FALSE(room->isFriendReady());
    room->onMatchingStateGet(std::make_shared<UserInfo>(partner_->record()), fortara::MatchingState::Ready);
    EXPECT_TRUE(room->isFriendReady());
    EXPECT_EQ(room->getFriendStatus()->getKey().value_or(""), "button_ready_key");

    // A null user stands for the partner having gone. This side then becomes master: inviting and
    // choosing the difficulty open up, while both start and ready are hidden, as there is nobody
    // to play with.
    room->onMatchingStateGet(nullptr, fortara::MatchingState::Preparing);
    EXPECT_TRUE(fortara::DataManager::getInstance().master);
    EXPECT_TRUE(room->getButtonInvite()->isVisible());
    EXPECT_FALSE(room->getButtonStart()->isVisible());
    EXPECT_FALSE(room->getButtonReady()->isVisible());
    EXPECT_TRUE(room->getButtonDifficulty()->isEnabled());
    EXPECT_EQ(room->getShownStage(), 1);
    EXPECT_TRUE(room->isFriendReady()) << "never cleared";
}

TEST_F(CompanionRoomTest, TheStartBeforeTheGuestIsReadyOnlyShowsTheToast) {
    StageStartCompanionDialog* room = open(true);
    ASSERT_NE(room, nullptr);
    // The guest has not reported ready in this case, so the press must end in the toast and send
    // no start request.
    const auto sent = sentDuring([&] { room->onStartClicked(); });
    EXPECT_EQ(countOf(sent, "cmd_game_start"), 0u);
    auto* toast = fortara::PopupManager::getInstance().getPopupText("guest_not_ready_toast_");
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->getKey().value_or(""), "guest_not_ready_key");
}

// ---------------------------------------------------------------------------------------------
// what the partner sends

TEST_F(CompanionRoomTest, AMapAnswerOutsideTheTablesChangesNothing) {
    StageStartCompanionDialog* room = open(false, 12, Difficulty::Medium);
    ASSERT_NE(room, nullptr);
    auto& store = fortara::DataManager::getInstance();
    const auto good = [] { return answer(7, 2, {0, 1, 2, 3}, {2, 1, 0, 0}, {0, 1, 0}); };
    // The sound answer moves the room off stage 12 and medium, which proves that answers are taken
    // at all. Its values are then the state that every bad row must leave alone.
    room->onMapEvent(good());
    ASSERT_EQ(room->getShownStage(), 7) << "a sound answer is taken";
    EXPECT_EQ(qv::get<saved::ChosenDifficulty>(), Difficulty::Hard);
    EXPECT_EQ(store.getEnemiesLeft(), (std::vector<std::int32_t>{0, 1, 0}));

    const auto missing = [] {
        // The bare copy takes the kind, the three lists and the difficulty but no k_m_i, so the
        // stage is the one key missing.
        auto p = answer(7, 1, {0}, {1}, {0});
        auto bare = Sfs2X::SFSObject::NewInstance();
        for (const char* key : {"k_a", "enemy_indexes", "enemy_counts", "enemy_lefts", "k_m_d"}) {
            if (std::string(key) == "k_a") bare->PutUtfString(key, "k_a_answer");
        }
        bare->PutIntArray("enemy_indexes", p->GetIntArray("enemy_indexes"));
        bare->PutIntArray("enemy_counts", p->GetIntArray("enemy_counts"));
        bare->PutIntArray("enemy_lefts", p->GetIntArray("enemy_lefts"));
        bare->PutInt("k_m_d", 1);
        return bare;
    };
    const auto textForArray = [] {
        auto p = answer(9, 1, {0}, {1}, {0});
        p->PutUtfString("enemy_counts", "1");
        return p;
    };
    // Each row breaks one rule and keeps the others. The five kinds have five counts and five
    // queue entries; the counts 2 and -1 add up to the one entry queued, so a check of the sum
    // alone would let them through; the short queue has three entries where 2 + 2 asks for four.
    // Most rows name stage 9, so a stage taken over before the check would show against the 7.
    const std::vector<std::pair<const char*, boost::shared_ptr<Sfs2X::ISFSObject>>> rows = {
        {"stage 0", answer(0, 1, {0}, {1}, {0})},
        {"stage 251", answer(251, 1, {0}, {1}, {0})},
        {"difficulty 3", answer(9, 3, {0}, {1}, {0})},
        {"five kinds", answer(9, 1, {0, 1, 2, 3, 4}, {1, 1, 1, 1, 1}, {0, 1, 2, 3, 4})},
        {"kind 25", answer(9, 1, {25}, {1}, {0})},
        {"count -1", answer(9, 1, {0, 1}, {2, -1}, {0})},
        {"a queue one short", answer(9, 1, {0, 1}, {2, 2}, {0, 1, 0})},
        {"a queue entry 30", answer(9, 1, {0}, {2}, {0, 30})},
        {"a key missing", missing()},
        {"a text where a list belongs", textForArray()},
    };
    // The rows share one room and nothing is reset between them, so a row that changed something
    // would also fail those after it.
    for (const auto& [name, params] : rows) {
        SCOPED_TRACE(name);
        // A new capture for each row, so the warning counted at the end is that row's own.
        android::ScopedLogCapture log(false);
        room->onMapEvent(params);
        EXPECT_EQ(room->getShownStage(), 7);
        EXPECT_EQ(qv::get<saved::Stage>(), 7u);
        EXPECT_EQ(qv::get<saved::ChosenDifficulty>(), Difficulty::Hard);
        EXPECT_EQ(store.getGameInfo()->level, 7);
        // All three enemy lists are compared, since an answer refused halfway could have replaced
        // one of them already.
        EXPECT_EQ(store.getEnemiesLeft(), (std::vector<std::int32_t>{0, 1, 0}));
        EXPECT_EQ(store.getEnemiesType(), (std::vector<std::int32_t>{0, 1, 2, 3}));
        EXPECT_EQ(store.getEnemiesCount(), (std::vector<std::int32_t>{2, 1, 0, 0}));
        EXPECT_EQ(log.entries(ANDROID_LOG_WARN).size(), 1u) << "one warning";
    }
}

TEST_F(CompanionRoomTest, AStartAnswerForNoPlayableStageLeavesTheRoomForTheRoot) {
    StageStartCompanionDialog* room = open(true);
    ASSERT_NE(room, nullptr);
    const std::uint64_t matches = qv::get<saved::CoopMatches>();
    auto params = Sfs2X::SFSObject::NewInstance();
    params->PutBool("key_is_success", true);
    GameInfo game;
    // The answer reports success but names stage 999, outside 1 to 250. The flag alone must not
    // start a battle.
    game.update(room_, GameMode::Companion, 999, Difficulty::Easy);
    params->PutSFSObject("k_g_info", game.toSFSObject());
    const auto sent = sentDuring([&] { room->onStartGame(params); });
    // Leaving is a request type of its own and not an extension command, so it is counted by type
    // where the other cases use countOf().
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(),
                            [](const RecordedRequest& r) { return r.type == RecordedRequest::Type::LeaveRoom; }),
              1);
    frames(kShowFrames);
    EXPECT_EQ(top(), nullptr) << "the room went";
    EXPECT_EQ(qv::get<saved::CoopMatches>(), matches) << "no match counted";
    auto* toast = fortara::PopupManager::getInstance().getPopupText("_server_");
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->getKey().value_or(""), "server_response_error_key");
}

TEST_F(CompanionRoomTest, AStartAnswerInARoomReopenedByAResultScreenRunsItsCallbackInPlaceOfANewBattle) {
    StageStartCompanionDialog* room = open(false);
    ASSERT_NE(room, nullptr);
    int restarted = 0;
    engine::Scene* shown = director_->getRunningScene();
    // With this callback set, the room hands the start over to it and opens no battle scene. The
    // level is checked inside the callback because the game's settings must be in the store before
    // it runs.
    room->setStartGameCallback([&] {
        ++restarted;
        EXPECT_EQ(fortara::DataManager::getInstance().getGameInfo()->level, 12) << "the started game's settings first";
    });
    const std::uint64_t matches = qv::get<saved::CoopMatches>();
    auto params = Sfs2X::SFSObject::NewInstance();
    params->PutBool("key_is_success", true);
    GameInfo game;
    game.update(room_, GameMode::Companion, 12, Difficulty::Easy);
    params->PutSFSObject("k_g_info", game.toSFSObject());
    // The same answer twice: the second must neither run the callback again nor count another
    // match.
    room->onStartGame(params);
    room->onStartGame(params);
    frames(kShowFrames);
    EXPECT_EQ(top(), nullptr) << "the room went";
    EXPECT_EQ(restarted, 1);
    EXPECT_EQ(qv::get<saved::CoopMatches>(), matches + 1);
    EXPECT_EQ(director_->getRunningScene(), shown) << "no battle scene of its own";
}

TEST_F(CompanionRoomTest, AStartAnswerWhileTheRoomIsStillOpeningClosesItOnceShownAndRunsTheStartOnce) {
    // The host's room reopened with the guest ready already: the start comes back before the
    // room's pop-out has ended.
    StageStartCompanionDialog* room = open(true, 1, Difficulty::Easy, false);
    ASSERT_NE(room, nullptr);
    // Fatal, because the case means nothing once the show has ended: the start would then take the
    // ordinary path.
    ASSERT_FALSE(room->isActive()) << "the show is still running";
    // Shared: a room left open would start again in the tear-down.
    const auto restarted = std::make_shared<int>(0);
    // The counter is captured by value as a shared pointer, so the callback can still run after
    // this function has returned.
    room->setStartGameCallback([restarted] { ++*restarted; });
    const std::uint64_t matches = qv::get<saved::CoopMatches>();
    auto params = Sfs2X::SFSObject::NewInstance();
    params->PutBool("key_is_success", true);
    GameInfo game;
    game.update(room_, GameMode::Companion, 3, Difficulty::Easy);
    params->PutSFSObject("k_g_info", game.toSFSObject());
    android::ScopedLogCapture log;
    room->onStartGame(params);
    room->onStartGame(params);
    // These frames cover both the rest of the show and the hide that follows it. The room cannot
    // close while it is opening, so the close has to wait for the show's end.
    frames(kShowFrames);
    EXPECT_EQ(top(), nullptr) << "the room went";
    EXPECT_EQ(*restarted, 1);
    EXPECT_EQ(qv::get<saved::CoopMatches>(), matches + 1);
    EXPECT_EQ(fortara::DataManager::getInstance().getGameInfo()->level, 3);
    // Trying to hide a dialog that is not yet active leaves a log line with this text. Its absence
    // shows that the close was put off and not attempted too early.
    for (const android::LogEntry& entry : log.entries()) {
        EXPECT_EQ(entry.text.find("attempted to hide"), std::string::npos) << entry.text;
    }
}

// ---------------------------------------------------------------------------------------------
// counting and the boosters

TEST_F(CompanionRoomTest, TheMatchesAtTheMilestonesSendTheirConversion) {
    // These are the counts before the match, so the totals reached are 1, 2, 3, 5, 10 and 20.
    for (const std::uint64_t before : {0u, 1u, 2u, 4u, 9u, 19u}) {
        SCOPED_TRACE(before);
        qv::set<saved::CoopMatches>(before);
        // Emptied on each pass, since the whole list is compared and must hold this match's event
        // alone.
        events_.clear();
        StageStartCompanionDialog::countMatch();
        EXPECT_EQ(qv::get<saved::CoopMatches>(), before + 1);
        const std::string expected = "conversion conversion_play_companion_" + std::to_string(before + 1) + "_matches";
        // Each total but 3 sends exactly one event: 4 before gives
        // conversion_play_companion_5_matches. The third match is counted but must send nothing.
        const bool sentOne = before + 1 == 3 ? events_.empty() : events_ == std::vector<std::string>{expected};
        EXPECT_TRUE(sentOne) << ::testing::PrintToString(events_);
    }
}

TEST_F(CompanionRoomTest, TheBoosterSlotsFollowTheClocksSeed) {
    for (const std::uint32_t seed : {5489u, 77u}) {
        SCOPED_TRACE(seed);
        // The seed is set before the reset, and the reset is done on each pass, or the second room
        // would go on with the first seed's sequence.
        clock_.setSeed(seed);
        StageStartCompanionDialog::resetBoosterGenerator();
        // The draw written out: minimal standard, Fisher-Yates from the front, entry 0 left out.
        std::uint64_t state = seed % 2147483647u;
        // The generator only multiplies, so a state of 0 would stay 0 for good.
        if (state == 0) state = 1;
        std::vector<std::int32_t> order(fortara::BonusItemIndices.begin(), fortara::BonusItemIndices.end());
        // The last entry has nothing left to be swapped with, so the loop stops one short and
        // makes no draw for it.
        for (std::size_t i = 0; i + 1 < order.size(); ++i) {
            const std::uint32_t span = static_cast<std::uint32_t>(order.size() - i);
            // The largest multiple of span within the 2147483646 possible draws. Draws from there
            // up are thrown away so that each remainder is equally likely: with a span of 4 the
            // limit is 2147483644, and the top two values are drawn again.
            const std::uint32_t limit = 2147483646u - 2147483646u % span;
            std::uint32_t draw = 0;
            do {
                // The product can pass 32 bits, hence the 64-bit state. From seed 77 the first
                // state is 77 * 48271 = 3716867.
                state = state * 48271u % 2147483647u;
                // States run from 1 to 2147483646, so taking 1 off makes the draws start at 0.
                draw = static_cast<std::uint32_t>(state) - 1u;
            } while (draw >= limit);
            std::swap(order[i], order[i + draw % span]);
        }
        StageStartCompanionDialog* room = open(true);
        ASSERT_NE(room, nullptr);
        std::vector<std::int32_t> shown;
        // The shown order is the order of the children, so other widgets among them are skipped
        // and the items are compared by position.
        for (engine::Node* child : room->getWidgetContent()->getChildren()) {
            if (auto* item = dynamic_cast<fortara::BigBonusItem*>(child)) shown.push_back(item->getIndexConfig());
        }
        EXPECT_EQ(shown, std::vector<std::int32_t>(order.begin() + 1, order.end()));
        // Hidden within the loop, so that the next pass opens a new room with its own draw.
        room->hide();
        frames(kShowFrames);
    }
}

// ---------------------------------------------------------------------------------------------
// the screen

TEST_F(CompanionRoomTest, TheHostsButtonsAnswerTouchesAtTheirCentres) {
    StageStartCompanionDialog* room = open(true, 250);
    ASSERT_NE(room, nullptr);
    ASSERT_NO_FATAL_FAILURE(press(named(room, "onNextStageClicked")));
    EXPECT_EQ(room->getShownStage(), 1);
    ASSERT_NO_FATAL_FAILURE(press(named(room, "onBackStageClicked")));
    EXPECT_EQ(room->getShownStage(), 250);

    // The touch has to do what the direct call does: one step from easy to medium and one update
    // sent.
    const auto sent = sentDuring([&] { press(room->getButtonDifficulty()); });
    EXPECT_EQ(qv::get<saved::ChosenDifficulty>(), Difficulty::Medium);
    EXPECT_EQ(countOf(sent, "c_m_update"), 1u);

    const auto none = sentDuring([&] { press(room->getButtonStart()); });
    EXPECT_EQ(countOf(none, "cmd_game_start"), 0u);
    EXPECT_NE(fortara::PopupManager::getInstance().getPopupText("guest_not_ready_toast_"), nullptr);

    engine::Scene* before = director_->getRunningScene();
    ASSERT_NO_FATAL_FAILURE(press(named(room, "onStageClicked")));
    frames(2);
    // The map is recognised by its layer's tag in the running scene, which proves more than that
    // the scene changed.
    EXPECT_TRUE(dynamic_cast<fortara::MapLayer*>(director_->getRunningScene()->getChildByTag(fortara::MapLayer::kRootTag)))
        << "the stage map";
    director_->popScene();
    frames(kShowFrames);
    ASSERT_EQ(director_->getRunningScene(), before);

    // The partner gone, the invite button leads to the invite-friend dialog.
    room->onMatchingStateGet(nullptr, fortara::MatchingState::Preparing);
    ASSERT_TRUE(room->getButtonInvite()->isVisible());
    // Pressing invite takes the room off the screen, which may drop its last other reference. This
    // one keeps it alive for the isRunning() check at the end.
    const engine::RefPtr<StageStartCompanionDialog> keep(room);
    ASSERT_NO_FATAL_FAILURE(press(room->getButtonInvite()));
    frames(kShowFrames);
    ASSERT_NE(top(), nullptr);
    EXPECT_EQ(top()->getTag(), fortara::SmartfoxLayer::kInviteFriendTag);
    EXPECT_FALSE(room->isRunning()) << "the room hidden";
}

TEST_F(CompanionRoomTest, EveryMemberIsBoundAndTheGuestsReadyGoesToTheServer) {
    // Capturing starts before the room is opened, because binding errors are logged while its
    // layout is loaded.
    android::ScopedLogCapture log(false);
    StageStartCompanionDialog* room = open(false);
    ASSERT_NE(room, nullptr);
    EXPECT_TRUE(log.entries(ANDROID_LOG_ERROR).empty()) << "every member bound";
    for (engine::Node* member : std::vector<engine::Node*>{
             room->getTextStage(), room->getButtonDifficulty(), room->getButtonInvite(), room->getButtonReady(),
             room->getButtonStart(), room->getFriendButtonInvite(), room->getWidgetContent(), room->getMyName(),
             room->getFriendName(), room->getMyStatus(), room->getFriendStatus(), room->getMyTank(),
             room->getFriendTank(), room->getMenuSelect(), room->getTextBotNumber(3), room->getIconBot(3)}) {
        EXPECT_NE(member, nullptr);
    }
    EXPECT_EQ(room->getFriendName()->getString(), partner_->record().name);
    EXPECT_TRUE(room->getButtonReady()->isVisible());
    EXPECT_FALSE(room->getButtonStart()->isVisible());
    ASSERT_NO_FATAL_FAILURE(press(room->getButtonReady()));
    // The list is checked for being empty before back() is called on it. The newest state is the
    // one looked at, since earlier ones may have reached the partner already.
    ASSERT_TRUE(stepUntil([&] { return !partner_->received("cmd_matching_get").empty() &&
                                       partner_->received("cmd_matching_get").back()->GetInt("k_m_s") == 1; }));
    EXPECT_EQ(room->getMyStatus()->getKey().value_or(""), "button_ready_key");
    // Once ready is sent the button is disabled, so a second touch cannot send it again.
    EXPECT_FALSE(room->getButtonReady()->isEnabled());
}

}  // namespace
}  // namespace fortara_test
