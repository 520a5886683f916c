/*
 * Runs a ship with a rocket launcher and two guns that can dive out of reach. Two repeating timers
 * drive the guns' volleys and the rockets; a third steps the dive through its stages, with the
 * waits before and under water run as actions on a hidden timer node. While `diving_` is set,
 * volleys, hits and new rockets are refused. The ship is drawn through a clipping node that
 * narrows as it sinks, while the turrets sit on the map and are hidden separately. Online, the
 * master decides on dives and rocket targets and sends them, and the partner plays the same
 * sequences from the messages.
 */
#include "sprites/bosses/MarineBoss.h"

#include <string>
#include <vector>

#include "StagekitUtils.h"
#include "Utils.h"
#include "constants/BossTables.h"
#include "engine/actions/Animate.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/ClippingRectangleNode.h"
#include "engine/scene/Sprite.h"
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

namespace {

// The messages' keys.
constexpr const char* kStampKey = "delta_time";
constexpr const char* kOwnerKey = "owner_id";
constexpr const char* kBossKey = "b8";
constexpr const char* kFormKey = "x1";
constexpr const char* kTargetXKey = "g1";
constexpr const char* kTargetYKey = "g2";

// Record keys of the dive.
constexpr const char* kRecordDiveStage = "d7";
constexpr const char* kRecordSubmerged = "g3";
constexpr const char* kRecordDiveStep = "g4";
constexpr const char* kRecordDiving = "g5";

std::string diveFrame(int stage) {
    return MarineBoss::kDiveFramePrefix + std::to_string(stage) + ".png";
}

// The stamp every message carries, a Long.
bool hasStamp(const MarineBoss::Params& params, const char* caller) {
    // Dereferences `params`, so callers test it for null first. The stamp's type is checked; its
    // value is not used here.
    if (params->GetType(kStampKey) == Sfs2X::SFSDataType::Long) {
        return true;
    }
    qv::core::Logger::getSystemLogger().warn("%s: \"%s\" missing or not a Long; message ignored", caller, kStampKey);
    return false;
}

}  // namespace

// Indexed by dive stage. Entry 0 is the full view used afloat; from entry 2 on the height shrinks
// from 60 to 44 to 36 about the same centre line, and the last entry is empty.
const std::array<engine::Rect, 6> MarineBoss::kClipRects = {
    engine::Rect(-70.f, -40.f, 140.f, 80.f),
    engine::Rect(-70.f, -40.f, 140.f, 80.f),
    engine::Rect(-70.f, -30.f, 140.f, 60.f),
    engine::Rect(-70.f, -22.f, 140.f, 44.f),
    engine::Rect(-50.f, -18.f, 100.f, 36.f),
    engine::Rect(-50.f, -10.f, 0.f, 0.f),
};
// Indexed by config, as are the offsets below; the marker, the blast picture and the damage area
// share this scale.
const std::array<float, 6> MarineBoss::kBlastScales = {0.5f, 0.5f, 0.5f, 0.75f, 0.75f, 1.0f};
// From the marker to the foot of the blast. Each is 40 times the scale downwards: 0.5 gives -20,
// 0.75 gives -30 and 1.0 gives -40, so the two tables change together.
const std::array<engine::Vec2, 6> MarineBoss::kBlastOffsets = {
    engine::Vec2(0.f, -20.f), engine::Vec2(0.f, -20.f), engine::Vec2(0.f, -20.f),
    engine::Vec2(0.f, -30.f), engine::Vec2(0.f, -30.f), engine::Vec2(0.f, -40.f),
};
// Guards the tables indexed by config. kClipRects also has six entries, but it goes by dive stage
// and does not depend on this count.
static_assert(BossConfigCount == 6, "the marine's per-index tables have six entries");

// ---------------------------------------------------------------------------------------------
// creation

BaseBoss* createMarineBoss(ClassicTMXMap* map, Level* level, int indexConfig) {
    return MarineBoss::create(map, level, indexConfig);
}

// The boss is autoreleased before init(), so a failure just returns null and the pool frees it;
// deleting it here would free it twice.
MarineBoss* MarineBoss::create(ClassicTMXMap* map, Level* level, int indexConfig) {
    auto* boss = new MarineBoss();
    boss->autorelease();
    if (!boss->init(map, level, indexConfig)) {
        qv::core::Logger::getSystemLogger().error("%s: the marine boss (config %d) could not be made",
                                                  __PRETTY_FUNCTION__, indexConfig);
        return nullptr;
    }
    return boss;
}

bool MarineBoss::init(ClassicTMXMap* map, Level* level, int indexConfig) {
    // The index is tested before any table is read with it, here and later in effectEndRocket()
    // and blastArea().
    if (map == nullptr || indexConfig < 0 || indexConfig >= static_cast<int>(BossConfigCount) ||
        !BaseBoss::init(BossType::Marine)) {
        return false;
    }
    // Every picture first, so a missing one leaves nothing half laid out on the map.
    engine::SpriteFrame* body = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(kBodyFrame);
    const int hitPoints = MarineBossTables.hitPoints[static_cast<std::size_t>(indexConfig)];
    // The RefPtrs hold the parts until the map takes them, so the early return below frees them
    // all. Launcher and guns are of kinds that do not swing, so none of them schedules a per-frame
    // update at creation.
    engine::RefPtr<HitPointBoss> launcher(HitPointBoss::create(kLauncherFrame, hitPoints, BossType::FixedTurret));
    engine::RefPtr<HitPointBoss> leftGun(HitPointBoss::create(kGunFrame, hitPoints, BossType::Marine));
    engine::RefPtr<HitPointBoss> rightGun(HitPointBoss::create(kGunFrame, hitPoints, BossType::Marine));
    engine::RefPtr<engine::Sprite> diveSprite(engine::Sprite::createWithSpriteFrameName(kDiveFrame));
    engine::RefPtr<engine::Sprite> blast(engine::Sprite::createWithSpriteFrameName(kBlastFrame));
    engine::RefPtr<engine::Sprite> marker(engine::Sprite::createWithSpriteFrameName(kMarkerFrame));
    if (body == nullptr || !launcher || !leftGun || !rightGun || !diveSprite || !blast || !marker) {
        qv::core::Logger::getSystemLogger().error("%s: a picture of the marine boss is missing", __PRETTY_FUNCTION__);
        return false;
    }

    setIndexConfig(indexConfig);
    level_ = level;
    map_ = map;
    setIndexFireBegin(kFirstGunIndex);
    // Afloat, with the next step leading down; setupSpriteFrame() returns to this same state when
    // a dive ends.
    submerged_ = 0;
    diveStage_ = 1;
    diveStep_ = 1;
    diving_ = false;

    // Carries the dive's waits as its only actions, so they can be stopped or paused without
    // touching actions on the ship itself.
    timerNode_ = engine::Node::create();
    timerNode_->setVisible(false);
    addChild(timerNode_);

    const auto index = static_cast<std::size_t>(indexConfig);
    const MarineBossTableSet& tables = MarineBossTables;
    setupInfoBoss(tables, getReward());
    // Needed before scheduleTimers() at the end, which takes the rocket speed as its interval.
    speedRocket_ = tables.rocketSpeeds[index];
    damageRocket_ = tables.rocketDamages[index];

    setSpriteFrame(body);
    setNormalizedPosition(engine::Vec2(0.5f, 0.5f));
    const engine::Vec2 centre(map->getContentSize().width / 2.f, kBodyY);
    // The ship goes inside this node and not directly on the map, so narrowing the region cuts the
    // ship alone; turrets and dive picture stay whole.
    clipNode_ = engine::ClippingRectangleNode::create(kClipRects[0]);
    clipNode_->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    map->addChild(clipNode_, kShipZOrder);
    clipNode_->setPosition(centre);
    clipNode_->addChild(this);

    // A plain pointer: the map's child list keeps the sprite alive once the local RefPtr is gone.
    // The same holds for the blast and the marker.
    diveSprite_ = diveSprite.get();
    diveSprite_->setPosition(centre + engine::Vec2(kDiveSpriteOffsetX, 0.f));
    map->addChild(diveSprite_, kShipZOrder);
    diveSprite_->setVisible(false);

    // Turrets are placed in map points as children of the map, so neither the clipping nor the
    // ship's visibility reaches them.
    launcher->setPosition(centre + kLauncherOffset);
    leftGun->setPosition(centre + kLeftGunOffset);
    rightGun->setPosition(centre + kRightGunOffset);
    map->addChild(leftGun.get(), kTurretZOrder);
    map->addChild(rightGun.get(), kTurretZOrder);
    map->addChild(launcher.get(), kTurretZOrder);
    if (HealthBar* bar = launcher->getHealthBar()) {
        const engine::Size& size = launcher->getContentSize();
        bar->setPosition(engine::Vec2(size.width / 2.f, size.height * kLauncherBarHeightFraction));
    }
    // The order has to agree with kLauncherIndex and kFirstGunIndex, by which the rockets find the
    // launcher and the volleys their first gun.
    addHitPoint(launcher.get());
    addHitPoint(leftGun.get());
    addHitPoint(rightGun.get());

    rocketBlast_ = blast.get();
    // Anchored at the middle of its foot, so the blast rises from the offset point whatever its
    // scale.
    rocketBlast_->setAnchorPoint(engine::Vec2(0.5f, 0.f));
    map->addChild(rocketBlast_, kRocketZOrder);
    rocketBlast_->setVisible(false);
    rocketMarker_ = marker.get();
    rocketMarker_->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    map->addChild(rocketMarker_, kRocketZOrder);
    rocketMarker_->setVisible(false);
    // Runs for the boss's whole life, also while the marker is hidden; a launch just moves the
    // marker and shows it. One round is a turn, a fade out and a fade in.
    rocketMarker_->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::RotateBy::create(kMarkerStepSeconds, kMarkerTurnDegrees),
                                 engine::FadeOut::create(kMarkerStepSeconds),
                                 engine::FadeIn::create(kMarkerStepSeconds))));
    rocketMarker_->setScale(kBlastScales[index]);
    rocketBlast_->setScale(kBlastScales[index]);

    scheduleTimers();
    return true;
}

// Used at creation and on resume. As a pause removes both timers, a resumed boss waits a full
// interval again before its next volley and rocket.
void MarineBoss::scheduleTimers() {
    schedule([this](float dt) { fire(dt); }, static_cast<float>(getFireSpeed()), kFireKey);
    schedule([this](float dt) { shootRocket(dt); }, static_cast<float>(speedRocket_), kRocketKey);
}

// ---------------------------------------------------------------------------------------------
// pause

void MarineBoss::pauseBoss() {
    BaseBoss::pauseBoss();
    unschedule(kFireKey);
    unschedule(kRocketKey);
    // Unscheduled directly and not through stopDiveStep(), so `diveStepRunning_` stays set and
    // resumeBoss() knows there is a step to bring back.
    unschedule(kDiveStepKey);
    timerNode_->pause();
}

void MarineBoss::resumeBoss() {
    BaseBoss::resumeBoss();
    scheduleTimers();
    timerNode_->resume();
    // Only a step that was running goes on: restarting it on a ship afloat would sink and raise
    // it once with `diving` clear, hiding its turrets while it fires; and under water the wait
    // on the timer node brings the step back itself.
    if (diveStepRunning_) {
        scheduleDiveStep();
    }
}

// ---------------------------------------------------------------------------------------------
// volleys and hits

void MarineBoss::fire(float seconds) {
    // `diving_` is set when the delay before a dive ends, so the ship still fires during that
    // delay.
    if (getState() == BossState::Dead || diving_) {
        return;
    }
    BaseBoss::fire(seconds);
}

bool MarineBoss::checkCollisionBoss(const engine::Rect& rect, bool apply, int damage, Player* player) {
    // Reports no collision from the first dive stage on, even while the turrets can still be seen,
    // until the ship is afloat again.
    if (getState() == BossState::Dead || diving_) {
        return false;
    }
    return BaseBoss::checkCollisionBoss(rect, apply, damage, player);
}

// ---------------------------------------------------------------------------------------------
// dive

void MarineBoss::diveBoss() {
    // A partner does not start a dive by itself; its dives come through handleUpdatePosition().
    if (diving_ || getState() == BossState::Dead || getIsPause() || isOnlinePartner()) {
        return;
    }
    animateDive();
    if (isOnlineMaster()) {
        requestDive();
    }
}

void MarineBoss::animateDive() {
    // One wait at a time: a second request during the delay starts the delay again and does not
    // queue another dive.
    timerNode_->stopAllActions();
    timerNode_->runAction(engine::Sequence::create(engine::DelayTime::create(kDiveDelaySeconds),
                                                   engine::CallFunc::create([this] {
                                                       // Killed while waiting: no dive starts.
                                                       if (getState() == BossState::Dead) {
                                                           return;
                                                       }
                                                       diving_ = true;
                                                       diveSprite_->setVisible(true);
                                                       scheduleDiveStep();
                                                   })));
}

void MarineBoss::scheduleDiveStep() {
    // Says that a dive step is due even while a pause has its timer removed; stopDiveStep() clears
    // it.
    diveStepRunning_ = true;
    schedule([this](float dt) { setupSpriteFrame(dt); }, kDiveStageSeconds, kDiveStepKey);
}

void MarineBoss::stopDiveStep() {
    diveStepRunning_ = false;
    unschedule(kDiveStepKey);
}

// Needs no direction of its own: the step was already reversed when the ship went under, so the
// same handler now counts the stages back down.
void MarineBoss::waitUnderWater() {
    timerNode_->runAction(engine::Sequence::create(engine::DelayTime::create(kUnderWaterSeconds),
                                                   engine::CallFunc::create([this] {
                                                       diveSprite_->setVisible(true);
                                                       scheduleDiveStep();
                                                   })));
}

// One tick of the dive. `diveStage_` climbs by 1 to kUnderWaterStage, where the timer stops and
// the wait begins; then it falls by 1 to kAfloatStage, where the timer stops for good and
// `diving_` opens the ship to fire again. Stages in between set the clip region and the dive
// picture.
void MarineBoss::setupSpriteFrame(float) {
    if (getState() == BossState::Dead) {
        return;
    }
    diveStage_ += diveStep_;
    if (diveStage_ >= kUnderWaterStage) {
        submerged_ = 1;
        // Reversed at both ends, so +1 becomes -1 under water and +1 again once afloat, ready for
        // the next dive.
        diveStep_ = -diveStep_;
        stopDiveStep();
        waitUnderWater();
        diveSprite_->setVisible(false);
    } else if (diveStage_ <= kAfloatStage) {
        diving_ = false;
        submerged_ = 0;
        diveStep_ = -diveStep_;
        diveSprite_->setVisible(false);
        clipNode_->setClippingRegion(kClipRects[0]);
        stopDiveStep();
    } else {
        if (diveStage_ == kTurretsStage) {
            // The same stage serves both ways: `submerged_` is 0 going down, which hides the
            // turrets, and 1 coming up, which shows them. Wrecks are children of their turrets and
            // go with them.
            for (HitPointBoss* turret : hitPoints_) {
                turret->setVisible(submerged_ != 0);
            }
        }
        // Only stages strictly between the two ends get here, so kUnderWaterStage must not exceed
        // the number of clip regions.
        clipNode_->setClippingRegion(kClipRects[static_cast<std::size_t>(diveStage_)]);
        diveSprite_->setSpriteFrame(diveFrame(diveStage_));
        diveSprite_->setVisible(true);
    }
}

// Sends no stage or position: the boss's id is enough, because the partner runs the same
// animateDive() with the same delays.
void MarineBoss::requestDive() {
    auto params = newMessage();
    params->PutInt(kBossKey, getId());
    sendMessage(__PRETTY_FUNCTION__, kUpdatePositionCommand, params);
}

// ---------------------------------------------------------------------------------------------
// rockets

void MarineBoss::shootRocket(float) {
    // The empty test comes first because the next one indexes the list. Once the launcher is dead
    // no more rockets start, though the guns may fire on.
    if (hitPoints_.empty() || hitPoints_[kLauncherIndex]->getState() == HitPointState::Dead || diving_ ||
        isLevelPaused() || isOnlinePartner()) {
        return;
    }
    // The pick needs someone on the field to aim at.
    const Player* target = drawTargetPlayer();
    if (target == nullptr) {
        return;
    }
    // The target is fixed at launch, so a player can drive out of the marked spot, and the partner
    // gets this point and not the player's name.
    const engine::Vec2 position = target->getPosition();
    addRocket(position);
    if (isOnlineMaster()) {
        requestFireRocket(position);
    }
}

// Starts a chain of one-shot timers: the marker shows now, effectEndRocket() plays the blast after
// kRocketFlightSeconds, and collisionRocket() deals the damage kBlastImpactSeconds later. Master
// and partner both run it.
void MarineBoss::addRocket(const engine::Vec2& target) {
    rocketMarker_->setPosition(target);
    rocketMarker_->setVisible(true);
    if (!hitPoints_.empty()) {
        if (engine::Animate* launch = StagekitUtils::createAnimate(kLaunchFormat, kLaunchFrames, kLaunchSeconds)) {
            hitPoints_[kLauncherIndex]->runAction(launch);
        }
    }
    scheduleOnce([this](float dt) { effectEndRocket(dt); }, kRocketFlightSeconds, kBlastKey);
    playEffect(SoundEffect::RocketBossBegin);
}

void MarineBoss::effectEndRocket(float) {
    const auto index = static_cast<std::size_t>(getIndexConfig());
    rocketBlast_->setPosition(rocketMarker_->getPosition() + kBlastOffsets[index]);
    rocketBlast_->setVisible(true);
    if (engine::Animate* blast = StagekitUtils::createAnimate(kBlastFormat, kBlastFrames, kBlastSeconds)) {
        rocketBlast_->runAction(engine::Sequence::create(blast, engine::Hide::create()));
    } else {
        // Without an animation nothing would hide the picture again. The impact below is still
        // scheduled, so the damage does not depend on the pictures.
        rocketBlast_->setVisible(false);
    }
    scheduleOnce([this](float dt) { collisionRocket(dt); }, kBlastImpactSeconds, kImpactKey);
}

// The marker's box gives the corner, and inset and side shrink with the same scale as the marker:
// config 0 uses half of each, config 5 the full values.
engine::Rect MarineBoss::blastArea() const {
    const float scale = kBlastScales[static_cast<std::size_t>(getIndexConfig())];
    const engine::Rect box = rocketMarker_->getBoundingBox();
    return engine::Rect(box.origin.x + kBlastInset * scale, box.origin.y + kBlastInset * scale, kBlastSide * scale,
                        kBlastSide * scale);
}

void MarineBoss::collisionRocket(float) {
    playEffect(SoundEffect::RocketBossEnd);
    const engine::Rect area = blastArea();
    rocketMarker_->setVisible(false);
    // Without a level the rocket still sounds and its marker goes, but there is nobody to hit.
    if (level_ == nullptr) {
        return;
    }
    // A tank the blast destroys may leave the list; walk a copy.
    const std::vector<Player*> players = level_->getPlayers();
    for (Player* player : players) {
        // Null entries and tanks that are not alive are passed over; a box that merely touches the
        // area's edge is not hit.
        if (player != nullptr && player->getStateLive() == TankState::Alive &&
            StagekitUtils::isStrictIntersect(player->getBoundingBox(), area)) {
            player->bulletImpact(false, damageRocket_, player, nullptr);
        }
    }
}

void MarineBoss::requestFireRocket(const engine::Vec2& target) {
    auto params = newMessage();
    params->PutInt(kOwnerKey, getId());
    params->PutInt(kFormKey, kRocketForm);
    params->PutFloat(kTargetXKey, target.x);
    params->PutFloat(kTargetYKey, target.y);
    sendMessage(__PRETTY_FUNCTION__, kFireCommand, params);
}

// ---------------------------------------------------------------------------------------------
// online, on the partner

void MarineBoss::handleFire(const Params& params) {
    if (!params) {
        return;
    }
    // Volleys and rockets share one command. A message without the form key is a volley and goes
    // to the base.
    if (!params->ContainsKey(kFormKey)) {
        BaseBoss::handleFire(params);
        return;
    }
    // Fields are read into locals and the first bad one ends the chain, so a broken message
    // changes nothing.
    int owner = 0;
    int form = 0;
    engine::Vec2 target;
    if (!hasStamp(params, __PRETTY_FUNCTION__) || !readInt(params, kOwnerKey, owner, __PRETTY_FUNCTION__) ||
        !readInt(params, kFormKey, form, __PRETTY_FUNCTION__) ||
        !readFloat(params, kTargetXKey, target.x, __PRETTY_FUNCTION__) ||
        !readFloat(params, kTargetYKey, target.y, __PRETTY_FUNCTION__)) {
        return;
    }
    // Another form of "x1", or another boss's message, is not ours to apply.
    if (form != kRocketForm || owner != getId()) {
        return;
    }
    addRocket(target);
}

void MarineBoss::handleUpdatePosition(const Params& params) {
    int boss = 0;
    if (!params || !hasStamp(params, __PRETTY_FUNCTION__) || !readInt(params, kBossKey, boss, __PRETTY_FUNCTION__) ||
        boss != getId()) {
        return;
    }
    // Calls animateDive() directly, since diveBoss() returns at once on a partner.
    animateDive();
}

// ---------------------------------------------------------------------------------------------
// record

nlohmann::json MarineBoss::save() const {
    // Adds the dive's four values to the base record. Running waits and rockets in flight are not
    // stored.
    nlohmann::json record = BaseBoss::save();
    record[kRecordDiveStage] = diveStage_;
    record[kRecordSubmerged] = submerged_;
    record[kRecordDiveStep] = diveStep_;
    record[kRecordDiving] = diving_;
    return record;
}

bool MarineBoss::checkOwnRecord(const nlohmann::json& record, RecordCheck& check) const {
    // The config index picks the per-index tables here, so it must name one of them.
    check.integer(record, BaseBoss::Keys::indexConfig, 0, static_cast<std::int64_t>(BossConfigCount) - 1);
    // These bounds keep the stage usable as an index when showDiveState() picks the clip region.
    check.integer(record, kRecordDiveStage, kAfloatStage, kUnderWaterStage);
    check.integer(record, kRecordSubmerged, 0, 1);
    check.integer(record, kRecordDiveStep, -1, 1);
    check.boolean(record, kRecordDiving);
    // The range above lets 0 through, and a step of 0 would leave the stage where it is on every
    // tick, so the dive would not end. ok() is asked first because the value can be read only if
    // it is present and an integer.
    if (check.ok() && record[kRecordDiveStep].get<int>() == 0) {
        check.fail(kRecordDiveStep, "neither up nor down");
    }
    return check.ok();
}

bool MarineBoss::load(const nlohmann::json& record) {
    // The base checks the whole record, these keys too, before any of it applies.
    if (!BaseBoss::load(record)) {
        return false;
    }
    diveStage_ = record[kRecordDiveStage].get<int>();
    submerged_ = record[kRecordSubmerged].get<int>();
    diveStep_ = record[kRecordDiveStep].get<int>();
    diving_ = record[kRecordDiving].get<bool>();
    showDiveState();
    return true;
}

// Rebuilds pictures, visibility and timers from the four loaded values alone, whatever this boss
// was doing before. With `diving_` clear it shows the ship afloat, whatever the stage says.
void MarineBoss::showDiveState() {
    stopDiveStep();
    // The record holds no pending wait: the master's state replaces this client's.
    timerNode_->stopAllActions();
    const bool underWater = diving_ && diveStage_ >= kUnderWaterStage;
    const bool sinkingOrRising = diving_ && !underWater;
    // The turrets are under from stage 5 on the way down until stage 5 on the way up.
    const bool turretsUnder = underWater || (diving_ && submerged_ == 0 && diveStage_ >= kTurretsStage);
    for (HitPointBoss* turret : hitPoints_) {
        turret->setVisible(!turretsUnder);
    }
    // Region 0 also covers a dive just begun, when `diving_` is set but the stage has not left
    // kAfloatStage; the dive picture then shows with the ship still uncut, as in animateDive().
    const int region = sinkingOrRising && diveStage_ > kAfloatStage ? diveStage_ : 0;
    clipNode_->setClippingRegion(kClipRects[static_cast<std::size_t>(region)]);
    if (region > 0) {
        diveSprite_->setSpriteFrame(diveFrame(region));
    }
    diveSprite_->setVisible(sinkingOrRising);
    // The time already spent under water is not in the record, so the full wait starts again.
    if (underWater) {
        waitUnderWater();
    } else if (sinkingOrRising) {
        scheduleDiveStep();
    }
}

}  // namespace fortara
