/*
 * Runs what the boss kinds share: turrets that take the damage, volleys, death and reward, the
 * online messages and the saved record. A volley starts in fire(), which turns the turrets and
 * then lets runVolleyTiming() call volleyStep() until endVolley() gives the turrets back. Online,
 * the master decides and sends; the partner replays the turn through handleRotateTo() and makes
 * its bullets in handleFire(). Turrets are known by their place in hitPoints_ in messages and
 * records alike, so both clients, and a boss about to load a record, need them added in the same
 * order.
 */
#include "sprites/bosses/BaseBoss.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "StagekitUtils.h"
#include "Utils.h"
#include "constants/BossTables.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/base/Random.h"
#include "engine/base/RefPtr.h"
#include "iap/IAPManager.h"
#include "online/DataManager.h"
#include "online/InMatchRequests.h"
#include "qv/core/Logger.h"
#include "services/AudioInterface.h"
#include "services/ServiceLocator.h"
#include "sfs2x/data/SFSObject.h"
#include "sprites/Explosion.h"
#include "sprites/RecordCheck.h"
#include "sprites/bosses/HitPointBoss.h"
#include "sprites/bullets/Bullet.h"
#include "sprites/level/Level.h"
#include "sprites/map/ClassicTMXMap.h"
#include "sprites/tanks/Player.h"

namespace fortara {

BaseBoss::~BaseBoss() {
    // Pairs with the retain in addHitPoint.
    for (HitPointBoss* hitPoint : hitPoints_) {
        hitPoint->release();
    }
}

bool BaseBoss::init(BossType type) {
    if (!engine::Scale9Sprite::init()) {
        return false;
    }
    // The combat figures and the turrets are not set here; they come from setupInfoBoss and
    // addHitPoint.
    state_ = BossState::Alive;
    type_ = type;
    countBullet_ = 0;
    isPause_ = false;
    side_ = Side::Boss;
    id_ = kBossId;
    return true;
}

void BaseBoss::update(float) {}

// ---------------------------------------------------------------------------------------------
// stats

int BaseBoss::getReward() {
    // Looked up by level number at each call; the reward_ field plays no part. A level without an
    // entry gives 0, which also keeps checkDeadHitPoints from handing out an item.
    if (level_ == nullptr || !BossRewards.contains(level_->getLevelNo())) {
        return 0;
    }
    return BossRewards.at(level_->getLevelNo());
}

void BaseBoss::setupInfoBoss(const std::vector<float>& moveFactors, const std::vector<int>& bulletSpeeds,
                             const std::vector<int>& bulletPowers, const std::vector<int>& damages,
                             const std::vector<int>& hitPoints, const std::vector<int>& fireSpeeds,
                             const std::vector<int>& totals, int reward) {
    reward_ = reward;
    const auto index = static_cast<std::size_t>(indexConfig_);
    // All seven tables are measured before one is read, so an index beyond the shortest of them
    // leaves every combat figure as it was instead of changing some. The reward above is taken
    // either way.
    for (std::size_t size : {moveFactors.size(), bulletSpeeds.size(), bulletPowers.size(), damages.size(),
                             hitPoints.size(), fireSpeeds.size(), totals.size()}) {
        if (indexConfig_ < 0 || index >= size) {
            qv::core::Logger::getSystemLogger().error("%s: configuration index %d outside the tables",
                                                      __PRETTY_FUNCTION__, indexConfig_);
            return;
        }
    }
    // The cast drops the fraction, so the speed is a whole number rounded toward zero.
    moveSpeed_ = static_cast<int>(moveFactors[index] * kMoveSpeedUnit);
    bulletSpeed_ = bulletSpeeds[index];
    powerBullet_ = bulletPowers[index];
    damage_ = damages[index];
    healthHitPoint_ = hitPoints[index];
    fireSpeed_ = fireSpeeds[index];
    totalBulletFire_ = totals[index];
}

void BaseBoss::setupInfoBoss(const BossTableSet& tables, int reward) {
    // Copied into vectors so that the fixed tables pass through the same index check as the other
    // overload.
    setupInfoBoss(std::vector<float>(tables.moveFactors.begin(), tables.moveFactors.end()),
                  std::vector<int>(tables.bulletSpeeds.begin(), tables.bulletSpeeds.end()),
                  std::vector<int>(tables.bulletPowers.begin(), tables.bulletPowers.end()),
                  std::vector<int>(tables.damages.begin(), tables.damages.end()),
                  std::vector<int>(tables.hitPoints.begin(), tables.hitPoints.end()),
                  std::vector<int>(tables.fireSpeeds.begin(), tables.fireSpeeds.end()),
                  std::vector<int>(tables.totalBulletsFired.begin(), tables.totalBulletsFired.end()), reward);
}

void BaseBoss::addHitPoint(HitPointBoss* hitPoint) {
    // Null is dropped here, which is why the loops over hitPoints_ use each turret without testing
    // it.
    if (hitPoint != nullptr) {
        // Counted: a volley's step may still reach a turret while the map is being torn down.
        hitPoint->retain();
        hitPoints_.push_back(hitPoint);
    }
}

// ---------------------------------------------------------------------------------------------
// volleys

float BaseBoss::aimAngle(const engine::Vec2& from, const engine::Vec2& target) {
    // The differences are taken in double, before the angle is worked out, to lose less precision
    // on map coordinates.
    const double dy = static_cast<double>(target.y) - static_cast<double>(from.y);
    const double dx = static_cast<double>(target.x) - static_cast<double>(from.x);
    // Turns the counter-clockwise angle from the x axis into clockwise degrees with straight down
    // at 360. A target 100 below gives atan2 = -90, so 90 + 270 = 360; one to the right gives 0 +
    // 270 = 270; one above gives -90 + 270 = 180. Results run from 90 to 450 and are not brought
    // back under 360.
    return static_cast<float>(std::atan2(dy, dx) * (-180.0 / M_PI) + 270.0);
}

void BaseBoss::fire(float) {
    // The partner does not start volleys of its own; it waits for the master's turn message, or
    // the two clients would pick different targets.
    if (isLevelPaused() || isOnlinePartner()) {
        return;
    }
    // The boss's own update rests during the volley; endVolley starts it again unless the boss is
    // paused by then.
    stopHook();
    if (stateUpdateCallback_) {
        stateUpdateCallback_(false);
    }
    std::vector<int> indices;
    std::vector<float> angles;
    // A loaded record may hold any 32-bit value for the first firing turret. A negative one is
    // raised to 0 before the cast, which would otherwise make it huge; one past the end leaves the
    // loop empty.
    for (std::size_t i = static_cast<std::size_t>(std::max(indexFireBegin_, 0)); i < hitPoints_.size(); ++i) {
        HitPointBoss* turret = hitPoints_[i];
        if (turret->getState() != HitPointState::Alive) {
            continue;
        }
        turret->pauseHitPoint();
        // Default aim, and the one a helicopter's turret keeps: it shoots along its present
        // rotation.
        float angle = turret->getRotation();
        if (type_ == BossType::Marine) {
            // The marine shells the base at the bottom centre.
            angle = aimAngle(turret->getPosition(), engine::Vec2(mapWidth() / 2.f, 0.f));
        } else if (type_ != BossType::Helicopter) {
            // With nobody to aim at, the turret keeps its rotation as its aim.
            if (const Player* player = drawTargetPlayer()) {
                // The target is drawn anew for each turret, so the turrets of one volley may aim
                // at different players.
                angle = aimAngle(turret->getPosition(), player->getPosition());
            }
        }
        // Both lists grow together, so entry k of one belongs to entry k of the other;
        // handleRotateTo relies on that.
        indices.push_back(static_cast<int>(i));
        angles.push_back(angle);
        // Takes the same time as the delay before the first volley step, so the turrets have
        // turned when the bullets leave.
        turret->runAction(engine::RotateTo::create(kAimSeconds, angle));
    }
    runVolleyTiming(true);
    if (isOnlineMaster()) {
        requestRotateTo(indices, angles);
    }
}

void BaseBoss::runVolleyTiming(bool fires) {
    // One step more than there are bullets, because the last step ends the volley: a total of 3
    // gives 4 steps, three that fire and one that calls endVolley. A total of 0 or less gives the
    // single ending step.
    const auto steps = static_cast<unsigned int>(std::max(totalBulletFire_, 0)) + 1U;
    auto* step = engine::Sequence::create(engine::CallFunc::create([this, fires] { volleyStep(fires); }),
                                          engine::DelayTime::create(kVolleyStepSeconds));
    auto* volley =
        engine::Sequence::create(engine::DelayTime::create(kAimSeconds), engine::Repeat::create(step, steps));
    volley->setTag(kVolleyActionTag);
    runAction(volley);
}

void BaseBoss::volleyStep(bool fires) {
    // A count at or past the total (a record read with more) ends the volley too.
    if (countBullet_ < totalBulletFire_) {
        // Counted before the `fires` test, so the partner's silent volley goes through the same
        // number of steps and ends like the master's. Its bullets come from handleFire instead.
        ++countBullet_;
        if (!fires) {
            return;
        }
        // fire() turns the partner away, so the volleys it starts are sent by the master.
        const bool send = isOnlineGame();
        // Holds the boss while the bullets of this step are made, since the loop goes on using its
        // fields after each one.
        const engine::RefPtr<BaseBoss> self(this);
        for (std::size_t i = static_cast<std::size_t>(std::max(indexFireBegin_, 0)); i < hitPoints_.size(); ++i) {
            HitPointBoss* turret = hitPoints_[i];
            // Tested again at every step: a turret destroyed in the middle of a volley stops
            // firing while the others go on.
            if (turret->getState() == HitPointState::Alive) {
                createBullet(turret->getPosition(), Direction::Down, static_cast<float>(damage_),
                             static_cast<float>(bulletSpeed_), turret->getRotation(),
                             static_cast<float>(powerBullet_), send, static_cast<int>(i));
            }
        }
        return;
    }
    // Reached on the partner too, where it answers the stop that handleRotateTo reported to the
    // callback.
    endVolley(true);
}

void BaseBoss::endVolley(bool notify) {
    for (std::size_t i = static_cast<std::size_t>(std::max(indexFireBegin_, 0)); i < hitPoints_.size(); ++i) {
        HitPointBoss* turret = hitPoints_[i];
        // The hook and the callback are run from inside the loop, once for each living turret, so
        // the callback must bear being told the same thing several times. With no living turret
        // neither is run.
        if (turret->getState() != HitPointState::Alive) {
            continue;
        }
        turret->setRotateOld(turret->getRotation());
        // A paused boss keeps its hooks stopped: resumeBoss restarts them.
        if (!isPause_) {
            startHook();
        }
        if (notify && stateUpdateCallback_) {
            stateUpdateCallback_(true);
        }
        if (!isPause_) {
            turret->resumeHitPoint();
        }
    }
    // Without this the next volley would find the count at its total and end on its first step
    // without a shot.
    countBullet_ = 0;
}

// ---------------------------------------------------------------------------------------------
// bullets

Bullet* BaseBoss::createBullet(const engine::Vec2& position, Direction heading, float damage, float speed,
                               float angle, float power, bool send, int hitPointIndex) {
    // The boss is passed as the bullet's owner, and save() later uses that to pick its own bullets
    // out of the level's list.
    Bullet* bullet = Bullet::create(level_, this, position, heading, BulletType::Boss, damage, speed, angle, power);
    if (bullet == nullptr) {
        qv::core::Logger::getSystemLogger().error("%s: the bullet cannot be made", __PRETTY_FUNCTION__);
        return nullptr;
    }
    if (type_ == BossType::Factory) {
        bullet->setScale(kFactoryBulletScale);
    } else if (type_ == BossType::Train || type_ == BossType::Marine) {
        bullet->setScale(kTrainMarineBulletScale);
    }
    // The fraction is cut off before the sound is chosen: 1.9 sounds like 1, and whatever is
    // neither 1 nor 2 takes the third sound.
    const int wholePower = static_cast<int>(power);
    playEffect(wholePower == 1 ? SoundEffect::FireBoss1
                               : (wholePower == 2 ? SoundEffect::FireBoss2 : SoundEffect::FireBoss3));
    // Without a level the bullet is still returned, but it stands in no list and save() does not
    // find it.
    if (level_ != nullptr) {
        level_->getBullets().push_back(bullet);
    }
    // Damage, speed and power travel as whole numbers, while position and angle stay floats.
    // Callers that replay a message or a record pass false, so nothing is echoed back.
    if (send) {
        requestFire(hitPointIndex, bullet->getId(), position, static_cast<int>(damage), static_cast<int>(speed),
                    angle, wholePower);
    }
    return bullet;
}

// ---------------------------------------------------------------------------------------------
// hit tests and death

bool BaseBoss::checkCollisionHitPoint(const engine::Rect& rect, bool apply, int first, int damage) {
    // Returns at the first turret hit, so one rectangle damages at most one turret even where two
    // overlap. With `apply` false it answers the question and changes nothing. Unlike
    // checkCollisionBoss it leaves the death rule and the dive to the caller.
    for (std::size_t i = static_cast<std::size_t>(std::max(first, 0)); i < hitPoints_.size(); ++i) {
        HitPointBoss* turret = hitPoints_[i];
        if (turret->getState() != HitPointState::Alive || !turret->isVisible() ||
            !turret->hasCollisionWithOther(rect)) {
            continue;
        }
        if (apply) {
            turret->bulletImpact(damage);
        }
        return true;
    }
    return false;
}

bool BaseBoss::checkCollisionBoss(const engine::Rect& rect, bool apply, int damage, Player* player) {
    // A dead boss stops nothing, even while its explosions are still running.
    if (state_ == BossState::Dead) {
        return false;
    }
    // The death rule and the dive below run kind code; the boss stays whole meanwhile.
    const engine::RefPtr<BaseBoss> self(this);
    // Turrets come before the body, so a bullet that overlaps both does its damage. All of them
    // can be hit, including those before indexFireBegin_, which do not fire.
    for (HitPointBoss* turret : hitPoints_) {
        if (turret->getState() != HitPointState::Alive || !turret->isVisible() ||
            !turret->hasCollisionWithOther(rect)) {
            continue;
        }
        if (apply) {
            turret->bulletImpact(damage);
            // Must follow the impact, because that hit may have destroyed the last turret. The
            // dive is called after it whether or not the boss has just died.
            checkDeadHitPoints(player);
            diveBoss();
        }
        return true;
    }
    const bool overBody = StagekitUtils::isStrictIntersect(rect, getBoundingBox());
    // A mere question and a real hit use different body rules: without `apply` the body counts for
    // the tank kind alone, with it the tank, factory and train bodies all stop a bullet.
    if (!apply) {
        return bodyCountsWithoutApply() && overBody;
    }
    if (bodyStopsBullets() && overBody) {
        // The body takes no damage; the caller learns that the bullet was stopped, and the sound
        // tells the player.
        playEffect(SoundEffect::BulletHitBossBody);
        return true;
    }
    return false;
}

bool BaseBoss::bodyStopsBullets() const {
    return type_ == BossType::Tank || type_ == BossType::Factory || type_ == BossType::Train;
}

bool BaseBoss::bodyCountsWithoutApply() const {
    return type_ == BossType::Tank;
}

void BaseBoss::checkDeadHitPoints(Player* player) {
    // Dead once: the reward is given a single time.
    if (state_ == BossState::Dead) {
        return;
    }
    // The boss has no health of its own and dies when every turret is Dead. An empty list passes
    // this loop as well, so the turrets must be added before this is called.
    for (const HitPointBoss* turret : hitPoints_) {
        if (turret->getState() != HitPointState::Dead) {
            return;
        }
    }
    // Set before the explosion and the update below, so that a call coming back here from either
    // one returns at the top.
    state_ = BossState::Dead;
    createAnimBossDead();
    if (type_ == BossType::Factory) {
        // The factory's hook may be stopped by a volley at this moment; its explosion comes now.
        update(0.f);
    }
    // The boss is dead by now in either case; without a player nobody is credited.
    if (player == nullptr) {
        return;
    }
    const int reward = getReward();
    player->setScore(player->getScore() + reward);
    player->setBossKiller(true);
    // The score is raised in both modes, but the item goes out in offline play alone. If giving it
    // fails, the error is logged and the score stays.
    if (!isOnlineGame() && reward > 0) {
        std::string error;
        IAPManager::getInstance().giveItemBalance(kRewardItem, reward, &error);
        if (!error.empty()) {
            qv::core::Logger::getSystemLogger().error("%s: the reward of %d was not given: %s", __PRETTY_FUNCTION__,
                                                      reward, error.c_str());
        }
    }
}

void BaseBoss::createAnimBossDead() {
    playEffect(SoundEffect::BossDie);
    // Runs anew on each repeat, so every explosion draws its own place and scale within the boss's
    // content box.
    auto* burst = engine::CallFunc::create([this] {
        const engine::Size& size = getContentSize();
        // A negative size is raised to 0, so the range handed to the random call is never upside
        // down.
        const engine::Vec2 point(engine::random_real(0.f, std::max(size.width, 0.f)),
                                 engine::random_real(0.f, std::max(size.height, 0.f)));
        Explosion* explosion = Explosion::create(point, ExplosionType::Large, kDeathExplosionSeconds, 1.f);
        if (explosion == nullptr) {
            return;
        }
        const int pick = engine::random_int(0, static_cast<int>(std::size(kDeathExplosionScales)) - 1);
        explosion->setScale(kDeathExplosionScales[pick]);
        addChild(explosion);
        explosion->explode(true);
    });
    runAction(engine::Repeat::create(
        engine::Sequence::create(burst, engine::DelayTime::create(kDeathExplosionGapSeconds)),
        static_cast<unsigned int>(kDeathExplosionCount)));
}

// ---------------------------------------------------------------------------------------------
// pause

void BaseBoss::pauseBoss() {
    stopHook();
    for (HitPointBoss* hitPoint : hitPoints_) {
        hitPoint->pauseHitPoint();
    }
    // A volley already under way is not stopped here. The flag makes endVolley leave the hook and
    // the turrets at rest when that volley ends, so resumeBoss is the one to wake them.
    isPause_ = true;
}

void BaseBoss::resumeBoss() {
    startHook();
    for (HitPointBoss* hitPoint : hitPoints_) {
        hitPoint->resumeHitPoint();
    }
    isPause_ = false;
}

// Does nothing for the common boss. checkCollisionBoss calls it after each hit that damages a
// turret, for kinds that react to one.
void BaseBoss::diveBoss() {}

// The scheduled call is update(), which is empty here. A kind that runs on some other timer has to
// replace both hooks together, since volleys, pauses and messages stop and start it through them.
void BaseBoss::startHook() {
    scheduleUpdate();
}

void BaseBoss::stopHook() {
    unscheduleUpdate();
}

bool BaseBoss::isLevelPaused() const {
    // No level counts as paused, so fire() does nothing before the boss has one.
    return level_ == nullptr || level_->getState() == Level::Paused;
}

Player* BaseBoss::drawTargetPlayer() const {
    if (level_ == nullptr || level_->getPlayers().empty()) {
        return nullptr;
    }
    const std::vector<Player*>& players = level_->getPlayers();
    Player* picked = players[static_cast<std::size_t>(Utils::randomIndexPlayer(static_cast<int>(players.size())))];
    // A dead pick is not drawn again: with one of two players dead, a draw that lands on that one
    // returns null and the turret keeps its rotation for this volley.
    return picked != nullptr && picked->getStateLive() != TankState::Dead ? picked : nullptr;
}

float BaseBoss::mapWidth() const {
    // A map without a width is passed over for the level's, and without a level the viewport size
    // stands in, so the marine has a base to aim at in each case.
    if (map_ != nullptr && map_->getContentSize().width > 0.f) {
        return map_->getContentSize().width;
    }
    return level_ != nullptr ? level_->getContentSize().width : Level::kViewportSize;
}

// ---------------------------------------------------------------------------------------------
// online

bool BaseBoss::isOnlineGame() {
    return DataManager::getInstance().isModeOnline();
}

bool BaseBoss::isOnlineMaster() {
    return isOnlineGame() && DataManager::getInstance().master;
}

bool BaseBoss::isOnlinePartner() {
    return isOnlineGame() && !DataManager::getInstance().master;
}

boost::shared_ptr<Sfs2X::SFSObject> BaseBoss::newMessage() {
    auto params = Sfs2X::SFSObject::NewInstance();
    // Put in here so that each message built through this function carries the time.
    params->PutLong("delta_time", InMatchRequests::deltaTime());
    return params;
}

bool BaseBoss::sendMessage(const char* caller, const std::string& command, const Params& params) {
    return InMatchRequests::send(caller, command, params);
}

namespace {

bool hasType(const BaseBoss::Params& params, const char* key, Sfs2X::SFSDataType type, const char* caller,
             const char* typeName) {
    // The type is tested before a reader fetches the value, and `caller` puts the handler's name,
    // not this helper's, in the log.
    if (!params || params->GetType(key) != type) {
        qv::core::Logger::getSystemLogger().warn("%s: \"%s\" missing or not %s; the message is ignored", caller, key,
                                                 typeName);
        return false;
    }
    return true;
}

}  // namespace

bool BaseBoss::readInt(const Params& params, const char* key, int& value, const char* caller) {
    if (!hasType(params, key, Sfs2X::SFSDataType::Int, caller, "an Int")) {
        return false;
    }
    // Written on success alone; a refused field leaves the caller's variable untouched. The other
    // readers keep the same rule.
    value = params->GetInt(key);
    return true;
}

bool BaseBoss::readFloat(const Params& params, const char* key, float& value, const char* caller) {
    if (!hasType(params, key, Sfs2X::SFSDataType::Float, caller, "a Float")) {
        return false;
    }
    const float read = params->GetFloat(key);
    // NaN and infinity have the right type, yet as a position or an angle they would spread
    // through every later calculation.
    if (!std::isfinite(read)) {
        qv::core::Logger::getSystemLogger().warn("%s: \"%s\" is not finite; the message is ignored", caller, key);
        return false;
    }
    value = read;
    return true;
}

bool BaseBoss::readBool(const Params& params, const char* key, bool& value, const char* caller) {
    if (!hasType(params, key, Sfs2X::SFSDataType::Bool, caller, "a Bool")) {
        return false;
    }
    value = params->GetBool(key);
    return true;
}

bool BaseBoss::readString(const Params& params, const char* key, std::string& value, const char* caller) {
    if (!hasType(params, key, Sfs2X::SFSDataType::UtfString, caller, "a UtfString")) {
        return false;
    }
    value = params->GetUtfString(key);
    return true;
}

void BaseBoss::playEffect(int effect) {
    playEffect(static_cast<SoundEffect>(effect));
}

void BaseBoss::playEffect(SoundEffect effect) {
    // Without an audio service the effect is skipped in silence.
    if (AudioInterface* audio = ServiceLocator::getAudio()) {
        audio->playSoundEffect(effect);
    }
}

void BaseBoss::requestUpdate() {}

void BaseBoss::handleUpdatePosition(const Params&) {}

void BaseBoss::requestFire(int hitPointIndex, int bulletId, const engine::Vec2& position, int damage, int speed,
                           float angle, int power) {
    auto params = newMessage();
    // These keys and types are a contract with handleFire, which drops the whole message when one
    // it reads is absent or of another type. Change both sides together.
    params->PutInt("owner_id", id_);
    params->PutInt("c0", hitPointIndex);
    params->PutInt("a7", bulletId);
    params->PutFloat("b3", position.x);
    params->PutFloat("b4", position.y);
    params->PutInt("a1", damage);
    params->PutInt("a2", speed);
    params->PutFloat("a8", angle);
    params->PutInt("a0", power);
    sendMessage(__PRETTY_FUNCTION__, kFireCommand, params);
}

void BaseBoss::requestRotateTo(const std::vector<int>& hitPointIndices, const std::vector<float>& angles) {
    auto params = newMessage();
    // The boss's id goes under a different key here than in requestFire.
    params->PutInt("b8", id_);
    params->PutIntArray("x1", std::vector<std::int32_t>(hitPointIndices.begin(), hitPointIndices.end()));
    params->PutFloatArray("x2", angles);
    sendMessage(__PRETTY_FUNCTION__, kRotateToCommand, params);
}

void BaseBoss::handleFire(const Params& params) {
    // The master's message is outside input: every field is checked before any is applied.
    int index = 0;
    int bulletId = 0;
    int damage = 0;
    int speed = 0;
    int power = 0;
    float x = 0.f;
    float y = 0.f;
    float angle = 0.f;
    const char* caller = __PRETTY_FUNCTION__;
    // Stops at the first bad field, before a bullet exists or a turret has turned.
    if (!readInt(params, "c0", index, caller) || !readInt(params, "a7", bulletId, caller) ||
        !readFloat(params, "b3", x, caller) || !readFloat(params, "b4", y, caller) ||
        !readInt(params, "a1", damage, caller) || !readInt(params, "a2", speed, caller) ||
        !readFloat(params, "a8", angle, caller) || !readInt(params, "a0", power, caller)) {
        return;
    }
    if (Bullet* bullet = createBullet(engine::Vec2(x, y), Direction::Down, static_cast<float>(damage),
                                      static_cast<float>(speed), angle, static_cast<float>(power), false, 0)) {
        // The master's id replaces the one the bullet got here, so both clients call it by the
        // same number.
        bullet->setId(bulletId);
    }
    // An index outside the turrets costs only the turn; the bullet has been made already and
    // stays.
    if (index >= 0 && static_cast<std::size_t>(index) < hitPoints_.size()) {
        hitPoints_[static_cast<std::size_t>(index)]->setRotation(angle);
    }
}

void BaseBoss::handleRotateTo(const Params& params) {
    const char* caller = __PRETTY_FUNCTION__;
    if (!hasType(params, "x1", Sfs2X::SFSDataType::IntArray, caller, "an Int array") ||
        !hasType(params, "x2", Sfs2X::SFSDataType::FloatArray, caller, "a Float array")) {
        return;
    }
    const std::vector<std::int32_t> indices = params->GetIntArray("x1");
    const std::vector<float> angles = params->GetFloatArray("x2");
    if (indices.size() != angles.size()) {
        qv::core::Logger::getSystemLogger().warn("%s: %zu turrets and %zu angles; the message is ignored", caller,
                                                 indices.size(), angles.size());
        return;
    }
    // All angles are looked at before the first turret moves, so one bad value cannot leave the
    // volley half applied.
    for (float angle : angles) {
        if (!std::isfinite(angle)) {
            qv::core::Logger::getSystemLogger().warn("%s: an angle is not finite; the message is ignored", caller);
            return;
        }
    }
    // Both clients show the same: the partner's volley stops and restarts the kind's state too.
    if (stateUpdateCallback_) {
        stateUpdateCallback_(false);
    }
    for (std::size_t k = 0; k < indices.size(); ++k) {
        stopHook();
        const std::int32_t index = indices[k];
        // A turret this client does not have is skipped, and the rest of the message still
        // applies.
        if (index < 0 || static_cast<std::size_t>(index) >= hitPoints_.size()) {
            continue;
        }
        HitPointBoss* turret = hitPoints_[static_cast<std::size_t>(index)];
        if (turret->getState() == HitPointState::Alive) {
            turret->pauseHitPoint();
            turret->runAction(engine::RotateTo::create(kAimSeconds, angles[k]));
        }
    }
    // Keeps time without firing: the same delay and number of steps as the master's volley for the
    // same total, after which endVolley wakes the hook and the living turrets.
    runVolleyTiming(false);
}

// ---------------------------------------------------------------------------------------------
// record

nlohmann::json BaseBoss::save() const {
    nlohmann::json record = nlohmann::json::object();
    record[Keys::side] = static_cast<std::int32_t>(side_);
    record[Keys::type] = static_cast<std::int32_t>(type_);
    record[Keys::state] = static_cast<std::int32_t>(state_);
    record[Keys::indexConfig] = indexConfig_;
    record[Keys::moveSpeed] = moveSpeed_;
    record[Keys::bulletSpeed] = bulletSpeed_;
    record[Keys::powerBullet] = powerBullet_;
    record[Keys::damage] = damage_;
    record[Keys::healthHitPoint] = healthHitPoint_;
    record[Keys::fireSpeed] = fireSpeed_;
    record[Keys::totalBulletFire] = totalBulletFire_;
    record[Keys::reward] = reward_;
    record[Keys::prePositionX] = prePosition_.x;
    record[Keys::prePositionY] = prePosition_.y;
    record[Keys::countBullet] = countBullet_;
    record[Keys::indexFireBegin] = indexFireBegin_;
    record[Keys::id] = id_;
    record[Keys::nextMove] = static_cast<std::int32_t>(nextMove_);
    record[Keys::positionX] = getPositionX();
    record[Keys::positionY] = getPositionY();
    record[Keys::rotation] = getRotation();
    nlohmann::json bullets = nlohmann::json::array();
    // Without a level the array is still written, though empty, because checkRecord demands the
    // key.
    if (level_ != nullptr) {
        for (const Bullet* bullet : level_->getBullets()) {
            // The level's list holds other owners' bullets too; only this boss's living ones
            // belong in its record.
            if (bullet != nullptr && bullet->getOwner() == this && bullet->getState() != BulletState::Dead) {
                bullets.push_back(bullet->save());
            }
        }
    }
    record[Keys::bullets] = std::move(bullets);
    nlohmann::json turrets = nlohmann::json::array();
    for (const HitPointBoss* turret : hitPoints_) {
        turrets.push_back(turret->save());
    }
    record[Keys::hitPoints] = std::move(turrets);
    return record;
}

bool BaseBoss::checkRecord(const nlohmann::json& record, RecordCheck& check) {
    if (!check.object(record)) {
        return false;
    }
    // The answers are ignored on purpose: the check keeps the first fault, and ok() at the end
    // reports it.
    check.integer(record, Keys::side, 0, static_cast<std::int64_t>(Side::Kamikaze));
    check.integer(record, Keys::type, 0, static_cast<std::int64_t>(BossType::None));
    check.integer(record, Keys::state, 0, static_cast<std::int64_t>(BossState::Dead));
    // Held to 32 bits and no further, so the code that uses these values must bear odd ones, as
    // the volley loops do by raising a negative first turret to 0.
    for (const char* key : {Keys::indexConfig, Keys::moveSpeed, Keys::bulletSpeed, Keys::powerBullet, Keys::damage,
                            Keys::healthHitPoint, Keys::fireSpeed, Keys::totalBulletFire, Keys::reward,
                            Keys::countBullet, Keys::indexFireBegin, Keys::id}) {
        check.integer(record, key);
    }
    check.heading(record, Keys::nextMove);
    for (const char* key : {Keys::prePositionX, Keys::prePositionY, Keys::positionX, Keys::positionY,
                            Keys::rotation}) {
        check.number(record, key);
    }
    // Returns at once, unlike the tests above, because the loops below index both arrays and need
    // them to exist.
    if (!check.objects(record, Keys::bullets) || !check.objects(record, Keys::hitPoints)) {
        return false;
    }
    for (std::size_t i = 0; i < record[Keys::bullets].size(); ++i) {
        // Gives the nested check a path with the bullet's index, so a fault in the third bullet is
        // reported under "[2]".
        RecordCheck nested = check.element(Keys::bullets, i);
        Bullet::checkRecord(record[Keys::bullets][i], nested);
        if (!check.adopt(nested)) {
            return false;
        }
    }
    for (std::size_t i = 0; i < record[Keys::hitPoints].size(); ++i) {
        RecordCheck nested = check.element(Keys::hitPoints, i);
        HitPointBoss::checkRecord(record[Keys::hitPoints][i], nested);
        if (!check.adopt(nested)) {
            return false;
        }
    }
    return check.ok();
}

// Accepts whatever has passed so far. A kind with keys of its own tests them here, because load()
// applies nothing until this has answered.
bool BaseBoss::checkOwnRecord(const nlohmann::json&, RecordCheck& check) const {
    return check.ok();
}

bool BaseBoss::load(const nlohmann::json& record) {
    // Outside input: the record is checked whole before any of it applies.
    auto& log = qv::core::Logger::getSystemLogger();
    RecordCheck check("boss");
    // The three refusals come before the first assignment, so a false answer means the boss is
    // unchanged. The order matters too: the kind can be read below because this call has proved it
    // an integer.
    if (!checkRecord(record, check)) {
        log.warn("%s: %s; record refused", __PRETTY_FUNCTION__, check.fault().c_str());
        return false;
    }
    // A record of another kind does not fit this boss.
    if (record[Keys::type].get<std::int32_t>() != static_cast<std::int32_t>(type_)) {
        log.warn("%s: a record of boss kind %d for kind %d", __PRETTY_FUNCTION__,
                 static_cast<int>(record[Keys::type].get<std::int32_t>()), static_cast<int>(type_));
        return false;
    }
    if (!checkOwnRecord(record, check)) {
        log.warn("%s: %s; record refused", __PRETTY_FUNCTION__, check.fault().c_str());
        return false;
    }
    const std::int32_t state = record[Keys::state].get<std::int32_t>();
    side_ = static_cast<Side>(record[Keys::side].get<std::int32_t>());
    // Set directly, so a boss saved dead comes back without explosions or a second reward:
    // checkDeadHitPoints returns at once for it.
    state_ = static_cast<BossState>(state);
    indexConfig_ = record[Keys::indexConfig].get<int>();
    moveSpeed_ = record[Keys::moveSpeed].get<int>();
    bulletSpeed_ = record[Keys::bulletSpeed].get<int>();
    powerBullet_ = record[Keys::powerBullet].get<int>();
    damage_ = record[Keys::damage].get<int>();
    healthHitPoint_ = record[Keys::healthHitPoint].get<int>();
    fireSpeed_ = record[Keys::fireSpeed].get<int>();
    totalBulletFire_ = record[Keys::totalBulletFire].get<int>();
    reward_ = record[Keys::reward].get<int>();
    prePosition_ = engine::Vec2(record[Keys::prePositionX].get<float>(), record[Keys::prePositionY].get<float>());
    countBullet_ = record[Keys::countBullet].get<int>();
    indexFireBegin_ = record[Keys::indexFireBegin].get<int>();
    id_ = record[Keys::id].get<int>();
    nextMove_ = static_cast<Direction>(record[Keys::nextMove].get<std::int32_t>());
    setPosition(engine::Vec2(record[Keys::positionX].get<float>(), record[Keys::positionY].get<float>()));
    setRotation(record[Keys::rotation].get<float>());
    // Comes after the figures above, because createBullet is given damage_, bulletSpeed_ and
    // powerBullet_. The zero position and angle are mere starting values before the bullet reads
    // its own record, and `send` is false so that restoring does not fire on the other client.
    for (const nlohmann::json& saved : record[Keys::bullets]) {
        if (Bullet* bullet = createBullet(engine::Vec2(0.f, 0.f), Direction::Down, static_cast<float>(damage_),
                                          static_cast<float>(bulletSpeed_), 0.f, static_cast<float>(powerBullet_),
                                          false, 0)) {
            bullet->load(saved);
        }
    }
    const nlohmann::json& turrets = record[Keys::hitPoints];
    // Records are matched to turrets by place, which means something only when the counts agree.
    // Otherwise the turrets are left alone, yet the rest of the record stays applied and the load
    // counts as done.
    if (turrets.size() == hitPoints_.size()) {
        for (std::size_t i = 0; i < hitPoints_.size(); ++i) {
            hitPoints_[i]->load(turrets[i]);
        }
    } else {
        log.warn("%s: %zu turret records for %zu turrets; the turrets keep their state", __PRETTY_FUNCTION__,
                 turrets.size(), hitPoints_.size());
    }
    return true;
}

}  // namespace fortara
