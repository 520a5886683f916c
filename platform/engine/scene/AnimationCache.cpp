/*
 * Keeps animations under names and fills the table from property lists. A file is read into a
 * dictionary, which addAnimationsWithDictionary turns into Animation objects by looking up their
 * pictures in the sprite-frame cache, so those sprite frames must be loaded first. The table holds
 * a reference to each animation until its name is removed or replaced.
 */
#include "engine/scene/AnimationCache.h"

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/SpriteFrameCache.h"

namespace engine {

namespace {
// Lookup that never inserts: a missing key gives the shared Value::Null, so calls can be chained.
// The reference is only good while the map lives.
const Value& entry(const ValueMap& map, const char* key) {
    auto it = map.find(key);
    return it == map.end() ? Value::Null : it->second;
}
}  // namespace

AnimationCache* AnimationCache::getInstance() {
    static auto* cache = new AnimationCache();
    return cache;
}

void AnimationCache::addAnimation(Animation* animation, const std::string& name) {
    if (animation) {
        animations_[name] = animation;
    }
}

// The cache keeps its reference; a caller that holds the pointer past a removal of the name needs
// its own.
Animation* AnimationCache::getAnimation(const std::string& name) const {
    auto it = animations_.find(name);
    if (it == animations_.end()) {
        logError("AnimationCache: no animation named '%s'", name.c_str());
        return nullptr;
    }
    return it->second.get();
}

void AnimationCache::removeAnimation(const std::string& name) { animations_.erase(name); }

void AnimationCache::removeAllAnimations() { animations_.clear(); }

bool AnimationCache::addAnimationsWithFile(const std::string& plist) {
    const ValueMap dictionary = FileUtils::getInstance()->getValueMapFromFile(plist);
    if (dictionary.empty()) {
        logError("AnimationCache: cannot read '%s'", plist.c_str());
        return false;
    }
    return addAnimationsWithDictionary(dictionary);
}

bool AnimationCache::addAnimationsWithDictionary(const ValueMap& dictionary) {
    const Value& animations = entry(dictionary, "animations");
    if (animations.getType() != Value::Type::MAP) {
        logError("AnimationCache: no animations table");
        return false;
    }
    const int format = entry(entry(dictionary, "properties").asValueMap(), "format").asInt();
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    for (const auto& [name, value] : animations.asValueMap()) {
        const ValueMap& a = value.asValueMap();
        Animation* animation = Animation::create();
        if (format >= 2) {
            animation->setDelayPerUnit(entry(a, "delayPerUnit").asFloat());
            const Value& loops = entry(a, "loops");
            // A missing loop count means 1; a count written as 0 is kept as 0.
            animation->setLoops(loops.isNull() ? 1u : loops.asUnsignedInt());
            animation->setRestoreOriginalFrame(entry(a, "restoreOriginalFrame").asBool());
            std::vector<AnimationFrame*> list;
            for (const Value& f : entry(a, "frames").asValueVector()) {
                const ValueMap& fm = f.asValueMap();
                SpriteFrame* frame = frames->getSpriteFrameByName(entry(fm, "spriteframe").asString());
                if (frame) {
                    list.push_back(AnimationFrame::create(frame, entry(fm, "delayUnits").asFloat(),
                                                          entry(fm, "notification").asValueMap()));
                }
            }
            animation->setFrames(list);
        } else {
            animation->setDelayPerUnit(entry(a, "delay").asFloat());
            for (const Value& f : entry(a, "frames").asValueVector()) {
                animation->addSpriteFrame(frames->getSpriteFrameByName(f.asString()));
            }
        }
        // Unknown sprite frames were dropped above. An animation left with none is not stored, and
        // one already cached under that name stays.
        if (animation->getFrames().empty()) {
            logError("AnimationCache: animation '%s' has no known frames", name.c_str());
            continue;
        }
        animations_[name] = animation;
    }
    // Reports that the table was found; animations skipped above do not change it.
    return true;
}

}  // namespace engine
