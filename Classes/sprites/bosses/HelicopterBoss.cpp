/*
 * Flies a boss across the field in straight passes, each lined up with a player's position drawn
 * when the pass is planned. Setting newPath_ to 1 asks for a new pass: the next move picks an
 * entry point, puts body and gun pod there and fixes step_, which then carries both until the boss
 * has left the field. Offline and on the master the boundary check asks for the next pass; the
 * partner waits for the master's message and works out the same path from the target in it. Firing
 * and the rotor sound run on timers beside the flight.
 */
#include "sprites/bosses/HelicopterBoss.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "Utils.h"
#include "constants/BossTables.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/scene/SpriteFrameCache.h"
#include "qv/core/Logger.h"
#include "services/AudioInterface.h"
#include "sfs2x/data/SFSObject.h"
#include "sprites/HealthBar.h"
#include "sprites/RecordCheck.h"
#include "sprites/bosses/BossKinds.h"
#include "sprites/bosses/HitPointBoss.h"
#include "sprites/level/Level.h"
#include "sprites/map/ClassicTMXMap.h"
#include "sprites/tanks/Player.h"

namespace fortara {

// This table and the two below share one index, the entry side, in the order candidatePaths lists
// its entry points: top, bottom, left, right. Each offset is the flight direction times -28, so
// the pod enters behind the body: coming from the top, direction (0, -1), it sits at (0, 28).
const std::array<engine::Vec2, HelicopterBoss::kEntrySides> HelicopterBoss::kTurretOffsets = {
    engine::Vec2(0.f, 28.f),   // top
    engine::Vec2(0.f, -28.f),  // bottom
    engine::Vec2(-28.f, 0.f),  // left
    engine::Vec2(28.f, 0.f),   // right
};
// Rotations of the pod in degrees, 0 being the one for flying down.
const std::array<float, HelicopterBoss::kEntrySides> HelicopterBoss::kEntryAngles = {0.f, 180.f, 270.f, 90.f};
const std::array<engine::Vec2, HelicopterBoss::kEntrySides> HelicopterBoss::kEntryDirections = {
    engine::Vec2(0.f, -1.f),  // from the top, down
    engine::Vec2(0.f, 1.f),   // from the bottom, up
    engine::Vec2(1.f, 0.f),   // from the left, rightwards
    engine::Vec2(-1.f, 0.f),  // from the right, leftwards
};

BaseBoss* createHelicopterBoss(ClassicTMXMap* map, Level* level, int indexConfig) {
    return HelicopterBoss::create(map, level, indexConfig);
}

HelicopterBoss* HelicopterBoss::create(ClassicTMXMap* map, Level* level, int indexConfig) {
    auto* boss = new (std::nothrow) HelicopterBoss();
    if (boss == nullptr) {
        return nullptr;
    }
    boss->autorelease();
    return boss->init(map, level, indexConfig) ? boss : nullptr;
}

bool HelicopterBoss::init(ClassicTMXMap* map, Level* level, int indexConfig) {
    if (map == nullptr || !BaseBoss::init(BossType::Helicopter)) {
        return false;
    }
    indexConfig_ = indexConfig;
    level_ = level;
    map_ = map;
    indexFireBegin_ = 0;
    // Makes the first move plan a pass, so the start positions set below hold only until then.
    newPath_ = 1;
    drawTarget();

    setupInfoBoss(HelicopterBossTables, getReward());

    const float middle = map_->getContentSize().width / 2.f;
    setPosition(middle, kStartBodyY);
    prePosition_ = getPosition();

    HitPointBoss* pod = HitPointBoss::create(kTurretFrame, healthHitPoint_, BossType::Helicopter);
    if (pod == nullptr) {
        qv::core::Logger::getSystemLogger().error("%s: the gun pod cannot be made", __PRETTY_FUNCTION__);
        return false;
    }
    pod->setPosition(middle, kStartTurretY);
    map_->addChild(pod, kDrawOrder);
    addHitPoint(pod);
    // Kept because the entry points and the boundary check are both measured with the pod's size,
    // not the body's; it has to be set before the hook starts.
    turretSize_ = pod->getContentSize();
    if (HealthBar* bar = pod->getHealthBar()) {
        bar->setPosition(turretSize_.width / 2.f, turretSize_.height);
    }

    if (engine::SpriteFrame* frame =
            engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(kBodyFrame)) {
        setSpriteFrame(frame);
    } else {
        qv::core::Logger::getSystemLogger().warn("%s: no frame \"%s\"", __PRETTY_FUNCTION__, kBodyFrame);
    }
    map_->addChild(this, kDrawOrder);
    startRotor();
    startHook();
    startTimers();
    return true;
}

// ---------------------------------------------------------------------------------------------
// the flight

void HelicopterBoss::update(float dt) {
    // Runs on each frame after death, which does no harm: stopRotor does nothing once the action
    // is gone. Returning here also ends the movement.
    if (state_ == BossState::Dead) {
        stopRotor();
        return;
    }
    // The partner never ends a pass by itself, or it would draw a target of its own and part from
    // the master. The check comes before move, so a new pass starts in the same frame.
    if (!isOnlineGame() || isOnlineMaster()) {
        checkOutOfScreen();
    }
    move(dt);
}

void HelicopterBoss::checkOutOfScreen() {
    if (level_ == nullptr) {
        return;
    }
    const float h = turretSize_.height;
    const engine::Size field = level_->getContentSize();
    const engine::Vec2 at = getPosition();
    // The top and right entry points lie beyond these bounds themselves, so a bound the pass
    // is flying in through does not count: only one it is leaving by (or any, standing still).
    const bool leftMap = (at.y < -h && step_.y <= 0.f) || (at.y > field.height + h && step_.y >= 0.f) ||
                         (at.x < -h && step_.x <= 0.f) || (at.x > field.width + h && step_.x >= 0.f);
    if (!leftMap) {
        return;
    }
    newPath_ = 1;
    drawTarget();
    // Sent before move plans the pass, so the position in the message is still the one where the
    // old pass ended; the new entry follows from the target.
    if (isOnlineMaster()) {
        requestUpdate();
    }
}

// Each entry shares one coordinate with the target, so the straight flight from it passes over the
// target. Leaving the margins aside, a 480 by 320 field, a 40 by 40 pod and a target at (400, 100)
// give distances of 240 from the top, 120 from the bottom, 420 from the left and 100 from the
// right.
std::array<PathMove, HelicopterBoss::kEntrySides> HelicopterBoss::candidatePaths(const engine::Vec2& target,
                                                                                 const engine::Size& size,
                                                                                 const engine::Size& field) {
    const float w = size.width;
    const float h = size.height;
    const std::array<engine::Vec2, kEntrySides> entries = {
        engine::Vec2(target.x, field.height + h / 2.f + kFarEntryMargin),
        engine::Vec2(target.x, kNearEntryMargin - h / 2.f),
        engine::Vec2(-w / 2.f - kNearEntryMargin, target.y),
        engine::Vec2(field.width + w / 2.f + kFarEntryMargin, target.y),
    };
    std::array<PathMove, kEntrySides> paths;
    for (std::size_t side = 0; side < kEntrySides; ++side) {
        PathMove& path = paths[side];
        path.angle = static_cast<int>(kEntryAngles[side]);
        path.turretOffset = kTurretOffsets[side];
        path.direction = kEntryDirections[side];
        path.entry = entries[side];
        path.distance = entries[side].distance(target);
    }
    return paths;
}

// Longest first, so planPath takes the side farthest from the target, the left one in the example
// at candidatePaths. The comparison must stay strict, as the sort requires.
bool HelicopterBoss::compareDistance(const PathMove& first, const PathMove& second) {
    return first.distance > second.distance;
}

void HelicopterBoss::planPath(float dt) {
    newPath_ = 0;
    const engine::Size field = level_ != nullptr ? level_->getContentSize() : Level::getViewportSize();
    std::array<PathMove, kEntrySides> paths = candidatePaths(target_, turretSize_, field);
    // Stable, so a tie goes the same way on both clients.
    std::stable_sort(paths.begin(), paths.end(), compareDistance);
    const PathMove& chosen = paths.front();
    setPosition(chosen.entry);
    if (HitPointBoss* pod = turret()) {
        pod->setRotation(static_cast<float>(chosen.angle));
        pod->setPosition(chosen.entry + chosen.turretOffset);
    }
    // Fixed for the whole pass from this frame's time, as the partner's copy plans it.
    step_ = chosen.direction * (static_cast<float>(moveSpeed_) * dt);
}

void HelicopterBoss::move(float dt) {
    if (newPath_ == 1) {
        planPath(dt);
    }
    // step_ is already a distance per frame and is not scaled by dt again: speed 120 planned in a
    // frame of 0.02 s moves 2.4 on each frame of the pass. The pods get the same step, which keeps
    // them in formation with the body.
    setPosition(getPosition() + step_);
    prePosition_ = getPosition();
    for (HitPointBoss* pod : hitPoints_) {
        pod->updatePosition(step_);
    }
}

// ---------------------------------------------------------------------------------------------
// fire, sound, pause

engine::Rect HelicopterBoss::noFireRect() {
    return engine::Rect(kNoFireX, kNoFireY, kNoFireWidth, kNoFireHeight);
}

void HelicopterBoss::fire(float dt) {
    if (state_ == BossState::Dead) {
        return;
    }
    // Used as a plain overlap test, with apply false, no damage and no player. A volley due inside
    // the rectangle is skipped, not saved up for later.
    if (checkCollisionBoss(noFireRect(), false, 0, nullptr)) {
        return;
    }
    BaseBoss::fire(dt);
}

void HelicopterBoss::soundFlyBoss(float) {
    if (state_ == BossState::Dead || isLevelPaused()) {
        return;
    }
    playEffect(SoundEffect::HelicopterBossMove);
}

void HelicopterBoss::pauseBoss() {
    if (state_ != BossState::Dead) {
        stopRotor();
    }
    BaseBoss::pauseBoss();
    stopTimers();
}

void HelicopterBoss::resumeBoss() {
    // A dead boss keeps its rotor still. Its timers do start again below, but fire and
    // soundFlyBoss return at once in that state.
    if (state_ != BossState::Dead) {
        startRotor();
    }
    BaseBoss::resumeBoss();
    startTimers();
}

void HelicopterBoss::startRotor() {
    // Two spins at once would add up and turn the body too fast, so the old one always goes first.
    stopRotor();
    auto* spin =
        engine::RepeatForever::create(engine::RotateBy::create(kRotorStepSeconds, kRotorStepDegrees));
    fanAction_ = runAction(spin);
}

void HelicopterBoss::stopRotor() {
    if (fanAction_) {
        stopAction(fanAction_.get());
        fanAction_ = nullptr;
    }
}

void HelicopterBoss::startTimers() {
    schedule([this](float dt) { fire(dt); }, static_cast<float>(fireSpeed_), kFireKey);
    schedule([this](float dt) { soundFlyBoss(dt); }, kRotorSoundSeconds, kRotorSoundKey);
}

void HelicopterBoss::stopTimers() {
    unschedule(kFireKey);
    unschedule(kRotorSoundKey);
}

// ---------------------------------------------------------------------------------------------
// online

void HelicopterBoss::requestUpdate() {
    // The chosen side is not sent. The partner runs planPath on the same target, so both clients
    // need the same pod size and field size to pick the same entry.
    auto params = newMessage();
    params->PutInt(MessageKeys::id, id_);
    params->PutFloat(MessageKeys::positionX, getPositionX());
    params->PutFloat(MessageKeys::positionY, getPositionY());
    params->PutFloat(MessageKeys::targetX, target_.x);
    params->PutFloat(MessageKeys::targetY, target_.y);
    sendMessage(__PRETTY_FUNCTION__, kUpdatePositionCommand, params);
}

void HelicopterBoss::handleUpdatePosition(const Params& params) {
    int id = 0;
    if (!readInt(params, MessageKeys::id, id, __PRETTY_FUNCTION__) || id != id_) {
        return;
    }
    // The master's message is outside input: every field is checked before any is applied.
    float x = 0.f;
    float y = 0.f;
    float targetX = 0.f;
    float targetY = 0.f;
    if (!readFloat(params, MessageKeys::positionX, x, __PRETTY_FUNCTION__) ||
        !readFloat(params, MessageKeys::positionY, y, __PRETTY_FUNCTION__) ||
        !readFloat(params, MessageKeys::targetX, targetX, __PRETTY_FUNCTION__) ||
        !readFloat(params, MessageKeys::targetY, targetY, __PRETTY_FUNCTION__)) {
        return;
    }
    target_ = engine::Vec2(targetX, targetY);
    // The next move plans from the new target and overwrites the position applied below, which
    // only holds until then.
    newPath_ = 1;
    // The master never sends a rotation: the absent key reads as 0 and the rotor spins on from
    // there (a running spin would put its own start angle back, so it starts anew).
    const float rotation = params->GetFloat(MessageKeys::rotation);
    setRotation(std::isfinite(rotation) ? rotation : 0.f);
    // A null action means the rotor was stopped, by a pause or by death, and a message must not
    // start it again.
    if (fanAction_) {
        startRotor();
    }
    setVisible(true);
    setPosition(x, y);
    prePosition_ = getPosition();
}

// ---------------------------------------------------------------------------------------------
// record

nlohmann::json HelicopterBoss::save() const {
    // step_ has to be kept because it is worked out only once per pass. A boss restored in
    // mid-field with newPath_ 0 and no step would hang there, never reaching a bound that asks for
    // a new pass.
    nlohmann::json record = BaseBoss::save();
    record[OwnKeys::newPath] = newPath_;
    record[OwnKeys::stepX] = step_.x;
    record[OwnKeys::stepY] = step_.y;
    record[OwnKeys::targetX] = target_.x;
    record[OwnKeys::targetY] = target_.y;
    return record;
}

bool HelicopterBoss::checkOwnRecord(const nlohmann::json& record, RecordCheck& check) const {
    check.integer(record, OwnKeys::newPath);
    for (const char* key : {OwnKeys::stepX, OwnKeys::stepY, OwnKeys::targetX, OwnKeys::targetY}) {
        check.number(record, key);
    }
    return check.ok();
}

bool HelicopterBoss::load(const nlohmann::json& record) {
    // The base checks the whole record, these keys too, before any of it applies.
    if (!BaseBoss::load(record)) {
        return false;
    }
    // Any value but 0 becomes 1, because move compares with exactly 1 and would ignore a 2. The
    // at() calls throw on a missing key, so they must stay behind the base's check.
    newPath_ = record.at(OwnKeys::newPath).get<int>() != 0 ? 1 : 0;
    step_ = engine::Vec2(record.at(OwnKeys::stepX).get<float>(), record.at(OwnKeys::stepY).get<float>());
    target_ =
        engine::Vec2(record.at(OwnKeys::targetX).get<float>(), record.at(OwnKeys::targetY).get<float>());
    return true;
}

// ---------------------------------------------------------------------------------------------
// helpers

HitPointBoss* HelicopterBoss::turret() const {
    // The only turret this boss adds, or null while the list is empty; planPath then places the
    // body alone.
    return hitPoints_.empty() ? nullptr : hitPoints_.front();
}

bool HelicopterBoss::drawTarget() {
    // Nobody on the field to aim at: the last target stays.
    const Player* chosen = drawTargetPlayer();
    // Callers ignore the result and plan with the old target_, so the helicopter keeps flying
    // passes with no player to aim at.
    if (chosen == nullptr) {
        return false;
    }
    target_ = chosen->getPosition();
    return true;
}

}  // namespace fortara
