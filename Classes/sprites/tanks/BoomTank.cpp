#include "sprites/tanks/BoomTank.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <new>
#include <string>

#include "StagekitUtils.h"
#include "Utils.h"
#include "engine/actions/Animate.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/base/Random.h"
#include "engine/scene/SpriteFrameCache.h"
#include "online/DataManager.h"
#include "online/InMatchRequests.h"
#include "qv/core/Logger.h"
#include "services/AudioInterface.h"
#include "services/ServiceLocator.h"
#include "sfs2x/data/SFSObject.h"
#include "sprites/Castle.h"
#include "sprites/KeptFrame.h"
#include "sprites/level/Level.h"
#include "sprites/map/ClassicTMXMap.h"
#include "sprites/tanks/Player.h"

namespace fortara {

namespace {

constexpr float kMapCells = 52.f;

bool stopsBoomTank(TileType kind) {
    return kind == TileType::Brick || kind == TileType::Steel || kind == TileType::Water ||
           kind == TileType::SecondWall;
}

// The heading of a rotation: 0, 90, 180 or 270 degrees; -1 for any other angle.
int quarterOf(float angle) {
    // The re-plan's own angles, without the two remainders.
    if (angle == 0.f || angle == 90.f || angle == 180.f || angle == 270.f) {
        return static_cast<int>(angle);
    }
    if (!std::isfinite(angle)) {
        return -1;
    }
    const float turned = std::fmod(std::fmod(angle, 360.f) + 360.f, 360.f);
    for (const int quarter : {0, 90, 180, 270}) {
        if (turned == static_cast<float>(quarter)) {
            return quarter;
        }
    }
    return -1;
}

std::string trackFrameName(int track) {
    char name[64];
    std::snprintf(name, sizeof name, BoomTank::kFrameFormat, track);
    return name;
}

// The track picture's frame, kept until the sprite-frame cache changes: every kamikaze tank
// shows the other picture on every step.
engine::SpriteFrame* trackFrameOf(int track) {
    if (track != 1 && track != 2) {
        return engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(trackFrameName(track));
    }
    static auto* kept = new std::array<KeptFrame, 2>();
    static const auto* names = new std::array<std::string, 2>{trackFrameName(1), trackFrameName(2)};
    const auto index = static_cast<std::size_t>(track - 1);
    return (*kept)[index].get((*names)[index]);
}

}  // namespace

BoomTank* BoomTank::create(Level* level, int speed, int damage) {
    auto* tank = new (std::nothrow) BoomTank();
    if (tank == nullptr) {
        return nullptr;
    }
    tank->autorelease();
    return tank->initWithParams(level, speed, damage) ? tank : nullptr;
}

bool BoomTank::initWithParams(Level* level, int speed, int damage) {
    // The picture's own set-up, not the tank base's creation values.
    if (!engine::Scale9Sprite::init()) {
        return false;
    }
    setContentSize(engine::Size(kBoomTankSize, kBoomTankSize));
    level_ = level;
    moveSpeed_ = speed;
    superPowers_ = damage;
    state_ = TankState::Alive;
    trackFrame_ = 1;
    segmentElapsed_ = 0.f;
    segmentDuration_ = kExitSeconds;
    stepVector_ = engine::Vec2(0.f, -static_cast<float>(speed) * kExitStepPerSpeed);
    // With no player's tank to aim at (a partner gone, between respawns) the first re-plan
    // waits for one; no draw is made for an empty list.
    const int players = level_ != nullptr ? static_cast<int>(level_->getPlayers().size()) : 0;
    targetIndex_ = players > 0 ? Utils::randomIndexPlayer(players) : 0;
    paused_ = false;
    side_ = Side::Kamikaze;
    if (engine::SpriteFrame* frame = trackFrameOf(trackFrame_)) {
        setSpriteFrame(frame);
    }
    setRotation(kExitRotation);
    runAction(engine::MoveBy::create(kExitSeconds, engine::Vec2(0.f, -kExitGlide)));
    return true;
}

// ---------------------------------------------------------------------------------------------
// the step

void BoomTank::update(float dt) {
    if (state_ != TankState::Alive || level_ == nullptr || level_->getState() == Level::Paused || paused_) {
        return;
    }
    // The contact deals the blow inside the test; the rest of the step runs all the same.
    if (hasPlayerCollision(getBoundingBox())) {
        explode();
    }
    MoveAnswers asked;
    asked.position = getPosition();
    segmentElapsed_ += dt;
    if (segmentElapsed_ < segmentDuration_) {
        const engine::Vec2 candidate = getPosition() + stepVector_;
        if (mayMove(candidate, getRotation(), asked)) {
            setPosition(candidate);
            setupSprite();
        } else {
            segmentElapsed_ = segmentDuration_;
        }
    }
    if (segmentElapsed_ < segmentDuration_) {
        return;
    }
    const DataManager& store = DataManager::getInstance();
    if (!store.isModeOnline() || store.master) {
        replan(asked);
    }
    // The partner's copy waits for the master's next run.
}

bool BoomTank::replan(MoveAnswers& asked) {
    const std::vector<Player*>& players = level_->getPlayers();
    if (players.empty()) {
        targetIndex_ = 0;
        return false;
    }
    // A player that left the list (or an index out of step with it) turns the aim to the first.
    if (targetIndex_ < 0 || static_cast<std::size_t>(targetIndex_) >= players.size()) {
        targetIndex_ = 0;
    }
    const Player* target = players[static_cast<std::size_t>(targetIndex_)];
    if (target == nullptr) {
        return false;
    }
    const engine::Vec2 position = getPosition();
    const engine::Vec2 aim = target->getPosition();
    std::array<Path, 4> paths = {{{0, engine::Vec2(0.f, 1.f), 0.f},
                                  {90, engine::Vec2(1.f, 0.f), 0.f},
                                  {180, engine::Vec2(0.f, -1.f), 0.f},
                                  {270, engine::Vec2(-1.f, 0.f), 0.f}}};
    for (Path& path : paths) {
        path.distance = (position + path.step).distance(aim);
    }
    // Stable: equally near headings keep the order up, right, down, left. Four entries are
    // sorted in place as the library's stable sort sorts short runs, without its buffer.
    for (auto next = paths.begin() + 1; next != paths.end(); ++next) {
        const Path moving = *next;
        auto hole = next;
        if (compareDistance(moving, paths.front())) {
            std::move_backward(paths.begin(), next, next + 1);
            hole = paths.begin();
        } else {
            for (; compareDistance(moving, *(hole - 1)); --hole) {
                *hole = *(hole - 1);
            }
        }
        *hole = moving;
    }
    const engine::Vec2 candidate = position + paths.front().step;
    for (const Path& path : paths) {
        // Every heading is tried from the same candidate: its place is asked about once.
        if (!mayMove(candidate, static_cast<float>(path.angle), asked)) {
            continue;
        }
        setRotation(static_cast<float>(path.angle));
        stepVector_ = path.step;
        segmentDuration_ = static_cast<float>(engine::random_int(kShortestRunSeconds, kLongestRunSeconds));
        segmentElapsed_ = 0.f;
        const DataManager& store = DataManager::getInstance();
        if (store.isModeOnline() && store.master) {
            requestUpdate();
        }
        return true;
    }
    return false;
}

bool BoomTank::compareDistance(const Path& first, const Path& second) {
    return first.distance < second.distance;
}

// ---------------------------------------------------------------------------------------------
// where it may go

bool BoomTank::checkPositionMove(const engine::Vec2& candidate, float angle) const {
    MoveAnswers asked;
    asked.position = getPosition();
    return mayMove(candidate, angle, asked);
}

bool BoomTank::mayMove(const engine::Vec2& candidate, float angle, MoveAnswers& asked) const {
    if (level_ == nullptr) {
        return false;
    }
    if (asked.position != getPosition()) {
        asked = MoveAnswers();  // moved since: nothing asked before holds
        asked.position = getPosition();
    }
    // The field's edge first, then the tiles ahead, then the boxes: the answer is the same
    // whichever refuses, as none of the tests changes anything.
    const engine::Size size = getContentSize();
    const engine::Size field = level_->getContentSize();
    if (candidate.x < size.width / 2.f || candidate.x > field.width - size.width / 2.f ||
        candidate.y < size.height / 2.f || candidate.y > field.height - size.height / 2.f) {
        return false;
    }
    const bool placeKnown = asked.candidateClear >= 0 && asked.candidate == candidate;
    if (placeKnown && asked.candidateClear == 0) {
        return false;  // refused at another angle: no tile ahead can change that
    }
    const int quarter = quarterOf(angle);
    if (quarter < 0) {
        return false;  // no heading to look along: it stands
    }
    int& ahead = asked.tilesAhead[static_cast<std::size_t>(quarter / 90)];
    if (ahead < 0) {
        const ClassicTMXMap* map = level_->getMap();
        if (map != nullptr && !asked.centreKnown) {
            asked.centre = map->tilePosFromLocation(asked.position);
            asked.centreKnown = true;
        }
        ahead = map == nullptr || tilesStop(*map, asked.centre, quarter) ? 1 : 0;
    }
    if (ahead != 0) {
        return false;
    }
    if (!placeKnown) {
        asked.candidate = candidate;
        asked.candidateClear = placeClear(candidate) ? 1 : 0;
    }
    return asked.candidateClear != 0;
}

bool BoomTank::placeClear(const engine::Vec2& candidate) const {
    const engine::Rect box = boxAt(candidate);
    // The boss first: a tank leaving the factory stands on it for steps on end, and which test
    // refuses does not matter (none changes anything).
    if (hasBossCollision(box) || hasEnemyCollision(box) || hasBoomTankCollision(box)) {
        return false;
    }
    // A stage without a base has nothing more to keep clear of.
    if (const Castle* castle = level_->getCastle()) {
        if (StagekitUtils::isStrictIntersect(box, castle->getBoundingBox())) {
            return false;
        }
    }
    return true;
}

bool BoomTank::hasTitleCollision(const engine::Vec2& position, float angle) const {
    const ClassicTMXMap* map = level_ != nullptr ? level_->getMap() : nullptr;
    if (map == nullptr) {
        return true;
    }
    return tilesStop(*map, map->tilePosFromLocation(position), quarterOf(angle));
}

bool BoomTank::tilesStop(const ClassicTMXMap& map, const GameCell& at, int quarter) {
    const float tx = at.column;
    const float ty = at.row;
    std::array<GameCell, 2> ahead;
    switch (quarter) {
        case 0: ahead = {{{tx - 1, ty + 1}, {tx, ty + 1}}}; break;
        case 90: ahead = {{{tx + 1, ty - 1}, {tx + 1, ty}}}; break;
        case 180: ahead = {{{tx - 1, ty - 2}, {tx, ty - 2}}}; break;
        case 270: ahead = {{{tx - 2, ty - 1}, {tx - 2, ty}}}; break;
        default: return true;  // no heading to look along: it stands
    }
    // Both kinds in one read; a cell past a smaller map's edge is asked alone, as before.
    std::array<TileType, 2> kinds{};
    const std::size_t read = map.kindsWhileInside(ahead.data(), ahead.size(), kinds.data());
    for (std::size_t i = 0; i < ahead.size(); ++i) {
        const GameCell& cell = ahead[i];
        if (cell.column < 0.f || cell.column >= kMapCells || cell.row < 0.f || cell.row >= kMapCells) {
            return true;
        }
        if (stopsBoomTank(i < read ? kinds[i] : map.whatTileIs(cell))) {
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// exploding

void BoomTank::explode() {
    if (state_ != TankState::Alive) {
        return;  // once: a bullet, a contact and a revive in one step blow it up one time
    }
    if (AudioInterface* audio = ServiceLocator::getAudio()) {
        audio->playSoundEffect(SoundEffect::Explosion);
    }
    stopAllActions();
    state_ = TankState::Exploding;
    engine::FiniteTimeAction* animation =
        StagekitUtils::createAnimate(kExplosionFrames, kExplosionFrameCount, kExplosionSeconds);
    if (animation == nullptr) {
        animation = engine::DelayTime::create(kExplosionSeconds);
    }
    auto* sequence = engine::Sequence::create(animation, engine::CallFunc::create([this] { finishExplosion(); }));
    sequence->setTag(kExplodeActionTag);
    runAction(sequence);
}

void BoomTank::explode(Tank*, bool) {
    explode();
}

void BoomTank::finishExplosion() {
    state_ = TankState::Dead;
}

// ---------------------------------------------------------------------------------------------
// online

void BoomTank::requestUpdate() {
    auto params = Sfs2X::SFSObject::NewInstance();
    params->PutLong("delta_time", InMatchRequests::deltaTime());
    params->PutInt("b7", id_);
    params->PutFloat("f3", getRotation());
    params->PutFloat("b4", getPositionX());
    params->PutFloat("b5", getPositionY());
    params->PutFloat("f5", stepVector_.x);
    params->PutFloat("f6", stepVector_.y);
    params->PutFloat("f4", segmentDuration_);
    InMatchRequests::send(__PRETTY_FUNCTION__, kUpdateCommand, params);
}

void BoomTank::handleUpdatePosition(const boost::shared_ptr<Sfs2X::ISFSObject>& params) {
    if (DataManager::getInstance().master) {
        return;
    }
    if (!params) {
        qv::core::Logger::getSystemLogger().warn("%s: no parameters; the run is ignored", __PRETTY_FUNCTION__);
        return;
    }
    // The master's message is outside input: every field is checked before any is applied.
    float values[6] = {};
    const char* keys[6] = {"f3", "b4", "b5", "f5", "f6", "f4"};
    for (int i = 0; i < 6; ++i) {
        if (params->GetType(keys[i]) != Sfs2X::SFSDataType::Float) {
            qv::core::Logger::getSystemLogger().warn("%s: \"%s\" missing or not a float; the run is ignored",
                                                     __PRETTY_FUNCTION__, keys[i]);
            return;
        }
        values[i] = params->GetFloat(keys[i]);
        if (!std::isfinite(values[i])) {
            qv::core::Logger::getSystemLogger().warn("%s: \"%s\" is not finite; the run is ignored",
                                                     __PRETTY_FUNCTION__, keys[i]);
            return;
        }
    }
    applyRun(values[0], engine::Vec2(values[1], values[2]), engine::Vec2(values[3], values[4]), values[5]);
}

void BoomTank::applyRun(float rotation, const engine::Vec2& position, const engine::Vec2& step, float legSeconds) {
    setRotation(rotation);
    setPosition(position);
    stepVector_ = step;
    segmentElapsed_ = 0.f;
    segmentDuration_ = legSeconds;
}

// ---------------------------------------------------------------------------------------------
// drawing

void BoomTank::setupSprite() {
    trackFrame_ = 3 - trackFrame_;
    if (engine::SpriteFrame* frame = trackFrameOf(trackFrame_)) {
        setSpriteFrame(frame);
    }
}

}  // namespace fortara
