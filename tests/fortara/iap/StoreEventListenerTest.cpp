// The balance listeners: kinds, one callback per kind, the end of registrations, order, and
// listeners that come and go while a change is announced.
#include <gtest/gtest.h>

#include <stdexcept>

#include "WalletFixture.h"

namespace fortara_test {
namespace {

using store::StoreEventListener;

TEST_F(WalletTest, AListenerHearsOnlyTheKindsItSet) {
    fortara::IAPManager& wallet = launch();
    std::vector<Notice> heard;
    StoreEventListener goodsOnly;
    goodsOnly.setGoodBalanceChangedCallback(
        [&heard](const std::string& id, std::int32_t b, std::int32_t a) { heard.push_back({false, id, b, a}); });
    // Coins are a currency, and this listener has no currency callback, so neither the gift nor
    // the withdrawal reaches it. Dollars are a good and do.
    wallet.giveItemBalance(kCoin, 5);
    wallet.takeItemBalance(kCoin, 1);
    EXPECT_TRUE(heard.empty());
    wallet.giveItemBalance(kDollar, 7);
    EXPECT_EQ(heard, std::vector<Notice>{goodNotice(kDollar, 7, 7)});
}

TEST_F(WalletTest, ASecondCallbackOfOneKindKeepsTheFirst) {
    fortara::IAPManager& wallet = launch();
    std::vector<int> calls;
    StoreEventListener listener;
    listener.setCurrencyBalanceChangedCallback([&calls](const std::string&, std::int32_t, std::int32_t) {
        calls.push_back(1);
    });
    // The capture starts after the first callback is set, so the single assertion counted below
    // belongs to the second attempt.
    android::ScopedLogCapture capture(false);
    listener.setCurrencyBalanceChangedCallback([&calls](const std::string&, std::int32_t, std::int32_t) {
        calls.push_back(2);
    });
    EXPECT_EQ(assertionLines(capture), 1u);
    wallet.giveItemBalance(kCoin, 1);
    // Only the first callback runs. The second was neither added beside it nor put in its place.
    EXPECT_EQ(calls, std::vector<int>{1});
}

TEST_F(WalletTest, ClearAndDestructionEndTheRegistrations) {
    fortara::IAPManager& wallet = launch();
    int cleared = 0;
    int destroyed = 0;
    StoreEventListener listener;
    listener.setCurrencyBalanceChangedCallback([&cleared](const std::string&, std::int32_t, std::int32_t) {
        ++cleared;
    });
    {
        StoreEventListener shortLived;
        shortLived.setCurrencyBalanceChangedCallback(
            [&destroyed](const std::string&, std::int32_t, std::int32_t) { ++destroyed; });
        // Both listeners are registered here and each counts once. The inner one is destroyed at
        // the end of this block, with no clear() called on it.
        wallet.giveItemBalance(kCoin, 1);
    }
    listener.clear();
    // Neither listener may hear this gift, so both counters stay at 1.
    wallet.giveItemBalance(kCoin, 1);
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(destroyed, 1);

    // A cleared listener may be set again.
    android::ScopedLogCapture capture(false);
    listener.setCurrencyBalanceChangedCallback([&cleared](const std::string&, std::int32_t, std::int32_t) {
        // Adding ten tells the new callback from the old one: 1 + 10 gives 11, whereas an old
        // callback still registered would make it 12.
        cleared += 10;
    });
    wallet.giveItemBalance(kCoin, 1);
    EXPECT_EQ(cleared, 11);
    // Setting a callback after clear() is not a second one of its kind, so no assertion is logged.
    EXPECT_EQ(assertionLines(capture), 0u);
}

TEST_F(WalletTest, ListenersHearInRegistrationOrder) {
    fortara::IAPManager& wallet = launch();
    std::vector<int> order;
    std::vector<std::unique_ptr<StoreEventListener>> listeners;
    for (int i = 0; i < 4; ++i) {
        // Held by pointer, so each listener stays at its address while the vector grows.
        listeners.push_back(std::make_unique<StoreEventListener>());
        listeners.back()->setGoodBalanceChangedCallback(
            [&order, i](const std::string&, std::int32_t, std::int32_t) { order.push_back(i); });
    }
    // Cleared and set again: now the last.
    listeners[1]->clear();
    listeners[1]->setGoodBalanceChangedCallback(
        [&order](const std::string&, std::int32_t, std::int32_t) { order.push_back(1); });
    wallet.giveItemBalance("revive_id_key", 1);
    // Listener 1 lost its place when it was cleared. The order follows when the callback was set,
    // not when the listener was created.
    EXPECT_EQ(order, (std::vector<int>{0, 2, 3, 1}));
}

TEST_F(WalletTest, ListenersComingAndGoingDuringAnAnnouncement) {
    fortara::IAPManager& wallet = launch();
    std::vector<std::string> heard;
    // A screen that closes itself in its callback, one that closes a later one, one that opens
    // a new listener, and the one that is closed.
    auto selfClosing = std::make_unique<StoreEventListener>();
    auto closer = std::make_unique<StoreEventListener>();
    auto opener = std::make_unique<StoreEventListener>();
    auto closed = std::make_unique<StoreEventListener>();
    // Declared outside the callback that fills it, so the new listener outlives that callback and
    // is still registered for the second gift.
    std::unique_ptr<StoreEventListener> opened;
    selfClosing->setCurrencyBalanceChangedCallback(
        [&heard, &selfClosing](const std::string&, std::int32_t, std::int32_t) {
            heard.push_back("self-closing");
            // Destroys the listener whose callback is running. It comes last because the lambda
            // should touch nothing once its owner is gone.
            selfClosing.reset();
        });
    closer->setCurrencyBalanceChangedCallback([&heard, &closed](const std::string&, std::int32_t, std::int32_t) {
        heard.push_back("closer");
        // This listener was registered before the one it destroys, so the other is gone before its
        // turn comes.
        closed.reset();
    });
    opener->setCurrencyBalanceChangedCallback([&](const std::string&, std::int32_t, std::int32_t) {
        heard.push_back("opener");
        // The opener runs for both gifts. Without this test the second one would replace the
        // opened listener with another.
        if (!opened) {
            opened = std::make_unique<StoreEventListener>();
            opened->setCurrencyBalanceChangedCallback(
                [&heard](const std::string&, std::int32_t, std::int32_t) { heard.push_back("opened"); });
        }
    });
    closed->setCurrencyBalanceChangedCallback(
        [&heard](const std::string&, std::int32_t, std::int32_t) { heard.push_back("closed"); });

    wallet.giveItemBalance(kCoin, 1);
    // The closed listener is skipped although it was registered when the announcement began, and
    // the one opened midway has to wait for the next change.
    EXPECT_EQ(heard, (std::vector<std::string>{"self-closing", "closer", "opener"}));
    heard.clear();
    wallet.giveItemBalance(kCoin, 1);
    // The self-closing listener is gone, and the opened one comes last because it was registered
    // last.
    EXPECT_EQ(heard, (std::vector<std::string>{"closer", "opener", "opened"}));
}

TEST_F(WalletTest, AThrowingListenerIsLoggedAndTheOthersStillHear) {
    fortara::IAPManager& wallet = launch();
    StoreEventListener thrower;
    thrower.setCurrencyBalanceChangedCallback(
        [](const std::string&, std::int32_t, std::int32_t) { throw std::runtime_error("screen gone wrong"); });
    // Registered after the thrower, so whatever it hears was delivered after the exception had
    // been caught.
    NoticeRecorder recorder;
    android::ScopedLogCapture capture(false);
    wallet.giveItemBalance(kCoin, 3);
    EXPECT_EQ(recorder.heard, std::vector<Notice>{coinNotice(3, 3)});
    // A fatal check, because the next line reads the first entry.
    ASSERT_EQ(capture.entries(ANDROID_LOG_ERROR).size(), 1u);
    EXPECT_NE(capture.entries(ANDROID_LOG_ERROR)[0].text.find("screen gone wrong"), std::string::npos);
    // The exception does not undo the gift, nor does it reach the caller of giveItemBalance.
    EXPECT_EQ(wallet.getItemBalance(kCoin), 3);
}

TEST_F(WalletTest, AChangeMadeInACallbackIsAnnouncedInsideIt) {
    fortara::IAPManager& wallet = launch();
    // Exactly the price of the tank bonus, so the purchase below leaves 0 coins before the reward
    // arrives.
    wallet.giveItemBalance(kCoin, 5);
    // A screen that rewards every purchase with a coin.
    StoreEventListener rewarder;
    // The reward changes the currency, while this callback listens to goods only, so it does not
    // set itself off again.
    rewarder.setGoodBalanceChangedCallback([&wallet](const std::string&, std::int32_t, std::int32_t) {
        wallet.giveItemBalance(kCoin, 1);
    });
    // Registered after the rewarder, and the expected order depends on that: the rewarder hears of
    // the good first, and its coin is announced in full before the recorder's turn for the good.
    NoticeRecorder recorder;
    wallet.buyItem("bonus_tank_id_key");
    // The purchase takes 5 coins to 0, the nested reward brings them to 1, and only then does the
    // recorder hear of the good. Set up before the rewarder, it would hear of the good ahead of
    // the reward.
    EXPECT_EQ(recorder.heard, (std::vector<Notice>{coinNotice(0, -5), coinNotice(1, 1),
                                                    goodNotice("bonus_tank_id_key", 1, 1)}));
}

}  // namespace
}  // namespace fortara_test
