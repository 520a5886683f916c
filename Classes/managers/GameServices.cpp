/*
 * Keeps one process-wide object of leaderboard and achievement hooks whose bodies are empty, so a
 * call returns at once, changes no state and needs no earlier initialize() or logIn().
 */
#include "managers/GameServices.h"

namespace fortara {

GameServices& GameServices::getInstance() {
    static GameServices services;
    return services;
}

void GameServices::initialize() {}

void GameServices::reloadAchievements() {}

void GameServices::showHighscoresLeaderboard() {}

void GameServices::showAllLeaderboards() {}

void GameServices::showAchievements() {}

void GameServices::submitScore(std::uint64_t /*score*/) {}

void GameServices::unlockAchievement(const std::string& /*id*/) {}

void GameServices::incrementAchievement(const std::string& /*id*/, std::int32_t /*steps*/) {}

void GameServices::logIn() {}

}  // namespace fortara
