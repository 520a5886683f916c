/*
 * Asks whether to leave an online match and, on OK, takes the player out of it. The dialog borrows
 * the information dialog's layout: openNode swaps in its own loader for the root, the reader binds
 * the parts, and onNodeLoaded clears them and calls setupDialog. Buttons fill numbered slots in
 * the order they are added, and a click goes through onSlotClicked, which lets each slot act once
 * before calling hide() or leave(). The parts are checked for null before use, so a layout lacking
 * one still gives a dialog.
 */
#include "dialogs/ConfirmExitMatchDialog.h"

#include <new>
#include <string_view>
#include <utility>

#include "constants/GameMode.h"
#include "constants/UserState.h"
#include "dialogs/FinishCreate.h"
#include "dialogs/InfoDialog.h"
#include "engine/base/RefPtr.h"
#include "engine/director/Director.h"
#include "engine/layout/NodeLoaderLibrary.h"
#include "engine/scene/Scale9Sprite.h"
#include "managers/Breadcrumb.h"
#include "online/DataManager.h"
#include "online/SmartfoxLayer.h"
#include "qv/core/Assert.h"
#include "scenes/LayoutLoaders.h"
#include "scenes/LayoutMember.h"
#include "services/ClickSound.h"
#include "sprites/MultilingualButton.h"
#include "sprites/MultilingualText.h"

namespace fortara {

ConfirmExitMatchDialog* ConfirmExitMatchDialog::create() {
    return finishCreate(new (std::nothrow) ConfirmExitMatchDialog());
}

bool ConfirmExitMatchDialog::initWithParams() { return CustomDialog::init(); }

ConfirmExitMatchDialog* ConfirmExitMatchDialog::openNode(const Loader::Factory& factory) {
    engine::NodeLoaderLibrary* library = InfoDialog::createLoaderLibrary();
    // The loader goes in under the information dialog's class name, since that is the root class
    // the file asks for. It must be registered before the file is read, or the root would not be
    // made by this factory.
    library->registerNodeLoader(InfoDialog::kClassName, Loader::create(factory));
    return readLayoutRoot<ConfirmExitMatchDialog>(library, InfoDialog::kLayoutFile);
}

// Slot 0 is the left button and slot 1 the right one. Null means either an index outside the two
// slots or a button the layout did not bind, so callers must check.
MultilingualButton* ConfirmExitMatchDialog::getSlotButton(int index) const {
    if (index == 0) {
        return leftButton;
    }
    return index == 1 ? rightButton : nullptr;
}

void ConfirmExitMatchDialog::setupDialog() {
    FORTARA_BREADCRUMB();
    if (contentText_) {
        contentText_->setKey("info_dialog_exit_match_content_key");
        contentText_->setNormalizedPosition(engine::Vec2(kContentX, kContentY));
    }
    const engine::Size size(kWidth, kHeight);
    if (backgroundSprite_) {
        backgroundSprite_->setContentSize(size);
    }
    setContentSize(size);
    // The order of these calls decides the slots: Cancel takes slot 0 (leftButton) and OK slot 1
    // (rightButton).
    addButton("button_cancel_key", [](ConfirmExitMatchDialog* dialog) { dialog->hide(); });
    addButton("button_ok_key", [](ConfirmExitMatchDialog* dialog) { dialog->leave(); });
    // With a width of 310, Cancel goes to x = 310 * 0.5 = 155 and OK to x = 310 * 0.05 = 15.5.
    if (leftButton) {
        leftButton->setPositionX(kWidth * kCancelX);
    }
    if (rightButton) {
        rightButton->setPositionX(kWidth * kOkX);
    }
}

void ConfirmExitMatchDialog::addButton(const std::string& titleKey, ButtonCallback callback) {
    if (buttonCount_ >= kSlotCount) {
        QV_ASSERT_FAILED();
        FORTARA_CRASH_ERROR_LINE();
        return;
    }
    const int index = buttonCount_;
    // The slot is counted even when its button turns out to be missing. Without a left button,
    // Cancel still uses up slot 0 and OK still lands on the right button.
    ++buttonCount_;
    slotUsed_[static_cast<std::size_t>(index)] = false;
    MultilingualButton* button = getSlotButton(index);
    if (!button) {
        return;
    }
    button->setVisible(true);
    // The listener keeps its own index and callback, because both the local index and the
    // parameter are gone by the time of a click.
    button->addClickEventListener(
        [this, index, callback = std::move(callback)](engine::Ref*) { onSlotClicked(index, callback); });
    button->setKey(titleKey);
}

void ConfirmExitMatchDialog::onSlotClicked(int index, const ButtonCallback& callback) {
    // The sound comes before the used check, so a repeated click is still heard although it does
    // nothing.
    playClick();
    bool& used = slotUsed_[static_cast<std::size_t>(index)];
    if (used) {
        return;
    }
    // Marked before the callback runs, so a click arriving from inside the callback is already
    // refused.
    used = true;
    if (callback) {
        // The callback may take the dialog out of the scene and drop its last reference, and the
        // callback itself is stored in a button's listener. The extra reference and the copy keep
        // both alive until the call returns.
        engine::RefPtr<ConfirmExitMatchDialog> keep(this);
        const ButtonCallback copy = callback;
        copy(this);
    }
}

void ConfirmExitMatchDialog::leave() {
    // This only starts the shrink animation; the steps below run at once, while the dialog is
    // still in the scene.
    hide();
    DataManager& store = DataManager::getInstance();
    store.setUserState(UserState::Idle);
    // There may be no game info, in which case there is no mode to reset and leaving goes on.
    if (const auto game = store.getGameInfo()) {
        game->mode = GameMode::Campaign;
    }
    // Without a lobby layer no leave request is sent, but the scenes are still popped. The empty
    // callback means nothing here waits for the answer.
    if (SmartfoxLayer* lobby = SmartfoxLayer::getInstance()) {
        lobby->requestLeaveRoom(SmartfoxLayer::LeaveRoomCallback());
    }
    engine::Director::getInstance()->popToRootScene();
}

// ---- layout

void ConfirmExitMatchDialog::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    if (contentText_) {
        contentText_->setString("");
    }
    // The count, the used flags and the visibility are reset before setupDialog, which shows again
    // only the slots it fills. Resetting after it would hide the buttons just added.
    buttonCount_ = 0;
    for (int i = 0; i < kSlotCount; ++i) {
        if (MultilingualButton* button = getSlotButton(i)) {
            button->setVisible(false);
        }
        slotUsed_[static_cast<std::size_t>(i)] = false;
    }
    setupDialog();
    FORTARA_BREADCRUMB();
}

bool ConfirmExitMatchDialog::onAssignCCBMemberVariable(engine::Ref* target, const char* name, engine::Node* node) {
    if (target != this || !name) {
        return false;
    }
    const std::string_view member = name;
    if (member == "leftButton") {
        return bindLayoutMember(name, "leftButton", node, leftButton, __FILE__, __func__, __LINE__);
    }
    if (member == "rightButton") {
        return bindLayoutMember(name, "rightButton", node, rightButton, __FILE__, __func__, __LINE__);
    }
    // The second bind is tried only when the first did not take the name.
    return bindLayoutMember(name, "backgroundSprite_", node, backgroundSprite_, __FILE__, __func__, __LINE__) ||
           bindLayoutMember(name, "contentText_", node, contentText_, __FILE__, __func__, __LINE__);
}

engine::SEL_MenuHandler ConfirmExitMatchDialog::onResolveCCBCCMenuItemSelector(engine::Ref*, const char*) {
    return nullptr;
}

engine::SEL_CCControlHandler ConfirmExitMatchDialog::onResolveCCBCCControlSelector(engine::Ref*, const char*) {
    return nullptr;
}

}  // namespace fortara
