// The game's generic message and question dialog: a header icon, a title, a content given as
// plain text or as a text key with format arguments, a row of up to two buttons and two
// optional purchase buttons (coins and free). Beside plain messages it carries four prepared
// contents: the daily coin gift with its countdown and claim, the stage-locked warning, the
// booster purchase question and the wait for an invited friend. It lays itself out around its
// text, icon and buttons at the start of every show.
//
// Read from "interfaces/InfoDialog.ccbi" (root class "InfoDialog"); a member the file lacks
// stays null (one assertion line) and every use of it is skipped. Pops out over a dark
// backdrop. Engine thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dialogs/DialogBase.h"
#include "engine/base/Geometry.h"
#include "engine/layout/LayoutInterfaces.h"
#include "qv/stagekit/GenericLoader.h"
#include "qv/stagekit/UiWidgetLoader.h"

namespace engine {
class NodeLoaderLibrary;
class Scale9Sprite;
class Sprite;
namespace ui {
class Button;
class Widget;
}  // namespace ui
}  // namespace engine

namespace fortara {

class MultilingualButton;
class MultilingualText;

// The header icon's kind. Values beyond these leave the layout's picture but still show it.
enum class PurchaseType : std::int32_t {
    None = -1,     // no icon
    Failure = 0,   // "failed-icon.png"
    Success = 1,   // "success-icon.png"
    Frame = 2,     // the dialog's frame name
};

class InfoDialog : public DialogBase,
                   public engine::NodeLoaderListener,
                   public engine::MemberVariableAssigner,
                   public engine::SelectorResolver {
public:
    using ButtonCallback = std::function<void(InfoDialog*)>;
    using Loader = qv::GenericLoader<InfoDialog, qv::UiWidgetLoader>;

    static constexpr const char* kClassName = "InfoDialog";
    static constexpr const char* kLayoutFile = "interfaces/InfoDialog.ccbi";
    static constexpr int kSlotCount = 2;

    // layout, in points
    static constexpr float kMinContentWidth = 150.f;         // one button or none
    static constexpr float kTwoButtonContentWidth = 260.f;   // two buttons side by side
    static constexpr float kMaxContentWidth = 320.f;         // longer texts wrap
    static constexpr float kSideMargin = 20.f;               // left and right of the content
    static constexpr float kTopMargin = 25.f;                // above the content or icon
    static constexpr float kContentGap = 10.f;               // between the content and the row
    static constexpr float kIconOverlap = 0.75f;             // content top below the icon centre, in icon heights
    // invite waiting: room for the spinner under the text
    static constexpr float kInviteWaitingExtraHeight = 60.f;

    // daily gift
    static constexpr std::int64_t kDailyGiftSeconds = 86400;  // one day by the server's clock
    static constexpr std::int32_t kDailyGiftCoins = 5;
    static constexpr const char* kDailyGiftTimerKey = "update_time_daily_gift";
    static constexpr const char* kDailyGiftPopupTag = "_daily_gift_";

    // building

    // A dialog read from the layout file; none when the file gives no InfoDialog root.
    static InfoDialog* openNode();
    // A bare dialog (DialogBase set-up only), as the layout loader makes it.
    static InfoDialog* create();
    static Loader* createLoader();
    // A new library with the loaders the file needs besides its root's ("InfoDialog").
    static engine::NodeLoaderLibrary* createLoaderLibrary();

    // presentation
    bool usePopOutTransition() const override { return true; }
    bool fadeBackground() const override { return true; }

    // contents (each returns the dialog, so calls chain)

    InfoDialog* setPurchaseType(PurchaseType type);
    InfoDialog* setPurchaseType(PurchaseType type, const std::string& frameName);
    // The given text as it stands.
    InfoDialog* setContent(const std::string& text);
    // The key's text in the current language, with the arguments in its places.
    InfoDialog* setContentWithKey(const std::string& key);
    InfoDialog* setContentWithKey(const std::string& key, const std::vector<std::string>& arguments);
    // Fills the next of the two slots; a third call is refused (assertion and crash-log line).
    InfoDialog* addButton(const std::string& titleKey, ButtonCallback callback);
    // A button that hides the dialog.
    InfoDialog* addButton(const std::string& titleKey);
    InfoDialog* addOkButton();
    InfoDialog* addCancelButton();
    InfoDialog* setCoinButtonCallback(ButtonCallback callback);
    InfoDialog* setFreeButtonCallback(ButtonCallback callback);

    // prepared contents

    // The daily coin gift: a countdown to a day after the last gift, then the claim. The
    // callback runs when the server confirms the claim.
    InfoDialog* showContentDailyGift(std::int64_t elapsedSeconds, ButtonCallback callback);
    InfoDialog* showContentWarningMap();
    InfoDialog* showContentBuyItem(int index, const std::string& itemId, const std::string& priceText,
                                   const std::string& frameName);
    InfoDialog* showContentInviteWaiting();

    // Lays the dialog out around its content, icon and buttons; runs at the start of every show.
    virtual void updateDialog();

    // handlers

    void onCloseButtonPressed();
    void onCoinClicked();
    void onFreeClicked();
    // The claim button's action: hides, then asks the server for the gift.
    void giveCoinDailyGift();
    // One step of the countdown, every second until the claim opens.
    void updateTimeDailyGift(float delta);

    // engine and dialog hooks

    void onDialogWillShow() override;
    void onEnter() override;
    void onExit() override;

    // layout binding

    void onNodeLoaded(engine::Node* node, engine::NodeLoader* nodeLoader) override;
    bool onAssignCCBMemberVariable(engine::Ref* target, const char* memberVariableName, engine::Node* node) override;
    engine::SEL_MenuHandler onResolveCCBCCMenuItemSelector(engine::Ref* target, const char* selectorName) override;
    engine::SEL_CCControlHandler onResolveCCBCCControlSelector(engine::Ref* target, const char* selectorName) override;

    // for the factory and tests

    int getButtonCount() const { return buttonCount_; }
    PurchaseType getPurchaseType() const { return purchaseType_; }
    const std::string& getItemId() const { return itemId_; }
    std::int64_t getElapsed() const { return elapsed_; }
    engine::Sprite* getPurchaseSprite() const { return purchaseSprite_; }
    engine::Scale9Sprite* getBackgroundSprite() const { return backgroundSprite_; }
    engine::ui::Widget* getButtonRow() const { return widgetButton_; }
    MultilingualText* getContentText() const { return contentText_; }
    MultilingualText* getTitleText() const { return titleText_; }
    // Slot 0 (left) or 1 (right); null for another index or a member the file lacked.
    MultilingualButton* getSlotButton(int index) const;
    engine::ui::Button* getCoinButton() const { return buttonCoin_; }
    engine::ui::Button* getFreeButton() const { return buttonFree_; }
    // The invite-waiting text and spinner, once that content is shown.
    MultilingualText* getWaitingText() const { return waitingText_; }
    engine::Sprite* getWaitingSpinner() const { return waitingSpinner_; }

    std::string getDescription() const override { return kClassName; }

protected:
    InfoDialog() = default;

private:
    // A click on a slot: the sound, then the callback once, and only while the dialog is up.
    void onSlotClicked(int index, const ButtonCallback& callback);
    // The reply to a claim, with the dialog it keeps alive.
    static void onDailyGiftAnswer(InfoDialog* dialog, bool success);
    void applyIconPicture();
    // The content's width when it is not wrapped.
    float naturalContentWidth() const;

    ButtonCallback coinCallback_;
    ButtonCallback freeCallback_;
    ButtonCallback dailyGiftCallback_;
    std::array<bool, kSlotCount> slotUsed_{};
    int buttonCount_ = 0;
    PurchaseType purchaseType_ = PurchaseType::None;
    std::string frameName_;
    std::int64_t elapsed_ = 0;
    std::string itemId_;
    engine::Size extraSize_;

    // bound from the layout file; owned through the node tree
    engine::Sprite* purchaseSprite_ = nullptr;
    engine::Scale9Sprite* backgroundSprite_ = nullptr;
    engine::ui::Widget* widgetButton_ = nullptr;
    MultilingualText* contentText_ = nullptr;
    MultilingualText* titleText_ = nullptr;
    MultilingualButton* leftButton = nullptr;
    MultilingualButton* rightButton = nullptr;
    engine::ui::Button* buttonCoin_ = nullptr;
    engine::ui::Button* buttonFree_ = nullptr;

    // made by the invite-waiting content; owned through the node tree
    MultilingualText* waitingText_ = nullptr;
    engine::Sprite* waitingSpinner_ = nullptr;
};

}  // namespace fortara
