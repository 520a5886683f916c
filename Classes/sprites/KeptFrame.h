// A sprite frame looked up by name and kept until the sprite-frame cache changes (the frames it
// holds stay valid while it holds them): the tanks show another track picture on every step,
// and a look-up by name each time cost more than the rest of the picture's change.
#pragma once

#include <cstdint>
#include <string>

#include "engine/scene/SpriteFrameCache.h"

namespace fortara {

class KeptFrame {
public:
    // The frame named `name` (always the same name for one kept frame); none, with the cache's
    // error line, when the cache has no such frame.
    engine::SpriteFrame* get(const std::string& name) {
        auto* cache = engine::SpriteFrameCache::getInstance();
        if (!taken_ || generation_ != cache->getGeneration()) {
            frame_ = cache->getSpriteFrameByName(name);
            taken_ = true;
            generation_ = cache->getGeneration();
        }
        return frame_;
    }

private:
    bool taken_ = false;
    std::uint64_t generation_ = 0;
    engine::SpriteFrame* frame_ = nullptr;
};

}  // namespace fortara
