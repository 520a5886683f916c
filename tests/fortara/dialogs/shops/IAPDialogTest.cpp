// The get-coins dialog over a plain running scene: videos pay 5 coins each with a message over
// the open dialog, the free-pack text follows the language, and a video still on screen when
// the dialog has gone reaches nothing.
#include "dialogs/IAPDialog.h"

#include <string>

#include "fortara/dialogs/shops/ShopFixture.h"
#include "managers/LanguageSwitcher.h"
#include "services/RewardedVideoAdComponent.h"

namespace fortara_test {
namespace {

using fortara::IAPDialog;
using Place = fortara::AdsInterface::AdSpaceId;

class IAPDialogTest : public ShopTest {
protected:
    engine::RefPtr<IAPDialog> open() {
        android::ScopedLogCapture log(false);
        engine::RefPtr<IAPDialog> dialog(IAPDialog::openNode());
        EXPECT_EQ(linesWith(log.entries(ANDROID_LOG_ERROR), "assertion failed"), 0u);
        EXPECT_NE(dialog.get(), nullptr);
        if (dialog) {
            dialog->show(qv::stagekit::Dialog::TopLevel);
            frames(kShowFrames);
            EXPECT_TRUE(dialog->isActive());
        }
        return dialog;
    }
    // One tap on the free button and the video's end.
    void watch(IAPDialog* dialog, bool earned) {
        ads_->setVideoLoaded(Place::FreeRewardVideo, true);
        dialog->onFreeClicked();
        ASSERT_TRUE(ads_->endVideo(earned));
        frames(kShowFrames);
    }
};

TEST_F(IAPDialogTest, EachWatchedVideoPaysFiveCoinsWithAMessageOverTheDialog) {
    setBalance(kCoin, 1);
    setBalance(kDollar, 0);
    auto dialog = open();
    ASSERT_NE(dialog.get(), nullptr);
    ASSERT_NE(dialog->getVideo(), nullptr);
    EXPECT_EQ(dialog->getVideo()->getName(), "rewarded_video_ad_component_5");

    watch(dialog.get(), true);
    watch(dialog.get(), false);
    watch(dialog.get(), true);
    EXPECT_EQ(balance(kCoin), 11);
    const auto shown = messages();
    ASSERT_EQ(shown.size(), 2u) << "one message per reward";
    for (fortara::InfoDialog* message : shown) {
        EXPECT_EQ(message->getContentText()->getString(), "+ 5");
        EXPECT_TRUE(message->getPurchaseSprite()->isFrameDisplayed(
            engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("coin-2.png")));
    }
    EXPECT_TRUE(dialog->isActive()) << "the dialog stays open under them";
    EXPECT_EQ(effects8(), 3u);

    // Dollars are a good of the wallet, not a currency: no message for them.
    fortara::IAPManager::getInstance().giveItemBalance(kDollar, 1000);
    frames(kShowFrames);
    EXPECT_EQ(messages().size(), 2u);
}

TEST_F(IAPDialogTest, TheFreePackTextFollowsTheLanguageWithItsAmount) {
    auto dialog = open();
    ASSERT_NE(dialog.get(), nullptr);
    fortara::MultilingualText* text = dialog->getTextFreePack();
    ASSERT_NE(text, nullptr);
    auto& switcher = fortara::LanguageSwitcher::getInstance();
    EXPECT_EQ(text->getString(), "5 free coins");
    switcher.changeLanguage(fortara::LanguageSwitcher::Spanish);
    EXPECT_EQ(text->getString(), "5 monedas gratis");
    switcher.changeLanguage(fortara::LanguageSwitcher::English);
}

TEST_F(IAPDialogTest, AVideoThatEndsAfterTheDialogHasGonePaysAndShowsNothing) {
    setBalance(kCoin, 0);
    {
        auto dialog = open();
        ASSERT_NE(dialog.get(), nullptr);
        ads_->setVideoLoaded(Place::FreeRewardVideo, true);
        dialog->onFreeClicked();
        ASSERT_EQ(ads_->videosOnScreen(), 1u);
        dialog->hide();
        frames(kHideFrames + 2);
        EXPECT_FALSE(inScene(dialog.get()));
    }
    frames(2);  // the manager's and the pool's last references go
    ASSERT_TRUE(ads_->endVideo(true));
    frames(kShowFrames);
    EXPECT_EQ(balance(kCoin), 0);
    EXPECT_TRUE(messages().empty());
    // A coin change now has no dialog to hear it.
    setBalance(kCoin, 5);
    frames(kShowFrames);
    EXPECT_TRUE(messages().empty());
}

}  // namespace
}  // namespace fortara_test
