#include "sprites/UserItem.h"

#include <map>
#include <new>
#include <utility>

#include "constants/Presence.h"
#include "engine/base/RefPtr.h"
#include "engine/layout/NodeLoaderLibrary.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Text.h"
#include "managers/Breadcrumb.h"
#include "managers/DownloadImage.h"
#include "managers/FacebookUser.h"
#include "qv/core/Logger.h"
#include "qv/stagekit/GenericLoader.h"
#include "qv/stagekit/UiWidgetLoader.h"
#include "scenes/LayoutLoaders.h"
#include "scenes/LayoutMember.h"
#include "scenes/LayoutSelector.h"
#include "services/ClickSound.h"
#include "sprites/AvatarPicture.h"
#include "sprites/MultilingualText.h"

namespace fortara {

namespace {

using Loader = qv::GenericLoader<UserItem, qv::UiWidgetLoader>;

constexpr LayoutSelector<UserItem> kSelectors[] = {
    {"UserItem::onInviteButtonPressed", &UserItem::onInviteButtonPressed},
};

const qv::core::Logger& logger() { return qv::core::Logger::getSystemLogger(); }

// The row each picture address reports to: the downloader keeps one callback per address, so
// a row that goes silences the address only while it is still the row the address reports to
// (a refreshed list makes its new rows before the old ones go).
std::map<std::string, std::weak_ptr<UserItem*>>& pictureOwners() {
    static std::map<std::string, std::weak_ptr<UserItem*>> owners;
    return owners;
}

}  // namespace

// ---- building

UserItem::UserItem() : self_(std::make_shared<UserItem*>(this)) {}

UserItem::~UserItem() {
    stopWaitingForPicture();
    self_.reset();
}

UserItem* UserItem::create(const std::string& name, const std::string& id, const std::string& avatarUrl,
                           UserState state) {
    auto* item = new (std::nothrow) UserItem();
    if (!item) {
        return nullptr;
    }
    if (!item->initWithParams(name, id, avatarUrl, state)) {
        delete item;
        return nullptr;
    }
    item->autorelease();
    return item;
}

UserItem* UserItem::createNode(const std::string& name, const std::string& id, const std::string& avatarUrl,
                               UserState state) {
    engine::NodeLoaderLibrary* library = newScreenLoaderLibrary(ToolkitLoaders::Basic);
    library->registerNodeLoader(kClassName, Loader::create([name, id, avatarUrl, state] {
                                    return UserItem::create(name, id, avatarUrl, state);
                                }));
    return readLayoutRoot<UserItem>(library, kLayoutFile);
}

bool UserItem::initWithParams(const std::string& name, const std::string& id, const std::string&,
                              UserState state) {
    if (!engine::ui::Widget::init()) {
        return false;
    }
    userInfo_ = std::make_unique<UserInfo>(name, id);
    state_ = state;
    return true;
}

std::string UserItem::getId() const { return userInfo_ ? userInfo_->id : std::string(); }

// ---- drawing

void UserItem::refreshItem() {
    if (userName_ && userInfo_) {
        userName_->setString(userInfo_->name);
    }
    if (userAvatar_) {
        userAvatar_->setSpriteFrame(std::string(kPlaceholderAvatar));
    }
    UserState shown = state_;
    if (!UserStateKeys.contains(shown) || !UserStateColors.contains(shown)) {
        // The server's value, not the player's text: it can go into the log.
        logger().warn("%s: availability %d is not one the game knows; shown as offline", __PRETTY_FUNCTION__,
                      static_cast<int>(state_));
        shown = UserState::Offline;
    }
    if (userState_) {
        userState_->setKey(std::string(UserStateKeys.at(shown)));
        userState_->setTextColor(engine::Color4B(UserStateColors.at(shown), 255));
    }

    stopWaitingForPicture();
    // The id may be any text a peer sent: only a social user id makes an address.
    pictureUrl_ = userInfo_ ? FacebookUser::getPictureUrl(userInfo_->id) : std::string();
    if (pictureUrl_.empty()) {
        return;
    }
    pictureOwners()[pictureUrl_] = self_;
    // No texture leaves the placeholder.
    DownloadImage::getInstance().downloadImage(
        pictureUrl_, avatarPictureCallback(self_, [this] { return userAvatar_; }, "UserItem"));
}

void UserItem::stopWaitingForPicture() {
    if (pictureUrl_.empty()) {
        return;
    }
    auto& owners = pictureOwners();
    const auto owner = owners.find(pictureUrl_);
    if (owner == owners.end()) {
        return;
    }
    const std::shared_ptr<UserItem*> current = owner->second.lock();
    if (current && current != self_) {
        return;  // a newer row of the same player waits for it
    }
    owners.erase(owner);
    DownloadImage::getInstance().setCallback(pictureUrl_, {});
}

// ---- taps

void UserItem::onInviteButtonPressed() {
    FORTARA_BREADCRUMB();
    playClick();
    if (!actionCallback_) {
        return;
    }
    // The callback may replace itself, or close the list the row stands in.
    const engine::RefPtr<UserItem> keep(this);
    const ActionCallback callback = actionCallback_;
    callback(this);
}

// ---- engine and layout hooks

void UserItem::onExitTransitionDidStart() {
    engine::ui::Widget::onExitTransitionDidStart();
    stopWaitingForPicture();
}

void UserItem::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    FORTARA_BREADCRUMB();
    if (userName_) {
        userName_->setFontName(kNameFont);
    }
    refreshItem();
}

bool UserItem::onAssignCCBMemberVariable(engine::Ref* target, const char* name, engine::Node* node) {
    if (target != this || !name) {
        return false;
    }
    return bindLayoutMember(name, "userAvatar_", node, userAvatar_, __FILE__, __func__, __LINE__) ||
           bindLayoutMember(name, "userName_", node, userName_, __FILE__, __func__, __LINE__) ||
           bindLayoutMember(name, "userState_", node, userState_, __FILE__, __func__, __LINE__);
}

engine::SEL_MenuHandler UserItem::onResolveCCBCCMenuItemSelector(engine::Ref* target, const char* selectorName) {
    return resolveLayoutSelector(this, target, selectorName, kSelectors);
}

engine::SEL_CCControlHandler UserItem::onResolveCCBCCControlSelector(engine::Ref*, const char*) { return nullptr; }

}  // namespace fortara
