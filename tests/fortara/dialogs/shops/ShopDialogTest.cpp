// The shop from the factory over a plain running scene: its tabs, its packs, its two coin
// checks with the not-enough-coins message, and the coin tab's videos.
#include "dialogs/shops/ShopDialog.h"

#include <ostream>
#include <string>

#include "dialogs/DialogFactory.h"
#include "dialogs/shops/ShopBonusLayer.h"
#include "dialogs/shops/ShopCoinLayer.h"
#include "dialogs/shops/ShopDollarLayer.h"
#include "dialogs/shops/ShopTankLayer.h"
#include "engine/ui/ScrollView.h"
#include "fortara/dialogs/shops/ShopFixture.h"
#include "managers/PopupManager.h"
#include "online/DataManager.h"
#include "online/GameInfo.h"
#include "services/RewardedVideoAdComponent.h"

namespace fortara_test {
namespace {

using fortara::ShopBonusLayer;
using fortara::ShopCoinLayer;
using fortara::ShopDialog;
using fortara::ShopDollarLayer;
using Place = fortara::AdsInterface::AdSpaceId;

// ---- the screen

TEST_F(ShopTest, LoadsWholeOnItsCoinTabAndOnlyItsBackButtonClosesIt) {
    // Opened before the factory call so that anything logged while the dialog loads is caught.
    android::ScopedLogCapture log(false);
    engine::RefPtr<ShopDialog> shop(fortara::DialogFactory::createShopDialog());
    ASSERT_NE(shop.get(), nullptr);
    EXPECT_EQ(linesWith(log.entries(ANDROID_LOG_ERROR), "assertion failed"), 0u);
    EXPECT_EQ(events_, (Calls{"conversion conversion_visit_iap_shop_dialog"}));
    ASSERT_NE(shop->getGroundBtnTop(), nullptr);
    ASSERT_NE(shop->getGroundLeft(), nullptr);
    ASSERT_NE(shop->getContentItems(), nullptr);
    // The content area takes the width that the left ground leaves free, so resizing either the
    // dialog or that ground has to move this value too.
    EXPECT_FLOAT_EQ(shop->getContentItems()->getContentSize().width,
                    shop->getContentSize().width - shop->getGroundLeft()->getContentSize().width);
    EXPECT_EQ(shop->getCurrentTab(), ShopDialog::kTabCoin);
    EXPECT_NE(tab<ShopCoinLayer>(shop.get()), nullptr);
    EXPECT_FALSE(shop->getCancellable());

    shop->show(qv::stagekit::Dialog::TopLevel);
    frames(kShowFrames);
    // Both ways out are tried before the one wait, which is long enough for a hide to finish if
    // either had started it.
    pressBack();
    tapAt({2.f, 2.f});
    frames(kHideFrames + 2);
    EXPECT_TRUE(shop->isActive()) << "neither the back key nor a tap outside closes it";
    engine::Node* back = shop->getChildByName("onButtonBackClicked");
    ASSERT_NE(back, nullptr);
    tapNode(back);
    frames(kHideFrames + 2);
    EXPECT_FALSE(inScene(shop.get()));
    // The count covers the whole test, so the back key and the tap outside must have added
    // nothing; only the tap on the back button did.
    EXPECT_EQ(effects8(), 1u);
}

// Taps the real buttons and compares three things after each: the current tab, the type of the
// content and the highlight of all four buttons.
TEST_F(ShopTest, EachTabButtonSelectsItsContent) {
    auto shop = openShop();
    ASSERT_NE(shop.get(), nullptr);
    struct Row {
        int tag;
        const char* content;  // "" for an empty content area
    };
    // The shop opens on tab 20, so the walk starts elsewhere and comes back to 20 later; a first
    // tap on 20 would not show a change. Tabs 21 and 22 are each visited twice, from different
    // neighbours, to show that content can be built again.
    const Row rows[] = {{21, "ShopDollarLayer"}, {22, "ShopBonusLayer"}, {23, "ShopTankLayer"},
                        {20, "ShopCoinLayer"},   {22, "ShopBonusLayer"}, {21, "ShopDollarLayer"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.tag);
        engine::ui::Button* button = tabButton(shop.get(), row.tag);
        ASSERT_NE(button, nullptr);
        tapNode(button);
        frame();
        EXPECT_EQ(shop->getCurrentTab(), row.tag);
        engine::Node* area = shop->getContentItems();
        // tab<T>() gives null when the content is not a T, so the chain names the first type that
        // fits. "something else" matches no row and so fails with a readable value.
        const std::string shown = area->getChildrenCount() == 0                ? ""
                                  : tab<ShopCoinLayer>(shop.get())             ? "ShopCoinLayer"
                                  : tab<ShopDollarLayer>(shop.get())           ? "ShopDollarLayer"
                                  : tab<ShopBonusLayer>(shop.get())            ? "ShopBonusLayer"
                                  : tab<fortara::ShopTankLayer>(shop.get())    ? "ShopTankLayer"
                                                                               : "something else";
        EXPECT_EQ(shown, row.content);
        // Checking every button, not just the tapped one, also catches a highlight left behind on
        // the previous tab.
        for (int tag = 20; tag <= 23; ++tag) {
            EXPECT_EQ(tabButton(shop.get(), tag)->isHighlighted(), tag == row.tag) << "button " << tag;
        }
    }
}

// Selecting the tab that is already current must leave its content alone, both through
// showTabCoin() and through a tap. A rebuild would lose the player's scroll position.
TEST_F(ShopTest, TheCurrentTabIsNotRebuilt) {
    auto shop = openShop();
    ASSERT_NE(shop.get(), nullptr);
    ShopCoinLayer* coins = tab<ShopCoinLayer>(shop.get());
    ASSERT_NE(coins, nullptr);
    auto* view = dynamic_cast<engine::ui::ScrollView*>(shop->getContentItems()->getChildren().front());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getDirection(), engine::ui::ScrollView::Direction::HORIZONTAL);
    // Moves the view off its starting place, so that a rebuilt view would be told apart by its
    // position.
    view->setInnerContainerPosition(engine::Vec2(-7.f, 0.f));
    // Read back and not assumed to be -7, so the later comparison holds wherever the view settled.
    const engine::Vec2 scrolled = view->getInnerContainerPosition();

    shop->showTabCoin();  // the opener's selection after the load
    tapNode(tabButton(shop.get(), ShopDialog::kTabCoin));
    frame();
    // The same address alone is weak evidence, since a new layer could be given the old one's
    // memory. The scroll position on the next line settles it.
    EXPECT_EQ(tab<ShopCoinLayer>(shop.get()), coins);
    EXPECT_EQ(view->getInnerContainerPosition(), scrolled);
    EXPECT_TRUE(tabButton(shop.get(), ShopDialog::kTabCoin)->isHighlighted());

    // Replaced, its balance listener goes with it: a coin change shows nothing any more.
    shop->showTabDollar();
    // The coin layer has been replaced by now, so `coins` and `view` must not be used from here
    // on.
    EXPECT_NE(tab<ShopDollarLayer>(shop.get()), nullptr);
    setBalance(kCoin, 5);
    frames(kShowFrames);
    EXPECT_EQ(topDialog(), shop.get());
    // The streamed part is evaluated only when the check fails, so front() is never called on an
    // empty list.
    EXPECT_TRUE(events_.empty()) << events_.front();
}

// ---- packs

struct PackRow {
    const char* name;
    // The button's tag, which also selects the pack: 40 and up are dollar packs, 50 and up are
    // bonus packs.
    int tag;
    std::int32_t coins;
    std::int32_t coinsAfter;
    // Balances after the purchase. The test sets all four to zero first, so these are also the
    // amounts the pack gave.
    std::int32_t timers, grenades, helmets, dollars;  // after
    const char* frame;
    const char* text;
    // Compared as a whole list, so the order of the reports counts as well as their text.
    Calls events;
};

void PrintTo(const PackRow& row, std::ostream* out) { *out << row.name; }

class ShopPackTest : public ShopTest, public ::testing::WithParamInterface<PackRow> {};

// Buys one pack through its own button and checks the price, the goods, the message and the
// reports together. The short rows take the same path and expect an unchanged wallet.
TEST_P(ShopPackTest, APackPaysGivesAndReports) {
    const PackRow& row = GetParam();
    const bool dollarTab = row.tag < 50;
    // Pack numbers start at 1 in both groups: tag 43 gives 43 - 39 = 4 and dollar_pack_4_id, tag
    // 51 gives 51 - 49 = 2 and bonus_pack_2_id.
    const std::string pack = dollarTab ? "dollar_pack_" + std::to_string(row.tag - 39) + "_id"
                                       : "bonus_pack_" + std::to_string(row.tag - 49) + "_id";
    setBalance(kCoin, row.coins);
    setBalance(kDollar, 0);
    for (const char* booster : {"bonus_timer_id_key", "bonus_grenade_id_key", "bonus_helmet_id_key"}) {
        setBalance(booster, 0);
    }
    setBalance(pack, 0);
    auto shop = openShop();
    ASSERT_NE(shop.get(), nullptr);
    tapNode(tabButton(shop.get(), dollarTab ? ShopDialog::kTabDollar : ShopDialog::kTabBonus));
    frame();
    // Cleared after the tab has changed, so that only what the purchase reports is left to
    // compare.
    events_.clear();
    engine::Node* layer = shop->getContentItems()->getChildren().front();
    engine::Node* button = layer->getChildByTag(row.tag);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getName(), "onButtonBuyClicked");

    tapNode(button);
    frames(kShowFrames);
    EXPECT_EQ(balance(kCoin), row.coinsAfter);
    // A pack is only a carrier for its goods: once they are handed out its own balance has to be
    // back at zero.
    EXPECT_EQ(balance(pack), 0) << "the pack itself never stays in the wallet";
    EXPECT_EQ(balance(kDollar), row.dollars);
    EXPECT_EQ(balance("bonus_timer_id_key"), row.timers);
    EXPECT_EQ(balance("bonus_grenade_id_key"), row.grenades);
    EXPECT_EQ(balance("bonus_helmet_id_key"), row.helmets);
    const Message message = topMessage();
    ASSERT_NE(message.dialog, nullptr);
    EXPECT_EQ(message.frame, row.frame);
    EXPECT_EQ(message.text, row.text);
    EXPECT_EQ(events_, row.events);
}

// Coins left over show the prices: 30 - 25 = 5 for dollar pack 1, and 201 - 200 = 1 for bonus pack
// 4. That pack gives 20 of each of three boosters, and its message and its report both carry the
// sum, 60. The short rows sit one coin under the price, 399 against 400 and 199 against 200.
INSTANTIATE_TEST_SUITE_P(
    Packs, ShopPackTest,
    ::testing::Values(
        PackRow{"DollarPack1", 40, 30, 5, 0, 0, 0, 50000, "shop-icon-dollar-1.png", "+ 50K",
                {"conversion conversion_buy_done_dollar",
                 "track_iap dialog_shop_dollar iap_buy_done [sink_coin] [] dollar_pack_1_id 25",
                 "track_soft_currency dialog_shop_dollar soft_currency_done [] [source_dollar]  50000"}},
        PackRow{"DollarPack4", 43, 400, 0, 0, 0, 0, 2000000, "shop-icon-dollar-4.png", "+ 2M",
                {"conversion conversion_buy_done_dollar",
                 "track_iap dialog_shop_dollar iap_buy_done [sink_coin] [] dollar_pack_4_id 400",
                 "track_soft_currency dialog_shop_dollar soft_currency_done [] [source_dollar]  2000000"}},
        PackRow{"BoosterPack2", 51, 80, 0, 0, 20, 0, 0, "shop-icon-bonus-1.png", "+ 20",
                {"conversion conversion_buy_done_bonus_huy_diet",
                 "track_item dialog_shop_bonus item_buy_done [sink_coin] [source_bonus] bonus_pack_2_id 20"}},
        PackRow{"BoosterPack4", 53, 201, 1, 20, 20, 20, 0, "shop-icon-bonus-3.png", "+ 60",
                {"conversion conversion_buy_done_bonus_dong_bang", "conversion conversion_buy_done_bonus_bat_tu",
                 "conversion conversion_buy_done_bonus_huy_diet", "conversion conversion_buy_done_bonus_vo_dich",
                 "track_item dialog_shop_bonus item_buy_done [sink_coin] [source_bonus] bonus_pack_4_id 60"}},
        // One coin short: the message, its open event, and nothing taken or given.
        PackRow{"DollarPack4Short", 43, 399, 399, 0, 0, 0, 0, "failed-icon.png",
                "You do not have enough coins.", {"open dialog_shop_coin > dialog_not_enough_coin"}},
        PackRow{"BoosterPack4Short", 53, 199, 199, 0, 0, 0, 0, "failed-icon.png",
                "You do not have enough coins.", {"open dialog_shop_coin > dialog_not_enough_coin"}}),
    [](const ::testing::TestParamInfo<PackRow>& info) { return info.param.name; });

// A pack whose goods would stop at the wallet's top is refused with the failed-purchase message
// before a coin is taken; one that fits exactly is sold.
TEST_F(ShopTest, APackWhoseGoodsCannotFitWholeIsRefusedBeforeAnythingIsTaken) {
    // The largest 32-bit signed value, which is the highest balance the wallet keeps.
    constexpr std::int32_t kTop = 2147483647;
    // Dollar pack 4 gives 2,000,000, so a balance of kTop - 2000000 ends exactly at kTop and is
    // sold, while kTop - 1000 has room for only 1,000 of them. In bonus pack 4, helmets at kTop -
    // 19 can take 19 of 20, and that refuses the timers and grenades too. A full booster that the
    // pack doesn't contain must not matter.
    const struct {
        const char* name;
        int tag;
        const char* good;
        std::int32_t before;
        bool sold;
    } rows[] = {
        {"dollars 1,000 short of room", 43, kDollar, kTop - 1000, false},
        {"dollars with exactly the room", 43, kDollar, kTop - 2000000, true},
        {"a full dollar balance, smallest pack", 40, kDollar, kTop, false},
        {"one booster of three without room", 53, "bonus_helmet_id_key", kTop - 19, false},
        {"the one booster of its pack with room", 51, "bonus_grenade_id_key", kTop - 20, true},
        {"another booster full, not in the pack", 51, "bonus_timer_id_key", kTop, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // More than any pack in these rows costs, so a refusal can only come from missing room.
        setBalance(kCoin, 1000);
        for (const char* good : {kDollar, "bonus_timer_id_key", "bonus_grenade_id_key", "bonus_helmet_id_key"}) {
            setBalance(good, 0);
        }
        // Has to follow the loop, which would otherwise set this balance back to zero.
        setBalance(row.good, row.before);
        auto shop = openShop();
        ASSERT_NE(shop.get(), nullptr);
        tapNode(tabButton(shop.get(), row.tag < 50 ? ShopDialog::kTabDollar : ShopDialog::kTabBonus));
        frame();
        events_.clear();
        engine::Node* button = shop->getContentItems()->getChildren().front()->getChildByTag(row.tag);
        ASSERT_NE(button, nullptr);
        tapNode(button);
        frames(kShowFrames);
        const Message message = topMessage();
        ASSERT_NE(message.dialog, nullptr);
        if (row.sold) {
            // Only that something was paid; the exact prices are checked in ShopPackTest.
            EXPECT_LT(balance(kCoin), 1000);
            EXPECT_EQ(message.frame.find("failed"), std::string::npos);
        } else {
            EXPECT_EQ(balance(kCoin), 1000);
            for (const char* good : {kDollar, "bonus_timer_id_key", "bonus_grenade_id_key", "bonus_helmet_id_key"}) {
                // The std::string makes this a comparison of text, not of pointers. The row's good
                // must keep its earlier balance and the others must still be zero, so a partly
                // delivered pack is caught.
                EXPECT_EQ(balance(good), std::string(good) == row.good ? row.before : 0) << good;
            }
            EXPECT_EQ(message.frame, "failed-icon.png");
            EXPECT_EQ(message.dialog->getContentText()->getKey().value_or(""), "shop_purchase_refused_full_key");
            EXPECT_TRUE(events_.empty()) << events_.front();
        }
        // Checks all eight pack ids, sold or refused, because a pack left in the wallet would be
        // carried into the next row.
        for (int pack = 1; pack <= 4; ++pack) {
            EXPECT_EQ(balance("dollar_pack_" + std::to_string(pack) + "_id"), 0);
            EXPECT_EQ(balance("bonus_pack_" + std::to_string(pack) + "_id"), 0);
        }
        // The message goes first, then the shop beneath it. Each row opens its own shop and reads
        // the topmost message, so one left open could be taken for the next row's.
        message.dialog->hide();
        frames(kHideFrames + 2);
        shop->hide();
        frames(kHideFrames + 2);
    }
}

// ---- the coin checks

TEST_F(ShopTest, APriceIsPaidToTheLastCoinAndAShortOneLeadsToTheCoinTab) {
    auto shop = openShop();
    ASSERT_NE(shop.get(), nullptr);
    // Leaves the coin tab that the shop opens on, so that the later move back to it can be seen.
    shop->showTabDollar();
    setBalance(kCoin, 50);
    // More than a check: when it returns true the price has already been taken. A balance equal to
    // the price is enough.
    EXPECT_TRUE(shop->checkCoinBuyItem(50));
    EXPECT_EQ(balance(kCoin), 0);
    EXPECT_EQ(topDialog(), shop.get()) << "a paid price shows nothing";

    setBalance(kCoin, 49);
    events_.clear();
    EXPECT_FALSE(shop->checkCoinBuyItem(50));
    EXPECT_EQ(balance(kCoin), 49);
    // Compared before any frame runs, so the open event has to be reported within the call itself.
    EXPECT_EQ(events_, (Calls{"open dialog_shop_coin > dialog_not_enough_coin"}));
    frames(kShowFrames);
    const Message message = topMessage();
    ASSERT_NE(message.dialog, nullptr);
    ASSERT_EQ(message.dialog->getContentText()->getKey().value_or(""), "revive_not_enough_coin_key");
    // The shortage alone must not change the tab; that happens only when the message's button is
    // tapped.
    EXPECT_EQ(shop->getCurrentTab(), ShopDialog::kTabDollar);
    ASSERT_NE(message.dialog->getSlotButton(0), nullptr);
    tapNode(message.dialog->getSlotButton(0));
    frames(kHideFrames + 2);
    EXPECT_EQ(shop->getCurrentTab(), ShopDialog::kTabCoin);
    EXPECT_NE(tab<ShopCoinLayer>(shop.get()), nullptr);
    EXPECT_EQ(topDialog(), shop.get());
}

// Covers an item whose balance is already full and an id the wallet doesn't know. Both must return
// false with the coins untouched.
TEST_F(ShopTest, AnItemTheWalletCannotAddCostsNothing) {
    auto shop = openShop();
    ASSERT_NE(shop.get(), nullptr);
    // The wallet keeps balances below 2^31: one more pack cannot arrive.
    setBalance("dollar_pack_1_id", 2147483647);
    // Five more than dollar pack 1 costs, so the refusal can't be put down to a lack of coins.
    setBalance(kCoin, 30);
    EXPECT_FALSE(shop->checkBuyItem("dollar_pack_1_id"));
    EXPECT_EQ(balance(kCoin), 30);
    EXPECT_FALSE(shop->checkBuyItem("no_such_item"));
    EXPECT_EQ(balance(kCoin), 30);
}

// ---- the coin tab

struct VideoRow {
    const char* name;
    bool loaded;
    // Has a meaning only when `loaded` is true; without a video there is nothing to finish.
    bool earned;
    std::int32_t coinsAfter;
    bool message;
    bool noAdsText;
    Calls events;
};

void PrintTo(const VideoRow& row, std::ostream* out) { *out << row.name; }

class ShopVideoTest : public ShopTest, public ::testing::WithParamInterface<VideoRow> {};

// Follows one tap on the lower watch button to its end: the wallet, the reward message, the no-ad
// popup and the reports.
TEST_P(ShopVideoTest, AWatchedVideoPaysFiveCoins) {
    const VideoRow& row = GetParam();
    setBalance(kCoin, 3);
    auto shop = openShop();
    ASSERT_NE(shop.get(), nullptr);
    ShopCoinLayer* coins = tab<ShopCoinLayer>(shop.get());
    ASSERT_NE(coins, nullptr);
    ASSERT_NE(coins->getVideo(), nullptr);
    EXPECT_EQ(coins->getVideo()->getName(), "rewarded_video_ad_component_5");
    EXPECT_EQ(coins->getVideo()->getScreenName(), "dialog_shop_coin");
    // Set before the tap, because the tap is what asks for a video.
    ads_->setVideoLoaded(Place::FreeRewardVideo, row.loaded);
    ASSERT_NE(coins->getButtonWatchAdBottom(), nullptr);
    tapNode(coins->getButtonWatchAdBottom());
    frame();
    // A video is on screen only if one was loaded, and endVideo() is asserted to have found one to
    // end.
    if (row.loaded) {
        ASSERT_TRUE(ads_->endVideo(row.earned));
    }
    frames(kShowFrames);
    EXPECT_EQ(balance(kCoin), row.coinsAfter);
    const Message message = topMessage();
    EXPECT_EQ(message.dialog != nullptr, row.message);
    if (row.message) {
        EXPECT_EQ(message.frame, "coin-2.png");
        EXPECT_EQ(message.text, "+ 5");
    }
    // The popup is looked up by its key, so null means that it was not shown.
    EXPECT_EQ(fortara::PopupManager::getInstance().getPopupText("no_ad") != nullptr, row.noAdsText);
    EXPECT_EQ(events_, row.events);
}

// Starting from 3 coins, an earned video gives 3 + 5 = 8. A video ended early and a missing one
// both leave 3 and report nothing; they differ only in the no-ad text.
INSTANTIATE_TEST_SUITE_P(
    Videos, ShopVideoTest,
    ::testing::Values(
        VideoRow{"Earned", true, true, 8, true, false,
                 {"track_iap dialog_shop_coin iap_buy_done [] [source_coin] video_reward 5",
                  "track_reward dialog_shop_coin reward_claim [] [] reward_coin 5",
                  "conversion conversion_watch_ad_1_times"}},
        VideoRow{"NotEarned", true, false, 3, false, false, {}},
        VideoRow{"NoVideo", false, false, 3, false, true, {}}),
    [](const ::testing::TestParamInfo<VideoRow>& info) { return info.param.name; });

// Campaign is the one mode of the three that shows the buttons; Companion and PvP count as online.
TEST_F(ShopTest, AnOnlineGameHidesBothWatchButtons) {
    auto info = fortara::DataManager::getInstance().getGameInfo();
    ASSERT_NE(info, nullptr);
    for (const fortara::GameMode mode : {fortara::GameMode::Campaign, fortara::GameMode::Companion,
                                         fortara::GameMode::PvP}) {
        SCOPED_TRACE(static_cast<int>(mode));
        info->mode = mode;
        // Built anew for each mode, after the mode is set, because the buttons are checked
        // straight away with no frame in between.
        engine::RefPtr<ShopCoinLayer> coins(ShopCoinLayer::openNode());
        ASSERT_NE(coins.get(), nullptr);
        const bool online = mode != fortara::GameMode::Campaign;
        EXPECT_EQ(coins->getButtonWatchAdTop()->isVisible(), !online);
        EXPECT_EQ(coins->getButtonWatchAdBottom()->isVisible(), !online);
    }
    // The game info comes from a shared manager, so the mode is put back for the tests that
    // follow.
    info->mode = fortara::GameMode::Campaign;
}

}  // namespace
}  // namespace fortara_test
