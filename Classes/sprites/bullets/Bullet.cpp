/*
 * Moves one bullet a frame and settles what it hits. create() sets up the common part, then the
 * tank or boss part, which picks the picture and puts the bullet on the map. update() moves it and
 * tests tiles, other bullets, players, enemies, the boss, kamikaze tanks and the castle in that
 * order, and the state goes from Flying to Dead, either directly or through Exploding. Online, one
 * client resolves a hit and reports it, while the others hide the bullet, hold it or let it fly
 * on. Setters that change its box or opacity also tell the level's list of meetable bullets, which
 * keeps copies of the boxes.
 */
#include "sprites/bullets/Bullet.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <new>
#include <nlohmann/json.hpp>
#include <string>

#include "StagekitUtils.h"
#include "Utils.h"
#include "engine/actions/Animate.h"
#include "engine/actions/CompositeActions.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/tilemap/TileMapLayer.h"
#include "managers/Breadcrumb.h"
#include "online/DataManager.h"
#include "online/ServerConnector.h"
#include "online/SmartfoxLayer.h"
#include "qv/core/Logger.h"
#include "services/AudioInterface.h"
#include "services/ServiceLocator.h"
#include "sprites/Bonus.h"
#include "sprites/Castle.h"
#include "sprites/Explosion.h"
#include "sprites/RecordCheck.h"
#include "sprites/bosses/BossManager.h"
#include "sprites/bullets/MeetableBullets.h"
#include "sprites/level/Level.h"
#include "sprites/map/ClassicTMXMap.h"
#include "sprites/tanks/BoomTank.h"
#include "sprites/tanks/Enemy.h"
#include "sprites/tanks/Player.h"
#include "sprites/tanks/Tank.h"

namespace fortara {

namespace {

// Null when the cache has no such picture, so callers test the result before they use it.
engine::SpriteFrame* frameNamed(const std::string& name) {
    return engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
}

}  // namespace

Bullet* Bullet::create(Level* level, engine::Node* owner, const engine::Vec2& position, Direction direction,
                       BulletType type, float damage, float speed, float rotationOffset, float bossPower) {
    auto* bullet = new (std::nothrow) Bullet();
    if (bullet == nullptr) {
        return nullptr;
    }
    // Until autorelease() below, nothing else owns the object, so a failed sprite init deletes it
    // directly.
    if (!bullet->engine::Sprite::init()) {
        delete bullet;
        return nullptr;
    }
    bullet->autorelease();
    // The common part comes first: the tank or boss part adds the bullet to the map of the level
    // stored here. bossPower is read only for a boss bullet.
    bullet->initWithParams(level, owner, position, direction, damage, speed, rotationOffset);
    if (type == BulletType::Boss) {
        bullet->initBulletBoss(owner, bossPower);
    } else {
        bullet->initBulletTank(dynamic_cast<Tank*>(owner));
    }
    return bullet;
}

bool Bullet::initWithParams(Level* level, engine::Node* owner, const engine::Vec2& position, Direction direction,
                            float damage, float speed, float rotationOffset) {
    level_ = level;
    direction_ = direction;
    damage_ = damage;
    speed_ = speed;
    owner_ = owner;
    // The casts are made once and kept for the hit tests. Each is null for an owner of another
    // kind, such as a boss.
    ownerTank_ = dynamic_cast<Tank*>(owner);
    ownerPlayer_ = dynamic_cast<Player*>(owner);
    explosion_ = nullptr;
    state_ = BulletState::Flying;
    collideWithTile_ = false;
    collideWithBullet_ = false;
    id_ = static_cast<int>(Utils::generateID());
    setPosition(position);
    setupSprite(rotationOffset);
    // The bullet takes its owner's scale, which later also decides in stripAt() whether it strikes
    // two cells or four.
    setScale(owner != nullptr ? owner->getScale() : 1.f);
    // Opacity must not pass down to children: explode() sets the bullet's own to 0 while the
    // explosion, its child, has to stay visible.
    setCascadeOpacityEnabled(false);
    return true;
}

// Each picture covers five powers: 0 to 4 give 0, 5 to 9 give 1, 10 to 14 give 2, and 15 or more
// gives 3. A negative power also gives 0.
int Bullet::tankPictureDigit(int power) {
    if (power <= 4) {
        return 0;
    }
    if (power <= 9) {
        return 1;
    }
    if (power <= 14) {
        return 2;
    }
    return 3;
}

const std::string& Bullet::tankPicture(int power) {
    // Made once: every tank's shot and every auto-play probe asks.
    static const auto* names = new std::array<std::string, 4>{"bullet-tank-0.png", "bullet-tank-1.png",
                                                              "bullet-tank-2.png", "bullet-tank-3.png"};
    // The digit is between 0 and 3, so the index fits the four names. The array is never freed, so
    // the reference stays valid for callers that keep it.
    return (*names)[static_cast<std::size_t>(tankPictureDigit(power))];
}

int Bullet::bossPower(float power) {
    // The fraction is cut off before the bounds apply, so 2.9 counts as 2.
    const int whole = static_cast<int>(power);
    return whole < kLowestBossPower ? kLowestBossPower : (whole > kHighestBossPower ? kHighestBossPower : whole);
}

void Bullet::initBulletTank(Tank* owner) {
    type_ = BulletType::Tank;
    // Without a tank the power, side and owner id keep the values they had; the bullet is still
    // given a picture and put on the map.
    if (owner != nullptr) {
        power_ = owner->getSuperPowers();
        side_ = owner->getSide();
        idOwner_ = owner->getId();
    } else {
        qv::core::Logger::getSystemLogger().error("%s: a tank bullet without a tank", __PRETTY_FUNCTION__);
    }
    const std::string& picture = tankPicture(power_);
    if (engine::SpriteFrame* frame = frameNamed(picture)) {
        setSpriteFrame(frame);
    } else {
        qv::core::Logger::getSystemLogger().error("%s: no picture %s", __PRETTY_FUNCTION__, picture.c_str());
    }
    addToMap(kTankBulletZOrder);
}

void Bullet::initBulletBoss(engine::Node*, float power) {
    FORTARA_BREADCRUMB();
    type_ = BulletType::Boss;
    power_ = bossPower(power);
    const std::string stem = "bullet-boss-" + std::to_string(power_);
    const std::string pattern = stem + "-%d.png";
    // Power 2 has three pictures, "bullet-boss-2-1.png" to "bullet-boss-2-3.png"; the other powers
    // have two.
    const int frames = power_ == 2 ? 3 : 2;
    if (engine::SpriteFrame* still = frameNamed(stem + "-1.png")) {
        setSpriteFrame(still);
    }
    if (engine::Animate* animation = StagekitUtils::createAnimate(pattern, frames, kBossAnimationSeconds)) {
        // The animation runs only when its first picture exists; otherwise the bullet flies
        // without one and leaves a breadcrumb with the pattern.
        if (frameNamed(stem + "-1.png") != nullptr) {
            runAction(engine::RepeatForever::create(animation));
        } else {
            FORTARA_BREADCRUMB_DETAIL("Bullet::initBulletBoss %s", pattern.c_str());
        }
    }
    // Bosses are all of the boss side; the kamikaze tanks they release fire no bullets.
    side_ = Side::Boss;
    addToMap(kBossBulletZOrder);
}

void Bullet::addToMap(int zOrder) {
    // Without a level or a map the bullet stays outside the scene, with no parent to keep it
    // alive. update() allows for a missing parent when it changes the drawing order.
    if (level_ != nullptr && level_->getMap() != nullptr) {
        level_->getMap()->addChild(this, zOrder);
    }
}

void Bullet::meetChanged() {
    // A negative slot means the bullet is not in the level's list. A setter that changes the box
    // or the opacity has to end with this call, or meetBullets() would test against a stale box.
    if (meetSlot_ >= 0 && level_ != nullptr) {
        if (MeetableBullets* meetables = level_->getWalkedBullets()) {
            meetables->changed(*this, meetSlot_, meetsAsPlayer_);
        }
    }
}

void Bullet::setPosition(const engine::Vec2& position) {
    engine::Sprite::setPosition(position);
    meetChanged();
}

void Bullet::setRotation(float degrees) {
    engine::Sprite::setRotation(degrees);
    meetChanged();
}

void Bullet::setScale(float scale) {
    engine::Sprite::setScale(scale);
    meetChanged();
}

void Bullet::setScaleX(float scaleX) {
    engine::Sprite::setScaleX(scaleX);
    meetChanged();
}

void Bullet::setScaleY(float scaleY) {
    engine::Sprite::setScaleY(scaleY);
    meetChanged();
}

void Bullet::setAnchorPoint(const engine::Vec2& anchor) {
    engine::Sprite::setAnchorPoint(anchor);
    meetChanged();
}

void Bullet::setContentSize(const engine::Size& size) {
    engine::Sprite::setContentSize(size);
    meetChanged();
}

void Bullet::setOpacity(std::uint8_t opacity) {
    engine::Sprite::setOpacity(opacity);
    // Read back from the engine instead of copied from the argument, and before the list is told,
    // so both agree on the value.
    opacity_ = getOpacity();
    meetChanged();
}

void Bullet::setupSprite(float offset) {
    // The offset turns the bullet away from its plain heading, as for a boss's swinging turret.
    // direction_ keeps the plain heading, which the tile tests use, while move() follows the
    // rotation.
    setRotation(static_cast<float>(static_cast<std::int32_t>(direction_)) * kDegreesPerHeading + offset);
}

void Bullet::explode() {
    // Only a flying bullet can start exploding, so callers may call this once for each thing hit
    // and still get a single explosion.
    if (state_ != BulletState::Flying) {
        return;
    }
    state_ = BulletState::Exploding;
    // Opacity 0 also takes the bullet out of later meetings: meetBullets() passes over such
    // bullets.
    setOpacity(0);
    explosion_ = Explosion::create(engine::Vec2::ZERO, ExplosionType::Small, kExplosionSeconds, 1.f);
    if (explosion_ == nullptr) {
        return;  // the step drops an exploding bullet without one
    }
    explosion_->explode(false);
    // Half of the parent's size each way: the explosion sits in the middle of the bullet, whatever
    // its picture's size.
    explosion_->setNormalizedPosition(engine::Vec2(0.5f, 0.5f));
    addChild(explosion_);
}

void Bullet::destroy() {
    // Works from any state and only hides and marks the bullet; it is not taken off its parent
    // here.
    setVisible(false);
    state_ = BulletState::Dead;
    // Destroyed while exploding: its explosion would go with it unseen; it goes back to be
    // shown by a later bullet instead.
    if (explosion_ != nullptr) {
        Explosion* explosion = explosion_;
        // Cleared before the explosion is given back, so the bullet keeps no pointer to one that
        // another bullet may soon use.
        explosion_ = nullptr;
        Explosion::recycle(explosion);
    }
}

engine::Rect Bullet::collisionBoundingBox() const {
    const engine::Vec2& p = getPosition();
    const engine::Size& size = getContentSize();
    // Three units come off each side of the unscaled, unrotated picture: a 12 by 16 bullet at
    // (100, 50) gives a 6 by 10 box from (97, 45).
    return engine::Rect(p.x - size.width / 2.f + 3.f, p.y - size.height / 2.f + 3.f, size.width - 6.f,
                        size.height - 6.f);
}

engine::Vec2 Bullet::moved(const engine::Vec2& position, const engine::Node* owner, Direction direction,
                           float sign) {
    // With no owner, or a direction that is not a heading, there is nothing to shift by and the
    // position comes back unchanged.
    if (owner == nullptr || !isHeading(direction)) {
        return position;
    }
    // Half the owner's height less the inset, then scaled: an owner 32 high at scale 0.5 gives (16
    // - kMuzzleInset) * 0.5. The sign chooses outwards or back.
    const float distance = sign * (owner->getContentSize().height / 2.f - kMuzzleInset) * owner->getScale();
    switch (direction) {
        case Direction::Up: return engine::Vec2(position.x, position.y + distance);
        case Direction::Right: return engine::Vec2(position.x + distance, position.y);
        case Direction::Down: return engine::Vec2(position.x, position.y - distance);
        // Only Left can get here, since isHeading() has turned away other values.
        default: return engine::Vec2(position.x - distance, position.y);
    }
}

// The inverse of convertToNodePosition(): save() uses this one and load() the other, so with the
// same owner, scale and heading the two shifts cancel out.
engine::Vec2 Bullet::convertFromNodePosition(const engine::Vec2& position, const engine::Node* owner,
                                             Direction direction) {
    return moved(position, owner, direction, -1.f);
}

engine::Vec2 Bullet::convertToNodePosition(const engine::Vec2& position, const engine::Node* owner,
                                           Direction direction) {
    return moved(position, owner, direction, 1.f);
}

nlohmann::json Bullet::save() const {
    // Not the place of the shot: it is the current position set back by the muzzle distance, which
    // load() adds again.
    const engine::Vec2 fired = convertFromNodePosition(getPosition(), owner_.get(), direction_);
    nlohmann::json record = nlohmann::json::object();
    record["a0"] = power_;
    record["a1"] = damage_;
    record["a2"] = speed_;
    record["a3"] = static_cast<std::int32_t>(side_);
    record["a4"] = static_cast<std::int32_t>(direction_);
    record["a5"] = nlohmann::json::array({fired.x, fired.y});
    record["a6"] = static_cast<std::int32_t>(state_);
    record["a7"] = id_;
    record["a8"] = getRotation();
    record["a9"] = static_cast<std::int32_t>(type_);
    record["b0"] = idOwner_;
    record["b1"] = collideWithTile_;
    record["b2"] = collideWithBullet_;
    return record;
}

bool Bullet::checkRecord(const nlohmann::json& record, RecordCheck& check) {
    // The key checks need an object, so any other kind of value ends the check here.
    if (!check.object(record)) {
        return false;
    }
    for (const char* key : {"a0", "a7", "b0"}) {
        check.integer(record, key);
    }
    for (const char* key : {"a1", "a2", "a8"}) {
        check.number(record, key);
    }
    // The enum values are bounded because load() casts them without a further test.
    check.integer(record, "a3", 0, static_cast<std::int64_t>(Side::Kamikaze));
    check.heading(record, "a4");
    check.numbers(record, "a5", 2);
    check.integer(record, "a6", 0, static_cast<std::int64_t>(BulletState::Exploding));
    check.integer(record, "a9", 0, static_cast<std::int64_t>(BulletType::Boss));
    check.boolean(record, "b1");
    check.boolean(record, "b2");
    return check.ok();
}

bool Bullet::load(const nlohmann::json& record) {
    RecordCheck check("bullet");
    // The whole record is checked before the first field is applied, so a refused one leaves the
    // bullet as it was.
    if (!checkRecord(record, check)) {
        qv::core::Logger::getSystemLogger().warn("%s: %s; record refused", __PRETTY_FUNCTION__,
                                                 check.fault().c_str());
        return false;
    }
    power_ = record["a0"].get<int>();
    damage_ = record["a1"].get<float>();
    speed_ = record["a2"].get<float>();
    side_ = static_cast<Side>(record["a3"].get<std::int32_t>());
    direction_ = static_cast<Direction>(record["a4"].get<std::int32_t>());
    const engine::Vec2 fired(record["a5"][0].get<float>(), record["a5"][1].get<float>());
    // The heading has to be set before this line, because it decides which way the position is
    // shifted.
    setPosition(convertToNodePosition(fired, owner_.get(), direction_));
    // The explosion is not in the record. A bullet loaded as Exploding that has none is destroyed
    // by its next update().
    state_ = static_cast<BulletState>(record["a6"].get<std::int32_t>());
    id_ = record["a7"].get<int>();
    // The saved angle holds any turret offset, which the heading alone could not restore.
    setRotation(record["a8"].get<float>());
    type_ = static_cast<BulletType>(record["a9"].get<std::int32_t>());
    idOwner_ = record["b0"].get<int>();
    collideWithTile_ = record["b1"].get<bool>();
    collideWithBullet_ = record["b2"].get<bool>();
    // A boss bullet keeps the picture and animation it got when it was made.
    if (type_ == BulletType::Tank) {
        // The picture follows the power the record gives.
        const std::string& picture = tankPicture(power_);
        if (engine::SpriteFrame* frame = frameNamed(picture)) {
            setSpriteFrame(frame);
        }
    }
    if (state_ == BulletState::Dead) {
        setVisible(false);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// the step

namespace {

void playEffect(SoundEffect effect) {
    if (AudioInterface* audio = ServiceLocator::getAudio()) {
        audio->playSoundEffect(effect);
    }
}

// The boss's strongest bullets fly over everything but the players' tanks.
constexpr int kPassingBossPower = 3;

}  // namespace

void Bullet::update(float dt) {
    if (level_ == nullptr) {
        return;
    }
    // Most bullets on a full field are showing their explosion: that step is first.
    if (state_ == BulletState::Exploding) {
        // explode() may fail to get an explosion; without this case the bullet would stay in the
        // Exploding state for good.
        if (explosion_ == nullptr) {
            destroy();
        } else if (explosion_->getExploded()) {
            // The explosion has played out, so the bullet is dead from here on and the explosion
            // goes back for another bullet.
            setVisible(false);
            state_ = BulletState::Dead;
            Explosion::recycle(explosion_);
            explosion_ = nullptr;
        }
        return;
    }
    if (state_ != BulletState::Flying) {
        return;
    }
    // Hits below can run other objects' code; the bullet stays whole until its step ends.
    const engine::RefPtr<Bullet> self(this);
    // A boss bullet leaves from under its boss and climbs over the tanks once clear of it.
    if (type_ == BulletType::Boss && getLocalZOrder() == kBossBulletZOrder) {
        BossManager* bosses = level_->getBossManager();
        // Asked with no damage and no player, just to learn whether the bullet still overlaps a
        // boss.
        if (bosses == nullptr || !bosses->checkCollisionBullet(getBoundingBox(), false, 0, nullptr)) {
            if (engine::Node* parent = getParent()) {
                parent->reorderChild(this, kTankBulletZOrder);
            } else {
                setLocalZOrder(kTankBulletZOrder);
            }
        }
    }
    const DataManager& store = DataManager::getInstance();
    // On the master the flag does not end the flight here: a bullet held for the other client's
    // report goes on through the step with speed 0.
    if (store.isModeOnline() && collideWithTile_ && !store.master) {
        destroy();  // the master resolves the tile hit and tells this client
        return;
    }

    move(dt);
    if (isOffField()) {
        explode();  // the checks below still run in this step
    }
    // Taken once after the move and shared by the tests below, so all of them judge the same
    // place.
    const engine::Rect box = getBoundingBox();
    const Edges own = Edges::of(box);
    // Such a bullet skips tiles, bullets and the castle. It is resolved on each client by itself,
    // without a report, as the true argument asks.
    if (type_ == BulletType::Boss && power_ == kPassingBossPower) {
        hitPlayers(own, true);
        return;
    }
    // A hit does not end the step. Of the tests below only meetBullets() looks at the state first,
    // so a bullet that has just burst on a wall can still hurt a tank it overlaps.
    hitTiles();
    meetBullets(own);
    hitPlayers(own, false);
    hitEnemies(own);
    hitBoss(box);
    hitBoomTanks(own);
    hitCastle(own);
}

void Bullet::hitBoss(const engine::Rect& box) {
    BossManager* bosses = level_->getBossManager();
    if (side_ != Side::Player || bosses == nullptr) {
        return;
    }
    // Damage is passed as a whole number, its fraction cut off: 1.9 counts as 1. ownerPlayer_ is
    // null when the owner is not a player.
    if (bosses->checkCollisionBullet(box, true, static_cast<int>(damage_), ownerPlayer_)) {
        explode();
    }
}

void Bullet::move(float dt) {
    // The engine's own mixed precision: the distance in floats, its share along each axis in
    // doubles rounded back to floats, added in floats; set at once, the walk told once.
    const float distance = speed_ * dt;
    const float rotation = getRotation();
    std::uint32_t bits = 0;
    // The angle is compared by its bits, so the sine and cosine are worked out again only after a
    // turn. turnTaken_ covers the first step, when there is no earlier angle to compare with.
    std::memcpy(&bits, &rotation, sizeof bits);
    if (!turnTaken_ || bits != turnsAt_) {
        turnTaken_ = true;
        turnsAt_ = bits;
        const double radians = static_cast<double>(rotation) * M_PI / 180.0;
        cosine_ = std::cos(radians);
        sine_ = std::sin(radians);
    }
    // Rotation 0 points up and grows clockwise, hence the cosine for y and the sine for x. At
    // speed 200 and 0.02 s the distance is 4: all upwards at 0 degrees, all to the right at 90.
    const float dy = static_cast<float>(static_cast<double>(distance) * cosine_);
    const float dx = static_cast<float>(static_cast<double>(distance) * sine_);
    setPosition(engine::Vec2(getPositionX() + dx, getPositionY() + dy));
}

bool Bullet::isOffField() const {
    const engine::Vec2& p = getPosition();
    const engine::Size& field = level_->getContentSize();
    // The bullet's position decides, not its box: it may stick out by half its size, and a
    // position exactly on the edge is still on the field.
    return p.y > field.height || p.y < 0.f || p.x < 0.f || p.x > field.width;
}

std::size_t Bullet::stripCells(const ClassicTMXMap& map, std::array<GameCell, TileStrip::kMostTiles>& cells) const {
    return stripCellsAt(map.tilePosFromLocation(getPosition()), cells);
}

Bullet::Strip Bullet::stripAt(const GameCell& at) const {
    const float c = at.column;
    const float r = at.row;
    // Four cells across the heading, two for a small bullet, from the lowest column or row.
    if (getScale() == kSmallBulletScale) {
        switch (direction_) {
            case Direction::Up: return {{c - 1, r}, true, 2};
            case Direction::Right: return {{c, r - 1}, false, 2};
            case Direction::Down: return {{c - 1, r - 1}, true, 2};
            case Direction::Left: return {{c - 1, r - 1}, false, 2};
            default: return {};
        }
    }
    // From cell (10, 5), Up takes columns 8 to 11 of row 5 and Down the same columns of row 4.
    // Right takes rows 3 to 6 of column 10, and Left the same rows of column 9.
    switch (direction_) {
        case Direction::Up: return {{c - 2, r}, true, 4};
        case Direction::Right: return {{c, r - 2}, false, 4};
        case Direction::Down: return {{c - 2, r - 1}, true, 4};
        case Direction::Left: return {{c - 1, r - 2}, false, 4};
        default: return {};
    }
}

std::size_t Bullet::stripCellsAt(const GameCell& at, std::array<GameCell, TileStrip::kMostTiles>& cells) const {
    // The array must have room for the whole strip, which is at most four cells. Cells outside the
    // map are not sorted out here.
    const Strip strip = stripAt(at);
    for (std::size_t i = 0; i < strip.count; ++i) {
        const float step = static_cast<float>(i);
        cells[i] = strip.alongRow ? GameCell{strip.first.column + step, strip.first.row}
                                  : GameCell{strip.first.column, strip.first.row + step};
    }
    return strip.count;
}

std::size_t Bullet::frontCells(const ClassicTMXMap& map, std::array<GameCell, TileStrip::kMostTiles>& cells) const {
    const std::size_t count = stripCells(map, cells);
    for (std::size_t i = 0; i < count; ++i) {
        // On a map whose last column is 51, a full-sized bullet going up in column 51 covers
        // columns 49 to 52, so the count is 3.
        if (!map.isInsideMap(cells[i])) {
            return i;  // the cells taken so far stay
        }
    }
    return count;
}

Bullet::FrontTiles Bullet::getFrontTiles() const {
    FrontTiles tiles;
    const ClassicTMXMap* map = level_ != nullptr ? level_->getMap() : nullptr;
    if (map == nullptr) {
        return tiles;
    }
    std::array<GameCell, TileStrip::kMostTiles> cells{};
    const std::size_t count = frontCells(*map, cells);
    for (std::size_t i = 0; i < count; ++i) {
        const engine::Rect rect = map->rectFromTilePos(cells[i]);
        // The tiles are all read before the caller hits any of them, and the list's references
        // hold them meanwhile. A null tile record is left out.
        if (ClassicGid* tile = ClassicGid::reuse(map->whatTileIs(cells[i]), rect.origin.x, rect.origin.y, cells[i])) {
            tiles.emplace_back(tile);
        }
    }
    return tiles;
}

void Bullet::hitTiles() {
    const bool playerSide = side_ == Side::Player;
    if (DataManager::getInstance().isModeOnline()) {
        // Online the tiles are tested first and changed only by the client that resolves the hit;
        // offline the rest of this method hits them directly.
        hitTilesOnline(getFrontTiles(), playerSide);
        return;
    }
    const ClassicTMXMap* map = level_->getMap();
    if (map == nullptr) {
        return;
    }
    // A strip found empty stays empty while the bullet is in the same cell, heading the same
    // way at the same scale, and no tile of any map has changed.
    const GameCell at = map->tilePosFromLocation(getPosition());
    // The version stands for the tiles of all maps, so any change anywhere makes the remembered
    // strip count for nothing.
    const std::uint64_t tilesVersion = engine::TileMapLayer::getAnyTilesVersion();
    const bool small = getScale() == kSmallBulletScale;
    if (emptyStrip_.taken && emptyStrip_.at == at && emptyStrip_.tilesVersion == tilesVersion &&
        emptyStrip_.direction == direction_ && emptyStrip_.small == small) {
        return;
    }
    // Forgotten before the new look, so a strip with tiles in it is read afresh on every step.
    emptyStrip_.taken = false;
    // The kinds are all taken before the first hit changes the map. An empty cell meets
    // nothing in the tile rules, so it needs no tile record.
    std::array<TileType, TileStrip::kMostTiles> kinds{};
    const Strip strip = stripAt(at);
    const std::size_t count = map->kindsInLine(strip.first, strip.alongRow, strip.count, kinds.data());
    // A count of 0 passes this test as well, so a strip with no cells to read is remembered as
    // empty too.
    if (std::all_of(kinds.begin(), kinds.begin() + static_cast<std::ptrdiff_t>(count),
                    [](TileType kind) { return kind == TileType::Empty; })) {
        emptyStrip_ = EmptyStrip{true, at, tilesVersion, direction_, small};
        return;
    }
    std::array<GameCell, TileStrip::kMostTiles> cells{};
    stripCellsAt(at, cells);
    // Every tile of the strip is hit, also after the first has stopped the bullet.
    for (std::size_t i = 0; i < count; ++i) {
        if (kinds[i] == TileType::Empty) {
            continue;
        }
        const engine::Rect rect = map->rectFromTilePos(cells[i]);
        const engine::RefPtr<ClassicGid> tile(ClassicGid::reuse(kinds[i], rect.origin.x, rect.origin.y, cells[i]));
        // The kinds come from before the first hit, so a tile that an earlier hit has changed is
        // still judged as it was. Further calls of explode() do nothing.
        if (level_->hitTile(tile.get(), power_, playerSide, direction_)) {
            explode();
        }
    }
}

void Bullet::hitTilesOnline(const FrontTiles& tiles, bool playerSide) {
    // A hit is handled in one step only. The flag is set inside the loop but not tested there, so
    // the other tiles of the same strip still get their turn.
    if (collideWithTile_) {
        return;
    }
    // A player's bullet is resolved by the client that fired it, any other side's by the master.
    // Exactly this client changes the map and reports.
    const bool resolving = playerSide ? isLocalOwners() : DataManager::getInstance().master;
    for (const engine::RefPtr<ClassicGid>& tile : tiles) {
        if (!level_->isHitTile(tile.get(), power_, playerSide, direction_)) {
            continue;
        }
        collideWithTile_ = true;
        if (!resolving) {
            // Held where it stopped until the resolving client's report arrives.
            speed_ = 0.f;
            setVisible(false);
            continue;
        }
        // Each tile hit has its own set of changes and its own report, filled by hitTile() before
        // it is sent.
        nlohmann::json changes = nlohmann::json::object();
        level_->hitTile(tile.get(), changes, power_, playerSide, direction_);
        if (SmartfoxLayer* lobby = SmartfoxLayer::getInstance()) {
            lobby->requestBulletHitWall(this, tile.get(), false, changes);
        }
        explode();
    }
}

void Bullet::meetBullets(const Edges& own) {
    if (state_ != BulletState::Flying) {
        return;  // one that left the field this step meets nothing; the walk below would skip all
    }
    const DataManager& store = DataManager::getInstance();
    const bool online = store.isModeOnline();
    // The duel is an online mode: offline the game info (a shared pointer's copy) is not read.
    const bool duel = online && store.getGameInfo()->mode == GameMode::PvP;
    const bool playerSide = side_ == Side::Player;
    // In the level's walk only the other kind of side's bullets that can still be met, their
    // boxes kept beside them.
    if (MeetableBullets* meetables = duel ? nullptr : level_->getMeetableBullets()) {
        const std::vector<MeetableBullets::Entry>& entries = meetables->hostileTo(playerSide);
        // By index: nothing here adds to the list, and a stale iterator is never held. A meeting
        // changes only the two bullets met, so the boxes after it are as the walk found them.
        for (std::size_t i = 0; state_ == BulletState::Flying; ++i) {
            // Jumps to the next overlapping entry from i on; an index at or past the end means
            // none is left. After a meeting that does not end the walk, the loop goes on behind
            // it.
            i = meetables->firstMet(playerSide, i, own, this);
            if (i >= entries.size()) {
                return;
            }
            if (meetBullet(entries[i].bullet, online)) {
                return;
            }
        }
        return;
    }
    const std::vector<Bullet*>& bullets = level_->getBullets();
    for (std::size_t i = 0; i < bullets.size() && state_ == BulletState::Flying; ++i) {
        Bullet* other = bullets[i];
        if (other == nullptr || other == this) {
            continue;
        }
        // The sides first: two bullets that cannot meet need no box. Outside the duel a player's
        // bullet meets another side's only.
        if (!duel && (other->side_ == side_ || (!playerSide && other->side_ != Side::Player))) {
            continue;
        }
        // Opacity 0 marks a bullet that is already exploding. One hidden at opacity 1 by
        // hitPlayers() can still be met.
        if (other->getOpacity() == 0 || !own.overlaps(Edges::of(other->getBoundingBox()))) {
            continue;
        }
        if (meetBullet(other, online)) {
            return;
        }
    }
}

bool Bullet::meetBullet(Bullet* other, bool online) {
    // True tells the caller to stop looking. Online the answer is false, and the walk ends through
    // the state if this bullet exploded.
    if (!online) {
        other->explode();
        explode();
        playEffect(SoundEffect::ExplosionSmall);
        return true;
    }
    // Reported once, by the client that fired this bullet; elsewhere it flies on.
    if (isLocalOwners() && !collideWithBullet_) {
        if (SmartfoxLayer* lobby = SmartfoxLayer::getInstance()) {
            lobby->requestBulletHitBullet(this, other);
        }
        other->explode();
        explode();
        playEffect(SoundEffect::ExplosionSmall);
    }
    // Set on every client, also where nothing was reported, so this bullet's later meetings are
    // not reported either.
    collideWithBullet_ = true;
    return false;
}

void Bullet::hitPlayers(const Edges& own, bool anyMode) {
    const DataManager& store = DataManager::getInstance();
    // anyMode makes the hit count locally even online, with no report.
    const bool online = !anyMode && store.isModeOnline();
    const int damage = static_cast<int>(damage_);
    std::vector<Player*>& players = level_->getPlayers();
    for (std::size_t i = 0; i < players.size(); ++i) {
        Player* player = players[i];
        if (player == nullptr || player->getStateLive() != TankState::Alive ||
            !own.overlaps(Edges::of(player->getBoundingBox()))) {
            continue;
        }
        if (!online) {
            // A shield spends a hostile bullet; a friendly one passes on to the next tank.
            if (player->bulletImpact(side_ == Side::Player, damage, player, nullptr)) {
                destroy();
                return;
            }
            continue;
        }
        const bool duel = store.getGameInfo()->mode == GameMode::PvP;
        // In the duel only the shooter's own bullet is friendly; in the other modes any player's
        // bullet is.
        const bool friendly = duel ? idOwner_ == player->getId() : side_ == Side::Player;
        bool kills = false;
        // A test before the real hit: a bullet the player would not stop is neither reported nor
        // hidden.
        if (!player->isBulletImpact(kills, friendly, damage, player, nullptr)) {
            continue;
        }
        // A hostile bullet is resolved by the client whose own player it hits. A player's bullet
        // is resolved by the client that fired it, unless it hit the shooter.
        const bool resolving =
            side_ != Side::Player ? store.isMe(player) : isLocalOwners() && idOwner_ != player->getId();
        if (!resolving) {
            // Not 0, since meetBullets() would then take the bullet for an exploding one.
            setOpacity(1);  // almost invisible, still flying, until the report arrives
            return;
        }
        if (SmartfoxLayer* lobby = SmartfoxLayer::getInstance()) {
            lobby->requestBulletHitPlayer(this, player);  // the shield as it was before the hit
        }
        player->bulletImpact(friendly, damage, player, side_ == Side::Player ? ownerTank() : nullptr);
        destroy();
        return;
    }
}

void Bullet::hitEnemies(const Edges& own) {
    // Enemies are hurt only by shots from a player's tank.
    if (type_ != BulletType::Tank || side_ != Side::Player) {
        return;
    }
    const bool online = DataManager::getInstance().isModeOnline();
    const int damage = static_cast<int>(damage_);
    Tank* killer = ownerTank();
    std::vector<Enemy*>& enemies = level_->getEnemies();
    for (std::size_t i = 0; i < enemies.size(); ++i) {
        Enemy* enemy = enemies[i];
        if (enemy == nullptr || enemy->getStateLive() != TankState::Alive ||
            !own.overlaps(Edges::of(enemy->getBoundingBox()))) {
            continue;
        }
        if (!online) {
            // An enemy that does not stop the bullet leaves it to the next one under it.
            if (enemy->bulletImpact(false, damage, enemy, killer)) {
                destroy();
                dropBonusOf(enemy, false);
                return;
            }
            continue;
        }
        bool kills = false;
        // Run before the real hit because the report has to say whether this shot kills.
        if (!enemy->isBulletImpact(kills, false, damage, enemy, killer)) {
            continue;
        }
        if (!isLocalOwners()) {
            return;  // the shooter's client reports the hit; here the bullet flies on
        }
        if (isVisible()) {
            if (SmartfoxLayer* lobby = SmartfoxLayer::getInstance()) {
                lobby->requestBulletHitEnemy(this, enemy, kills);
            }
        }
        // Applied after the report, and the pickup comes last, so the hit is sent before the
        // pickup it causes.
        enemy->bulletImpact(false, damage, enemy, killer);
        destroy();
        dropBonusOf(enemy, true);
        return;
    }
}

void Bullet::dropBonusOf(Enemy* enemy, bool announce) {
    // The carrier drops its pickup on its first hit, not only when it is destroyed.
    if (!enemy->getBonus()) {
        return;
    }
    Bonus* bonus = enemy->spawnBonus();
    // The enemy's flag is still set here, so if no pickup could be made, a later hit tries again.
    if (bonus == nullptr) {
        return;
    }
    playEffect(SoundEffect::DroppingBonus);
    level_->addBonus(bonus);
    // Cleared once the pickup is on the level, so the same enemy does not drop a second one.
    enemy->setBonus(false);
    if (announce) {
        if (SmartfoxLayer* lobby = SmartfoxLayer::getInstance()) {
            lobby->requestEnemySpawnBonus(bonus);
        }
    }
}

void Bullet::hitBoomTanks(const Edges& own) {
    if (side_ != Side::Player) {
        return;
    }
    std::vector<BoomTank*>& tanks = level_->getBoomTanks();
    // Every kamikaze tank under the bullet blows up; exploding leaves the list as it is.
    for (std::size_t i = 0; i < tanks.size(); ++i) {
        BoomTank* tank = tanks[i];
        // Dead tanks may still be in the list, so the state is tested before the boxes.
        if (tank != nullptr && tank->getState() == TankState::Alive &&
            own.overlaps(Edges::of(tank->getBoundingBox()))) {
            tank->explode();
            explode();
        }
    }
}

void Bullet::hitCastle(const Edges& own) {
    Castle* castle = level_->getCastle();
    // Any side's bullet, also one that began exploding earlier in this step.
    if (castle != nullptr && castle->getState() == CastleState::Standing &&
        own.overlaps(Edges::of(castle->getBoundingBox()))) {
        castle->destroy();
        destroy();
    }
}

bool Bullet::isLocalOwners() const {
    const ServerConnector* connector = ServerConnector::GetInstance();
    // Compares the local user's id with the id of the tank that fired. Without a connector no
    // bullet counts as this client's own.
    return connector != nullptr && connector->myUserId == idOwner_;
}

Tank* Bullet::ownerTank() const {
    return ownerTank_;
}

}  // namespace fortara
