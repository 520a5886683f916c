/*
 * Lets the player spend one bought booster during a battle. openNode reads the layout with a
 * loader that carries the game into the new dialog, and just before showing, the dialog fills its
 * row from the saved list. The first tap then runs the whole path: the bonus is triggered on the
 * receiving tank, announced through SmartfoxLayer when online, and struck from the saved list if a
 * tank took it, after which the dialog hides.
 */
#include "dialogs/ChooseItemCompanionDialog.h"

#include <new>
#include <string>

#include "dialogs/FinishCreate.h"
#include "engine/layout/NodeLoaderLibrary.h"
#include "engine/ui/Button.h"
#include "managers/Breadcrumb.h"
#include "managers/Preferences.h"
#include "online/DataManager.h"
#include "online/SmartfoxLayer.h"
#include "qv/core/Assert.h"
#include "scenes/LayoutLoaders.h"
#include "scenes/LayoutMember.h"
#include "services/AudioInterface.h"
#include "services/ServiceLocator.h"
#include "sprites/Bonus.h"
#include "sprites/Game.h"
#include "sprites/level/Level.h"
#include "sprites/tanks/Player.h"

namespace fortara {

namespace {

// The tank a booster goes to: online the local player's, while it is on the field (not dead,
// not exploding); offline the first player's.
Player* receiver(Game* game, bool online) {
    // Without a game or a level there is no receiver, so applyBonus returns false and the booster
    // is kept.
    Level* level = game ? game->getLevel() : nullptr;
    if (!level) {
        return nullptr;
    }
    if (!online) {
        return level->getPlayers().empty() ? nullptr : level->getPlayers().front();
    }
    for (Player* player : level->getPlayers()) {
        if (player && DataManager::getInstance().isMe(player)) {
            const TankState state = player->getStateLive();
            return state == TankState::Dead || state == TankState::Exploding ? nullptr : player;
        }
    }
    return nullptr;
}

}  // namespace

// ---- building

ChooseItemCompanionDialog* ChooseItemCompanionDialog::create(Game* game) {
    return finishCreate(new (std::nothrow) ChooseItemCompanionDialog(), game);
}

bool ChooseItemCompanionDialog::initWithParams(Game* game) {
    if (!CustomDialog::init()) {
        return false;
    }
    game_ = game;
    return true;
}

engine::NodeLoaderLibrary* ChooseItemCompanionDialog::createLoaderLibrary(Game* game) {
    engine::NodeLoaderLibrary* library = newScreenLoaderLibrary(ToolkitLoaders::WithWidget);
    // The game is captured by value because the factory runs later, while the layout is being read
    // and this function has already returned.
    library->registerNodeLoader(kClassName, Loader::create([game] { return ChooseItemCompanionDialog::create(game); }));
    return library;
}

ChooseItemCompanionDialog* ChooseItemCompanionDialog::openNode(Game* game) {
    return readLayoutRoot<ChooseItemCompanionDialog>(createLoaderLibrary(game), kLayoutFile);
}

// ---- the buttons

engine::ui::Button* ChooseItemCompanionDialog::createBonusButton(std::int32_t pictureIndex) {
    return BoosterButtonRow::createButton(pictureIndex, kClassName);
}

void ChooseItemCompanionDialog::setupDialog() {
    FORTARA_BREADCRUMB();
    // Of each record, number picks the picture, type decides the effect and itemId names the
    // purchase to remove. A null row gets no buttons, since layout returns at once.
    BoosterButtonRow::layout(
        _nodeItemLeft, Preferences::getInstance().getBoughtBonuses(),
        [this](const BoughtBonus& record, engine::ui::Button* button) { onBoosterTapped(record.type, record.itemId, button); },
        kClassName);
}

// Returns whether a tank received the bonus, which decides if the booster counts as spent. When
// SmartfoxLayer has no instance online, the request is skipped and the result is still true.
bool ChooseItemCompanionDialog::applyBonus(BonusType type) {
    FORTARA_BREADCRUMB();
    const bool online = DataManager::getInstance().isModeOnline();
    Player* player = receiver(game_, online);
    if (!player) {
        return false;
    }
    // Not a field pickup: nothing appears on the field and nothing is taken from it.
    player->triggerBonus(Bonus::create(type), false);
    if (online) {
        if (SmartfoxLayer* lobby = SmartfoxLayer::getInstance()) {
            lobby->requestPlayerApplyBonus(type, false);
        }
    }
    return true;
}

void ChooseItemCompanionDialog::onBoosterTapped(BonusType type, const std::string& itemId, engine::ui::Button* button) {
    // The first tap on any button closes the way for the others, so a quick second tap while the
    // dialog is hiding cannot spend another booster.
    if (tapped_) {
        return;
    }
    tapped_ = true;
    if (AudioInterface* audio = ServiceLocator::getAudio()) {
        audio->playSoundEffect(SoundEffect::Bonus);
    }
    const bool applied = applyBonus(type);
    if (button) {
        button->setEnabled(false);
    }
    // A booster that reached no tank stays bought.
    if (applied) {
        Preferences::getInstance().clearBoughtBonusByItemID(itemId);
    }
    // Hides even when no tank took the booster; tapped_ stays set, so another try needs a new
    // dialog.
    hide();
}

// ---- engine and layout hooks

void ChooseItemCompanionDialog::onDialogWillShow() {
    FORTARA_BREADCRUMB();
    // Fills the row before the base class does its own showing work. Each call adds buttons
    // without removing earlier ones, so it should run once per dialog.
    setupDialog();
    CustomDialog::onDialogWillShow();
}

void ChooseItemCompanionDialog::resume() {
    FORTARA_BREADCRUMB();
    CustomDialog::resume();
}

void ChooseItemCompanionDialog::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    FORTARA_BREADCRUMB();
    // Members are bound before this hook runs, so a null row here means the layout gave none that
    // fits.
    if (!_nodeItemLeft) {
        qv::core::reportFailedAssertion(nullptr, __FILE__, __func__, __LINE__);
    }
}

bool ChooseItemCompanionDialog::onAssignCCBMemberVariable(engine::Ref* target, const char* name, engine::Node* node) {
    if (target != this || !name) {
        return false;
    }
    return bindLayoutMember(name, "_nodeItemLeft", node, _nodeItemLeft, __FILE__, __func__, __LINE__);
}

// The layout file gives this dialog no selector.
engine::SEL_MenuHandler ChooseItemCompanionDialog::onResolveCCBCCMenuItemSelector(engine::Ref*, const char*) {
    return nullptr;
}

// The booster buttons are made in code and report through touch listeners, so they need no control
// selector either.
engine::SEL_CCControlHandler ChooseItemCompanionDialog::onResolveCCBCCControlSelector(engine::Ref*, const char*) {
    return nullptr;
}

}  // namespace fortara
