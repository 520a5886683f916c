// The online entry dialogs (the log-in confirmation, the online-mode choice and the entry tank
// dialog) over a running scene, drawn headless: the game's lobby, connector and online data
// store logged in to the stand-in game server on loopback, a hosting client peer where a test
// needs one, the build's sheets, layouts, strings and stage maps, and the wallet and saved data
// in the test's folder. Buttons are pressed by touches at their centres through the view.
#include <android/log.h>
#include <android/log/LogCapture.h>

#include <algorithm>
#include <boost/make_shared.hpp>
#include <functional>
#include <string>
#include <vector>

#include "constants/Boosters.h"
#include "dialogs/DialogFactory.h"
#include "dialogs/InfoDialog.h"
#include "dialogs/InviteFriendDialog.h"
#include "dialogs/LoginConfirmDialog.h"
#include "dialogs/SelectOnlineModeDialog.h"
#include "dialogs/SelectTankDialog.h"
#include "dialogs/StageStartCompanionDialog.h"
#include "dialogs/StageStartPvPDialog.h"
#include "dialogs/shops/ShopDialog.h"
#include "engine/platform/FileUtils.h"
#include "engine/ui/Button.h"
#include "fortara/online/LobbyServerFixture.h"
#include "fortara/scenes/MenuFixture.h"
#include "iap/IAPManager.h"
#include "managers/CrashlyticsAgent.h"
#include "managers/Preferences.h"
#include "sfs2x/requests/JoinRoomRequest.h"
#include "sprites/MultilingualButton.h"
#include "sprites/MultilingualText.h"

namespace fortara_test {
namespace {

using fortara::DialogFactory;
using fortara::GameInfo;
using fortara::GameMode;
using fortara::SmartfoxLayer;
using fortara::UserInfo;
using qv::stagekit::Dialog;
namespace saved = fortara::saved;

// Drawn after a show, a hide or a choice, so that the animation has run out before a test looks at
// the result. It has to outlast the longest of them: closeAll would otherwise find the same dialog
// still on top.
constexpr int kShowFrames = 30;
// The wallet's item id for coins, used for reading and setting the balance and as a plain purchase
// in the wallet test.
constexpr const char* kCoin = "coin_currency_item_id_key";

// What a choice leaves on top.
enum class Opens { Nothing, InviteFriend, CoinQuestion, CompanionRoom, PvPRoom };

// Shared ground for the tests below: opens dialogs and presses their buttons, sets the coin
// balance, puts the local player in a host's room and names what is on top afterwards. The wallet,
// the data store and the service locator are process-wide, so state left by one row is seen by the
// next unless the row sets it again.
class OnlineEntryTest : public LobbyServerTest {
protected:
    std::vector<std::string> sheets() const override {
        return {"button-sheet", "dialog-sheet", "loading-sheet", "common-sheet", "ui-sheet",
                "tank-0-sheet", "tank-1-sheet", "tank-2-sheet", "terrain-sheet"};
    }

    void SetUp() override {
        LobbyServerTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so the failure has
        // to be looked up here before anything is built on it.
        if (HasFatalFailure()) {
            return;
        }
        // The agent is a singleton that may already be set up by an earlier test of the same
        // process.
        if (!fortara::CrashlyticsAgent::getInstance().isInitialized()) {
            fortara::CrashlyticsAgent::getInstance().initialize();
        }
        fortara::IAPManager::getInstance().initialize();
        // The companion room's layout and stage maps come through the search paths, as in the game.
        auto* files = engine::FileUtils::getInstance();
        std::vector<std::string> paths = files->getSearchPaths();
        // Put in front, so these two folders are searched before the paths already there.
        paths.insert(paths.begin(), {"map", "interfaces"});
        files->setSearchPaths(paths);
        fortara::ServiceLocator::registerAnalytics(std::make_unique<OpenEvents>(labelled_));
    }

    void TearDown() override {
        // Dialogs go first, while the scene and the server connection that they may use are still
        // up.
        closeAll();
        LobbyServerTest::TearDown();
    }

    void closeAll() {
        // Hiding one dialog can uncover another, so the top is asked for again after each hide
        // until none is left.
        while (Dialog* open = top()) {
            open->hide();
            frames(kShowFrames);
        }
    }

    template <class T>
    T* shown(T* dialog) {
        // A function that returns a value cannot use ASSERT, so a null dialog is reported here,
        // handed back, and left for the caller's own ASSERT to stop the test. Callers hold the
        // result in a RefPtr because they ask it isActive() after it has hidden.
        EXPECT_NE(dialog, nullptr);
        if (dialog != nullptr) {
            dialog->show(Dialog::TopLevel);
            frames(kShowFrames);
        }
        return dialog;
    }

    // The button of the layout named after its selector.
    static engine::ui::Button* button(engine::Node* dialog, const std::string& name) {
        // Looks at direct children and not deeper. A missing name gives nullptr, which press()
        // turns into a test failure.
        for (engine::Node* child : dialog->getChildren()) {
            auto* found = dynamic_cast<engine::ui::Button*>(child);
            if (found != nullptr && found->getName() == name) return found;
        }
        return nullptr;
    }
    void press(engine::Node* node) {
        // This ends press() and not the test that called it; where the steps after a press depend
        // on it, the call is wrapped in ASSERT_NO_FATAL_FAILURE.
        ASSERT_NE(node, nullptr);
        tapNode(node);
    }
    // A point by the frame's corner, clear of the dialog's body at the frame sizes used here.
    void tapOutside() { tapAt(engine::Vec2(2.f, 2.f)); }

    // The balance is moved by its difference, since the wallet is driven through give and take:
    // from 5 to 4 takes 1, from 0 to 5 gives 5, and an equal balance calls neither. `now` is read
    // once, so the two branches cannot both run.
    static void setCoins(std::int32_t coins) {
        fortara::IAPManager& wallet = fortara::IAPManager::getInstance();
        const std::int32_t now = wallet.getItemBalance(kCoin);
        if (coins > now) wallet.giveItemBalance(kCoin, coins - now);
        if (coins < now) wallet.takeItemBalance(kCoin, now - coins);
    }
    static std::int32_t coins() { return fortara::IAPManager::getInstance().getItemBalance(kCoin); }

    // What is on top now, by the rows' names.
    static Opens onTop() {
        // A dialog counts when both its class and its tag fit. The two pre-match rooms share one
        // tag, so the class tells them apart. A dialog that fits no case gives Nothing as well,
        // which is why tests that need an empty screen also check top() for null.
        Dialog* dialog = top();
        if (dialog == nullptr) return Opens::Nothing;
        if (dynamic_cast<fortara::InviteFriendDialog*>(dialog) && dialog->getTag() == SmartfoxLayer::kInviteFriendTag) {
            return Opens::InviteFriend;
        }
        if (dynamic_cast<fortara::StageStartCompanionDialog*>(dialog) && dialog->getTag() == SmartfoxLayer::kPreMatchRoomTag) {
            return Opens::CompanionRoom;
        }
        if (dynamic_cast<fortara::StageStartPvPDialog*>(dialog) && dialog->getTag() == SmartfoxLayer::kPreMatchRoomTag) {
            return Opens::PvPRoom;
        }
        auto* info = dynamic_cast<fortara::InfoDialog*>(dialog);
        // The question is an ordinary InfoDialog, recognised by the key of its text and not by the
        // translated words. A text without a key compares as the empty string and does not match.
        if (info != nullptr && info->getContentText() &&
            info->getContentText()->getKey().value_or("") == "revive_not_enough_coin_key" && info->getCancellable()) {
            return Opens::CoinQuestion;
        }
        return Opens::Nothing;
    }

    // The question's OK opens the shop on its coin tab with the open event from `screen`.
    void expectQuestionLeadsToCoinShop(const std::string& screen) {
        // Held past its hiding, because its isActive() is read once the shop has taken its place.
        const engine::RefPtr<fortara::InfoDialog> question(dynamic_cast<fortara::InfoDialog*>(top()));
        ASSERT_NE(question.get(), nullptr);
        EXPECT_EQ(question->getSlotButton(0)->getTitleText(), "OK");
        // Drops the events recorded on the way to the question, so the count below covers this
        // press alone.
        labelled_.clear();
        ASSERT_NO_FATAL_FAILURE(press(question->getSlotButton(0)));
        frames(kShowFrames);
        auto* shop = dynamic_cast<fortara::ShopDialog*>(top());
        ASSERT_NE(shop, nullptr);
        EXPECT_EQ(shop->getCurrentTab(), fortara::ShopDialog::kTabCoin);
        EXPECT_FALSE(question->isActive());
        // Exactly one such event, for example "track_open / dialog_select_tank /
        // dialog_shop_coin". Other events in the list do not matter.
        EXPECT_EQ(std::count(labelled_.begin(), labelled_.end(), "track_open / " + screen + " / dialog_shop_coin"), 1)
            << ::testing::PrintToString(labelled_);
    }

    // Asks the server's own record and not the client's view of it. A room that no longer exists
    // counts as not being in it, so waiting for a leave also ends when the room is removed.
    static bool inRoom(gameserver::GameServer& server, std::int32_t room, std::int32_t user) {
        const auto found = server.room(room);
        return found && std::find(found->userIds.begin(), found->userIds.end(), user) != found->userIds.end();
    }

    // A new host peer makes a room and invites the local player to a companion game, and the
    // local player joins it (the invitation's own dialog put away): the store holds the host as
    // the partner and the game in the mode, the local player the guest. The room's id, 0 after
    // a failure.
    std::int32_t joinedHostsRoom(GameMode mode) {
        // The counter gives each call a fresh name (HOST1, HOST2 and so on), so a test with
        // several rows never logs in the same peer name twice.
        host_ = addPeer("HOST" + std::to_string(++hosts_));
        if (host_ == nullptr) return 0;
        ClientPeer* host = host_;
        // Answers are counted before the request and waited for as growth, so an earlier answer
        // cannot be taken for this one. The room join below is awaited in the same way.
        const std::size_t made = host->received("cmd_req_create_room").size();
        host->send("cmd_req_create_room");
        EXPECT_TRUE(stepUntil([&] { return host->received("cmd_req_create_room").size() > made; }));
        // EXPECT does not stop the function, so a wait that ran out is caught here, before back()
        // would read an empty list.
        if (host->received("cmd_req_create_room").size() <= made) return 0;
        const std::int32_t room = host->received("cmd_req_create_room").back()->GetInt("key_room_id");
        const std::size_t joins = host->count(Sfs2X::Core::SFSEvent::ROOM_JOIN);
        // The host enters its own room before inviting, so it is already inside when the local
        // player arrives.
        host->client()->Send(boost::make_shared<Sfs2X::Requests::JoinRoomRequest>(room));
        EXPECT_TRUE(stepUntil([&] { return host->count(Sfs2X::Core::SFSEvent::ROOM_JOIN) > joins; }));
        GameInfo game;
        // The invitation is sent as a companion game whatever `mode` is; the wanted mode is
        // written into the store at the end.
        game.update(room, GameMode::Companion, 1, fortara::Difficulty::Easy);
        auto params = Sfs2X::SFSObject::NewInstance();
        params->PutSFSObject("k_g_info", game.toSFSObject());
        params->PutSFSObject("ivt_sender", host->record().toSFSObject());
        params->PutSFSObject("ivt_receipt", fortara::DataManager::getInstance().getMyInfo()->toSFSObject());
        host->send("cmd_ivt", params);
        // The invitation travels through the server, so its dialog appears some steps later. It is
        // waited for and closed here, or it would come up in the middle of the test and be taken
        // for the result.
        EXPECT_TRUE(stepUntil([&] { return top() != nullptr; })) << "the invitation shown";
        frames(kShowFrames);
        closeAll();
        bool joined = false;
        lobby_->requestJoinRoom(room, [&](bool ok) { joined = ok; });
        EXPECT_TRUE(stepUntil([&] { return joined; }));
        // The callback above writes to the local `joined` by reference. It is taken out before the
        // function returns, so that a later join cannot write to a variable that is gone.
        lobby_->setJoinRoomCallback({});
        fortara::DataManager& store = fortara::DataManager::getInstance();
        // Replaces whatever the invitation and the join left in the store with the game the test
        // asks for. A caller that plays the host must set `master` after this function, which
        // leaves it false.
        store.getGameInfo()->update(room, mode, 1, fortara::Difficulty::Easy);
        store.getFriendInfo()->clone(std::make_shared<UserInfo>(host->record()));
        store.master = false;
        return room;
    }

    // Counts the lines handed to the Java side's crash log that equal the signature in full; a
    // differing parameter list would not count.
    std::size_t crumbs(const std::string& signature) const {
        const auto lines = javaSide().sent("FirebaseCrashlytics_log");
        return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), signature));
    }

    Calls labelled_;  // "action / category / label"
    // The peer made by the latest joinedHostsRoom call, null when it could not be added.
    ClientPeer* host_ = nullptr;
    // Hosts made so far in this test, the source of their names.
    int hosts_ = 0;
};

// ---------------------------------------------------------------------------------------------
// the log-in confirmation

TEST_F(OnlineEntryTest, TheConfirmationRunsItsActionOnceWithItselfAndDoesNotHideOnItsOwn) {
    struct Row {
        const char* name;
        bool withAction;
        int taps;
    };
    const Row rows[] = {
        {"an action, one press", true, 1},
        {"an action, two presses", true, 2},
        {"no action", false, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<Dialog*> ranWith;
        DialogFactory::DialogAction action;
        // Left empty for the last row, so the dialog has to cope with a press that has nothing to
        // run.
        if (row.withAction) action = [&](Dialog* dialog) { ranWith.push_back(dialog); };
        const engine::RefPtr<fortara::LoginConfirmDialog> confirm(shown(DialogFactory::createLoginConfirmDialog(action)));
        ASSERT_NE(confirm.get(), nullptr);
        EXPECT_TRUE(confirm->getCancellable());
        engine::ui::Button* logIn = button(confirm.get(), "onLoginPressed");
        ASSERT_NE(logIn, nullptr);
        const std::size_t clicks = effects8();
        // In the two-press rows the second tap meets a button already disabled by the first, so
        // the click count may rise by 1 and not by 2.
        for (int tap = 0; tap < row.taps; ++tap) {
            press(logIn);
            frames(2);
        }
        EXPECT_FALSE(logIn->isEnabled());
        EXPECT_EQ(effects8(), clicks + 1);
        // The action must have run once and been handed this very dialog; without an action the
        // list stays empty.
        EXPECT_EQ(ranWith, row.withAction ? std::vector<Dialog*>{confirm.get()} : std::vector<Dialog*>{});
        // Time enough for a hide to finish, had the press started one.
        frames(kShowFrames);
        EXPECT_TRUE(confirm->isActive()) << "the action decides";
        // A second call from elsewhere than the disabled button runs nothing either.
        confirm->onLoginPressed(nullptr);
        EXPECT_EQ(ranWith.size(), row.withAction ? 1u : 0u);
        closeAll();
    }
    // At least one line for each of the three rows. The lower bound leaves open whether the
    // refused repeat calls are logged too.
    EXPECT_GE(crumbs("void fortara::LoginConfirmDialog::onLoginPressed(engine::Ref*)"), 3u);
}

// ---------------------------------------------------------------------------------------------
// the online-mode choice

TEST_F(OnlineEntryTest, TheModeChoiceHostsTheModeAndOpensTheWayOn) {
    struct Row {
        const char* name;
        std::vector<const char*> presses;  // button names, "outside" for a tap outside
        std::int32_t coins;
        GameMode mode;  // the store's afterwards (it starts as the campaign)
        bool master;    // afterwards (it starts true)
        Opens opens;
    };
    // The duel needs 5 coins: 5 leads to the invitation and 4 to the coin question, while the
    // companion game goes through with 0. In the fourth row the second button is pressed after the
    // choice is made, and the mode must stay Companion.
    const Row rows[] = {
        {"companion", {"onCompanionClicked"}, 0, GameMode::Companion, true, Opens::InviteFriend},
        {"duel with the ticket's price", {"onPvPClicked"}, 5, GameMode::PvP, true, Opens::InviteFriend},
        {"duel a coin short", {"onPvPClicked"}, 4, GameMode::PvP, true, Opens::CoinQuestion},
        {"companion, then the duel while it hides", {"onCompanionClicked", "onPvPClicked"}, 5, GameMode::Companion,
         true, Opens::InviteFriend},
        {"a tap outside", {"outside"}, 5, GameMode::Campaign, false, Opens::Nothing},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        setCoins(row.coins);
        fortara::DataManager& store = fortara::DataManager::getInstance();
        // The store outlives the row, so both values are reset here. They start as campaign and
        // host so that a choice shows in the mode and a tap outside shows in the master flag,
        // which it turns false.
        store.getGameInfo()->mode = GameMode::Campaign;
        store.master = true;
        const engine::RefPtr<fortara::SelectOnlineModeDialog> choice(
            shown(DialogFactory::createSelectOnlineModeDilalog()));
        ASSERT_NE(choice.get(), nullptr);
        EXPECT_TRUE(choice->getCancellable());
        const std::size_t clicks = effects8();
        for (const char* name : row.presses) {
            if (std::string(name) == "outside") {
                tapOutside();
            } else {
                press(button(choice.get(), name));
                // Checked straight after the press, before the hide has been given its frames,
                // since that is when a second tap could still land.
                EXPECT_FALSE(button(choice.get(), name)->isEnabled()) << name;
            }
        }
        frames(kShowFrames);
        EXPECT_EQ(store.getGameInfo()->mode, row.mode);
        EXPECT_EQ(store.master, row.master);
        EXPECT_FALSE(choice->isActive());
        EXPECT_EQ(onTop(), row.opens);
        // One click for a choice, even in the row with two presses, and none for the tap outside.
        EXPECT_EQ(effects8(), clicks + (row.opens == Opens::Nothing ? 0u : 1u));
        EXPECT_EQ(coins(), row.coins) << "nothing paid";
        if (row.opens == Opens::CoinQuestion) {
            // Run after the common checks, because it replaces the question with the shop. The
            // store is then read once more: being short of coins must not undo the chosen duel or
            // the host's role.
            ASSERT_NO_FATAL_FAILURE(expectQuestionLeadsToCoinShop("dialog_select_online_mode"));
            EXPECT_EQ(store.getGameInfo()->mode, GameMode::PvP) << "the duel kept";
            EXPECT_TRUE(store.master);
        }
        closeAll();
    }
}

// ---------------------------------------------------------------------------------------------
// host and guest play, against a host peer whose room the game joined

// Each dialog's way to the host's or the guest's play: the mode choice's own operations, the
// entry tank dialog's play button by the store's master flag.
enum class Entry { ModeChoiceHost, ModeChoiceGuest, TankPlay };

TEST_F(OnlineEntryTest, HostAndGuestPlayOpenTheInvitationTheQuestionOrTheRoomOfTheMode) {
    // `master` and `mode` are both what the store is given and what it must still hold afterwards,
    // as playing changes neither.
    struct Row {
        const char* name;
        Entry entry;
        bool master;
        GameMode mode;
        std::int32_t coins;
        Opens opens;
    };
    // For the host the balance decides between invitation and question. For the guest the mode
    // decides: a room for companion or duel, and nothing for the campaign, which has no room to
    // open.
    const Row rows[] = {
        {"mode choice, guest, companion", Entry::ModeChoiceGuest, false, GameMode::Companion, 0, Opens::CompanionRoom},
        {"mode choice, guest, duel", Entry::ModeChoiceGuest, false, GameMode::PvP, 5, Opens::PvPRoom},
        {"mode choice, guest, campaign", Entry::ModeChoiceGuest, false, GameMode::Campaign, 0, Opens::Nothing},
        {"mode choice, host, the ticket's price", Entry::ModeChoiceHost, true, GameMode::PvP, 5, Opens::InviteFriend},
        {"mode choice, host, a coin short", Entry::ModeChoiceHost, true, GameMode::PvP, 4, Opens::CoinQuestion},
        {"tank dialog, guest, companion", Entry::TankPlay, false, GameMode::Companion, 0, Opens::CompanionRoom},
        {"tank dialog, guest, duel", Entry::TankPlay, false, GameMode::PvP, 5, Opens::PvPRoom},
        {"tank dialog, guest, campaign", Entry::TankPlay, false, GameMode::Campaign, 0, Opens::Nothing},
        {"tank dialog, host, the ticket's price", Entry::TankPlay, true, GameMode::PvP, 5, Opens::InviteFriend},
        {"tank dialog, host, a coin short", Entry::TankPlay, true, GameMode::PvP, 4, Opens::CoinQuestion},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new host and room for every row, so nothing carries over from the room left at the end
        // of the row before.
        const std::int32_t room = joinedHostsRoom(row.mode);
        ASSERT_NE(room, 0);
        ClientPeer* host = host_;
        fortara::DataManager& store = fortara::DataManager::getInstance();
        // Set after joining, since joinedHostsRoom leaves the local player as guest.
        store.master = row.master;
        setCoins(row.coins);
        const std::size_t clicks = effects8();
        if (row.entry == Entry::TankPlay) {
            const engine::RefPtr<fortara::SelectTankDialog> dialog(shown(DialogFactory::createSelectTankDialog()));
            ASSERT_NE(dialog.get(), nullptr);
            // The second tap lands while the dialog hides.
            press(button(dialog.get(), "onPlayClicked"));
            press(button(dialog.get(), "onPlayClicked"));
            EXPECT_EQ(effects8(), clicks + 1);
            EXPECT_FALSE(dialog->isActive());
        } else {
            // Created but not shown: the two operations are called directly, without a button, so
            // no click may be counted. The RefPtr keeps the dialog alive through the call.
            const engine::RefPtr<fortara::SelectOnlineModeDialog> choice(DialogFactory::createSelectOnlineModeDilalog());
            ASSERT_NE(choice.get(), nullptr);
            row.entry == Entry::ModeChoiceHost ? choice->onHostPlayClicked() : choice->onGuestPlayClicked();
            EXPECT_EQ(effects8(), clicks);
        }
        frames(kShowFrames);
        EXPECT_EQ(onTop(), row.opens);
        EXPECT_EQ(coins(), row.coins) << "nothing paid";
        EXPECT_EQ(store.master, row.master);
        EXPECT_EQ(store.getGameInfo()->mode, row.mode);
        if (row.opens == Opens::CompanionRoom || row.opens == Opens::PvPRoom) {
            EXPECT_EQ(store.getFriendInfo()->id, host->record().id) << "the host as the partner";
            // The room dialog is of use only while the local player is still in the host's room,
            // so the server is asked as well as the store.
            EXPECT_TRUE(inRoom(*server_, room, connector()->myUserId));
        }
        if (row.opens == Opens::CoinQuestion) {
            // The shop's open event carries the screen the question came from, which differs
            // between the two entries.
            ASSERT_NO_FATAL_FAILURE(expectQuestionLeadsToCoinShop(
                row.entry == Entry::TankPlay ? "dialog_select_tank" : "dialog_select_online_mode"));
        }
        closeAll();
        lobby_->requestLeaveRoom();
        // The next row joins another room, so the leave has to have reached the server first. A
        // fatal check, because the later rows would fail for the wrong reason.
        ASSERT_TRUE(stepUntil([&] { return !inRoom(*server_, room, connector()->myUserId); }));
    }
}

TEST_F(OnlineEntryTest, ATapOutsideTheTankDialogLeavesTheRoomOnlyAsGuest) {
    for (const bool master : {true, false}) {
        SCOPED_TRACE(master ? "host" : "guest");
        const std::int32_t room = joinedHostsRoom(GameMode::Companion);
        ASSERT_NE(room, 0);
        ClientPeer* host = host_;
        fortara::DataManager::getInstance().master = master;
        const engine::RefPtr<fortara::SelectTankDialog> dialog(shown(DialogFactory::createSelectTankDialog()));
        ASSERT_NE(dialog.get(), nullptr);
        // The tap is the same for both roles; the store's master flag alone makes the difference.
        tapOutside();
        frames(kShowFrames);
        EXPECT_FALSE(dialog->isActive());
        EXPECT_EQ(top(), nullptr);
        if (master) {
            // Long enough for a leave to have reached the server.
            int pumps = 0;
            // An absence cannot be waited for, so the predicate merely counts: it is false 60
            // times and true on the 61st call, which keeps client and server running meanwhile.
            stepUntil([&] { return ++pumps > 60; });
            EXPECT_TRUE(inRoom(*server_, room, connector()->myUserId));
            // The host's tap left the room alone, so the test leaves it here and the check below
            // can serve both roles. For the guest that check passes only if the tap itself sent
            // the leave.
            lobby_->requestLeaveRoom();
        }
        EXPECT_TRUE(stepUntil([&] { return !inRoom(*server_, room, connector()->myUserId); }));
        // The host peer is still inside, which also proves that the room exists and that the check
        // above did not pass merely because the room was gone.
        EXPECT_TRUE(inRoom(*server_, room, host->serverId()));
    }
}

// ---------------------------------------------------------------------------------------------
// the wallet's changes while a dialog lives

TEST_F(OnlineEntryTest, OnlyARevivePurchaseClearsTheOfferReportsItAndHides) {
    struct Row {
        const char* name;
        bool tankDialog;
        std::string item;
        bool answered;
    };
    const std::string booster(fortara::BonusItemIds[0]);
    // Each dialog gets the revive and two other purchases; those two must leave the flag, the
    // events and the dialog as they were.
    const Row rows[] = {
        {"mode choice, revive", false, "revive_id_key", true},
        {"mode choice, booster", false, booster, false},
        {"mode choice, coins", false, kCoin, false},
        {"tank dialog, revive", true, "revive_id_key", true},
        {"tank dialog, booster", true, booster, false},
        {"tank dialog, coins", true, kCoin, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Held through the common base, as the rows make two different dialog classes.
        engine::RefPtr<fortara::DialogBase> dialog;
        if (row.tankDialog) {
            dialog = shown(DialogFactory::createSelectTankDialog());
        } else {
            dialog = shown(DialogFactory::createSelectOnlineModeDilalog());
        }
        ASSERT_NE(dialog.get(), nullptr);
        // Set to 1 before the purchase, so that a cleared flag (0) can be told from an untouched
        // one.
        qv::set<saved::RunOver>(1u);
        // After the dialog is shown, so that events from its opening are not compared below.
        labelled_.clear();
        // The dialog is not touched: the change in the wallet is the whole trigger.
        fortara::IAPManager::getInstance().giveItemBalance(row.item, 1);
        frames(kShowFrames);
        EXPECT_EQ(qv::get<saved::RunOver>(), row.answered ? 0u : 1u);
        const std::string click =
            std::string("track_click / dialog_revive / ") + (row.tankDialog ? "Coin success button" : "Use coin success");
        // Compares the whole list, so an extra event fails as well as a missing one. The label's
        // last part differs between the two dialogs.
        EXPECT_EQ(labelled_, row.answered ? Calls{click} : Calls{});
        EXPECT_EQ(dialog->isActive(), !row.answered);
        closeAll();
    }
    // Gone with its dialog: a later change reaches nothing.
    qv::set<saved::RunOver>(1u);
    labelled_.clear();
    // The last row's dialog is closed and its RefPtr went out of scope with the loop. A listener
    // that outlived it would set the flag to 0 and add a click event here.
    fortara::IAPManager::getInstance().giveItemBalance("revive_id_key", 1);
    EXPECT_EQ(qv::get<saved::RunOver>(), 1u);
    EXPECT_TRUE(labelled_.empty());
}

// ---------------------------------------------------------------------------------------------
// the screens

class OnlineEntryScreenTest : public OnlineEntryTest, public ::testing::WithParamInterface<engine::Size> {
protected:
    // The fixture takes its frame size from this override, so the whole test runs once for each
    // size in the list at the end.
    engine::Size frameSize() const override { return GetParam(); }
};

TEST_P(OnlineEntryScreenTest, EachLoadsWholeStandsInsideTheFrameAndTheBackKeyHidesIt) {
    struct Screen {
        const char* name;
        const char* file;
        std::function<fortara::DialogBase*()> make;
        std::vector<const char*> buttons;
        std::function<bool(fortara::DialogBase*)> membersBound;
    };
    // Each row's `membersBound` casts to the class that the same row's `make` creates, so the two
    // must be changed together.
    const Screen screens[] = {
        {"log-in confirmation", "login-confirm", [] { return DialogFactory::createLoginConfirmDialog({}); }, {"onLoginPressed"},
         [](fortara::DialogBase* d) { return static_cast<fortara::LoginConfirmDialog*>(d)->getBackground() != nullptr; }},
        {"mode choice", "online-mode", [] { return DialogFactory::createSelectOnlineModeDilalog(); },
         {"onCompanionClicked", "onPvPClicked", "buttonCoin"},
         [](fortara::DialogBase* d) { return static_cast<fortara::SelectOnlineModeDialog*>(d)->getButtonCoin() != nullptr; }},
        {"tank dialog", "select-tank", [] { return DialogFactory::createSelectTankDialog(); }, {"onPlayClicked", "buttonCoin"},
         [](fortara::DialogBase* d) { return static_cast<fortara::SelectTankDialog*>(d)->getButtonCoin() != nullptr; }},
    };
    for (const Screen& screen : screens) {
        SCOPED_TRACE(screen.name);
        // Opened before the dialog is made, so that errors logged while its layout loads are
        // caught.
        android::ScopedLogCapture log(false);
        const engine::RefPtr<fortara::DialogBase> dialog(screen.make());
        ASSERT_NE(dialog.get(), nullptr);
        // The streamed text is evaluated only when the check fails, so entry 0 is read only when
        // there is one.
        EXPECT_TRUE(log.entries(ANDROID_LOG_ERROR).empty()) << "every member bound: " << log.entries(ANDROID_LOG_ERROR)[0].text;
        EXPECT_TRUE(screen.membersBound(dialog.get()));
        shown(dialog.get());
        const engine::Rect ink = inkBox(dialog.get());
        EXPECT_TRUE(insideVisibleArea(ink)) << "drawn at " << ink.getMinX() << ", " << ink.getMinY();
        drawFrame();
        // Gives names such as "select-tank-480x320", which keeps the shots of the different sizes
        // apart.
        saveShot(std::string(screen.file) + "-" + std::to_string(static_cast<int>(GetParam().width)) + "x" +
                 std::to_string(static_cast<int>(GetParam().height)));
        for (const char* name : screen.buttons) {
            engine::ui::Button* found = button(dialog.get(), name);
            ASSERT_NE(found, nullptr) << name;
            // The box around the whole dialog was checked above; this names the button that stands
            // outside the frame.
            EXPECT_TRUE(insideVisibleArea(worldRect(found))) << name;
        }
        // The price badge is shown, not pressed.
        if (engine::ui::Button* badge = button(dialog.get(), "buttonCoin")) {
            EXPECT_EQ(badge->getTitleText(), "5");
            const std::size_t clicks = effects8();
            press(badge);
            frames(2);
            EXPECT_TRUE(dialog->isActive());
            EXPECT_EQ(effects8(), clicks);
        }
        pressBack();
        frames(kShowFrames);
        EXPECT_FALSE(dialog->isActive()) << "the back key hides it";
        EXPECT_EQ(top(), nullptr);
        // Does nothing when the back key worked. If it failed, this clears the screen so that the
        // next dialog is judged on its own.
        closeAll();
    }
}

// Three shapes: 3:2, 4:3 with the fewest pixels, and a wide 20:9.
INSTANTIATE_TEST_SUITE_P(Frames, OnlineEntryScreenTest,
                         ::testing::Values(engine::Size(480, 320), engine::Size(320, 240), engine::Size(2400, 1080)),
                         [](const ::testing::TestParamInfo<engine::Size>& info) {
                             // Names the cases by size, as in "480x320"; GoogleTest accepts
                             // letters, digits and underscores in such names, so the sizes are
                             // cast to whole numbers to keep a decimal point out.
                             return std::to_string(static_cast<int>(info.param.width)) + "x" +
                                    std::to_string(static_cast<int>(info.param.height));
                         });

}  // namespace
}  // namespace fortara_test
