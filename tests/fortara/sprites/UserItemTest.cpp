// The invite-friend dialog's player row read from the build's layout over a running scene,
// drawn headless with the build's sheets and strings, and a loopback server answering for the
// social network's picture host.
#include <android/log.h>
#include <android/log/LogCapture.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Texture2D.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "fixtures/screens/PictureHost.h"
#include "fortara/dialogs/DialogFixture.h"
#include "managers/DownloadImage.h"
#include "sprites/MultilingualText.h"
#include "sprites/UserItem.h"

namespace fortara_test {
namespace {

using fortara::UserItem;
using fortara::UserState;

// An id that makes a picture address; guest-7, used elsewhere, makes none.
constexpr const char* kSocialId = "1234";

// Rows are made from the build's layout. A test that needs a picture starts the host with
// servePicture before making its row, and settle brings the transfer and the frames that follow to
// an end.
class UserItemTest : public DialogTest {
protected:
    std::vector<std::string> sheets() const override {
        return {"button-sheet", "dialog-sheet", "loading-sheet", "tank-1-sheet"};
    }
    void TearDown() override {
        host_.reset();
        // The downloader is shared and keeps its callback by address, so one left by a row is
        // replaced with an empty one before the next test.
        fortara::DownloadImage::getInstance().setCallback(pictureUrl(), {});
        DialogTest::TearDown();
    }

    static std::string pictureUrl() { return PictureHost::urlOf(kSocialId); }
    // The picture host answering a 64 x 48 picture, held until the gate opens when asked.
    void servePicture(bool held) {
        engine::testing::LoopbackHttpServer::Reply reply(200, pngPicture(64, 48));
        if (held) {
            // A held reply gives the test time to change the rows while the picture is still on
            // its way.
            reply.held();
        }
        host_.reset();  // the old host lets go of the picture address first
        host_ = std::make_unique<PictureHost>();
        host_->serve(kSocialId, reply);
    }
    void settle() {
        // Waiting ends the transfer; the frames after it give the result time to reach the rows.
        waitForTransfers();
        frames(3);
    }
    // A row in the running scene.
    UserItem* shownRow(const std::string& id, UserState state = UserState::Idle) {
        // The third argument is the address a caller hands in. It is no real address, so a picture
        // can only come from the one built from the id.
        UserItem* row = UserItem::createNode("Tank Ace", id, "ignored", state);
        if (row) {
            row->setPosition(engine::Vec2(240.f, 160.f));
            scene_->addChild(row);
        }
        return row;
    }
    static bool showsPlaceholder(const UserItem* row) {
        return row->getUserAvatar()->isFrameDisplayed(
            engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(UserItem::kPlaceholderAvatar));
    }

    std::unique_ptr<PictureHost> host_;
};

TEST_F(UserItemTest, EachStateShowsItsTextAndColourAndAnUnknownOneShowsOffline) {
    const struct {
        int state;
        const char* key;
        engine::Color4B colour;
        std::size_t warnings;
    } rows[] = {
        {0, "player_state_offline_key", {255, 255, 255, 255}, 0},
        {1, "player_state_idle_key", {0, 255, 0, 255}, 0},
        {2, "player_state_online_key", {255, 0, 0, 255}, 0},
        {7, "player_state_offline_key", {255, 255, 255, 255}, 1},
        {-1, "player_state_offline_key", {255, 255, 255, 255}, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.state);
        // A new capture for each row, so the warnings are counted from zero.
        android::ScopedLogCapture log(false);
        // 7 and -1 lie outside the three known states: both fall back to the offline text in white
        // and log one warning, where a real offline state logs none.
        engine::RefPtr<UserItem> item(UserItem::createNode("Tank Ace", "guest-7", "", static_cast<UserState>(row.state)));
        ASSERT_NE(item.get(), nullptr);
        EXPECT_TRUE(log.entries(ANDROID_LOG_ERROR).empty()) << "every member bound";
        EXPECT_EQ(linesWith(log.entries(ANDROID_LOG_WARN), "shown as offline"), row.warnings);
        ASSERT_NE(item->getUserStateText(), nullptr);
        EXPECT_EQ(item->getUserStateText()->getKey(), std::optional<std::string>(row.key));
        EXPECT_EQ(item->getUserStateText()->getTextColor(), row.colour);
        EXPECT_EQ(item->getUserName()->getString(), "Tank Ace");
        EXPECT_EQ(item->getUserName()->getFontName(), UserItem::kNameFont);
        EXPECT_TRUE(showsPlaceholder(item.get()));
        EXPECT_EQ(item->getPictureUrl(), "") << "a guest id makes no address";
        EXPECT_EQ(item->getUserInfo()->id, "guest-7");
    }
}

TEST_F(UserItemTest, ThePictureTakesTheAvatarsLaidOutSize) {
    servePicture(false);
    engine::RefPtr<UserItem> row(shownRow(kSocialId));
    ASSERT_NE(row.get(), nullptr);
    engine::Sprite* avatar = row->getUserAvatar();
    // Read before the picture arrives, since a new texture changes the sprite's content size.
    const engine::Size laidOut = avatar->getContentSize();
    EXPECT_EQ(row->getPictureUrl(), pictureUrl()) << "made from the id, not the address given";
    settle();
    engine::Texture2D* picture = director_->getTextureCache()->getTextureForKey(pictureUrl());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(avatar->getTexture(), picture);
    // The picture is 64 x 48, so each axis gets its own scale: size times scale has to give back
    // the laid-out width and height.
    EXPECT_FLOAT_EQ(avatar->getContentSize().width * avatar->getScaleX(), laidOut.width);
    EXPECT_FLOAT_EQ(avatar->getContentSize().height * avatar->getScaleY(), laidOut.height);
    row->removeFromParent();
}

TEST_F(UserItemTest, ARowThatLeftTheSceneBeforeItsPictureReachesNothing) {
    servePicture(true);
    {
        // The block ends the test's own reference, so after the removal nothing here keeps the row
        // alive when the reply comes.
        engine::RefPtr<UserItem> row(shownRow(kSocialId));
        ASSERT_NE(row.get(), nullptr);
        row->removeFromParent();
    }
    frames(2);  // the row freed
    host_->server().openGate();
    settle();  // under the sanitizers a freed row reached would stop here
    EXPECT_NE(director_->getTextureCache()->getTextureForKey(pictureUrl()), nullptr) << "the picture came";
}

TEST_F(UserItemTest, ANewRowOfThePlayerKeepsThePictureWhenTheOldRowGoes) {
    // A refreshed list makes its rows before the old ones leave.
    servePicture(true);
    // Both rows wait on the same address, and the second takes over from the first. The old row's
    // leaving must not clear what the new one has registered there.
    engine::RefPtr<UserItem> old(shownRow(kSocialId));
    engine::RefPtr<UserItem> fresh(shownRow(kSocialId));
    ASSERT_TRUE(old && fresh);
    old->removeFromParent();
    host_->server().openGate();
    settle();
    EXPECT_FALSE(showsPlaceholder(fresh.get()));
    EXPECT_EQ(fresh->getUserAvatar()->getTexture(), director_->getTextureCache()->getTextureForKey(pictureUrl()));
    // The old row is still held by the test, so it can be asked: it left before the reply and
    // never got the picture.
    EXPECT_TRUE(showsPlaceholder(old.get()));
    fresh->removeFromParent();
}

TEST_F(UserItemTest, TheInviteButtonHandsTheRowToItsCallback) {
    engine::RefPtr<UserItem> row(shownRow("guest-7"));
    ASSERT_NE(row.get(), nullptr);
    engine::ui::Button* invite = nullptr;
    for (engine::Node* child : row->getChildren()) {
        invite = invite ? invite : dynamic_cast<engine::ui::Button*>(child);
    }
    ASSERT_NE(invite, nullptr);
    frame();
    tapNode(invite);  // no callback yet: a click, nothing else
    std::vector<UserItem*> pressed;
    row->addActionCallback([&](UserItem* item) { pressed.push_back(item); });
    tapNode(invite);
    // One entry, not two: the first tap came before the callback was added.
    EXPECT_EQ(pressed, std::vector<UserItem*>{row.get()});
    // The effect and the breadcrumb do not depend on a callback, so both taps count.
    EXPECT_EQ(effects8(), 2u);
    const auto crumbs = crashLines();
    EXPECT_EQ(std::count(crumbs.begin(), crumbs.end(), "virtual void fortara::UserItem::onInviteButtonPressed()"), 2);
    row->removeFromParent();
}

}  // namespace
}  // namespace fortara_test
