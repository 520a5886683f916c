// The result scene's promotion: at its end buttons, a player whose stars beyond the rank reach
// the next step gets the promotion dialog at top level with its open event, and its claim,
// pressed by a finger, raises the saved rank; short of the step, or at the top rank, nothing
// opens.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "dialogs/RankUpDialog.h"
#include "fortara/scenes/ResultSceneFixture.h"
#include "iap/GStoreAssets.h"
#include "iap/IAPManager.h"
#include "managers/Preferences.h"
#include "qv/stagekit/DialogManager.h"
#include "services/AnalyticsInterface.h"
#include "services/AnalyticsKeys.h"
#include "services/Bundle.h"
#include "services/ServiceLocator.h"

namespace fortara_test {
namespace {

using fortara::RankUpDialog;
using fortara::ResultLayer;
namespace saved = fortara::saved;

// Every open event as "from to".
class OpenEvents : public fortara::AnalyticsInterface {
public:
    // Keeps only a reference, so the list passed in has to outlive the recorder.
    explicit OpenEvents(Calls& events) : events_(events) {}
    void trackScreen(const std::string&) const override {}
    void trackEvent(const std::string&, const std::string&, const std::string&, float) const override {}
    void trackEvent(const fortara::Bundle& bundle) override {
        using Key = fortara::config::analytics::defaultvalue::KEYS;
        // Only opens sent as a bundle are noted; the overload that takes separate strings is
        // ignored. A result such as "dialog_result dialog_rankup" is the category, a space and the
        // label.
        if (bundle.getDataByKey(Key::Action) == "track_open") {
            events_.push_back(bundle.getDataByKey(Key::Category) + " " + bundle.getDataByKey(Key::Label));
        }
    }
    void trackGameStart(const std::string&, const std::string&) const override {}
    void trackGameEnd(const std::string&, const std::string&, std::int32_t) const override {}
    void trackConversion(const std::string&) const override {}
    void setUserProperty(const std::string&, const std::string&) const override {}

private:
    Calls& events_;
};

class ResultPromotionTest : public ResultSceneTest {
protected:
    void SetUp() override {
        ResultSceneTest::SetUp();
        // Registered after the base set-up, so nothing done there can replace it. The locator owns
        // the recorder, while the list stays with the fixture.
        fortara::ServiceLocator::registerAnalytics(std::make_unique<OpenEvents>(opens_));
    }
    std::vector<std::string> sheets() const override {
        // Extends the base list instead of replacing it, because the result scene's own sheets are
        // still needed beside the dialog's.
        std::vector<std::string> all = ResultSceneTest::sheets();
        all.push_back("rank-sheet");
        return all;
    }
    // Changes one field of the fourth achievement entry and saves the whole table back, so the
    // other achievements keep their values.
    static void stars(std::int64_t count) {
        nlohmann::json table = fortara::Preferences::getInstance().getDataAchievements();
        table[3]["ProcessPresent"] = count;
        qv::set<saved::Achievements>(table.dump());
    }
    // Null stands for no manager, no dialog, or a different dialog on top, so a null result alone
    // does not mean that the screen is free of dialogs.
    static RankUpDialog* promotion() {
        const auto manager = qv::stagekit::LegacyDialogManager::getInstance();
        return manager ? dynamic_cast<RankUpDialog*>(manager->getTopDialog()) : nullptr;
    }
    Calls opens_;
    static std::int32_t coins() {
        return fortara::IAPManager::getInstance().getItemBalance(
            std::string(fortara::GStoreAssets::CoinCurrencyItemId));
    }
};

TEST_F(ResultPromotionTest, TheEndButtonsOpenThePromotionWhenTheStarsReachTheNextStep) {
    const struct {
        const char* what;
        std::int64_t rank;
        std::int64_t stars;
        bool opens;
    } cases[] = {
        {"exactly the next step", 0, 5, true},
        {"one star short", 0, 4, false},
        {"a later rank, exactly", 3, 90, true},
        {"the top rank", 15, 9999, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Rank and stars are saved before the stage is played, because the scene compares them
        // when its end buttons appear.
        qv::set<saved::MilitaryRank>(c.rank);
        stars(c.stars);
        useComposition();
        opens_.clear();
        ResultLayer* layer = finish(7, false, {1, 0, 0, 0});  // a lost stage adds no stars
        ASSERT_NE(layer, nullptr);
        runTo(6.f);
        ASSERT_TRUE(layer->hasEnded());
        const auto opened = std::count(opens_.begin(), opens_.end(), "dialog_result dialog_rankup");
        EXPECT_EQ(opened, c.opens ? 1 : 0);
        // Holds a reference of its own, because the dialog is hidden by the claim and its coin
        // amount is still read afterwards.
        const engine::RefPtr<RankUpDialog> dialog(promotion());
        EXPECT_EQ(dialog.get() != nullptr, c.opens);
        if (dialog) {
            const std::int32_t before = coins();
            frames(30);
            // Taps the button's node instead of calling the handler, so the button must really be
            // reachable on screen. The frames on either side give the dialog half a second to open
            // and to react.
            tapNode(dialog->getChildByName("onBtnClaimClicked"));
            frames(30);
            EXPECT_EQ(coins(), before + dialog->getCoins());
            EXPECT_EQ(promotion(), nullptr) << "hidden; the coin message shows";
        }
        // One claim raises the rank by exactly one, for example from 3 to 4 at 90 stars. Where no
        // dialog opened the saved rank must be unchanged, and 15 stays 15 even with 9999 stars.
        EXPECT_EQ(qv::get<saved::MilitaryRank>(), c.opens ? c.rank + 1 : c.rank);
        director_->popToRootScene();
        frames(2);
    }
}

}  // namespace
}  // namespace fortara_test
