// The multi view over fake network views: which child it shows, which it asks to load, the
// geometry it passes on, and children that outlive it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fixtures/ads/AdJournal.h"
#include "fixtures/ads/FakeAdView.h"
#include "qv/ads/MultiAdView.h"

namespace {

using qv::ads::MultiAdView;
using qv_test::AdJournal;
using qv_test::FakeAdView;
using Entries = std::vector<std::string>;

// Puts two fake network views, A and B, into one multi view and checks the calls that reach them.
// Both fakes write into a single journal, so the order of calls across children can be compared as
// one list. Loads finish only when a test reports them by hand, which lets it choose what is
// loaded at each showing. Taking the entries also empties the journal, so each comparison covers
// only what happened since the last one.
class MultiAdViewTest : public ::testing::Test {
protected:
    MultiAdViewTest() {
        // A goes in before B, and the showing tests depend on that order: the first loaded child
        // is the one shown.
        view_->addItem(a_);
        view_->addItem(b_);
        // No expectation lists this entry, so a run of the callback would break the next journal
        // comparison.
        view_->setLoadCallback([this](bool) { journal_.write("multi.loaded"); });
    }

    Entries take() {
        Entries entries = journal_.entries();
        journal_.clear();
        return entries;
    }

    // Declared first so that it is destroyed last: the children hold its address.
    AdJournal journal_;
    std::shared_ptr<FakeAdView> a_ = std::make_shared<FakeAdView>("A", &journal_);
    std::shared_ptr<FakeAdView> b_ = std::make_shared<FakeAdView>("B", &journal_);
    std::unique_ptr<MultiAdView> view_ = std::make_unique<MultiAdView>();
};

TEST_F(MultiAdViewTest, AShownChildIsUsedUpAndLoadsAgainOnceOffScreen) {
    view_->load();
    EXPECT_EQ(take(), (Entries{"A.load", "B.load"}));
    EXPECT_FALSE(view_->isLoaded());
    a_->reportLoad(false);
    EXPECT_FALSE(view_->isLoaded()) << "a failed load";
    a_->reportLoad(true);
    b_->reportLoad(true);
    EXPECT_TRUE(view_->isLoaded());

    // A showing hides every child first, then shows the first loaded one, which uses up A's load
    // and leaves B's.
    view_->setVisible(true);
    EXPECT_EQ(take(), (Entries{"A.hidden", "B.hidden", "A.shown"}));
    EXPECT_TRUE(view_->isLoaded()) << "B is still loaded";
    view_->load();
    EXPECT_EQ(take(), Entries{}) << "A is on screen, B loaded";

    view_->setVisible(false);
    EXPECT_EQ(take(), (Entries{"A.hidden", "B.hidden"}));
    view_->load();
    // A is used up and off screen, so it is asked again; B still has its load.
    EXPECT_EQ(take(), Entries{"A.load"});

    // B is the first loaded child now.
    view_->setVisible(true);
    EXPECT_EQ(take(), (Entries{"A.hidden", "B.hidden", "B.shown"}));
    EXPECT_FALSE(view_->isLoaded());
}

TEST_F(MultiAdViewTest, WithNothingLoadedAShowingShowsTheLastOneAgainOrNothing) {
    view_->setVisible(true);
    EXPECT_EQ(take(), (Entries{"A.hidden", "B.hidden"})) << "never had one";

    b_->reportLoad(true);
    view_->setVisible(true);
    // B's only load was spent by the showing just before, so the next showing finds nothing loaded
    // and falls back to B as the last one shown.
    view_->setVisible(false);
    take();
    view_->setVisible(true);
    EXPECT_EQ(take(), (Entries{"A.hidden", "B.hidden", "B.shown"}));
    EXPECT_FALSE(view_->isLoaded());
}

TEST_F(MultiAdViewTest, GeometryGoesToEveryChildAndTheSizeIsTheLargestUntilOneIsSet) {
    MultiAdView empty;
    EXPECT_EQ(empty.getSize(), (std::pair<int, int>{0, 0}));

    a_->setSize(320, 40);
    b_->setSize(300, 50);
    // The width comes from A, max(320, 300) = 320, and the height from B, max(40, 50) = 50, so the
    // result matches neither child.
    EXPECT_EQ(view_->getSize(), (std::pair<int, int>{320, 50})) << "each extent on its own";

    view_->setAnchor(0.5F, 1.0F);
    view_->setPosition(240, 320);
    for (const auto& child : {a_, b_}) {
        EXPECT_EQ(child->getAnchor(), (std::pair<float, float>{0.5F, 1.0F}));
        EXPECT_EQ(child->getPosition(), (std::pair<int, int>{240, 320}));
    }
    EXPECT_EQ(view_->getAnchor(), (std::pair<float, float>{0.5F, 1.0F}));
    EXPECT_EQ(view_->getPosition(), (std::pair<int, int>{240, 320}));

    view_->setSize(200, 30);
    // A now exceeds the size set on the view, which must no longer be derived from the children.
    a_->setSize(640, 100);
    EXPECT_EQ(view_->getSize(), (std::pair<int, int>{200, 30})) << "the size set on the view";
    EXPECT_EQ(b_->getSize(), (std::pair<int, int>{200, 30}));
}

TEST_F(MultiAdViewTest, TheClickCallbackGoesToTheChildrenThereAreThen) {
    int clicks = 0;
    view_->setOnClickedCallback([&clicks] { ++clicks; });
    auto later = std::make_shared<FakeAdView>("C", &journal_);
    view_->addItem(later);
    a_->performClick();
    b_->performClick();
    later->performClick();
    // One click each from A and B; C joined after the callback was set and does not have it.
    EXPECT_EQ(clicks, 2);
}

// Children are shared and outlive the view: their loads must not reach it once it is gone.
TEST_F(MultiAdViewTest, ChildrenThatOutliveTheViewReachNothing) {
    MultiAdView other;
    // This replaces the load callback the first view had put on B, so that view must leave B's
    // alone when it goes.
    other.addItem(b_);
    view_.reset();
    EXPECT_FALSE(a_->getLoadCallback()) << "the view takes its callback off";
    EXPECT_TRUE(b_->getLoadCallback()) << "B reports to the view it was added to last";
    a_->reportLoad(true);
    b_->reportLoad(true);
    // B's load arrives at the view that still exists.
    EXPECT_TRUE(other.isLoaded());
    EXPECT_EQ(take(), Entries{}) << "the view's own load callback never runs";
}

}  // namespace
