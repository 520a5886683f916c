#include "sprites/Bonus.h"

#include <array>
#include <cstdint>

#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/scene/SpriteFrameCache.h"
#include "qv/core/Logger.h"

namespace fortara {

namespace {

// In the order of BonusType.
constexpr std::array<const char*, Bonus::kKindCount> kPictures = {
    "bonus-grenade.png",  // Grenade
    "bonus-helmet.png",   // Helmet
    "bonus-shovel.png",   // Shovel
    "bonus-tank.png",     // Tank
    "bonus-timer.png",    // Timer
    "bonus-ship.png",     // Ship
    "bonus-500.png",      // Money500
    "bonus-1000.png",     // Money1000
    "bonus-2000.png",     // Money2000
    "bonus-3000.png",     // Money3000
    "bonus-small.png",    // Small
};
static_assert(static_cast<std::size_t>(BonusType::Small) + 1 == Bonus::kKindCount, "one picture a kind");

}  // namespace

Bonus* Bonus::create(BonusType type) {
    auto* bonus = new Bonus();
    if (!bonus->init(type)) {
        delete bonus;
        return nullptr;
    }
    bonus->autorelease();
    return bonus;
}

const char* Bonus::pictureOf(BonusType type) {
    const auto index = static_cast<std::int64_t>(type);
    return index >= 0 && index < static_cast<std::int64_t>(kKindCount)
               ? kPictures[static_cast<std::size_t>(index)]
               : "";
}

bool Bonus::init(BonusType type) {
    type_ = type;
    setupSprite();
    return true;
}

void Bonus::setupSprite() {
    const char* picture = pictureOf(type_);
    engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(picture);
    if (frame && initWithSpriteFrame(frame)) {
        return;
    }
    // A carrier of a kind works without its picture; on the field it is an empty sprite.
    qv::core::Logger::getSystemLogger().error("Bonus::setupSprite: no picture for kind %d",
                                              static_cast<int>(type_));
    if (!getTexture()) {
        Sprite::init();
    }
}

void Bonus::flash() {
    runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::DelayTime::create(kFlashSeconds), engine::CallFunc::create([this] { flashTick(); }))));
}

void Bonus::flashTick() {
    if (active_) {
        setVisible(!isVisible());
        return;
    }
    // Stops the repeating action this tick runs in; the action manager defers the removal.
    stopAllActions();
}

nlohmann::json Bonus::save() const {
    return {{"type", static_cast<std::int32_t>(type_)},
            {"x", getPositionX()},
            {"y", getPositionY()},
            {"active", active_}};
}

bool Bonus::load(const nlohmann::json& record) {
    if (!record.is_object()) {
        return false;
    }
    const auto type = record.find("type");
    const auto x = record.find("x");
    const auto y = record.find("y");
    const auto active = record.find("active");
    if (type == record.end() || x == record.end() || y == record.end() || active == record.end()) {
        return false;
    }
    if (!type->is_number_integer() || !x->is_number() || !y->is_number() || !active->is_boolean()) {
        return false;
    }
    // Compared as the JSON's own integer kinds: a huge value must not wrap into a kind.
    const bool kindInRange = type->is_number_unsigned()
                                 ? type->get<std::uint64_t>() < kKindCount
                                 : type->get<std::int64_t>() >= 0 &&
                                       type->get<std::int64_t>() < static_cast<std::int64_t>(kKindCount);
    if (!kindInRange) {
        return false;
    }
    type_ = static_cast<BonusType>(type->get<std::int64_t>());
    setPosition(engine::Vec2(x->get<float>(), y->get<float>()));
    active_ = active->get<bool>();
    setupSprite();
    return true;
}

}  // namespace fortara
