// The screen tour: one `fortara --control` game from a first launch on a fresh data folder,
// driven through every screen a player can reach, each one checked (the state names it) and
// pictured (a PNG that is not one flat colour) into the output folder.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "HostProcess.h"

namespace screen_tour {

struct Picture {
    std::string screen;  // the screen's name, the file's stem
    std::string file;    // relative to the output folder
    bool reached = false;
    std::string problem;  // why it failed; empty when it did not
};

class ScreenTour {
public:
    struct Options {
        std::string host;       // the fortara program
        std::string outFolder;  // the pictures go here
        std::string frame;      // WxH
        std::string workFolder;  // the game's data folder and log go here
    };

    explicit ScreenTour(Options options);

    // Runs the whole tour; false when the program could not be started or driven.
    bool run();
    const std::vector<Picture>& pictures() const { return pictures_; }
    // The first thing that went wrong with the program itself, or "".
    const std::string& failure() const { return failure_; }

    // Whether a PNG file has more than one colour (a sliver of difference is not enough).
    static bool hasDetail(const std::string& pngFile, std::string& problem);

private:
    // The tour's route, screen by screen; the battle's part of it.
    void route();
    void battle();
    // A menu button's screen or dialog pictured, then the back key to the menu.
    void menuScreen(const std::string& button, const std::string& screen, const std::string& layer);
    void menuDialog(const std::string& button, const std::string& screen, const std::string& dialog);
    // Each tab tapped and pictured while `on` holds.
    void tabs(const std::string& screen, const std::vector<std::pair<std::string, std::string>>& tabs,
              const std::function<bool(const nlohmann::json&)>& on);
    // Waits for the screen with no dialog over it, then lets its widgets slide in.
    bool leaveTo(const std::string& layer);
    // Taps the node of that name, member or title once it shows (a test failure when it does not).
    bool tap(const std::string& name);
    bool tapAt(double x, double y);
    // Opens the developer console by its taps and runs the command line in it.
    bool openConsoleCommand(const std::string& line);

    // Pictures the screen when the state passes `expect`, stepping up to `frames` frames for it.
    bool picture(const std::string& screen, const std::function<bool(const nlohmann::json&)>& expect,
                 int frames = 600);
    bool pictureScreen(const std::string& screen, const std::string& layer, int frames = 600);
    bool pictureDialog(const std::string& screen, const std::string& dialog, int frames = 600);

    // One command; false (and the failure noted) when it was refused or not answered.
    bool command(const std::string& line);
    std::optional<nlohmann::json> state();
    // Steps until the state passes, at most `frames` frames; the last state read.
    std::optional<nlohmann::json> stepUntil(const std::function<bool(const nlohmann::json&)>& pass, int frames);
    void note(const std::string& problem);

    Options options_;
    std::unique_ptr<host_process::HostProcess> host_;
    std::vector<Picture> pictures_;
    std::string failure_;
};

// A member of a state that is an object or an array; an empty one when it is missing or null.
nlohmann::json objectAt(const nlohmann::json& state, const char* key);
nlohmann::json arrayAt(const nlohmann::json& state, const char* key);

// State tests the route uses.
bool onScreen(const nlohmann::json& state, const std::string& layer);
bool hasDialog(const nlohmann::json& state, const std::string& dialog);
bool topDialogIs(const nlohmann::json& state, const std::string& dialog);

}  // namespace screen_tour
