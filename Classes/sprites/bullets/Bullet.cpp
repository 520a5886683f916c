#include "sprites/bullets/Bullet.h"

#include <cmath>
#include <new>
#include <string>

#include "StagekitUtils.h"
#include "Utils.h"
#include "engine/actions/Animate.h"
#include "engine/actions/CompositeActions.h"
#include "engine/scene/SpriteFrameCache.h"
#include "managers/Breadcrumb.h"
#include "qv/core/Logger.h"
#include "sprites/Explosion.h"
#include "sprites/level/Level.h"
#include "sprites/map/ClassicTMXMap.h"
#include "sprites/tanks/Tank.h"

namespace fortara {

namespace {

// Degrees of rotation per heading step: 0 up, 90 right, clockwise.
constexpr float kDegreesPerHeading = 90.f;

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
    if (!bullet->engine::Sprite::init()) {
        delete bullet;
        return nullptr;
    }
    bullet->autorelease();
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
    explosion_ = nullptr;
    state_ = BulletState::Flying;
    collideWithTile_ = false;
    collideWithBullet_ = false;
    id_ = static_cast<int>(Utils::generateID());
    setPosition(position);
    setupSprite(rotationOffset);
    setScale(owner != nullptr ? owner->getScale() : 1.f);
    setCascadeOpacityEnabled(false);
    return true;
}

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

int Bullet::bossPower(float power) {
    const int whole = static_cast<int>(power);
    return whole < kLowestBossPower ? kLowestBossPower : (whole > kHighestBossPower ? kHighestBossPower : whole);
}

void Bullet::initBulletTank(Tank* owner) {
    type_ = BulletType::Tank;
    if (owner != nullptr) {
        power_ = owner->getSuperPowers();
        side_ = owner->getSide();
        idOwner_ = owner->getId();
    } else {
        qv::core::Logger::getSystemLogger().error("%s: a tank bullet without a tank", __PRETTY_FUNCTION__);
    }
    const std::string picture = "bullet-tank-" + std::to_string(tankPictureDigit(power_)) + ".png";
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
    const int frames = power_ == 2 ? 3 : 2;
    if (engine::SpriteFrame* still = frameNamed(stem + "-1.png")) {
        setSpriteFrame(still);
    }
    if (engine::Animate* animation = StagekitUtils::createAnimate(pattern, frames, kBossAnimationSeconds)) {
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
    if (level_ != nullptr && level_->getMap() != nullptr) {
        level_->getMap()->addChild(this, zOrder);
    }
}

void Bullet::setupSprite(float offset) {
    setRotation(static_cast<float>(static_cast<std::int32_t>(direction_)) * kDegreesPerHeading + offset);
}

void Bullet::explode() {
    if (state_ != BulletState::Flying) {
        return;
    }
    state_ = BulletState::Exploding;
    setOpacity(0);
    explosion_ = Explosion::create(engine::Vec2::ZERO, ExplosionType::Small, kExplosionSeconds, 1.f);
    if (explosion_ == nullptr) {
        return;  // the step drops an exploding bullet without one
    }
    explosion_->explode(false);
    explosion_->setNormalizedPosition(engine::Vec2(0.5f, 0.5f));
    addChild(explosion_);
}

void Bullet::destroy() {
    setVisible(false);
    state_ = BulletState::Dead;
}

engine::Rect Bullet::collisionBoundingBox() const {
    const engine::Vec2& p = getPosition();
    const engine::Size& size = getContentSize();
    return engine::Rect(p.x - size.width / 2.f + 3.f, p.y - size.height / 2.f + 3.f, size.width - 6.f,
                        size.height - 6.f);
}

engine::Vec2 Bullet::moved(const engine::Vec2& position, const engine::Node* owner, Direction direction,
                           float sign) {
    if (owner == nullptr || !isHeading(direction)) {
        return position;
    }
    const float distance = sign * (owner->getContentSize().height / 2.f - kMuzzleInset) * owner->getScale();
    switch (direction) {
        case Direction::Up: return engine::Vec2(position.x, position.y + distance);
        case Direction::Right: return engine::Vec2(position.x + distance, position.y);
        case Direction::Down: return engine::Vec2(position.x, position.y - distance);
        default: return engine::Vec2(position.x - distance, position.y);
    }
}

engine::Vec2 Bullet::convertFromNodePosition(const engine::Vec2& position, const engine::Node* owner,
                                             Direction direction) {
    return moved(position, owner, direction, -1.f);
}

engine::Vec2 Bullet::convertToNodePosition(const engine::Vec2& position, const engine::Node* owner,
                                           Direction direction) {
    return moved(position, owner, direction, 1.f);
}

nlohmann::json Bullet::save() const {
    return nlohmann::json::object();
}

bool Bullet::load(const nlohmann::json&) {
    return false;
}

}  // namespace fortara
