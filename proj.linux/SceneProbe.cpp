/*
 * Answers test controls with a picture of the running game as JSON, and finds nodes in its scene
 * tree for other code to act on. The node searches go through one depth-first walk, from the
 * running scene or from a dialog, which skips hidden or stopped nodes with all they hold, and ends
 * as soon as its visitor returns false. describeState gathers the parts: screen, dialogs, nodes,
 * battle, sound, wallet and online state. Each part writes null, an empty value or fewer keys when
 * its source is absent, so a report can be asked for between scenes too. The tree must not change
 * while a walk or a report runs.
 */
#include "SceneProbe.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <typeinfo>

#include "Utils.h"
#include "android/jvm/JavaTestControl.h"
#include "constants/Boosters.h"
#include "engine/audio/AudioEngine.h"
#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/scene/Label.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/ControlButton.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"
#include "iap/GStoreAssets.h"
#include "iap/IAPManager.h"
#include "managers/Preferences.h"
#include "online/DataManager.h"
#include "online/ServerConnector.h"
#include "qv/stagekit/Dialog.h"
#include "qv/stagekit/DialogManager.h"
#include "scenes/GameLayer.h"
#include "scenes/HUDLayer.h"
#include "scenes/SceneBase.h"
#include "sfs2x/entities/Room.h"
#include "sfs2x/entities/managers/SFSRoomManager.h"
#include "sprites/Game.h"
#include "sprites/bullets/Bullet.h"
#include "sprites/level/Level.h"
#include "sprites/tanks/Player.h"

namespace host {

namespace {

// Bounds the report: a screen has a few hundred nodes at most; a runaway one stops here.
constexpr std::size_t kMaxReportedNodes = 2000;
// Both the test for a game class and the length cut from its name, so "fortara::GameLayer" is
// listed as "GameLayer".
constexpr const char* kGameNamespace = "fortara::";
// Checked after a node's text and title are both added, so a node that had both could take a list
// of 15 to 17 before the walk stops.
constexpr std::size_t kMaxDialogTexts = 16;
// Deeper trees than any screen has are not walked further.
constexpr int kMaxDepth = 64;

// False means only that the visitor asked to stop, and it passes up through each level so that the
// whole walk ends. A skipped node answers true, so its siblings are still visited.
bool walk(engine::Node* node, int depth, const std::function<bool(engine::Node*)>& visit) {
    // The root is at depth 0, so nodes down to depth 64 are visited and those at 65 are not. A
    // hidden parent hides its whole branch here, even where a child's own flag says visible.
    if (!node || depth > kMaxDepth || !node->isVisible() || !node->isRunning()) {
        return true;
    }
    // The parent is visited before its children, which gives the reports and search results their
    // order.
    if (!visit(node)) {
        return false;
    }
    // A widget's own parts (a scroll view's container, a button's title) first, then the
    // children; copies, as a child list is never walked while it could change.
    std::vector<engine::Node*> children = node->getProtectedChildren();
    // Only the pointers are copied and nothing holds the nodes, so a visitor must not remove or
    // free any.
    children.insert(children.end(), node->getChildren().begin(), node->getChildren().end());
    for (engine::Node* child : children) {
        if (!walk(child, depth + 1, visit)) {
            return false;
        }
    }
    return true;
}

// A label that only draws its parent's text or title (reported with the parent).
bool isInnerLabel(const engine::Node* node) {
    // The label is matched by identity with the parent's own renderer. Another label placed on a
    // button by a layout is therefore still reported by itself.
    const auto* label = dynamic_cast<const engine::Label*>(node);
    const engine::Node* parent = node->getParent();
    if (!label || !parent) return false;
    if (const auto* text = dynamic_cast<const engine::ui::Text*>(parent)) return text->getVirtualRenderer() == label;
    if (const auto* button = dynamic_cast<const engine::ui::Button*>(parent)) return button->getTitleRenderer() == label;
    if (const auto* control = dynamic_cast<const engine::ui::ControlButton*>(parent)) {
        return control->getTitleLabel() == label;
    }
    return false;
}

// A control button may carry a different title for each state, so the one for its present state is
// read. Nodes of other kinds give an empty string, which callers take as no title.
std::string titleOf(const engine::Node* node) {
    if (const auto* button = dynamic_cast<const engine::ui::Button*>(node)) return button->getTitleText();
    if (const auto* control = dynamic_cast<const engine::ui::ControlButton*>(node)) {
        return control->getTitleForState(control->getState());
    }
    return {};
}

// The inner label check comes first. Without it a button's caption would be reported twice, as the
// button's title and again as the text of the label inside it.
std::string textOf(const engine::Node* node) {
    if (isInnerLabel(node)) return {};
    if (const auto* text = dynamic_cast<const engine::ui::Text*>(node)) return text->getString();
    if (const auto* label = dynamic_cast<const engine::Label*>(node)) return label->getString();
    return {};
}

// For example 12.36 becomes 123.6, rounds to 124 and is written as 12.4. The braced pairs make a
// JSON object, to which callers add further keys.
nlohmann::json point(const engine::Vec2& p) {
    // Whole tenths: enough to tap by, and short lines.
    return {{"x", std::round(p.x * 10.0) / 10.0}, {"y", std::round(p.y * 10.0) / 10.0}};
}

nlohmann::json describeNodes() {
    nlohmann::json nodes = nlohmann::json::array();
    forEachShownNode([&](engine::Node* node) {
        const std::string title = titleOf(node);
        const std::string text = textOf(node);
        // Menu items and text boxes are listed even without a name: a caller taps them by place.
        const bool item =
            dynamic_cast<engine::MenuItem*>(node) != nullptr || dynamic_cast<engine::ui::EditBox*>(node) != nullptr;
        // A bare container gets no entry, but true lets the walk go on into its children, which
        // may well have something to report.
        if (!item && node->getName().empty() && node->getLayoutMember().empty() && title.empty() && text.empty()) {
            return true;
        }
        // Centre and size are both in world space, so entries compare with each other whatever
        // their parents' position or scale.
        nlohmann::json entry = point(centreOf(node));
        const engine::Size size = sizeOf(node);
        entry["w"] = std::round(size.width * 10.0) / 10.0;
        entry["h"] = std::round(size.height * 10.0) / 10.0;
        entry["class"] = className(node);
        if (!node->getName().empty()) entry["name"] = node->getName();
        if (!node->getLayoutMember().empty()) entry["member"] = node->getLayoutMember();
        if (!title.empty()) entry["title"] = title;
        if (!text.empty()) entry["text"] = text;
        // Written for titled widgets only; a widget without a title has no "enabled" key at all,
        // which is not the same as false.
        if (const auto* widget = dynamic_cast<const engine::ui::Widget*>(node); widget && !title.empty()) {
            entry["enabled"] = widget->isEnabled();
        }
        // What a layout's sprite shows, by its frame's name.
        if (const auto* sprite = dynamic_cast<const engine::Sprite*>(node); sprite && !node->getLayoutMember().empty()) {
            // The sprite is matched back to a frame by its texture and the rectangle it shows;
            // with no name found the key is left out.
            const std::string frame =
                engine::SpriteFrameCache::getInstance()->findSpriteFrameName(sprite->getTexture(), sprite->getTextureRect());
            if (!frame.empty()) entry["frame"] = frame;
        }
        nodes.push_back(std::move(entry));
        // The limit counts entries written, not nodes visited, so the walk stops with the 2000th
        // entry.
        return nodes.size() < kMaxReportedNodes;
    });
    return nodes;
}

// The game's own classes on show (screens, panels, tabs, sprites), each once, in walk order.
nlohmann::json describeClasses() {
    nlohmann::json classes = nlohmann::json::array();
    forEachShownNode([&](engine::Node* node) {
        const std::string full = fullClassName(node);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test that does not scan the rest of the name.
        if (full.rfind(kGameNamespace, 0) == 0) {
            const std::string kind = full.substr(std::string_view(kGameNamespace).size());
            if (std::find(classes.begin(), classes.end(), kind) == classes.end()) classes.push_back(kind);
        }
        return classes.size() < kMaxReportedNodes;
    });
    return classes;
}

// What the dialog says: its texts and button titles on show, in walk order (a few: enough to
// tell one message dialog from another).
nlohmann::json dialogTexts(engine::Node* dialog) {
    // The walk starts at the dialog itself, so a dialog that is hidden or not running gives an
    // empty list although it still has its entry.
    nlohmann::json texts = nlohmann::json::array();
    walk(dialog, 0, [&](engine::Node* node) {
        for (const std::string& text : {textOf(node), titleOf(node)}) {
            if (!text.empty()) texts.push_back(text);
        }
        return texts.size() < kMaxDialogTexts;
    });
    return texts;
}

nlohmann::json describeDialogs(engine::Scene* scene) {
    nlohmann::json dialogs = nlohmann::json::array();
    // Only a scene that has a manager already: asking for one would make it.
    auto* tree = scene ? scene->getComponent<qv::stagekit::TreeComponent>(qv::stagekit::TreeComponent::Name) : nullptr;
    const auto manager = tree ? tree->getManager() : nullptr;
    if (!manager) {
        return dialogs;
    }
    // Levels count from 1 and are listed from the highest down. The unsigned counter ends at 0,
    // where the test fails before it could wrap, and with no dialog open the loop does not run.
    for (std::size_t level = manager->getLevel(); level >= 1; --level) {
        if (qv::stagekit::Dialog* dialog = manager->getDialog(level)) {
            dialogs.push_back({{"class", className(dialog)}, {"tag", dialog->getTag()}, {"texts", dialogTexts(dialog)}});
        }
    }
    return dialogs;
}

// The class of the first SceneBase among the scene's direct children. Unlike the walk this does
// not ask whether the child is visible, and it gives an empty string when there is none.
std::string screenOf(engine::Scene* scene) {
    if (!scene) return {};
    for (engine::Node* child : scene->getChildren()) {
        if (dynamic_cast<fortara::SceneBase*>(child)) return className(child);
    }
    return {};
}

// Null means no battle layer on show. A battle whose game or level does not exist yet gives a
// shorter report, with the mode and whatever controls the HUD has.
nlohmann::json describeBattle() {
    fortara::GameLayer* battle = shownBattleLayer();
    if (!battle) {
        return nullptr;
    }
    nlohmann::json report = {{"mode", static_cast<int>(battle->getGameMode())}};
    if (fortara::HUDLayer* hud = battle->getHud()) {
        if (const softjoystick::SneakyJoystick* stick = hud->getJoystick()) {
            report["stick"] = {{"x", stick->getVelocity().x},
                               {"y", stick->getVelocity().y},
                               {"degrees", stick->getDegrees()}};
        }
        if (const softjoystick::SneakyButton* fire = hud->getButtonFire()) {
            report["fire"] = fire->getIsActive();
        }
    }
    fortara::Game* game = battle->getGameWidget();
    fortara::Level* level = game ? game->getLevel() : nullptr;
    // Everything below reads the level, so a caller must expect these keys to be missing.
    if (!level) {
        return report;
    }
    report["stage"] = level->getLevelNo();
    report["autoPlay"] = game->isAutoPlay();
    nlohmann::json players = nlohmann::json::array();
    for (fortara::Player* player : level->getPlayers()) {
        if (!player) continue;
        // Counts by owner, so with five bullets of which two are this player's, the player's entry
        // says 2 and the battle's total says 5.
        int bullets = 0;
        for (fortara::Bullet* bullet : level->getBullets()) {
            if (bullet && bullet->getOwner() == player) ++bullets;
        }
        // The position as the player holds it, not converted to world space as the node centres
        // are, so the two are not to be compared directly.
        nlohmann::json entry = point(player->getPosition());
        entry["id"] = player->getId();
        entry["bullets"] = bullets;
        entry["live"] = static_cast<int>(player->getStateLive());
        players.push_back(std::move(entry));
    }
    report["players"] = std::move(players);
    report["bullets"] = level->getBullets().size();
    return report;
}

// Stopped leaves the switch for the last return, which also answers for a value outside the enum.
const char* audioState(engine::AudioState state) {
    switch (state) {
        case engine::AudioState::Playing:
            return "playing";
        case engine::AudioState::Paused:
            return "paused";
        case engine::AudioState::Stopped:
            break;
    }
    return "stopped";
}

nlohmann::json describeApp() {
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    // The effects are paused when the last pause or resume of them was a pause.
    bool effectsPaused = false;
    const auto& calls = audio->calls();
    // Read from the newest call back, so after pause, resume, pause the first match is a pause and
    // the answer true. With neither kind in the list it stays false.
    for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
        if (it->kind == engine::AudioCall::Kind::PauseAllEffects || it->kind == engine::AudioCall::Kind::ResumeAllEffects) {
            effectsPaused = it->kind == engine::AudioCall::Kind::PauseAllEffects;
            break;
        }
    }
    nlohmann::json reminders = nlohmann::json::array();
    try {
        for (const std::string& reminder : android::JavaTestControl::pendingNotifications()) {
            // With exceptions turned off, a malformed reminder parses to a discarded value instead
            // of throwing, so it does not cost the others their place.
            reminders.push_back(nlohmann::json::parse(reminder, nullptr, false));
        }
    } catch (const std::exception&) {
        // Null keeps a failed question apart from an empty list, which means that no reminder is
        // pending.
        reminders = nullptr;  // the Java part could not say
    }
    engine::Director* director = engine::Director::getInstance();
    return {{"animating", director->isAnimating()},
            {"music", audioState(audio->musicState())},
            {"effectsPaused", effectsPaused},
            {"reminders", std::move(reminders)}};
}

nlohmann::json userJson(const std::shared_ptr<fortara::UserInfo>& user) {
    if (!user) return nullptr;
    return {{"name", user->name}, {"id", user->id}};
}

// The wallet's boosters by item id.
nlohmann::json describeBoosters() {
    fortara::IAPManager& wallet = fortara::IAPManager::getInstance();
    // Starts as an object, so that it would be {} and not null even without a booster.
    nlohmann::json boosters = nlohmann::json::object();
    for (const std::string_view id : fortara::BonusItemIds) {
        boosters[std::string(id)] = wallet.getItemBalance(std::string(id));
    }
    return boosters;
}

// The connection, the store's players and game, the server rooms the client stands in, the
// loading cover.
nlohmann::json describeOnline() {
    const fortara::DataManager& store = fortara::DataManager::getInstance();
    const ServerConnector* connector = ServerConnector::GetInstance();
    nlohmann::json rooms = nlohmann::json::array();
    // A missing connector, client or room manager each leaves the room list empty rather than
    // failing the report.
    if (const auto client = connector ? connector->getSmartFox() : nullptr) {
        if (const auto manager = client->RoomManager()) {
            for (const auto& room : manager->GetJoinedRooms()) {
                if (room) rooms.push_back(room->Id());
            }
        }
    }
    // Held in a local so that the null test and the fields below it read the same game.
    const auto game = store.getGameInfo();
    bool loading = false;
    if (engine::Scene* scene = engine::Director::getInstance()->getRunningScene()) {
        loading = scene->getChildByName(fortara::Utils::kLoadingLayerName) != nullptr;
    }
    return {
        {"connected", connector != nullptr && connector->connected},
        {"loggedIn", connector != nullptr && connector->loggedIn},
        {"userId", connector ? connector->myUserId : 0},
        {"master", store.master},
        {"me", userJson(store.getMyInfo())},
        {"partner", userJson(store.getFriendInfo())},
        {"game",
         game ? nlohmann::json{{"mode", static_cast<int>(game->mode)},
                               {"room", game->roomId},
                               {"stage", game->level},
                               {"difficulty", static_cast<int>(game->difficulty)}}
              : nlohmann::json(nullptr)},
        {"rooms", std::move(rooms)},
        {"loading", loading},
    };
}

}  // namespace

// With no running scene the walk gets null and returns at once, so the visitor is never called.
void forEachShownNode(const std::function<bool(engine::Node*)>& visit) {
    walk(engine::Director::getInstance()->getRunningScene(), 0, visit);
}

// Takes the type of the object and not of the pointer. If demangling fails the raw name is
// returned, so the result is empty only for null.
std::string fullClassName(const engine::Ref* object) {
    if (!object) return {};
    const char* mangled = typeid(*object).name();
    int status = 0;
    // __cxa_demangle allocates its result with malloc, so it must be released with free and not
    // delete. The returned string is a copy made before that happens.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && demangled ? demangled.get() : mangled;
}

// Cuts after the last "::", so "fortara::GameLayer" gives "GameLayer"; a name without a namespace
// is returned whole.
std::string className(const engine::Ref* object) {
    const std::string name = fullClassName(object);
    const std::size_t colons = name.rfind("::");
    return colons == std::string::npos ? name : name.substr(colons + 2);
}

// Matches by name, layout member or title, and walks the whole tree, so several nodes may come
// back, parents before their children. The pointers are good only while the tree stays as it is.
std::vector<engine::Node*> findShownNodes(const std::string& name) {
    std::vector<engine::Node*> found;
    forEachShownNode([&](engine::Node* node) {
        // Titles are compared only for a non-empty name, as titleOf is empty for every node that
        // is not a button of either kind.
        if (node->getName() == name || node->getLayoutMember() == name || (!name.empty() && titleOf(node) == name)) {
            found.push_back(node);
        }
        return true;
    });
    return found;
}

fortara::GameLayer* shownBattleLayer() {
    fortara::GameLayer* battle = nullptr;
    forEachShownNode([&](engine::Node* node) {
        // Assigned anew for each node, so the walk has to stop at the first match; going on would
        // overwrite it with null.
        battle = dynamic_cast<fortara::GameLayer*>(node);
        return battle == nullptr;
    });
    return battle;
}

// Null both without a battle layer on show and when the layer has no game widget, so one check is
// enough for callers.
fortara::Game* runningBattle() {
    fortara::GameLayer* battle = shownBattleLayer();
    return battle != nullptr ? battle->getGameWidget() : nullptr;
}

// The middle is taken in the node's own space and then converted: for a 200 by 100 node that is
// (100, 50), moved and scaled as its parents are.
engine::Vec2 centreOf(const engine::Node* node) {
    const engine::Size size = node->getContentSize();
    return node->convertToWorldSpace(engine::Vec2(size.width / 2.f, size.height / 2.f));
}

// Measured between two converted corners, so scaling counts. The absolute value is for flipped
// nodes: corners at x 300 and 200 give a width of 100, not -100. A 100 by 40 node turned by 90
// degrees gives 40 by 100.
engine::Size sizeOf(const engine::Node* node) {
    const engine::Size size = node->getContentSize();
    const engine::Vec2 low = node->convertToWorldSpace(engine::Vec2::ZERO);
    const engine::Vec2 high = node->convertToWorldSpace(engine::Vec2(size.width, size.height));
    return {std::fabs(high.x - low.x), std::fabs(high.y - low.y)};
}

nlohmann::json describeState() {
    engine::Director* director = engine::Director::getInstance();
    engine::Scene* scene = director->getRunningScene();
    fortara::IAPManager& wallet = fortara::IAPManager::getInstance();
    // Everything is read within this one call, so the parts describe the same moment as long as no
    // frame is stepped meanwhile.
    nlohmann::json state = {
        {"scene", scene ? nlohmann::json(className(scene)) : nlohmann::json(nullptr)},
        {"screen", screenOf(scene)},
        {"dialogs", describeDialogs(scene)},
        {"classes", describeClasses()},
        {"nodes", describeNodes()},
        {"balances",
         {{"coins", wallet.getItemBalance(std::string(fortara::GStoreAssets::CoinCurrencyItemId))},
          {"dollars", wallet.getItemBalance(std::string(fortara::GStoreAssets::DollarItemId))}}},
        {"boosters", describeBoosters()},
        {"stage", qv::get<fortara::saved::Stage>()},
        {"battle", describeBattle()},
        {"app", describeApp()},
        {"items", {{"42", qv::get<fortara::saved::DuelMatches>()}, {"43", qv::get<fortara::saved::CoopMatches>()}}},
        {"online", describeOnline()},
        {"frames", director->getTotalFrames()},
    };
    // Without a view both keys are left out. With one, a caller has the two sizes needed to relate
    // node coordinates to the window.
    if (engine::GLView* view = director->getOpenGLView()) {
        state["frame"] = {{"width", view->getFrameSize().width}, {"height", view->getFrameSize().height}};
        state["design"] = {{"width", view->getDesignResolutionSize().width},
                           {"height", view->getDesignResolutionSize().height}};
    }
    return state;
}

}  // namespace host
