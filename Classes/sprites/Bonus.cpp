/*
 * Makes a bonus sprite for a kind, flashes it while it is active and carries its state to and from
 * JSON. Both create and load end in setupSprite, which asks pictureOf for the frame name, so a
 * loaded record changes the picture along with the kind. The active flag ties the pickup to its
 * animation: the flashing ends on the first tick that finds the flag cleared. load runs
 * checkRecord before it writes a member, so later steps can rely on every key being there.
 */
#include "sprites/Bonus.h"

#include <array>
#include <cstdint>

#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/scene/SpriteFrameCache.h"
#include "qv/core/Logger.h"
#include "sprites/RecordCheck.h"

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
    // The signed copy lets a negative value fail the range test instead of wrapping to a huge
    // index.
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
    // After a failed load of a picture a sprite that already has a texture keeps it; only one
    // without any is initialised empty.
    if (!getTexture()) {
        Sprite::init();
    }
}

void Bonus::flash() {
    // The wait comes first in the sequence, so the first toggle happens 0.2 s after the call, not
    // at once.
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

bool Bonus::checkRecord(const nlohmann::json& record, RecordCheck& check) {
    if (!check.object(record)) {
        return false;
    }
    // The bound follows kKindCount, so 10 passes and 11 is refused; the cast in load depends on
    // this.
    check.integer(record, "type", 0, static_cast<std::int64_t>(kKindCount) - 1);
    check.number(record, "x");
    check.number(record, "y");
    check.boolean(record, "active");
    return check.ok();
}

bool Bonus::load(const nlohmann::json& record) {
    RecordCheck check("bonus");
    if (!checkRecord(record, check)) {
        return false;
    }
    const auto type = record.find("type");
    const auto x = record.find("x");
    const auto y = record.find("y");
    const auto active = record.find("active");
    type_ = static_cast<BonusType>(type->get<std::int64_t>());
    setPosition(engine::Vec2(x->get<float>(), y->get<float>()));
    active_ = active->get<bool>();
    setupSprite();
    return true;
}

}  // namespace fortara
