// Where the game would talk to the platform's game services (leaderboards, achievements).
// The callers are wired; every hook is empty.
#pragma once

#include <cstdint>
#include <string>

namespace fortara {

class GameServices {
public:
    static GameServices& getInstance();

    void initialize();
    void reloadAchievements();
    void showHighscoresLeaderboard();
    void showAllLeaderboards();
    void showAchievements();
    void submitScore(std::uint64_t score);
    void unlockAchievement(const std::string& id);
    void incrementAchievement(const std::string& id, std::int32_t steps);
    void logIn();

private:
    GameServices() = default;
};

}  // namespace fortara
