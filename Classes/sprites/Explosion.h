// The explosion animation shown by bullets, the base and the bosses: the frames of its kind
// played once over its interval, then either kept on the last frame or removed.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/actions/Action.h"
#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Animation.h"
#include "engine/scene/Sprite.h"

namespace fortara {

// Stored as its number; any value other than Small plays the large animation.
enum class ExplosionType : std::int32_t {
    Small = 0,
    Large = 1,
};

class Explosion final : public engine::Sprite {
public:
    // Frames of each kind, "explosion-1.png" onwards.
    static constexpr int kSmallFrameCount = 7;
    static constexpr int kLargeFrameCount = 9;

    // Shows "explosion-1.png" at `position`, scaled; none when the picture is missing.
    // `intervalSeconds` is the length of the whole animation.
    static Explosion* create(const engine::Vec2& position, ExplosionType type, float intervalSeconds,
                             float scale);

    // Plays the animation once. Removing: leaves its parent, then runs the callback.
    // Staying: keeps the last frame and reports getExploded().
    void explode(bool removeWhenDone);
    // Run after a removing explosion has left its parent; may be empty.
    void setCallback(std::function<void()> callback) { callback_ = std::move(callback); }
    // Takes the explosion out of its parent. Nothing for null.
    // An explosion that nothing holds any more, taken out like this or freed with the node that
    // showed it, is kept (a field's worth at most) and made again by a later create: every
    // bullet that meets something explodes, many a step.
    static void recycle(Explosion* explosion);

    float getInterval() const { return interval_; }
    bool getExploded() const { return exploded_; }
    ExplosionType getType() const { return type_; }
    int getFrameCount() const { return type_ == ExplosionType::Small ? kSmallFrameCount : kLargeFrameCount; }

    virtual void setupSprite() {}

protected:
    Explosion() = default;

    // Kept for a later create when it is bare (no parent, no children, out of the scene).
    void onLastRelease() override;

private:
    // Bare (out of any tree and the scene) with room left among the kept ones.
    bool keepable() const;
    static void keep(engine::RefPtr<Explosion> explosion);
    void finish(bool removeWhenDone);
    // Made afresh as create makes one.
    void reset(engine::SpriteFrame* first, const engine::Vec2& position, ExplosionType type, float intervalSeconds,
               float scale);

    // What the last explode ran, kept to run again when it is over and the explosion plays the
    // same animation to the same end.
    engine::RefPtr<engine::Action> played_;
    const engine::Animation* playedAnimation_ = nullptr;
    bool playedRemoves_ = false;
    float interval_ = 0.f;
    bool exploded_ = false;
    ExplosionType type_ = ExplosionType::Small;
    std::function<void()> callback_;
};

}  // namespace fortara
