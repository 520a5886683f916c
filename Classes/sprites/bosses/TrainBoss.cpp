/*
 * Runs a long boss to and fro on a track, with turrets that are separate nodes of the map and get
 * each step of the body passed on to them. The per-frame hook moves the train until update() finds
 * a track end; the fire timer's salvo then halts it, and the end of that halt sets it moving
 * again. stopped_ ties these together: update() does nothing while it is set, and endHalt() clears
 * it. Online the master decides both events and sends them, and the partner follows through
 * handlePause() and handleResume().
 */
#include "sprites/bosses/TrainBoss.h"

#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "constants/BossTables.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "online/InMatchRequests.h"
#include "qv/core/Logger.h"
#include "sfs2x/data/SFSObject.h"
#include "sprites/RecordCheck.h"
#include "sprites/bosses/BossKinds.h"
#include "sprites/bosses/HitPointBoss.h"
#include "sprites/level/Level.h"
#include "sprites/map/ClassicTMXMap.h"

namespace fortara {

BaseBoss* createTrainBoss(ClassicTMXMap* map, Level* level, int indexConfig) {
    return TrainBoss::create(map, level, indexConfig);
}

TrainBoss* TrainBoss::create(ClassicTMXMap* map, Level* level, int indexConfig) {
    if (map == nullptr || level == nullptr || indexConfig < 0 ||
        indexConfig >= static_cast<int>(BossConfigCount)) {
        qv::core::Logger::getSystemLogger().error("%s: no map, no level or configuration %d off the tables",
                                                  __PRETTY_FUNCTION__, indexConfig);
        return nullptr;
    }
    auto* boss = new (std::nothrow) TrainBoss();
    if (boss == nullptr) {
        return nullptr;
    }
    // In the pool before init() runs, so a refused init needs no delete here.
    boss->autorelease();
    return boss->init(map, level, indexConfig) ? boss : nullptr;
}

bool TrainBoss::init(ClassicTMXMap* map, Level* level, int indexConfig) {
    if (!BaseBoss::init(BossType::Train)) {
        return false;
    }
    indexConfig_ = indexConfig;
    level_ = level;
    map_ = map;
    stopped_ = false;
    indexFireBegin_ = 0;
    setupInfoBoss(TrainBossTables, getReward());

    auto* frames = engine::SpriteFrameCache::getInstance();
    map->addChild(this, kBodyZOrder);
    if (engine::SpriteFrame* frame = frames->getSpriteFrameByName(kBodyFrame)) {
        setSpriteFrame(frame);
    } else {
        qv::core::Logger::getSystemLogger().warn("%s: no frame \"%s\"", __PRETTY_FUNCTION__, kBodyFrame);
    }

    // Looked up once before the loop, so a missing picture gives one warning instead of one for
    // each rail. Blank sprites then take the rails' places.
    const bool hasRail = frames->getSpriteFrameByName(kRailFrame) != nullptr;
    if (!hasRail) {
        qv::core::Logger::getSystemLogger().warn("%s: no frame \"%s\"", __PRETTY_FUNCTION__, kRailFrame);
    }
    for (int i = 0; i < kRailCount; ++i) {
        engine::Sprite* rail = hasRail ? engine::Sprite::createWithSpriteFrameName(kRailFrame) : engine::Sprite::create();
        if (rail != nullptr) {
            // The first rail stands at x = 0 and the last, number 22, at 22 * 19 = 418.
            rail->setPosition(kRailSpacing * static_cast<float>(i), kTrackY);
            map->addChild(rail, kRailZOrder);
        }
    }

    const engine::Vec2 body(map->getContentSize().width / 2.f, kTrackY);
    // All three positions start equal, so the first step's offset in update() is just that step
    // and the turrets do not jump.
    setPosition(body);
    prePosition_ = body;
    nextPosition_ = body;

    for (const float offset : kTurretOffsets) {
        HitPointBoss* turret = HitPointBoss::create(kTurretFrame, healthHitPoint_, BossType::Train);
        if (turret == nullptr) {
            return false;
        }
        // The turrets are children of the map, not of the body, so they are placed in map
        // coordinates and do not follow the body by themselves. With the body at x = 208 they
        // stand at 158, 252 and 332.
        turret->setPosition(body.x + offset, kTrackY);
        map->addChild(turret, kTurretZOrder);
        addHitPoint(turret);
    }

    startHook();
    scheduleFire();
    return true;
}

void TrainBoss::scheduleFire() {
    // The interval is fireSpeed_ in seconds. The key is what pauseBoss() uses to remove this
    // timer.
    schedule([this](float dt) { fire(dt); }, static_cast<float>(fireSpeed_), kFireKey);
}

float TrainBoss::leftEnd() const {
    const float turret = hitPoints_.empty() ? 0.f : hitPoints_.front()->getContentSize().width;
    return 2.f * turret;
}

// With a field 416 wide, a body 300 wide and a turret 40 wide, the right end is 416 - (300 - 40) /
// 2 = 286 and the left end is 2 * 40 = 80. Both bound the body's position, not its edges.
float TrainBoss::rightEnd() const {
    const float turret = hitPoints_.empty() ? 0.f : hitPoints_.front()->getContentSize().width;
    const float field = level_ != nullptr ? level_->getContentSize().width : 0.f;
    return field - (getContentSize().width - turret) / 2.f;
}

// ---------------------------------------------------------------------------------------------
// running

void TrainBoss::update(float dt) {
    if (state_ == BossState::Dead || stopped_ || isPause_) {
        return;
    }
    // The speed is signed, so one formula serves both ways: at -50 a frame of 0.02 s moves the
    // train 1 to the left.
    nextPosition_ = getPosition() + engine::Vec2(static_cast<float>(moveSpeed_) * dt, 0.f);
    // The partner runs on until the master's pause form stops it.
    if (!isOnlinePartner()) {
        const float left = leftEnd();
        const float right = rightEnd();
        // The step that would pass an end is not taken: the body and the turrets stay where the
        // last step left them, and only nextPosition_ is set to the bound.
        if (nextPosition_.x < left || nextPosition_.x > right) {
            stopHook();
            stopped_ = true;
            nextPosition_.x = nextPosition_.x < left ? left : right;
            // Turned before requestPause(), because the message carries the speed and the partner
            // must get the new way. The train then waits for a salvo, whose halt ends in the
            // restart.
            moveSpeed_ = -moveSpeed_;
            if (isOnlineMaster()) {
                requestPause();
            }
            return;
        }
    }
    setPosition(nextPosition_);
    // The turrets get the way made since the last finished step, measured from prePosition_, not
    // from the body's current position. A position corrected from outside is thus passed on to
    // them with the next step.
    const engine::Vec2 offset = nextPosition_ - prePosition_;
    for (HitPointBoss* turret : hitPoints_) {
        turret->updatePosition(offset);
    }
    prePosition_ = nextPosition_;
}

void TrainBoss::pauseBoss() {
    BaseBoss::pauseBoss();
    // Both the hook and the fire timer go. The halt action is left alone, so endHalt() may still
    // come during the pause.
    stopHook();
    unschedule(kFireKey);
}

void TrainBoss::resumeBoss() {
    BaseBoss::resumeBoss();
    // The hook starts even for a train waiting at an end; update() returns at once there because
    // stopped_ is still set.
    startHook();
    scheduleFire();
}

// ---------------------------------------------------------------------------------------------
// the salvo

void TrainBoss::fire(float) {
    if (state_ == BossState::Dead || isLevelPaused() || isOnlinePartner()) {
        return;
    }
    // The train stands before any bullet is made, also when it was already waiting at an end. That
    // salvo is what gets it away from the end again.
    stopHook();
    stopped_ = true;
    const bool send = isOnlineMaster();
    // Index-walked: a bullet's making never changes the turret list.
    for (std::size_t i = 0; i < hitPoints_.size(); ++i) {
        HitPointBoss* turret = hitPoints_[i];
        if (turret->getState() == HitPointState::Dead) {
            continue;
        }
        // The swing is held before the rotation is read, so the turret stays at the angle its
        // bullet leaves with.
        turret->pauseHitPoint();
        createBullet(turret->getPosition() + engine::Vec2(0.f, -kMuzzleDrop), Direction::Down,
                     static_cast<float>(damage_), static_cast<float>(bulletSpeed_), turret->getRotation(),
                     static_cast<float>(powerBullet_), send, static_cast<int>(i));
    }
    // Reached even when every turret is dead, so a train without guns still gets away from the
    // track ends.
    halt();
    if (send) {
        requestResume();
    }
}

void TrainBoss::halt() {
    // A wait still running is dropped first, so two halts never overlap and the older one cannot
    // release the train early.
    stopActionByTag(kHaltActionTag);
    // An action, not a timer: the wait runs on while the boss is paused.
    auto* wait = engine::Sequence::create(engine::DelayTime::create(kHaltSeconds),
                                          engine::CallFunc::create([this]() { endHalt(); }));
    wait->setTag(kHaltActionTag);
    runAction(wait);
}

void TrainBoss::endHalt() {
    // During a pause nothing is started here, but stopped_ is still cleared below. The hook that
    // resumeBoss() starts is then enough to set the train moving.
    if (!isPause_) {
        for (HitPointBoss* turret : hitPoints_) {
            if (turret->getState() == HitPointState::Alive) {
                turret->resumeHitPoint();
            }
        }
        startHook();
    }
    stopped_ = false;
}

// ---------------------------------------------------------------------------------------------
// online

void TrainBoss::requestUpdate() {}

void TrainBoss::requestPause() {
    // Sent after update() has turned the speed and bounded nextPosition_. The keys and their types
    // must match what handlePause() reads.
    auto params = Sfs2X::SFSObject::NewInstance();
    params->PutUtfString("f3", kPauseForm);
    params->PutLong("delta_time", InMatchRequests::deltaTime());
    params->PutInt("b8", id_);
    params->PutFloat("b1", getPositionX());
    params->PutFloat("b2", getPositionY());
    params->PutFloat("f1", nextPosition_.x);
    params->PutFloat("f2", nextPosition_.y);
    params->PutFloat("b3", prePosition_.x);
    params->PutFloat("b4", prePosition_.y);
    params->PutInt("d3", moveSpeed_);
    sendMessage(__PRETTY_FUNCTION__, kUpdatePositionCommand, params);
}

void TrainBoss::requestResume() {
    // Despite its name this form starts the partner's halt; the run goes on only when that halt
    // ends.
    auto params = Sfs2X::SFSObject::NewInstance();
    params->PutUtfString("f3", kResumeForm);
    params->PutLong("delta_time", InMatchRequests::deltaTime());
    params->PutInt("b8", id_);
    params->PutFloat("b1", getPositionX());
    params->PutFloat("b2", getPositionY());
    sendMessage(__PRETTY_FUNCTION__, kUpdatePositionCommand, params);
}

void TrainBoss::handleUpdatePosition(const Params& params) {
    std::string form;
    if (!readString(params, "f3", form, __PRETTY_FUNCTION__)) {
        return;
    }
    if (form == kPauseForm) {
        handlePause(params);
    } else if (form == kResumeForm) {
        handleResume(params);
    }
}

void TrainBoss::handlePause(const Params& params) {
    float values[6] = {};
    const char* keys[6] = {"b1", "b2", "f1", "f2", "b3", "b4"};
    // Everything is read into locals before anything is applied, so a message that fails at its
    // last field changes nothing.
    for (int i = 0; i < 6; ++i) {
        if (!readFloat(params, keys[i], values[i], __PRETTY_FUNCTION__)) {
            return;
        }
    }
    int speed = 0;
    if (!readInt(params, "d3", speed, __PRETTY_FUNCTION__)) {
        return;
    }
    setPosition(values[0], values[1]);
    nextPosition_ = engine::Vec2(values[2], values[3]);
    prePosition_ = engine::Vec2(values[4], values[5]);
    moveSpeed_ = speed;
    // The hook may keep running: update() returns while this is set, until the halt of a later
    // resume form clears it.
    stopped_ = true;
    setVisible(true);
}

void TrainBoss::handleResume(const Params& params) {
    float x = 0.f;
    float y = 0.f;
    if (!readFloat(params, "b1", x, __PRETTY_FUNCTION__) || !readFloat(params, "b2", y, __PRETTY_FUNCTION__)) {
        return;
    }
    // prePosition_ is left alone, so the turrets are told of the correction too. If the partner's
    // body stood at 200 and is put at 204, a next step of 1 gives them an offset of 5.
    setPosition(x, y);
    stopHook();
    stopped_ = true;
    halt();
}

void TrainBoss::handleFire(const Params& params) {
    // Only a bullet the base accepted stops the swings: a refused message changes nothing.
    const std::size_t before = level_ != nullptr ? level_->getBullets().size() : 0;
    BaseBoss::handleFire(params);
    if (level_ == nullptr || level_->getBullets().size() == before) {
        return;
    }
    // fire() returns early on the partner, so its swings are held here. endHalt() lets them go
    // after the resume form's halt.
    for (HitPointBoss* turret : hitPoints_) {
        if (turret->getState() == HitPointState::Alive) {
            turret->pauseHitPoint();
        }
    }
}

// ---------------------------------------------------------------------------------------------
// record

nlohmann::json TrainBoss::save() const {
    nlohmann::json record = BaseBoss::save();
    // Writing a key would turn a null record into an object and would throw on a number, string or
    // array, so such a record goes back as it is.
    if (!record.is_object()) {
        return record;
    }
    record[TrainKeys::nextPositionX] = nextPosition_.x;
    record[TrainKeys::nextPositionY] = nextPosition_.y;
    record[TrainKeys::stopped] = stopped_;
    return record;
}

bool TrainBoss::checkOwnRecord(const nlohmann::json& record, RecordCheck& check) const {
    check.number(record, TrainKeys::nextPositionX);
    check.number(record, TrainKeys::nextPositionY);
    check.boolean(record, TrainKeys::stopped);
    return check.ok();
}

bool TrainBoss::load(const nlohmann::json& record) {
    // The base checks the whole record, these keys too, before any of it applies.
    if (!BaseBoss::load(record)) {
        return false;
    }
    // The keys are read without a test because the check has already required them; on a const
    // record a missing key must not be indexed.
    nextPosition_ = engine::Vec2(record[TrainKeys::nextPositionX].get<float>(),
                                 record[TrainKeys::nextPositionY].get<float>());
    // The halt's wait is not in the record, so a train saved while stopped stands until the next
    // salvo after loading.
    stopped_ = record[TrainKeys::stopped].get<bool>();
    return true;
}

}  // namespace fortara
