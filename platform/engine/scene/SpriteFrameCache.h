// Sprite frames by name, fed by ".plist" atlases (the common formats 0 to 3: frame rectangle,
// offset, rotated flag and source size, in pixels) or added one by one.
#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>

#include "engine/base/RefPtr.h"
#include "engine/base/Value.h"
#include "engine/scene/SpriteFrame.h"

namespace engine {

class Texture2D;

class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();

    // Adds the frames of the atlas. The texture is the one named in the atlas (relative to the
    // atlas's folder), else the atlas's name with ".png". False (with an error line) when the
    // atlas or its texture cannot be read; frames already known keep their first definition.
    bool addSpriteFramesWithFile(const std::string& plist);
    bool addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile);
    bool addSpriteFramesWithFile(const std::string& plist, Texture2D* texture);
    // Adds the frames of an atlas already read; false when it holds no frames table.
    bool addSpriteFramesWithDictionary(const ValueMap& atlas, Texture2D* texture);
    bool isSpriteFramesWithFileLoaded(const std::string& plist) const;

    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    // The frame, or none with an error line naming it.
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    // The frame or none, silently.
    SpriteFrame* findSpriteFrame(const std::string& name) const;
    // The name of a cached frame on this texture at this rectangle, "" when none: for reports
    // of what a sprite shows.
    std::string findSpriteFrameName(const Texture2D* texture, const Rect& rect) const;

    void removeSpriteFrameByName(const std::string& name);
    void removeSpriteFramesFromFile(const std::string& plist);
    void removeSpriteFrames();
    // Drops frames only the cache holds.
    void removeUnusedSpriteFrames();
    std::size_t getSpriteFrameCount() const { return frames_.size(); }

private:
    SpriteFrameCache() = default;
    bool addFrames(const ValueMap& atlas, Texture2D* texture, const std::string& plistKey);

    std::unordered_map<std::string, RefPtr<SpriteFrame>> frames_;
    std::unordered_map<std::string, std::string> aliases_;
    // Atlas (full path) to the frame names it added.
    std::unordered_map<std::string, std::unordered_set<std::string>> framesOfFile_;
};

}  // namespace engine
