#include "sprites/bosses/BaseBoss.h"

#include <cmath>

#include "sfs2x/data/SFSObject.h"
#include "sprites/bosses/HitPointBoss.h"

namespace fortara {

BaseBoss::~BaseBoss() {
    for (HitPointBoss* hitPoint : hitPoints_) {
        hitPoint->release();
    }
}

bool BaseBoss::init(BossType type) {
    if (!engine::Scale9Sprite::init()) {
        return false;
    }
    state_ = BossState::Alive;
    type_ = type;
    countBullet_ = 0;
    isPause_ = false;
    side_ = Side::Boss;
    id_ = kBossId;
    return true;
}

void BaseBoss::pauseBoss() {
    stopHook();
    for (HitPointBoss* hitPoint : hitPoints_) {
        hitPoint->pauseHitPoint();
    }
    isPause_ = true;
}

void BaseBoss::resumeBoss() {
    startHook();
    for (HitPointBoss* hitPoint : hitPoints_) {
        hitPoint->resumeHitPoint();
    }
    isPause_ = false;
}

void BaseBoss::fire(float) {}

void BaseBoss::diveBoss() {}

bool BaseBoss::checkCollisionBoss(const engine::Rect&, bool, int, Player*) {
    return false;
}

void BaseBoss::requestUpdate() {}

void BaseBoss::requestFire(int, int, const engine::Vec2&, int, int, float, int) {}

void BaseBoss::requestRotateTo(const std::vector<int>&, const std::vector<float>&) {}

void BaseBoss::handleUpdatePosition(const Params&) {}

void BaseBoss::handleFire(const Params&) {}

void BaseBoss::handleRotateTo(const Params&) {}

bool BaseBoss::load(const nlohmann::json&) {
    return false;
}

nlohmann::json BaseBoss::save() const {
    return nlohmann::json::object();
}

void BaseBoss::update(float) {}

int BaseBoss::getReward() {
    return 0;
}

void BaseBoss::setupInfoBoss(const std::vector<float>&, const std::vector<int>&, const std::vector<int>&,
                             const std::vector<int>&, const std::vector<int>&, const std::vector<int>&,
                             const std::vector<int>&, int reward) {
    reward_ = reward;
}

Bullet* BaseBoss::createBullet(const engine::Vec2&, Direction, float, float, float, float, bool, int) {
    return nullptr;
}

bool BaseBoss::checkCollisionHitPoint(const engine::Rect&, bool, int, int) {
    return false;
}

void BaseBoss::checkDeadHitPoints(Player*) {}

void BaseBoss::createAnimBossDead() {}

bool BaseBoss::bodyStopsBullets() const {
    return type_ == BossType::Tank || type_ == BossType::Factory || type_ == BossType::Train;
}

bool BaseBoss::bodyCountsWithoutApply() const {
    return type_ == BossType::Tank;
}

void BaseBoss::addHitPoint(HitPointBoss* hitPoint) {
    if (hitPoint != nullptr) {
        hitPoint->retain();
        hitPoints_.push_back(hitPoint);
    }
}

float BaseBoss::aimAngle(const engine::Vec2& from, const engine::Vec2& target) {
    const double dy = static_cast<double>(target.y) - static_cast<double>(from.y);
    const double dx = static_cast<double>(target.x) - static_cast<double>(from.x);
    return static_cast<float>(std::atan2(dy, dx) * (-180.0 / M_PI) + 270.0);
}

void BaseBoss::startHook() {
    scheduleUpdate();
}

void BaseBoss::stopHook() {
    unscheduleUpdate();
}

bool BaseBoss::isLevelPaused() const {
    return true;
}

bool BaseBoss::isOnlineGame() {
    return false;
}

bool BaseBoss::isOnlineMaster() {
    return false;
}

bool BaseBoss::isOnlinePartner() {
    return false;
}

boost::shared_ptr<Sfs2X::SFSObject> BaseBoss::newMessage() {
    return Sfs2X::SFSObject::NewInstance();
}

bool BaseBoss::sendMessage(const char*, const std::string&, const Params&) {
    return false;
}

bool BaseBoss::readInt(const Params&, const char*, int&, const char*) {
    return false;
}

bool BaseBoss::readFloat(const Params&, const char*, float&, const char*) {
    return false;
}

bool BaseBoss::readBool(const Params&, const char*, bool&, const char*) {
    return false;
}

bool BaseBoss::readString(const Params&, const char*, std::string&, const char*) {
    return false;
}

void BaseBoss::playEffect(int) {}

void BaseBoss::volleyStep(bool) {}

void BaseBoss::endVolley(bool) {}

void BaseBoss::runVolleyTiming(bool) {}

}  // namespace fortara
