// The command mode's test controls, which only a host started with `--test-controls` takes:
// what a two-player test sets up in each game beside the taps a player makes (the coin balance,
// the store's game mode as a host sets it, the invite-friend dialog opened as the menu opens
// it, the game-server connection dropped, the first stages opened). Each answers as the other commands do (README.md
// beside this file). Engine thread only.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace host {

class TestCommands {
public:
    // The largest balance `coins` sets: any price of the catalogue and more.
    static constexpr long kMaxCoins = 1000000000;
    // The last stage with a map.
    static constexpr long kLastStage = 250;

    // Whether the command is one of these.
    static bool isTestCommand(const std::string& command);
    // Runs one of them.
    static nlohmann::json run(const std::string& command, const std::vector<std::string>& args);
};

}  // namespace host
