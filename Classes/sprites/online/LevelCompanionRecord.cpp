// The online level's match state: its record with the kill tallies, the whole check of a
// partner's record, the load, and the asks of a resync with their time-outs.
#include <cstdint>
#include <set>

#include "constants/TankCatalogue.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/director/Director.h"
#include "managers/Breadcrumb.h"
#include "managers/PopupManager.h"
#include "online/DataManager.h"
#include "online/InMatchRequests.h"
#include "qv/core/Logger.h"
#include "sfs2x/data/SFSObject.h"
#include "sprites/RecordCheck.h"
#include "sprites/bosses/BossManager.h"
#include "sprites/online/LevelCompanion.h"
#include "sprites/tanks/Player.h"

namespace fortara {

namespace {

qv::core::Logger& logger() {
    return qv::core::Logger::getSystemLogger();
}

void saveTally(const std::map<std::int32_t, std::int32_t>& tally, nlohmann::json& record, const char* kindsKey,
               const char* countsKey) {
    // The map keeps the kinds ascending.
    nlohmann::json kinds = nlohmann::json::array();
    nlohmann::json counts = nlohmann::json::array();
    for (const auto& [kind, count] : tally) {
        kinds.push_back(kind);
        counts.push_back(count);
    }
    record[kindsKey] = std::move(kinds);
    record[countsKey] = std::move(counts);
}

bool checkTally(const nlohmann::json& record, RecordCheck& check, const char* kindsKey, const char* countsKey,
                std::int64_t most) {
    if (!check.integers(record, kindsKey, 0, static_cast<std::int64_t>(TankCount) - 1) ||
        !check.integers(record, countsKey, 0, most)) {
        return false;
    }
    if (record[kindsKey].size() != record[countsKey].size()) {
        return check.fail(countsKey, "not as long as its kinds");
    }
    return true;
}

}  // namespace

nlohmann::json LevelCompanion::save() const {
    nlohmann::json record = Level::save();
    saveTally(myDefeatedEnemies_, record, "c0", "c1");
    saveTally(partnerDefeatedEnemies_, record, "c2", "c3");
    return record;
}

bool LevelCompanion::checkLoad(const nlohmann::json& record, RecordCheck& check) const {
    if (!Level::checkLoad(record, check)) {
        return false;
    }
    // The base's check has seen "b4" is a count.
    const std::int64_t most = mode_ == GameMode::PvP ? kMaxDuelKills : record["b4"].get<std::int64_t>();
    if (!checkTally(record, check, "c0", "c1", most) || !checkTally(record, check, "c2", "c3", most)) {
        return false;
    }
    if (record["b0"].get<std::int64_t>() != levelNo_) {
        return check.fail("b0", "is another stage");
    }
    const std::size_t bosses = bossManager_ != nullptr ? bossManager_->getListBoss().size() : 0;
    if (record["b6"].size() != bosses) {
        return check.fail("b6", "does not hold one record per boss");
    }
    // Two users play; a tank per user.
    const nlohmann::json& players = record["b1"];
    std::set<std::int64_t> ids;
    for (const nlohmann::json& player : players) {
        if (!ids.insert(player["b7"].get<std::int64_t>()).second) {
            return check.fail("b1", "holds two tanks of one user");
        }
    }
    if (players.size() > 2) {
        return check.fail("b1", "holds more than two tanks");
    }
    return true;
}

void LevelCompanion::loadTally(const nlohmann::json& kinds, const nlohmann::json& counts,
                               std::map<std::int32_t, std::int32_t>& tally) {
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        tally[kinds[i].get<std::int32_t>()] = counts[i].get<std::int32_t>();
    }
}

bool LevelCompanion::load(const nlohmann::json& record) {
    FORTARA_BREADCRUMB();
    RecordCheck check("level");
    if (!checkLoad(record, check)) {
        logger().warn("%s: %s; record refused, the level is unchanged", __PRETTY_FUNCTION__, check.fault().c_str());
        return false;
    }
    suspended_ = true;
    const bool frozen = loadField(record);
    // The saver's partner is this client.
    loadTally(record["c2"], record["c3"], myDefeatedEnemies_);
    loadTally(record["c0"], record["c1"], partnerDefeatedEnemies_);
    loadEnemies(record, frozen);

    for (Player* player : players_) {
        if (player != nullptr) {
            engine::RefPtr<Player> held(player);
            player->removeFromParent();
        }
    }
    players_.clear();
    for (const nlohmann::json& one : record["b1"]) {
        if (Player* player = addPlayer(one["b7"].get<std::int32_t>(), one["e4"].get<std::int32_t>())) {
            player->load(one);
        }
    }
    if (!loadBosses(record["b6"])) {
        logger().warn("%s: a boss did not take its record", __PRETTY_FUNCTION__);
    }
    // The partner may never have seen this client's tank (its spawn lost on the way): it comes
    // back as a new spawn, which the partner hears of.
    if (localPlayer() == nullptr) {
        respawnPlayer(addPlayer(localUserId(), DataManager::getInstance().master ? 0 : 1));
    }
    suspended_ = false;
    return true;
}

// ---------------------------------------------------------------------------------------------
// the asks

void LevelCompanion::resumeGameOnline() {
    engine::log("====should resume game state");
    auto params = Sfs2X::SFSObject::NewInstance();
    params->PutUtfString("k_a", "ask_game_state");
    InMatchRequests::send(__PRETTY_FUNCTION__, "cmd_game_state", params);
}

void LevelCompanion::startResync() {
    if (state_ == Ended) {
        // An ended match stays ended on both clients; a loaded state would open it again.
        logger().info("%s: the match has ended; no state is asked", __PRETTY_FUNCTION__);
        return;
    }
    state_ = Paused;
    if (asksSent_ > 0 || gaveUp_) {
        return;  // one ask out at a time
    }
    askForState();
}

void LevelCompanion::askForState() {
    ++asksSent_;
    askSeconds_ = 0.f;
    answered_ = false;
    resumeGameOnline();
}

void LevelCompanion::stepResync(float dt) {
    askSeconds_ += dt;
    if (askSeconds_ < kStateAskSeconds) {
        return;
    }
    if (asksSent_ < kMaxStateAsks) {
        askForState();
        return;
    }
    giveUpResync();
}

void LevelCompanion::refuseStateAnswer() {
    answered_ = true;
    if (asksSent_ >= kMaxStateAsks) {
        giveUpResync();
    }
}

void LevelCompanion::giveUpResync() {
    logger().warn("%s: no usable match state after %d asks; the match is left", __PRETTY_FUNCTION__, asksSent_);
    asksSent_ = 0;
    gaveUp_ = true;
    state_ = Paused;
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    PopupManager::getInstance().addPopupText(kLostToastTag, kLostToastKey,
                                             engine::Vec2(window.width / 2.f, window.height / 2.f));
    engine::Director::getInstance()->popToRootScene();
}

}  // namespace fortara
