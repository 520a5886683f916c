// A downloaded profile picture put into a laid-out avatar sprite: the sprite shows the picture
// and is scaled on each axis so that it keeps the size the layout gave it.
#pragma once

namespace engine {
class Sprite;
class Texture2D;
}  // namespace engine

namespace fortara {

// False, with the sprite as it was, for a null sprite or texture (a failed download keeps the
// laid-out picture) and for a texture no sprite frame can be made of.
bool showPictureInPlace(engine::Sprite* avatar, engine::Texture2D* texture);

}  // namespace fortara
