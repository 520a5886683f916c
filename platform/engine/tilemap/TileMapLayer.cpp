/*
 * Checks and copies one parsed tile layer, then draws its cells as a single batch of textured
 * quads. The gids are the source of truth: setTileGID and removeTileAt write them, count the
 * change and mark the quads stale, and draw rebuilds the quads, then their colours, only when the
 * matching flag is set. getTileAt moves a cell out of the batch into a child sprite, and
 * onChildrenChanged gives it back once that sprite has left the layer. initWithLayer must succeed
 * before anything else is used, because the cell lookups rely on the gids matching the layer size.
 */
#include "engine/tilemap/TileMapLayer.h"

#include <cmath>
#include <utility>

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramState.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Sprite.h"

namespace engine {

TileMapLayer::TileMapLayer() = default;
TileMapLayer::~TileMapLayer() = default;

// Until init has succeeded the node is not autoreleased, so a failed one is deleted directly.
TileMapLayer* TileMapLayer::create(const TileSetInfo* tileset, const TileLayerInfo& layer, const Size& mapTileSize) {
    auto* node = new TileMapLayer();
    if (!node->initWithLayer(tileset, layer, mapTileSize)) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

// Each check that can fail comes before the first member is written. A null tile set skips the
// picture checks: the layer still stores its gids and answers queries, but hasPicture refuses
// every gid, so nothing is drawn.
bool TileMapLayer::initWithLayer(const TileSetInfo* tileset, const TileLayerInfo& layer, const Size& mapTileSize) {
    const std::size_t cells = static_cast<std::size_t>(layer.layerSize.width) *
                              static_cast<std::size_t>(layer.layerSize.height);
    // The gid count must equal width times height, since later reads bound a cell by the layer
    // size alone and then index the vector with no further check.
    if (layer.layerSize.width < 1.f || layer.layerSize.height < 1.f || layer.gids.size() != cells ||
        mapTileSize.width <= 0.f || mapTileSize.height <= 0.f) {
        logError("tile layer '%s': %zu gids for %gx%g cells of %gx%g pixels", layer.name.c_str(), layer.gids.size(),
                 layer.layerSize.width, layer.layerSize.height, mapTileSize.width, mapTileSize.height);
        return false;
    }
    if (tileset) {
        if (tileset->imageSource.empty()) {
            logError("tile layer '%s': tile set '%s' has no picture", layer.name.c_str(), tileset->name.c_str());
            return false;
        }
        if (tileset->tileSize.width <= 0.f || tileset->tileSize.height <= 0.f) {
            logError("tile layer '%s': tile set '%s' has no tile size", layer.name.c_str(), tileset->name.c_str());
            return false;
        }
        Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(tileset->imageSource);
        if (!texture) {
            logError("tile layer '%s': tile set picture '%s' cannot be read", layer.name.c_str(),
                     tileset->imageSource.c_str());
            return false;
        }
        texture_ = texture;
        // Copied, so the caller's tile set may change or go away afterwards.
        tileset_ = *tileset;
        hasTileset_ = true;
        const bool premultiplied = texture->hasPremultipliedAlpha();
        blend_ = premultiplied ? BlendFunc::ALPHA_PREMULTIPLIED : BlendFunc::ALPHA_NON_PREMULTIPLIED;
    }
    layerName_ = layer.name;
    layerSize_ = layer.layerSize;
    mapTileSize_ = mapTileSize;
    properties_ = layer.properties;
    gids_ = layer.gids;
    ++tilesVersion_;
    ++anyTilesVersion_;
    // The setup itself counts as a change, but not one that can be replayed. On a new layer the
    // version goes from 0 to 1, so a reader starting from 0 is told false by forEachChangeSince
    // and has to scan every cell.
    journalFrom_ = tilesVersion_;
    setName(layer.name);
    setVisible(layer.visible);
    setOpacity(layer.opacity);
    const float scale = Director::getInstance()->getContentScaleFactor();
    // Pixels divided by the content scale give points: 20 cells of 32 pixels at scale 2 make 320
    // points.
    setContentSize(Size(layerSize_.width * mapTileSize_.width / scale, layerSize_.height * mapTileSize_.height / scale));
    // The editor's offsets count y down; the map's points count it up.
    setPosition(layer.offset.x / scale, -layer.offset.y / scale);
    quadsDirty_ = true;
    return true;
}

Value TileMapLayer::getProperty(const std::string& name) const {
    auto it = properties_.find(name);
    return it == properties_.end() ? Value() : it->second;
}

// tiles

bool TileMapLayer::cellIndex(const Vec2& cell, const char* caller, std::size_t& index) const {
    // Written so that a NaN fails too.
    if (!(cell.x >= 0.f && cell.x < layerSize_.width && cell.y >= 0.f && cell.y < layerSize_.height)) {
        if (caller) {
            logError("TileMapLayer::%s: cell (%g, %g) is outside layer '%s' of %gx%g", caller, cell.x, cell.y,
                     layerName_.c_str(), layerSize_.width, layerSize_.height);
        }
        return false;
    }
    const auto column = static_cast<std::size_t>(cell.x);
    const auto row = static_cast<std::size_t>(cell.y);
    // Fractions are dropped before indexing: in a layer 20 cells wide, cell (3.7, 2) is column 3,
    // row 2, index 43.
    index = row * static_cast<std::size_t>(layerSize_.width) + column;
    return true;
}

// Must run once for each gid written, as forEachChangeSince finds a change by its version. The
// slots form a ring: with 64 of them, version 65 lands in slot 1 and overwrites version 1. Writing
// the gid a cell already holds counts as a change too.
void TileMapLayer::noteChange(std::size_t index) {
    ++tilesVersion_;
    ++anyTilesVersion_;
    changedCells_[tilesVersion_ % kRememberedChanges] = index;
}

// Reached when the inline bounds test in getTileGIDWithFlagsAt fails. The test is repeated in
// cellIndex, which writes the log line.
std::uint32_t TileMapLayer::refuseGIDAt(const Vec2& cell) const {
    std::size_t index = 0;
    return cellIndex(cell, "getTileGIDAt", index) ? gids_[index] : 0u;
}

void TileMapLayer::setTileGID(std::uint32_t gid, const Vec2& cell) {
    std::size_t index = 0;
    if (!cellIndex(cell, "setTileGID", index)) {
        return;
    }
    // A gid made of flip bits alone, such as 0x80000000, also clears the cell. removeTileAt notes
    // the change itself, so returning here keeps it from being counted twice.
    if ((gid & ~kTileFlagsMask) == 0) {
        removeTileAt(cell);
        return;
    }
    gids_[index] = gid;
    noteChange(index);
    auto it = tileSprites_.find(index);
    if (it != tileSprites_.end()) {
        setupTileSprite(it->second.get(), index, gid);
    }
    quadsDirty_ = true;
}

void TileMapLayer::removeTileAt(const Vec2& cell) {
    std::size_t index = 0;
    if (!cellIndex(cell, "removeTileAt", index)) {
        return;
    }
    gids_[index] = 0;
    noteChange(index);
    auto it = tileSprites_.find(index);
    if (it != tileSprites_.end()) {
        // The local reference keeps the sprite alive through removeChild. The map entry goes
        // first, so onChildrenChanged finds nothing left to erase for this cell.
        RefPtr<Sprite> sprite = std::move(it->second);
        tileSprites_.erase(it);
        removeChild(sprite.get(), true);
    }
    quadsDirty_ = true;
}

Sprite* TileMapLayer::getTileAt(const Vec2& cell) {
    std::size_t index = 0;
    if (!cellIndex(cell, "getTileAt", index)) {
        return nullptr;
    }
    auto it = tileSprites_.find(index);
    if (it != tileSprites_.end()) {
        return it->second.get();
    }
    const std::uint32_t gid = gids_[index];
    if ((gid & ~kTileFlagsMask) == 0 || !hasPicture(gid)) {
        return nullptr;
    }
    // The one-by-one rectangle is a placeholder that setupTileSprite replaces with the tile's own.
    Sprite* sprite = Sprite::createWithTexture(texture_.get(), Rect(0, 0, 1, 1));
    if (!sprite) {
        return nullptr;
    }
    setupTileSprite(sprite, index, gid);
    sprite->setOpacity(getOpacity());
    tileSprites_.emplace(index, sprite);
    // Cell order, as the batch draws them.
    addChild(sprite, static_cast<int>(index));
    // The cell's quad is still in the batch, and without a rebuild the tile would be drawn twice.
    quadsDirty_ = true;
    return sprite;
}

Vec2 TileMapLayer::getPositionAt(const Vec2& cell) const {
    const float scale = Director::getInstance()->getContentScaleFactor();
    const float column = std::floor(cell.x);
    const float row = std::floor(cell.y);
    // Rows count from the top while y counts up, hence the reversal: with 10 rows of 32 pixel
    // tiles at scale 2, row 0 sits at y = 9 x 32 / 2 = 144 and row 9 at 0. Cells are not checked
    // against the layer.
    return Vec2(column * mapTileSize_.width / scale, (layerSize_.height - 1.f - row) * mapTileSize_.height / scale);
}

// Has to pass before pixelRectFor is called for a gid, because that method reads the texture
// without a null check.
bool TileMapLayer::hasPicture(std::uint32_t gid) const {
    if (!hasTileset_ || !texture_) {
        return false;
    }
    const std::uint32_t number = gid & ~kTileFlagsMask;
    if (number < tileset_.firstGid) {
        return false;
    }
    // Tiles wholly inside the picture only: a gid past its end shows nothing.
    const Rect rect = pixelRectFor(gid);
    return rect.getMaxX() <= static_cast<float>(texture_->getPixelsWide()) &&
           rect.getMaxY() <= static_cast<float>(texture_->getPixelsHigh());
}

Rect TileMapLayer::pixelRectFor(std::uint32_t gid) const {
    return tileset_.getRectForGID(gid, static_cast<float>(texture_->getPixelsWide()));
}

void TileMapLayer::setupTileSprite(Sprite* sprite, std::size_t index, std::uint32_t gid) const {
    const float scale = Director::getInstance()->getContentScaleFactor();
    const Rect pixels = pixelRectFor(gid);
    sprite->setTextureRect(Rect(pixels.origin.x / scale, pixels.origin.y / scale, pixels.size.width / scale,
                                pixels.size.height / scale));
    const auto width = static_cast<std::size_t>(layerSize_.width);
    const Vec2 corner = getPositionAt(Vec2(static_cast<float>(index % width), static_cast<float>(index / width)));
    const bool horizontal = (gid & kTileFlippedHorizontally) != 0;
    const bool vertical = (gid & kTileFlippedVertically) != 0;
    if (gid & kTileFlippedDiagonally) {
        // A diagonal flip is a mirror across the picture's falling diagonal: the picture
        // mirrored top to bottom, then turned a quarter clockwise. Turned, the node's y axis
        // points right, so a horizontal flip mirrors the picture top to bottom as well.
        sprite->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
        sprite->setPosition(corner + Vec2(pixels.size.width / scale / 2.f, pixels.size.height / scale / 2.f));
        sprite->setRotation(90.f);
        sprite->setFlippedX(vertical);
        sprite->setFlippedY(!horizontal);
    } else {
        sprite->setAnchorPoint(Vec2::ZERO);
        sprite->setPosition(corner);
        // Reset explicitly, since setTileGID reuses the sprite and its previous gid may have been
        // a diagonal one.
        sprite->setRotation(0.f);
        sprite->setFlippedX(horizontal);
        sprite->setFlippedY(vertical);
    }
}

void TileMapLayer::onChildrenChanged() {
    // A tile sprite taken away by anyone but this layer gives its cell back to the batch.
    for (auto it = tileSprites_.begin(); it != tileSprites_.end();) {
        if (it->second->getParent() != this) {
            // Erasing yields the next iterator, so only the other branch advances.
            it = tileSprites_.erase(it);
            quadsDirty_ = true;
        } else {
            ++it;
        }
    }
}

// drawing

void TileMapLayer::rebuildQuads() {
    quads_.clear();
    quadsDirty_ = false;
    // New quads carry no colour yet, so recolourQuads has to follow before they are drawn.
    coloursDirty_ = true;
    if (!texture_ || texture_->getPixelsWide() <= 0 || texture_->getPixelsHigh() <= 0) {
        return;
    }
    const float scale = Director::getInstance()->getContentScaleFactor();
    const float textureWidth = static_cast<float>(texture_->getPixelsWide());
    const float textureHeight = static_cast<float>(texture_->getPixelsHigh());
    const auto width = static_cast<std::size_t>(layerSize_.width);
    for (std::size_t index = 0; index < gids_.size(); ++index) {
        const std::uint32_t gid = gids_[index];
        // Cells shown as sprites are left out here, so quads_ can be shorter than gids_ and a
        // quad's position is not its cell index.
        if ((gid & ~kTileFlagsMask) == 0 || tileSprites_.count(index) != 0 || !hasPicture(gid)) {
            continue;
        }
        const Rect pixels = pixelRectFor(gid);
        const Vec2 corner = getPositionAt(Vec2(static_cast<float>(index % width), static_cast<float>(index / width)));
        V3F_C4B_T2F_Quad quad;
        const float x1 = corner.x;
        const float y1 = corner.y;
        const float x2 = x1 + pixels.size.width / scale;
        const float y2 = y1 + pixels.size.height / scale;
        quad.bl.x = x1;
        quad.bl.y = y1;
        quad.br.x = x2;
        quad.br.y = y1;
        quad.tl.x = x1;
        quad.tl.y = y2;
        quad.tr.x = x2;
        quad.tr.y = y2;
        // Each corner samples the picture where the flips put it: corners in picture terms
        // (0 left or top, 1 right or bottom), vertical flip undone first, diagonal last.
        const float left = pixels.origin.x / textureWidth;
        const float right = pixels.getMaxX() / textureWidth;
        const float top = pixels.origin.y / textureHeight;
        const float bottom = pixels.getMaxY() / textureHeight;
        auto sample = [&](V3F_C4B_T2F& vertex, float px, float py) {
            if (gid & kTileFlippedVertically) {
                py = 1.f - py;
            }
            if (gid & kTileFlippedHorizontally) {
                px = 1.f - px;
            }
            if (gid & kTileFlippedDiagonally) {
                std::swap(px, py);
            }
            vertex.u = left + px * (right - left);
            vertex.v = top + py * (bottom - top);
        };
        // With the horizontal and diagonal bits set, the top right corner (1, 0) becomes (0, 0)
        // and shows the picture's top left: a quarter turn clockwise. setupTileSprite gives the
        // same result with a 90 degree rotation and no flips, so the two must be changed together.
        sample(quad.tl, 0.f, 0.f);
        sample(quad.tr, 1.f, 0.f);
        sample(quad.bl, 0.f, 1.f);
        sample(quad.br, 1.f, 1.f);
        quads_.push_back(quad);
    }
}

void TileMapLayer::recolourQuads() {
    coloursDirty_ = false;
    const Color3B& c = getDisplayedColor();
    const std::uint8_t a = getDisplayedOpacity();
    Color4B colour(c, a);
    if (blend_ == BlendFunc::ALPHA_PREMULTIPLIED) {
        // Premultiplied blending expects colour already scaled by alpha: 200 at alpha 128 becomes
        // 200 x 128 / 255 = 100. The product is computed as int, so it does not overflow a byte.
        colour.r = static_cast<std::uint8_t>(c.r * a / 255);
        colour.g = static_cast<std::uint8_t>(c.g * a / 255);
        colour.b = static_cast<std::uint8_t>(c.b * a / 255);
    }
    for (V3F_C4B_T2F_Quad& quad : quads_) {
        quad.bl.color = quad.br.color = quad.tl.color = quad.tr.color = colour;
    }
}

std::size_t TileMapLayer::getBatchQuadCount() {
    if (quadsDirty_) {
        rebuildQuads();
    }
    return quads_.size();
}

// Only marks the colours stale, so several changes before a draw cost one pass over the quads.
void TileMapLayer::updateDisplayedOpacity(std::uint8_t parentOpacity) {
    Node::updateDisplayedOpacity(parentOpacity);
    coloursDirty_ = true;
}

void TileMapLayer::updateDisplayedColor(const Color3B& parentColor) {
    Node::updateDisplayedColor(parentColor);
    coloursDirty_ = true;
}

void TileMapLayer::draw(Renderer* renderer, const Mat4& transform, std::uint32_t) {
    // Rebuilding comes first because it marks the colours stale for the next step.
    if (quadsDirty_) {
        rebuildQuads();
    }
    if (coloursDirty_) {
        recolourQuads();
    }
    if (quads_.empty() || !texture_) {
        return;
    }
    // The default program is chosen on the first draw that has quads, and one set beforehand is
    // kept.
    if (!getGLProgramState()) {
        setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR));
        if (!getGLProgramState()) {
            return;
        }
    }
    // The command is handed the address of the quads and the renderer that of the command. Both
    // are members rather than locals, so they outlive this call.
    command_.init(getGlobalZOrder(), texture_.get(), getGLProgramState(), blend_, quads_.data(), quads_.size(),
                  transform);
    renderer->addCommand(&command_);
}

}  // namespace engine
