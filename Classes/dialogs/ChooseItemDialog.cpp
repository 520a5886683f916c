/*
 * Reads the battle's picker from its layout file and turns a tap on one of its buttons into a
 * booster on the first player's tank. openNode registers a loader that carries the game into the
 * new dialog, and the layout reader then binds the button holder. The buttons are not made at load
 * time but in onDialogWillShow, from the records saved at that moment. Each button leads to
 * onBoosterChosen with its record's type and item id, which hands over the booster, clears the
 * record and hides the picker.
 */
#include "dialogs/ChooseItemDialog.h"

#include <new>
#include <string>
#include <vector>

#include "dialogs/BoosterButtonRow.h"
#include "dialogs/FinishCreate.h"
#include "engine/layout/NodeLoaderLibrary.h"
#include "engine/ui/Button.h"
#include "managers/Breadcrumb.h"
#include "managers/Preferences.h"
#include "qv/core/Logger.h"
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

const qv::core::Logger& logger() { return qv::core::Logger::getSystemLogger(); }

}  // namespace

// ---- building

ChooseItemDialog* ChooseItemDialog::create(Game* game) {
    // The nothrow form gives null instead of an exception when memory runs out, so finishCreate
    // receives either a fresh dialog or null.
    return finishCreate(new (std::nothrow) ChooseItemDialog(), game);
}

bool ChooseItemDialog::initWithParams(Game* game) {
    if (!DialogBase::init()) {
        return false;
    }
    game_ = game;
    return true;
}

engine::NodeLoaderLibrary* ChooseItemDialog::createLoaderLibrary(Game* game) {
    engine::NodeLoaderLibrary* library = newScreenLoaderLibrary(ToolkitLoaders::WithLayoutAndWidget);
    // The layout reader creates the root node itself and has no game to pass, so the factory
    // captures the pointer. The game must therefore be alive when the file is read.
    library->registerNodeLoader(kClassName, Loader::create([game] { return ChooseItemDialog::create(game); }));
    return library;
}

ChooseItemDialog* ChooseItemDialog::openNode(Game* game) {
    return readLayoutRoot<ChooseItemDialog>(createLoaderLibrary(game), kLayoutFile);
}

// ---- the buttons

engine::ui::Button* ChooseItemDialog::createBonusButton(std::int32_t index) {
    return BoosterButtonRow::createButton(index, kClassName);
}

void ChooseItemDialog::setupDialog() {
    FORTARA_BREADCRUMB();
    // The tap handler captures this as a raw pointer, so the buttons must not outlive the picker.
    // Both the type and the item id are handed on: the type makes the booster, the id finds the
    // record to clear.
    BoosterButtonRow::layout(
        _nodeItemLeft, Preferences::getInstance().getBoughtBonuses(),
        [this](const BoughtBonus& record, engine::ui::Button* button) { onBoosterChosen(record.type, record.itemId, button); },
        kClassName);
}

void ChooseItemDialog::onBoosterChosen(BonusType type, const std::string& itemId, engine::ui::Button* button) {
    // One booster per opening: a second finger during the hide applies nothing.
    if (!isActive() || isLocked()) {
        return;
    }
    if (AudioInterface* audio = ServiceLocator::getAudio()) {
        audio->playSoundEffect(SoundEffect::Bonus);
    }
    Level* level = game_ ? game_->getLevel() : nullptr;
    // The level, its player list and the first entry are checked in this order, because each test
    // relies on the one before it.
    if (level && !level->getPlayers().empty() && level->getPlayers().front()) {
        level->getPlayers().front()->triggerBonus(Bonus::create(type), false);
    } else {
        logger().error("ChooseItemDialog: no player to give %s to", itemId.c_str());
    }
    // Disabling comes before hide() so that the chosen button takes no more taps while the picker
    // closes.
    if (button) {
        button->setEnabled(false);
    }
    Preferences::getInstance().clearBoughtBonusByItemID(itemId);
    hide();
}

// ---- engine and layout hooks

void ChooseItemDialog::onDialogWillShow() {
    // The row is built before the base hook runs, so whatever that hook starts already finds the
    // buttons in place.
    setupDialog();
    DialogBase::onDialogWillShow();
}

void ChooseItemDialog::resume() {
    FORTARA_BREADCRUMB();
    DialogBase::resume();
}

void ChooseItemDialog::onNodeLoaded(engine::Node*, engine::NodeLoader*) {}

bool ChooseItemDialog::onAssignCCBMemberVariable(engine::Ref* target, const char* name, engine::Node* node) {
    // Only members meant for this dialog are bound; false reports that the member was not taken
    // here.
    if (target != this || !name) {
        return false;
    }
    return bindLayoutMember(name, "_nodeItemLeft", node, _nodeItemLeft, __FILE__, __func__, __LINE__);
}

// The layout file gives this dialog no selector.
engine::SEL_MenuHandler ChooseItemDialog::onResolveCCBCCMenuItemSelector(engine::Ref*, const char*) { return nullptr; }

engine::SEL_CCControlHandler ChooseItemDialog::onResolveCCBCCControlSelector(engine::Ref*, const char*) {
    return nullptr;
}

}  // namespace fortara
