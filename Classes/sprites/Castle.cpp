/*
 * Shows the base as standing or destroyed and plays its explosion. destroy goes through setState,
 * so the stored state and the picture change together before the explosion is added.
 */
#include "sprites/Castle.h"

#include "sprites/Explosion.h"

namespace fortara {

namespace {

constexpr const char* kStandingPicture = "castle-standing.png";
constexpr const char* kDestroyedPicture = "castle-destroyed.png";

}  // namespace

Castle* Castle::create() {
    auto* castle = new Castle();
    if (!castle->init()) {
        delete castle;
        return nullptr;
    }
    castle->autorelease();
    return castle;
}

bool Castle::init() {
    return initWithSpriteFrameName(kStandingPicture);
}

void Castle::setState(CastleState state) {
    state_ = state;
    if (state == CastleState::Destroyed) {
        setSpriteFrame(kDestroyedPicture);
    } else if (state == CastleState::Standing) {
        setSpriteFrame(kStandingPicture);
    }
}

void Castle::destroy() {
    setState(CastleState::Destroyed);
    const engine::Size& size = getContentSize();
    // A child's position is in the castle's own coordinates, so a 64 by 48 picture puts the
    // explosion at (32, 24). If none can be made, the castle is still destroyed.
    Explosion* explosion = Explosion::create(engine::Vec2(size.width / 2.f, size.height / 2.f),
                                             ExplosionType::Large, kExplosionSeconds, 1.f);
    if (!explosion) {
        return;
    }
    addChild(explosion);
    explosion->explode(true);
}

}  // namespace fortara
