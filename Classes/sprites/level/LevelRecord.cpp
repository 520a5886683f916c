// The level's part of the stage state record: writing it, checking a received one whole, and
// applying it in the record's order.
#include <cstdint>
#include <string>
#include <vector>

#include "constants/GameMode.h"
#include "constants/TankCatalogue.h"
#include "qv/core/Logger.h"
#include "sprites/Bonus.h"
#include "sprites/RecordCheck.h"
#include "sprites/bosses/BaseBoss.h"
#include "sprites/bosses/BossManager.h"
#include "sprites/level/Level.h"
#include "sprites/map/ClassicTMXMap.h"
#include "sprites/tanks/Enemy.h"
#include "sprites/tanks/Player.h"

namespace fortara {

namespace {

// A restored enemy starts as the basic picture of kind 1 at the origin; its record sets the rest.
constexpr int kRestoredEnemyKind = 1;

qv::core::Logger& logger() {
    return qv::core::Logger::getSystemLogger();
}

// Each element of the array under `key` checked by `checkOne(record, check)`.
template <typename CheckOne>
bool checkEach(const nlohmann::json& record, const char* key, RecordCheck& check, CheckOne checkOne) {
    if (!check.objects(record, key)) {
        return false;
    }
    // Safe to index only because the objects() test above has passed.
    const nlohmann::json& items = record[key];
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Each element gets a check of its own; the first one that is not adopted ends the walk,
        // and later elements are not looked at.
        RecordCheck nested = check.element(key, i);
        checkOne(items[i], nested);
        if (!check.adopt(nested)) {
            return false;
        }
    }
    return true;
}

}  // namespace

// The keys written here are the ones checkRecord demands and the load methods read back, so a key
// renamed or added here has to change there too.
nlohmann::json Level::save() const {
    nlohmann::json record = nlohmann::json::object();
    record["b0"] = levelNo_;
    record["a2"] = duration_;
    record["a5"] = done_;
    record["a6"] = maxActiveEnemies_;
    record["a7"] = nlohmann::json(std::vector<std::int32_t>(enemyQueue_.begin(), enemyQueue_.end()));
    record["b4"] = totalEnemies_;
    // Without a map the key is still written, as an empty object, so the record keeps the same set
    // of keys.
    record["b2"] = map_ != nullptr ? map_->save() : nlohmann::json::object();
    record["b3"] = freezeTimeLeft_;
    record["b5"] = state_;

    nlohmann::json bonuses = nlohmann::json::array();
    for (const Bonus* bonus : bonuses_) {
        if (bonus != nullptr) {
            bonuses.push_back(bonus->save());
        }
    }
    record["a1"] = std::move(bonuses);

    // The map keeps the kinds ascending.
    nlohmann::json kinds = nlohmann::json::array();
    nlohmann::json counts = nlohmann::json::array();
    // Kinds and counts go out as two parallel arrays: counts {2: 5, 7: 1} become a3 = [2, 7] and
    // a4 = [5, 1], and loadField pairs them again by index.
    for (const auto& [kind, count] : defeatedCounts_) {
        kinds.push_back(kind);
        counts.push_back(count);
    }
    record["a3"] = std::move(kinds);
    record["a4"] = std::move(counts);

    nlohmann::json enemies = nlohmann::json::array();
    for (const Enemy* enemy : enemies_) {
        if (enemy != nullptr) {
            enemies.push_back(enemy->save());
        }
    }
    record["a9"] = std::move(enemies);

    nlohmann::json players = nlohmann::json::array();
    for (const Player* player : players_) {
        if (player != nullptr) {
            players.push_back(player->save());
        }
    }
    record["b1"] = std::move(players);
    record["b6"] = saveBosses();
    return record;
}

// Judges the record alone, without touching a level's state, so it can run before anything is
// applied. What depends on this level's own bosses is left to checkBossKinds.
bool Level::checkRecord(const nlohmann::json& record, RecordCheck& check, bool online) {
    if (!check.object(record)) {
        return false;
    }
    check.integer(record, "b0");
    check.number(record, "a2");
    check.boolean(record, "a5");
    check.integer(record, "a6");
    // Each queued number is later handed to Enemy::create as a kind, so it has to lie below
    // TankCount.
    check.integers(record, "a7", 0, static_cast<std::int64_t>(TankCount) - 1);
    // Negative totals are refused because loadField reads b4 as an unsigned 64-bit number, where
    // -1 would become an enormous count.
    check.integer(record, "b4", 0, INT64_MAX);
    check.child(record, "b2");
    check.number(record, "b3");
    check.integer(record, "b5", New, Ended);
    check.integers(record, "a3");
    check.integers(record, "a4");
    // The fields are indexed directly from here on, and a const nlohmann::json must not be asked
    // for a key it lacks, so a fault found so far ends the check.
    if (!check.ok()) {
        return false;
    }
    // loadField walks a3 and reads a4 at the same index; a shorter a4 would be read past its end.
    if (record["a3"].size() != record["a4"].size()) {
        return check.fail("a4", "not as long as a3");
    }
    // The chain stops at the first array that fails. b6 comes last, and is indexed only once it is
    // known to be an array of objects.
    return checkEach(record, "a1", check, Bonus::checkRecord) &&
           checkEach(record, "a9", check, Enemy::checkRecord) &&
           checkEach(record, "b1", check,
                     [online](const nlohmann::json& one, RecordCheck& nested) {
                         return Player::checkRecord(one, nested, online);
                     }) &&
           check.objects(record, "b6") && checkBossRecords(record["b6"], check);
}

bool Level::checkLoad(const nlohmann::json& record, RecordCheck& check) const {
    // The order matters: checkBossKinds indexes b6 and hands its elements to the bosses, which
    // needs a record that has already passed checkRecord.
    return checkRecord(record, check, isOnlineMode(mode_)) && checkBossKinds(record["b6"], check);
}

// Nothing is changed until the whole record has passed. A false result therefore has two meanings:
// the record was refused and the level is untouched, or everything was applied except that the
// bosses did not fit.
bool Level::load(const nlohmann::json& record) {
    RecordCheck check("level");
    if (!Level::checkLoad(record, check)) {
        logger().warn("%s: %s; record refused, the level is unchanged", __PRETTY_FUNCTION__,
                      check.fault().c_str());
        return false;
    }
    // loadField runs first, as the argument, so the map and the freeze time are in place before
    // any enemy is made; its result says whether those enemies start frozen.
    loadEnemies(record, loadField(record));

    const nlohmann::json& players = record["b1"];
    for (std::size_t i = 0; i < players.size(); ++i) {
        // Records are matched to tanks by position. With fewer records than tanks, the remaining
        // tanks keep their present state.
        if (i >= players_.size() || players_[i] == nullptr) {
            logger().warn("%s: %zu player records for %zu player tanks; the surplus is skipped",
                          __PRETTY_FUNCTION__, players.size(), players_.size());
            break;
        }
        players_[i]->load(players[i]);
    }

    return loadBosses(record["b6"]);
}

bool Level::loadField(const nlohmann::json& record) {
    levelNo_ = record["b0"].get<std::int32_t>();
    duration_ = record["a2"].get<float>();
    done_ = record["a5"].get<bool>();
    maxActiveEnemies_ = record["a6"].get<std::int32_t>();
    enemyQueue_.clear();
    for (const nlohmann::json& kind : record["a7"]) {
        enemyQueue_.push_back(kind.get<std::int32_t>());
    }
    totalEnemies_ = record["b4"].get<std::uint64_t>();

    // A map that refuses its part does not stop the load; the fields after it are still applied.
    if (map_ != nullptr && !map_->load(record["b2"])) {
        logger().warn("%s: the map's edits were not replayed; the rest of the record is applied",
                      __PRETTY_FUNCTION__);
    }

    freezeTimeLeft_ = record["b3"].get<float>();
    state_ = record["b5"].get<std::int32_t>();
    const bool frozen = freezeTimeLeft_ > 0.f;
    // The record's enemies do not exist yet at this point, so this call cannot reach them;
    // loadEnemies pauses each one itself.
    if (frozen) {
        toggleEnemyFreeze(true);
    }

    for (const nlohmann::json& one : record["a1"]) {
        Bonus* bonus = Bonus::create(BonusType::Grenade);
        if (bonus == nullptr || !bonus->load(one)) {
            logger().error("%s: a pickup of the record cannot be made; left out", __PRETTY_FUNCTION__);
            continue;
        }
        addBonus(bonus);
    }

    const nlohmann::json& kinds = record["a3"];
    const nlohmann::json& counts = record["a4"];
    // Counts are assigned, not added, so a kind listed twice ends with its last count.
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        // Straight into the counts: a restored count is no new kill for the achievements.
        defeatedCounts_[kinds[i].get<std::int32_t>()] = counts[i].get<std::int32_t>();
    }
    return frozen;
}

void Level::loadEnemies(const nlohmann::json& record, bool frozen) {
    for (const nlohmann::json& one : record["a9"]) {
        Enemy* enemy =
            Enemy::create(map_, this, kRestoredEnemyKind, engine::Vec2(0.f, 0.f), Direction::None, bots_);
        // One enemy that cannot be made is left out, and the rest of the array is still loaded.
        if (enemy == nullptr) {
            logger().error("%s: an enemy of the record cannot be made; left out", __PRETTY_FUNCTION__);
            continue;
        }
        enemy->load(one);
        // Frozen at once, not only from the countdown's next tick.
        enemy->setPaused(frozen);
        enemies_.push_back(enemy);
    }
}

// ---------------------------------------------------------------------------------------------
// boss records

nlohmann::json Level::saveBosses() const {
    // With no boss manager the array is empty, which loadBosses accepts on a level without bosses,
    // since 0 records match 0 bosses.
    nlohmann::json records = nlohmann::json::array();
    if (bossManager_ != nullptr) {
        for (const BaseBoss* boss : bossManager_->getListBoss()) {
            records.push_back(boss->save());
        }
    }
    return records;
}

bool Level::checkBossRecords(const nlohmann::json& records, RecordCheck& check) {
    if (!check.ok() || !records.is_array()) {
        return false;
    }
    for (std::size_t i = 0; i < records.size(); ++i) {
        RecordCheck nested = check.element("b6", i);
        BaseBoss::checkRecord(records[i], nested);
        if (!check.adopt(nested)) {
            return false;
        }
    }
    return true;
}

bool Level::checkBossKinds(const nlohmann::json& records, RecordCheck& check) const {
    const std::vector<BaseBoss*> bosses =
        bossManager_ != nullptr ? bossManager_->getListBoss() : std::vector<BaseBoss*>();
    // Differing lengths are no fault of the record here. With 2 records for 1 boss the check
    // passes, the rest of the level is loaded, and loadBosses then skips the bosses with a warning
    // and returns false.
    if (records.size() != bosses.size()) {
        return true;
    }
    for (std::size_t i = 0; i < bosses.size(); ++i) {
        RecordCheck nested = check.element("b6", i);
        bosses[i]->checkOwnRecord(records[i], nested);
        if (!check.adopt(nested)) {
            return false;
        }
    }
    return true;
}

bool Level::loadBosses(const nlohmann::json& records) {
    const std::vector<BaseBoss*> bosses =
        bossManager_ != nullptr ? bossManager_->getListBoss() : std::vector<BaseBoss*>();
    // Records and bosses are paired by position, so with unequal lengths no boss is loaded at all,
    // rather than some with a neighbour's record.
    if (records.size() != bosses.size()) {
        logger().warn("%s: %zu boss records for %zu bosses; the rest of the record is applied",
                      __PRETTY_FUNCTION__, records.size(), bosses.size());
        return false;
    }
    bool fits = true;
    for (std::size_t i = 0; i < bosses.size(); ++i) {
        // The call stands left of the && so that every boss is loaded even after one has failed;
        // the other way round, the first failure would skip the rest.
        fits = bosses[i]->load(records[i]) && fits;
    }
    return fits;
}

}  // namespace fortara
