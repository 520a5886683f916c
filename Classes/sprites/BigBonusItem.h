// One booster of the stage-start dialog's row: its big picture, the player's stock as a
// counter ("0/3", "1/3" once taken, "0" with none) and gold colours while selected. A tap
// takes one unit of stock into the next stage (a bought-booster record) or puts it back; with
// no stock it asks to buy one for coins or to watch a rewarded video for one.
//
// Read from "interfaces/BigBonusItem.ccbi" (root class "BigBonusItem"); a member the file
// lacks or gives as another kind stays null (one assertion line) and every use of it is
// skipped. The record outlives the item, which goes with its dialog. Engine thread only.
#pragma once

#include <cstdint>
#include <string>

#include "constants/BonusType.h"
#include "engine/layout/LayoutInterfaces.h"
#include "engine/layout/NodeLoader.h"
#include "engine/scene/Node.h"
#include "qv/stagekit/GenericLoader.h"
#include "services/AdsInterface.h"
#include "services/RewardedVideoAdComponent.h"

namespace engine {
class Sprite;
namespace ui {
class Button;
class Text;
}  // namespace ui
}  // namespace engine

namespace fortara {

class InfoDialog;

class BigBonusItem : public engine::Node,
                     public engine::MemberVariableAssigner,
                     public engine::SelectorResolver,
                     public engine::NodeLoaderListener {
public:
    using Loader = qv::GenericLoader<BigBonusItem, engine::NodeLoader>;

    static constexpr const char* kClassName = "BigBonusItem";
    static constexpr const char* kLayoutFile = "interfaces/BigBonusItem.ccbi";
    // The big picture of a booster is its battlefield picture's name after this.
    static constexpr const char* kIconPrefix = "big-";

    // The free booster's video: its own place, shown whenever one is ready.
    static constexpr AdsInterface::AdSpaceId kAdPlace = AdsInterface::AdSpaceId::FreeRewardVideo;
    static constexpr RewardedVideoAdComponent::AdMode kAdMode = RewardedVideoAdComponent::AdMode::Anytime;
    static constexpr const char* kScreenName = "dialog_stage_start";

    // The layout file's item; none when its root is of another class.
    static BigBonusItem* node();
    static BigBonusItem* create();

    // Whether a record of the kind waits for the in-game picker (grenade, helmet, shovel, timer,
    // small) rather than acting when the stage starts.
    static bool keepsForPicker(BonusType type);

    virtual BonusType getType() const { return type_; }
    virtual std::int32_t getIndexConfig() const { return indexConfig_; }
    virtual std::int32_t getLevelMap() const { return levelMap_; }
    // The dialog's stage when the row was built; for the analytics only.
    virtual void setLevelMap(std::int32_t stage) { levelMap_ = stage; }

    void setType(BonusType type) { type_ = type; }
    void setPrice(std::int32_t price) { price_ = price; }
    // The stock shown; redraws the counter.
    void setTotalItem(std::int32_t total);
    void setItemId(const std::string& itemId) { itemId_ = itemId; }
    void setIndexConfig(std::int32_t index) { indexConfig_ = index; }

    // The counter from total and selected.
    void updateTextTotal();
    // The big picture of the booster; when the item enters the scene.
    void setupItem();
    // Select from stock, put back, or with no stock the buy question.
    void onBuyClicked();
    // The buy question: coins or a video for one unit.
    void showQuestionBuyDialog();
    // The colours of the selected state, then the counter.
    void confirmPurchase();

    // engine and layout hooks

    void onEnter() override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* nodeLoader) override;
    bool onAssignCCBMemberVariable(engine::Ref* target, const char* memberVariableName, engine::Node* node) override;
    engine::SEL_MenuHandler onResolveCCBCCMenuItemSelector(engine::Ref* target, const char* selectorName) override;
    engine::SEL_CCControlHandler onResolveCCBCCControlSelector(engine::Ref* target, const char* selectorName) override;

    // for tests and the dialog

    bool isSelected() const { return selected_; }
    std::int32_t getTotalItem() const { return total_; }
    std::int32_t getPrice() const { return price_; }
    const std::string& getItemId() const { return itemId_; }
    engine::Sprite* getIcon() const { return icon_; }
    engine::Sprite* getBackGroundText() const { return backGroundText_; }
    engine::ui::Button* getBuyButton() const { return buyBtn_; }
    engine::ui::Text* getTextTotal() const { return textTotal_; }
    RewardedVideoAdComponent* getRewardedVideo() const { return rewardedVideo_; }


protected:
    BigBonusItem() = default;

private:
    // Selected, colours and counter, the record appended.
    void select();
    void onCoinChosen(InfoDialog* question);
    void onFreeChosen(InfoDialog* question);
    void onVideoResult(bool earned);

    BonusType type_ = BonusType::Grenade;
    std::int32_t indexConfig_ = 0;
    std::int32_t levelMap_ = 0;

    // bound from the layout file; owned through the node tree
    engine::Sprite* icon_ = nullptr;
    engine::Sprite* backGroundText_ = nullptr;
    engine::ui::Button* buyBtn_ = nullptr;
    engine::ui::Text* textTotal_ = nullptr;

    std::int32_t price_ = 0;
    std::int32_t total_ = 0;
    bool selected_ = false;
    std::string itemId_;
    // Attached to the item when the layout has been read; owned by the item.
    RewardedVideoAdComponent* rewardedVideo_ = nullptr;
};

}  // namespace fortara
