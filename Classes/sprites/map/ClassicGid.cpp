#include "sprites/map/ClassicGid.h"

namespace fortara {

ClassicGid* ClassicGid::create(TileType kind, float x, float y, const GameCell& cell) {
    auto* gid = new ClassicGid();
    if (!gid->initWithGid(kind, x, y, cell)) {
        delete gid;
        return nullptr;
    }
    gid->autorelease();
    return gid;
}

bool ClassicGid::initWithGid(TileType kind, float x, float y, const GameCell& cell) {
    if (!Node::init()) {
        return false;
    }
    kind_ = kind;
    x_ = x;
    y_ = y;
    cell_ = cell;
    return true;
}

}  // namespace fortara
