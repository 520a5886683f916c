// The factory: a fixed boss near the top of the map with a core that neither swings nor fires
// and two guns below it that fire aimed volleys every 2 s. While its core stands it releases a
// kamikaze tank every fireSpeed seconds through its door. It dies when the core and both guns
// are destroyed, and then burns in one large fire over the core.
//
// Online the master releases the kamikaze tanks and sends each one; the partner makes its copy
// from the message. Engine thread only.
#pragma once

#include "engine/base/Geometry.h"
#include "sprites/bosses/BaseBoss.h"

namespace engine {
class Sprite;
}

namespace fortara {

class BoomTank;

class FactoryBoss : public BaseBoss {
public:
    // Body, core and door pictures; the sockets under the guns, and the guns.
    static constexpr const char* kBodyFrame = "boss-factory-hit-point-1.png";
    static constexpr const char* kCoreFrame = "boss-factory-hit-point-1.png";
    static constexpr const char* kDoorFrame = "boss-factory-hit-point-bg-1.png";
    static constexpr const char* kSocketFrame = "boss-factory-hit-point-bg-2.png";
    static constexpr const char* kGunFrame = "boss-factory-hit-point-2.png";
    // The map finds the core and the door by these names.
    static constexpr const char* kCoreName = "HitPoint1";
    static constexpr const char* kDoorName = "HitPointBG1";
    // The body stands centred across the map this high.
    static constexpr float kBodyY = 356.f;
    // The door sits this far under the body's centre, the guns this far aside and under.
    static constexpr float kDoorDrop = 25.f;
    static constexpr float kGunSpread = 100.f;
    static constexpr float kGunDrop = 87.f;
    // Drawing orders: sockets and body under the turrets, the door over the whole field.
    static constexpr int kBodyZOrder = 6;
    static constexpr int kSocketZOrder = 6;
    static constexpr int kTurretZOrder = 8;
    static constexpr int kDoorZOrder = 123456;
    static constexpr int kBoomTankZOrder = 9;
    static constexpr int kExplosionZOrder = 8;
    // The core's health bar sits at three quarters of its height.
    static constexpr float kCoreBarHeightShare = 0.75f;
    // Volleys every 2 s (the fire speed of this kind times the kamikaze tanks instead).
    static constexpr float kVolleySeconds = 2.f;
    // A kamikaze tank leaves from here, relative to the body, and deals this much on contact.
    static constexpr float kBoomTankOffsetX = -8.f;
    static constexpr float kBoomTankOffsetY = -40.f;
    static constexpr int kBoomTankPower = 1000;
    // The door dips this far and back, each way over this long, eased in and out at rate 2.
    static constexpr float kDoorDip = 10.f;
    static constexpr float kDoorMoveSeconds = 0.34f;
    static constexpr float kDoorEaseRate = 2.f;
    // The death fire: the turrets' wreck frames at three times their size.
    static constexpr float kExplosionScale = 3.f;
    // Timer keys.
    static constexpr const char* kFireKey = "factoryFire";
    static constexpr const char* kBoomTankKey = "factoryBoomTank";
    // "f2" of "cmd_boss_fire" when the message spawns a kamikaze tank.
    static constexpr int kSpawnForm = 0;

    // The factory of configuration `indexConfig` laid out on `map`; autoreleased; null, with an
    // error line, without a map or a level or for an index off the tables.
    static FactoryBoss* create(ClassicTMXMap* map, Level* level, int indexConfig);

    using BaseBoss::init;
    virtual bool init(ClassicTMXMap* map, Level* level, int indexConfig);

    // Once dead: the large fire, once.
    void update(float dt) override;
    // The base's pause and resume, and the two timers stopped or restarted with their intervals.
    void pauseBoss() override;
    void resumeBoss() override;
    // The base's volley, unless the factory is dead.
    void fire(float dt) override;
    // The spawn form ("f2" 0) makes the partner's kamikaze tank; another "f2" is ignored; a
    // message without "f2" is the bullet form of the base. A spawn with a field missing, of
    // another type or not finite is ignored with one warning line.
    void handleFire(const Params& params) override;

    // The kamikaze tank on its timer: nothing while the factory or its core is dead, the level
    // is paused, or online on the partner. Offline the door dips; the master sends it instead.
    void createBoomTank(float dt);
    // A kamikaze tank with that id at that position on the map and in the level's list; null
    // when it cannot be made.
    BoomTank* addBoomTank(int id, const engine::Vec2& position, int speed, int power);
    // "cmd_boss_fire", spawn form.
    void requestSpawnBoomTank(int id, const engine::Vec2& position, int speed, int power);
    // The core hidden under the large fire over the body.
    void explode();

    engine::Sprite* getExplodeSprite() const { return explodeSprite_; }
    bool isExploded() const { return exploded_; }

protected:
    FactoryBoss() = default;

private:
    void scheduleTimers();

    engine::Sprite* explodeSprite_ = nullptr;
    bool exploded_ = false;
};

}  // namespace fortara
