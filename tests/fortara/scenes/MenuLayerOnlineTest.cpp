// The main menu against the stand-in game server on loopback TCP: the zone log-in of every entry
// while the social account is logged in, the multiplayer button's three answers, and, logged
// out of the social network, its log-in confirmation with another player (a client stand-in
// peer) logged in to the zone beside the game.
#include <gtest/gtest.h>

#include <android/log.h>
#include <android/log/LogCapture.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "dialogs/InfoDialog.h"
#include "dialogs/InviteFriendDialog.h"
#include "dialogs/LoginConfirmDialog.h"
#include "engine/ui/Button.h"
#include "fortara/online/ClientPeer.h"
#include "fortara/scenes/MenuFixture.h"
#include "gameserver/GameServer.h"
#include "gameserver/lobby/LobbyExtension.h"
#include "managers/PopupManager.h"
#include "sprites/MultilingualText.h"
#include "sprites/UserItem.h"
#include "online/ServerConnector.h"
#include "sfs2x/util/ClientTestControl.h"

namespace fortara_test {
namespace {

using fortara::MenuLayer;
using fortara::SmartfoxLayer;
using Sfs2X::Util::ClientTestControl;
using Sfs2X::Util::RecordedRequest;

// The one token the verifier accepts. answerSocialLogIn() repeats its text inside its JSON, so the
// two have to change together.
constexpr const char* kGoodToken = "tok-menu";

// Gives each test its own game server and connector, while the lobby is one instance that outlives
// them. Its listeners are therefore taken off before the connector is replaced, here and in the
// tests that make a new connection for each case.
class MenuServerTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        useToken(kGoodToken);
        gameserver::GameServerConfig config;
        // Port 0 lets the system pick a free port. The real number is known once start() has
        // succeeded, which is why the endpoint override comes after it.
        config.port = 0;
        config.quiet = true;
        // Stands in for the social network's check: the good token becomes account 77, and every
        // other token gives no account, which is how "tok-stranger" is refused at the zone log-in.
        config.verifier = [](const std::string& token) -> std::optional<gameserver::SocialAccount> {
            if (token == kGoodToken) {
                return gameserver::SocialAccount{"77", "Menu Ace"};
            }
            return std::nullopt;
        };
        server_ = std::make_unique<gameserver::GameServer>(config);
        ASSERT_TRUE(gameserver::LobbyExtension::install(*server_));
        std::string error;
        ASSERT_TRUE(server_->start(&error)) << error;
        ClientTestControl::SetEndpointOverride("127.0.0.1", server_->port());
        lobby_ = SmartfoxLayer::getInstance();
        ASSERT_NE(lobby_, nullptr);
        // Listeners that an earlier user of the lobby left on are removed before the new connector
        // is made. Opening the menu registers them again, as the first test checks.
        lobby_->unregisterListener();
        ::ServerConnector::CreateInstance();
    }

    void TearDown() override {
        ClientTestControl::StopRecording();
        // Still null when SetUp() stopped at a failed assertion, since GoogleTest runs TearDown()
        // in that case too.
        if (lobby_) {
            lobby_->unregisterListener();
        }
        ::ServerConnector::DestroyInstance();
        ClientTestControl::ClearEndpointOverride();
        // The server goes last on the network side: by now the listeners are off and the connector
        // is destroyed, so its end does not reach the lobby as a lost connection.
        server_.reset();
        MenuTest::TearDown();
    }

    static void useToken(const std::string& token) {
        // The user id stays 77 for whichever token is given, so it is the token alone that decides
        // whether the verifier accepts the log-in.
        javaSide().answer("Facebook_getAccessToken",
                          R"({"applicationId":"777","token":")" + token + R"(","userId":"77"})");
    }

    // Frames until the condition holds; false after 5 s of wall time (the sockets run in real time).
    bool stepUntil(const std::function<bool()>& condition) {
        // Two clocks run here: each step moves the game by one frame, while the deadline and the
        // sleep use real time so the sockets can make progress. How much game time passes
        // therefore varies from run to run. The condition is first asked after one frame, never
        // before it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            frames(1);
            if (condition()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    // The menu entered with the connection up.
    MenuLayer* connectedMenu() {
        MenuLayer* menu = openMenu();
        // The connection is awaited before the entry is run, as the entry's frames follow the
        // manual clock and give the sockets no fixed amount of real time. This is an EXPECT
        // because an ASSERT cannot be used in a function that returns a value; callers check the
        // menu for null themselves.
        EXPECT_TRUE(stepUntil([] { return ::ServerConnector::GetInstance()->connected; }));
        runEntry();
        return menu;
    }

    // Filters by type, as the recording can hold other requests sent during the same entry.
    static std::size_t zoneLogins(const std::vector<RecordedRequest>& sent) {
        return static_cast<std::size_t>(std::count_if(sent.begin(), sent.end(), [](const RecordedRequest& r) {
            return r.type == RecordedRequest::Type::Login;
        }));
    }

    // Held by pointer so that TearDown() can destroy the server at a chosen point, before the base
    // fixture is taken down. The lobby below is borrowed, not owned.
    std::unique_ptr<gameserver::GameServer> server_;
    SmartfoxLayer* lobby_ = nullptr;
};

// Opens the menu once, logged out, and then makes the same menu enter again for each row, so
// listeners registered by the first entry are still there when the later ones run.
TEST_F(MenuServerTest, EveryEntryWhileLoggedInAsksForTheZoneOnceOverListenersAddedOnce) {
    loggedIn(false);
    MenuLayer* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(lobby_->areListenersRegistered());
    ASSERT_TRUE(stepUntil([] { return ::ServerConnector::GetInstance()->connected; }));
    runEntry();
    struct Entry {
        const char* name;
        bool socialLogIn;
        bool inZone;       // logged in to the zone before the entry, over a new connection
        std::size_t sent;  // zone log-ins on the wire
    };
    const Entry entries[] = {
        {"logged out", false, false, 0},
        {"logged in", true, false, 1},
        {"in the zone", true, true, 0},  // the lobby answers at once
    };
    for (const Entry& entry : entries) {
        SCOPED_TRACE(entry.name);
        loggedIn(entry.socialLogIn);
        if (entry.inZone) {
            // A new connection starts outside the zone, so this row makes its own log-in instead
            // of relying on the one from the row before. It finishes before the recording starts
            // and is not counted in the row's 0.
            lobby_->unregisterListener();
            ::ServerConnector::CreateInstance();
            // No menu entry happens at this point to register the listeners, and the lobby needs
            // them to hear the answer to the log-in below.
            lobby_->registerListener();
            ASSERT_TRUE(stepUntil([] { return ::ServerConnector::GetInstance()->connected; }));
            bool in = false;
            lobby_->requestLoginZone(fortara::LoginType::Facebook, [&in](bool ok) { in = ok; });
            ASSERT_TRUE(stepUntil([&in] { return in; }));
        }
        bool earlierAnswer = false;
        // A marker that tells whether the entry made a request. Logged out, it is still kept
        // afterwards; in the two logged-in rows the entry's request has replaced it with an empty
        // callback. In no row may it be called.
        lobby_->setLoginZoneCallback([&earlierAnswer](bool) { earlierAnswer = true; });
        ClientTestControl::StartRecording();
        // Covering the menu with an empty scene and popping that scene runs the menu's entry again
        // on the same object. The frames after each call let the director carry out the change.
        director_->pushScene(engine::Scene::create());
        frames(2);
        director_->popScene();
        frames(2);
        const auto sent = ClientTestControl::Recorded();
        ClientTestControl::StopRecording();
        EXPECT_EQ(zoneLogins(sent), entry.sent);
        EXPECT_TRUE(lobby_->areListenersRegistered());
        // Each entry's request replaces the answer kept before with none.
        EXPECT_EQ(static_cast<bool>(lobby_->getLoginZoneCallback()), !entry.socialLogIn);
        EXPECT_FALSE(earlierAnswer);
        // The marker refers to a variable of this round. In the logged-out row it is still stored
        // here, so it has to be cleared before the round ends and the variable goes.
        lobby_->setLoginZoneCallback({});
    }
}

TEST_F(MenuServerTest, MultiplayerAnswersByTheZoneLogIn) {
    enum class Outcome { Invitation, LogInFailed, ServerDown };
    struct Case {
        const char* name;
        Outcome outcome;
    };
    // "server down" has to stay last: it stops the server the cases share, so a case after it
    // could not connect.
    const Case cases[] = {{"accepted", Outcome::Invitation},
                          {"refused", Outcome::LogInFailed},
                          {"server down", Outcome::ServerDown}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The entry asks for nothing; the button's log-in is the first.
        loggedIn(false);
        useToken(c.outcome == Outcome::LogInFailed ? "tok-stranger" : kGoodToken);
        // A new connection for each case; otherwise the zone log-in of the accepted case would
        // carry over and the refused token would not be put to the test.
        lobby_->unregisterListener();
        ::ServerConnector::CreateInstance();
        fortara::DataManager::getInstance().master = false;
        fortara::DataManager::getInstance().getGameInfo()->mode = fortara::GameMode::Campaign;
        MenuLayer* menu = connectedMenu();
        ASSERT_NE(menu, nullptr);
        // The server stops after the menu has connected, and the test waits until the client has
        // noticed. The tap then meets a connection known to be lost, not one that breaks while the
        // request is on its way.
        if (c.outcome == Outcome::ServerDown) {
            server_->stop();
            ASSERT_TRUE(stepUntil([] { return !::ServerConnector::GetInstance()->connected; }));
        }
        loggedIn(true);
        events_.clear();
        // A toast with this tag may already be up before the tap. Its pointer is kept so that the
        // tap's own toast can be told from it, both in the wait and in the check at the end.
        const auto* earlierToast = fortara::PopupManager::getInstance().getPopupText("_server_");
        android::ScopedLogCapture log;
        const std::size_t before = clicks();
        menu->onMultiplayerClicked();
        fortara::DataManager& store = fortara::DataManager::getInstance();
        // Each outcome is awaited by its own sign: the host flag for the invitation, the info
        // dialog for the refusal, and a toast other than the earlier one for the lost server.
        const bool settled = stepUntil([&] {
            switch (c.outcome) {
                case Outcome::Invitation: return store.master;
                case Outcome::LogInFailed: return top<fortara::InfoDialog>() != nullptr;
                case Outcome::ServerDown: return fortara::PopupManager::getInstance().getPopupText("_server_") != earlierToast;
            }
            return false;
        });
        EXPECT_TRUE(settled);
        run(0.5f);
        const bool invited = c.outcome == Outcome::Invitation;
        // The button gives one click in every case; a second is counted when the invitation
        // follows.
        EXPECT_EQ(clicks(), before + (invited ? 2u : 1u));
        EXPECT_EQ(store.getGameInfo()->mode, invited ? fortara::GameMode::Companion : fortara::GameMode::Campaign);
        EXPECT_EQ(store.master, invited);
        auto* inviteList = top<fortara::InviteFriendDialog>();
        EXPECT_EQ(inviteList != nullptr, invited);
        if (inviteList) {
            EXPECT_EQ(inviteList->getTag(), fortara::SmartfoxLayer::kInviteFriendTag);
        }
        if (c.outcome != Outcome::ServerDown) {  // a lost connection has the lobby's own dialog
            EXPECT_EQ(top<fortara::InfoDialog>() != nullptr, c.outcome == Outcome::LogInFailed);
        }
        EXPECT_EQ(opened("dialog_login_fail"), c.outcome == Outcome::LogInFailed ? 1u : 0u);
        const auto* toast = fortara::PopupManager::getInstance().getPopupText("_server_");
        EXPECT_EQ(toast != nullptr && toast != earlierToast, c.outcome == Outcome::ServerDown);
        // The fixture's reference is dropped and an empty scene takes over, so the old menu has
        // left the stage before the next round replaces the connector.
        menuScene_ = nullptr;
        director_->replaceScene(engine::Scene::create());
        frames(2);
        if (c.outcome == Outcome::ServerDown) {
            break;  // the last case
        }
    }
}

// The social log-in's answer from the Java part: "onSuccess" or "onFailure".
void answerSocialLogIn(const std::string& outcome) {
    // The handler's name ends in the tag of the latest log-in request, so a request with tag 3 is
    // answered through "FacebookLoginDelegate_onSuccess_3". A failed assertion only returns from
    // this helper, which is why the caller wraps it in ASSERT_NO_FATAL_FAILURE.
    const std::vector<std::string> sent = javaSide().sent("Facebook_logIn");
    ASSERT_FALSE(sent.empty());
    const int tag = nlohmann::json::parse(sent.back()).at("tag").get<int>();
    const std::string handler = "FacebookLoginDelegate_" + outcome + "_" + std::to_string(tag);
    ASSERT_TRUE(javaSide().hasHandler(handler)) << handler;
    javaSide().callCpp(handler,
                       outcome == "onSuccess" ? R"({"applicationId":"777","token":"tok-menu","userId":"77"})" : "");
}

// Searches depth first and returns the first match, hidden buttons included, or null when there is
// none. The start node itself is not compared, and it must not be null.
engine::ui::Button* buttonNamed(engine::Node* node, const std::string& name) {
    for (engine::Node* child : node->getChildren()) {
        if (auto* button = dynamic_cast<engine::ui::Button*>(child); button && button->getName() == name) {
            return button;
        }
        if (engine::ui::Button* found = buttonNamed(child, name)) {
            return found;
        }
    }
    return nullptr;
}

TEST_F(MenuServerTest, MultiplayerLoggedOutConfirmsTheSocialLogInThenInvitesAsHost) {
    const struct {
        const char* name;
        bool socialLogIn;
    } cases[] = {{"social log-in refused", false}, {"social log-in accepted", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        loggedIn(false);
        useToken(kGoodToken);
        lobby_->unregisterListener();
        ::ServerConnector::CreateInstance();
        fortara::DataManager& store = fortara::DataManager::getInstance();
        store.master = false;
        store.getGameInfo()->mode = fortara::GameMode::Campaign;
        MenuLayer* menu = connectedMenu();
        ASSERT_NE(menu, nullptr);
        ClientPeer peer("PAL", server_->port());
        // The peer reads its own socket only when pumped, so it has to move along with the game's
        // frames; with stepUntil() alone its connection and log-in would never be seen to finish.
        const auto pumped = [&](const std::function<bool()>& condition) {
            return stepUntil([&] {
                peer.pump();
                return condition();
            });
        };
        ASSERT_TRUE(pumped([&] { return peer.connected(); }));
        peer.logIn();
        ASSERT_TRUE(pumped([&] { return peer.loggedIn(); }));

        // The base for two checks: one click more after the menu's button, and two more after the
        // dialog's button, even though that one is tapped twice.
        const std::size_t clicks0 = clicks();
        tapNode(buttonNamed(menu, "onMultiplayerClicked"));
        run(0.5f);
        // Holding a reference keeps the dialog alive after it hides, so that isActive() can still
        // be asked further down.
        const engine::RefPtr<fortara::LoginConfirmDialog> confirm(top<fortara::LoginConfirmDialog>());
        ASSERT_NE(confirm.get(), nullptr);
        EXPECT_EQ(clicks(), clicks0 + 1);
        engine::ui::Button* logIn = buttonNamed(confirm.get(), "onLoginPressed");
        ASSERT_NE(logIn, nullptr);
        const std::size_t asked = javaSide().sent("Facebook_logIn").size();
        tapNode(logIn);
        // The second tap comes before the half second in which the dialog leaves, and it must give
        // neither a second request nor another click.
        tapNode(logIn);
        EXPECT_EQ(javaSide().sent("Facebook_logIn").size(), asked + 1) << "the action ran once";
        EXPECT_EQ(clicks(), clicks0 + 2);
        run(0.5f);
        EXPECT_FALSE(confirm->isActive()) << "the action hides it";

        // The session state changes before the answer is delivered, so whatever the answer sets
        // off already finds the player logged in, or still logged out.
        loggedIn(c.socialLogIn);
        ASSERT_NO_FATAL_FAILURE(answerSocialLogIn(c.socialLogIn ? "onSuccess" : "onFailure"));
        if (c.socialLogIn) {
            auto* invite = static_cast<fortara::InviteFriendDialog*>(nullptr);
            // The dialog can be up before its rows arrive, so the top dialog and its list are
            // looked up again at each step until a row carries the peer's id. The pointer is kept
            // outside the lambda for the checks that follow.
            const auto lists = [&] {
                invite = top<fortara::InviteFriendDialog>();
                if (invite == nullptr) return false;
                for (fortara::UserItem* row : invite->getRows()) {
                    if (row->getUserInfo()->id == peer.record().id) return true;
                }
                return false;
            };
            ASSERT_TRUE(pumped(lists)) << "the invite-friend dialog lists the peer";
            EXPECT_TRUE(::ServerConnector::GetInstance()->loggedIn);
            EXPECT_EQ(fortara::DataManager::getInstance().getMyInfo()->id, "77") << "as the social user";
            EXPECT_EQ(invite->getTag(), SmartfoxLayer::kInviteFriendTag);
            EXPECT_EQ(store.getGameInfo()->mode, fortara::GameMode::Companion);
            EXPECT_TRUE(store.master);
        } else {
            run(0.5f);
            fortara::MultilingualText* toast = fortara::PopupManager::getInstance().getPopupText(MenuLayer::kSocialLogInFailedTag);
            ASSERT_NE(toast, nullptr);
            EXPECT_EQ(toast->getKey().value_or(""), "info_dialog_login_failed_key");
            // There is no event to wait for when nothing should happen. The condition turns true
            // at the 31st step, which gives an unwanted log-in or dialog time to show itself
            // before the checks.
            int pumps = 0;
            pumped([&] { return ++pumps > 30; });
            EXPECT_FALSE(::ServerConnector::GetInstance()->loggedIn) << "logged in to nothing";
            EXPECT_EQ(topDialog(), nullptr);
            EXPECT_FALSE(store.master);
            EXPECT_EQ(store.getGameInfo()->mode, fortara::GameMode::Campaign);
        }
        menuScene_ = nullptr;
        director_->replaceScene(engine::Scene::create());
        frames(2);
    }
}

}  // namespace
}  // namespace fortara_test
