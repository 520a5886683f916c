// The profile and the promotion as the factory builds them, over saved data and the wallet in
// the test's folder, on the manual clock (with a zone offset where it matters), with a seam
// social session and a loopback server answering for the picture host: what each shows by rank
// and stars, the daily reward by the calendar, the promotion's claim, the avatar, the
// collection button and the back key.
#include <android/log/LogCapture.h>
#include <fortara/BuildSettings.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "dialogs/DialogFactory.h"
#include "dialogs/InfoDialog.h"
#include "dialogs/RankUpDialog.h"
#include "dialogs/TankCollectionDialog.h"
#include "dialogs/UserInfoDialog.h"
#include "engine/network/HttpClient.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "fixtures/network/LoopbackHttpServer.h"
#include "fixtures/screens/PictureHost.h"
#include "fortara/dialogs/DialogFixture.h"
#include "iap/IAPManager.h"
#include "managers/DownloadImage.h"
#include "managers/FacebookManager.h"
#include "managers/Preferences.h"
#include "online/DataManager.h"
#include "online/UserInfo.h"
#include "qv/stagekit/DialogManager.h"
#include "sprites/MultilingualButton.h"
#include "sprites/MultilingualText.h"

namespace fortara_test {
namespace {

using namespace std::chrono_literals;
using fortara::DialogFactory;
using fortara::RankUpDialog;
using fortara::UserInfoDialog;
namespace saved = fortara::saved;

constexpr std::size_t Top = qv::stagekit::Dialog::TopLevel;
constexpr const char* kDollar = "dollar_currency_item_id_key";
constexpr const char* kCoin = "coin_currency_item_id_key";
// 2026-03-05 00:00:00 UTC, a Thursday.
constexpr std::int64_t kMarch5 = 1'772'668'800;
constexpr std::int64_t kDay = 86'400;
constexpr const char* kUserId = "1234";

class RankDialogsTest : public DialogTest {
protected:
    // shows() looks its frames up by name in the shared frame cache, so every picture named in the
    // tables below has to come from one of these sheets.
    std::vector<std::string> sheets() const override {
        return {"button-sheet", "dialog-sheet", "loading-sheet", "ui-sheet", "rank-sheet", "tank-0-sheet",
                "tank-1-sheet"};
    }

    void SetUp() override {
        DialogTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so it has to be
        // checked here before anything it prepares is used.
        if (HasFatalFailure()) {
            return;
        }
        fortara::IAPManager& wallet = fortara::IAPManager::getInstance();
        wallet.initialize();
        // Taking each item's own balance out leaves both at zero whatever the wallet started with.
        // The test of the edited top rank relies on this when it expects exactly 0 coins.
        for (const char* item : {kDollar, kCoin}) {
            wallet.takeItemBalance(item, wallet.getItemBalance(item));
        }
        // Logged out is the starting state, so a profile asks for a picture only in the tests that
        // call loggedIn(true) and serve one.
        loggedIn(false);
        fortara::FacebookManager::getInstance().initialize();
        fortara::DataManager::getInstance().getMyInfo()->id = kUserId;
        // Noon on the 5th is well away from midnight, so a test that does not set the time itself
        // cannot cross into another day.
        at(kMarch5 + 12 * 3600);
    }
    void TearDown() override {
        host_.reset();
        // The download manager, the texture cache and the user info outlive the test, so its
        // callback, its textures and its user id are removed here and the next test starts without
        // them.
        fortara::DownloadImage::getInstance().setCallback(pictureUrl(), {});
        director_->getTextureCache()->removeAllTextures();
        fortara::DataManager::getInstance().getMyInfo()->id.clear();
        clock_.setZoneOffsetSeconds(0);
        DialogTest::TearDown();
    }

    static void loggedIn(bool in) { javaSide().answer("Facebook_isLoggedIn", in ? "true" : "false"); }
    // Tests count in whole seconds and the clock takes microseconds, hence the factor of a
    // million.
    void at(std::int64_t epochSeconds) { clock_.setWallClockMicros(epochSeconds * 1'000'000); }

    // The achievement table with these counts in rows 0 (tanks), 1 (stages) and 3 (stars).
    static void progress(std::int64_t stars, std::int64_t tanks = 0, std::int64_t stages = 0) {
        // The edit starts from the stored table, so the other rows and the other fields of these
        // three keep their values. Tanks and stages default to 0, which means that a call with
        // stars alone also resets those two counts.
        nlohmann::json table = fortara::Preferences::getInstance().getDataAchievements();
        table[0]["ProcessPresent"] = tanks;
        table[1]["ProcessPresent"] = stages;
        table[3]["ProcessPresent"] = stars;
        qv::set<saved::Achievements>(table.dump());
    }

    static std::int32_t balance(const char* item) { return fortara::IAPManager::getInstance().getItemBalance(item); }
    static std::string pictureUrl() { return PictureHost::urlOf(kUserId); }
    // A null sprite gives false, so a member that was not bound fails the expectation instead of
    // crashing the test.
    static bool shows(engine::Sprite* sprite, const std::string& frame) {
        return sprite && sprite->isFrameDisplayed(engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame));
    }
    // A dialog counts as in the scene while its container hangs under a parent. The tests hold
    // their own reference, so the object can still be asked after the hide has taken it out.
    static bool inScene(const qv::stagekit::Dialog* dialog) {
        return dialog->getContainer() && dialog->getContainer()->getParent();
    }
    // Null stands both for no manager and for no open dialog, so tests compare with nullptr to say
    // that everything has closed.
    static qv::stagekit::Dialog* topDialog() {
        const auto manager = qv::stagekit::LegacyDialogManager::getInstance();
        return manager ? manager->getTopDialog() : nullptr;
    }
    // A missing text or a missing key reads as "none", which matches no rank key and shows up
    // plainly in the failure message.
    static std::string key(fortara::MultilingualText* text) {
        return text && text->getKey() ? *text->getKey() : std::string("none");
    }

    // Takes a reference before the dialog is shown, so the caller can go on reading it after a
    // hide. Half a second of steps lets the show run before anything is tapped. A null dialog
    // passes through untouched, and the caller's ASSERT_NE reports it.
    template <class T>
    engine::RefPtr<T> shown(T* dialog) {
        engine::RefPtr<T> held(dialog);
        if (dialog) {
            dialog->show(Top);
            step(0.5f);
        }
        return held;
    }
    engine::RefPtr<UserInfoDialog> openProfile() { return shown(DialogFactory::createUserInfoDialog()); }
    engine::RefPtr<RankUpDialog> openPromotion() { return shown(DialogFactory::createRankUpDialog()); }

    // The picture host answered by a loopback server of the test's own.
    void servePictures(engine::testing::LoopbackHttpServer::Reply reply) {
        host_.reset();  // the old host lets go of the picture address first
        host_ = std::make_unique<PictureHost>();
        host_->serve(kUserId, reply);
    }
    // Until the download's answer has reached the engine thread and its callback.
    void settleDownload() {
        waitForTransfers();
        frames(3);
    }

    // The picture host answering a 64 x 48 picture with that status, held until the gate opens
    // when asked.
    void servePicture(int status, bool held = false) {
        // Any status but 200 comes with a short text that is no picture, so nothing in a failed
        // answer could be shown as an avatar.
        engine::testing::LoopbackHttpServer::Reply reply(status, status == 200 ? pngPicture(64, 48) : "gone");
        if (held) {
            reply.held();
        }
        servePictures(reply);
    }

    // Empty in tests that serve no picture. It is a member so that the server goes on answering
    // after servePictures() has returned.
    std::unique_ptr<PictureHost> host_;
};

// ---- the profile's content

TEST_F(RankDialogsTest, TheProfileShowsRankProgressAndTotalsOnceLoadedWithEveryMemberBound) {
    // Each row saves a rank and a star count, opens a new profile and compares all that it shows.
    // The rank is held to 0 through 15 for the picture, the name and the reward, while the star
    // total is shown as saved.
    struct Row {
        const char* what;
        std::int64_t savedRank;
        std::int64_t stars;
        const char* picture;
        const char* nameKey;
        const char* reward;
        const char* progress;
        float barWidth;
    };
    // Progress is the stars above the rank's threshold over the size of the step, and the bar is
    // 90 wide when full. At rank 4 with 125 stars the text is 35/70, so the threshold is 90 and
    // the bar is 35 / 70 * 90 = 45. The bar is held to 0 through 90 but the text is not: 30/25
    // still gives 90, and -60/270 gives 0.
    const Row rows[] = {
        {"a first run", 0, 0, "rank-private.png", "rank_user_0", "1K", "0/5", 0.f},
        {"30 of 25 beyond the next step", 2, 50, "rank-corporal.png", "rank_user_2", "1K", "30/25", 90.f},
        {"half way", 4, 125, "rank-master-sergeant.png", "rank_user_4", "1K", "35/70", 45.f},
        {"the top rank", 15, 3490, "rank-general-of-the-army.png", "rank_user_15", "40K", "70/700", 9.f},
        {"an edited rank above 15", 99, 3420, "rank-general-of-the-army.png", "rank_user_15", "40K", "0/700", 0.f},
        {"an edited rank below 0", -3, 2, "rank-private.png", "rank_user_0", "1K", "2/5", 36.f},
        {"stars below the rank's threshold", 9, 700, "rank-lieutenant-colonel.png", "rank_user_9", "8K", "-60/270",
         0.f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        qv::set<saved::MilitaryRank>(row.savedRank);
        progress(row.stars, 17, 6);
        // The capture has to be in place before the profile is built, because a failed member
        // binding is logged as an error at that moment.
        android::ScopedLogCapture log(false);
        engine::RefPtr<UserInfoDialog> profile = openProfile();
        ASSERT_NE(profile.get(), nullptr);
        EXPECT_EQ(linesWith(log.entries(ANDROID_LOG_ERROR), "assertion failed"), 0u);
        // The getters return different pointer types, so each is cast to const void* to fit one
        // list. Going through all of them names every missing member in one run, but a null one is
        // dereferenced further down.
        for (const void* member :
             {static_cast<const void*>(profile->getTextEnemy()), static_cast<const void*>(profile->getTextStar()),
              static_cast<const void*>(profile->getTextStage()), static_cast<const void*>(profile->getSprRank()),
              static_cast<const void*>(profile->getTextRank()), static_cast<const void*>(profile->getTextRewardDollar()),
              static_cast<const void*>(profile->getBtnClaim()), static_cast<const void*>(profile->getTextProcess()),
              static_cast<const void*>(profile->getSprProcess()), static_cast<const void*>(profile->getSprAvatar())}) {
            EXPECT_NE(member, nullptr);
        }
        EXPECT_EQ(profile->getTextEnemy()->getString(), "17");
        EXPECT_EQ(profile->getTextStage()->getString(), "6");
        EXPECT_EQ(profile->getTextStar()->getString(), std::to_string(row.stars));
        EXPECT_TRUE(shows(profile->getSprRank(), row.picture));
        EXPECT_EQ(key(profile->getTextRank()), row.nameKey);
        EXPECT_EQ(profile->getTextRewardDollar()->getString(), row.reward);
        EXPECT_EQ(profile->getTextProcess()->getString(), row.progress);
        EXPECT_FLOAT_EQ(profile->getSprProcess()->getContentSize().width, row.barWidth);
        // Only the width follows the progress. The height has to stay the same even in the rows
        // where the width is 0.
        EXPECT_FLOAT_EQ(profile->getSprProcess()->getContentSize().height, 3.8f);
        EXPECT_TRUE(profile->getCancellable());
        profile->hide();
        // The hide has to finish before the next row opens its own profile, or two would be on
        // screen together.
        step(0.5f);
    }
}

// ---- the daily reward

TEST_F(RankDialogsTest, TheDailyRewardFollowsTheDayOfTheMonth) {
    // The steps share one saved day and build on each other, so their order matters.
    qv::set<saved::MilitaryRank>(4);  // 1460 dollars a day
    struct Step {
        const char* what;
        std::int64_t when;
        bool available;
        bool claim;
        std::int32_t paid;
    };
    // The saved value is a day number without its month. The claim on 5 March stores 5, so 31 days
    // later, on 5 April, the reward is not available, and on the 6th it is again.
    const Step steps[] = {
        {"a fresh install, on the 5th", kMarch5 + 9 * 3600, true, true, 1460},
        {"later on the 5th", kMarch5 + 20 * 3600, false, true, 0},
        {"the 5th of the next month", kMarch5 + 31 * kDay, false, false, 0},
        {"the 6th of that month", kMarch5 + 32 * kDay, true, true, 1460},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        at(step.when);
        EXPECT_EQ(UserInfoDialog::isDailyRankRewardAvailable(), step.available);
        engine::RefPtr<UserInfoDialog> profile = openProfile();
        ASSERT_NE(profile.get(), nullptr);
        EXPECT_EQ(profile->getBtnClaim()->isEnabled(), step.available);
        // The balance is read and the events are cleared after the profile has opened, so only
        // what the claim itself does is measured.
        const std::int32_t before = balance(kDollar);
        events_.clear();
        if (step.claim) {
            // The handler is called directly, not through a tap, so that it also runs while the
            // button is disabled. Later on the 5th it has to refuse by itself: no dollars, no
            // events, no message.
            profile->onBtnClaimClicked();
            // The loop variable hides the fixture's step(), so the call needs this->.
            this->step(0.5f);
        }
        EXPECT_EQ(balance(kDollar), before + step.paid);
        EXPECT_FALSE(profile->getBtnClaim()->isEnabled());
        if (step.paid > 0) {
            EXPECT_EQ(qv::get<saved::RankRewardDay>(), engine::Clock::get().localDate().day);
            // The events carry the exact 1460 while the message shortens it to +1K. The list is
            // compared whole, so an extra event or another order fails too.
            EXPECT_EQ(events_, (Calls{"track_soft_currency dialog_user_info soft_currency_done [] [source_dollar]  1460",
                                      "track_reward dialog_user_info reward_claim [] [] reward_dollar 1460"}));
            // The message opens above the profile, so it is the top dialog and has to be hidden
            // first. The profile below is hidden at the end of the step.
            auto* message = dynamic_cast<fortara::InfoDialog*>(topDialog());
            ASSERT_NE(message, nullptr);
            EXPECT_EQ(message->getContentText()->getString(), "+1K");
            EXPECT_TRUE(inScene(profile.get())) << "the profile stays open";
            message->hide();
            this->step(0.5f);
        } else {
            EXPECT_TRUE(events_.empty());
            EXPECT_EQ(topDialog(), profile.get());
        }
        // This holds after every step: either the claim has just stored today's number, or it was
        // already stored.
        EXPECT_FALSE(UserInfoDialog::isDailyRankRewardAvailable());
        profile->hide();
        this->step(0.5f);
    }
}

// The button's state is fixed when the profile opens, but the claim reads the clock again when it
// is tapped. With 4 saved, the tap after midnight pays and stores 6. With 6 saved, the button is
// enabled on the 5th, yet the tap finds the 6th already taken and pays nothing.
TEST_F(RankDialogsTest, AClaimAcrossMidnightStoresTheDayOfTheClaim) {
    struct Row {
        const char* what;
        std::int64_t savedDay;
        std::int32_t paid;
    };
    const Row rows[] = {
        {"claimed a day before", 4, 1000},
        // claimed on the 6th of last month: the button was enabled on the 5th, but the 6th has it
        {"claimed last month on the new day", 6, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Set for each row because the row before has left 6 behind.
        qv::set<saved::RankRewardDay>(row.savedDay);
        at(kMarch5 + kDay - 10);  // 23:59:50 on the 5th
        engine::RefPtr<UserInfoDialog> profile = openProfile();
        ASSERT_NE(profile.get(), nullptr);
        ASSERT_TRUE(profile->getBtnClaim()->isEnabled());
        at(kMarch5 + kDay + 10);  // 00:00:10 on the 6th
        const std::int32_t before = balance(kDollar);
        // A real tap works here because the button was enabled on the 5th and nothing refreshes it
        // at midnight.
        tapNode(profile->getBtnClaim());
        step(0.5f);
        EXPECT_EQ(balance(kDollar), before + row.paid);
        EXPECT_EQ(qv::get<saved::RankRewardDay>(), 6);
        // The button goes off even in the row that pays nothing, so the refused claim cannot be
        // tapped again.
        EXPECT_FALSE(profile->getBtnClaim()->isEnabled());
        EXPECT_FALSE(UserInfoDialog::isDailyRankRewardAvailable()) << "not again on the 6th";
        // The first row leaves the message above the profile and the second only the profile, so
        // dialogs are hidden from the top until none is left. Each hide needs its steps before the
        // next dialog is on top.
        while (topDialog()) {
            topDialog()->hide();
            step(0.5f);
        }
    }
}

// The moment stays at 22:00 UTC and only the zone offset moves. Any day number other than the
// saved 5 makes the reward available, an earlier one too: at minus 23 hours the local day is the
// 4th.
TEST_F(RankDialogsTest, TheBadgeReadsTheLocalDayAcrossTheZoneOffset) {
    qv::set<saved::RankRewardDay>(5);
    at(kMarch5 + 22 * 3600);  // 22:00 UTC on the 5th
    const struct {
        int offsetSeconds;
        bool available;
    } rows[] = {
        {0, false},             // the 5th
        {3 * 3600, true},       // 01:00 on the 6th
        {2 * 3600 - 1, false},  // 23:59:59 on the 5th
        {-23 * 3600, true},     // 23:00 on the 4th
    };
    for (const auto& row : rows) {
        clock_.setZoneOffsetSeconds(row.offsetSeconds);
        EXPECT_EQ(UserInfoDialog::isDailyRankRewardAvailable(), row.available) << row.offsetSeconds;
    }
}

// ---- the promotion

TEST_F(RankDialogsTest, APromotionShowsBothRanksAndItsClaimPaysOnceAndHides) {
    struct Row {
        int rank;
        const char* oldPicture;
        const char* newPicture;
        const char* oldReward;
        const char* newReward;
        std::int32_t coins;
        bool conversion;
    };
    // The conversion event carries the new rank, so rank 4 sends the one ending in 5. Of these
    // rows only the new ranks 2, 5 and 10 send it, and 1 and 15 do not.
    const Row rows[] = {
        {0, "rank-private.png", "rank-private-first-class.png", "1K", "1K", 6, false},
        {1, "rank-private-first-class.png", "rank-corporal.png", "1K", "1K", 8, true},
        {4, "rank-master-sergeant.png", "rank-2nd-lieutenant.png", "1K", "2K", 18, true},
        {9, "rank-lieutenant-colonel.png", "rank-colonel.png", "8K", "10K", 60, true},
        {14, "rank-general.png", "rank-general-of-the-army.png", "32K", "40K", 150, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.rank);
        qv::set<saved::MilitaryRank>(row.rank);
        android::ScopedLogCapture log(false);
        engine::RefPtr<RankUpDialog> promotion = openPromotion();
        ASSERT_NE(promotion.get(), nullptr);
        EXPECT_EQ(linesWith(log.entries(ANDROID_LOG_ERROR), "assertion failed"), 0u);
        // Unlike the profile, the promotion cannot be dismissed, so the claim is the way out.
        EXPECT_FALSE(promotion->getCancellable());
        EXPECT_TRUE(shows(promotion->getSprRankOld(), row.oldPicture));
        EXPECT_TRUE(shows(promotion->getSprRankNew(), row.newPicture));
        EXPECT_EQ(key(promotion->getTextRankOld()), "rank_user_" + std::to_string(row.rank));
        EXPECT_EQ(key(promotion->getTextRankNew()), "rank_user_" + std::to_string(row.rank + 1));
        EXPECT_EQ(promotion->getTextRewardRankOld()->getString(), row.oldReward);
        EXPECT_EQ(promotion->getTextRewardRankNew()->getString(), row.newReward);
        EXPECT_EQ(promotion->getTextRewardCoin()->getString(), std::to_string(row.coins));

        const std::int32_t before = balance(kCoin);
        events_.clear();
        // The button has no getter, so it is found by its node name, which is the name of its
        // handler.
        engine::Node* claim = promotion->getChildByName("onBtnClaimClicked");
        ASSERT_NE(claim, nullptr);
        tapNode(claim);
        tapNode(claim);  // the second tap of the same frame
        // Checked before any frame has run, so the rank and the coins have to be saved in the tap
        // itself. A second payment would show as a rank two higher, double coins and repeated
        // events.
        EXPECT_EQ(qv::get<saved::MilitaryRank>(), row.rank + 1);
        EXPECT_EQ(balance(kCoin), before + row.coins);
        // The order is part of the check: the conversion if there is one, then the coins, then the
        // reward.
        Calls expected;
        if (row.conversion) {
            expected.push_back("conversion conversion_profile_level_up_" + std::to_string(row.rank + 1));
        }
        const std::string coins = std::to_string(row.coins);
        expected.push_back("track_iap dialog_rankup iap_buy_done [] [source_coin] rankup_reward " + coins);
        expected.push_back("track_reward dialog_rankup reward_claim [] [] reward_coin " + coins);
        EXPECT_EQ(events_, expected);
        step(0.5f);
        // The promotion has gone while its message is up, the reverse of the daily reward, where
        // the profile stays below.
        EXPECT_FALSE(inScene(promotion.get()));
        auto* message = dynamic_cast<fortara::InfoDialog*>(topDialog());
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->getContentText()->getString(), "+" + coins);
        message->hide();
        step(0.5f);
    }
}

// Rank 40 is shown as the top rank on both sides, as there is none above it. The claim only closes
// the dialog: the saved 40 is neither raised nor brought down to 15, and no coins or events
// follow.
TEST_F(RankDialogsTest, AnEditedTopRankHasNoPromotionToPay) {
    qv::set<saved::MilitaryRank>(40);
    engine::RefPtr<RankUpDialog> promotion = openPromotion();
    ASSERT_NE(promotion.get(), nullptr);
    EXPECT_TRUE(shows(promotion->getSprRankOld(), "rank-general-of-the-army.png"));
    EXPECT_TRUE(shows(promotion->getSprRankNew(), "rank-general-of-the-army.png"));
    events_.clear();
    tapNode(promotion->getChildByName("onBtnClaimClicked"));
    step(0.5f);
    EXPECT_EQ(balance(kCoin), 0);
    EXPECT_EQ(qv::get<saved::MilitaryRank>(), 40);
    EXPECT_TRUE(events_.empty());
    EXPECT_EQ(topDialog(), nullptr) << "it closes, with no message";
}

// ---- closing

TEST_F(RankDialogsTest, TheBackKeyClosesTheProfileButNotThePromotion) {
    engine::RefPtr<UserInfoDialog> profile = openProfile();
    ASSERT_NE(profile.get(), nullptr);
    pressBack();
    step(0.5f);
    EXPECT_FALSE(inScene(profile.get()));

    engine::RefPtr<RankUpDialog> promotion = openPromotion();
    ASSERT_NE(promotion.get(), nullptr);
    // The back key and a tap near the corner are both tried, and the promotion has to survive the
    // two. The rank still being 0 shows that neither counted as a claim.
    pressBack();
    tapAt({5.f, 5.f});
    step(0.5f);
    EXPECT_TRUE(inScene(promotion.get()));
    EXPECT_EQ(qv::get<saved::MilitaryRank>(), 0);
}

TEST_F(RankDialogsTest, TheCollectionButtonSwapsTheProfileForTheViewOnlyPicker) {
    engine::RefPtr<UserInfoDialog> profile = openProfile();
    ASSERT_NE(profile.get(), nullptr);
    engine::Node* button = profile->getChildByName("onBtnCollectionTankClicked");
    ASSERT_NE(button, nullptr);
    // The count is taken after the profile has opened, so only the clicks of the two taps are
    // measured.
    const std::size_t clicks = effects8();
    // Both taps come before the next frame. Each one sounds its click, but only the first may open
    // a picker, and so a single hide at the end has to leave no dialog at all.
    tapNode(button);
    tapNode(button);
    step(0.5f);
    EXPECT_EQ(effects8(), clicks + 2);
    EXPECT_FALSE(inScene(profile.get()));
    auto* picker = dynamic_cast<fortara::TankCollectionDialog*>(topDialog());
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->getMode(), fortara::ModeCollection::View);
    picker->hide();
    step(0.5f);
    EXPECT_EQ(topDialog(), nullptr) << "one picker only";
}

// ---- the avatar

TEST_F(RankDialogsTest, TheAvatarIsTheSocialPictureAtTheLaidOutSizeOrTheDefault) {
    struct Row {
        const char* what;
        bool logged;
        int status;
        bool downloaded;
    };
    // The logged-out row has a server ready to answer 200, so the default picture there comes from
    // the login state and not from a failed request.
    const Row rows[] = {
        {"logged out", false, 200, false},
        {"logged in", true, 200, true},
        {"a failed download", true, 404, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        loggedIn(row.logged);
        // The server has to be up before the profile opens, since the profile asks for the picture
        // by itself.
        servePicture(row.status);
        engine::RefPtr<UserInfoDialog> profile = openProfile();
        ASSERT_NE(profile.get(), nullptr);
        settleDownload();
        engine::Sprite* avatar = profile->getSprAvatar();
        EXPECT_EQ(profile->getPictureUrl(), row.logged ? pictureUrl() : "");
        if (row.downloaded) {
            engine::Texture2D* picture = director_->getTextureCache()->getTextureForKey(pictureUrl());
            ASSERT_NE(picture, nullptr);
            EXPECT_EQ(avatar->getTexture(), picture);
            // the 64 x 48 picture into the laid-out 32-point default's place
            EXPECT_FLOAT_EQ(avatar->getScaleX(), 32.f / 64.f);
            EXPECT_FLOAT_EQ(avatar->getScaleY(), 32.f / 48.f);
        } else {
            EXPECT_TRUE(shows(avatar, "avatar-default.png"));
            EXPECT_FLOAT_EQ(avatar->getScaleX(), 1.f);
        }
        profile->hide();
        step(0.5f);
        // The rows share one picture address. Without this the failed download could find the
        // picture left by the row before it.
        director_->getTextureCache()->removeAllTextures();
    }
}

TEST_F(RankDialogsTest, APictureArrivingAfterTheProfileHasGoneReachesNothing) {
    loggedIn(true);
    // The held answer keeps the download under way while the profile opens, hides and is
    // destroyed.
    servePicture(200, true);
    {
        // The reference ends with this block, so the test itself does not keep the profile alive
        // when the answer comes.
        engine::RefPtr<UserInfoDialog> profile = openProfile();
        ASSERT_NE(profile.get(), nullptr);
        profile->hide();
        step(0.5f);
    }
    frames(2);  // the autorelease pool has let the profile go
    // Opened only now, so the answer is certain to come after the profile has gone. A callback
    // still pointing at it would be run by the frames that follow.
    host_->server().openGate();
    settleDownload();
    EXPECT_FALSE(fortara::DownloadImage::getInstance().isWaiting(pictureUrl()));
    // the answer was taken and cached, and went nowhere
    EXPECT_NE(director_->getTextureCache()->getTextureForKey(pictureUrl()), nullptr);
}

}  // namespace
}  // namespace fortara_test
