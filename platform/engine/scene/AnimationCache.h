// Animations by name, added one by one or from ".plist" animation files (a table
// "animations" of name to {delay, frames} in format 1, or to {delayPerUnit, loops,
// restoreOriginalFrame, frames of {spriteframe, delayUnits}} in format 2; frame names come
// from the sprite-frame cache).
#pragma once

#include <string>
#include <unordered_map>

#include "engine/base/RefPtr.h"
#include "engine/scene/Animation.h"

namespace engine {

class AnimationCache {
public:
    static AnimationCache* getInstance();

    void addAnimation(Animation* animation, const std::string& name);
    // The animation, or none with an error line naming it.
    Animation* getAnimation(const std::string& name) const;
    void removeAnimation(const std::string& name);
    void removeAllAnimations();
    // False (with an error line) when the file cannot be read or holds no animations.
    bool addAnimationsWithFile(const std::string& plist);
    bool addAnimationsWithDictionary(const ValueMap& dictionary);

private:
    AnimationCache() = default;
    std::unordered_map<std::string, RefPtr<Animation>> animations_;
};

}  // namespace engine
