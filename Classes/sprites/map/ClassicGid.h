// One map cell as the tank, bullet and kamikaze code hand it to the level's tile rules: its
// kind, the lower-left corner of its rectangle in map points and its game cell. Owns nothing.
#pragma once

#include "engine/scene/Node.h"
#include "sprites/map/MapCell.h"
#include "sprites/map/TileType.h"

namespace fortara {

class ClassicGid : public engine::Node {
public:
    // Autoreleased; none when the node set-up fails.
    static ClassicGid* create(TileType kind, float x, float y, const GameCell& cell);
    // The same record from the engine thread's pool: one that no holder keeps any more is set
    // up again, else a new one joins the pool. Not autoreleased: the pool keeps it, and the
    // caller holds it counted while in use. The front-tile scans of every tank and bullet make
    // several a step.
    static ClassicGid* reuse(TileType kind, float x, float y, const GameCell& cell);
    bool initWithGid(TileType kind, float x, float y, const GameCell& cell);

    TileType getKind() const { return kind_; }
    // The cell's lower-left corner in map points, as `ClassicTMXMap::rectFromTilePos` gives it.
    float getX() const { return x_; }
    float getY() const { return y_; }
    const GameCell& getCell() const { return cell_; }

protected:
    ClassicGid() = default;

private:
    TileType kind_ = TileType::Empty;
    float x_ = 0.f;
    float y_ = 0.f;
    GameCell cell_;
};

}  // namespace fortara
