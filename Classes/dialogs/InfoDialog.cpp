/*
 * Fills one layout with a text, an icon and slot or purchase buttons, and sizes the frame around
 * them. openNode reads the layout and onNodeLoaded resets it; the chained setters and the
 * showContent methods then fill it, and onDialogWillShow has updateDialog compute size and
 * positions from what was set. Content therefore belongs before show: a text changed later does
 * not resize the frame. Button handlers hold a reference to the dialog while a copy of the
 * callback runs, since a callback may hide it. The daily gift adds a one-second timer and a server
 * request, whose answer pays the coins.
 */
#include "dialogs/InfoDialog.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <utility>

#include "Utils.h"
#include "constants/ConversionMilestones.h"
#include "engine/actions/Animate.h"
#include "engine/actions/CompositeActions.h"
#include "engine/director/Director.h"
#include "engine/director/Scheduler.h"
#include "engine/layout/NodeLoaderLibrary.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/AnimationCache.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/Widget.h"
#include "iap/GStoreAssets.h"
#include "iap/IAPManager.h"
#include "managers/Breadcrumb.h"
#include "managers/PopupManager.h"
#include "managers/Preferences.h"
#include "online/DataManager.h"
#include "online/SmartfoxLayer.h"
#include "qv/core/Assert.h"
#include "qv/core/Logger.h"
#include "scenes/LayoutLoaders.h"
#include "scenes/LayoutMember.h"
#include "scenes/LayoutSelector.h"
#include "services/AudioInterface.h"
#include "services/ClickSound.h"
#include "services/MultiAnalytics.h"
#include "services/ServiceLocator.h"
#include "services/TrackHelper.h"
#include "sprites/MultilingualButton.h"
#include "sprites/MultilingualText.h"

namespace fortara {

namespace {

// The names must match those in the layout file. The slot buttons are not listed, because
// addButton gives them their listeners in code.
constexpr LayoutSelector<InfoDialog> kSelectors[] = {
    {"InfoDialog::onCloseButtonPressed", &InfoDialog::onCloseButtonPressed},
    {"InfoDialog::onCoinClicked", &InfoDialog::onCoinClicked},
    {"InfoDialog::onFreeClicked", &InfoDialog::onFreeClicked},
};

constexpr const char* kFailureIcon = "failed-icon.png";
constexpr const char* kSuccessIcon = "success-icon.png";
constexpr const char* kDailyGiftIcon = "coin-2.png";
constexpr const char* kWaitingSpinnerFrame = "loading-0.png";
constexpr const char* kWaitingAnimation = "loading_animation";
// The daily gift's title sits over the countdown, in the dialog's own points.
constexpr float kDailyGiftTitleX = 100.f;
constexpr float kDailyGiftTitleY = 165.f;
// Where the prepared contents put their parts, as fractions of the dialog or its row.
constexpr float kWaitingTextY = 0.68f;
constexpr float kWaitingSpinnerY = 0.45f;
constexpr float kOnlineCoinButtonY = 0.75f;

const qv::core::Logger& logger() { return qv::core::Logger::getSystemLogger(); }

engine::Vec2 windowCentre() {
    const engine::Size size = engine::Director::getInstance()->getWinSize();
    return {size.width * 0.5f, size.height * 0.5f};
}

// A sprite frame of that name when the cache has one, else a picture file of that name.
void showPicture(engine::Sprite* sprite, const std::string& name) {
    // Frames are tried first, so a frame and a file of the same name give the frame.
    if (engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name)) {
        sprite->setSpriteFrame(frame);
        return;
    }
    if (engine::Texture2D* texture = engine::Director::getInstance()->getTextureCache()->addImage(name)) {
        sprite->setTexture(texture);
        // The rectangle is set along with the texture, so that the whole new picture shows and not
        // the part that the previous frame covered. It also gives the sprite the new size, which
        // updateDialog reads.
        sprite->setTextureRect(engine::Rect(engine::Vec2::ZERO, texture->getContentSize()));
        return;
    }
    logger().warn("InfoDialog: no sprite frame or picture \"%s\"; the icon keeps its picture", name.c_str());
}

// Runs a copy: the callback may replace the one it was copied from.
void runCopy(const InfoDialog::ButtonCallback& callback, InfoDialog* dialog) {
    if (callback) {
        InfoDialog::ButtonCallback copy = callback;
        copy(dialog);
    }
}

}  // namespace

// ---- building

InfoDialog* InfoDialog::create() {
    auto* dialog = new InfoDialog();
    if (!dialog->init()) {
        delete dialog;
        return nullptr;
    }
    dialog->autorelease();
    return dialog;
}

InfoDialog::Loader* InfoDialog::createLoader() {
    return Loader::create([] { return InfoDialog::create(); });
}

engine::NodeLoaderLibrary* InfoDialog::createLoaderLibrary() {
    return newScreenLoaderLibrary(ToolkitLoaders::WithLayoutAndWidget);
}

InfoDialog* InfoDialog::openNode() {
    engine::NodeLoaderLibrary* library = createLoaderLibrary();
    library->registerNodeLoader(kClassName, createLoader());
    return readLayoutRoot<InfoDialog>(library, kLayoutFile);
}

MultilingualButton* InfoDialog::getSlotButton(int index) const {
    // 0 is the left button and 1 the right; other indices give null, as does a button that the
    // layout did not bind.
    if (index == 0) {
        return leftButton;
    }
    return index == 1 ? rightButton : nullptr;
}

// ---- contents

InfoDialog* InfoDialog::setPurchaseType(PurchaseType type) {
    purchaseType_ = type;
    return this;
}

InfoDialog* InfoDialog::setPurchaseType(PurchaseType type, const std::string& frameName) {
    // The frame name is read for PurchaseType::Frame alone. The overload without a name leaves the
    // last one in place.
    purchaseType_ = type;
    frameName_ = frameName;
    return this;
}

InfoDialog* InfoDialog::setContent(const std::string& text) {
    if (contentText_) {
        contentText_->setString(text);
    }
    return this;
}

InfoDialog* InfoDialog::setContentWithKey(const std::string& key) {
    if (contentText_) {
        contentText_->setKey(key);
    }
    return this;
}

InfoDialog* InfoDialog::setContentWithKey(const std::string& key, const std::vector<std::string>& arguments) {
    if (contentText_) {
        contentText_->setKey(key);
        contentText_->setFormat(arguments);
    }
    return this;
}

InfoDialog* InfoDialog::addButton(const std::string& titleKey, ButtonCallback callback) {
    // Slots fill from the left and are not freed by this method. A call with none left is reported
    // and changes nothing, and its callback is dropped.
    if (buttonCount_ >= kSlotCount) {
        QV_ASSERT_FAILED();
        FORTARA_CRASH_ERROR_LINE();
        return this;
    }
    const int index = buttonCount_;
    // Counted before the button is looked up: the count drives the sizing in updateDialog, so a
    // layout without the button still gets the room for its row.
    ++buttonCount_;
    slotUsed_[static_cast<std::size_t>(index)] = false;
    MultilingualButton* button = getSlotButton(index);
    if (!button) {
        return this;
    }
    button->setVisible(true);
    // The listener owns the callback and remembers the slot, so that onSlotClicked can find the
    // slot's used flag.
    button->addClickEventListener(
        [this, index, callback = std::move(callback)](engine::Ref*) { onSlotClicked(index, callback); });
    button->setKey(titleKey);
    return this;
}

InfoDialog* InfoDialog::addButton(const std::string& titleKey) {
    return addButton(titleKey, [](InfoDialog* dialog) { dialog->hide(); });
}

InfoDialog* InfoDialog::addOkButton() { return addButton("OK"); }

InfoDialog* InfoDialog::addCancelButton() { return addButton("Cancel"); }

InfoDialog* InfoDialog::setCoinButtonCallback(ButtonCallback callback) {
    coinCallback_ = std::move(callback);
    return this;
}

InfoDialog* InfoDialog::setFreeButtonCallback(ButtonCallback callback) {
    freeCallback_ = std::move(callback);
    return this;
}

void InfoDialog::onSlotClicked(int index, const ButtonCallback& callback) {
    playClick();
    bool& used = slotUsed_[static_cast<std::size_t>(index)];
    // A slot acts once, which stops a double tap from running its callback twice. A click while
    // the dialog is not active is ignored without using the slot up, so a later one still works;
    // the sound plays either way.
    if (used || !isActive()) {
        return;
    }
    used = true;
    // The callback may hide the dialog and so let its container release it.
    engine::RefPtr<InfoDialog> keep(this);
    runCopy(callback, this);
}

// ---- prepared contents

InfoDialog* InfoDialog::showContentWarningMap() {
    setCancellable(true);
    setPurchaseType(PurchaseType::Frame, kFailureIcon);
    setContentWithKey("dialog_warning_map_content_key");
    return this;
}

InfoDialog* InfoDialog::showContentBuyItem(int, const std::string& itemId, const std::string& priceText,
                                           const std::string& frameName) {
    itemId_ = itemId;
    if (buttonCoin_) {
        buttonCoin_->setTitleText(priceText);
        buttonCoin_->setVisible(true);
    }
    if (buttonFree_) {
        buttonFree_->setVisible(true);
    }
    // Set, not added to: with a count of 1 updateDialog includes the row's height and uses the
    // one-button width. A following addButton would take slot 1, the right button.
    buttonCount_ = 1;  // so the layout keeps room for the row the two buttons stand in
    if (DataManager::getInstance().isModeOnline()) {
        // No rewarded videos during an online match.
        if (buttonFree_) {
            buttonFree_->setVisible(false);
        }
        if (buttonCoin_) {
            // With the free button hidden, the coin button stands alone and moves to the middle of
            // the width.
            buttonCoin_->setNormalizedPosition(engine::Vec2(0.5f, kOnlineCoinButtonY));
        }
    }
    setPurchaseType(PurchaseType::Frame, frameName);
    return this;
}

InfoDialog* InfoDialog::showContentInviteWaiting() {
    // Extra height for the spinner. updateDialog adds it to the frame and not to the positions of
    // the icon and the content text.
    extraSize_ = engine::Size(0.f, kInviteWaitingExtraHeight);
    if (!contentText_) {
        return this;
    }
    // Hidden but not emptied: updateDialog still measures this text to size the frame, and its
    // style is copied to the waiting text below.
    contentText_->setVisible(false);
    // Made once, so a second call restyles the same text instead of stacking another over it.
    if (!waitingText_) {
        waitingText_ = MultilingualText::create();
        if (waitingText_) {
            addChild(waitingText_);
        }
    }
    if (waitingText_) {
        waitingText_->setFontName(contentText_->getFontName());
        waitingText_->setFontSize(contentText_->getFontSize());
        waitingText_->setTextColor(contentText_->getTextColor());
        waitingText_->setTextVerticalAlignment(contentText_->getTextVerticalAlignment());
        waitingText_->setTextHorizontalAlignment(contentText_->getTextHorizontalAlignment());
        waitingText_->setKey("invite_waiting_dialog_content_key");
        waitingText_->setNormalizedPosition(engine::Vec2(0.5f, kWaitingTextY));
        // The same limits as in updateDialog, so that the waiting text fits the frame. It depends
        // on buttonCount_, so buttons should be added before this call. Height 0 in the area below
        // leaves the number of lines free.
        const float least = buttonCount_ == 2 ? kTwoButtonContentWidth : kMinContentWidth;
        const float width = std::min(std::max(least, contentText_->getContentSize().width), kMaxContentWidth);
        waitingText_->setTextAreaSize(engine::Size(width, 0.f));
        waitingText_->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    }
    if (!waitingSpinner_) {
        waitingSpinner_ = engine::Sprite::createWithSpriteFrameName(kWaitingSpinnerFrame);
        // Without the frame there is no spinner, and a later call tries again. An existing one is
        // kept as it is, so its endless action is started once.
        if (waitingSpinner_) {
            waitingSpinner_->setNormalizedPosition(engine::Vec2(0.5f, kWaitingSpinnerY));
            addChild(waitingSpinner_);
            if (engine::Animation* animation = engine::AnimationCache::getInstance()->getAnimation(kWaitingAnimation)) {
                waitingSpinner_->runAction(engine::RepeatForever::create(engine::Animate::create(animation)));
            } else {
                logger().warn("%s: no cached animation \"%s\"; the spinner stands still", __PRETTY_FUNCTION__,
                              kWaitingAnimation);
            }
        }
    }
    return this;
}

InfoDialog* InfoDialog::showContentDailyGift(std::int64_t elapsedSeconds, ButtonCallback callback) {
    // updateTimeDailyGift takes the last slot added to be the claim button. A button added after
    // this call would be switched on and off in its place.
    addButton("button_claim_key", [](InfoDialog* dialog) { dialog->giveCoinDailyGift(); });
    setPurchaseType(PurchaseType::Frame, kDailyGiftIcon);
    if (titleText_) {
        titleText_->setVisible(true);
        titleText_->setPosition(engine::Vec2(kDailyGiftTitleX, kDailyGiftTitleY));
    }
    if (contentText_) {
        setContent("00:00:00");
        contentText_->setVisible(true);
    }
    elapsed_ = elapsedSeconds;
    dailyGiftCallback_ = std::move(callback);
    // Scheduled before the first update, because that update takes the timer off again when the
    // waiting time is already over. Calling it directly also replaces the placeholder and sets the
    // claim button at once, without a second's delay.
    schedule([this](float delta) { updateTimeDailyGift(delta); }, 1.0f, kDailyGiftTimerKey);
    updateTimeDailyGift(0.f);
    return this;
}

void InfoDialog::updateTimeDailyGift(float) {
    MultilingualButton* claim = buttonCount_ > 0 ? getSlotButton(buttonCount_ - 1) : nullptr;
    // Counts calls, not the delta passed in. With 3 seconds left, the direct call shows 3, the
    // next ticks show 2 and 1, and the tick after that finds elapsed_ equal to kDailyGiftSeconds
    // and opens the claim; zero is never shown.
    if (elapsed_ < kDailyGiftSeconds) {
        if (claim) {
            claim->setEnabled(false);
        }
        setContent(Utils::createTimeString(static_cast<int>(kDailyGiftSeconds - elapsed_)));
        ++elapsed_;
        return;
    }
    // The wait is over: the button opens, the amount takes the countdown's place, and the timer
    // ends, so this branch does not repeat every second.
    if (claim) {
        claim->setEnabled(true);
    }
    setContent("+ " + std::to_string(kDailyGiftCoins));
    unschedule(kDailyGiftTimerKey);
}

void InfoDialog::giveCoinDailyGift() {
    // Reached from the claim button through onSlotClicked, whose reference keeps the dialog alive
    // past this hide. The slot's used flag lets one claim through.
    hide();
    playClick();
    SmartfoxLayer* lobby = SmartfoxLayer::getInstance();
    // The dialog has closed by now; without a lobby no request is sent and no coins are given.
    if (!lobby) {
        logger().warn("%s: no lobby; the gift is not claimed", __PRETTY_FUNCTION__);
        return;
    }
    // The answer comes after the hide, perhaps after the dialog would have been released: the
    // handler keeps it until the answer (or until the lobby drops the handler), then lets go.
    auto held = std::make_shared<engine::RefPtr<InfoDialog>>(this);
    lobby->requestDailyGiftGetReward([held](bool success) {
        // Moving the reference out empties the shared holder, so a second answer finds null and
        // cannot pay twice. The dialog is released when this handler ends.
        engine::RefPtr<InfoDialog> dialog = std::move(*held);
        if (!dialog) {
            logger().warn("InfoDialog: a second answer to one daily-gift claim is ignored");
            return;
        }
        onDailyGiftAnswer(dialog.get(), success);
    });
}

void InfoDialog::onDailyGiftAnswer(InfoDialog* dialog, bool success) {
    // The dialog is hidden by now, so the error appears as a popup at the window's centre. Nothing
    // is paid or counted, and the dialog's callback does not run.
    if (!success) {
        PopupManager::getInstance().addPopupText(kDailyGiftPopupTag, "server_response_error_key", windowCentre());
        return;
    }
    // The coins go in before the callback runs, so a callback that reads the wallet finds the gift
    // included.
    IAPManager::getInstance().giveItemBalance(std::string(GStoreAssets::CoinCurrencyItemId), kDailyGiftCoins);
    TrackHelper::getInstance().trackEventIAP("scene_menu", "iap_buy_done", "", "source_coin", "daily_reward",
                                             kDailyGiftCoins);
    runCopy(dialog->dailyGiftCallback_, dialog);
    // Counts successful claims across sessions. With 6 stored, this claim stores 7, and the
    // conversion is looked up for 7; most counts may give none, hence the test below.
    const std::uint64_t claimed = qv::get<saved::DailyGifts>() + 1;
    qv::set<saved::DailyGifts>(claimed);
    // The stored count has 64 bits and the lookup takes 32, so it is capped at INT32_MAX first; a
    // plain cast of a larger count could turn negative.
    const auto conversion = conversionEventFor(DailyGiftConversionDays, DailyGiftConversionEvent,
                                               static_cast<std::int32_t>(std::min<std::uint64_t>(claimed, INT32_MAX)));
    if (conversion) {
        if (MultiAnalytics* analytics = ServiceLocator::getAnalytics()) {
            analytics->trackConversion(*conversion);
        }
    }
    // Captures nothing, so it does not depend on the dialog still being there when the scheduler
    // runs it.
    engine::Director::getInstance()->getScheduler()->performFunctionInEngineThread([] {
        TrackHelper::getInstance().trackEventReward("dialog_daily_reward", "reward_claim", "reward_coin",
                                                    kDailyGiftCoins);
    });
}

// ---- purchase buttons and close

void InfoDialog::onCloseButtonPressed() {
    FORTARA_BREADCRUMB();
    hide();
}

void InfoDialog::onCoinClicked() {
    FORTARA_BREADCRUMB();
    playClick();
    // Disabling the button before the callback does here what the used flag does for a slot: a
    // second tap cannot start a second purchase.
    if (buttonCoin_) {
        buttonCoin_->setEnabled(false);
    }
    engine::RefPtr<InfoDialog> keep(this);
    runCopy(coinCallback_, this);
}

void InfoDialog::onFreeClicked() {
    FORTARA_BREADCRUMB();
    playClick();
    if (buttonFree_) {
        // Guarded in the same way as the coin button, so one tap starts the callback once.
        buttonFree_->setEnabled(false);
    }
    engine::RefPtr<InfoDialog> keep(this);
    runCopy(freeCallback_, this);
}

// ---- layout

float InfoDialog::naturalContentWidth() const {
    // Measured unwrapped, so a content changed since the last show is measured afresh.
    contentText_->setTextAreaSize(engine::Size::ZERO);
    // Leaves the text unwrapped, so the caller must set the area size again afterwards, as
    // updateDialog does. The caller also checks that contentText_ is bound.
    return contentText_->getContentSize().width;
}

void InfoDialog::applyIconPicture() {
    // updateDialog calls this with the sprite bound and a type other than None, and does so before
    // it reads the sprite's height, which depends on the picture.
    switch (purchaseType_) {
        case PurchaseType::Failure:
            showPicture(purchaseSprite_, kFailureIcon);
            break;
        case PurchaseType::Success:
            showPicture(purchaseSprite_, kSuccessIcon);
            break;
        case PurchaseType::Frame:
            showPicture(purchaseSprite_, frameName_);
            break;
        default:
            break;  // the layout's picture
    }
}

void InfoDialog::updateDialog() {
    // The whole layout hangs on the text's size, so without the text the layout file's own sizes
    // stay.
    if (!contentText_) {
        return;
    }
    float width = buttonCount_ == 2 ? kTwoButtonContentWidth : kMinContentWidth;
    // The text's own width, held between the least and the greatest. A short text gets the least
    // width; one wider than kMaxContentWidth gets that maximum and wraps, which makes it taller.
    // The height below must therefore be read after the area is set.
    width = std::min(std::max(width, naturalContentWidth()), kMaxContentWidth);
    contentText_->setTextAreaSize(engine::Size(width, 0.f));

    // A single button moves to the middle of its row; two buttons stay where the layout put them.
    if (buttonCount_ == 1 && leftButton && widgetButton_) {
        leftButton->setPositionX(widgetButton_->getContentSize().width * 0.5f);
    }
    const float contentHeight = contentText_->getContentSize().height;
    const float rowHeight = widgetButton_ ? widgetButton_->getContentSize().height : 0.f;
    // Without buttons the row's height is left out. With a row of 60 and a text 40 high, this
    // gives 100 plus kTopMargin and kContentGap.
    float height = buttonCount_ != 0 ? rowHeight + kTopMargin + kContentGap + contentHeight
                                     : std::max(contentHeight + kTopMargin + kContentGap, 0.f);

    const bool icon = purchaseType_ != PurchaseType::None && purchaseSprite_;
    if (icon) {
        applyIconPicture();
        // Added before the position is taken from height. Continuing the example, an icon 80 high
        // makes height 180 plus kTopMargin and kContentGap, and the icon then stands at 180 plus
        // kContentGap.
        height += purchaseSprite_->getContentSize().height;
        purchaseSprite_->setVisible(true);
        purchaseSprite_->setPosition(engine::Vec2(width * 0.5f + kSideMargin, height - kTopMargin));
    } else if (purchaseSprite_) {
        purchaseSprite_->setVisible(false);
    }

    // The side margin counts on both sides, so width * 0.5f + kSideMargin is the middle of the
    // frame while extraSize_.width is 0. In the example the frame is 180 high plus twice
    // kTopMargin and twice kContentGap, when there is no extra height.
    const engine::Size size(width + kSideMargin + kSideMargin + extraSize_.width,
                            extraSize_.height + height + kTopMargin + kContentGap);
    setContentSize(size);

    if (icon) {
        // The text hangs below the icon's position by kIconOverlap of the icon's height, so it
        // follows icons of different sizes. Without an icon it takes the place the icon would have
        // had.
        const engine::Vec2 at = purchaseSprite_->getPosition();
        contentText_->setPosition(
            engine::Vec2(at.x, at.y - kIconOverlap * purchaseSprite_->getContentSize().height));
    } else {
        contentText_->setPosition(engine::Vec2(width * 0.5f + kSideMargin, height - kTopMargin));
    }
    // Anchored at its top middle, so further lines grow downwards from the point set above.
    contentText_->setAnchorPoint(engine::Vec2(0.5f, 1.f));
    if (backgroundSprite_) {
        // The background is a separate sprite and does not follow the dialog's size by itself.
        backgroundSprite_->setContentSize(size);
    }
}

// ---- hooks

void InfoDialog::onDialogWillShow() {
    // Laid out before the base's step, so that the base works with the final size.
    updateDialog();
    DialogBase::onDialogWillShow();
}

void InfoDialog::onEnter() {
    FORTARA_BREADCRUMB();
    DialogBase::onEnter();
}

void InfoDialog::onExit() {
    FORTARA_BREADCRUMB();
    DialogBase::onExit();
}

void InfoDialog::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    FORTARA_BREADCRUMB();
    setPositionY(engine::Director::getInstance()->getWinSize().height * 0.5f);
    // Brings a freshly read layout to an empty state. Content, buttons and the coin callback must
    // be set after this, since it would wipe them; openNode returns once it has run.
    setContent("");
    coinCallback_ = nullptr;
    buttonCount_ = 0;
    if (widgetButton_) {
        // A normalized position follows the parent's size, so the row stays at the bottom middle
        // when updateDialog resizes the dialog.
        widgetButton_->setNormalizedPosition(engine::Vec2(0.5f, 0.f));
    }
    for (int i = 0; i < kSlotCount; ++i) {
        if (MultilingualButton* button = getSlotButton(i)) {
            // Slot buttons stay hidden until addButton claims them, so an unused one does not
            // show.
            button->setVisible(false);
        }
        slotUsed_[static_cast<std::size_t>(i)] = false;
    }
}

bool InfoDialog::onAssignCCBMemberVariable(engine::Ref* target, const char* name, engine::Node* node) {
    if (target != this || !name) {
        return false;
    }
    const std::string_view member = name;
    // leftButton and rightButton are compared as they stand, the others without their underscores.
    if (member == "leftButton") {
        return bindLayoutMember(name, "leftButton", node, leftButton, __FILE__, __func__, __LINE__);
    }
    if (member == "rightButton") {
        return bindLayoutMember(name, "rightButton", node, rightButton, __FILE__, __func__, __LINE__);
    }
    // The chain stops at the first member that takes the name. A new layout member needs a line
    // here, or its pointer stays null and the code that tests it skips its part.
    return bindLayoutMember(name, "purchaseSprite_", node, purchaseSprite_, __FILE__, __func__, __LINE__) ||
           bindLayoutMember(name, "backgroundSprite_", node, backgroundSprite_, __FILE__, __func__, __LINE__) ||
           bindLayoutMember(name, "widgetButton_", node, widgetButton_, __FILE__, __func__, __LINE__) ||
           bindLayoutMember(name, "contentText_", node, contentText_, __FILE__, __func__, __LINE__) ||
           bindLayoutMember(name, "titleText_", node, titleText_, __FILE__, __func__, __LINE__) ||
           bindLayoutMember(name, "buttonCoin_", node, buttonCoin_, __FILE__, __func__, __LINE__) ||
           bindLayoutMember(name, "buttonFree_", node, buttonFree_, __FILE__, __func__, __LINE__);
}

engine::SEL_MenuHandler InfoDialog::onResolveCCBCCMenuItemSelector(engine::Ref* target, const char* selectorName) {
    return resolveLayoutSelector(this, target, selectorName, kSelectors);
}

engine::SEL_CCControlHandler InfoDialog::onResolveCCBCCControlSelector(engine::Ref*, const char*) { return nullptr; }

}  // namespace fortara
