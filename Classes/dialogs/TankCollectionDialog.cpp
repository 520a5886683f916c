/*
 * Builds the tank list from its layout, marks the tanks the player lacks and hands the picked
 * index back once. Reading the layout makes the dialog with its mode, binds its nodes and ends in
 * onNodeLoaded, which paints the buttons and takes the starting tank from the saved item.
 * updateStateGroundSelect then builds the scroll view and, when picking, shows the frame. The
 * opener's callback has to be set after loading, because onNodeLoaded clears it. Taps move
 * currentTank_, and the select button passes that index on before hiding.
 */
#include "dialogs/TankCollectionDialog.h"

#include <cstdint>
#include <new>

#include "constants/TankCatalogue.h"
#include "constants/TankRecordKeys.h"
#include "engine/base/Color.h"
#include "engine/base/RefPtr.h"
#include "engine/layout/NodeLoaderLibrary.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollView.h"
#include "managers/Breadcrumb.h"
#include "managers/Preferences.h"
#include "qv/core/Logger.h"
#include "scenes/LayoutLoaders.h"
#include "scenes/LayoutMember.h"
#include "scenes/LayoutSelector.h"
#include "services/ClickSound.h"

namespace fortara {

namespace {

constexpr int kTankCount = static_cast<int>(PlayerTankCount);
// A locked tank's pictures in the upgrade mode: dark enough to read as not owned, light enough
// that the tank still shows.
const engine::Color3B kLockedTint(50, 50, 50);

const qv::core::Logger& logger() { return qv::core::Logger::getSystemLogger(); }

constexpr LayoutSelector<TankCollectionDialog> kSelectors[] = {
    {"TankCollectionDialog::onBtnChangeTank", &TankCollectionDialog::onBtnChangeTank},
    {"TankCollectionDialog::onBtnSelectTank", &TankCollectionDialog::onBtnSelectTank},
};

// Takes 64 bits so that the saved item can be tested before it is narrowed to int.
bool isTankIndex(std::int64_t index) { return index >= 0 && index < kTankCount; }

// Whether the owned-tank row says the player owns the tank; a row the table lacks is not owned.
bool isOwned(const nlohmann::json& owners, int index) {
    // The cast turns a negative index into a huge one, so this comparison refuses both ends.
    if (!owners.is_array() || static_cast<std::size_t>(index) >= owners.size()) {
        return false;
    }
    const nlohmann::json& row = owners[static_cast<std::size_t>(index)];
    if (!row.is_object()) {
        return false;
    }
    const auto unlocked = row.find(KeyIsUnlock);
    // Only the JSON boolean true counts: a stored 1 or "true" compares unequal and leaves the tank
    // locked.
    return unlocked != row.end() && *unlocked == true;
}

void tint(engine::Node* node, const engine::Color3B& colour) {
    if (node) {
        node->setColor(colour);
    }
}

// Moves a node to another parent, keeping it alive in between.
void reparent(engine::Node* node, engine::Node* parent) {
    const engine::RefPtr<engine::Node> keep(node);
    // False keeps the node's actions and scheduled calls, since it is moved rather than thrown
    // away.
    node->removeFromParentAndCleanup(false);
    parent->addChild(node);
}

}  // namespace

// ---- building

TankCollectionDialog* TankCollectionDialog::create(ModeCollection mode) {
    auto* dialog = new (std::nothrow) TankCollectionDialog();
    if (!dialog) {
        return nullptr;
    }
    if (!dialog->initWithParams(mode)) {
        // Not yet in the autorelease pool and held by nobody else, so a plain delete is right
        // here.
        delete dialog;
        return nullptr;
    }
    dialog->autorelease();
    return dialog;
}

bool TankCollectionDialog::initWithParams(ModeCollection mode) {
    if (!DialogBase::init()) {
        return false;
    }
    mode_ = mode;
    return true;
}

engine::NodeLoaderLibrary* TankCollectionDialog::createLoaderLibrary(ModeCollection mode) {
    engine::NodeLoaderLibrary* library = newScreenLoaderLibrary(ToolkitLoaders::WithLayoutAndWidget);
    // The mode travels inside the loader: the layout reader creates the dialog itself, and
    // loadStateTanks needs the mode while the layout is still being loaded.
    library->registerNodeLoader(kClassName, Loader::create([mode] { return TankCollectionDialog::create(mode); }));
    return library;
}

TankCollectionDialog* TankCollectionDialog::openNode(ModeCollection mode) {
    return readLayoutRoot<TankCollectionDialog>(createLoaderLibrary(mode), kLayoutFile);
}

TankCollectionDialog* TankCollectionDialog::addTankSelectCallback(const TankSelectCallback& callback) {
    tankSelectCallback_ = callback;
    return this;
}

engine::ui::Button* TankCollectionDialog::getTankButton(int index) const {
    if (!groundSprTanks_ || !isTankIndex(index)) {
        return nullptr;
    }
    // Tank 0 has tag 80 and tank 20 has tag 100; a child of another type gives null, as a missing
    // one does.
    return dynamic_cast<engine::ui::Button*>(groundSprTanks_->getChildByTag(kFirstTankTag + index));
}

// ---- the list

void TankCollectionDialog::loadStateTanks() {
    FORTARA_BREADCRUMB();
    // Starts from the layout's own look and only takes away from it: owned tanks are skipped, so a
    // second call would not brighten one bought in between.
    const nlohmann::json owners = Preferences::getInstance().getDataTankOwners();
    for (int index = 0; index < kTankCount; ++index) {
        engine::ui::Button* button = getTankButton(index);
        if (!button) {
            logger().warn("TankCollectionDialog: no button for tank %d in the layout", index);
            continue;
        }
        if (isOwned(owners, index)) {
            continue;
        }
        // Picking for an upgrade tints the button's three pictures, because each button state
        // draws its own; the other modes disable the button instead.
        if (mode_ == ModeCollection::PickToUpgrade) {
            // The upgrade dialog may open on a tank still to buy, so it stays pickable.
            tint(button->getRendererNormal(), kLockedTint);
            tint(button->getRendererClicked(), kLockedTint);
            tint(button->getRendererDisabled(), kLockedTint);
            button->setEnabled(true);
        } else {
            button->setEnabled(false);
        }
        tint(button->getChildByTag(kLockTag), engine::Color3B::GRAY);
    }
}

// Meant to run once per dialog: a second run would move the content into a new list and leave the
// first one empty on the dialog.
void TankCollectionDialog::createScrollContentTanks() {
    FORTARA_BREADCRUMB();
    if (!contentTanks_) {
        return;  // the layout lacked it (its assertion line is written); there is no list to scroll
    }
    // For a content height of 400 the inner container becomes 430 high when picking and 390 in
    // view mode.
    const float extra = mode_ == ModeCollection::View ? kListExtraHeightView : kListExtraHeightPicking;
    const engine::Size content = contentTanks_->getContentSize();

    engine::ui::ScrollView* list = engine::ui::ScrollView::create();
    list->setContentSize(engine::Size(kListWidth, kListHeight));
    list->setAnchorPoint(engine::Vec2(0.5f, 1.f));
    // With the top centre as anchor, the view covers x 25 to 375 and y 20 to 240.
    list->setPosition(engine::Vec2(kListX, kListY));
    list->setInnerContainerSize(engine::Size(content.width + kListExtraWidth, content.height + extra));
    list->setBackGroundColorType(engine::ui::Layout::BackGroundColorType::NONE);
    list->setDirection(engine::ui::ScrollView::Direction::VERTICAL);
    list->setBounceEnabled(true);
    list->setScrollBarEnabled(true);
    list->setScrollBarPositionFromCorner(engine::Vec2(kScrollBarFromCorner, kScrollBarFromCorner));

    reparent(contentTanks_, list);
    // Puts the content's anchor at x 175, the middle of the view, on the inner container's top
    // edge, so the extra height opens up at the bottom.
    contentTanks_->setPosition(engine::Vec2(kListWidth * 0.5f, content.height + extra));
    addChild(list);
    scrollView_ = list;
}

void TankCollectionDialog::updateStateGroundSelect(ModeCollection mode) {
    FORTARA_BREADCRUMB();
    // Pass the mode given to openNode: the buttons were painted for that one during loading and
    // are not repainted here.
    mode_ = mode;
    createScrollContentTanks();
    if (mode_ == ModeCollection::View) {
        return;  // no select part and no frame
    }
    if (groundSelectTank_) {
        // Onto the dialog, above the list it overlaps.
        reparent(groundSelectTank_, this);
        groundSelectTank_->setVisible(true);
    }
    highlightTankSelected();
}

void TankCollectionDialog::highlightTankSelected() {
    FORTARA_BREADCRUMB();
    // Hiding comes first so that the frame stays on when both indices are equal, as on the first
    // call or after a second tap on the same tank.
    if (engine::ui::Button* previous = getTankButton(previousTank_)) {
        if (engine::Node* frame = previous->getChildByTag(kFrameTag)) {
            frame->setVisible(false);
        }
    }
    if (engine::ui::Button* current = getTankButton(currentTank_)) {
        if (engine::Node* frame = current->getChildByTag(kFrameTag)) {
            frame->setVisible(true);
        }
    }
}

// ---- handlers

void TankCollectionDialog::onBtnChangeTank(engine::Ref* sender) {
    FORTARA_BREADCRUMB();
    if (mode_ == ModeCollection::View) {
        return;
    }
    const auto* button = dynamic_cast<engine::Node*>(sender);
    // Tag 87 gives tank 7; a sender that is no node gives -1 and is refused below.
    const int index = button ? button->getTag() - kFirstTankTag : -1;
    if (!isTankIndex(index)) {
        logger().warn("TankCollectionDialog: a tap from a node that is no tank button is ignored");
        return;
    }
    playClick();
    previousTank_ = currentTank_;
    currentTank_ = index;
    highlightTankSelected();
}

void TankCollectionDialog::onBtnSelectTank() {
    FORTARA_BREADCRUMB();
    playClick();
    if (selected_) {
        return;
    }
    selected_ = true;
    // The callback may open another dialog or replace itself; it runs on a copy, with the
    // dialog kept alive until it is hidden.
    const engine::RefPtr<TankCollectionDialog> keep(this);
    if (tankSelectCallback_) {
        const TankSelectCallback callback = tankSelectCallback_;
        callback(currentTank_);
    }
    // Hiding comes after the callback: TankUpgradeDialog reopens from the picker's hide callback
    // and reads the tank that its select callback stored.
    hide();
}

// ---- engine and layout hooks

void TankCollectionDialog::onEnter() {
    FORTARA_BREADCRUMB();
    DialogBase::onEnter();
}

void TankCollectionDialog::onExit() {
    FORTARA_BREADCRUMB();
    DialogBase::onExit();
}

void TankCollectionDialog::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    FORTARA_BREADCRUMB();
    loadStateTanks();
    const std::int64_t stored = qv::get<saved::SelectedTank>();
    const int selected = isTankIndex(stored) ? static_cast<int>(stored) : 0;
    // Both start equal, so the first highlight has no other frame to take off; a saved value
    // outside the list has fallen back to tank 0.
    previousTank_ = selected;
    currentTank_ = selected;
    tankSelectCallback_ = nullptr;
}

bool TankCollectionDialog::onAssignCCBMemberVariable(engine::Ref* target, const char* name, engine::Node* node) {
    if (target != this || !name) {
        return false;
    }
    // The chain ends at the first member that accepts the name and gives false when none does.
    return bindLayoutMember(name, "contentTanks_", node, contentTanks_, __FILE__, __func__, __LINE__) ||
           bindLayoutMember(name, "groundSprTanks_", node, groundSprTanks_, __FILE__, __func__, __LINE__) ||
           bindLayoutMember(name, "groundSelectTank_", node, groundSelectTank_, __FILE__, __func__, __LINE__);
}

engine::SEL_MenuHandler TankCollectionDialog::onResolveCCBCCMenuItemSelector(engine::Ref* target,
                                                                             const char* selectorName) {
    return resolveLayoutSelector(this, target, selectorName, kSelectors);
}

engine::SEL_CCControlHandler TankCollectionDialog::onResolveCCBCCControlSelector(engine::Ref*, const char*) {
    // The handlers in kSelectors are found through the menu-item resolver, so there is no control
    // handler to give.
    return nullptr;
}

}  // namespace fortara
