#include "dialogs/ChooseItemDialog.h"

#include <new>
#include <string>
#include <vector>

#include "constants/Boosters.h"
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
    auto* dialog = new (std::nothrow) ChooseItemDialog();
    if (!dialog) {
        return nullptr;
    }
    if (!dialog->initWithParams(game)) {
        delete dialog;
        return nullptr;
    }
    dialog->autorelease();
    return dialog;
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
    library->registerNodeLoader(kClassName, Loader::create([game] { return ChooseItemDialog::create(game); }));
    return library;
}

ChooseItemDialog* ChooseItemDialog::openNode(Game* game) {
    return readLayoutRoot<ChooseItemDialog>(createLoaderLibrary(game), kLayoutFile);
}

// ---- the buttons

engine::ui::Button* ChooseItemDialog::createBonusButton(std::int32_t index) {
    if (index < 0 || index >= static_cast<std::int32_t>(BoosterCount)) {
        logger().error("ChooseItemDialog: booster index %d is outside the table", index);
        return nullptr;
    }
    const std::string frame(BonusItemImages[static_cast<std::size_t>(index)]);
    engine::ui::Button* button =
        engine::ui::Button::create(frame, frame, "", engine::ui::Widget::TextureResType::PLIST);
    if (button) {
        button->setScale(kButtonScale);
    }
    return button;
}

void ChooseItemDialog::setupDialog() {
    FORTARA_BREADCRUMB();
    if (!_nodeItemLeft) {
        return;
    }
    // A copy: a tap's removal must not change the list the buttons are built from.
    const std::vector<BoughtBonus> records = Preferences::getInstance().getBoughtBonuses();
    const std::size_t n = records.size();
    for (std::size_t i = 0; i < n; ++i) {
        const BoughtBonus& record = records[i];
        engine::ui::Button* button = createBonusButton(record.number);
        if (!button) {
            continue;
        }
        const BonusType type = record.type;
        const std::string itemId = record.itemId;
        button->addTouchEventListener(
            [this, type, itemId, button](engine::Ref*, engine::ui::Widget::TouchEventType event) {
                if (event == engine::ui::Widget::TouchEventType::ENDED) {
                    onBoosterChosen(type, itemId, button);
                }
            });
        const float x = n < 2 ? 0.5f : static_cast<float>(i) / static_cast<float>(n - 1);
        button->setNormalizedPosition(engine::Vec2(x, 0.f));
        _nodeItemLeft->addChild(button);
    }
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
    if (level && !level->getPlayers().empty() && level->getPlayers().front()) {
        level->getPlayers().front()->triggerBonus(Bonus::create(type), false);
    } else {
        logger().error("ChooseItemDialog: no player to give %s to", itemId.c_str());
    }
    if (button) {
        button->setEnabled(false);
    }
    Preferences::getInstance().clearBoughtBonusByItemID(itemId);
    hide();
}

// ---- engine and layout hooks

void ChooseItemDialog::onDialogWillShow() {
    setupDialog();
    DialogBase::onDialogWillShow();
}

void ChooseItemDialog::resume() {
    FORTARA_BREADCRUMB();
    DialogBase::resume();
}

void ChooseItemDialog::onNodeLoaded(engine::Node*, engine::NodeLoader*) {}

bool ChooseItemDialog::onAssignCCBMemberVariable(engine::Ref* target, const char* name, engine::Node* node) {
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
