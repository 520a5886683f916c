/*
 * Makes the records that carry one cell's kind, corner and game cell, either fresh and
 * autoreleased or from a shared pool that grows only when no pooled record is free.
 */
#include "sprites/map/ClassicGid.h"

#include <cstddef>
#include <vector>

#include "engine/base/RefPtr.h"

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

ClassicGid* ClassicGid::reuse(TileType kind, float x, float y, const GameCell& cell) {
    // Never freed: records still held at exit must not outlive the engine they belong to.
    static auto* pool = new std::vector<engine::RefPtr<ClassicGid>>();
    static std::size_t cursor = 0;
    for (std::size_t tried = 0; tried < pool->size(); ++tried) {
        // Stepping before looking starts the search just past the record handed out last, and one
        // full round tries each entry once.
        cursor = (cursor + 1) % pool->size();
        ClassicGid* gid = (*pool)[cursor].get();
        // A count of one is the pool's own reference, so nobody else can see the fields being
        // overwritten.
        if (gid->getReferenceCount() == 1) {
            gid->kind_ = kind;
            gid->x_ = x;
            gid->y_ = y;
            gid->cell_ = cell;
            return gid;
        }
    }
    ClassicGid* made = create(kind, x, y, cell);
    if (made != nullptr) {
        pool->emplace_back(made);
    }
    return made;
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
