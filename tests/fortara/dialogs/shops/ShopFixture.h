// The shop and the get-coins dialog over a plain running scene: the build's dialog, button,
// loading, shop and tank sheets, the layout files (the bare get-coins file found through the
// "interfaces" search path), English strings, the wallet in the test's folder, a scripted ads
// back-end, and an analytics recorder that writes each event as one line:
//   "open FROM > TO", "conversion NAME", or "ACTION CATEGORY RESULT [SINK] [SOURCE] NAME VALUE".
#pragma once

#include <string>
#include <vector>

#include "dialogs/DialogFactory.h"
#include "dialogs/InfoDialog.h"
#include "dialogs/shops/ShopDialog.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollView.h"
#include "sprites/MultilingualButton.h"
#include "engine/scene/SpriteFrameCache.h"
#include "fixtures/ads/ScriptedAds.h"
#include "fortara/dialogs/DialogFixture.h"
#include "iap/IAPManager.h"
#include "qv/stagekit/DialogManager.h"
#include "sprites/MultilingualText.h"

namespace fortara_test {

class ShopEvents : public fortara::AnalyticsInterface {
public:
    explicit ShopEvents(Calls& events) : events_(events) {}
    void trackScreen(const std::string&) const override {}
    void trackEvent(const std::string&, const std::string&, const std::string&, float) const override {}
    void trackEvent(const fortara::Bundle& b) override {
        using Key = fortara::config::analytics::defaultvalue::KEYS;
        const std::string action = b.getDataByKey(Key::Action);
        if (action == "track_open") {
            events_.push_back("open " + b.getDataByKey(Key::Category) + " > " + b.getDataByKey(Key::Label));
            return;
        }
        if (action == "track_watch" || action == "track_click") {
            return;  // the video component's and the buttons' own reports
        }
        const std::string name =
            b.getDataByKey(Key::IapName) + b.getDataByKey(Key::RewardName) + b.getDataByKey(Key::ItemName);
        events_.push_back(action + " " + b.getDataByKey(Key::Category) + " " + b.getDataByKey(Key::Result) + " [" +
                          b.getDataByKey(Key::SinkType) + "] [" + b.getDataByKey(Key::SourceType) + "] " + name +
                          " " + std::to_string(static_cast<int>(b.getValue())));
    }
    void trackGameStart(const std::string&, const std::string&) const override {}
    void trackGameEnd(const std::string&, const std::string&, std::int32_t) const override {}
    void trackConversion(const std::string& name) const override { events_.push_back("conversion " + name); }
    void setUserProperty(const std::string&, const std::string&) const override {}

private:
    Calls& events_;
};

class ShopTest : public DialogTest {
protected:
    static constexpr const char* kCoin = "coin_currency_item_id_key";
    static constexpr const char* kDollar = "dollar_currency_item_id_key";
    static constexpr int kShowFrames = 18;
    static constexpr int kHideFrames = 12;

    std::vector<std::string> sheets() const override {
        return {"button-sheet", "dialog-sheet", "loading-sheet", "shop-sheet", "tank-0-sheet", "tank-1-sheet"};
    }

    void SetUp() override {
        DialogTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        engine::FileUtils::getInstance()->setSearchPaths({"interfaces", "fonts", "configs"});
        auto ads = std::make_unique<ScriptedAds>();
        ads_ = ads.get();
        fortara::ServiceLocator::registerAds(std::move(ads));
        fortara::ServiceLocator::deregisterAnalytics();
        fortara::ServiceLocator::registerAnalytics(std::make_unique<ShopEvents>(events_));
        fortara::IAPManager::getInstance().initialize();
    }
    void TearDown() override {
        fortara::ServiceLocator::deregisterAds();
        DialogTest::TearDown();
    }

    static void setBalance(const std::string& item, std::int32_t amount) {
        fortara::IAPManager& wallet = fortara::IAPManager::getInstance();
        wallet.takeItemBalance(item, wallet.getItemBalance(item));
        wallet.giveItemBalance(item, amount);
    }
    static std::int32_t balance(const std::string& item) {
        return fortara::IAPManager::getInstance().getItemBalance(item);
    }
    static qv::stagekit::Dialog* topDialog() {
        auto manager = qv::stagekit::LegacyDialogManager::getInstance();
        return manager ? manager->getTopDialog() : nullptr;
    }
    static bool inScene(const qv::stagekit::Dialog* dialog) {
        return dialog->getContainer() && dialog->getContainer()->getParent();
    }

    // The shop from the factory, shown at top level, with what the test set up until then
    // forgotten from the event list.
    engine::RefPtr<fortara::ShopDialog> openShop() {
        engine::RefPtr<fortara::ShopDialog> shop(fortara::DialogFactory::createShopDialog());
        EXPECT_NE(shop.get(), nullptr);
        if (shop) {
            shop->show(qv::stagekit::Dialog::TopLevel);
            frames(kShowFrames);
            EXPECT_TRUE(shop->isActive());
        }
        events_.clear();
        return shop;
    }

    // The current tab's layer: the content area's child, or what its scroll view holds.
    template <class T>
    static T* tab(fortara::ShopDialog* shop) {
        engine::Node* area = shop->getContentItems();
        if (!area || area->getChildrenCount() != 1) {
            return nullptr;
        }
        engine::Node* child = area->getChildren().front();
        if (auto* view = dynamic_cast<engine::ui::ScrollView*>(child)) {
            const auto& inner = view->getInnerContainer()->getChildren();
            return inner.size() == 1 ? dynamic_cast<T*>(inner.front()) : nullptr;
        }
        return dynamic_cast<T*>(child);
    }
    static engine::ui::Button* tabButton(fortara::ShopDialog* shop, int tag) {
        return dynamic_cast<engine::ui::Button*>(shop->getGroundBtnTop()->getChildByTag(tag));
    }

    // The top dialog as a message dialog, with its header icon's frame name and its text.
    struct Message {
        fortara::InfoDialog* dialog = nullptr;
        std::string frame;
        std::string text;
    };
    static Message topMessage() {
        Message message;
        message.dialog = dynamic_cast<fortara::InfoDialog*>(topDialog());
        if (!message.dialog) {
            return message;
        }
        if (engine::Sprite* icon = message.dialog->getPurchaseSprite()) {
            for (const char* name : {"coin-2.png", "failed-icon.png", "shop-icon-dollar-1.png",
                                     "shop-icon-dollar-4.png", "shop-icon-bonus-1.png", "shop-icon-bonus-3.png"}) {
                if (icon->isFrameDisplayed(engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name))) {
                    message.frame = name;
                }
            }
        }
        if (fortara::MultilingualText* text = message.dialog->getContentText()) {
            message.text = text->getString();
        }
        return message;
    }
    // Every message dialog in the running scene.
    static void collect(engine::Node* node, std::vector<fortara::InfoDialog*>& found) {
        if (auto* message = dynamic_cast<fortara::InfoDialog*>(node)) {
            found.push_back(message);
        }
        for (engine::Node* child : node->getChildren()) {
            collect(child, found);
        }
    }
    std::vector<fortara::InfoDialog*> messages() const {
        std::vector<fortara::InfoDialog*> found;
        collect(engine::Director::getInstance()->getRunningScene(), found);
        return found;
    }
    void closeTop() {
        if (qv::stagekit::Dialog* dialog = topDialog()) {
            dialog->hide();
            frames(kHideFrames + 2);
        }
    }

    ScriptedAds* ads_ = nullptr;
};

}  // namespace fortara_test
