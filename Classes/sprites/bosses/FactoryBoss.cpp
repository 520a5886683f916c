/*
 * Builds a boss out of separate children of the map, then runs it on two timers and a per-frame
 * hook. Body, door, sockets, core and guns all go straight onto the map, but only the core and the
 * guns enter the turret list, core first, and later code relies on that order. One timer fires
 * volleys and the other releases kamikaze tanks; both do nothing once the state is Dead. Offline
 * and on the master a tank starts from the timer, on the partner from a received message, and both
 * routes end in addBoomTank.
 */
#include "sprites/bosses/FactoryBoss.h"

#include <cmath>
#include <new>
#include <vector>

#include "StagekitUtils.h"
#include "Utils.h"
#include "constants/BossTables.h"
#include "engine/actions/Animate.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/EaseActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "qv/core/Logger.h"
#include "sfs2x/data/SFSObject.h"
#include "sprites/HealthBar.h"
#include "sprites/bosses/BossKinds.h"
#include "sprites/bosses/HitPointBoss.h"
#include "sprites/level/Level.h"
#include "sprites/map/ClassicTMXMap.h"
#include "sprites/tanks/BoomTank.h"

namespace fortara {

namespace {

// The sprite of a cached frame; an empty sprite, with one warning line, when the frame is
// missing, so a stage whose art failed still has its boss to fight.
engine::Sprite* spriteOfFrame(const char* name) {
    if (engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name) != nullptr) {
        return engine::Sprite::createWithSpriteFrameName(name);
    }
    qv::core::Logger::getSystemLogger().warn("FactoryBoss: no frame \"%s\"", name);
    return engine::Sprite::create();
}

}  // namespace

BaseBoss* createFactoryBoss(ClassicTMXMap* map, Level* level, int indexConfig) {
    return FactoryBoss::create(map, level, indexConfig);
}

FactoryBoss* FactoryBoss::create(ClassicTMXMap* map, Level* level, int indexConfig) {
    // The index is checked before init stores it and sets up from the tables: outside 0 to
    // BossConfigCount - 1 there is no entry to read.
    if (map == nullptr || level == nullptr || indexConfig < 0 ||
        indexConfig >= static_cast<int>(BossConfigCount)) {
        qv::core::Logger::getSystemLogger().error("%s: no map, no level or configuration %d off the tables",
                                                  __PRETTY_FUNCTION__, indexConfig);
        return nullptr;
    }
    auto* boss = new (std::nothrow) FactoryBoss();
    if (boss == nullptr) {
        return nullptr;
    }
    boss->autorelease();
    return boss->init(map, level, indexConfig) ? boss : nullptr;
}

bool FactoryBoss::init(ClassicTMXMap* map, Level* level, int indexConfig) {
    if (!BaseBoss::init(BossType::Factory)) {
        return false;
    }
    indexConfig_ = indexConfig;
    level_ = level;
    map_ = map;
    // The core is added to the turret list first and so has index 0; 1 is the index of the first
    // gun, which leaves the core out of the volleys.
    indexFireBegin_ = 1;
    exploded_ = false;
    // Comes before the turrets and timers below, which take healthHitPoint_ and fireSpeed_ as they
    // stand at that moment.
    setupInfoBoss(FactoryBossTables, getReward());

    map->addChild(this, kBodyZOrder);
    if (engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(kBodyFrame)) {
        setSpriteFrame(frame);
    } else {
        qv::core::Logger::getSystemLogger().warn("%s: no frame \"%s\"", __PRETTY_FUNCTION__, kBodyFrame);
    }
    const engine::Vec2 body(map->getContentSize().width / 2.f, kBodyY);
    setPosition(body);

    if (engine::Sprite* door = spriteOfFrame(kDoorFrame)) {
        door->setName(kDoorName);
        door->setPosition(body.x, body.y - kDoorDrop);
        map->addChild(door, kDoorZOrder);
    }

    HitPointBoss* core = HitPointBoss::create(kCoreFrame, healthHitPoint_, BossType::FixedTurret);
    if (core == nullptr) {
        return false;
    }
    core->setName(kCoreName);
    core->setPosition(body);
    map->addChild(core, kTurretZOrder);
    core->setLevel(level);
    // Has to be the first turret added: createBoomTank takes hitPoints_.front() for the core and
    // releases no tank when it is dead.
    addHitPoint(core);
    if (HealthBar* bar = core->getHealthBar()) {
        const engine::Size size = core->getContentSize();
        bar->setPosition(size.width / 2.f, kCoreBarHeightShare * size.height);
    }

    // Left gun, then right. With the body at y 356 both stand at 356 - 87 = 269, 100 to either
    // side of the centre, each at the same point as its socket.
    for (const float side : {-1.f, 1.f}) {
        const engine::Vec2 at(body.x + side * kGunSpread, body.y - kGunDrop);
        if (engine::Sprite* socket = spriteOfFrame(kSocketFrame)) {
            socket->setPosition(at);
            map->addChild(socket, kSocketZOrder);
        }
        HitPointBoss* gun = HitPointBoss::create(kGunFrame, healthHitPoint_, BossType::Factory);
        if (gun == nullptr) {
            return false;
        }
        // A node is placed by its anchor and turns about it, so the gun's pivot, not its centre,
        // lands on the socket's position.
        gun->setAnchorPoint(engine::Vec2(HitPointBoss::kSwingAnchorX, HitPointBoss::kSwingAnchorY));
        gun->setPosition(at);
        map->addChild(gun, kTurretZOrder);
        gun->setLevel(level);
        addHitPoint(gun);
    }

    startHook();
    scheduleTimers();
    return true;
}

// Shared by init and resumeBoss. pauseBoss unschedules these same two keys, so a timer added here
// has to be stopped there as well.
void FactoryBoss::scheduleTimers() {
    schedule([this](float dt) { fire(dt); }, kVolleySeconds, kFireKey);
    schedule([this](float dt) { createBoomTank(dt); }, static_cast<float>(fireSpeed_), kBoomTankKey);
}

// ---------------------------------------------------------------------------------------------
// the hook, pause and resume, volleys

void FactoryBoss::update(float) {
    // The volley stops this hook; the death rule runs it once more itself.
    if (state_ == BossState::Dead && !exploded_) {
        // Set before explode, so a further run of the hook finds it and cannot put a second fire
        // on the map.
        exploded_ = true;
        explode();
    }
}

void FactoryBoss::pauseBoss() {
    BaseBoss::pauseBoss();
    unschedule(kFireKey);
    unschedule(kBoomTankKey);
}

void FactoryBoss::resumeBoss() {
    BaseBoss::resumeBoss();
    scheduleTimers();
}

void FactoryBoss::fire(float dt) {
    if (state_ == BossState::Dead) {
        return;
    }
    BaseBoss::fire(dt);
}

// ---------------------------------------------------------------------------------------------
// kamikaze tanks

void FactoryBoss::createBoomTank(float) {
    // The empty test must stand before front(), which is undefined on an empty container. A
    // refused tick is dropped, not put off: the next chance comes with the timer's next tick.
    if (state_ == BossState::Dead || hitPoints_.empty() || hitPoints_.front()->getState() == HitPointState::Dead ||
        isLevelPaused()) {
        return;
    }
    // The partner gets the tank through the master's message.
    if (isOnlinePartner()) {
        return;
    }
    const int id = static_cast<int>(Utils::generateID());
    const engine::Vec2 at = getPosition() + engine::Vec2(kBoomTankOffsetX, kBoomTankOffsetY);
    // The master makes its own tank first and then sends the same id, position, speed and power,
    // so the tank goes by one id on both clients.
    addBoomTank(id, at, moveSpeed_, kBoomTankPower);
    if (isOnlineMaster()) {
        requestSpawnBoomTank(id, at, moveSpeed_, kBoomTankPower);
        return;
    }
    if (isOnlineGame() || map_ == nullptr) {
        return;
    }
    if (engine::Node* door = map_->getChildByName(kDoorName)) {
        // The two moves cancel out, 10 down and 10 up, so the door is back where it began after
        // 0.68 s. The easing wraps the whole sequence, not each half.
        auto* dip = engine::Sequence::create(engine::MoveBy::create(kDoorMoveSeconds, engine::Vec2(0.f, -kDoorDip)),
                                             engine::MoveBy::create(kDoorMoveSeconds, engine::Vec2(0.f, kDoorDip)));
        door->runAction(engine::EaseInOut::create(dip, kDoorEaseRate));
    }
}

BoomTank* FactoryBoss::addBoomTank(int id, const engine::Vec2& position, int speed, int power) {
    if (level_ == nullptr || map_ == nullptr) {
        return nullptr;
    }
    BoomTank* tank = BoomTank::create(level_, speed, power);
    if (tank == nullptr) {
        qv::core::Logger::getSystemLogger().error("%s: the kamikaze tank could not be made", __PRETTY_FUNCTION__);
        return nullptr;
    }
    tank->setId(id);
    tank->setPosition(position);
    map_->addChild(tank, kBoomTankZOrder);
    level_->addBoomTank(tank);
    return tank;
}

void FactoryBoss::requestSpawnBoomTank(int id, const engine::Vec2& position, int speed, int power) {
    auto params = newMessage();
    // handleFire reads these same keys back: b7 the id, b4 and b5 the position, b3 the speed, f1
    // the power. Writer and reader have to change together.
    params->PutInt("owner_id", id_);
    params->PutInt("f2", kSpawnForm);
    params->PutInt("b7", id);
    params->PutFloat("b4", position.x);
    params->PutFloat("b5", position.y);
    params->PutInt("f1", power);
    params->PutInt("b3", speed);
    sendMessage(__PRETTY_FUNCTION__, kFireCommand, params);
}

void FactoryBoss::handleFire(const Params& params) {
    if (!params || !params->ContainsKey("f2")) {
        BaseBoss::handleFire(params);
        return;
    }
    int form = 0;
    if (!readInt(params, "f2", form, __PRETTY_FUNCTION__) || form != kSpawnForm) {
        return;
    }
    int speed = 0;
    int power = 0;
    int id = 0;
    float x = 0.f;
    float y = 0.f;
    // The chain stops at the first field that cannot be read, and nothing is made from a partly
    // read message.
    if (!readInt(params, "b3", speed, __PRETTY_FUNCTION__) || !readInt(params, "f1", power, __PRETTY_FUNCTION__) ||
        !readInt(params, "b7", id, __PRETTY_FUNCTION__) || !readFloat(params, "b4", x, __PRETTY_FUNCTION__) ||
        !readFloat(params, "b5", y, __PRETTY_FUNCTION__)) {
        return;
    }
    addBoomTank(id, engine::Vec2(x, y), speed, power);
}

// ---------------------------------------------------------------------------------------------
// death

void FactoryBoss::explode() {
    if (map_ == nullptr) {
        return;
    }
    // Hidden rather than removed, because hitPoints_ still lists it.
    if (engine::Node* core = map_->getChildByName(kCoreName)) {
        core->setVisible(false);
    }
    explodeSprite_ = spriteOfFrame(HitPointBoss::kWreckFrame);
    if (explodeSprite_ == nullptr) {
        return;
    }
    // Without the animation the fire still appears, as a still picture.
    if (engine::Animate* burning = StagekitUtils::createAnimate(HitPointBoss::kWreckFrames,
                                                                HitPointBoss::kWreckFrameCount,
                                                                HitPointBoss::kWreckSeconds)) {
        explodeSprite_->runAction(engine::RepeatForever::create(burning));
    }
    explodeSprite_->setScale(kExplosionScale);
    explodeSprite_->setPosition(getPosition());
    map_->addChild(explodeSprite_, kExplosionZOrder);
}

}  // namespace fortara
