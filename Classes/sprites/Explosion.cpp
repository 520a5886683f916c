#include "sprites/Explosion.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "engine/actions/Animate.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Animation.h"
#include "engine/scene/SpriteFrameCache.h"
#include "qv/core/Logger.h"
#include "sprites/KeptFrame.h"

namespace fortara {

namespace {

// The frames' names, made once: every bullet that meets something explodes, many a step.
const std::string& frameName(int number) {
    static const auto* names = [] {
        auto* made = new std::vector<std::string>();
        for (int n = 0; n <= std::max(Explosion::kSmallFrameCount, Explosion::kLargeFrameCount); ++n) {
            made->push_back("explosion-" + std::to_string(n) + ".png");
        }
        return made;
    }();
    return (*names)[static_cast<std::size_t>(number)];
}

// The animation over exactly these frames at this delay, made once and shared: every bullet
// that meets something explodes, many a step. The cached animation holds its frames, so a
// frame that leaves the sprite-frame cache and a new one at the same address cannot be taken
// for each other. Never freed, like the engine's own caches.
engine::Animation* sharedAnimation(const std::vector<engine::SpriteFrame*>& frames, float delay) {
    struct Made {
        std::vector<engine::SpriteFrame*> frames;
        float delay;
        engine::RefPtr<engine::Animation> animation;
    };
    static auto* made = new std::vector<Made>();
    for (const Made& entry : *made) {
        if (entry.delay == delay && entry.frames == frames) {
            return entry.animation.get();
        }
    }
    engine::Animation* animation = engine::Animation::createWithSpriteFrames(frames, delay);
    // A few types and intervals at most; a run that keeps making new ones starts over.
    constexpr std::size_t kMostShared = 16;
    if (made->size() >= kMostShared) {
        made->clear();
    }
    made->push_back(Made{frames, delay, engine::RefPtr<engine::Animation>(animation)});
    return animation;
}

// Explosions that were recycled, out of the tree and held by nothing else. Never freed, like
// the engine's own caches.
std::vector<engine::RefPtr<Explosion>>& keptExplosions() {
    static auto* kept = new std::vector<engine::RefPtr<Explosion>>();
    return *kept;
}

// A full field has a few dozen bullets, each exploding for a while; more kept would only hold
// memory.
constexpr std::size_t kMostKept = 160;

}  // namespace

Explosion* Explosion::create(const engine::Vec2& position, ExplosionType type, float intervalSeconds,
                             float scale) {
    // Every bullet that meets something makes one, many a step.
    static auto* first = new KeptFrame();
    engine::SpriteFrame* frame = first->get(frameName(1));
    if (frame == nullptr) {
        qv::core::Logger::getSystemLogger().error("Explosion::create: no picture %s", frameName(1).c_str());
        return nullptr;
    }
    std::vector<engine::RefPtr<Explosion>>& kept = keptExplosions();
    if (!kept.empty()) {
        Explosion* explosion = kept.back().get();
        explosion->retain();
        kept.pop_back();
        explosion->reset(frame, position, type, intervalSeconds, scale);
        explosion->autorelease();
        return explosion;
    }
    auto* explosion = new Explosion();
    if (!explosion->initWithSpriteFrame(frame)) {
        qv::core::Logger::getSystemLogger().error("Explosion::create: no picture %s", frameName(1).c_str());
        delete explosion;
        return nullptr;
    }
    explosion->reset(frame, position, type, intervalSeconds, scale);
    explosion->autorelease();
    return explosion;
}

void Explosion::reset(engine::SpriteFrame* first, const engine::Vec2& position, ExplosionType type,
                      float intervalSeconds, float scale) {
    // Its own animation is all that changed it since it was made.
    setSpriteFrame(first);
    setPosition(position);
    interval_ = intervalSeconds;
    exploded_ = false;
    type_ = type;
    callback_ = nullptr;
    setScale(scale);
}

bool Explosion::keepable() const {
    return getParent() == nullptr && getChildrenCount() == 0 && getProtectedChildren().empty() && !isRunning() &&
           keptExplosions().size() < kMostKept;
}

void Explosion::keep(engine::RefPtr<Explosion> explosion) {
    explosion->callback_ = nullptr;  // whatever it holds is let go now
    keptExplosions().push_back(std::move(explosion));
}

void Explosion::recycle(Explosion* explosion) {
    if (explosion == nullptr) {
        return;
    }
    engine::RefPtr<Explosion> held(explosion);
    explosion->removeFromParent();
    // Held here only, so the other reference was its parent's and it was cleaned up as it left:
    // kept now. Otherwise its last release keeps it.
    if (explosion->getReferenceCount() == 1 && explosion->keepable()) {
        keep(std::move(held));
    }
}

void Explosion::onLastRelease() {
    // No reference is left, so nothing reads it any more; one that still holds a part of a
    // tree or the scene is freed with it.
    if (!keepable()) {
        engine::Sprite::onLastRelease();
        return;
    }
    revive();
    engine::RefPtr<Explosion> held(this);
    release();
    // Its actions and timers go as they would with it: it may have left with none of them
    // dropped, or be freed with a node that never left.
    cleanup();
    keep(std::move(held));
}

namespace {

// The frames of a kind as the sprite-frame cache has them now, looked up again only when the
// cache has changed since (its frames stay valid while it holds them).
const std::vector<engine::SpriteFrame*>& framesOf(ExplosionType type, int count) {
    struct Found {
        bool taken = false;
        std::uint64_t generation = 0;
        std::vector<engine::SpriteFrame*> frames;
    };
    static auto* found = new std::array<Found, 2>();
    Found& entry = (*found)[type == ExplosionType::Small ? 0 : 1];
    auto* cache = engine::SpriteFrameCache::getInstance();
    if (!entry.taken || entry.generation != cache->getGeneration()) {
        entry.frames.clear();
        for (int number = 1; number <= count; ++number) {
            if (engine::SpriteFrame* frame = cache->getSpriteFrameByName(frameName(number))) {
                entry.frames.push_back(frame);
            }
        }
        entry.taken = true;
        entry.generation = cache->getGeneration();
    }
    return entry.frames;
}

}  // namespace

void Explosion::explode(bool removeWhenDone) {
    const int count = getFrameCount();
    const std::vector<engine::SpriteFrame*>& frames = framesOf(type_, count);
    // Each frame keeps its share of the interval even when the sheet lacks some.
    const float delay = interval_ / static_cast<float>(count);
    if (frames.empty()) {
        qv::core::Logger::getSystemLogger().error("Explosion::explode: no explosion frames");
        playedAnimation_ = nullptr;
        played_ = nullptr;
        runAction(engine::Sequence::create(
            engine::DelayTime::create(interval_),
            engine::CallFunc::create([this, removeWhenDone] { finish(removeWhenDone); })));
        return;
    }
    engine::Animation* animation = sharedAnimation(frames, delay);
    // The last one again when it has ended (a stopped action has no target) and plays the same.
    if (!played_ || played_->getTarget() != nullptr || playedAnimation_ != animation ||
        playedRemoves_ != removeWhenDone) {
        played_ = engine::Sequence::create(engine::Animate::create(animation), engine::CallFunc::create([this, removeWhenDone] {
                                               finish(removeWhenDone);
                                           }));
        playedAnimation_ = animation;
        playedRemoves_ = removeWhenDone;
    }
    runAction(played_.get());
}

void Explosion::finish(bool removeWhenDone) {
    if (!removeWhenDone) {
        exploded_ = true;
        return;
    }
    // Leaving the parent can drop the last reference, and the callback is ours: both are kept
    // for the call.
    engine::RefPtr<Explosion> self(this);
    std::function<void()> callback = callback_;
    removeFromParent();
    if (!callback) {
        return;
    }
    try {
        callback();
    } catch (const std::exception& e) {
        qv::core::Logger::getSystemLogger().error("Explosion: the callback failed: %s", e.what());
    } catch (...) {
        qv::core::Logger::getSystemLogger().error("Explosion: the callback failed");
    }
}

}  // namespace fortara
