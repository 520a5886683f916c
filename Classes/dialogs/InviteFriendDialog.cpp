/*
 * Lists players who can be invited and hands the chosen one to inviteCallback_. Once the layout is
 * read, onNodeLoaded asks the lobby for players; the answer returns through the IdlePlayersAnswer
 * functor, becomes UserItem rows and is placed in the scroll view by updateItemList. searchMode_
 * decides whether a refresh asks by the typed name and which refresh button is shown. Two kinds of
 * reply can come after the dialog has left: the lobby's slot holds a bare pointer, so it is
 * emptied on exit and destruction, while the Facebook reply goes through a weak reference to
 * self_.
 */
#include "dialogs/InviteFriendDialog.h"

#include <algorithm>
#include <exception>
#include <new>
#include <utility>

#include "constants/GameMode.h"
#include "engine/actions/Animate.h"
#include "engine/actions/CompositeActions.h"
#include "engine/director/Director.h"
#include "engine/layout/NodeLoaderLibrary.h"
#include "engine/layout/WidgetLoaders.h"
#include "engine/scene/AnimationCache.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollView.h"
#include "managers/Breadcrumb.h"
#include "managers/FacebookManager.h"
#include "managers/FacebookUser.h"
#include "online/DataManager.h"
#include "online/SmartfoxLayer.h"
#include "qv/core/Logger.h"
#include "scenes/LayoutLoaders.h"
#include "scenes/LayoutMember.h"
#include "scenes/LayoutSelector.h"
#include "services/ClickSound.h"
#include "sfs2x/core/EventParams.h"
#include "sfs2x/data/ISFSArray.h"
#include "sprites/MultilingualButton.h"
#include "sprites/UserItem.h"

namespace fortara {

namespace {

using ScrollViewLoader = qv::GenericLoader<engine::ui::ScrollView, engine::ScrollViewLoader>;

constexpr LayoutSelector<InviteFriendDialog> kSelectors[] = {
    {"InviteFriendDialog::onRefreshClicked", &InviteFriendDialog::onRefreshClicked},
    {"InviteFriendDialog::onSearchClicked", &InviteFriendDialog::onSearchClicked},
    {"InviteFriendDialog::onInviteFacebookClicked", &InviteFriendDialog::onInviteFacebookClicked},
};

// The first key names the array inside the answer's "params"; the other three are read from each
// entry of that array.
constexpr const char* kPlayersKey = "k_u_i";
constexpr const char* kUidKey = "key_user_uid";
constexpr const char* kNameKey = "key_user_name";
constexpr const char* kStateKey = "key_user_state";

const qv::core::Logger& logger() { return qv::core::Logger::getSystemLogger(); }

// Accepts null so that handlers can switch layout members without checking whether each one was
// bound.
void showNode(engine::Node* node, bool visible) {
    if (node) {
        node->setVisible(visible);
    }
}

// One entry of the server's list; false, with one warning, for an entry without its uid and
// name as texts. A state that is missing or not an Int is passed on as one the rows do not
// know, which they show as offline.
bool readPlayer(const Sfs2X::ISFSObject& entry, std::string& uid, std::string& name, std::int32_t& state) {
    // Both types are checked before anything is read, so on false the three output arguments are
    // left untouched.
    for (const char* key : {kUidKey, kNameKey}) {
        if (entry.GetType(key) != Sfs2X::SFSDataType::UtfString) {
            // The key is ours; the entry's values stay out of the log, they are a peer's text.
            logger().warn("InviteFriendDialog: a listed player without \"%s\" as text is skipped", key);
            return false;
        }
    }
    uid = entry.GetUtfString(kUidKey);
    name = entry.GetUtfString(kNameKey);
    state = entry.GetType(kStateKey) == Sfs2X::SFSDataType::Int ? entry.GetInt(kStateKey) : -1;
    return true;
}

}  // namespace

// ---- building

InviteFriendDialog::InviteFriendDialog() : self_(std::make_shared<InviteFriendDialog*>(this)) {}

// Until autorelease nothing else owns the dialog, so a failed init deletes it directly. Afterwards
// the pool holds the reference, and a caller that wants to keep the dialog must retain it or add
// it to a tree.
InviteFriendDialog* InviteFriendDialog::create() {
    auto* dialog = new (std::nothrow) InviteFriendDialog();
    if (!dialog) {
        return nullptr;
    }
    if (!dialog->init()) {
        delete dialog;
        return nullptr;
    }
    dialog->autorelease();
    return dialog;
}

// Makes the bare dialog. Using openNode here would start another reading of the layout from inside
// the one in progress.
InviteFriendDialog::Loader* InviteFriendDialog::createLoader() {
    return Loader::create([] { return InviteFriendDialog::create(); });
}

InviteFriendDialog* InviteFriendDialog::openNode() {
    engine::NodeLoaderLibrary* library = newScreenLoaderLibrary(ToolkitLoaders::WithWidget);
    library->registerNodeLoader("UIScrollView", ScrollViewLoader::loader());
    // The dialog is registered under two class names, so a layout whose root carries either one
    // produces it. Each name gets its own loader.
    library->registerNodeLoader(kClassName, createLoader());
    library->registerNodeLoader(kAliasClassName, createLoader());
    return readLayoutRoot<InviteFriendDialog>(library, kLayoutFile);
}

InviteFriendDialog::~InviteFriendDialog() {
    // A dialog made but never shown still asked for the list.
    releaseIdlePlayersSlot();
    // Weak copies of self_ held by a pending Facebook request fail to lock from here on, so a late
    // reply does nothing.
    self_.reset();
    if (editBox_) {
        editBox_->setDelegate(nullptr);
    }
}

// The placeholder supplies only size and position. The field becomes a child of the dialog itself,
// so the copied position fits only while the placeholder's parent shares the dialog's coordinates.
void InviteFriendDialog::createSearchField() {
    if (!editboxEnterId_) {
        logger().error("%s: the layout has no search-field placeholder; the dialog gets no field",
                       __PRETTY_FUNCTION__);
        return;
    }
    engine::Scale9Sprite* background = engine::Scale9Sprite::createWithSpriteFrameName(kFieldFrame);
    const engine::Size size = editboxEnterId_->getContentSize();
    engine::ui::EditBox* box = background ? engine::ui::EditBox::create(size, background) : nullptr;
    if (!box) {
        logger().error("%s: the search field could not be made (frame \"%s\")", __PRETTY_FUNCTION__, kFieldFrame);
        return;
    }
    box->setSwallowTouches(false);
    box->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    box->setInputMode(engine::ui::EditBox::InputMode::SINGLE_LINE);
    box->setInputFlag(engine::ui::EditBox::InputFlag::INITIAL_CAPS_ALL_CHARACTERS);
    box->setReturnType(engine::ui::EditBox::KeyboardReturnType::SEND);
    box->setFont(kFieldFont, kFieldFontSize);
    box->setFontColor(kFieldFontColor);
    box->setPosition(editboxEnterId_->getPosition());
    box->setDelegate(this);
    addChild(box);
    box->setVisible(false);
    // Set last, so every failure above leaves editBox_ null, which onRefreshClicked and the
    // destructor check for.
    editBox_ = box;
}

// ---- the list

void InviteFriendDialog::updateIdlePlayer(bool byName, const std::string& name) {
    SmartfoxLayer* lobby = SmartfoxLayer::getInstance();
    if (!lobby) {
        logger().warn("%s: no lobby; no player list asked for", __PRETTY_FUNCTION__);
        return;
    }
    // A named functor rather than a lambda, because releaseIdlePlayersSlot must recognise it by
    // type in the lobby's slot and compare its dialog pointer.
    lobby->requestGetUser(IdlePlayersAnswer{this}, byName, name);
}

// The pointer is used unchecked; this relies on the slot being emptied before the dialog is
// destroyed.
void InviteFriendDialog::IdlePlayersAnswer::operator()(boost::shared_ptr<Sfs2X::Core::BaseEvent> event) const {
    dialog->onIdlePlayersAnswer(event);
}

void InviteFriendDialog::onIdlePlayersAnswer(const boost::shared_ptr<Sfs2X::Core::BaseEvent>& event) {
    // Rows are built and laid out while the answer is read; the dialog stays for all of it.
    const engine::RefPtr<InviteFriendDialog> keep(this);
    // Each step passes null on to the next, so a missing event, missing parameters or a value of
    // another type all end in the single check below.
    const auto eventParams = event ? event->Params() : nullptr;
    const auto params = eventParams ? eventParams->GetSFSObject("params") : nullptr;
    const auto players = params && params->GetType(kPlayersKey) == Sfs2X::SFSDataType::Array
                             ? params->GetSFSArray(kPlayersKey)
                             : nullptr;
    // Returning here leaves the rows already listed in place. An array that is present but empty
    // goes on instead and clears the list.
    if (!players) {
        logger().warn("%s: an answer without its \"%s\" array is ignored", __PRETTY_FUNCTION__, kPlayersKey);
        return;
    }
    std::size_t count = players->Size();
    if (count > kMaxListedPlayers) {
        logger().warn("%s: %zu players listed; the first %zu are shown", __PRETTY_FUNCTION__, count,
                      kMaxListedPlayers);
        count = kMaxListedPlayers;
    }
    // Built from the last to the first: the layout puts the list's last row at the top.
    std::vector<engine::RefPtr<UserItem>> held;
    std::vector<UserItem*> rows;
    // The test comes before the decrement takes effect in the body, so the unsigned index never
    // wraps there: a count of 3 visits 2, 1, 0 and a count of 0 visits nothing. Players A, B, C
    // give rows C, B, A, and updateItemList, which puts the last row highest, shows A on top.
    for (std::size_t i = count; i-- > 0;) {
        const auto entry = players->GetSFSObject(i);
        std::string uid;
        std::string name;
        std::int32_t state = 0;
        if (!entry || !readPlayer(*entry, uid, name, state)) {
            continue;
        }
        // The row makes the picture's address from the id itself (and warns once for an id
        // that makes none), so none is passed.
        UserItem* row = UserItem::createNode(name, uid, std::string(), static_cast<UserState>(state));
        if (!row) {
            logger().error("%s: a player's row could not be made", __PRETTY_FUNCTION__);
            continue;
        }
        row->addActionCallback([this](UserItem* item) { onRowInvite(item); });
        // Keeps a reference to the row until the function ends, by which time the container has
        // had its chance to take it; rows carries only plain pointers.
        held.emplace_back(row);
        rows.push_back(row);
    }
    setupFriendList(rows);
    showRefreshOfMode();
    setLoadingVisible(false);
}

void InviteFriendDialog::setupFriendList(const std::vector<UserItem*>& rows) {
    FORTARA_BREADCRUMB();
    updateItemList(rows);
}

// Unlike the lobby's players, these users are taken front to back, so the last one given ends up
// at the top. No state comes with them, and every row is created as Offline.
void InviteFriendDialog::setupFriendList(const std::vector<FacebookUser>& users) {
    std::vector<engine::RefPtr<UserItem>> held;
    std::vector<UserItem*> rows;
    for (const FacebookUser& user : users) {
        UserItem* row = UserItem::createNode(user.getName(), user.getId(), std::string(), UserState::Offline);
        if (!row) {
            logger().error("%s: a friend's row could not be made", __PRETTY_FUNCTION__);
            continue;
        }
        row->addActionCallback([this](UserItem* item) { onRowInvite(item); });
        held.emplace_back(row);
        rows.push_back(row);
    }
    updateItemList(rows);
}

void InviteFriendDialog::updateItemList(const std::vector<UserItem*>& rows) {
    if (!itemContainerWidget_) {
        return;
    }
    engine::Node* inner = itemContainerWidget_->getInnerContainer();
    // Each call replaces the whole list; nothing is merged with the rows shown before.
    inner->removeAllChildren();
    // Must come before front(), which needs at least one row. An empty list is also how
    // onSearchClicked clears the view.
    if (rows.empty()) {
        return;
    }
    // The first row's size stands for all of them, so rows of different heights would overlap or
    // leave uneven gaps.
    const engine::Size rowSize = rows.front()->getContentSize();
    const float h = rowSize.height;
    const engine::Size view = itemContainerWidget_->getContentSize();
    const float n = static_cast<float>(rows.size());
    // The content is never made lower than the view, so a short list still starts at the top. As
    // an example, 3 rows of height 100 with a gap of 0.1 need 1.1 * 100 * 3 = 330; in a view of
    // 200 the height is 330, in one of 500 it is 500.
    itemContainerWidget_->setInnerContainerSize(
        engine::Size(rowSize.width, std::max(view.height, (1.f + kRowGap) * h * n)));
    // Positions are measured down from this height as the scroll view reports it. With 330, height
    // 100 and gap 0.1, the rows land at 330 - 50 = 280, 330 - 150 - 10 = 170 and 330 - 250 - 20 =
    // 60.
    const float innerHeight = itemContainerWidget_->getInnerContainerSize().height;
    std::size_t k = 0;
    // Walks the rows backwards while k counts down from the top, so the last row gets k = 0 and
    // the highest place.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row, ++k) {
        const float placed = static_cast<float>(k);
        (*row)->setPosition(engine::Vec2(view.width / 2.f, innerHeight - h * (2.f * placed + 1.f) / 2.f -
                                                               kRowGap * h * placed));
        inner->addChild(*row);
    }
    itemContainerWidget_->setBounceEnabled(true);
    itemContainerWidget_->setDirection(engine::ui::ScrollView::Direction::VERTICAL);
    itemContainerWidget_->setScrollBarPositionFromCorner(engine::Vec2(kScrollBarCornerX, kScrollBarCornerY));
}

std::vector<UserItem*> InviteFriendDialog::getRows() const {
    std::vector<UserItem*> rows;
    if (!itemContainerWidget_) {
        return rows;
    }
    for (engine::Node* child : itemContainerWidget_->getInnerContainer()->getChildren()) {
        if (auto* row = dynamic_cast<UserItem*>(child)) {
            rows.push_back(row);
        }
    }
    // A larger y is higher up, so the result reads from top to bottom whatever the order of the
    // children. Rows at equal height keep their child order.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const UserItem* a, const UserItem* b) { return a->getPositionY() > b->getPositionY(); });
    return rows;
}

void InviteFriendDialog::onRowInvite(UserItem* row) {
    if (!inviteCallback_ || !row || !row->getUserInfo()) {
        return;
    }
    // The callee may close the dialog or set another callback. This reference and the local copy
    // of the callback keep both alive until the call returns.
    const engine::RefPtr<InviteFriendDialog> keep(this);
    // A copy: the row's record goes with the row, the callee may keep what it is given.
    const InviteCallback callback = inviteCallback_;
    callback(std::make_shared<UserInfo>(*row->getUserInfo()));
}

void InviteFriendDialog::releaseIdlePlayersSlot() {
    SmartfoxLayer* lobby = SmartfoxLayer::sharedInstance_;
    if (!lobby) {
        return;
    }
    // target gives null when the slot is empty or holds another kind of callable. The pointer
    // comparison protects a newer dialog: if B has asked since A did, the slot names B and A
    // leaves it alone. Running this again after the slot is emptied changes nothing.
    const IdlePlayersAnswer* answer = lobby->getUserIdleCallback().target<IdlePlayersAnswer>();
    if (answer && answer->dialog == this) {
        lobby->setUserIdleCallback({});
    }
}

void InviteFriendDialog::setLoadingVisible(bool visible) { showNode(_loadingNode, visible); }

// Only shows a button; hiding the bottom one on the change to search is done by onSearchClicked.
void InviteFriendDialog::showRefreshOfMode() { showNode(searchMode_ ? buttonRefreshTop_ : buttonRefreshBottom_, true); }

// ---- handlers

void InviteFriendDialog::onSearchClicked() {
    FORTARA_BREADCRUMB();
    // No handler here sets this back. The list is also moved by kSearchModeShift on every run, so
    // hiding the search button matters: a second run would move it again.
    searchMode_ = true;
    showNode(buttonSearch_, false);
    showNode(buttonRefreshBottom_, false);
    showNode(buttonInviteFacebookFriend_, false);
    showNode(buttonRefreshTop_, true);
    showNode(editBox_.get(), true);
    if (itemContainerWidget_) {
        itemContainerWidget_->setPosition(itemContainerWidget_->getPosition() - engine::Vec2(0.f, kSearchModeShift));
    }
    // The old rows answered a different question; the list stays empty until an answer fills it
    // again.
    updateItemList({});
}

void InviteFriendDialog::onRefreshClicked() {
    FORTARA_BREADCRUMB();
    playClick();
    // Hidden again by onIdlePlayersAnswer once it has rebuilt the list.
    setLoadingVisible(true);
    showRefreshOfMode();
    if (searchMode_) {
        updateIdlePlayer(true, editBox_ ? editBox_->getText() : std::string());
    } else {
        updateIdlePlayer(false, "");
    }
}

// Asks by name without looking at searchMode_, since the field becomes visible only in
// onSearchClicked.
void InviteFriendDialog::editBoxReturn(engine::ui::EditBox* box) {
    updateIdlePlayer(true, box ? box->getText() : std::string());
}

void InviteFriendDialog::onInviteFacebookClicked() {
    FORTARA_BREADCRUMB();
    playClick();
    setLoadingVisible(true);
    const std::weak_ptr<InviteFriendDialog*> alive = self_;
    // The result is ignored: the loading sprite goes away whether the request succeeded or not,
    // provided the dialog still exists.
    FacebookManager::getInstance().sendRequest({}, [alive](bool) {
        if (const std::shared_ptr<InviteFriendDialog*> dialog = alive.lock()) {
            (*dialog)->setLoadingVisible(false);
        }
    });
}

void InviteFriendDialog::onClickedOutside() {
    DialogBase::onClickedOutside();
    // Also when not cancellable: leaving the list leaves the online flow.
    DataManager::getInstance().getGameInfo()->mode = GameMode::Campaign;
    // Comes after the mode change, so whatever the pop brings up already finds Campaign.
    engine::Director::getInstance()->popToRootScene();
}

// ---- engine and layout hooks

void InviteFriendDialog::onExit() {
    DialogBase::onExit();
    // After this an outstanding answer no longer reaches the dialog. Entering again does not
    // repeat the request, which belongs to the reading of the layout; a refresh does.
    releaseIdlePlayersSlot();
}

void InviteFriendDialog::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    if (_loadingNode) {
        if (engine::Animation* animation = engine::AnimationCache::getInstance()->getAnimation(kLoadingAnimation)) {
            _loadingNode->runAction(engine::RepeatForever::create(engine::Animate::create(animation)));
        } else {
            logger().warn("%s: no cached animation \"%s\"; the loading sprite stands still", __PRETTY_FUNCTION__,
                          kLoadingAnimation);
        }
    }
    // Needs editboxEnterId_, so it must run after the layout's members have been bound.
    createSearchField();
    updateIdlePlayer(false, "");
}

bool InviteFriendDialog::onAssignCCBMemberVariable(engine::Ref* target, const char* name, engine::Node* node) {
    if (target != this || !name) {
        return false;
    }
    // The chain stops at the first member that accepts the name. The strings must match the names
    // in the layout file, so renaming a member here means changing the layout too.
    return bindLayoutMember(name, "itemContainerWidget_", node, itemContainerWidget_, __FILE__, __func__, __LINE__) ||
           bindLayoutMember(name, "editboxEnterId_", node, editboxEnterId_, __FILE__, __func__, __LINE__) ||
           bindLayoutMember(name, "buttonRefreshTop_", node, buttonRefreshTop_, __FILE__, __func__, __LINE__) ||
           bindLayoutMember(name, "buttonSearch_", node, buttonSearch_, __FILE__, __func__, __LINE__) ||
           bindLayoutMember(name, "buttonRefreshBottom_", node, buttonRefreshBottom_, __FILE__, __func__, __LINE__) ||
           bindLayoutMember(name, "buttonInviteFacebookFriend_", node, buttonInviteFacebookFriend_, __FILE__, __func__,
                            __LINE__) ||
           bindLayoutMember(name, "_loadingNode", node, _loadingNode, __FILE__, __func__, __LINE__);
}

engine::SEL_MenuHandler InviteFriendDialog::onResolveCCBCCMenuItemSelector(engine::Ref* target,
                                                                           const char* selectorName) {
    return resolveLayoutSelector(this, target, selectorName, kSelectors);
}

// The dialog offers no control-event handlers; its clicks are resolved through kSelectors as menu
// selectors.
engine::SEL_CCControlHandler InviteFriendDialog::onResolveCCBCCControlSelector(engine::Ref*, const char*) {
    return nullptr;
}

}  // namespace fortara
