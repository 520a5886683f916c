// Small stateless helpers that screens and the battlefield share: time and date texts, short
// amount texts, links, the full-screen loading cover, unique ids, a random player index and
// frame lists. Engine thread only, except generateID.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class SpriteFrame;
}  // namespace engine

namespace fortara {

class Utils {
public:
    // The loading cover's node name; popLoadingLayer removes every node of that name.
    static constexpr const char* kLoadingLayerName = "loading";
    // Above everything else of the scene.
    static constexpr int kLoadingLayerZOrder = 2147483647;
    // Half dark: the screen stays visible behind the cover.
    static constexpr std::uint8_t kLoadingLayerOpacity = 128;
    // The ids of a run start after it, so the first is 10001.
    static constexpr std::uint32_t kFirstIdBase = 10000;

    // time and date

    // Wall-clock milliseconds since the epoch, from the engine's clock.
    static std::uint64_t getTickCount();
    // "MM:SS" under an hour, "HH:MM:SS" from an hour on.
    static std::string createTimeString(int seconds);
    // The local date `days` days from now, "%d/%m/%Y".
    static std::string getCurrentDateInString(int days);

    // links (each true when a link was handed to the platform)

    static bool openURL(const std::string& link);
    // The Facebook app's page link, else the page on the web.
    static bool openFacebookPage(const std::string& id);
    // The Twitter app's user link, else the user's page on the web.
    static bool openTwitterPage(const std::string& id);
    static bool openGooglePlusPage(const std::string& id);

    // loading cover

    // Covers the running scene with a dark layer that swallows every touch and shows the
    // loading animation.
    static void pushLoadingLayer();
    // Removes every cover under the running scene.
    static void popLoadingLayer();

    // The cached frames format(i) for i = start .. start + count - 1 (the opposite order when
    // reverse is set); frames missing from the cache are left out with a log line.
    static std::vector<engine::SpriteFrame*> createFramesArray(const std::string& format, int count,
                                                               int start, bool reverse);

    // Process-wide unique id; safe from any thread.
    static std::uint32_t generateID();
    // The next id is above `id`; the counter never moves back. Safe from any thread.
    static void moveIdsPast(std::uint32_t id);
    // Test control: the next id is `last` + 1, wherever the counter stood.
    static void setLastIdForTesting(std::uint32_t last);

    // The amount without its sign: "999", "2K", "1.5K" (decimal), "3M", "1B".
    static std::string convertNumberToText(int number, bool decimal);

    // Uniform in [0, count - 1] from the engine's shared random engine; 1 gives 0 without
    // drawing. A count below 1 gives 0 with an assertion line.
    static int randomIndexPlayer(int count);
};

}  // namespace fortara
