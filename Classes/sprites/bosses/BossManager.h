// The level's only handle on its boss: it creates the boss of a stage (every fifth stage up to
// 150, the kinds in a cycle of 25 stages, six appearances each) and passes the level's calls
// on to it. A stage has at most one boss.
//
// The boss node is owned by the node it is added to; the manager and the level hold plain
// pointers. Engine thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <vector>

#include "constants/BossType.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "sprites/Persistable.h"

namespace fortara {

class BaseBoss;
class ClassicTMXMap;
class Level;
class Player;

class BossManager : public engine::Ref, public Persistable {
public:
    // Bosses come on stages that are multiples of 5, up to this one.
    static constexpr std::int32_t kLastBossStage = 150;
    static constexpr std::int32_t kBossStageEvery = 5;
    // A kind returns every 25 stages; the kinds' first stages, in test order.
    static constexpr std::int32_t kCycleStages = 25;

    // The manager of stage `number` with its boss, if the stage has one; autoreleased. The
    // level retains it.
    static BossManager* create(std::int32_t number, ClassicTMXMap* map, Level* level);
    ~BossManager() override;
    bool init(std::int32_t number, ClassicTMXMap* map, Level* level);
    // Creates the stage's boss; false when the stage has none (or its kind could not be made).
    bool createBossWithLevel(std::int32_t number, ClassicTMXMap* map, Level* level);
    // The kind of the stage's boss; None above 150, below 5 and off the cycle.
    static BossType getBossTypeWithLevel(std::int32_t number);
    // The configuration index of the stage's boss; -1 for a stage without one.
    static int getConfigIndexWithLevel(std::int32_t number);

    // Empty, or the one boss.
    std::vector<BaseBoss*> getListBoss() const;
    // No boss, or a dead one.
    bool isBossesDead() const;
    void pauseBosses();
    void resumeBosses();
    // False without a boss; otherwise the boss's own test.
    bool checkCollisionBullet(const engine::Rect& rect, bool apply, int damage, Player* player);

    // virtual operations, in slot order

    // Null: the level saves the boss itself.
    nlohmann::json save() const override;
    // Accepts anything and changes nothing.
    bool load(const nlohmann::json& record) override;
    virtual Level* getLevel() const { return level_; }
    virtual void setLevel(Level* level) { level_ = level; }

    ClassicTMXMap* getMap() const { return map_; }
    std::int32_t getLevelNo() const { return levelNo_; }
    BaseBoss* getBoss() const { return boss_.get(); }

    // Test control: makes bosses of every kind through `creator` instead of the kinds' own
    // creators (an empty function restores them).
    using Creator = std::function<BaseBoss*(BossType, ClassicTMXMap*, Level*, int)>;
    static void setCreatorForTesting(Creator creator);

private:
    BossManager() = default;

    Level* level_ = nullptr;
    ClassicTMXMap* map_ = nullptr;
    std::int32_t levelNo_ = 0;
    // Counted, so the boss outlives any call through the manager.
    engine::RefPtr<BaseBoss> boss_;
};

}  // namespace fortara
