// A downloaded profile picture put into a laid-out avatar sprite: the sprite shows the picture
// and is scaled on each axis so that it keeps the size the layout gave it.
#pragma once

#include <functional>
#include <memory>

namespace engine {
class Sprite;
class Texture2D;
}  // namespace engine

namespace fortara {

// False, with the sprite as it was, for a null sprite or texture (a failed download keeps the
// laid-out picture) and for a texture no sprite frame can be made of.
bool showPictureInPlace(engine::Sprite* avatar, engine::Texture2D* texture);

// The downloader's callback for a holder's avatar: the picture goes into the sprite `avatar`
// gives, unless the holder's token `alive` has gone (and the holder with it). Nothing thrown
// leaves it; `holder` names the holder in the error line.
std::function<void(engine::Texture2D*)> avatarPictureCallback(std::weak_ptr<void> alive,
                                                              std::function<engine::Sprite*()> avatar,
                                                              const char* holder);

}  // namespace fortara
