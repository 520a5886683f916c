/*
 * Shows the end of an online duel: both players' names and pictures, who won, and the coins each
 * side gains or loses. The layout reader creates the layer and binds its nodes, onNodeLoaded then
 * prepares the frame and reads the achievements table, and entering the scene runs setupScreen
 * when enterFrame allows it. setupScreen compares the two tanks' points, picks one of three fixed
 * outcomes, shows it and pays the local player's share through payOutcome. Pictures arrive later
 * through callbacks that hold the layer only weakly and are cleared by unregisterListener. Going
 * back leaves the online room and pops to the root, while replay hands over to the battle screen.
 */
#include "scenes/ResultPvPLayer.h"

#include <cstdio>
#include <new>

#include "constants/Achievements.h"
#include "dialogs/FinishCreate.h"
#include "engine/base/RefPtr.h"
#include "engine/layout/NodeLoaderLibrary.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Text.h"
#include "iap/GStoreAssets.h"
#include "iap/IAPManager.h"
#include "managers/Breadcrumb.h"
#include "managers/DownloadImage.h"
#include "managers/Preferences.h"
#include "managers/SavedTables.h"
#include "online/DataManager.h"
#include "online/GameInfo.h"
#include "online/SmartfoxLayer.h"
#include "online/UserInfo.h"
#include "qv/core/Logger.h"
// The screen base holds its console by reference count: the screens' destructors need it whole.
#include "qv/stagekit/Console.h"
#include "scenes/LayoutLoaders.h"
#include "scenes/LayoutMember.h"
#include "scenes/LayoutSelector.h"
#include "services/ClickSound.h"
#include "sprites/AvatarPicture.h"
#include "sprites/Game.h"
#include "sprites/MultilingualText.h"
#include "sprites/tanks/Player.h"

namespace fortara {

namespace {

// The strings are matched against names from the layout file, so renaming a handler here must not
// change them unless the layout changes too.
constexpr LayoutSelector<ResultPvPLayer> kSelectors[] = {
    {"ResultPvPLayer::onBackClicked", &ResultPvPLayer::onBackClicked},
    {"ResultPvPLayer::onReplayClicked", &ResultPvPLayer::onReplayClicked},
};

constexpr const char* kWinKey = "result_pvp_dialog_win_key";
constexpr const char* kDrawKey = "result_pvp_dialog_draw_key";
constexpr const char* kLoseKey = "result_pvp_dialog_lose_key";

//                                           mine      partner's  my coins  partner's coins
constexpr ResultPvPLayer::Outcome kWin  = {kWinKey,  kLoseKey, +10,      -5};
constexpr ResultPvPLayer::Outcome kDraw = {kDrawKey, kDrawKey, +5,       +5};
constexpr ResultPvPLayer::Outcome kLose = {kLoseKey, kWinKey,  -5,       +10};

// A missing tank gets a fixed score, so the comparison always has two numbers; with both tanks
// missing the scores are equal and the duel counts as a draw.
std::int32_t pointsOf(const Player* tank) { return tank ? tank->getPoint() : ResultPvPLayer::kNoTankPoints; }

// Null nodes are skipped here and in the two helpers below, so setupScreen can fill in the screen
// without checking each node.
void showText(engine::ui::Text* text, const std::string& value) {
    if (text) {
        text->setString(value);
    }
}

void showLabel(engine::Label* label, const std::string& value) {
    if (label) {
        label->setString(value);
    }
}

void showKey(MultilingualText* text, const char* key) {
    if (text) {
        text->setKey(key);
    }
}

}  // namespace

// Returns a reference to one of the constants above, not a copy, because payOutcome recognises a
// win by its address. With 3 points against 2 it gives kWin: +10 for this player, -5 for the
// partner.
const ResultPvPLayer::Outcome& ResultPvPLayer::outcomeOf(std::int32_t mine, std::int32_t partners) {
    if (mine > partners) {
        return kWin;
    }
    return mine == partners ? kDraw : kLose;
}

// "%d" writes a minus but no plus, so gains get theirs from the format: 10 gives "+10", -5 gives
// "-5", 0 gives "0". The longest 32-bit value needs 12 bytes with its terminator, so 16 are
// enough.
std::string ResultPvPLayer::coinText(std::int32_t coins) {
    char text[16];
    std::snprintf(text, sizeof text, coins > 0 ? "+%d" : "%d", coins);
    return text;
}

// ---- building

engine::Scene* ResultPvPLayer::scene(Game* game) { return sceneHolding(openNode(game), kRootTag); }

ResultPvPLayer* ResultPvPLayer::openNode(Game* game) {
    engine::NodeLoaderLibrary* library = newLoaderLibrary();
    // Registered before the file is read, so that the root is built by this creator, which carries
    // the battle screen into create.
    library->registerNodeLoader(kClassName, Loader::create([game] { return ResultPvPLayer::create(game); }));
    ResultPvPLayer* layer = readLayoutRoot<ResultPvPLayer>(library, kLayoutFile);
    if (!layer) {
        qv::core::Logger::getSystemLogger().error("%s: \"%s\" gave no duel result layer", __PRETTY_FUNCTION__,
                                                  kLayoutFile);
    }
    return layer;
}

ResultPvPLayer* ResultPvPLayer::create(Game* game) { return finishCreate(new (std::nothrow) ResultPvPLayer(), game); }

bool ResultPvPLayer::initWithParams(Game* game) {
    initFrame(game, [this] { onBackClicked(); });
    // Picture callbacks take weak pointers to this holder; it goes away with the layer, and a late
    // callback then finds nothing instead of a dangling pointer.
    self_ = std::make_shared<ResultPvPLayer*>(this);
    return true;
}

// ---- layout binding

bool ResultPvPLayer::onAssignCCBMemberVariable(engine::Ref* target, const char* name, engine::Node* node) {
    if (target != this || !name) {
        return false;
    }
// The field's own name, trailing underscore included, is the name looked up in the layout, so
// renaming a field here breaks its binding unless the layout is renamed as well.
#define FORTARA_BIND(field) bindLayoutMember(name, #field, node, field, kSourceFile, __func__, __LINE__)
    return bindFrameMember(name, node, kSourceFile) || FORTARA_BIND(myName_) || FORTARA_BIND(myAvatar_) ||
           FORTARA_BIND(myResult_) || FORTARA_BIND(myResultCoin_) || FORTARA_BIND(friendName_) ||
           FORTARA_BIND(friendAvatar_) || FORTARA_BIND(friendResult_) || FORTARA_BIND(friendResultCoin_);
#undef FORTARA_BIND
}

engine::SEL_MenuHandler ResultPvPLayer::onResolveCCBCCMenuItemSelector(engine::Ref* target, const char* selectorName) {
    return resolveLayoutSelector(this, target, selectorName, kSelectors);
}

engine::SEL_CCControlHandler ResultPvPLayer::onResolveCCBCCControlSelector(engine::Ref*, const char*) { return nullptr; }

void ResultPvPLayer::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    FORTARA_BREADCRUMB();
    setUpFrame();
    // This copy is what payOutcome changes and writes back as a whole table.
    dataAchievements_ = Preferences::getInstance().getDataAchievements();
    for (engine::ui::Text* name : {myName_, friendName_}) {
        if (name) {
            name->setFontName(kNameFont);
        }
    }
}

// ---- the result

void ResultPvPLayer::setupScreen() {
    FORTARA_BREADCRUMB();
    const DataManager& data = DataManager::getInstance();
    const std::shared_ptr<UserInfo> me = data.getMyInfo();
    const std::shared_ptr<UserInfo> partner = data.getFriendInfo();
    showText(myName_, me ? me->name : std::string());
    showText(friendName_, partner ? partner->name : std::string());
    // The addresses are kept in members because unregisterListener needs the same strings to find
    // the callbacks again.
    myAvatarUrl_ = me ? me->getAvatarUrl() : std::string();
    friendAvatarUrl_ = partner ? partner->getAvatarUrl() : std::string();
    showPicture(myAvatarUrl_, &ResultPvPLayer::myAvatar_);
    showPicture(friendAvatarUrl_, &ResultPvPLayer::friendAvatar_);
    // Names and pictures are already set at this point, so they show even without a level; only
    // the result and the payment are left out.
    if (!level()) {
        qv::core::Logger::getSystemLogger().info("%s: no played duel; nothing to pay", __PRETTY_FUNCTION__);
        return;
    }

    // By id, not by place: a resynchronised list starts with the partner's tank.
    const Outcome& outcome = outcomeOf(pointsOf(localTank(level())), pointsOf(partnerTank(level())));
    showKey(myResult_, outcome.myKey);
    showKey(friendResult_, outcome.friendKey);
    showLabel(myResultCoin_, coinText(outcome.myCoins));
    showLabel(friendResultCoin_, coinText(outcome.friendCoins));
    payOutcome(outcome);
}

void ResultPvPLayer::payOutcome(const Outcome& outcome) {
    IAPManager& wallet = IAPManager::getInstance();
    const std::string coin(GStoreAssets::CoinCurrencyItemId);
    if (outcome.myCoins > 0) {
        wallet.giveItemBalance(coin, outcome.myCoins);
    } else {
        // The amount to take is passed as a positive number: an outcome of -5 takes 5 coins.
        wallet.takeItemBalance(coin, -outcome.myCoins);
    }
    // Compares addresses, not contents, so a copied Outcome would never count as a win. Draws and
    // losses stop here with their coins already settled.
    if (&outcome != &kWin) {
        return;
    }
    // The table was read whole at load (its reader mends a damaged text), so entry 4 is there.
    if (!dataAchievements_.is_array() || dataAchievements_.size() <= kWinAchievement ||
        !dataAchievements_[kWinAchievement].is_object()) {
        qv::core::Logger::getSystemLogger().error("%s: no win-duel achievement to count", __PRETTY_FUNCTION__);
        return;
    }
    nlohmann::json& entry = dataAchievements_[kWinAchievement];
    const std::string key(KeyProcessPresent);
    const auto found = entry.find(key);
    // A missing or non-integer count reads as 0, so the first win stores 1 and a stored 4 becomes
    // 5.
    const std::int64_t present = found != entry.end() && found->is_number_integer() ? found->get<std::int64_t>() : 0;
    entry[key] = present + 1;
    qv::set<saved::Achievements>(SavedTables::store(dataAchievements_));
}

// The sprite is named by a member pointer and looked up only when the callback asks for it, so no
// sprite pointer is held while the download runs.
void ResultPvPLayer::showPicture(const std::string& url, engine::Sprite* ResultPvPLayer::*avatar) {
    if (url.empty()) {
        return;
    }
    const std::weak_ptr<ResultPvPLayer*> alive = self_;
    DownloadImage::getInstance().downloadImage(
        url, avatarPictureCallback(
                 alive,
                 [alive, avatar]() -> engine::Sprite* {
                     const std::shared_ptr<ResultPvPLayer*> layer = alive.lock();
                     // A null sprite tells the callback that the layer is gone or has no such
                     // node.
                     return layer ? (*layer)->*avatar : nullptr;
                 },
                 kClassName));
}

// Called from both onBackClicked and onExit, so it must stand being run twice; the second run only
// sets the empty callbacks again.
void ResultPvPLayer::unregisterListener() {
    for (const std::string* url : {&myAvatarUrl_, &friendAvatarUrl_}) {
        if (!url->empty()) {
            DownloadImage::getInstance().setCallback(*url, {});
        }
    }
}

// ---- buttons

void ResultPvPLayer::onBackClicked() {
    FORTARA_BREADCRUMB();
    // Nothing before the gate is open: a room left behind a screen that stays would leave the
    // partner alone while this player still sees the duel's end.
    if (!isGateOpen()) {
        return;
    }
    // The shared game info outlives this screen, so its mode is put back to campaign before the
    // room is left.
    if (const auto info = DataManager::getInstance().getGameInfo()) {
        info->mode = GameMode::Campaign;
    }
    unregisterListener();
    if (SmartfoxLayer* lobby = SmartfoxLayer::getInstance()) {
        // The empty callback means nothing here waits for the room's answer; the gate starts
        // closing straight away.
        lobby->requestLeaveRoom(SmartfoxLayer::LeaveRoomCallback{});
    }
    closeGateThenPopToRoot();
}

void ResultPvPLayer::onReplayClicked() {
    FORTARA_BREADCRUMB();
    playClick();
    // The battle screen is held until the gate has closed: the replay goes to the one this
    // screen was shown for.
    engine::RefPtr<Game> game(getGame());
    closeGateThen([game] {
        if (game) {
            game->replayOnlineMode();
        }
    });
}

// ---- engine hooks

void ResultPvPLayer::onEnterTransitionDidFinish() {
    FORTARA_BREADCRUMB();
    // setupScreen moves coins and counts the win each time it runs, so it must stay behind this
    // check and not be called on every entry.
    if (enterFrame()) {
        setupScreen();
    }
}

void ResultPvPLayer::onExit() {
    FORTARA_BREADCRUMB();
    SceneBase::onExit();
    // Covers exits that did not go through onBackClicked, such as a replay that replaces this
    // scene.
    unregisterListener();
}

void ResultPvPLayer::resume() {
    FORTARA_BREADCRUMB();
    SceneBase::resume();
}

}  // namespace fortara
