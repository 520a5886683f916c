/*
 * Drives one game process along a fixed route by sending it text commands and reading its state
 * back as JSON, and turns each stop into a Picture record. run() starts the process and calls
 * route(), which hands over to battle() for the stage; both are built on tap(), picture() and
 * leaveTo(), which poll through stepUntil(). They share host_, which is emptied once a command
 * goes unanswered so that later commands fail at once, and failure_, which keeps the first problem
 * noted. The order of the route matters, because each part starts from the screen the part before
 * it left open.
 */
#include "ScreenTour.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>

#include "engine/base/RefPtr.h"
#include "engine/render/Image.h"

namespace screen_tour {

namespace {

using nlohmann::json;

// The steps between two looks at the state while waiting for a screen.
constexpr int kStepsPerLook = 30;
// How long a button may take to show (a result's tally runs first).
constexpr int kFramesToShow = 900;
// A screen is pictured this long after it showed: its side panels and gate have come in.
constexpr int kSettleFrames = 60;
// A picture is one flat colour unless this share of its pixels differs from the first one.
constexpr double kMinDetailShare = 0.01;
// Colours this close count as one (the rasteriser's dithering).
constexpr int kSameColour = 8;

}  // namespace

// A value of another type counts as missing too. nlohmann's value() throws on anything but an
// object, so this is what lets a chain like objectAt(s, "battle").value(...) run before there is a
// battle.
json objectAt(const json& state, const char* key) {
    const auto it = state.find(key);
    return it != state.end() && it->is_object() ? *it : json::object();
}

json arrayAt(const json& state, const char* key) {
    const auto it = state.find(key);
    return it != state.end() && it->is_array() ? *it : json::array();
}

bool onScreen(const json& state, const std::string& layer) { return state.value("screen", "") == layer; }

bool hasDialog(const json& state, const std::string& dialog) {
    for (const json& entry : arrayAt(state, "dialogs")) {
        if (entry.value("class", "") == dialog) return true;
    }
    return false;
}

// Entry 0 is taken as the top one; a dialog further down the list passes hasDialog() but not this.
bool topDialogIs(const json& state, const std::string& dialog) {
    const json dialogs = arrayAt(state, "dialogs");
    return !dialogs.empty() && dialogs[0].value("class", "") == dialog;
}

ScreenTour::ScreenTour(Options options) : options_(std::move(options)) {}

// Counts the pixels that differ from the first pixel by more than kSameColour in at least one of
// three channels. A 1280x720 picture has 921600 pixels, so about 9216 must differ. `problem` is
// written only on failure, and picture() relies on that.
bool ScreenTour::hasDetail(const std::string& pngFile, std::string& problem) {
    engine::RefPtr<engine::Image> image(new engine::Image());
    image->release();
    if (!image->initWithImageFile(pngFile) || image->getWidth() <= 0 || image->getHeight() <= 0) {
        problem = "the picture cannot be read";
        return false;
    }
    const int channels = engine::bytesPerPixel(image->getPixelFormat());
    // The loop below reads three bytes of each pixel, so formats with one or two are turned away
    // here. A fourth byte is stepped over by the stride and not compared.
    if (channels < 3) {
        problem = "the picture is not in colour";
        return false;
    }
    const unsigned char* data = image->getData();
    const long pixels = static_cast<long>(image->getWidth()) * image->getHeight();
    long different = 0;
    for (long i = 0; i < pixels; ++i) {
        const unsigned char* p = data + i * channels;
        for (int c = 0; c < 3; ++c) {
            if (std::abs(static_cast<int>(p[c]) - static_cast<int>(data[c])) > kSameColour) {
                ++different;
                // One differing channel is enough; without the break a pixel could be counted up
                // to three times.
                break;
            }
        }
    }
    if (static_cast<double>(different) < kMinDetailShare * static_cast<double>(pixels)) {
        problem = "the picture is one flat colour";
        return false;
    }
    return true;
}

// Each problem is printed, but only the first is kept for failure(). Since run() returns
// failure_.empty(), one call here makes the whole tour fail even though the route goes on.
void ScreenTour::note(const std::string& problem) {
    std::fprintf(stderr, "screen_tour %s: %s\n", options_.frame.c_str(), problem.c_str());
    if (failure_.empty()) failure_ = problem;
}

// A refused command leaves the process running, so later ones can still succeed; an unanswered one
// drops it. With no process left this returns false without noting anything, which keeps the
// output down to the failure that ended it.
bool ScreenTour::command(const std::string& line) {
    if (!host_) return false;
    const auto answer = host_->send(line);
    if (!answer) {
        // lastError() has to be read before the reset below, which destroys the object holding it.
        note("'" + line + "': " + host_->lastError());
        host_.reset();  // a program that stopped answering is stopped
        return false;
    }
    if (!answer->value("ok", false)) {
        note("'" + line + "' refused: " + answer->value("error", std::string("?")));
        return false;
    }
    return true;
}

std::optional<json> ScreenTour::state() {
    if (!host_) return std::nullopt;
    auto answer = host_->send("state");
    if (!answer || !answer->value("ok", false)) {
        note("state: " + (answer ? answer->dump() : host_->lastError()));
        return std::nullopt;
    }
    return answer;
}

// Looks before it steps, so a state that already passes costs no frames and a limit of 0 means a
// single look. Steps are whole, so the limit rounds up: 600 frames are 20 steps, while 100 would
// be 4 steps or 120 frames. At the limit the last state is returned although it does not pass, so
// callers must test it again; nullopt means the program failed to step or answer.
std::optional<json> ScreenTour::stepUntil(const std::function<bool(const json&)>& pass, int frames) {
    std::optional<json> now = state();
    for (int done = 0; now && !pass(*now) && done < frames; done += kStepsPerLook) {
        if (!command("step " + std::to_string(kStepsPerLook))) return std::nullopt;
        now = state();
    }
    return now;
}

// The expectation is tested again after the settling frames, so a screen that shows briefly and
// goes away counts as not reached. A Picture is stored in every case, failed ones included, which
// lets the index list them.
bool ScreenTour::picture(const std::string& screen, const std::function<bool(const json&)>& expect, int frames) {
    Picture picture;
    picture.screen = screen;
    picture.file = screen + "-" + options_.frame + ".png";
    std::optional<json> now = stepUntil(expect, frames);
    // Settled: the screen's pieces slide in and its buttons take taps only afterwards.
    if (now && expect(*now) && command("step " + std::to_string(kSettleFrames))) now = state();
    if (!now || !expect(*now)) {
        // A state that arrived but did not pass is described by its screen and dialogs; with no
        // state at all, the first noted failure is the explanation.
        picture.problem = now ? "not reached: the state shows " + now->value("screen", std::string()) + " " +
                                    arrayAt(*now, "dialogs").dump()
                              : "not reached: " + failure_;
    } else {
        picture.reached = true;
        const std::string path = options_.outFolder + "/" + picture.file;
        if (!command("screenshot " + path)) {
            picture.problem = "no screenshot";
        } else {
            // The result can be ignored because hasDetail() fills the problem whenever it returns
            // false, and the code below goes by the problem alone.
            hasDetail(path, picture.problem);
        }
    }
    if (!picture.problem.empty()) {
        std::fprintf(stderr, "screen_tour %s: %s: %s\n", options_.frame.c_str(), screen.c_str(), picture.problem.c_str());
    }
    // Read before the move below, after which the strings in `picture` can no longer be relied on.
    const bool good = picture.problem.empty();
    pictures_.push_back(std::move(picture));
    return good;
}

// The dialog list must be empty as well, so a layer still covered by a dialog does not pass.
bool ScreenTour::pictureScreen(const std::string& screen, const std::string& layer, int frames) {
    return picture(screen, [layer](const json& s) { return onScreen(s, layer) && arrayAt(s, "dialogs").empty(); }, frames);
}

// Only the top dialog is checked; the screen beneath it may be any.
bool ScreenTour::pictureDialog(const std::string& screen, const std::string& dialog, int frames) {
    return picture(screen, [dialog](const json& s) { return topDialogIs(s, dialog); }, frames);
}

// The work folder must exist already, since opening the profile for writing does not create it.
// The profile has to be complete before the program starts, because its path is passed on the
// command line.
bool ScreenTour::run() {
    host_process::HostProcess::Options options;
    options.program = options_.host;
    // The tour pictures screens, not ads: no ad network ever fills, so a stage end goes
    // straight on to the result scene.
    const std::string profile = options_.workFolder + "/device-profile.json";
    // The stream is a temporary destroyed at the end of this condition, so the file is flushed and
    // closed before the child is started.
    if (!(std::ofstream(profile) << R"({"ads":{"load":"silent","load_seconds":3600}})" << '\n')) {
        note("cannot write " + profile);
        return false;
    }
    options.args = {"--control", "--headless", "--mute", "--frame", options_.frame, "--data",
                    options_.workFolder + "/data", "--device-profile", profile};
    options.logFile = options_.workFolder + "/fortara.log";
    host_ = std::make_unique<host_process::HostProcess>(options);
    if (!host_->started()) {
        note("cannot start " + options_.host);
        return false;
    }
    route();
    if (host_) {
        command("quit");
        // wait() gives nullopt for a program still running after 30 seconds or killed by a signal.
        // That compares unequal to 0, so both are noted just like a non-zero exit status.
        if (host_->wait(std::chrono::seconds(30)) != 0) note("the program did not quit cleanly");
    }
    return failure_.empty();
}

namespace {

// The first node of the state the test accepts, or none.
template <class Accept>
std::optional<json> findNode(const json& state, Accept accept) {
    // The array is a temporary that lives only as long as this loop, so the match is returned as a
    // copy.
    for (const json& node : arrayAt(state, "nodes")) {
        if (accept(node)) return node;
    }
    return std::nullopt;
}

// Entries of "classes" are plain strings, unlike the objects in "nodes" and "dialogs", so they are
// compared directly.
bool hasClass(const json& state, const std::string& kind) {
    for (const json& entry : arrayAt(state, "classes")) {
        if (entry == kind) return true;
    }
    return false;
}

// Takes x and y as the node's centre and w and h as its full size, edges included: a node at x 100
// with width 40 covers 80 to 120.
bool inside(const json& node, double x, double y) {
    const double halfW = node.value("w", 0.0) / 2;
    const double halfH = node.value("h", 0.0) / 2;
    return std::fabs(x - node.value("x", 0.0)) <= halfW && std::fabs(y - node.value("y", 0.0)) <= halfH;
}

// The developer console's ten taps on the window's edges, then its command typed in.
constexpr int kAccessSequence[] = {1, 0, 1, 0, 0, 1, 0, 1, 0, 0};
// Distance of the taps from the left or right edge, in design units: with a design width of 960
// they land at x 25 and x 935.
constexpr double kHotspotInset = 25;

}  // namespace

// Waits up to 900 frames, or 30 looks, for a matching node, then sends the tap by name and not by
// position. The route ignores the result: a node that never shows is noted, and the next picture
// records what was on screen instead.
bool ScreenTour::tap(const std::string& name) {
    const auto shows = [&](const json& s) {
        return findNode(s, [&](const json& n) {
                   return n.value("name", "") == name || n.value("member", "") == name || n.value("title", "") == name;
               }).has_value();
    };
    const auto now = stepUntil(shows, kFramesToShow);
    if (!now || !shows(*now)) {
        note("no " + name + " to tap on " + (now ? now->value("screen", std::string()) : std::string("?")));
        return false;
    }
    return command("tap " + name);
}

bool ScreenTour::tapAt(double x, double y) {
    return command("tap-at " + std::to_string(x) + " " + std::to_string(y));
}

// Sends no key or tap to leave; the caller must have done that already.
bool ScreenTour::leaveTo(const std::string& layer) {
    const auto now = stepUntil([&](const json& s) { return onScreen(s, layer) && arrayAt(s, "dialogs").empty(); }, 600);
    if (!now || !onScreen(*now, layer) || !(*now)["dialogs"].empty()) {
        note("did not get back to " + layer);
        return false;
    }
    // The screen's widgets slide in before they take taps.
    return command("step 60");
}

// Starts and ends on the menu, so calls can follow one another. No result is checked, so one
// missing screen does not stop the tour.
void ScreenTour::menuScreen(const std::string& button, const std::string& screen, const std::string& layer) {
    tap(button);
    pictureScreen(screen, layer);
    command("back");
    leaveTo("MenuLayer");
}

// The menu layer may still be the current screen under a dialog; it is the empty dialog list
// awaited by leaveTo() that shows the dialog has closed.
void ScreenTour::menuDialog(const std::string& button, const std::string& screen, const std::string& dialog) {
    tap(button);
    pictureDialog(screen, dialog);
    command("back");
    leaveTo("MenuLayer");
}

// The layer's name stays the same from tab to tab, so a change is detected by comparing the node
// list with the one read after the previous tab. The first tab is exempt, as it may be the one
// already open.
void ScreenTour::tabs(const std::string& screen, const std::vector<std::pair<std::string, std::string>>& tabs,
                      const std::function<bool(const json&)>& on) {
    json previous;
    if (auto now = state()) previous = (*now)["nodes"];
    for (const auto& [tap, name] : tabs) {
        // The loop's own `tap` string hides the method, hence `this->`.
        this->tap(tap);
        // A tab shows when the screen is still there and its content changed.
        picture(screen + "-" + name, [&](const json& s) { return on(s) && (arrayAt(s, "nodes") != previous || tap == tabs.front().first); });
        if (auto now = state()) previous = (*now)["nodes"];
    }
}

// In the sequence 0 is the left edge and 1 the right, all tapped at half height. The line is put
// between double quotes as it stands, so pass one without quotes of its own.
bool ScreenTour::openConsoleCommand(const std::string& line) {
    const auto now = state();
    if (!now) return false;
    // The taps use the design size the state reports, not the window size in options_.frame.
    const double width = (*now)["design"].value("width", 0.0);
    const double height = (*now)["design"].value("height", 0.0);
    for (int hotspot : kAccessSequence) {
        if (!tapAt(hotspot == 0 ? kHotspotInset : width - kHotspotInset, height / 2)) return false;
    }
    command("step 30");
    // Read afresh, because the state above was taken before the console opened and cannot list its
    // edit box.
    const auto shown = state();
    const std::optional<json> box = shown ? findNode(*shown, [](const json& n) { return n.value("class", "") == "EditBox"; }) : std::nullopt;
    if (!box) {
        note("the developer console did not open");
        return false;
    }
    // Each part runs only if the one before it succeeded: the box is tapped before the text is
    // typed, and return is pressed only once the text was accepted.
    return tapAt(box->value("x", 0.0), box->value("y", 0.0)) && command("step 2") &&
           command("text \"" + line + "\"") && command("key return");
}

// Each block begins on the menu with no dialog open and must leave it that way. The stage comes
// last because battle() ends elsewhere.
void ScreenTour::route() {
    // First launch: the privacy question over the menu.
    pictureDialog("privacy", "PrivacyDialog", 1800);
    // pictureScreen() passes only with no dialog open, so the menu cannot be pictured until this
    // one is accepted.
    tap("Accept");
    pictureScreen("menu", "MenuLayer");
    command("step 60");

    menuScreen("onSettingClicked", "settings", "SettingsLayer");
    menuScreen("onAboutClicked", "about", "AboutLayer");

    // Written out instead of using menuScreen(), because the tabs have to be pictured before the
    // back key is sent.
    tap("onHelpClicked");
    pictureScreen("help", "HelpLayer");
    tabs("help", {{"enemyBtn", "enemies"}, {"bossBtn", "bosses"}, {"bonusBtn", "bonuses"}, {"envBtn", "terrain"}},
         [](const json& s) { return onScreen(s, "HelpLayer"); });
    command("back");
    leaveTo("MenuLayer");

    menuDialog("onAchievementClicked", "achievements", "AchievementDialog");
    menuDialog("onUserInfoClicked", "profile", "UserInfoDialog");
    menuDialog("onTankUpgradeClicked", "tank-upgrades", "TankUpgradeDialog");

    tap("onCoinShopClicked");
    // All the tabs sit in the same ShopDialog, so the tab's own layer among the classes tells them
    // apart. The inner lambda copies `tab` because it outlives the call that made it.
    const auto shop = [](const std::string& tab) {
        return [tab](const json& s) { return topDialogIs(s, "ShopDialog") && hasClass(s, tab); };
    };
    // No tab is tapped first: the coin tab is expected to be open when the shop appears.
    picture("shop-coins", shop("ShopCoinLayer"));
    tap("Dollars");
    picture("shop-dollars", shop("ShopDollarLayer"));
    tap("Boosters");
    picture("shop-boosters", shop("ShopBonusLayer"));
    tap("Tanks");
    picture("shop-tanks", shop("ShopTankLayer"));
    tap("onButtonBackClicked");
    leaveTo("MenuLayer");

    menuScreen("onCrateClicked", "crates", "CrateLayer");

    // A campaign stage: the map, the stage-start dialog, the battle.
    tap("onStageClicked");
    pictureScreen("stage-map", "MapLayer");
    command("step 60");
    tap("widgetMap");
    pictureDialog("stage-start", "StageStartDialog");
    command("step 30");
    tap("onFightClicked");
    battle();
}

// Expects the fight button to have just been tapped. Plays the stage once to the result screen and
// once to the revive offer, then goes through the menu and help screen to the test list.
void ScreenTour::battle() {
    const auto inBattle = [](const json& s) { return onScreen(s, "GameLayer") && objectAt(s, "battle").contains("players"); };
    stepUntil(inBattle, 600);
    command("step 240");  // the gate opens, the first enemies come in
    // Taken before any key is pressed, as the position the keyboard picture is compared with.
    const auto before = state();
    const auto playerOf = [](const json& s) {
        const json players = arrayAt(objectAt(s, "battle"), "players");
        return players.empty() ? json::object() : players[0];
    };
    // A few seconds of keyboard play: up, then up and right with the fire button held.
    command("key up down");
    command("step 60");
    command("key right down");
    command("key space down");
    command("step 60");
    // Empty when the state could not be read; the test below then fails, so a missing start is not
    // mistaken for movement.
    const json start = before ? playerOf(*before) : json::object();
    // The limit of 0 frames means no waiting: the steps above must already have moved the player,
    // on either axis. The keys are still held during the settling frames and released only after
    // the picture.
    picture("battle-keyboard", [&](const json& s) {
        const json player = playerOf(s);
        return inBattle(s) && !player.empty() && !start.empty() &&
               (player.value("y", 0.0) != start.value("y", 0.0) || player.value("x", 0.0) != start.value("x", 0.0));
    }, 0);
    command("key space up");
    command("key right up");
    command("key up up");

    // Auto-play: the toggle under AUTO, tapped where no other button covers it.
    if (const auto now = state()) {
        const std::optional<json> toggle = findNode(*now, [](const json& n) { return n.value("class", "") == "MenuItemToggle"; });
        bool tapped = false;
        // Offsets are shares of the toggle's height, all below one half, so each point stays on
        // it. For a height of 50 at y 300 the tries are 300, 280, 320, 290 and 310.
        for (double dy : {0.0, -0.4, 0.4, -0.2, 0.2}) {
            if (!toggle || tapped) break;
            const double x = toggle->value("x", 0.0);
            const double y = toggle->value("y", 0.0) + dy * toggle->value("h", 0.0);
            const std::optional<json> cover = findNode(*now, [&](const json& n) {
                const std::string kind = n.value("class", "");
                return (kind == "ControlButton" || kind == "Button") && inside(n, x, y);
            });
            if (!cover) tapped = tapAt(x, y);
        }
        if (!tapped) note("no free place to tap the auto-play switch");
    }
    command("step 180");
    // A missing autoPlay reads as false, so this passes only when the state itself confirms that
    // the tap took effect.
    picture("battle-autoplay", [&](const json& s) { return inBattle(s) && objectAt(s, "battle").value("autoPlay", false); }, 0);

    tap("buttonPause");
    // Pausing leaves GameLayer as the screen and is recognised by PauseLayer among the classes, so
    // resuming is awaited below as the absence of that class.
    picture("pause", [&](const json& s) { return onScreen(s, "GameLayer") && hasClass(s, "PauseLayer"); });
    tap("Play");
    stepUntil([&](const json& s) { return inBattle(s) && !hasClass(s, "PauseLayer"); }, 300);

    // Auto-play for a minute of the stage; the developer build's pass button ends it won when
    // auto-play has not by then.
    auto ended = stepUntil([](const json& s) { return onScreen(s, "ResultLayer"); }, 3600);
    // An empty `ended` means the program failed, and there is nothing to tap. Otherwise this is
    // the last state after at most 3600 frames, or 120 steps.
    if (ended && !onScreen(*ended, "ResultLayer")) tap("buttonPass");
    pictureScreen("result-won", "ResultLayer");

    // The stage again, lost this time: the revive offer.
    command("step 60");
    tap("buttonReplay");
    stepUntil([](const json& s) { return topDialogIs(s, "StageStartDialog"); }, 600);
    command("step 30");
    tap("onFightClicked");
    stepUntil(inBattle, 600);
    command("step 120");
    tap("buttonFail");
    pictureDialog("revive", "ReviveDialog");

    // Back to the menu, and the developer console's test list from the help screen.
    command("back");
    stepUntil([](const json& s) { return onScreen(s, "ResultLayer") && arrayAt(s, "dialogs").empty(); }, 1200);
    command("step 60");
    tap("buttonBack");
    leaveTo("MenuLayer");
    tap("onHelpClicked");
    // Used here for arriving, not going back: it waits until the help layer is free of dialogs and
    // then lets it settle.
    leaveTo("HelpLayer");
    // If the console fails, the two pictures below are left out of pictures() instead of being
    // listed as not reached; the noted failure still makes run() return false.
    if (openConsoleCommand("OPEN TEST SCENE")) {
        picture("test-list", [](const json& s) { return hasClass(s, "TestController"); });
        // The entry is found by its text, which tap() does not look at, so it is tapped by
        // position. If it is not listed, nothing is tapped and the picture below records the miss.
        const auto list = state();
        const std::optional<json> entry = list ? findNode(*list, [](const json& n) { return n.value("text", "") == "HighScoresLayer"; }) : std::nullopt;
        if (entry) tapAt(entry->value("x", 0.0), entry->value("y", 0.0));
        pictureScreen("high-scores", "HighScoresLayer");
    }
}

}  // namespace screen_tour
