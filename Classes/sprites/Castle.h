// The base the player defends at the bottom centre of the map; its destruction loses the stage.
#pragma once

#include <cstdint>

#include "engine/scene/Sprite.h"

namespace fortara {

// Stored as its number.
enum class CastleState : std::int32_t {
    Standing = 0,
    Destroyed = 2,
};

class Castle final : public engine::Sprite {
public:
    // Length of the base's explosion, seconds.
    static constexpr float kExplosionSeconds = 0.2f;

    // A standing base showing "castle-standing.png"; none when the picture is missing.
    static Castle* create();

    // Standing and destroyed show their picture; any other value is stored and keeps the picture.
    void setState(CastleState state);
    CastleState getState() const { return state_; }
    // Destroyed, with a large explosion at its centre that removes itself.
    void destroy();

    bool init() override;

protected:
    Castle() = default;

private:
    CastleState state_ = CastleState::Standing;
};

}  // namespace fortara
