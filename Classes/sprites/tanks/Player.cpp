/*
 * Runs a player's tank: its stats, movement, pickups, shield, auto-play, picture and saved record.
 * Each update moves the tank along nextMove_ first and then runs the input commands. Input, the
 * end of a slide and the auto-play timer all steer by writing nextMove_, and move turns it into a
 * clamped target, tests what lies there and sets the position only if nothing stops it. Auto-play
 * looks along a line by walking an unseen bullet sprite, shared by all the probes, from the tank
 * to the first hit. Online, only the device's own tank takes input, collects pickups and sends its
 * position. Timed effects run as actions on the tank, its shield sprite or the level, depending on
 * what they must outlive.
 */
#include "sprites/tanks/Player.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <new>
#include <string>

#include <boost/container/small_vector.hpp>

#include "StagekitUtils.h"
#include "Utils.h"
#include "constants/PlayerColors.h"
#include "constants/TankCatalogue.h"
#include "constants/TankRecordKeys.h"
#include "engine/actions/Animate.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/scene/SpriteFrameCache.h"
#include "managers/Breadcrumb.h"
#include "sprites/KeptAction.h"
#include "managers/Preferences.h"
#include "online/DataManager.h"
#include "online/InMatchRequests.h"
#include "online/SmartfoxLayer.h"
#include "qv/core/Logger.h"
#include "services/AudioInterface.h"
#include "services/ConfigDefaults.h"
#include "services/ServiceLocator.h"
#include "sfs2x/data/SFSObject.h"
#include "sprites/Bonus.h"
#include "sprites/Castle.h"
#include "sprites/RecordCheck.h"
#include "sprites/HealthBar.h"
#include "sprites/bosses/BaseBoss.h"
#include "sprites/bosses/BossManager.h"
#include "sprites/bullets/Bullet.h"
#include "sprites/input/InputHandler.h"
#include "sprites/level/Level.h"
#include "sprites/map/ClassicTMXMap.h"
#include "sprites/tanks/Enemy.h"

namespace fortara {

namespace {

// The inset of collisionBoundingBox, points a side.
constexpr float kCollisionInset = 3.f;

// Does nothing when the locator has no audio service, so the callers need no test of their own.
void playEffect(SoundEffect effect) {
    if (AudioInterface* audio = ServiceLocator::getAudio()) {
        audio->playSoundEffect(effect);
    }
}

// Takes null as not alive, so the walks over the level's lists can pass their entries unchecked.
bool isAlive(const Tank* tank) {
    return tank != nullptr && tank->getStateLive() == TankState::Alive;
}

// One stat of an owned-tank row as a 32-bit integer, or nothing.
bool readLevel(const nlohmann::json& row, std::string_view key, int& out) {
    // The caller passes a null json when the owners list has no such row; it ends here instead of
    // throwing in find.
    if (!row.is_object()) {
        return false;
    }
    const auto found = row.find(std::string(key));
    if (found == row.end() || !found->is_number_integer()) {
        return false;
    }
    // Read as 64 bits and compared before narrowing: a stored 3000000000 is refused, where a
    // direct read as int would give some other number.
    const auto value = found->get<std::int64_t>();
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
        return false;
    }
    out = static_cast<int>(value);
    return true;
}

// A remote modifier; one that is no positive finite number would divide by zero or turn the
// tank backwards: it counts as 1.
double readModifier(const char* key) {
    const double value = ServiceLocator::getConfig()->getDouble(key);
    // NaN and infinity fail isfinite, zero and negatives fail the comparison, so what leaves here
    // can be both multiplied and divided by.
    if (std::isfinite(value) && value > 0.0) {
        return value;
    }
    qv::core::Logger::getSystemLogger().warn(
        "Player::setPropretyTank: the remote value %s (%f) is no positive "
        "number; 1.0 is used",
        key, value);
    return 1.0;
}

// The product truncated to an int, kept inside int's range (a huge modifier must not overflow).
int truncated(double value) {
    // Written as a negated test so that NaN, for which every comparison is false, also ends as 0.
    if (!(value > 0.0)) {
        return 0;
    }
    // Must come before the cast: converting a double that does not fit in an int is undefined
    // behaviour.
    if (value >= static_cast<double>(std::numeric_limits<int>::max())) {
        return std::numeric_limits<int>::max();
    }
    return static_cast<int>(value);
}

// Water counts here even for an amphibious tank, and SecondWall does not count; move has its own
// list for the step itself.
bool isObstacle(TileType kind) {
    return kind == TileType::Brick || kind == TileType::Steel || kind == TileType::Water;
}

// Tests the lower left corner of the box, both limits included. It is the condition that ends
// every probe.
bool withinProbeArea(const engine::Vec2& origin) {
    return origin.x >= 0.f && origin.x <= Player::kProbeLimit && origin.y >= 0.f &&
           origin.y <= Player::kProbeLimit;
}

}  // namespace

// Defaulted here and not in the header because releasing the held handler needs the full type of
// InputHandler.
Player::~Player() = default;

InputHandler* Player::getInputHandler() const {
    return inputHandler_.get();
}

void Player::setInputHandler(InputHandler* handler) {
    inputHandler_ = handler;
}

Player* Player::create(ClassicTMXMap* map, Level* level, std::int64_t kind, const engine::Vec2& position,
                       Direction heading) {
    // The nothrow form returns null when memory runs out, which the next test turns into a null
    // result.
    auto* player = new (std::nothrow) Player();
    if (player == nullptr) {
        return nullptr;
    }
    // Before the init, so that a tank whose init fails is freed by the autorelease pool and not
    // leaked.
    player->autorelease();
    return player->initWithParams(map, level, kind, position, heading) ? player : nullptr;
}

// The order matters: the index is settled before setPropretyTank looks up the stats with it, and
// the stats are set before the bullet speed is taken from superPowers_.
bool Player::initWithParams(ClassicTMXMap* map, Level* level, std::int64_t kind, const engine::Vec2& position,
                            Direction /*heading*/) {
    FORTARA_BREADCRUMB();
    if (!Tank::init()) {
        return false;
    }
    map_ = map;
    indexTank_ = kind;
    // The index goes straight into the start tables and the picture formats, which check no
    // bounds, so a kind outside 0 to kLastKind plays as kind 0.
    if (kind < 0 || kind > kLastKind) {
        FORTARA_BREADCRUMB_DETAIL("%s: Player::init index out of rank %lld", __PRETTY_FUNCTION__,
                                  static_cast<long long>(kind));
        indexTank_ = 0;
    }
    setPropretyTank();
    trackFrame_ = 1;
    level_ = level;
    side_ = Side::Player;
    blSpeed_ = static_cast<int>(getBulletSpeed(superPowers_));
    // A new tank always faces up, whatever it was asked.
    direction_ = Direction::Up;
    allowMoveThroughEnemy_ = allowMoveThroughPlayer_ = bossKiller_ = false;

    shieldSprite_ = engine::Sprite::createWithSpriteFrameName(kShieldFirstFrame);
    if (shieldSprite_ == nullptr) {
        // Without its picture the shield still runs its timers.
        shieldSprite_ = engine::Sprite::create();
    }
    shieldSprite_->setVisible(false);
    addChild(shieldSprite_);

    setPosition(position);
    if (level_ != nullptr) {
        std::vector<Player*>& players = level_->getPlayers();
        // One tank per index: when the level already lists a tank with this indexTank_, the new
        // one is not added. The caller then has to put it in the list if it should be there.
        const bool known = std::any_of(players.begin(), players.end(), [this](const Player* other) {
            return other != nullptr && other->getIndexTank() == indexTank_;
        });
        if (!known) {
            players.push_back(this);
        }
    }
    // The auto-play timer starts for every tank, played by hand or not; autoPlayTick looks at
    // autoPlay_ on each tick, so the mode can be switched at any time without restarting anything.
    runAction(engine::Sequence::create(engine::DelayTime::create(kAutoPlayStartSeconds),
                                       engine::CallFunc::create([this] { tryMoveAndShoot(); })));
    return true;
}

// Builds the stats in three layers: the start tables give the defaults, the owned-tank row
// replaces each level it holds properly, and the remote modifiers scale the speed and the shoot
// rate. Needs indexTank_ to be a valid kind.
void Player::setPropretyTank() {
    FORTARA_BREADCRUMB();
    const auto index = static_cast<std::size_t>(indexTank_);
    const nlohmann::json owners = Preferences::getInstance().getDataTankOwners();
    // A list that is no array or is too short gives a null row, and then all four stats fall back
    // to the start levels.
    const nlohmann::json row = owners.is_array() && index < owners.size() ? owners[index] : nlohmann::json();
    int hitPoint = TankStartHitPoint[index];
    int speed = TankStartSpeed[index];
    int power = TankStartPower[index];
    int shootRate = TankStartShootRate[index];
    std::string bad;
    // Each entry pairs a key with the variable it fills and its start level. A bad key costs only
    // its own stat, and the names are gathered so that one line reports them all.
    for (auto [key, value, start] :
         {std::tuple<std::string_view, int*, int>{KeyHitPoint, &hitPoint, hitPoint},
          {KeySpeed, &speed, speed},
          {KeyPower, &power, power},
          {KeyShootRate, &shootRate, shootRate}}) {
        if (!readLevel(row, key, *value)) {
            *value = start;
            bad += bad.empty() ? std::string(key) : ", " + std::string(key);
        }
    }
    if (!bad.empty()) {
        // Saved data: a damaged entry plays at the tank's starting levels, it never stops the stage.
        qv::core::Logger::getSystemLogger().error(
            "%s: owned tank %lld: %s missing or not an integer; its starting "
            "levels are used",
            __PRETTY_FUNCTION__, static_cast<long long>(indexTank_), bad.c_str());
    }
    health_ = maxHealth_ = hitPoint;
    moveSpeed_ = kSpeedPerLevel * speed + kBaseSpeed;
    superPowers_ = power;
    // A higher level lowers shootRate_, the opposite of the speed above it.
    shootRate_ = kBaseShootRate - kShootRatePerLevel * shootRate;
    moveSpeed_ = truncated(moveSpeed_ * readModifier(config::remote::kPlayerTankMoveSpeedModifier));
    // Divided where the speed is multiplied, because a smaller value is the better one: with a
    // modifier of 2 a shootRate_ of 31 becomes 15.5 and is cut to 15.
    shootRate_ = truncated(shootRate_ / readModifier(config::remote::kPlayerTankShootRateModifier));
}

// Carries over lives, score and upgrades but neither health nor position, which stay as the new
// tank's init set them. Null changes nothing.
void Player::copyProperties(const Player* other) {
    if (other == nullptr) {
        return;
    }
    lives_ = other->getLives();
    score_ = other->getScore();
    superPowers_ = other->getSuperPowers();
    amphibious_ = other->getAmphibious();
    maxActiveBullets_ = other->getMaxActiveBullets();
    direction_ = other->getDirection();
    blSpeed_ = other->getBlSpeed();
}

// ---------------------------------------------------------------------------------------------
// the step

void Player::update(float dt) {
    if (stateLive_ == TankState::NotSpawned && shieldSprite_ != nullptr) {
        shieldSprite_->setVisible(false);
    }
    // The step runs before the input, so a heading that a command sets now moves the tank from the
    // next update on.
    Tank::update(dt);
    move(nextMove_, dt);
    // Online the partner's tank is driven by the partner's messages alone.
    if (inputHandler_ &&
        (!DataManager::getInstance().isModeOnline() || DataManager::getInstance().isMe(this))) {
        // The handler hands out its own commands; a list taken now is not changed by running them.
        engine::RefPtr<InputHandler> handler = inputHandler_;
        // The local reference above keeps the handler alive during the walk, even if a command
        // replaces the tank's handler through setInputHandler.
        for (InputCommand* command : handler->handleInput()) {
            if (command != nullptr) {
                command->execute();
            }
        }
    }
    // The permission to drive through others ends by itself: it lasts only while the tank still
    // overlaps one, and from then on they block it again.
    if (allowMoveThroughEnemy_ && !overlapsAliveEnemy(getBoundingBox())) {
        allowMoveThroughEnemy_ = false;
    }
    if (allowMoveThroughPlayer_ && !overlapsOtherAlivePlayer(getBoundingBox())) {
        allowMoveThroughPlayer_ = false;
    }
}

// The size used for clamping and for the collision box. A shrunk tank counts as half as wide and
// high, so 32 by 32 becomes 16 by 16.
engine::Size Player::stepSize() const {
    engine::Size size = getContentSize();
    if (shrink_) {
        size.width /= 2.f;
        size.height /= 2.f;
    }
    return size;
}

// One step, tested in a fixed order: ice, walls, pickups, base, bosses, tanks. A wall ends it
// before any pickup is looked at, while a pickup is still taken when the base, a boss or a tank
// then stops the step.
void Player::move(Direction heading, float dt) {
    if (stateLive_ != TankState::Alive || level_ == nullptr) {
        return;
    }
    if (!isHeading(heading)) {
        // A step with no heading during a slide slides on along the current heading.
        if (!sliding_ || !isHeading(direction_)) {
            return;
        }
        heading = direction_;
    }
    const engine::Size size = stepSize();
    const engine::Size field = level_->getContentSize();

    if (heading == direction_) {
        // Switches between track frames 1 and 2 on each step along the same heading, which makes
        // the tracks run. It also happens when the step is then blocked.
        trackFrame_ = 3 - trackFrame_;
        setupSprite();
    } else {
        rotate(heading, true);
    }

    const engine::Vec2 position = getPosition();
    engine::Vec2 target = clampedStep(heading, dt, size, field);
    // True when the target is so near the top of the field that the bar would not fit above the
    // tank.
    if (healthBar_ != nullptr) {
        healthBar_->updatePosition(target.y >= field.height - kLowerBarShare * size.height);
    }
    // Stored even if the step is refused below: collisionBoundingBox uses it to tell where the
    // tank is trying to go.
    targetPosition_ = target;

    // Looked up at the present position, not at the target, and before the walls, so a tank held
    // by a wall on ice still counts as sliding.
    const FrontTiles ice = getFrozeTilesAtPosition(position, heading);
    sliding_ = !ice.empty();
    if (sliding_) {
        // A live key's timer would stay in place: the slide's end is moved by unscheduling first.
        unschedule(kSlideKey);
        // Every step on ice sets the timer anew, so while the tank stays on ice the slide's end
        // keeps moving ahead of it.
        scheduleOnce([this](float elapsed) { stopSlipOn(elapsed); }, kSlideSeconds, kSlideKey);
    }

    // Water stops the step unless the tank is amphibious; the other three kinds stop it in any
    // case.
    for (const TileType kind : getFrontKindsAtPosition(map_, position, heading)) {
        if ((kind == TileType::Water && !amphibious_) || kind == TileType::Brick || kind == TileType::Steel ||
            kind == TileType::SecondWall) {
            return;
        }
    }

    // The tank's box as it would be after the step, not where it is now. All tests from here on
    // use it.
    const engine::Rect box(target.x - size.width / 2.f, target.y - size.height / 2.f, size.width,
                           size.height);
    // A pickup's effect may explode enemies or rebuild walls, never the bonus list itself; the
    // walk is over a copy all the same, inline (a field holds a few pickups at most).
    const std::vector<Bonus*>& listed = level_->getBonuses();
    const boost::container::small_vector<Bonus*, 8> pickups(listed.begin(), listed.end());
    const bool online = DataManager::getInstance().isModeOnline();
    for (Bonus* pickup : pickups) {
        if (pickup == nullptr || !pickup->getActive() ||
            !StagekitUtils::isStrictIntersect(box, pickup->getBoundingBox())) {
            continue;
        }
        if (!online) {
            // The partner's tank passes over the pickup without effect here. For the own tank the
            // request goes out first, and the bonus applies at once without waiting for an answer.
            triggerBonus(pickup, true);
        } else if (DataManager::getInstance().isMe(this)) {
            if (SmartfoxLayer* lobby = SmartfoxLayer::getInstance()) {
                lobby->requestPlayerApplyBonus(pickup->getType(), true);
            }
            triggerBonus(pickup, true);
        }
    }
    if (const Castle* castle = level_->getCastle()) {
        if (StagekitUtils::isStrictIntersect(box, castle->getBoundingBox())) {
            return;
        }
    }
    // Any boss stops the tank; the tank boss also crushes it, whichever boss was touched.
    if (hasBossCollision(box)) {
        for (BaseBoss* boss : level_->getBossManager()->getListBoss()) {
            if (boss->getType() == BossType::Tank) {
                // The break limits the damage to once a step, but each further step against a boss
                // hurts again.
                bulletImpact(false, kTankBossContactDamage, this, nullptr);
                break;
            }
        }
        return;
    }
    // Online the other player's tank blocks as well as the enemies; offline only the enemies do.
    if (online) {
        if (isCollideWithEnemyModeOnline(box) || isCollideWithPlayerModeOnline(box)) {
            return;
        }
    } else if (isCollideWithEnemyModeOffline(box)) {
        return;
    }
    setPosition(target);
}

void Player::setNextMove(Direction heading) {
    // Letting go of the key during a slide is ignored, otherwise the tank would stop dead on the
    // ice.
    if (!(sliding_ && heading == Direction::None)) {
        nextMove_ = heading;
    }
    if (DataManager::getInstance().isModeOnline() && DataManager::getInstance().isMe(this) &&
        stateLive_ != TankState::Dead && stateLive_ != TankState::Exploding) {
        // Sends nextMove_ and not the argument: when None was ignored during a slide, the partner
        // gets the heading the tank really keeps.
        sendPosition(nextMove_);
    }
}

void Player::stopSlipOn(float) {
    // Cleared first, because setNextMove ignores None for as long as sliding_ is set.
    sliding_ = false;
    setNextMove(Direction::None);
}

// The position goes with the heading, so the receiver can place the tank as well as turn it. It is
// the place before the next step, since nothing is moved here.
void Player::sendPosition(Direction heading) {
    auto params = Sfs2X::SFSObject::NewInstance();
    params->PutLong("delta_time", InMatchRequests::deltaTime());
    params->PutInt("id", id_);
    params->PutFloat("x", getPositionX());
    params->PutFloat("y", getPositionY());
    params->PutInt("dir", static_cast<std::int32_t>(heading));
    InMatchRequests::send(__PRETTY_FUNCTION__, "cmd_player_update_position", params);
}

bool Player::overlapsAliveEnemy(const engine::Rect& box) const {
    if (level_ == nullptr) {
        return false;
    }
    for (const Enemy* enemy : level_->getEnemies()) {
        if (isAlive(enemy) && StagekitUtils::isStrictIntersect(box, enemy->getBoundingBox())) {
            return true;
        }
    }
    return false;
}

bool Player::overlapsOtherAlivePlayer(const engine::Rect& box) const {
    if (level_ == nullptr) {
        return false;
    }
    for (const Player* player : level_->getPlayers()) {
        // The level's list holds this tank too, and without the first test it would always overlap
        // itself.
        if (player != this && isAlive(player) &&
            StagekitUtils::isStrictIntersect(box, player->getBoundingBox())) {
            return true;
        }
    }
    return false;
}

// Only ever grants the permissions; update takes them back once the overlap is gone.
void Player::checkAllowMoveThrough() {
    if (overlapsAliveEnemy(getBoundingBox())) {
        allowMoveThroughEnemy_ = true;
    }
    if (overlapsOtherAlivePlayer(getBoundingBox())) {
        allowMoveThroughPlayer_ = true;
    }
}

// The overlap is tested with the present box, the collision with the box of the step. A tank that
// already stands in an enemy may drive out of it, instead of being stuck with every step refused.
bool Player::isCollideWithEnemyModeOnline(const engine::Rect& box) {
    if (DataManager::getInstance().isModeOnline() && !allowMoveThroughEnemy_ &&
        overlapsAliveEnemy(getBoundingBox())) {
        allowMoveThroughEnemy_ = true;
    }
    return isCollideWithEnemyModeOffline(box);
}

bool Player::isCollideWithEnemyModeOffline(const engine::Rect& box) const {
    if (allowMoveThroughEnemy_ || level_ == nullptr) {
        return false;
    }
    // The box before the state: every auto-play probe step asks, and no test changes anything.
    for (const Enemy* enemy : level_->getEnemies()) {
        // An enemy blocks only after its setCannotMoveThrough was called; until then the player
        // drives through it.
        if (enemy != nullptr && StagekitUtils::isStrictIntersect(box, enemy->getBoundingBox()) && isAlive(enemy) &&
            !enemy->getCanMoveThrough()) {
            return true;
        }
    }
    return false;
}

// The same way out as for enemies: two players standing in each other can part, and they block
// each other again after that.
bool Player::isCollideWithPlayerModeOnline(const engine::Rect& box) {
    if (!allowMoveThroughPlayer_ && overlapsOtherAlivePlayer(getBoundingBox())) {
        allowMoveThroughPlayer_ = true;
    }
    return !allowMoveThroughPlayer_ && hasPlayerCollision(box);
}

// The ice among four cells in the tank's own row or column, across its heading. With the centre in
// column 10 and the tank facing up these are columns 8, 9, 10 and 11 of that row.
Tank::FrontTiles Player::getFrozeTilesAtPosition(const engine::Vec2& position, Direction heading) const {
    FrontTiles tiles;
    if (map_ == nullptr || !isHeading(heading)) {
        return tiles;
    }
    const GameCell centre = map_->tilePosFromLocation(position);
    const bool vertical = heading == Direction::Up || heading == Direction::Down;
    for (float i = 0.f; i < 4.f; i += 1.f) {
        const GameCell cell = vertical ? GameCell{centre.column - 2 + i, centre.row}
                                       : GameCell{centre.column, centre.row - 2 + i};
        if (!map_->isInsideMap(cell)) {
            break;
        }
        if (map_->whatTileIs(cell) != TileType::Ice) {
            continue;
        }
        const engine::Rect rect = map_->rectFromTilePos(cell);
        if (ClassicGid* gid = ClassicGid::create(TileType::Ice, rect.origin.x, rect.origin.y, cell)) {
            tiles.emplace_back(gid);
        }
    }
    return tiles;
}

// ---------------------------------------------------------------------------------------------
// bonuses and shield

void Player::shield(float seconds) {
    // Only a living tank can be shielded; in any other state the call leaves a running shield as
    // it is.
    if (stateLive_ != TankState::Alive || shieldSprite_ == nullptr) {
        return;
    }
    // Drops the timer of a shield still running. Without this, a helmet taken during the spawn
    // shield would end when the older timer ran out.
    shieldSprite_->stopAllActions();
    shield_ = true;
    const engine::Size size = getContentSize();
    shieldSprite_->setPosition(size.width / 2.f, size.height / 2.f);
    shieldSprite_->setColor(engine::Color3B::WHITE);
    shieldSprite_->setVisible(true);
    if (engine::Animate* cycle =
            StagekitUtils::createAnimate(kShieldFrames, kShieldFrameCount, kShieldCycleSeconds)) {
        shieldSprite_->runAction(engine::RepeatForever::create(cycle));
    }
    engine::Sprite* picture = shieldSprite_;
    // The shield turns red for its last kShieldWarningSeconds. If that were 3, a shield of 10
    // seconds would be plain for 7 and red for 3. One shorter than the warning starts red and
    // lasts the whole warning time.
    shieldSprite_->runAction(engine::Sequence::create(
        engine::DelayTime::create(std::max(0.f, seconds - kShieldWarningSeconds)),
        engine::CallFunc::create([picture] { picture->setColor(engine::Color3B::RED); }),
        engine::DelayTime::create(kShieldWarningSeconds), engine::CallFunc::create([this, picture] {
            shield_ = false;
            picture->setVisible(false);
            // Stopping the picture's actions ends this one too: nothing may follow here.
            picture->stopAllActions();
        })));
}

// Applies a bonus, either from the field (pickedUp) or bought before the stage. Only a field
// pickup plays the sound, shows the floating text and is switched off; a bought one goes straight
// to its effect.
void Player::triggerBonus(Bonus* pickup, bool pickedUp) {
    if (pickup == nullptr) {
        return;
    }
    // Stays 0 for every bonus that is not money. The floating text and the dollars of a field
    // pickup then use kPickupAmount instead.
    int amount = 0;
    switch (pickup->getType()) {
        case BonusType::Grenade:
            if (level_ != nullptr) {
                // Exploding changes states only; the list is walked over a copy all the same.
                const std::vector<Enemy*> enemies = level_->getEnemies();
                for (Enemy* enemy : enemies) {
                    if (enemy != nullptr) {
                        enemy->explode(this, true);
                    }
                }
            }
            break;
        case BonusType::Helmet:
            shield(kHelmetShieldSeconds);
            break;
        case BonusType::Shovel:
            if (Level* level = level_) {
                // Steel at once, blinking after kSteelFortressSeconds as a warning, and brick
                // again when the blinking is over.
                level->buildFortress(TileType::Steel);
                // On the level node: the timers outlive this tank.
                level->runAction(engine::Sequence::create(
                    engine::DelayTime::create(kSteelFortressSeconds),
                    engine::CallFunc::create([level] { level->blinkFortress(kFortressBlinkSeconds); }),
                    engine::DelayTime::create(kFortressBlinkSeconds),
                    engine::CallFunc::create([level] { level->buildFortress(TileType::Brick); })));
            }
            break;
        case BonusType::Tank:
            ++lives_;
            break;
        case BonusType::Timer:
            if (level_ != nullptr) {
                level_->applyBonusTimer(kFreezeSeconds);
            }
            break;
        case BonusType::Ship:
            amphibious_ = true;
            break;
        case BonusType::Money500:
            amount = 500;
            break;
        case BonusType::Money1000:
            amount = 1000;
            break;
        case BonusType::Money2000:
            amount = 2000;
            break;
        case BonusType::Money3000:
            amount = 3000;
            break;
        case BonusType::Small:
            // The flag halves stepSize at once, while the picture takes kScaleSeconds to shrink.
            shrink_ = true;
            if (Level* level = level_) {
                level->runAction(engine::TargetedAction::create(
                    this, engine::ScaleTo::create(kScaleSeconds, kSmallScale)));
                // The timer holds the tank, which the level may drop before it runs out.
                engine::RefPtr<Player> self(this);
                level->runAction(
                    engine::Sequence::create(engine::DelayTime::create(kSmallSeconds),
                                             engine::CallFunc::create([self] { self->endSmall(); })));
            } else {
                runAction(engine::ScaleTo::create(kScaleSeconds, kSmallScale));
            }
            break;
    }

    if (pickedUp) {
        playEffect(SoundEffect::Bonus);
        // move skips inactive pickups, so this keeps the same one from being taken again on the
        // next step.
        pickup->setActive(false);
        if (engine::Node* parent = pickup->getParent()) {
            floatText(parent, "$" + std::to_string(amount == 0 ? kPickupAmount : amount),
                      pickup->getPosition(), kMoneyTextSize, kMoneyTextZOrder);
        }
        if (amount == 0) {
            score_ += kPickupAmount;
            amount = kPickupAmount;
        }
    }
    score_ += amount;
    giveDollars(amount);
}

// The end of the Small bonus, called by its timer. The full collision size is back at once, the
// picture grows over kScaleSeconds.
void Player::endSmall() {
    shrink_ = false;
    if (Level* level = level_) {
        level->runAction(engine::TargetedAction::create(this, engine::ScaleTo::create(kScaleSeconds, 1.f)));
    } else {
        runAction(engine::ScaleTo::create(kScaleSeconds, 1.f));
    }
}

// Clears the saved upgrades together with the tank's own flags, so that the two do not disagree.
// The tank keeps its lives and score.
void Player::removeAllBonuses() {
    qv::set<saved::SuperPowerLevel>(0);
    qv::set<saved::Amphibious>(false);
    qv::set<saved::BulletsInFlight>(1);
    amphibious_ = false;
    shrink_ = false;
    runAction(engine::ScaleTo::create(kScaleSeconds, 1.f));
}

void Player::applyBoughtBonuses() {
    // A reference into the preferences: the assignment below is what takes the used entries off
    // the stored list.
    std::vector<BoughtBonus>& bought = Preferences::getInstance().getBoughtBonuses();
    // The list is settled before any bonus applies, so nothing walks it while it changes.
    std::vector<BoughtBonus> kept;
    std::vector<BonusType> now;
    for (const BoughtBonus& entry : bought) {
        if (entry.staysListed) {
            kept.push_back(entry);
        } else {
            now.push_back(entry.type);
        }
    }
    bought = std::move(kept);
    for (const BonusType type : now) {
        // With pickedUp false a money bonus still pays its amount, but nothing is added for the
        // pickup itself.
        triggerBonus(Bonus::create(type), false);
    }
}

// The box at the place the tank is heading for, 3 points smaller on each side. A 32-point tank at
// (100, 50) with its target at (102, 50) gives the origin (89, 37) and a size of 26 by 26.
engine::Rect Player::collisionBoundingBox() const {
    const engine::Size size = getContentSize();
    const engine::Vec2 shift = targetPosition_ - getPosition();
    return engine::Rect(getPositionX() - size.width / 2.f + kCollisionInset + shift.x,
                        getPositionY() - size.height / 2.f + kCollisionInset + shift.y,
                        size.width - 2.f * kCollisionInset, size.height - 2.f * kCollisionInset);
}

// ---------------------------------------------------------------------------------------------
// auto-play

void Player::tryMoveAndShoot() {
    // The period is chosen once, when the timer starts; a later change of mode does not alter it.
    const float period =
        DataManager::getInstance().isModeOnline() ? kOnlineAutoPlaySeconds : kOfflineAutoPlaySeconds;
    runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::DelayTime::create(period), engine::CallFunc::create([this] { autoPlayTick(); }))));
}

void Player::autoPlayTick() {
    if (!autoPlay_) {
        return;
    }
    // Must come before the shot: the decision may turn the tank, and the base test has to look
    // along the new heading.
    nextMove_ = getMoveDecision();
    // The random test stands first on purpose. hasCastleAhead walks a probe and uses up an id, so
    // putting it first would cost time on every tick and shift the ids of everything made later.
    if (StagekitUtils::randf() < kAutoPlayShotChance && !hasCastleAhead(direction_) && !paused_) {
        fire(false, true);
    }
    if (DataManager::getInstance().isModeOnline() && DataManager::getInstance().isMe(this) &&
        stateLive_ != TankState::Dead && stateLive_ != TankState::Exploding) {
        sendPosition(nextMove_);
    }
}

// An enemy in line comes first: the tank turns to it and fires. Otherwise a blocked tank takes
// another option, and a free one keeps its heading or turns with the chance kTurnChance.
Direction Player::getMoveDecision() {
    if (stateLive_ != TankState::Alive) {
        return Direction::None;
    }
    std::vector<Direction> options = {Direction::Up, Direction::Right, Direction::Down, Direction::Left,
                                      Direction::None};
    if (!isHeading(direction_)) {
        direction_ = options[static_cast<std::size_t>(std::rand() % 5)];
    }
    // The order decides when enemies stand on several sides: left, right, up, then down, whatever
    // their distance.
    for (const Direction heading : {Direction::Left, Direction::Right, Direction::Up, Direction::Down}) {
        if (hasEnemyAhead(heading)) {
            // Set before the shot, so that the bullet leaves towards the enemy and not along the
            // old heading.
            direction_ = heading;
            fire(false, true);
            return heading;
        }
    }
    const engine::Rect box = getBoundingBox();
    const bool blocked = box.origin.x < 0.f || box.origin.x > kProbeLimit || box.origin.y < 0.f ||
                         box.origin.y > kProbeLimit || isIntersectWithObstacles(getPosition()) ||
                         overlapsOtherAlivePlayer(box);
    // direction_ is one of the five options by now, so exactly four are left and the draw below
    // cannot go past the end. Facing up leaves right, down, left and None.
    options.erase(std::remove(options.begin(), options.end(), direction_), options.end());
    if (blocked || StagekitUtils::randf() < kTurnChance) {
        return options[static_cast<std::size_t>(std::rand() % 4)];
    }
    return direction_;
}

// Looks from the given position along the tank's current direction_.
bool Player::frontHoldsObstacle(const engine::Vec2& position) const {
    for (const TileType kind : getFrontKindsAtPosition(map_, position, direction_)) {
        if (isObstacle(kind)) {
            return true;
        }
    }
    return false;
}

// Walks a bullet's picture from the tank along the heading, kProbeStep at a time, until the
// visitor returns true or the box leaves the probe area. The visitor writes its result into
// answer; a walk that meets nothing answers false.
template <typename Visit>
bool Player::probe(Direction heading, Visit visit) {
    if (!isHeading(heading) || level_ == nullptr) {
        return false;
    }
    // The id a fired bullet takes: what is made after a probe keeps the id it always had.
    Utils::generateID();
    const std::string& picture = Bullet::tankPicture(getSuperPowers());
    engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(picture);
    // Without a picture a fresh sprite is made each time, so that none keeps the size of an older
    // picture. Forgetting probeFrame_ makes the picture be set again once it is there.
    if (frame == nullptr || !probe_) {
        probe_ = engine::Sprite::create();  // without a picture: as a bare sprite starts
        probeFrame_ = nullptr;
        if (!probe_) {
            return false;
        }
    }
    engine::Sprite* node = probe_.get();
    if (frame == nullptr) {
        qv::core::Logger::getSystemLogger().error("%s: no picture %s", __PRETTY_FUNCTION__, picture.c_str());
    } else if (probeFrame_.get() != frame) {
        // Changed only when the super powers lead to another picture; several probes in one tick
        // share the sprite as it is.
        node->setSpriteFrame(frame);
        probeFrame_ = frame;
    }
    node->setPosition(getPosition());
    node->setRotation(static_cast<float>(static_cast<std::int32_t>(heading)) * Bullet::kDegreesPerHeading);
    // A shrunk tank probes with a bullet box shrunk by the same scale.
    node->setScale(getScale());
    const engine::Vec2 step = stepOf(heading, kProbeStep);
    bool answer = false;
    // Tested before each visit, so a tank whose bullet box already starts outside the area gets
    // false without a look.
    while (withinProbeArea(node->getBoundingBox().origin)) {
        if (visit(static_cast<const engine::Node*>(node), answer)) {
            break;
        }
        node->setPosition(node->getPosition() + step);
    }
    return answer;
}

// Whichever comes first along the line decides, and within one step the obstacle is tested before
// the enemy. Enemies that the tank may still drive through are not seen.
bool Player::hasEnemyAhead(Direction heading) {
    return probe(heading, [this](const engine::Node* bullet, bool& answer) {
        if (frontHoldsObstacle(bullet->getPosition())) {
            answer = false;
            return true;
        }
        if (isCollideWithEnemyModeOffline(bullet->getBoundingBox())) {
            answer = true;
            return true;
        }
        return false;
    });
}

// Here the base wins over an obstacle met in the same step: the answer is true even if both are
// hit, so auto-play rather holds its fire.
bool Player::hasCastleAhead(Direction heading) {
    return probe(heading, [this](const engine::Node* bullet, bool& answer) {
        const bool base = hasCastleCollision(bullet->getBoundingBox());
        if (frontHoldsObstacle(bullet->getPosition()) || base) {
            answer = base;
            return true;
        }
        return false;
    });
}

bool Player::hasTankBossAhead(Direction heading) const {
    BossManager* bosses = level_ != nullptr ? level_->getBossManager() : nullptr;
    BaseBoss* boss = bosses != nullptr ? bosses->getBoss() : nullptr;
    if (boss == nullptr) {
        return false;
    }
    // Taken once before the walk, since the boss does not move while the probe runs.
    const engine::Rect body = boss->getBoundingBox();
    // A probe changes its own node only; the tank itself does not change.
    return const_cast<Player*>(this)->probe(heading, [this, &body](const engine::Node* bullet, bool& answer) {
        if (frontHoldsObstacle(bullet->getPosition())) {
            return true;
        }
        if (StagekitUtils::isStrictIntersect(bullet->getBoundingBox(), body)) {
            answer = true;
            return true;
        }
        return false;
    });
}

bool Player::isIntersectWithObstacles(const engine::Vec2& position) const {
    return frontHoldsObstacle(position);
}

bool Player::isIntersectWithObstacles(const engine::Vec2& position, TileType kind) const {
    for (const TileType ahead : getFrontKindsAtPosition(map_, position, direction_)) {
        if (ahead == kind) {
            return true;
        }
    }
    return false;
}

// Closes the smaller of the two distances first, to get in line with the point, then drives along
// the other axis. For dx = -30 and dy = 80 it goes left until dx is below kCloseEnough, then up.
// When both are close it faces up.
void Player::moveToEnemy(const engine::Vec2& point) {
    const float dx = point.x - getPositionX();
    const float dy = point.y - getPositionY();
    const Direction horizontal = dx < 0.f ? Direction::Left : Direction::Right;
    const Direction vertical = dy < 0.f ? Direction::Down : Direction::Up;
    const bool xFirst = std::fabs(dx) <= std::fabs(dy);
    const float first = xFirst ? std::fabs(dx) : std::fabs(dy);
    const float second = xFirst ? std::fabs(dy) : std::fabs(dx);
    if (first >= kCloseEnough) {
        nextMove_ = xFirst ? horizontal : vertical;
    } else if (second >= kCloseEnough) {
        nextMove_ = xFirst ? vertical : horizontal;
    } else {
        nextMove_ = Direction::Up;
    }
}

// Keeps to one enemy near the base, tinted red, until it dies, leaves the list or moves away from
// the base, instead of choosing anew on every call.
Enemy* Player::findEnemyCloseToCastle() {
    if (level_ == nullptr) {
        markedEnemy_ = nullptr;
        return nullptr;
    }
    const std::vector<Enemy*>& enemies = level_->getEnemies();
    const auto firstNearBase = [&enemies]() -> Enemy* {
        for (Enemy* enemy : enemies) {
            if (isAlive(enemy) && enemy->getPositionY() < kCastleWatchY) {
                return enemy;
            }
        }
        return nullptr;
    };
    if (markedEnemy_) {
        // The list is searched first because the held reference keeps the enemy object alive even
        // after the level has dropped it.
        const bool onField = std::find(enemies.begin(), enemies.end(), markedEnemy_.get()) != enemies.end() &&
                             isAlive(markedEnemy_.get());
        if (!onField) {
            markedEnemy_ = nullptr;
            // No new choice in this call; the next one finds no mark and looks for another enemy.
            return nullptr;
        }
        // The limit itself still counts for a marked enemy but not for a new one, which must be
        // below it.
        if (markedEnemy_->getPositionY() <= kCastleWatchY) {
            return markedEnemy_.get();
        }
        // The mark is about to move on, so the old enemy loses its red tint before another one
        // gets it.
        markedEnemy_->setColor(engine::Color3B::WHITE);
    }
    markedEnemy_ = firstNearBase();
    if (markedEnemy_) {
        markedEnemy_->setColor(engine::Color3B::RED);
    }
    return markedEnemy_.get();
}

// ---------------------------------------------------------------------------------------------
// drawing

void Player::onSpawned() {
    shield(kSpawnShieldSeconds);
}

void Player::warningBulletImpact() {
    Tank::warningBulletImpact();
    // The red comes one phase after the hit and lasts one phase, then the tank is white again.
    runKept(*this, hitFlash_, [this] {
        return engine::Sequence::create(engine::DelayTime::create(kHitFlashSeconds),
                                        engine::CallFunc::create([this] { setColor(engine::Color3B::RED); }),
                                        engine::DelayTime::create(kHitFlashSeconds),
                                        engine::CallFunc::create([this] { setColor(engine::Color3B::WHITE); }));
    });
}

// Chooses the picture for heading, track frame, mode, index and powers. As move calls this on
// almost every step, each heading and frame keeps its last picture, and the name is built again
// only when something it depends on has changed.
void Player::setupSprite() {
    if (!isHeading(direction_)) {
        return;
    }
    const int heading = static_cast<int>(direction_);
    const bool online = DataManager::getInstance().isModeOnline();
    // Offline the picture does not show the super powers.
    const int powers = online ? std::min(superPowers_, 3) : 0;
    const std::uint64_t generation = engine::SpriteFrameCache::getInstance()->getGeneration();
    KeptPicture scratch;
    // Two places per heading: heading 2 with frame 1 is place 4, with frame 2 place 5. Any other
    // frame number uses the scratch entry, which keeps the index inside the array.
    KeptPicture& kept = trackFrame_ == 1 || trackFrame_ == 2
                            ? pictures_[static_cast<std::size_t>(heading * 2 + trackFrame_ - 1)]
                            : scratch;
    // The generation belongs to the frame cache: when it differs, the kept frame may be out of
    // date and is looked up again.
    if (!kept.taken || kept.online != online || kept.index != indexTank_ || kept.powers != powers ||
        kept.generation != generation) {
        char name[64];
        if (online) {
            // Online the index is the player's slot; a slot out of range draws in the first colour.
            const std::size_t slot = indexTank_ >= 0 && static_cast<std::size_t>(indexTank_) < PlayerColorCount
                                         ? static_cast<std::size_t>(indexTank_)
                                         : 0;
            const std::string letter(PlayerColorLetters[slot]);
            if (superPowers_ != 0) {
                // For a letter x, heading 1, frame 2 and powers 5 the name is tank-xp12_3.png;
                // without powers it is tank-xp12.png.
                std::snprintf(name, sizeof name, "tank-%sp%d%d_%d.png", letter.c_str(), heading, trackFrame_,
                              std::min(superPowers_, 3));
            } else {
                std::snprintf(name, sizeof name, "tank-%sp%d%d.png", letter.c_str(), heading, trackFrame_);
            }
        } else {
            std::snprintf(name, sizeof name, TankFrameFormats[static_cast<std::size_t>(indexTank_)].data(),
                          heading, trackFrame_);
        }
        kept.frame = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
        // Set even when no frame was found, so a missing picture is not searched for on every
        // step. The tank then keeps the picture it had.
        kept.taken = true;
        kept.online = online;
        kept.index = indexTank_;
        kept.powers = powers;
        kept.generation = generation;
    }
    if (kept.frame != nullptr) {
        setSpriteFrame(kept.frame);
    }
    makeHealthBar(health_, health_);
}

// Adds the player's own fields to the tank record. checkRecord and load use the same keys, so a
// change to one of them has to be made in all three.
nlohmann::json Player::save() const {
    nlohmann::json record = Tank::save();
    record["e1"] = score_;
    record["e2"] = lives_;
    record["e3"] = point_;
    record["e4"] = indexTank_;
    record["b9"] = saveBullets();
    return record;
}

bool Player::checkRecord(const nlohmann::json& record, RecordCheck& check, bool online) {
    if (!Tank::checkRecord(record, check)) {
        return false;
    }
    check.integer(record, "e1");
    check.integer(record, "e2");
    check.integer(record, "e3");
    // Online the index is a colour slot and offline a tank kind, so the upper limit depends on the
    // mode.
    check.integer(record, "e4", 0, online ? static_cast<std::int64_t>(PlayerColorCount) - 1 : kLastKind);
    // The bullets are looked at only when all the fields before them fit.
    return check.ok() && checkBullets(record, check);
}

bool Player::load(const nlohmann::json& record) {
    RecordCheck check("player");
    // The whole record is tested before the first field is written, so a refused one leaves the
    // tank as it was, and the reads below find the types they expect. Without a level the offline
    // limit applies.
    if (!checkRecord(record, check, level_ != nullptr && isOnlineMode(level_->getModeGame()))) {
        qv::core::Logger::getSystemLogger().warn("%s: %s; record refused", __PRETTY_FUNCTION__,
                                                 check.fault().c_str());
        return false;
    }
    // Comes first, since the later steps work from the restored tank: the timers need its state
    // and flags, the picture its heading and frame.
    readTankRecord(record);
    score_ = record["e1"].get<int>();
    lives_ = record["e2"].get<int>();
    point_ = record["e3"].get<int>();
    indexTank_ = record["e4"].get<std::int64_t>();
    loadBullets(record["b9"]);
    resumeLifeStage();
    restartTimedBonuses();
    setupSprite();
    return true;
}

// Starts the timed effects again after a load. They get their full time from here on, not what was
// left of it when the record was saved.
void Player::restartTimedBonuses() {
    // Loading twice would otherwise leave the older timer running, and it would end the bonus too
    // early.
    stopActionByTag(kSmallTimerTag);
    // Set at once, not eased as in triggerBonus: the loaded tank should not be seen shrinking.
    setScale(shrink_ ? kSmallScale : 1.f);
    if (shrink_) {
        // On the tank itself: the timer goes with the tank.
        auto* timer = engine::Sequence::create(engine::DelayTime::create(kSmallSeconds),
                                               engine::CallFunc::create([this] { endSmall(); }));
        timer->setTag(kSmallTimerTag);
        runAction(timer);
    }
    // Whatever shield was running when the record was saved, it comes back with the length of the
    // spawn shield.
    if (shield_ && stateLive_ == TankState::Alive) {
        shield(kSpawnShieldSeconds);
    } else if (!shield_ && shieldSprite_ != nullptr) {
        shieldSprite_->stopAllActions();
        shieldSprite_->setVisible(false);
    }
}

}  // namespace fortara
