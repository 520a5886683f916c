// The in-game dialog base over a running scene that keeps running, and the exit-match
// confirmation read from the information dialog's layout file: its layout, its buttons, and
// leaving the match against the stand-in game server in process.
#include "dialogs/CustomDialog.h"

#include <boost/make_shared.hpp>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "dialogs/ConfirmExitMatchDialog.h"
#include "dialogs/FinishCreate.h"
#include "dialogs/DialogFactory.h"
#include "engine/actions/IntervalActions.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scale9Sprite.h"
#include "fortara/dialogs/DialogFixture.h"
#include "gameserver/GameServer.h"
#include "online/DataManager.h"
#include "online/ServerConnector.h"
#include "online/SmartfoxLayer.h"
#include "sfs2x/SmartFox.h"
#include "sfs2x/core/SFSEvent.h"
#include "sfs2x/data/SFSObject.h"
#include "sfs2x/requests/JoinRoomRequest.h"
#include "sfs2x/requests/LoginRequest.h"
#include "sfs2x/util/ClientTestControl.h"
#include "sprites/MultilingualButton.h"
#include "sprites/MultilingualText.h"

namespace fortara_test {
namespace {

using fortara::ConfirmExitMatchDialog;
using fortara::CustomDialog;
using Sfs2X::Util::ClientTestControl;
using Sfs2X::Util::RecordedRequest;

// Drives in-game dialogs frame by frame over a live scene, checking what moves, what is noted and
// when, and then what the exit-match confirmation does to the match. Plain dialogs write their
// callbacks into a journal the fixture owns, while a counting node in the scene tells whether the
// scene keeps running. The confirmation tests build on the same fixture, and the last one adds a
// game server in process, a login, a joined room and a pushed battle scene. Dialog timing is
// measured in stepped frames, so its counts are exact; the waits for the network have a time limit
// instead.
constexpr int kHideFrames = 12;

// A plain in-game dialog, 100 x 60, that notes its callbacks.
class NotingDialog : public CustomDialog {
public:
    // Set-up comes before autorelease, so a failed init can delete the object directly and return
    // null. The callbacks keep a reference to the journal, which must therefore outlive the
    // dialog; the name is copied.
    static NotingDialog* create(std::vector<std::string>& journal, const std::string& name) {
        auto* dialog = new NotingDialog();
        if (!dialog->init()) {
            delete dialog;
            return nullptr;
        }
        dialog->autorelease();
        dialog->setContentSize(engine::Size(100, 60));
        // Makes one callback per event. The event text is kept as a bare pointer, which holds
        // because the callers below pass string literals.
        const auto note = [&journal, name](const char* what) {
            return [&journal, name, what](CustomDialog*) { journal.push_back(name + " " + what); };
        };
        // Priority 0 puts these between negative and positive priorities; the priority test counts
        // on that when it adds -1 and 1 around them.
        dialog->addDialogWillShowCallback(note("will-show"), 0);
        dialog->addDialogDidShowCallback(note("did-show"), 0);
        dialog->addDialogWillHideCallback(note("will-hide"), 0);
        dialog->addDialogDidHideCallback(note("did-hide"), 0);
        return dialog;
    }
};

// A node that counts its scheduled updates.
class SpyNode : public engine::Node {
public:
    // Autoreleased, so the scene it is added to is what keeps it alive; the tests hold a bare
    // pointer.
    static SpyNode* create() {
        auto* node = new SpyNode();
        node->init();
        node->autorelease();
        return node;
    }
    // Updates are scheduled on entering a scene, after the base class has done its own entering,
    // so a node outside a scene counts nothing.
    void onEnter() override {
        engine::Node::onEnter();
        scheduleUpdate();
    }
    // Ignores the elapsed time: one call is one count, which lets the tests compare with a number
    // of frames.
    void update(float) override { ++updates; }
    int updates = 0;
};

// Shared by the plain dialog tests and, through inheritance, by the confirmation tests. The
// journal sits here so that several dialogs in one test can write into one list and their order
// can be compared.
class CustomDialogTest : public DialogTest {
protected:
    // Looks at the parent of the container, not of the dialog, since the container is what joins
    // the scene. A null container counts as not in the scene. The scene is a parameter because the
    // leave-match test asks about its battle scene.
    static bool inScene(const CustomDialog* dialog, const engine::Node* scene) {
        return dialog->getContainer() && dialog->getContainer()->getParent() == scene;
    }
    std::vector<std::string> journal_;
};

TEST_F(CustomDialogTest, ShowPutsItIntoTheRunningSceneAndPausesNothing) {
    auto* spy = SpyNode::create();
    scene_->addChild(spy);
    // A move of 6000 over 100 seconds, 60 a second, far longer than the test, so a standstill
    // could only mean a pause.
    spy->runAction(engine::MoveBy::create(100.f, engine::Vec2(6000, 0)));
    frame();
    engine::RefPtr<NotingDialog> dialog(NotingDialog::create(journal_, "a"));
    dialog->show(CustomDialog::TopLevel);
    EXPECT_EQ(dialog->getDialogLevel(), CustomDialog::TopLevel);
    EXPECT_TRUE(inScene(dialog.get(), scene_.get()));
    EXPECT_EQ(dialog->getContainer()->getLocalZOrder(), 0);
    EXPECT_EQ(dialog->getPosition(), engine::Vec2(kWidth / 2, kHeight / 2));
    // No frame has run since show(), so did-show does not wait for the pop-out to finish; it comes
    // while the dialog is still scaled to nothing.
    EXPECT_EQ(journal_, (std::vector<std::string>{"a will-show", "a did-show"})) << "at once, in order";

    const int updates = spy->updates;
    const float x = spy->getPositionX();
    frames(5);
    EXPECT_EQ(spy->updates, updates + 5);
    EXPECT_GT(spy->getPositionX(), x) << "the match goes on under it";

    // Emptied so that the comparisons below see the hide's entries alone.
    journal_.clear();
    dialog->hide();
    // One frame short of the end: even will-hide has not been noted by then. Both hide callbacks
    // come in the twelfth frame, the one that also takes the container out.
    frames(kHideFrames - 1);
    EXPECT_TRUE(journal_.empty());
    EXPECT_TRUE(inScene(dialog.get(), scene_.get()));
    frame();
    EXPECT_EQ(journal_, (std::vector<std::string>{"a will-hide", "a did-hide"}));
    EXPECT_FALSE(inScene(dialog.get(), scene_.get()));
}

TEST_F(CustomDialogTest, PopsOutOverItsBackdrops) {
    engine::RefPtr<NotingDialog> dialog(NotingDialog::create(journal_, "a"));
    dialog->show(CustomDialog::TopLevel);
    // Scale 0 right after show() and 1 after 18 frames mark the two ends of the pop-out.
    EXPECT_FLOAT_EQ(dialog->getScale(), 0.f);
    frames(18);
    EXPECT_FLOAT_EQ(dialog->getScale(), 1.f);
    std::vector<int> layers;
    for (engine::Node* child : dialog->getContainer()->getChildren()) {
        // The cast picks out the colour layers, leaving the container's other child out of the
        // list.
        if (dynamic_cast<engine::LayerColor*>(child)) {
            layers.push_back(child->getOpacity());
        }
    }
    // Listed in child order, so the 128 layer lies under the 150 one. The dialogs in
    // DialogBaseTest.cpp have the same two opacities the other way round.
    EXPECT_EQ(layers, (std::vector<int>{128, 150}));
    // Shown again later, the reused container gets no second pair.
    dialog->hide();
    // The hide has to run out first, as show() on a dialog that is still up does nothing but warn.
    // The RefPtr keeps the dialog alive while it is out of the scene.
    frames(kHideFrames);
    dialog->show(CustomDialog::TopLevel);
    frames(18);
    // Two colour layers and one other child; a second pair would make it 5.
    EXPECT_EQ(dialog->getContainer()->getChildrenCount(), 3u);
}

TEST_F(CustomDialogTest, TwoUpTogetherAndHidingOneLeavesTheOther) {
    engine::RefPtr<NotingDialog> first(NotingDialog::create(journal_, "a"));
    engine::RefPtr<NotingDialog> second(NotingDialog::create(journal_, "b"));
    first->show(CustomDialog::TopLevel);
    second->show(CustomDialog::TopLevel);
    EXPECT_TRUE(inScene(first.get(), scene_.get()));
    EXPECT_TRUE(inScene(second.get(), scene_.get()));
    // Containers go in at z-order 0, as the first test checks, so between these two the order of
    // adding decides which is on top.
    EXPECT_EQ(scene_->getChildren().back(), second->getContainer()) << "the last added on top";
    first->hide();
    frames(kHideFrames);
    EXPECT_FALSE(inScene(first.get(), scene_.get()));
    EXPECT_TRUE(inScene(second.get(), scene_.get()));
}

TEST_F(CustomDialogTest, ShowingADialogThatIsUpOnlyWarns) {
    engine::RefPtr<NotingDialog> dialog(NotingDialog::create(journal_, "a"));
    dialog->show(CustomDialog::TopLevel);
    // Child count, journal and log capture are all taken after the first show, so anything that
    // differs below comes from the second one.
    const std::size_t children = scene_->getChildrenCount();
    journal_.clear();
    android::ScopedLogCapture log(false);
    dialog->show(CustomDialog::TopLevel);
    EXPECT_EQ(log.entries(ANDROID_LOG_WARN).size(), 1u);
    EXPECT_EQ(scene_->getChildrenCount(), children);
    EXPECT_TRUE(journal_.empty());
    EXPECT_TRUE(inScene(dialog.get(), scene_.get()));
}

TEST_F(CustomDialogTest, CallbacksRunByPriorityThenInTheOrderAdded) {
    engine::RefPtr<NotingDialog> dialog(NotingDialog::create(journal_, "a"));
    // Added out of order on purpose: the two of priority 5 stand apart, with -1 and 1 mixed in, so
    // neither plain adding order nor an unstable sort would reliably give the expected list.
    for (const auto& [name, priority] : std::vector<std::pair<std::string, int>>{{"p5 first", 5}, {"p-1", -1},
                                                                                 {"p5 second", 5}, {"p1", 1}}) {
        // The name is captured with an initialiser because a structured binding cannot be captured
        // directly before C++20; this also gives each callback its own copy, which outlives the
        // loop's temporary vector.
        dialog->addDialogDidShowCallback([this, name = name](CustomDialog*) { journal_.push_back(name); }, priority);
    }
    dialog->show(CustomDialog::TopLevel);
    // Lower numbers run first: -1, then the dialog's own did-show at 0, then 1, then both 5s as
    // added. The will-show entry leads since it belongs to an earlier event.
    EXPECT_EQ(journal_,
              (std::vector<std::string>{"a will-show", "p-1", "a did-show", "p1", "p5 first", "p5 second"}));
}

TEST_F(CustomDialogTest, TheBackKeyDoesNothingAndOutsideClicksNeedTouchOnTheRoot) {
    engine::RefPtr<NotingDialog> dialog(NotingDialog::create(journal_, "a"));
    dialog->show(CustomDialog::TopLevel);
    frames(18);
    pressBack();
    tapAt({5.f, 5.f});
    // Long enough for a whole hide, so a hide begun by either input would have removed the dialog
    // by the check.
    frames(kHideFrames);
    EXPECT_TRUE(inScene(dialog.get(), scene_.get())) << "no back-key handling, no touch enabled";

    dialog->setTouchEnabled(true);
    // The screen's centre is the dialog's centre, so this tap is well within its 100 x 60 area. It
    // is tried before the outside one, which takes the dialog down.
    tapAt({kWidth / 2, kHeight / 2});
    frames(kHideFrames);
    EXPECT_TRUE(inScene(dialog.get(), scene_.get())) << "a click inside";
    tapAt({5.f, 5.f});
    frames(kHideFrames);
    EXPECT_FALSE(inScene(dialog.get(), scene_.get()));
}

// ---------------------------------------------------------------------------------------------
// the exit-match confirmation

class ConfirmExitMatchTest : public CustomDialogTest {
protected:
    // The check is an EXPECT because ASSERT needs a function returning void. A failed creation
    // thus comes back as null. The RefPtr keeps the dialog usable after a hide has taken it out of
    // the scene.
    engine::RefPtr<ConfirmExitMatchDialog> open() {
        engine::RefPtr<ConfirmExitMatchDialog> dialog(fortara::DialogFactory::createConfirmExitMatchDilalog());
        EXPECT_NE(dialog.get(), nullptr);
        return dialog;
    }
};

TEST_F(ConfirmExitMatchTest, LoadedWithItsTextSizesAndButtons) {
    auto dialog = open();
    ASSERT_NE(dialog.get(), nullptr);
    auto* content = dialog->getContentText();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->getKey(), std::optional<std::string>("info_dialog_exit_match_content_key"));
    EXPECT_FALSE(content->getString().empty());
    EXPECT_EQ(content->getNormalizedPosition(), engine::Vec2(0.5f, 0.55f));
    EXPECT_EQ(dialog->getContentSize(), engine::Size(310, 150));
    EXPECT_EQ(dialog->getBackgroundSprite()->getContentSize(), engine::Size(310, 150));
    EXPECT_EQ(dialog->getButtonCount(), 2);
    EXPECT_EQ(dialog->getSlotButton(0)->getKey(), std::optional<std::string>("button_cancel_key"));
    EXPECT_EQ(dialog->getSlotButton(1)->getKey(), std::optional<std::string>("button_ok_key"));
    // In a panel 310 wide, 155 is the half and 15.5 is 5 percent, so slot 0, Cancel, stands to the
    // right of slot 1, OK.
    EXPECT_FLOAT_EQ(dialog->getSlotButton(0)->getPositionX(), 155.f);
    EXPECT_FLOAT_EQ(dialog->getSlotButton(1)->getPositionX(), 15.5f);
    EXPECT_TRUE(dialog->getSlotButton(0)->isVisible());
    EXPECT_TRUE(dialog->getSlotButton(1)->isVisible());
}

TEST_F(ConfirmExitMatchTest, CancelAndAnOutsideClickOnlyHideWhileTheMatchGoesOn) {
    auto* spy = SpyNode::create();
    scene_->addChild(spy);
    for (const bool outside : {false, true}) {
        SCOPED_TRACE(outside ? "outside" : "cancel");
        // Leaving the match sets the mode to Campaign, so starting from Companion makes an
        // unwanted leave visible in the check at the end of the round.
        fortara::DataManager::getInstance().getGameInfo()->mode = fortara::GameMode::Companion;
        auto dialog = open();
        dialog->show(CustomDialog::TopLevel);
        frames(18);
        audio_.clear();
        const int updates = spy->updates;
        if (outside) {
            tapAt({5.f, 5.f});
        } else {
            tapNode(dialog->getSlotButton(0));
            // Comes while the first tap's hide is still running. It must neither restart nor
            // lengthen that hide, which the frame count below would show.
            tapNode(dialog->getSlotButton(0));
            EXPECT_EQ(effects8(), 2u) << "a second tap only plays the sound";
        }
        frames(kHideFrames);
        EXPECT_FALSE(inScene(dialog.get(), scene_.get()));
        // The count was read before the taps, yet the difference is exactly the 12 hide frames, so
        // the taps themselves run no frame.
        EXPECT_EQ(spy->updates, updates + kHideFrames);
        EXPECT_EQ(director_->getRunningScene(), scene_.get());
        EXPECT_EQ(fortara::DataManager::getInstance().getGameInfo()->mode, fortara::GameMode::Companion);
    }
    // The game info belongs to a singleton and would carry Companion over into later tests.
    fortara::DataManager::getInstance().getGameInfo()->mode = fortara::GameMode::Campaign;
}

// A dialog whose in-game set-up fails.
class FailingConfirm : public ConfirmExitMatchDialog {
public:
    // Returns the base type so that its address fits where openNode() expects a creator, letting
    // the failing class take the place of the real one.
    static ConfirmExitMatchDialog* create() { return fortara::finishCreate(new FailingConfirm()); }
    bool initWithParams() override { return false; }
};

TEST_F(ConfirmExitMatchTest, AFailedSetUpMakesNoDialog) {
    EXPECT_EQ(FailingConfirm::create(), nullptr);
    // A creator that returns null must make the loading from the layout return null as well, not a
    // half-built node.
    EXPECT_EQ(ConfirmExitMatchDialog::openNode(&FailingConfirm::create), nullptr);
    // The ordinary creation goes through after two failed ones, so the failures above come from
    // the failing set-up.
    engine::RefPtr<ConfirmExitMatchDialog> made(ConfirmExitMatchDialog::create());
    EXPECT_NE(made.get(), nullptr);
}

// The confirmation in a match room of the stand-in game server, the battle pushed over a menu.
class LeaveMatchTest : public ConfirmExitMatchTest {
protected:
    // The order matters: the server must listen before its port is known, the endpoint must be set
    // before connecting, and login, room and join each need the step before. The battle is pushed
    // last, so a dialog shown in the test goes into it.
    void SetUp() override {
        ConfirmExitMatchTest::SetUp();
        // A fatal failure in the base set-up returns from that function alone, so it has to be
        // asked for here before going on.
        if (HasFatalFailure()) {
            return;
        }
        gameserver::GameServerConfig config;
        // Port 0 lets the system choose a free one; the real number is read from the server after
        // it has started.
        config.port = 0;
        config.quiet = true;
        server_ = std::make_unique<gameserver::GameServer>(config);
        std::string error;
        ASSERT_TRUE(server_->start(&error)) << error;
        ClientTestControl::SetEndpointOverride("127.0.0.1", server_->port());
        ::ServerConnector::CreateInstance();
        // Added before the login is sent, so the answer cannot arrive unheard.
        connector()->addEventListener(Sfs2X::Core::SFSEvent::LOGIN, boost::make_shared<Sfs2X::Util::EventListenerDelegate>(
                                                                         &LeaveMatchTest::onLogin, 0));
        connector()->connect();
        ASSERT_TRUE(stepUntil([] { return connector()->connected; }));
        auto params = Sfs2X::SFSObject::NewInstance();
        params->PutUtfString("key_type", "guest");
        connector()->getSmartFox()->Send(boost::make_shared<Sfs2X::Requests::LoginRequest>("", "", "Tank", params));
        ASSERT_TRUE(stepUntil([] { return loggedInUser_ != nullptr; }));
        // The listener here belongs to the test, so the connector's login state is filled in by
        // hand. The user id is needed just below to find the player's rooms.
        connector()->loggedIn = true;
        connector()->myUserId = loggedInUser_->Id();
        room_ = server_->createRoom();
        connector()->getSmartFox()->Send(boost::make_shared<Sfs2X::Requests::JoinRoomRequest>(room_));
        // Waits for the client's own view of the room, not just the server's. The user may not be
        // found yet, hence the null check before asking for rooms.
        ASSERT_TRUE(stepUntil([] {
            const auto client = connector()->getSmartFox();
            const auto me = client->UserManager()->GetUserById(connector()->myUserId);
            return me && !client->RoomManager()->GetUserRooms(me).empty();
        }));
        // The battle over the menu, the root.
        battle_ = engine::Scene::create();
        // Pushed, not replaced, so the fixture's scene stays underneath as the root that leaving
        // has to return to.
        director_->pushScene(battle_.get());
        frames(2);
        ASSERT_EQ(director_->getRunningScene(), battle_.get());
    }
    // Undone roughly in reverse: the connector goes before the server it talks to. The user must
    // be cleared because it is static; left set, the next login wait would succeed at once with
    // the old user. Recording is stopped here too, as a failed ASSERT may leave the test early.
    void TearDown() override {
        ::ServerConnector::DestroyInstance();
        loggedInUser_ = nullptr;
        ClientTestControl::StopRecording();
        ClientTestControl::ClearEndpointOverride();
        server_.reset();
        battle_ = nullptr;
        fortara::DataManager::getInstance().getGameInfo()->mode = fortara::GameMode::Campaign;
        ConfirmExitMatchTest::TearDown();
    }

    static ::ServerConnector* connector() { return ::ServerConnector::GetInstance(); }
    // Static, since it is registered as a plain function with no object. It leaves the user where
    // the login wait in SetUp() looks for it.
    static void onLogin(unsigned long long, boost::shared_ptr<Sfs2X::Core::BaseEvent> event) {
        loggedInUser_ = event->Params()->GetUser("user");
    }
    // Runs a frame before each look at the condition, so even one that already holds costs a
    // frame. After five seconds it gives up and returns false, which the callers turn into a fatal
    // failure. The short sleep leaves processor time for the network side.
    bool stepUntil(const std::function<bool()>& condition) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            frame();
            if (condition()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    // Static so that both the listener and the captureless wait conditions can reach it.
    static inline boost::shared_ptr<Sfs2X::Entities::User> loggedInUser_;
    std::unique_ptr<gameserver::GameServer> server_;
    std::int32_t room_ = 0;
    engine::RefPtr<engine::Scene> battle_;
};

TEST_F(LeaveMatchTest, OkHidesIdlesLeavesTheRoomAndPopsToTheRoot) {
    fortara::DataManager& store = fortara::DataManager::getInstance();
    // Companion and Online are chosen to differ from the Campaign and Idle expected afterwards, so
    // both checks prove a change.
    store.getGameInfo()->mode = fortara::GameMode::Companion;
    store.setUserState(fortara::UserState::Online);
    auto dialog = open();
    dialog->show(CustomDialog::TopLevel);
    ASSERT_TRUE(inScene(dialog.get(), battle_.get()));
    frames(18);
    audio_.clear();
    // Started after the show, so the requests from login and joining are not in the record.
    ClientTestControl::StartRecording();
    tapNode(dialog->getSlotButton(1));
    tapNode(dialog->getSlotButton(1));
    const auto sent = ClientTestControl::Recorded();
    ClientTestControl::StopRecording();
    EXPECT_EQ(effects8(), 2u);
    // State and mode are checked before another frame is stepped, so they must change within the
    // tap and not wait for the hide.
    EXPECT_EQ(store.getUserState(), fortara::UserState::Idle);
    EXPECT_EQ(store.getGameInfo()->mode, fortara::GameMode::Campaign);
    // Counts the leave requests and passes over other kinds, so extra traffic does not upset the
    // test.
    std::size_t leaves = 0;
    for (const auto& request : sent) {
        if (request.type == RecordedRequest::Type::LeaveRoom) {
            ++leaves;
            EXPECT_EQ(request.roomId, std::optional<std::int32_t>(room_));
        }
    }
    EXPECT_EQ(leaves, 1u) << "the second tap leaves nothing";
    frames(2);
    EXPECT_EQ(director_->getRunningScene(), scene_.get()) << "popped to the root";
}

// ---------------------------------------------------------------------------------------------
// drawn

TEST_F(ConfirmExitMatchTest, DrawnItsTwoButtonsFitThePanel) {
    auto dialog = open();
    dialog->show(CustomDialog::TopLevel);
    // Well past the 18 frames of the pop-out, so the rectangles are measured at full size.
    frames(48);
    drawFrame();
    saveShot("confirm-exit-match");
    const engine::Rect panel = worldRect(dialog->getBackgroundSprite());
    EXPECT_TRUE(insideVisibleArea(panel));
    std::vector<engine::Rect> slots;
    for (int i = 0; i < 2; ++i) {
        const engine::Rect box = worldRect(dialog->getSlotButton(i));
        // Two opposite corners are enough, as both rectangles are upright.
        EXPECT_TRUE(panel.containsPoint({box.getMinX(), box.getMinY()}) &&
                    panel.containsPoint({box.getMaxX(), box.getMaxY()}))
            << "slot " << i << " inside the panel";
        slots.push_back(box);
    }
    EXPECT_FALSE(slots[0].intersectsRect(slots[1]));
    EXPECT_LT(slots[1].getMaxX(), slots[0].getMinX()) << "OK on the left, Cancel on the right";
}

}  // namespace
}  // namespace fortara_test
