#include "sprites/bosses/HitPointBoss.h"

#include <new>

namespace fortara {

const engine::Vec2 HitPointBoss::kBarrelPoints[kBarrelPointCount] = {
    {-12.f, -32.f}, {12.f, -32.f}, {12.f, -58.f}, {-12.f, -58.f}, {6.f, -58.f},  {-6.f, -58.f}, {12.f, -52.f},
    {-12.f, -52.f}, {12.f, -44.f}, {-12.f, -44.f}, {12.f, -38.f}, {-12.f, -38.f}, {0.f, -58.f},
};

HitPointBoss* HitPointBoss::create(const std::string& frameName, int hitPoints, BossType kind) {
    auto* turret = new (std::nothrow) HitPointBoss();
    if (turret == nullptr) {
        return nullptr;
    }
    if (!turret->init(frameName, hitPoints, kind)) {
        delete turret;
        return nullptr;
    }
    turret->autorelease();
    return turret;
}

bool HitPointBoss::init(const std::string&, int hitPoints, BossType kind) {
    if (!engine::Sprite::init()) {
        return false;
    }
    state_ = HitPointState::Alive;
    health_ = hitPoints;
    type_ = kind;
    return true;
}

bool HitPointBoss::load(const nlohmann::json&) {
    return false;
}

nlohmann::json HitPointBoss::save() const {
    return nlohmann::json::object();
}

void HitPointBoss::update(float) {}

void HitPointBoss::setupSpriteFrame(const std::string&) {}

void HitPointBoss::updatePosition(const engine::Vec2& offset) {
    setPosition(getPosition() + offset);
}

void HitPointBoss::bulletImpact(int damage) {
    health_ -= damage;
    if (health_ < 1) {
        state_ = HitPointState::Dead;
    }
}

void HitPointBoss::createExplode() {}

void HitPointBoss::pauseHitPoint() {
    unscheduleUpdate();
}

void HitPointBoss::resumeHitPoint() {
    scheduleUpdate();
}

engine::Rect HitPointBoss::collisionBoundingBox() const {
    return getBoundingBox();
}

bool HitPointBoss::hasCollisionWithOther(const engine::Rect& rect) const {
    return rect.intersectsRect(getBoundingBox());
}

engine::Vec2 HitPointBoss::wreckOffset(BossType, const engine::Size& turretSize) {
    return engine::Vec2(turretSize.width / 2.f, turretSize.height / 2.f);
}

float HitPointBoss::wreckScale(BossType) {
    return 2.f;
}

bool HitPointBoss::swings(BossType kind) {
    return kind == BossType::Tank || kind == BossType::Factory || kind == BossType::Train;
}

}  // namespace fortara
