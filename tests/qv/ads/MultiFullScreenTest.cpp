// The two multi full-screen forms over fake network ads: the fallback under every outcome
// order, the relay that reports once, the click callback, and a show while one is on screen.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fixtures/ads/AdJournal.h"
#include "fixtures/ads/CleanGuard.h"
#include "fixtures/ads/FakeInterstitialAd.h"
#include "fixtures/ads/FakeRewardedVideo.h"
#include "qv/ads/MediationManager.h"
#include "qv/ads/MultiInterstitialAd.h"
#include "qv/ads/MultiRewardedVideo.h"
#include "qv/ads/NullInterstitialAd.h"
#include "qv/ads/NullRewardedVideo.h"
#include "qv/core/Logger.h"
#include "qv/core/StringUtils.h"

namespace {

using qv_test::AdJournal;
using Entries = std::vector<std::string>;

// What differs between the two kinds. A multi form's report writes "result" (interstitial) or
// its debug line as "log: ..." and then "result true|false" (rewarded) into the journal.
struct Interstitial {
    using Multi = qv::ads::MultiInterstitialAd;
    using Fake = qv_test::FakeInterstitialAd;
    using Null = qv::ads::NullInterstitialAd;

    static std::unique_ptr<Multi> makeMulti(const qv::core::Logger&) { return std::make_unique<Multi>(); }
    static std::unique_ptr<Null> makeNull(const qv::core::Logger&) { return std::make_unique<Null>(); }
    static void recordResult(Multi& multi, AdJournal& journal) {
        multi.setResultCallback([&journal] { journal.write("result"); });
    }
    static bool close(Fake& ad, bool) { return ad.close(); }
    static void strayResult(Fake& ad) { ad.reportDone(); }
    static bool hasResultCallback(const Fake& ad) { return static_cast<bool>(ad.getResultCallback()); }
    static bool isShowing() { return qv::ads::MediationManager::getInstance().isShowingInterstitialAd(); }
    static Entries report(const void*, bool) { return {"result"}; }
    // What the fake writes when its completion runs.
    static std::string endEntry(const std::string& name, bool) { return name + ".end"; }
};

struct Rewarded {
    using Multi = qv::ads::MultiRewardedVideo;
    using Fake = qv_test::FakeRewardedVideo;
    using Null = qv::ads::NullRewardedVideo;

    static std::unique_ptr<Multi> makeMulti(const qv::core::Logger& logger) {
        return std::make_unique<Multi>(logger);
    }
    static std::unique_ptr<Null> makeNull(const qv::core::Logger& logger) {
        return std::make_unique<Null>(logger);
    }
    static void recordResult(Multi& multi, AdJournal& journal) {
        multi.setResultCallback(
            [&journal](bool earned) { journal.write(std::string("result ") + (earned ? "true" : "false")); });
    }
    static bool close(Fake& ad, bool earned) { return ad.close(earned); }
    static void strayResult(Fake& ad) { ad.reportResult(true); }
    static bool hasResultCallback(const Fake& ad) { return static_cast<bool>(ad.getResultCallback()); }
    static bool isShowing() { return qv::ads::MediationManager::getInstance().isShowingRewardedVideo(); }
    static Entries report(const void* multi, bool earned) {
        const char* result = earned ? "true" : "false";
        return {qv::core::format("log: void qv::ads::IRewardedVideo::setResult(bool): this = %p result = %s "
                                 "has callback = true",
                                 multi, result),
                std::string("result ") + result};
    }
    static std::string endEntry(const std::string& name, bool earned) {
        return name + (earned ? ".end earned" : ".end");
    }
};

enum class Outcome { NotLoaded, Shows, Refuses };

template <typename Kind>
class MultiFullScreenTest : public ::testing::Test {
protected:
    using Fake = typename Kind::Fake;

    std::shared_ptr<Fake> makeChild(const std::string& name, Outcome outcome) {
        auto child = std::make_shared<Fake>(name, &journal_);
        child->setLoaded(outcome != Outcome::NotLoaded);
        child->setRefusesToShow(outcome == Outcome::Refuses);
        return child;
    }

    // A multi form over one child per outcome, named A, B, C, D; its report goes to the journal.
    std::unique_ptr<typename Kind::Multi> makeMulti(const std::vector<Outcome>& outcomes) {
        auto multi = Kind::makeMulti(logger_);
        children_.clear();
        for (std::size_t i = 0; i < outcomes.size(); ++i) {
            children_.push_back(makeChild(std::string(1, static_cast<char>('A' + i)), outcomes[i]));
            multi->addItem(children_.back());
        }
        Kind::recordResult(*multi, journal_);
        return multi;
    }

    // What a show must do: until one shows, each child is asked to show and, when that fails and
    // it is not loaded, to load; after it, unloaded children are asked to load only.
    static Entries expectedShowCalls(const std::vector<Outcome>& outcomes) {
        Entries calls;
        bool shown = false;
        for (std::size_t i = 0; i < outcomes.size(); ++i) {
            const std::string name(1, static_cast<char>('A' + i));
            if (!shown) {
                calls.push_back(name + ".show");
                shown = outcomes[i] == Outcome::Shows;
            }
            if (outcomes[i] == Outcome::NotLoaded) {
                calls.push_back(name + ".load");
            }
        }
        return calls;
    }

    // Shows the form; the child on screen closes, then every child reports once more.
    void checkShow(const std::vector<Outcome>& outcomes, bool earned, const std::string& title) {
        children_.clear();
        qv_test::CleanGuard::settle();
        journal_.clear();
        auto multi = makeMulti(outcomes);
        int onScreen = -1;
        for (std::size_t i = 0; i < outcomes.size() && onScreen < 0; ++i) {
            if (outcomes[i] == Outcome::Shows) {
                onScreen = static_cast<int>(i);
            }
        }

        EXPECT_EQ(multi->show(), onScreen >= 0) << title;
        EXPECT_EQ(journal_.entries(), expectedShowCalls(outcomes)) << title;
        if (onScreen < 0) {
            for (const auto& child : children_) {
                EXPECT_FALSE(Kind::hasResultCallback(*child)) << title << ": a relay left behind";
            }
        } else {
            journal_.clear();
            EXPECT_TRUE(Kind::close(*children_[onScreen], earned)) << title;
            Entries expected{Kind::endEntry(std::string(1, static_cast<char>('A' + onScreen)), earned)};
            // The report's debug line is the multi form's; the child logs through a quiet logger.
            for (const auto& entry : Kind::report(multi.get(), earned)) {
                expected.push_back(entry);
            }
            EXPECT_EQ(journal_.entries(), expected) << title;
        }
        journal_.clear();
        for (const auto& child : children_) {
            Kind::strayResult(*child);
        }
        EXPECT_EQ(journal_.entries(), Entries{}) << title << ": a later result reached the form";
    }

    qv_test::CleanGuard clean_;
    AdJournal journal_;
    qv::core::Logger logger_{
        "ads", [this](const qv::core::LogLevel&, const std::string&, const std::string& message) {
            journal_.write("log: " + message);
        }};
    std::vector<std::shared_ptr<Fake>> children_;
};

using Kinds = ::testing::Types<Interstitial, Rewarded>;
TYPED_TEST_SUITE(MultiFullScreenTest, Kinds);

TYPED_TEST(MultiFullScreenTest, ShowFallsBackInTheOrderTheChildrenWereAdded) {
    using O = Outcome;
    const struct {
        const char* title;
        std::vector<Outcome> outcomes;
        Entries calls;
    } cases[] = {
        {"no children", {}, {}},
        {"the one loaded in the middle",
         {O::NotLoaded, O::Shows, O::NotLoaded},
         {"A.show", "A.load", "B.show", "C.load"}},
        {"all refusing", {O::Refuses, O::NotLoaded, O::Refuses}, {"A.show", "B.show", "B.load", "C.show"}},
        {"the first of two that would show", {O::Refuses, O::Shows, O::Shows}, {"A.show", "B.show"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(this->expectedShowCalls(c.outcomes), c.calls) << c.title;
        this->checkShow(c.outcomes, true, c.title);
    }
}

// Every assignment of up to four children to the three outcomes, in every order.
TYPED_TEST(MultiFullScreenTest, ShowUnderEveryOutcomeOrder) {
    int runs = 0;
    for (int count = 0; count <= 4; ++count) {
        int assignments = 1;
        for (int i = 0; i < count; ++i) {
            assignments *= 3;
        }
        for (int code = 0; code < assignments; ++code) {
            std::vector<Outcome> outcomes;
            std::string title;
            for (int i = 0, rest = code; i < count; ++i, rest /= 3) {
                outcomes.push_back(static_cast<Outcome>(rest % 3));
                title += "NSR"[rest % 3];
            }
            this->checkShow(outcomes, code % 2 == 0, "[" + title + "]");
            ++runs;
        }
    }
    EXPECT_EQ(runs, 1 + 3 + 9 + 27 + 81);
}

TYPED_TEST(MultiFullScreenTest, IsLoadedAndLoadAskTheChildrenInOrder) {
    using O = Outcome;
    const struct {
        std::vector<Outcome> outcomes;
        bool loaded;
        Entries loads;
    } cases[] = {
        {{}, false, {}},
        {{O::NotLoaded, O::NotLoaded}, false, {"A.load", "B.load"}},
        {{O::NotLoaded, O::Refuses, O::NotLoaded}, true, {"A.load", "C.load"}},
        {{O::Shows}, true, {}},
    };
    for (const auto& c : cases) {
        auto multi = this->makeMulti(c.outcomes);
        this->journal_.clear();
        EXPECT_EQ(multi->isLoaded(), c.loaded);
        multi->load();
        EXPECT_EQ(this->journal_.entries(), c.loads);
    }
}

TYPED_TEST(MultiFullScreenTest, TheClickCallbackGoesToTheChildrenThereAreThen) {
    int clicks = 0;
    auto multi = TypeParam::makeMulti(this->logger_);
    multi->setOnClickedCallback([&clicks] { ++clicks; });
    auto a = this->makeChild("A", Outcome::Shows);
    multi->addItem(a);
    a->doOnClicked();
    EXPECT_EQ(clicks, 0) << "added after the callback";

    multi->setOnClickedCallback([&clicks] { clicks += 10; });
    auto b = this->makeChild("B", Outcome::Shows);
    multi->addItem(b);
    a->doOnClicked();
    b->doOnClicked();
    EXPECT_EQ(clicks, 10);
}

// A second show of the kind while one is held would put its relay in place of the one the held
// ad's end must reach.
TYPED_TEST(MultiFullScreenTest, AShowWhileOneIsOnScreenIsRefusedAndTheFirstCallerGetsItsEnd) {
    auto multi = this->makeMulti({Outcome::Shows, Outcome::Shows, Outcome::NotLoaded});
    ASSERT_TRUE(multi->show());
    auto other = TypeParam::makeMulti(this->logger_);
    auto direct = this->makeChild("X", Outcome::Shows);
    other->addItem(this->children_[1]);
    other->addItem(direct);
    this->journal_.clear();

    EXPECT_FALSE(multi->show());
    EXPECT_FALSE(other->show());
    EXPECT_FALSE(direct->show());
    // A's ad, on screen, is used up: as unloaded as C.
    EXPECT_EQ(this->journal_.entries(), (Entries{"A.load", "C.load", "X.show"}))
        << "no child of a form asked to show";

    this->journal_.clear();
    EXPECT_TRUE(TypeParam::close(*this->children_[0], true));
    Entries expected{TypeParam::endEntry("A", true)};
    for (const auto& entry : TypeParam::report(multi.get(), true)) {
        expected.push_back(entry);
    }
    EXPECT_EQ(this->journal_.entries(), expected);
    EXPECT_TRUE(other->show()) << "free again";
}

// The form's callback may show the next ad at once: from inside the guard's completion, through
// the child's report and the relay.
TYPED_TEST(MultiFullScreenTest, AResultCallbackThatShowsTheNextAdGetsThatAdsEndToo) {
    auto multi = this->makeMulti({Outcome::Shows, Outcome::Shows});
    int results = 0;
    bool nextShown = false;
    auto* form = multi.get();
    auto onResult = [&](auto...) {
        if (++results == 1) {
            nextShown = form->show();
        }
    };
    multi->setResultCallback(onResult);
    ASSERT_TRUE(multi->show());
    EXPECT_TRUE(TypeParam::close(*this->children_[0], true));
    EXPECT_TRUE(nextShown);
    EXPECT_TRUE(TypeParam::isShowing());
    EXPECT_TRUE(TypeParam::close(*this->children_[1], true));
    EXPECT_EQ(results, 2);
    EXPECT_FALSE(TypeParam::isShowing());
}

TYPED_TEST(MultiFullScreenTest, AnotherChildReportingWhileTheFormReportsReachesNobody) {
    auto multi = this->makeMulti({Outcome::Shows, Outcome::Refuses});
    int results = 0;
    multi->setResultCallback([&](auto...) {
        ++results;
        TypeParam::strayResult(*this->children_[1]);
    });
    ASSERT_TRUE(multi->show());
    EXPECT_TRUE(TypeParam::close(*this->children_[0], true));
    EXPECT_EQ(results, 1);
}

// Any ad of the kind going away ends the one on screen.
TYPED_TEST(MultiFullScreenTest, DestroyingAnotherAdOfTheKindEndsTheOneOnScreen) {
    auto multi = this->makeMulti({Outcome::Shows});
    ASSERT_TRUE(multi->show());
    this->journal_.clear();
    TypeParam::makeNull(this->logger_).reset();
    ASSERT_FALSE(this->journal_.entries().empty());
    EXPECT_EQ(this->journal_.entries().back().rfind("result", 0), 0U) << this->journal_.entries().back();
    EXPECT_FALSE(this->children_[0]->isOnScreen());
    EXPECT_FALSE(TypeParam::isShowing());
}

// A network ad delivers its end from the top of its own destructor: the completion writes its
// name, which a later delivery from the base destructor would read after it is freed (a name
// too long to sit inside the string).
TYPED_TEST(MultiFullScreenTest, ANetworkAdDestroyedOnScreenReportsOnceWhileStillWhole) {
    const std::string name = "ca-app-pub-0000000000000000/0000000000";
    auto ad = this->makeChild(name, Outcome::Shows);
    int results = 0;
    ad->setResultCallback([&results](auto...) { ++results; });
    ASSERT_TRUE(ad->show());
    ad.reset();
    EXPECT_EQ(this->journal_.entries(),
              (Entries{name + ".show", name + ".destroyed", TypeParam::endEntry(name, false)}));
    EXPECT_EQ(results, 1);
    EXPECT_FALSE(TypeParam::isShowing());
}

TYPED_TEST(MultiFullScreenTest, AFormDestroyedWhileItsChildIsOnScreenIsReachedByNothing) {
    auto multi = this->makeMulti({Outcome::Refuses, Outcome::Shows});
    ASSERT_TRUE(multi->show());
    this->journal_.clear();
    multi.reset();
    // The guard delivers the child's end at once; the form has taken its relays off first.
    EXPECT_EQ(this->journal_.entries(), Entries{TypeParam::endEntry("B", false)});
    for (const auto& child : this->children_) {
        EXPECT_FALSE(TypeParam::hasResultCallback(*child));
    }
    this->journal_.clear();
    EXPECT_TRUE(TypeParam::close(*this->children_[1], true)) << "the destroyed flag";
    TypeParam::strayResult(*this->children_[1]);
    EXPECT_EQ(this->journal_.entries(), Entries{});
}

TYPED_TEST(MultiFullScreenTest, AFormItsOwnResultCallbackReleasesIsReachedByNothingAfter) {
    auto multi = this->makeMulti({Outcome::Shows, Outcome::NotLoaded});
    multi->setResultCallback([&multi](auto...) { multi.reset(); });
    ASSERT_TRUE(multi->show());
    EXPECT_TRUE(TypeParam::close(*this->children_[0], true));
    EXPECT_EQ(multi, nullptr);
    for (const auto& child : this->children_) {
        EXPECT_FALSE(TypeParam::hasResultCallback(*child));
        TypeParam::strayResult(*child);
    }
}

TYPED_TEST(MultiFullScreenTest, TheNullFormHasNothingAndCallsNothing) {
    auto null = TypeParam::makeNull(this->logger_);
    int calls = 0;
    null->setResultCallback([&calls](auto...) { ++calls; });
    null->load();
    EXPECT_FALSE(null->isLoaded());
    EXPECT_FALSE(null->show());
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(TypeParam::isShowing());
}

}  // namespace
