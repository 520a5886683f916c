// The main menu's status row: the military rank with its progress, the two balances on their
// shop buttons, the player's picture and the badges, and what redraws them (the wallet's
// balance listener and the saved-data observer the menu owns). Nothing is cached: each redraw
// reads the saved data, the wallet and the progression rules afresh.
#include <algorithm>
#include <cstdint>
#include <exception>
#include <string>

#include <nlohmann/json.hpp>

#include "constants/Achievements.h"
#include "constants/MilitaryRanks.h"
#include "dialogs/AchievementDialog.h"
#include "dialogs/TankUpgradeDialog.h"
#include "dialogs/UserInfoDialog.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "iap/GStoreAssets.h"
#include "iap/IAPManager.h"
#include "iap/StoreEventListener.h"
#include "managers/Breadcrumb.h"
#include "managers/DownloadImage.h"
#include "managers/FacebookManager.h"
#include "managers/FacebookUser.h"
#include "managers/Preferences.h"
#include "online/DataManager.h"
#include "qv/core/Logger.h"
#include "qv/core/StringUtils.h"
#include "qv/stagekit/QVDataHandler.h"
#include "scenes/MenuLayer.h"
#include "sprites/CrateItem.h"
#include "sprites/MultilingualText.h"
#include "Utils.h"

namespace fortara {

namespace {

// The achievement whose progress is the player's star count.
constexpr std::size_t kCollectStarsAchievement = 3;
// The progress bar's full size in points.
constexpr float kProgressBarWidth = 70.f;
constexpr float kProgressBarHeight = 3.8f;
// A shop button is this wide around its text, plus this much per character.
constexpr float kShopButtonPadding = 35.f;
constexpr float kShopButtonPerCharacter = 10.f;
// The button's frame ("btn-menu-balance-1.png", 70 x 22) stretches only between its rounded left
// end and its "+" circle, which the right 24 points hold whole at any width.
const engine::Rect kShopButtonStretch(10.f, 5.f, 36.f, 12.f);
// The value stands centred between the currency sign (the left 12 points) and the "+" (the right
// 20), so a short balance on a narrow button is not drawn over the "+".
constexpr float kShopButtonSignRoom = 12.f;
constexpr float kShopButtonPlusRoom = 20.f;
// The downloaded picture is drawn at this scale in the layout's slot.
constexpr float kAvatarScale = 0.8f;
constexpr const char* kDefaultAvatarFrame = "avatar-default.png";

// Saved items whose writes redraw the status.
constexpr qv::DataId kAchievementsItem = saved::Achievements::id;
constexpr qv::DataId kRankItem = saved::MilitaryRank::id;
constexpr qv::DataId kRankRewardDayItem = saved::RankRewardDay::id;

void showBadge(engine::Sprite* badge, bool visible) {
    if (badge) {
        badge->setVisible(visible);
    }
}

// Item 38 comes from a file a person can edit: any value reads as a rank of the tables.
std::int32_t clampedRank(std::int64_t saved) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(saved, 0, static_cast<std::int64_t>(RankCount) - 1));
}

// The player's stars, truncated toward zero; 0 when the table has no number there.
std::int64_t collectedStars() {
    const nlohmann::json achievements = Preferences::getInstance().getDataAchievements();
    if (!achievements.is_array() || achievements.size() <= kCollectStarsAchievement) {
        return 0;
    }
    const nlohmann::json& entry = achievements[kCollectStarsAchievement];
    const auto present = entry.is_object() ? entry.find(std::string(KeyProcessPresent)) : entry.end();
    if (!entry.is_object() || present == entry.end() || !present->is_number()) {
        return 0;
    }
    return static_cast<std::int64_t>(present->get<double>());
}

// One balance as the short number text on its label, the shop button as wide as the text.
void showBalance(const std::string& itemId, engine::ui::Text* value, engine::ui::Button* shopButton) {
    const std::int32_t balance = IAPManager::getInstance().getItemBalance(itemId);
    const std::string text = Utils::convertNumberToText(balance, true);
    if (value) {
        value->setString(text);
    }
    if (shopButton) {
        const float width = static_cast<float>(text.size()) * kShopButtonPerCharacter + kShopButtonPadding;
        shopButton->setCapInsets(kShopButtonStretch);
        shopButton->setContentSize(engine::Size(width, shopButton->getContentSize().height));
        if (value && value->getParent() == shopButton) {
            value->setPositionX((kShopButtonSignRoom + width - kShopButtonPlusRoom) * 0.5f);
        }
    }
}

// Runs one redraw for an observer or a listener: nothing it throws goes back into the data
// layer's or the wallet's pass.
template <class Redraw>
void guarded(const char* what, Redraw&& redraw) {
    try {
        redraw();
    } catch (const std::exception& error) {
        qv::core::Logger::getSystemLogger().error("%s: %s failed: %s", __PRETTY_FUNCTION__, what, error.what());
    } catch (...) {
        qv::core::Logger::getSystemLogger().error("%s: %s failed", __PRETTY_FUNCTION__, what);
    }
}

}  // namespace

// ---- what redraws the status

void MenuLayer::listenForStatusChanges() {
    balanceListener_ = std::make_unique<store::StoreEventListener>();
    // Coins are the wallet's one currency: any currency change is a coin change.
    balanceListener_->setCurrencyBalanceChangedCallback([this](const std::string&, std::int32_t, std::int32_t) {
        guarded("the coin balance", [this] { updateCoinButton(); });
    });
    // Dollars are a good; the other goods (boosters, revives) show nowhere here.
    balanceListener_->setGoodBalanceChangedCallback([this](const std::string& itemId, std::int32_t, std::int32_t) {
        if (itemId == GStoreAssets::DollarItemId) {
            guarded("the dollar balance", [this] { updateDollarButton(); });
        }
    });
    dataObserver_ = std::make_unique<qv::DataHandler>(qv::DataHandler::LowestPriority);
    dataObserver_->setCallback(qv::DataHandler::SetCallback([this](qv::DataId id, const std::string&, const std::string&) {
        if (id == kAchievementsItem || id == kRankItem) {
            guarded("the rank", [this] {
                loadInfoUser();
                updateNotification();
            });
        } else if (id == kRankRewardDayItem) {
            guarded("the badges", [this] { updateNotification(); });
        }
    }));
}

void MenuLayer::stopListeningForStatusChanges() {
    // The observer first, then the listener: after this no write or balance change reaches the menu.
    dataObserver_.reset();
    balanceListener_.reset();
}

// ---- the status

void MenuLayer::setupScreen() {
    updateCoinButton();
    updateDollarButton();
}

void MenuLayer::loadInfoUser() {
    FORTARA_BREADCRUMB();
    const std::int32_t rank = clampedRank(qv::get<saved::MilitaryRank>());
    if (_sprRank) {
        _sprRank->setSpriteFrame(std::string(RankImages[static_cast<std::size_t>(rank)]));
    }
    if (_textRank) {
        _textRank->setKey(qv::core::format("rank_user_%d", rank));
    }
    const float next = static_cast<float>(RankSteps[static_cast<std::size_t>(rank) + 1]);
    const std::int64_t progress = collectedStars() - starsForRank(rank);
    if (_textProcess) {
        _textProcess->setString(std::to_string(progress) + "/" + qv::core::toString(next));
    }
    if (_sprProcess) {
        const float ratio = std::clamp(static_cast<float>(progress) / next, 0.f, 1.f);
        _sprProcess->setStretchEnabled(true);
        _sprProcess->setContentSize(engine::Size(ratio * kProgressBarWidth, kProgressBarHeight));
    }
}

void MenuLayer::updateCoinButton() {
    FORTARA_BREADCRUMB();
    showBalance(std::string(GStoreAssets::CoinCurrencyItemId), _coinValue, _coinShopBtn);
}

void MenuLayer::updateDollarButton() {
    FORTARA_BREADCRUMB();
    showBalance(std::string(GStoreAssets::DollarItemId), _dollarValue, _dollarShopBtn);
}

void MenuLayer::updateAvatar() {
    FORTARA_BREADCRUMB();
    if (!FacebookManager::getInstance().isLoggedIn()) {
        if (_sprAvatar) {
            _sprAvatar->setSpriteFrame(kDefaultAvatarFrame);
        }
        return;
    }
    const std::string url = FacebookUser::getPictureUrl(DataManager::getInstance().getMyInfo()->id);
    Handle handle = handle_;
    // The picture comes on a later frame, when the menu may have been replaced: the handle then
    // reads null and nothing of the old menu is touched.
    DownloadImage::getInstance().downloadImage(url, [handle](engine::Texture2D* texture) {
        MenuLayer* menu = *handle;
        if (!texture || !menu || !menu->_sprAvatar) {
            return;
        }
        engine::Sprite* picture = engine::Sprite::createWithTexture(texture);
        if (!picture) {
            return;
        }
        engine::Sprite* avatar = menu->_sprAvatar;
        const engine::Size slot = avatar->getContentSize();
        avatar->setStretchEnabled(true);
        avatar->setSpriteFrame(picture->getSpriteFrame());
        avatar->setContentSize(slot);
        avatar->setScale(kAvatarScale);
    });
}

bool MenuLayer::canUpgradeTank() {
    for (UpgradeType type : {UpgradeType::HitPoint, UpgradeType::Power, UpgradeType::Speed, UpgradeType::ShootRate}) {
        if (TankUpgradeDialog::canUpgrade(type)) {
            return true;
        }
    }
    return false;
}

void MenuLayer::updateNotification() {
    FORTARA_BREADCRUMB();
    showBadge(_upgradeNotification, canUpgradeTank());
    showBadge(_userNotification, UserInfoDialog::isDailyRankRewardAvailable());
    showBadge(_achievementNotification, AchievementDialog::isAchievementAvailable());
    showBadge(_crateNotification, CrateItem::countCollectedBox() > 1 ||
                                      CrateItem::countBoxState(UnlockState::Ready) != 0);
}

}  // namespace fortara
