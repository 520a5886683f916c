// The build's boss sheets in the frame cache: the bosses' sizes, and so their hit boxes, are
// those of their pictures.
#pragma once

#include <cstdint>
#include <string>

#include "engine/render/PackedTexture.h"
#include "engine/scene/SpriteFrameCache.h"
#include "fortara/BuildSettings.h"

namespace fortara::testing {

// False when a sheet cannot be read; `resources` ends with a slash.
inline bool addBossSheets(const std::string& resources) {
    namespace s = fortara::settings;
    const std::uint32_t key[] = {static_cast<std::uint32_t>(s::FORTARA_TEXTURE_KEY_0),
                                 static_cast<std::uint32_t>(s::FORTARA_TEXTURE_KEY_1),
                                 static_cast<std::uint32_t>(s::FORTARA_TEXTURE_KEY_2),
                                 static_cast<std::uint32_t>(s::FORTARA_TEXTURE_KEY_3)};
    for (int part = 0; part < 4; ++part) {
        engine::PackedTexture::setKeyPart(part, key[part]);
    }
    for (const char* sheet : {"boss-sheet", "boss-marine-anim-sheet"}) {
        const std::string path = resources + "iphone/" + sheet;
        if (!engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(path + ".plist",
                                                                              path + ".pvr.ccz")) {
            return false;
        }
    }
    return true;
}

}  // namespace fortara::testing
