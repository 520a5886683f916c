// The player's answer to "rate the game?", kept across runs and versions in saved items 4 to 8:
// the version code seen at the last start, the starts of that version, when the answer was
// given, the answer and how often the player asked to be reminded later. A new version code
// forgets the answer (the later count stays). Engine thread only.
#pragma once

#include <cstdint>
#include <functional>

namespace qv::stagekit {
class Dialog;
}

namespace fortara {

// The rate-prompt answer, saved as item 7; the numbers are the saved file's texts.
enum class AppRate : std::int32_t {
    Undecided = 0,  // never answered in this version
    Rated = 1,      // the store page was opened
    RemindLater = 2,
    Declined = 3,
};

class AppRateManager {
public:
    // Runs after the prompt's hide transition, with the prompt.
    using HideCallback = std::function<void(qv::stagekit::Dialog*)>;

    // The game reaches the one manager through getInstance(); tests build their own.
    AppRateManager() = default;
    AppRateManager(const AppRateManager&) = delete;
    AppRateManager& operator=(const AppRateManager&) = delete;

    static AppRateManager& getInstance();

    // Once per process, at every launch: counts this start of the app's version, and on the
    // first start of a new version forgets the answer. A second call writes an assertion line
    // and changes nothing.
    void initialize();
    bool isInitialized() const { return initialized_; }

    // Whether the prompt may be shown now: never after a rating or a decline in this version,
    // a day after a remind-later, and at once (unless the clock went back) when undecided.
    // Before initialize: an assertion line, then the same answer from the saved items.
    bool canShow() const;
    // When canShow() allows it, opens the prompt at the top dialog level, the callback (if set)
    // running after its hide, and returns true. Otherwise, or when the prompt's layout gives no
    // prompt (one error line), opens nothing and returns false.
    bool tryShow(HideCallback callback);
    // The same without asking canShow(); a layout that gives no prompt opens nothing (one error
    // line).
    void show(HideCallback callback);
    // Records the answer; a rating opens the store page, a remind-later restarts the day and
    // counts one more. Before initialize: an assertion line, then the same work.
    void setRate(AppRate rate);
    // Opens the game's store page with the engine's URL opener.
    void openUrl() const;

private:
    // Builds the prompt and shows it at the top level; false when the layout gives none.
    bool openPrompt(HideCallback callback);

    bool initialized_ = false;
};

}  // namespace fortara
