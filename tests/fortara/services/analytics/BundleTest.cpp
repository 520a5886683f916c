/*
 * Checks how a Bundle keeps key and text pairs beside a single number, and what lookups answer for
 * keys that are present, repeated or absent. Each test fills a bundle through chained setters,
 * then compares the whole pair list or single lookups, so insertion order matters as much as
 * content.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "services/Bundle.h"

namespace {

using fortara::Bundle;
using Key = fortara::config::analytics::defaultvalue::KEYS;
using Pairs = std::vector<Bundle::Pair>;

TEST(BundleTest, PairsKeepTheirOrderAndEmptyTextsSetNothing) {
    Bundle bundle;
    EXPECT_EQ(bundle.getValue(), 0.0);
    EXPECT_EQ(bundle.getBundleSize(), 1u) << "the value alone counts as one entry";

    bundle.setData(Key::Category, "scene_menu")
        .setData(Key::Action, "track_iap")
        .setData(Key::SinkType, "")  // an empty argument leaves its pair out
        .setData(Key::Result, "iap_buy_done")
        .setValue(5);
    EXPECT_EQ(
        bundle.getAllStringData(),
        (Pairs{{Key::Category, "scene_menu"}, {Key::Action, "track_iap"}, {Key::Result, "iap_buy_done"}}));
    EXPECT_EQ(bundle.getValue(), 5.0);
    // The three stored pairs plus the value make 4; the SinkType call with its empty text adds
    // nothing.
    EXPECT_EQ(bundle.getBundleSize(), 4u);
    EXPECT_EQ(bundle.getIndexByKey(Key::SinkType), -1);
    EXPECT_EQ(bundle.getDataByKey(Key::SinkType), "");
}

TEST(BundleTest, ASecondPairOfAKeyIsKeptAndLookupsFindTheFirst) {
    Bundle bundle;
    bundle.setData(Key::Label, "dialog_exit").setData(Key::Level, "3").setData(Key::Label, "dialog_rate");
    // Setting Label again appends instead of replacing: three pairs plus the value, which was not
    // set here, give 4.
    EXPECT_EQ(bundle.getBundleSize(), 4u);
    // clang-format off
    const struct {
        Key key;
        int index;
        const char* text;
    } kLookups[] = {
        {Key::Label,    0,  "dialog_exit"},
        {Key::Level,    1,  "3"},
        {Key::Category, -1, ""},
        {Key::Unnamed,  -1, ""},
    };
    // clang-format on
    for (const auto& l : kLookups) {
        // Label sits at positions 0 and 2 and the lookup must answer 0; a key without a pair
        // answers -1.
        EXPECT_EQ(bundle.getIndexByKey(l.key), l.index) << static_cast<int>(l.key);
        EXPECT_EQ(bundle.getDataByKey(l.key), l.text) << static_cast<int>(l.key);
    }
    EXPECT_EQ(bundle.getAllStringData().back(), (Bundle::Pair{Key::Label, "dialog_rate"}));
}

}  // namespace
