/*
 * Drives a Delegate against a real Switcher and records each text it delivers, so that both the
 * number and the order of deliveries are checked. A bound delegate observes its switcher under its
 * own id and takes over the current language. Setting a key looks up the template, which goes to
 * the callback at once if it has no places, or after setFormat if it has some. A language change
 * repeats the lookup with the key and arguments already stored. Misuse is checked through the
 * assertion lines it leaves in the log.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AssertionLines.h"
#include "engine/base/Value.h"
#include "qv/stagekit/language/Delegate.h"
#include "qv/stagekit/language/Switcher.h"

namespace {

using engine::Value;
using engine::ValueMap;
using qv::language::Delegate;
using qv::language::Language;
using qv::language::Switcher;
using qv::language::testing::assertionLines;

// A switcher with the same keys in English and Russian.
class DelegateTest : public ::testing::Test {
protected:
    // No language is chosen here; the tests rely on a freshly loaded switcher answering in
    // English.
    void SetUp() override {
        switcher_.loadLanguage(Language::English, ValueMap{{"title", Value("Tanks")},
                                                           {"stage", Value("Stage % of %")},
                                                           {"coins", Value("% coins")}});
        switcher_.loadLanguage(Language::Russian, ValueMap{{"title", Value("Танки")},
                                                           {"stage", Value("Этап % из %")},
                                                           {"coins", Value("% монет")}});
    }

    // A delegate bound the way a translated widget binds itself: switcher, then callback.
    std::unique_ptr<Delegate> makeBound(std::vector<std::string>& shown) {
        // The callback keeps a reference to the caller's vector, so the vector has to outlive the
        // delegate; the tests declare it first for that reason. No key is set yet, so binding
        // delivers nothing.
        auto delegate = std::make_unique<Delegate>();
        delegate->setSwitcher(&switcher_).setTextCallback([&shown](const std::string& text) {
            shown.push_back(text);
        });
        return delegate;
    }

    // Delegates local to a test are destroyed before the fixture's members, so the switcher is
    // still there when they stop observing it.
    Switcher switcher_;
};

using Texts = std::vector<std::string>;

// Ids are decimal numbers in text form that go up by one with each construction. The two must be
// built back to back: another delegate made in between would break the +1. Until a switcher or
// language is set, the language code is "_nil_".
TEST_F(DelegateTest, IdsFollowTheOrderOfConstruction) {
    const Delegate first;
    const Delegate second;
    EXPECT_EQ(std::stoi(second.getObserverId()), std::stoi(first.getObserverId()) + 1);
    EXPECT_EQ(first.getLanguage().getCode(), "_nil_");
}

TEST_F(DelegateTest, KeyWithoutPlacesShowsAtOnceAndAtEveryLanguageChange) {
    Texts shown;
    auto delegate = makeBound(shown);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(delegate->getLanguage(), Language::English);

    delegate->setKey("title");
    EXPECT_EQ(shown, (Texts{"Tanks"}));
    switcher_.changeLanguage(Language::Russian);
    switcher_.changeLanguage(Language::English);
    EXPECT_EQ(shown, (Texts{"Tanks", "Танки", "Tanks"}));
}

TEST_F(DelegateTest, KeyWithPlacesWaitsForItsArguments) {
    Texts shown;
    auto delegate = makeBound(shown);
    delegate->setKey("stage");
    EXPECT_TRUE(shown.empty());

    android::ScopedLogCapture capture(false);
    // One argument for two places: the error text is delivered like any other text, and a single
    // assertion line is logged.
    delegate->setFormat({"3"});
    EXPECT_EQ(shown, (Texts{"_invalid_argument"}));
    EXPECT_EQ(assertionLines(capture).size(), 1u);

    delegate->setFormat({"3", "250"});
    // The arguments "3" and "250" are kept from the last setFormat, so the Russian template is
    // filled without another call.
    switcher_.changeLanguage(Language::Russian);
    EXPECT_EQ(shown, (Texts{"_invalid_argument", "Stage 3 of 250", "Этап 3 из 250"}));
}

TEST_F(DelegateTest, SameKeyKeepsItsArgumentsAndADifferentKeyDropsThem) {
    Texts shown;
    auto delegate = makeBound(shown);
    delegate->setKey("stage").setFormat({"1", "2"});
    // Setting the same key again delivers again, with the stored arguments, which is why the text
    // appears twice.
    delegate->setKey("stage");
    EXPECT_EQ(shown, (Texts{"Stage 1 of 2", "Stage 1 of 2"}));

    shown.clear();
    delegate->setKey("coins");
    EXPECT_FALSE(delegate->getFormatArguments().has_value());
    // "coins" has a place and its arguments are gone, so the change of language has nothing
    // complete to show and stays silent.
    switcher_.changeLanguage(Language::Russian);
    EXPECT_TRUE(shown.empty());
    // The template is the one of the language now current, so the first text shown for this key is
    // already Russian.
    delegate->setFormat({"40"});
    EXPECT_EQ(shown, (Texts{"40 монет"}));

    // Back to a key without places: it shows by itself.
    delegate->setKey("title");
    EXPECT_EQ(shown.back(), "Танки");
}

// The replacement template "{null}" has no places, so it is shown straight away without waiting
// for arguments.
TEST_F(DelegateTest, MissingKeyShowsNullWithAssertionLines) {
    Texts shown;
    auto delegate = makeBound(shown);
    android::ScopedLogCapture capture(false);
    delegate->setKey("no_such_key");
    EXPECT_EQ(shown, (Texts{"{null}"}));
    EXPECT_FALSE(assertionLines(capture).empty());
}

TEST_F(DelegateTest, CallbackSetLastStillShowsTheText) {
    Delegate delegate;
    // With no callback yet, the text of this key reaches nobody. Setting the callback makes up for
    // it with exactly one delivery.
    delegate.setSwitcher(&switcher_).setKey("title");
    Texts shown;
    delegate.setTextCallback([&shown](const std::string& text) { shown.push_back(text); });
    EXPECT_EQ(shown, (Texts{"Tanks"}));
}

TEST_F(DelegateTest, LanguageChangeReachesEveryLiveDelegateAndNoneDestroyed) {
    Texts firstShown;
    Texts secondShown;
    Texts goneShown;
    auto first = makeBound(firstShown);
    auto second = makeBound(secondShown);
    auto gone = makeBound(goneShown);
    first->setKey("title");
    second->setKey("coins").setFormat({"7"});
    gone->setKey("title");
    // The id is copied because it is still needed after the delegate is destroyed.
    const std::string goneId = gone->getObserverId();
    gone.reset();

    switcher_.changeLanguage(Language::Russian);
    EXPECT_EQ(firstShown, (Texts{"Tanks", "Танки"}));
    EXPECT_EQ(secondShown, (Texts{"7 coins", "7 монет"}));
    EXPECT_EQ(goneShown, (Texts{"Tanks"}));
    // Its observer went with it.
    EXPECT_FALSE(switcher_.removeObserver(goneId));
}

TEST_F(DelegateTest, DelegateDestroyedDuringAChangeIsNotCalled) {
    // Whichever of the two hears the change first destroys the other.
    std::unique_ptr<Delegate> delegates[2];
    int deliveries = 0;
    for (int i = 0; i < 2; ++i) {
        delegates[i] = std::make_unique<Delegate>();
        delegates[i]->setSwitcher(&switcher_).setKey("title");
        // The index of the other delegate is captured by value, since i has moved on by the time
        // the language changes. Setting the callback delivers "Tanks" at once, and the check for
        // Russian keeps that first delivery from destroying anything.
        delegates[i]->setTextCallback([&, other = 1 - i](const std::string&) {
            ++deliveries;
            if (switcher_.getCurrentLanguage() == Language::Russian) {
                delegates[other].reset();
            }
        });
    }
    // Drops the two deliveries made while the callbacks were set, so that only those of the
    // language change are counted.
    deliveries = 0;
    android::ScopedLogCapture capture(false);
    switcher_.changeLanguage(Language::Russian);
    EXPECT_EQ(deliveries, 1);
    // Exactly one of the two is left. Which one depends on the order of notification, which the
    // test leaves open.
    EXPECT_EQ(delegates[0] == nullptr, delegates[1] != nullptr);
}

TEST_F(DelegateTest, MovingToAnotherSwitcherStopsObservingTheFirst) {
    Switcher other;
    other.loadLanguage(Language::Thailand, ValueMap{{"title", Value("รถถัง")}});
    other.changeLanguage(Language::Thailand);
    Texts shown;
    auto delegate = makeBound(shown);
    delegate->setKey("title");
    // Changing the switcher also takes over its language and shows the key again, hence the Thai
    // text with no further call.
    delegate->setSwitcher(&other);
    switcher_.changeLanguage(Language::Russian);
    EXPECT_EQ(shown, (Texts{"Tanks", "รถถัง"}));
    // False means that nothing was registered under this id any more.
    EXPECT_FALSE(switcher_.removeObserver(delegate->getObserverId()));

    // Detached: no switcher is observed and the shown text stays.
    delegate->setSwitcher(nullptr);
    EXPECT_FALSE(other.removeObserver(delegate->getObserverId()));
    EXPECT_EQ(shown.size(), 2u);
}

TEST_F(DelegateTest, WithoutASwitcherNothingIsLookedUpOrShown) {
    android::ScopedLogCapture capture(false);
    Texts shown;
    Delegate delegate;
    // A language set by hand is not enough for a lookup; that needs a switcher. Each of the three
    // calls below therefore adds one assertion line and delivers nothing, yet the key stays stored
    // for later.
    delegate.setLanguage(Language::English).setTextCallback([&shown](const std::string& text) {
        shown.push_back(text);
    });
    delegate.setKey("title");
    EXPECT_EQ(assertionLines(capture).size(), 1u);
    delegate.setFormat({});
    EXPECT_EQ(assertionLines(capture).size(), 2u);
    delegate.updateText();
    EXPECT_EQ(assertionLines(capture).size(), 3u);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(delegate.getKey(), std::optional<std::string>("title"));

    // A switcher set afterwards shows the key.
    delegate.setSwitcher(&switcher_);
    EXPECT_EQ(shown, (Texts{"Tanks"}));
}

}  // namespace
