// The menu's profile badge over the day of the month: shown while the daily rank reward waits,
// gone once the profile, opened by a finger on the menu's button, has paid it, back on the next
// day.
#include <gtest/gtest.h>

#include "dialogs/UserInfoDialog.h"
#include "engine/ui/Button.h"
#include "sprites/MultilingualButton.h"
#include "fortara/scenes/MenuStatusFixture.h"

namespace fortara_test {
namespace {

using fortara::MenuLayer;
using fortara::UserInfoDialog;

// 2026-03-05 12:00:00 UTC.
constexpr std::int64_t kMarch5Noon = 1'772'712'000;
constexpr std::int64_t kDay = 86'400;

engine::Node* findNamed(engine::Node* root, const std::string& name) {
    for (engine::Node* child : root->getChildren()) {
        if (child->getName() == name) {
            return child;
        }
        if (engine::Node* found = findNamed(child, name)) {
            return found;
        }
    }
    return nullptr;
}

TEST_F(MenuStatusTest, TheProfileBadgeWaitsForTheDailyRankReward) {
    clock_.setWallClockMicros(kMarch5Noon * 1'000'000);
    openedMinutesAgo(0);  // the clock moved: no rate prompt
    MenuLayer* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    runEntry();
    menu->updateNotification();
    ASSERT_NE(menu->getUserNotification(), nullptr);
    EXPECT_TRUE(menu->getUserNotification()->isVisible()) << "a fresh install";

    engine::Node* button = findNamed(menu, "onUserInfoClicked");
    ASSERT_NE(button, nullptr);
    tapNode(button);
    run(0.5f);
    auto* profile = top<UserInfoDialog>();
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(opened("dialog_user_info"), 1u);
    tapNode(profile->getBtnClaim());
    run(0.5f);
    EXPECT_EQ(qv::get<fortara::saved::RankRewardDay>(), 5);
    EXPECT_FALSE(menu->getUserNotification()->isVisible()) << "the claim's saved day redraws the badges";

    while (topDialog()) {
        topDialog()->hide();
        run(0.5f);
    }
    clock_.setWallClockMicros((kMarch5Noon + kDay) * 1'000'000);
    menu->updateNotification();
    EXPECT_TRUE(menu->getUserNotification()->isVisible()) << "the 6th";
}

}  // namespace
}  // namespace fortara_test
