/*
 * Drives a tank boss that crawls over the level's field with one turret, turning at the field's
 * edges and reversing at timed moments. Each frame update first lets tryMoveAndShoot settle the
 * sign of moveSpeed_, then move takes the step, hits players, turns at an edge and carries the
 * turret and health bar along. The two work together through turnElapsed_: move sets it to
 * turnInterval_ to force a decision in the next frame. Firing, treads and engine sound run on
 * keyed timers that a pause removes. Online, the partner decides nothing itself and takes speed,
 * axis and turn clock from the master's message.
 */
#include "sprites/bosses/TankBoss.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "StagekitUtils.h"
#include "constants/BossTables.h"
#include "engine/base/Random.h"
#include "engine/base/RefPtr.h"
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
#include "sprites/tanks/Enemy.h"
#include "sprites/tanks/Player.h"
#include "sprites/tanks/TankState.h"

namespace fortara {

BaseBoss* createTankBoss(ClassicTMXMap* map, Level* level, int indexConfig) {
    return TankBoss::create(map, level, indexConfig);
}

TankBoss* TankBoss::create(ClassicTMXMap* map, Level* level, int indexConfig) {
    auto* boss = new (std::nothrow) TankBoss();
    if (boss == nullptr) {
        return nullptr;
    }
    // The boss goes into the autorelease pool before init runs, so the failure path can return
    // null without deleting it.
    boss->autorelease();
    if (!boss->init(map, level, indexConfig)) {
        // A half-made boss leaves nothing behind on the map.
        for (HitPointBoss* turret : boss->getHitPoints()) {
            turret->removeFromParent();
        }
        if (boss->healthBar_ != nullptr) {
            boss->healthBar_->removeFromParent();
        }
        boss->removeFromParent();
        return nullptr;
    }
    return boss;
}

// A null map or level, a bad index or a failed base init returns before anything is on the map.
// Once the boss is a child of the map, only a missing turret makes init fail, and create then
// takes the boss off again. A missing health bar is logged and tolerated.
bool TankBoss::init(ClassicTMXMap* map, Level* level, int indexConfig) {
    if (map == nullptr || level == nullptr) {
        qv::core::Logger::getSystemLogger().error("%s: no map or no level", __PRETTY_FUNCTION__);
        return false;
    }
    if (indexConfig < 0 || indexConfig >= static_cast<int>(BossConfigCount)) {
        qv::core::Logger::getSystemLogger().error("%s: configuration index %d outside the tables",
                                                  __PRETTY_FUNCTION__, indexConfig);
        return false;
    }
    if (!BaseBoss::init(BossType::Tank)) {
        return false;
    }
    indexConfig_ = indexConfig;
    level_ = level;
    map_ = map;
    turnInterval_ = kFirstTurnSeconds;
    turnElapsed_ = 0.f;
    referenceDirection_ = Direction::Right;
    horizontal_ = true;
    treadFrame_ = 1;
    treadsTurning_ = true;
    healthBar_ = nullptr;
    indexFireBegin_ = 0;

    setupInfoBoss(TankBossTables, getReward());

    map->addChild(this, kBodyZOrder);
    const engine::Vec2 start(mapWidth() / 2.f, kStartY);
    setPosition(start);
    prePosition_ = start;

    HitPointBoss* turret = HitPointBoss::create(kTurretFrame, healthHitPoint_, BossType::Tank);
    if (turret == nullptr) {
        qv::core::Logger::getSystemLogger().error("%s: the turret \"%s\" could not be made",
                                                  __PRETTY_FUNCTION__, kTurretFrame);
        return false;
    }
    turret->setPosition(start);
    turret->setAnchorPoint(engine::Vec2(kTurretAnchorX, kTurretAnchorY));
    // Gives the body a tread picture now instead of after the first timer tick, and before
    // placeHealthBar below reads the body's content size.
    setupSpriteFrame(0.f);
    // The turret is a child of the map, not of the body, so it does not follow by itself: move
    // shifts it by the body's offset. It starts at the same point as prePosition_, which makes the
    // first offset exactly one step.
    map->addChild(turret, kTurretZOrder);
    addHitPoint(turret);

    // The bar is shared with the turret, whose hits it shows; without one both run bare.
    healthBar_ = HealthBar::createNode(healthHitPoint_, this);
    if (healthBar_ != nullptr) {
        map->addChild(healthBar_, kBarZOrder);
        placeHealthBar(start);
        turret->setHealthBar(healthBar_);
    } else {
        qv::core::Logger::getSystemLogger().warn("%s: no health bar; the boss runs without one",
                                                 __PRETTY_FUNCTION__);
    }

    startHook();
    startTimers();
    setStateUpdateCallback([this](bool turning) { onStateUpdateChanged(turning); });
    return true;
}

// ---------------------------------------------------------------------------------------------
// timers, pause and resume

void TankBoss::startTimers() {
    // The repeat interval is fireSpeed_ in seconds, so a larger value means slower fire.
    schedule([this](float dt) { fire(dt); }, static_cast<float>(fireSpeed_), kFireKey);
    schedule([this](float dt) { setupSpriteFrame(dt); }, kTreadSeconds, kTreadKey);
    schedule([this](float dt) { soundTankMove(dt); }, kEngineSoundSeconds, kEngineSoundKey);
}

void TankBoss::stopTimers() {
    unschedule(kFireKey);
    unschedule(kTreadKey);
    unschedule(kEngineSoundKey);
}

void TankBoss::pauseBoss() {
    BaseBoss::pauseBoss();
    // The timers are removed, not frozen. resumeBoss schedules them anew, so the wait for the next
    // volley starts over after a pause.
    stopTimers();
}

void TankBoss::resumeBoss() {
    BaseBoss::resumeBoss();
    startTimers();
}

void TankBoss::fire(float dt) {
    if (state_ == BossState::Dead) {
        return;
    }
    BaseBoss::fire(dt);
}

// ---------------------------------------------------------------------------------------------
// moving

void TankBoss::update(float dt) {
    if (state_ == BossState::Dead || isLevelPaused()) {
        return;
    }
    // The partner skips the decision, so its turn clock stands still and the sign of its speed
    // changes by message alone. It still moves and turns at the edges by itself between messages.
    if (!isOnlinePartner()) {
        tryMoveAndShoot(dt);
    }
    move(dt);
}

// Packs the sign of the speed and the axis into the enum's number: a speed of -40 on the
// horizontal axis gives 2 + 1 = 3, and 40 on the vertical axis gives 0. This depends on the
// numeric values of Direction, so reordering that enum would break it. A speed of zero counts as
// negative.
Direction TankBoss::getMoveDirection() const {
    return static_cast<Direction>((moveSpeed_ <= 0 ? 2 : 0) + (horizontal_ ? 1 : 0));
}

void TankBoss::tryMoveAndShoot(float dt) {
    const Direction candidates[2] = {horizontal_ ? Direction::Right : Direction::Up,
                                     horizontal_ ? Direction::Left : Direction::Down};
    // Drawn anew each frame, but only the draw made in the frame where the interval runs out has
    // an effect.
    nextMove_ = candidates[std::rand() % 2];
    turnElapsed_ += dt;
    if (turnElapsed_ < turnInterval_) {
        return;
    }
    // On the horizontal axis, with the reference at Right as init sets it, drawing Left reverses
    // the boss and drawing Right keeps its heading, whichever way it was going. On the vertical
    // axis neither candidate equals Right, so the boss reverses whenever the interval ends.
    if (nextMove_ != referenceDirection_) {
        moveSpeed_ = -moveSpeed_;
    }
    turnInterval_ = static_cast<float>(engine::random_int(kMinTurnSeconds, kMaxTurnSeconds));
    turnElapsed_ = 0.f;
    // Sent after the reversal and the clock reset, so the partner receives the new leg. An edge
    // turn made in move reaches it the same way, since that turn forces a decision one frame
    // later.
    if (isOnlineMaster()) {
        requestUpdate();
    }
}

void TankBoss::move(float dt) {
    const engine::Size own = getContentSize();
    const engine::Size field = level_ != nullptr ? level_->getContentSize() : Level::getViewportSize();
    engine::Vec2 p = getPosition();
    // The speed is signed points per second: -60 over 0.5 s gives -30, which is left or down
    // depending on the axis.
    const float distance = static_cast<float>(moveSpeed_) * dt;
    if (horizontal_) {
        p.x += distance;
    } else {
        p.y += distance;
    }
    const engine::Rect box(p.x - own.width / 2.f, p.y - own.height / 2.f, own.width, own.height);

    if (level_ != nullptr) {
        // A live enemy that cannot be driven through blocks the whole step: the return comes
        // before setPosition, so body, turret and bar stay put and no player is hit in this frame.
        for (const Enemy* enemy : level_->getEnemies()) {
            if (enemy != nullptr && enemy->getStateLive() == TankState::Alive &&
                !enemy->getCanMoveThrough() &&
                StagekitUtils::isStrictIntersect(box, enemy->getBoundingBox())) {
                turnElapsed_ = turnInterval_;  // decide at the next frame
                return;
            }
        }
        // A hit may end a player's tank and run its callbacks: walk a counted copy.
        std::vector<engine::RefPtr<Player>> players(level_->getPlayers().begin(), level_->getPlayers().end());
        for (const engine::RefPtr<Player>& player : players) {
            if (player == nullptr || player->getStateLive() != TankState::Alive) {
                continue;
            }
            const engine::Rect playerBox = player->getBoundingBox();
            // The body is tested at its new place, the turret where it stood before this step,
            // because it is moved further down. The boss does not stop for a player, so the impact
            // is repeated each frame while they overlap.
            if (StagekitUtils::isStrictIntersect(box, playerBox) ||
                checkCollisionHitPoint(playerBox, false, 0, 0)) {
                player->bulletImpact(false, kCrushDamage, player.get(), nullptr);
            }
        }
    }

    bool turned = true;
    // Each edge clamps the position and switches the axis. With a field 480 wide and a body 60
    // wide the limit is 450, so 452 becomes 450 and the boss goes vertical. The comparisons are
    // strict, so standing exactly on the limit does not trigger this branch again during the
    // vertical leg.
    if (p.x > field.width - own.width / 2.f) {
        p.x = field.width - own.width / 2.f;
        horizontal_ = false;
    } else if (p.x < own.width / 2.f) {
        p.x = own.width / 2.f;
        horizontal_ = false;
    } else if (p.y < own.height / 2.f + kBottomMargin) {
        p.y = own.height / 2.f + kBottomMargin;
        horizontal_ = true;
    } else if (p.y > field.height - (own.height / 2.f + kTopMargin)) {
        p.y = field.height - (own.height / 2.f + kTopMargin);
        horizontal_ = true;
    } else {
        turned = false;
    }
    setPosition(p);
    if (turned) {
        setRotation(horizontal_ ? 0.f : kVerticalRotation);
        turnElapsed_ = turnInterval_;  // decide at the next frame
    }
    placeHealthBar(p);
    // Measured from the last position handled here, not from the step length, so clamping and
    // position jumps are included. prePosition_ must be updated only after the turret has moved.
    const engine::Vec2 offset = p - prePosition_;
    for (HitPointBoss* turret : hitPoints_) {
        turret->updatePosition(offset);
    }
    prePosition_ = p;
}

void TankBoss::placeHealthBar(const engine::Vec2& position) {
    if (healthBar_ == nullptr) {
        return;
    }
    const engine::Size own = getContentSize();
    // On a vertical leg the picture is turned, so the body's width is taken as its extent upwards.
    healthBar_->setPosition(position + engine::Vec2(0.f, kBarLift * (horizontal_ ? own.height : own.width)));
}

// ---------------------------------------------------------------------------------------------
// treads and engine

void TankBoss::setupSpriteFrame(float) {
    if (state_ == BossState::Dead) {
        return;
    }
    if (!treadsTurning_) {
        treadFrame_ = 1;
    } else {
        // Up and Left run the frames forwards, the other headings backwards, both within 1 to
        // kTreadFrameCount. With 3 frames, forwards takes 3 to 3 % 3 + 1 = 1, and backwards takes
        // 1 to (1 + 3 - 2) % 3 + 1 = 3. Adding the count before the remainder keeps the value from
        // going negative.
        const Direction direction = getMoveDirection();
        if (direction == Direction::Up || direction == Direction::Left) {
            treadFrame_ = treadFrame_ % kTreadFrameCount + 1;
        } else {
            treadFrame_ = (treadFrame_ + kTreadFrameCount - 2) % kTreadFrameCount + 1;
        }
    }
    showTreadFrame();
}

void TankBoss::showTreadFrame() {
    char name[64];
    std::snprintf(name, sizeof name, kTreadFrameFormat, treadFrame_);
    // When the cache has no such frame, the previous picture stays.
    if (engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name)) {
        setSpriteFrame(frame);
    }
}

void TankBoss::soundTankMove(float) {
    if (state_ == BossState::Dead || isLevelPaused()) {
        return;
    }
    playEffect(SoundEffect::TankBossMove);
}

void TankBoss::onStateUpdateChanged(bool turning) {
    treadsTurning_ = turning;
}

// ---------------------------------------------------------------------------------------------
// online

void TankBoss::requestUpdate() {
    auto params = newMessage();
    params->PutInt(Keys::id, id_);
    params->PutFloat(Keys::positionX, getPositionX());
    params->PutFloat(Keys::positionY, getPositionY());
    params->PutInt(MessageKeys::moveSpeed, moveSpeed_);
    params->PutBool(MessageKeys::horizontal, horizontal_);
    params->PutFloat(MessageKeys::turnElapsed, turnElapsed_);
    params->PutFloat(MessageKeys::turnInterval, turnInterval_);
    params->PutInt(MessageKeys::referenceDirection, static_cast<int>(referenceDirection_));
    // The rotation travels too because move sets it only at an edge turn; the partner would
    // otherwise keep its old angle after a change of axis.
    params->PutFloat(Keys::rotation, getRotation());
    sendMessage(__PRETTY_FUNCTION__, kUpdatePositionCommand, params);
}

void TankBoss::handleUpdatePosition(const Params& params) {
    const char* caller = __PRETTY_FUNCTION__;
    int id = 0;
    if (!readInt(params, Keys::id, id, caller) || id != id_) {
        return;
    }
    // The master's message is outside input: every field is checked before any is applied.
    float x = 0.f, y = 0.f, turnElapsed = 0.f, turnInterval = 0.f, rotation = 0.f;
    int moveSpeed = 0, reference = 0;
    bool horizontal = false;
    if (!readFloat(params, Keys::positionX, x, caller) || !readFloat(params, Keys::positionY, y, caller) ||
        !readInt(params, MessageKeys::moveSpeed, moveSpeed, caller) ||
        !readBool(params, MessageKeys::horizontal, horizontal, caller) ||
        !readFloat(params, MessageKeys::turnElapsed, turnElapsed, caller) ||
        !readFloat(params, MessageKeys::turnInterval, turnInterval, caller) ||
        !readInt(params, MessageKeys::referenceDirection, reference, caller) ||
        !readFloat(params, Keys::rotation, rotation, caller)) {
        return;
    }
    // Checked as a number before it is stored, since tryMoveAndShoot compares its draws with this
    // heading.
    if (!isHeading(static_cast<Direction>(reference))) {
        qv::core::Logger::getSystemLogger().warn("%s: \"%s\" is %d, not a heading; the message is ignored",
                                                 caller, MessageKeys::referenceDirection, reference);
        return;
    }
    moveSpeed_ = moveSpeed;
    horizontal_ = horizontal;
    turnElapsed_ = turnElapsed;
    turnInterval_ = turnInterval;
    referenceDirection_ = static_cast<Direction>(reference);
    setRotation(rotation);
    setVisible(true);
    // prePosition stays: the next movement step carries the turret and the bar across the jump.
    setPosition(x, y);
}

// ---------------------------------------------------------------------------------------------
// record

nlohmann::json TankBoss::save() const {
    nlohmann::json record = BaseBoss::save();
    record[OwnKeys::turnInterval] = turnInterval_;
    record[OwnKeys::turnElapsed] = turnElapsed_;
    record[OwnKeys::referenceDirection] = static_cast<int>(referenceDirection_);
    record[OwnKeys::horizontal] = horizontal_;
    record[OwnKeys::treadFrame] = treadFrame_;
    return record;
}

bool TankBoss::checkOwnRecord(const nlohmann::json& record, RecordCheck& check) const {
    check.number(record, OwnKeys::turnInterval);
    check.number(record, OwnKeys::turnElapsed);
    // These bounds match the four numbers getMoveDirection can produce, and the tread bounds below
    // keep the frame arithmetic in its range.
    check.integer(record, OwnKeys::referenceDirection, 0, 3);
    check.boolean(record, OwnKeys::horizontal);
    check.integer(record, OwnKeys::treadFrame, 1, kTreadFrameCount);
    return check.ok();
}

bool TankBoss::load(const nlohmann::json& record) {
    // The base checks the whole record, these keys too, before any of it applies.
    if (!BaseBoss::load(record)) {
        return false;
    }
    // The record is const, so indexing a missing key is undefined behaviour and get throws on a
    // wrong type; these reads depend on the check having passed.
    turnInterval_ = record[OwnKeys::turnInterval].get<float>();
    turnElapsed_ = record[OwnKeys::turnElapsed].get<float>();
    referenceDirection_ = static_cast<Direction>(record[OwnKeys::referenceDirection].get<int>());
    horizontal_ = record[OwnKeys::horizontal].get<bool>();
    treadFrame_ = record[OwnKeys::treadFrame].get<int>();
    // Shows the restored frame as it is; setupSpriteFrame would advance it by one.
    showTreadFrame();
    // The bar's height depends on horizontal_, so it is placed again after that field is restored.
    placeHealthBar(getPosition());
    return true;
}

}  // namespace fortara
