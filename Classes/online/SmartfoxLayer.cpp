/*
 * Sends the lobby's and the battle's requests to the game server and hands the answers to stored
 * callbacks. A lobby request puts its callback in a slot and sends on the connector's current
 * client; the answer comes back through the free functions at the end, which turn the context
 * value into the lobby and call its on... methods, and these run the slot. Each kind of request
 * has a single slot, so a newer callback replaces the older. The log-in has to come first: onLogin
 * sets the user id and the loggedIn flag in ServerConnector that leaving a room depends on.
 * In-match reports go out through InMatchRequests and store no callback.
 */
#include "online/SmartfoxLayer.h"

#include <boost/make_shared.hpp>
#include <exception>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "Utils.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/director/Director.h"
#include "engine/director/Scheduler.h"
#include "managers/Breadcrumb.h"
#include "managers/FacebookManager.h"
#include "managers/PopupManager.h"
#include "online/DataManager.h"
#include "online/InMatchRequests.h"
#include "online/LobbySupport.h"
#include "online/ParameterFields.h"
#include "online/ServerConnector.h"
#include "qv/core/Logger.h"
#include "qv/stagekit/Dialog.h"
#include "qv/stagekit/DialogManager.h"
#include "sfs2x/SmartFox.h"
#include "sfs2x/core/SFSEvent.h"
#include "sfs2x/data/SFSObject.h"
#include "sfs2x/requests/ExtensionRequest.h"
#include "sfs2x/requests/LeaveRoomRequest.h"
#include "sfs2x/requests/LoginRequest.h"
#include "sfs2x/util/DelegateOneArgument.h"
#include "sprites/Bonus.h"
#include "sprites/bullets/Bullet.h"
#include "sprites/tanks/Enemy.h"
#include "sprites/tanks/Player.h"

namespace fortara {

namespace {

using Sfs2X::Core::EventParams;
using Sfs2X::Core::SFSEvent;
using Sfs2X::Util::EventListenerDelegate;

// The crash-log breadcrumbs, in the form the crash reports are searched by.
constexpr const char* kRegisterListenerCrumb = "void fortara::SmartfoxLayer::registerListener()";
constexpr const char* kUnregisterListenerCrumb = "void fortara::SmartfoxLayer::unregisterListener()";
constexpr const char* kLoginFacebookCrumb = "void fortara::SmartfoxLayer::loginFacebook()";
constexpr const char* kRequestLoginZoneCrumb =
    "void fortara::SmartfoxLayer::requestLoginZone(fortara::LoginType, const "
    "fortara::SmartfoxLayer::LoginZoneCallback &)";
constexpr const char* kRequestLeaveRoomCrumb =
    "void fortara::SmartfoxLayer::requestLeaveRoom(const fortara::SmartfoxLayer::LeaveRoomCallback &)";
constexpr const char* kRequestLeaveRoomThenReplayCrumb =
    "void fortara::SmartfoxLayer::requestLeaveRoomThenReplay(const "
    "fortara::SmartfoxLayer::LeaveRoomThenReplayCallback &)";

// The daily-gift command and its two actions.
constexpr const char* kDailyGiftCommand = "c_dg";
constexpr const char* kDailyGiftInfo = "c_dg_i";
constexpr const char* kDailyGiftGetReward = "c_dg_g_r";

using lobby_support::guarded;
using lobby_support::logger;
using lobby_support::runSlot;
using lobby_support::windowCentre;

// Undoes contextOf: the delegate carries only an integer, so the lobby travels as its address. The
// lobby must therefore live as long as its listeners are registered, which the reference kept by
// getInstance provides.
SmartfoxLayer* lobbyOf(unsigned long long context) {
    return reinterpret_cast<SmartfoxLayer*>(context);
}

EventListenerDelegate::Context contextOf(SmartfoxLayer* lobby) {
    return reinterpret_cast<EventListenerDelegate::Context>(lobby);
}

// The six listeners in their registration order.
struct ListenerRow {
    // A reference rather than a copy: the event names are static objects of another translation
    // unit, and a copy made while this table is initialised could be taken before they have a
    // value.
    const boost::shared_ptr<std::string>& type;
    EventListenerDelegate::Function handler;
};
// Registering and unregistering both walk this table, so a new event needs one row here and a free
// handler, and the two sides stay matched.
const ListenerRow kListeners[] = {
    {SFSEvent::LOGIN, &OnLogin},
    {SFSEvent::EXTENSION_RESPONSE, &OnExtensionResponse},
    {SFSEvent::ROOM_JOIN, &OnRoomJoin},
    {SFSEvent::ROOM_JOIN_ERROR, &OnRoomJoinError},
    {SFSEvent::USER_EXIT_ROOM, &OnUserExitRoom},
    // A refused log-in must reach the caller's answer too.
    {SFSEvent::LOGIN_ERROR, &OnLoginError},
};

}  // namespace

SmartfoxLayer* SmartfoxLayer::sharedInstance_ = nullptr;

SmartfoxLayer* SmartfoxLayer::getInstance() {
    // A failed creation is not remembered: the caller gets null and the next call tries again.
    // Callers have to be ready for null, as loginFacebook is.
    if (sharedInstance_ == nullptr) {
        auto* lobby = new (std::nothrow) SmartfoxLayer();
        if (lobby == nullptr) {
            return nullptr;
        }
        if (!lobby->init()) {
            delete lobby;
            return nullptr;
        }
        lobby->autorelease();
        // The process's own reference: the lobby outlives every scene that adopts it.
        lobby->retain();
        sharedInstance_ = lobby;
    }
    return sharedInstance_;
}

bool SmartfoxLayer::init() {
    return engine::Layer::init();
}

// ---------------------------------------------------------------------------------------------
// listeners

void SmartfoxLayer::registerListener() {
    Breadcrumb::write(kRegisterListenerCrumb);
    // A second pass would add every handler to the current client again, because the connector
    // adds a listener even when it already has one recorded for the type.
    if (listenersRegistered_) {
        return;
    }
    ServerConnector* connector = ServerConnector::GetInstance();
    if (connector == nullptr) {
        logger().warn("%s: no game-server connector; nothing registered", __PRETTY_FUNCTION__);
        return;
    }
    for (const ListenerRow& row : kListeners) {
        // One registration covers reconnects too: the connector records these listeners and puts
        // them on each client it makes in reconnect().
        connector->addEventListener(row.type, boost::make_shared<EventListenerDelegate>(row.handler, contextOf(this)));
    }
    listenersRegistered_ = true;
}

void SmartfoxLayer::unregisterListener() {
    Breadcrumb::write(kUnregisterListenerCrumb);
    if (!listenersRegistered_) {
        return;
    }
    // Without a connector the listeners went with it.
    if (ServerConnector* connector = ServerConnector::GetInstance()) {
        for (const ListenerRow& row : kListeners) {
            // The connector drops its record by event type alone, so these newly made delegates
            // are enough to keep the handlers off later clients.
            connector->removeEventListener(row.type,
                                           boost::make_shared<EventListenerDelegate>(row.handler, contextOf(this)));
        }
    }
    listenersRegistered_ = false;
}

// ---------------------------------------------------------------------------------------------
// log-in

bool SmartfoxLayer::isLoginInFlight() const {
    // Only reports and changes nothing: after a time-out or a replaced client the flag stays up
    // until the next log-in is sent or answered.
    if (!loginInFlight_) {
        return false;
    }
    ServerConnector* connector = ServerConnector::GetInstance();
    // Held weakly, so waiting for an answer does not keep a client alive that the connector has
    // already let go.
    const auto sentOn = loginClient_.lock();
    if (connector == nullptr || !sentOn || sentOn != connector->getSmartFox()) {
        return false;  // the client it went out on is gone: it will never be answered
    }
    // A log-in that is never answered on a living client stops blocking new ones once this time
    // has passed.
    return Utils::getTickCount() - loginSentTick_ < kLoginAnswerTimeoutMs;
}

void SmartfoxLayer::requestLoginZone(LoginType type, const LoginZoneCallback& callback) {
    Breadcrumb::write(kRequestLoginZoneCrumb);
    // Stored before any check, so an answer already on its way goes to the newest caller. The
    // exits below that send nothing leave it stored without running it; a later log-in answer
    // still reaches it.
    loginZone_ = callback;
    ServerConnector* connector = ServerConnector::GetInstance();
    if (connector == nullptr || !connector->getSmartFox()) {
        logger().warn("%s: no game-server client; no log-in sent", __PRETTY_FUNCTION__);
        return;
    }
    if (!connector->connected) {
        PopupManager::getInstance().addPopupText("_server_", "server_disconnected_key", windowCentre());
        // Only connects: no log-in follows by itself, so the caller has to ask again once the
        // connection stands. While an attempt is already running this does nothing, and a waiting
        // retry is replaced by an immediate attempt.
        connector->reconnect();
        return;
    }
    // Answered on the spot with no message sent. The type is not compared, so the session stays
    // the one already open.
    if (connector->loggedIn) {
        engine::log("===SmartfoxLayer::requestLoginZone: already login");
        runSlot(loginZone_, true);
        return;
    }
    if (isLoginInFlight()) {
        // One log-in at a time: its answer goes to the callback just stored.
        logger().info("%s: a log-in is in flight; its answer goes to the new callback", __PRETTY_FUNCTION__);
        return;
    }
    const bool social = type == LoginType::Facebook;
    auto params = Sfs2X::SFSObject::NewInstance();
    // The social token travels only with a social log-in; it is never logged.
    params->PutUtfString("key_token", social ? FacebookManager::getInstance().getAccessToken() : std::string());
    params->PutUtfString("key_type", social ? "facebook" : "guest");
    params->PutUtfString("ky_guest_id", "");
    // One copy serves both the sending and the record below, so isLoginInFlight compares against
    // the very client the log-in went out on.
    const auto client = connector->getSmartFox();
    client->Send(boost::make_shared<Sfs2X::Requests::LoginRequest>(kLoginUserName, "", kZoneName, params));
    // Set after Send, so a Send that throws leaves no log-in marked as waiting. The answer cannot
    // slip in between, since events are delivered only when the queue is pumped.
    loginInFlight_ = true;
    loginClient_ = client;
    loginSentTick_ = Utils::getTickCount();
}

void SmartfoxLayer::loginFacebook() {
    Breadcrumb::write(kLoginFacebookCrumb);
    // The log-in may finish much later, so the function captures nothing and looks the lobby up
    // again. The empty callback it passes replaces whatever requestLoginZone had stored before.
    FacebookManager::getInstance().logIn([](bool success, const std::string&) {
        if (success) {
            if (SmartfoxLayer* lobby = SmartfoxLayer::getInstance()) {
                lobby->requestLoginZone(LoginType::Facebook, LoginZoneCallback());
            }
        } else {
            PopupManager::getInstance().addPopupText("_login_facebook_failed", "info_dialog_login_failed_key",
                                                     windowCentre());
        }
    });
}

void SmartfoxLayer::onLogin(const Event& event) {
    engine::log("==OnLogin");
    // Lowered before the checks, so an incomplete answer does not hold back the next log-in until
    // the time-out. Such an answer leaves loggedIn as it was and does not run the callback.
    loginInFlight_ = false;
    const auto& params = *event->Params();
    if (!params.GetUser("user") || !params.GetSFSObject("data")) {
        logger().warn("%s: a log-in without \"user\" or \"data\" is dropped", __PRETTY_FUNCTION__);
        return;
    }
    const auto user = params.GetUser("user");
    const auto data = params.GetSFSObject("data");
    const auto me = DataManager::getInstance().getMyInfo();
    me->name = data->GetUtfString("key_user_name");
    me->id = data->GetUtfString("key_user_uid");
    if (ServerConnector* connector = ServerConnector::GetInstance()) {
        // From here on the keep-alive is sent and requestLeaveRoom can find the local user. The id
        // must be the one of this session, because onSetMaster compares against it.
        connector->myUserId = user->Id();
        connector->loggedIn = true;
    }
    // Makes handleDailyGift the receiver of all daily-gift answers, including those to later
    // reward requests.
    requestDailyGiftInfo([this](Params answer) { handleDailyGift(std::move(answer)); });
    // Last, so the callback finds the profile, the user id and loggedIn in place and can send
    // requests of its own. If it asks for the daily gift itself, its callback takes over the slot
    // filled just above.
    runSlot(loginZone_, true);
}

// The refusal is answered: the menu's multiplayer button opens its log-in failed dialog on a
// false answer, where a silent slot would leave the tap unanswered; the lobby shows nothing.
void SmartfoxLayer::onLoginError(const Event& event) {
    // Lowered before the callback runs, so a new log-in started from inside it is sent instead of
    // being taken for a repeat.
    loginInFlight_ = false;
    logger().info("%s: the zone log-in was refused (code %d)", __PRETTY_FUNCTION__,
                  static_cast<int>(event->Params()->GetInt("errorCode")));
    runSlot(loginZone_, false);
}

// ---------------------------------------------------------------------------------------------
// server events

void SmartfoxLayer::onExtensionResponse(const Event& event) {
    const auto& eventParams = *event->Params();
    // Both parts are checked here once, so the code below can read the command as text and
    // dereference the parameters without further tests.
    if (!eventParams.Holds("cmd", EventParams::Kind::Text) || !eventParams.GetSFSObject("params")) {
        logger().warn("%s: an extension response without \"cmd\" text or \"params\" object is dropped",
                      __PRETTY_FUNCTION__);
        return;
    }
    // Runs first and for every well-formed response, with the whole event. A command with a branch
    // below is therefore seen twice: here, and then by its own slot or handler.
    runSlot(extensionResponse_, event);

    const Params params = eventParams.GetSFSObject("params");
    const std::string command = eventParams.GetString("cmd");
    // At most one branch runs. Most pass on the parameters alone, while the idle command passes
    // the whole event, so a new branch must match what its slot takes.
    if (command == "cmd_req_room_id") {
        onRoomAnswer(getRandomRoom_, *params);
    } else if (command == "cmd_start_game") {
        onStartGame(params);
    } else if (command == "cmd_set_master") {
        onSetMaster(*params);
    } else if (command == "cmd_req_create_room") {
        onRoomAnswer(createRoom_, *params);
    } else if (command == "cmd_ivt") {
        handleInviteFromHost(params);
    } else if (command == "cmd_refuse_ivt") {
        handleInviteGuestResponse(false, params);
    } else if (command == "cmd_accept_ivt") {
        handleInviteGuestResponse(true, params);
    } else if (command == "cmd_matching_get") {
        handleMatchingStateGet(params);
    } else if (command == "cmd_u_idle") {
        runSlot(userIdle_, event);
    } else if (command == "c_m_update") {
        runSlot(mapUpdate_, params);
    } else if (command == kDailyGiftCommand) {
        // Information and reward answers share this command, and both go to this one slot. The
        // reward callback is run by handleDailyGift, so it is reached only while this slot leads
        // there, as onLogin arranges.
        runSlot(dailyGift_, params);
    } else if (command == "c_s_r") {
        DataManager::getInstance().setShouldResume(true);
    }
    // Any other command (the in-match ones) was for the extension-response slot only.
}

void SmartfoxLayer::onRoomAnswer(const GetRandomRoomCallback& slot, const Sfs2X::ISFSObject& params) {
    if (!slot) {
        return;
    }
    // Serves both the random-room and the create-room answer. A success with room id 42 gives the
    // callback (true, 42); a refusal gives (false, -1), whatever id the message carries.
    if (params.GetBool("key_is_success")) {
        runSlot(slot, true, static_cast<int>(params.GetInt("key_room_id")));
    } else {
        runSlot(slot, false, -1);
    }
}

void SmartfoxLayer::onStartGame(const Params& params) {
    if (ServerConnector* connector = ServerConnector::GetInstance()) {
        // Stamped before the slot runs, so the start callback can already read it. The value is
        // the local clock at the arrival of the message, not a time sent by the server.
        connector->matchStartTick = static_cast<std::int64_t>(Utils::getTickCount());
    }
    runSlot(startGameSmartfox_, params);
}

void SmartfoxLayer::onSetMaster(const Sfs2X::ISFSObject& params) {
    ServerConnector* connector = ServerConnector::GetInstance();
    // Worked out anew for each message, so handing the role on also takes it away here. With a
    // local id of 7, a message naming 7 sets true and a later one naming 9 sets false. Without a
    // connector it is false.
    DataManager::getInstance().master =
        connector != nullptr && params.GetInt("key_user_id") == connector->myUserId;
}

void SmartfoxLayer::onRoomJoin(bool joined) {
    // Both the join and the join-error event end here, so the callback hears of either outcome.
    runSlot(joinRoom_, joined);
}

void SmartfoxLayer::onUserExitRoom(const Event& event) {
    const auto& params = *event->Params();
    const auto leaver = params.GetUser("user");
    if (!leaver) {
        logger().warn("%s: a user exit without \"user\" is dropped", __PRETTY_FUNCTION__);
        return;
    }
    // The event also comes when somebody else leaves, so each callback receives the leaver and has
    // to tell whether it is the local user. Both slots run on each exit, whichever of the two
    // requests was made.
    runSlot(leaveRoom_, leaver);
    runSlot(leaveRoomThenReplay_, static_cast<int>(leaver->Id()));
}

void SmartfoxLayer::handleStartGame(unsigned long long, Event) {}

// ---------------------------------------------------------------------------------------------
// rooms

void SmartfoxLayer::requestLeaveRoom() {
    ServerConnector* connector = ServerConnector::GetInstance();
    const auto client = connector ? connector->getSmartFox() : nullptr;
    if (!client) {
        logger().warn("%s: no game-server client; nothing sent", __PRETTY_FUNCTION__);
        return;
    }
    // The connector keeps myUserId after the session ends. Asking for loggedIn first prevents a
    // search on a new client with the id of the previous session.
    const auto me = connector->loggedIn ? client->UserManager()->GetUserById(connector->myUserId) : nullptr;
    if (!me) {
        logger().warn("%s: the local user is not logged in on this client; nothing sent", __PRETTY_FUNCTION__);
        return;
    }
    // Leaves the first room found and stops, so one call sends at most one request. When the user
    // is in no room, nothing is sent or logged, and a callback stored by the caller keeps waiting
    // for an exit event.
    for (const auto& room : client->RoomManager()->GetUserRooms(me)) {
        if (room && room->ContainsUser(me)) {
            client->Send(boost::make_shared<Sfs2X::Requests::LeaveRoomRequest>(room));
            return;
        }
    }
}

void SmartfoxLayer::requestLeaveRoom(const LeaveRoomCallback& callback) {
    Breadcrumb::write(kRequestLeaveRoomCrumb);
    // Stored before the request goes out. It is run by onUserExitRoom, not by this call.
    leaveRoom_ = callback;
    requestLeaveRoom();
}

void SmartfoxLayer::requestLeaveRoomThenReplay(const LeaveRoomThenReplayCallback& callback) {
    Breadcrumb::write(kRequestLeaveRoomThenReplayCrumb);
    // Gets the leaver's id as a number, where the other leave callback gets the user object. A
    // callback stored earlier by that other request stays in its slot and runs on the same exit.
    leaveRoomThenReplay_ = callback;
    requestLeaveRoom();
}

// ---------------------------------------------------------------------------------------------
// daily gift

void SmartfoxLayer::requestDailyGiftInfo(const DailyGiftCallback& callback) {
    // Takes the slot away from handleDailyGift unless the new callback leads there; storing the
    // times and answering a reward request depend on that handler.
    dailyGift_ = callback;
    sendDailyGift(__PRETTY_FUNCTION__, kDailyGiftInfo);
}

void SmartfoxLayer::requestDailyGiftGetReward(const DailyGiftGetRewardCallback& callback) {
    dailyGiftGetReward_ = callback;
    sendDailyGift(__PRETTY_FUNCTION__, kDailyGiftGetReward);
}

void SmartfoxLayer::handleDailyGift(Params params) {
    if (!params) {
        logger().warn("%s: a daily-gift answer without parameters is dropped", __PRETTY_FUNCTION__);
        return;
    }
    const std::string action = params->GetUtfString("k_a");
    const bool success = params->GetBool("key_is_success");
    if (success) {
        storeDailyGiftTimes(*params);
    }
    // A granted reward stores the times and then calls back with true; a refused one calls back
    // with false first, so that callback still sees the old times, which are replaced afterwards.
    // An information answer stores the times only on success and runs no callback here.
    if (action == kDailyGiftGetReward) {
        runSlot(dailyGiftGetReward_, success);
        if (!success) {
            storeDailyGiftTimes(*params);
        }
    }
}

void SmartfoxLayer::storeDailyGiftTimes(const Sfs2X::ISFSObject& params) const {
    std::int32_t serverTime = 0;
    std::int32_t lastGift = 0;
    // Both values are read before anything is written, so an answer lacking either leaves the
    // store as it was, and hasDailyGiftInfo never goes up with only one time known.
    if (!online_fields::readInt(params, "k_s_t", serverTime, __PRETTY_FUNCTION__) ||
        !online_fields::readInt(params, "k_lt", lastGift, __PRETTY_FUNCTION__)) {
        return;
    }
    DataManager& store = DataManager::getInstance();
    store.hasDailyGiftInfo = true;
    store.lastGiftTime = lastGift;
    store.setServerTime(serverTime);
}

void SmartfoxLayer::sendDailyGift(const char* caller, const char* action) const {
    auto params = Sfs2X::SFSObject::NewInstance();
    params->PutUtfString("k_a", action);
    send(caller, boost::make_shared<Sfs2X::Requests::ExtensionRequest>(kDailyGiftCommand, params));
}

// True means that the request was handed to a client, not that the server is connected or has
// answered. The caller's name is passed in so that the warning names the request that was lost.
bool SmartfoxLayer::send(const char* caller, boost::shared_ptr<Sfs2X::Requests::IRequest> request) const {
    ServerConnector* connector = ServerConnector::GetInstance();
    const auto client = connector ? connector->getSmartFox() : nullptr;
    if (!client) {
        logger().warn("%s: no game-server client; nothing sent", caller);
        return false;
    }
    client->Send(std::move(request));
    return true;
}

// ---------------------------------------------------------------------------------------------
// in-match requests

namespace {

std::int32_t localUserId() {
    const ServerConnector* connector = ServerConnector::GetInstance();
    // 0 stands for no connector, and is also what myUserId holds before the first log-in, so a
    // request built with it can carry 0 as the user.
    return connector != nullptr ? connector->myUserId : 0;
}

}  // namespace

void SmartfoxLayer::requestPlayerApplyBonus(BonusType type, bool pickedUp) {
    // The acting player is always the local one: the id is taken from the connector and not from
    // the caller.
    InMatchRequests::send(__PRETTY_FUNCTION__, InMatchRequests::kApplyBonus,
                          InMatchRequests::applyBonus(type, pickedUp, localUserId()));
}

void SmartfoxLayer::requestNotRevive() {
    InMatchRequests::send(__PRETTY_FUNCTION__, InMatchRequests::kNotRevive,
                          InMatchRequests::notRevive(localUserId()));
}

void SmartfoxLayer::requestPoinUpdate(int points) {
    // Passes only the points; unlike the two requests above, no user id goes in.
    InMatchRequests::send(__PRETTY_FUNCTION__, InMatchRequests::kPointUpdate, InMatchRequests::pointUpdate(points));
}

namespace {

// A hit report without its actors would carry made-up values: nothing goes out.
bool haveActors(const char* caller, bool present) {
    // Returns its argument, so each caller can test and leave in one step. It has to come before
    // the first use of the pointers, since the reports below dereference them unchecked.
    if (!present) {
        qv::core::Logger::getSystemLogger().warn("%s: a missing bullet, tank or pickup; nothing sent", caller);
    }
    return present;
}

}  // namespace

// The two unnamed parameters are accepted and not sent; the report consists of the bullet's ids,
// position and side together with the changes.
void SmartfoxLayer::requestBulletHitWall(const Bullet* bullet, const ClassicGid*, bool, const nlohmann::json& changes) {
    if (!haveActors(__PRETTY_FUNCTION__, bullet != nullptr)) {
        return;
    }
    const engine::Vec2& at = bullet->getPosition();
    InMatchRequests::sendBulletHitWall(bullet->getId(), bullet->getIdOwner(), at.x, at.y,
                                       static_cast<std::int32_t>(bullet->getSide()), changes);
}

void SmartfoxLayer::requestBulletHitPlayer(const Bullet* bullet, const Player* player) {
    if (!haveActors(__PRETTY_FUNCTION__, bullet != nullptr && player != nullptr)) {
        return;
    }
    // Reports the damage next to the player's shield as it stands at this call, so whether the
    // caller has already reduced the shield changes what is sent. The bullet's owner is not
    // included.
    InMatchRequests::sendBulletHitPlayer(bullet->getId(), player->getId(), static_cast<std::int32_t>(bullet->getSide()),
                                         bullet->getDamage(), player->getShield());
}

// The caller decides whether the tank died; nothing here derives it from the damage.
void SmartfoxLayer::requestBulletHitEnemy(const Bullet* bullet, const Enemy* enemy, bool dead) {
    if (!haveActors(__PRETTY_FUNCTION__, bullet != nullptr && enemy != nullptr)) {
        return;
    }
    InMatchRequests::sendBulletHitEnemy(bullet->getId(), bullet->getIdOwner(), enemy->getId(),
                                        static_cast<std::int32_t>(bullet->getSide()), bullet->getDamage(), dead);
}

void SmartfoxLayer::requestBulletHitBullet(const Bullet* bullet, const Bullet* other) {
    if (!haveActors(__PRETTY_FUNCTION__, bullet != nullptr && other != nullptr)) {
        return;
    }
    // Only the two ids go out, the first bullet's before the other's.
    InMatchRequests::sendBulletHitBullet(bullet->getId(), other->getId());
}

void SmartfoxLayer::requestEnemySpawnBonus(const Bonus* bonus) {
    if (!haveActors(__PRETTY_FUNCTION__, bonus != nullptr)) {
        return;
    }
    // The position is read at the time of the call, so the pickup must already be in its place.
    const engine::Vec2& at = bonus->getPosition();
    InMatchRequests::sendEnemySpawnBonus(bonus->getType(), at.x, at.y);
}

void SmartfoxLayer::sendExntesionRequest(const std::string& command, Params params) {
    InMatchRequests::send(__PRETTY_FUNCTION__, command, std::move(params));
}

// ---------------------------------------------------------------------------------------------
// dialogs

void SmartfoxLayer::closeAllDialog(const std::function<void()>& then) {
    // The work runs later on the engine thread, so the call returns with the dialogs still open
    // and may be made from another thread. The function is captured as a copy because the caller's
    // reference may be gone by then.
    engine::Director::getInstance()->getScheduler()->performFunctionInEngineThread([then] {
        guarded("SmartfoxLayer::closeAllDialog task", [&then] {
            const auto manager = qv::stagekit::LegacyDialogManager::getInstance();
            qv::stagekit::Dialog* top = manager ? manager->getTopDialog() : nullptr;
            if (top != nullptr) {
                // Picked first and hidden after: a hide may change the stack under the walk.
                std::vector<engine::RefPtr<qv::stagekit::Dialog>> lobbyDialogs;
                // Goes from the top level down to 1, so a top level of 3 visits 3, 2 and 1.
                // Stopping at 1 also keeps the unsigned counter from passing below 0. A level
                // without a dialog is skipped.
                for (std::size_t level = top->getDialogLevel(); level >= 1; --level) {
                    qv::stagekit::Dialog* dialog = manager->getDialog(level);
                    if (dialog == nullptr) {
                        continue;
                    }
                    const int tag = dialog->getTag();
                    // Only these three kinds are closed; a dialog with any other tag stays open.
                    if (tag == kWaitingTag || tag == kInviteFriendTag || tag == kPreMatchRoomTag) {
                        // The list owns a reference to each dialog, so hiding one cannot free
                        // another that is still waiting for its turn.
                        lobbyDialogs.emplace_back(dialog);
                    }
                }
                for (const auto& dialog : lobbyDialogs) {
                    dialog->hide();
                }
            }
            // Runs after the hides, and also when no dialog was open. An exception thrown by a
            // hide skips it, because the walk, the hides and this call share one guarded block.
            if (then) {
                then();
            }
        });
    });
}

// ---------------------------------------------------------------------------------------------
// free handlers

namespace {

// The context is the lobby that registered; an event is never null from the client, but a
// handler is a boundary and checks anyway.
template <typename Body>
void handle(const char* signature, unsigned long long context, const SmartfoxLayer::Event& event, Body&& body) {
    SmartfoxLayer* lobby = lobbyOf(context);
    if (lobby == nullptr || !event) {
        logger().warn("%s: no lobby or no event", signature);
        return;
    }
    // The body captures the event by reference, which holds because it runs before this call
    // returns and each handler below owns its event by value.
    guarded(signature, [&] { body(*lobby); });
}

}  // namespace

void OnLogin(unsigned long long context, boost::shared_ptr<Sfs2X::Core::BaseEvent> event) {
    handle(__PRETTY_FUNCTION__, context, event, [&](SmartfoxLayer& lobby) { lobby.onLogin(event); });
}

void OnLoginError(unsigned long long context, boost::shared_ptr<Sfs2X::Core::BaseEvent> event) {
    handle(__PRETTY_FUNCTION__, context, event, [&](SmartfoxLayer& lobby) { lobby.onLoginError(event); });
}

void OnExtensionResponse(unsigned long long context, boost::shared_ptr<Sfs2X::Core::BaseEvent> event) {
    handle(__PRETTY_FUNCTION__, context, event, [&](SmartfoxLayer& lobby) { lobby.onExtensionResponse(event); });
}

void OnRoomJoin(unsigned long long context, boost::shared_ptr<Sfs2X::Core::BaseEvent> event) {
    // The event's content is not read: its arrival is the answer, and the two join handlers differ
    // only in the value they pass.
    handle(__PRETTY_FUNCTION__, context, event, [](SmartfoxLayer& lobby) { lobby.onRoomJoin(true); });
}

void OnRoomJoinError(unsigned long long context, boost::shared_ptr<Sfs2X::Core::BaseEvent> event) {
    handle(__PRETTY_FUNCTION__, context, event, [](SmartfoxLayer& lobby) { lobby.onRoomJoin(false); });
}

void OnUserExitRoom(unsigned long long context, boost::shared_ptr<Sfs2X::Core::BaseEvent> event) {
    handle(__PRETTY_FUNCTION__, context, event, [&](SmartfoxLayer& lobby) { lobby.onUserExitRoom(event); });
}

}  // namespace fortara
