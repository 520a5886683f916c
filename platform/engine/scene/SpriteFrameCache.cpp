/*
 * Reads sprite-sheet atlases and keeps their frames by name. The loading functions settle on a
 * texture and pass the parsed atlas to addFrames, which understands formats 0 to 3 and fills three
 * tables: frames by name, aliases to names, and the names that came from each atlas. That last
 * table, keyed by the resolved path, stops a file from being loaded twice and tells
 * removeSpriteFramesFromFile what to drop. Lookups try the frame name first and then an alias.
 */
#include "engine/scene/SpriteFrameCache.h"

#include <cstdlib>
#include <vector>

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace engine {

namespace {
// Every number in a text such as "{{1,2},{3,4}}".
std::vector<float> numbersIn(const std::string& text) {
    std::vector<float> numbers;
    const char* p = text.c_str();
    while (*p) {
        if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '+' || *p == '.') {
            char* end = nullptr;
            const float value = std::strtof(p, &end);
            // A lone sign or dot is not a number and strtof does not advance, so step over it by
            // hand or the loop would not end.
            if (end == p) {
                ++p;
                continue;
            }
            numbers.push_back(value);
            p = end;
        } else {
            ++p;
        }
    }
    return numbers;
}

// Needs exactly four numbers, read as x, y, width and height; otherwise `out` is left untouched.
bool rectFrom(const Value& value, Rect& out) {
    const std::vector<float> n = numbersIn(value.asString());
    if (n.size() != 4) {
        return false;
    }
    out = Rect(n[0], n[1], n[2], n[3]);
    return true;
}

bool pairFrom(const Value& value, float& a, float& b) {
    const std::vector<float> n = numbersIn(value.asString());
    if (n.size() != 2) {
        return false;
    }
    a = n[0];
    b = n[1];
    return true;
}

// Yields a reference, to Value::Null when the key is missing, so the map must outlive the result.
const Value& entry(const ValueMap& map, const char* key) {
    auto it = map.find(key);
    return it == map.end() ? Value::Null : it->second;
}

// Keeps the final slash so that a file name can be appended: "ui/menu.plist" gives "ui/", and a
// bare name gives an empty folder.
std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// A dot before the last slash belongs to a folder: "ui.v2/menu" stays whole, while "ui/menu.plist"
// becomes "ui/menu".
std::string withoutExtension(const std::string& path) {
    const auto slash = path.find_last_of('/');
    const auto dot = path.find_last_of('.');
    return dot == std::string::npos || (slash != std::string::npos && dot < slash) ? path : path.substr(0, dot);
}
}  // namespace

SpriteFrameCache* SpriteFrameCache::getInstance() {
    static auto* cache = new SpriteFrameCache();
    return cache;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    const std::string full = FileUtils::getInstance()->fullPathForFilename(plist);
    if (full.empty()) {
        logError("SpriteFrameCache: atlas '%s' not found", plist.c_str());
        return false;
    }
    // Checked by resolved path, so two spellings of one file count as the same atlas; this also
    // spares parsing and the texture lookup.
    if (framesOfFile_.count(full)) {
        return true;
    }
    const ValueMap atlas = FileUtils::getInstance()->getValueMapFromFile(full);
    std::string textureFile;
    const ValueMap& metadata = entry(atlas, "metadata").asValueMap();
    const Value& named = entry(metadata, "textureFileName");
    // The texture named by the atlas is looked for beside the atlas file; without a name,
    // "ui/menu.plist" falls back to "ui/menu.png".
    if (!named.asString().empty()) {
        textureFile = folderOf(full) + named.asString();
    } else {
        textureFile = withoutExtension(full) + ".png";
    }
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(textureFile);
    if (!texture) {
        logError("SpriteFrameCache: no texture '%s' for atlas '%s'", textureFile.c_str(), plist.c_str());
        return false;
    }
    return addFrames(atlas, texture, full);
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile) {
    // The texture is fetched before the overload below checks whether the atlas is already loaded,
    // so a missing texture fails the call even then.
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(textureFile);
    if (!texture) {
        logError("SpriteFrameCache: no texture '%s' for atlas '%s'", textureFile.c_str(), plist.c_str());
        return false;
    }
    return addSpriteFramesWithFile(plist, texture);
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, Texture2D* texture) {
    const std::string full = FileUtils::getInstance()->fullPathForFilename(plist);
    if (full.empty()) {
        logError("SpriteFrameCache: atlas '%s' not found", plist.c_str());
        return false;
    }
    if (framesOfFile_.count(full)) {
        return true;
    }
    if (!texture) {
        logError("SpriteFrameCache: no texture for atlas '%s'", plist.c_str());
        return false;
    }
    return addFrames(FileUtils::getInstance()->getValueMapFromFile(full), texture, full);
}

// There is no path to check for an earlier load; addFrames skips the names that are already known.
bool SpriteFrameCache::addSpriteFramesWithDictionary(const ValueMap& atlas, Texture2D* texture) {
    return addFrames(atlas, texture, "");
}

// Returns false before touching the tables when the atlas has no frame map, no texture or an
// unknown format. Past those checks it returns true, even if some frames were malformed and
// skipped.
bool SpriteFrameCache::addFrames(const ValueMap& atlas, Texture2D* texture, const std::string& plistKey) {
    const Value& framesValue = entry(atlas, "frames");
    if (framesValue.getType() != Value::Type::MAP || !texture) {
        logError("SpriteFrameCache: atlas '%s' has no frames", plistKey.c_str());
        return false;
    }
    const int format = entry(entry(atlas, "metadata").asValueMap(), "format").asInt();
    if (format < 0 || format > 3) {
        logError("SpriteFrameCache: atlas '%s' has unknown format %d", plistKey.c_str(), format);
        return false;
    }
    // Creates the entry that marks the atlas as loaded, even if no frame is added below.
    auto& names = framesOfFile_[plistKey];
    for (const auto& [name, value] : framesValue.asValueMap()) {
        // The first frame under a name wins. The skipped name is not added to this atlas's set, so
        // removing this atlas does not take away a frame that another one supplied.
        if (frames_.count(name)) {
            continue;
        }
        const ValueMap& f = value.asValueMap();
        Rect rect;
        Vec2 offset;
        Size source;
        bool rotated = false;
        bool ok = true;
        // Format 0 has a separate number for each measure and no rotation; the original size may
        // be given as negative, hence the abs.
        if (format == 0) {
            rect = Rect(entry(f, "x").asFloat(), entry(f, "y").asFloat(), entry(f, "width").asFloat(),
                        entry(f, "height").asFloat());
            offset = Vec2(entry(f, "offsetX").asFloat(), entry(f, "offsetY").asFloat());
            source = Size(std::abs(entry(f, "originalWidth").asFloat()), std::abs(entry(f, "originalHeight").asFloat()));
        } else if (format == 1 || format == 2) {
            ok = rectFrom(entry(f, "frame"), rect) && pairFrom(entry(f, "offset"), offset.x, offset.y) &&
                 pairFrom(entry(f, "sourceSize"), source.width, source.height);
            // Formats 1 and 2 share their keys, but the rotated flag is read for format 2 alone.
            rotated = format == 2 && entry(f, "rotated").asBool();
        } else {
            float w = 0.f;
            float h = 0.f;
            ok = rectFrom(entry(f, "textureRect"), rect) && pairFrom(entry(f, "spriteOffset"), offset.x, offset.y) &&
                 pairFrom(entry(f, "spriteSourceSize"), source.width, source.height);
            // When spriteSize is readable it replaces the size from textureRect: "{{2,2},{40,60}}"
            // with "{60,40}" gives a 60x40 frame at (2, 2). Otherwise the size from textureRect
            // stays.
            if (ok && pairFrom(entry(f, "spriteSize"), w, h)) {
                rect.size = Size(w, h);
            }
            rotated = entry(f, "textureRotated").asBool();
            for (const Value& alias : entry(f, "aliases").asValueVector()) {
                aliases_[alias.asString()] = name;
            }
        }
        if (!ok || rect.size.width < 0.f || rect.size.height < 0.f) {
            logError("SpriteFrameCache: frame '%s' of atlas '%s' is malformed", name.c_str(), plistKey.c_str());
            continue;
        }
        // Atlas measures are in pixels; the frame converts them to points with the current content
        // scale.
        frames_[name] = SpriteFrame::createWithTextureInPixels(texture, rect, rotated, offset, source);
        names.insert(name);
    }
    return true;
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
    const std::string full = FileUtils::getInstance()->fullPathForFilename(plist);
    return !full.empty() && framesOfFile_.count(full) != 0;
}

// Replaces a frame already stored under the name, unlike loading an atlas, and does not record the
// name as belonging to an atlas.
void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (frame) {
        frames_[name] = frame;
    }
}

// Returns null without logging, which suits a mere check; getSpriteFrameByName adds the error
// line. The cache keeps its own reference to the frame returned.
SpriteFrame* SpriteFrameCache::findSpriteFrame(const std::string& name) const {
    auto it = frames_.find(name);
    if (it == frames_.end()) {
        auto alias = aliases_.find(name);
        if (alias != aliases_.end()) {
            // An alias is followed one step; if the frame it names has been removed, the result is
            // still null.
            it = frames_.find(alias->second);
        }
    }
    return it == frames_.end() ? nullptr : it->second.get();
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    SpriteFrame* frame = findSpriteFrame(name);
    if (!frame) {
        logError("SpriteFrameCache: no sprite frame named '%s'", name.c_str());
    }
    return frame;
}

std::string SpriteFrameCache::findSpriteFrameName(const Texture2D* texture, const Rect& rect) const {
    if (!texture) {
        return {};
    }
    for (const auto& [name, frame] : frames_) {
        // `rect` is in points. It is compared before getTexture because that call may load a file,
        // which is needless for frames of another rectangle.
        if (frame && frame->getRect().equals(rect) && frame->getTexture() == texture) {
            return name;
        }
    }
    return {};
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    frames_.erase(name);
    aliases_.erase(name);
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    const std::string full = FileUtils::getInstance()->fullPathForFilename(plist);
    // If the path no longer resolves, the name as given is tried as the key.
    auto it = framesOfFile_.find(full.empty() ? plist : full);
    if (it == framesOfFile_.end()) {
        return;
    }
    for (const std::string& name : it->second) {
        frames_.erase(name);
    }
    // Dropping the entry lets the same atlas be loaded again later.
    framesOfFile_.erase(it);
}

void SpriteFrameCache::removeSpriteFrames() {
    frames_.clear();
    aliases_.clear();
    framesOfFile_.clear();
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
    for (auto it = frames_.begin(); it != frames_.end();) {
        // A count of 1 means that the cache holds the sole reference, so no one else uses the
        // frame.
        if (it->second->getReferenceCount() == 1) {
            // erase returns the next position; advancing the erased iterator instead would be
            // invalid.
            it = frames_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine
