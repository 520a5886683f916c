// The null view: it fails every load at once and keeps its geometry by the views' rule,
// position = top-left + anchor x size, in float, truncated toward zero.
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "qv/ads/NullAdView.h"

namespace {

using qv::ads::NullAdView;
using Point = std::pair<int, int>;

TEST(NullAdViewTest, GeometryKeepsTheAnchoredPointAndTruncatesTowardZero) {
    struct Step {
        std::function<void(NullAdView&)> change;
        Point position;
    };
    const struct {
        const char* title;
        std::vector<Step> steps;
    } cases[] = {
        // The corner goes to (-50, -25) and stays there the second time.
        {"resizing around the centre twice",
         {{[](NullAdView& v) { v.setAnchor(0.5F, 0.5F); }, {0, 0}},
          {[](NullAdView& v) { v.setSize(100, 50); }, {0, 0}},
          {[](NullAdView& v) { v.setSize(100, 50); }, {0, 0}}}},
        // Moves of -1.5 and -2.5 pixels move the corner by 1 and 2; rounding down would move
        // the point to (11, 21).
        {"an anchor move truncates toward zero",
         {{[](NullAdView& v) { v.setSize(3, 5); }, {0, 0}},
          {[](NullAdView& v) { v.setAnchor(0.5F, 0.5F); }, {0, 0}},
          {[](NullAdView& v) { v.setPosition(10, 20); }, {10, 20}},
          {[](NullAdView& v) { v.setAnchor(0.0F, 0.0F); }, {10, 20}}}},
        {"the corner is added before truncating",
         {{[](NullAdView& v) { v.setSize(1, 1); }, {0, 0}},
          {[](NullAdView& v) { v.setAnchor(0.5F, 0.5F); }, {0, 0}},
          // The corner becomes (-50, -50): -50 + 0.5 truncates to -49.
          {[](NullAdView& v) { v.setPosition(-50, -50); }, {-49, -49}}}},
        {"growing from the right edge",
         {{[](NullAdView& v) { v.setAnchor(1.0F, 0.0F); }, {0, 0}},
          {[](NullAdView& v) { v.setPosition(480, 0); }, {480, 0}},
          {[](NullAdView& v) { v.setSize(320, 50); }, {480, 0}},
          {[](NullAdView& v) { v.setAnchor(0.0F, 1.0F); }, {480, 0}},
          {[](NullAdView& v) { v.setSize(100, 100); }, {480, 0}}}},
    };
    for (const auto& c : cases) {
        NullAdView view;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            c.steps[i].change(view);
            EXPECT_EQ(view.getPosition(), c.steps[i].position) << c.title << ", step " << i;
        }
    }
}

TEST(NullAdViewTest, StoresAnchorAndSizeAndFailsEveryLoadAtOnce) {
    NullAdView view;
    EXPECT_EQ(view.getAnchor(), (std::pair<float, float>{0.0F, 0.0F}));
    EXPECT_EQ(view.getSize(), (Point{0, 0}));
    view.setAnchor(0.25F, 0.75F);
    view.setSize(320, 50);
    EXPECT_EQ(view.getAnchor(), (std::pair<float, float>{0.25F, 0.75F}));
    EXPECT_EQ(view.getSize(), (Point{320, 50}));

    std::vector<bool> results;
    view.setLoadCallback([&results](bool loaded) { results.push_back(loaded); });
    view.load();
    view.setVisible(true);
    EXPECT_EQ(results, std::vector<bool>{false});
    EXPECT_FALSE(view.isLoaded());
}

}  // namespace
