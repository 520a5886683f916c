// Fuzz target of the tile map reader: parse, then build what was parsed (the pictures are
// absent, so a build with tiles fails on them). Under clang it is a libFuzzer target;
// otherwise a small driver runs the corpus and deterministic mutations of it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/tilemap/TileMap.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool quiet = [] {
        engine::setLogSink([](bool, const std::string&) {});
        return true;
    }();
    (void)quiet;
    {
        engine::RefPtr<engine::TileMapInfo> info =
            engine::TileMapInfo::createWithXML(std::string(reinterpret_cast<const char*>(data), size), "/nonexistent");
        if (info) {
            engine::RefPtr<engine::TileMap> map = engine::TileMap::createWithMapInfo(info.get());
            if (map) {
                for (const engine::TileLayerInfo& layerInfo : info->getLayers()) {
                    if (engine::TileMapLayer* layer = map->getLayer(layerInfo.name)) {
                        const engine::Size size = layer->getLayerSize();
                        layer->getTileGIDAt(engine::Vec2(size.width - 1, size.height - 1));
                        layer->setTileGID(1, engine::Vec2(0, 0));
                        layer->getBatchQuadCount();
                    }
                }
            }
        }
    }
    engine::AutoreleasePool::current().clear();
    return 0;
}

#ifdef TILE_MAP_FUZZ_DRIVER
#include "fixtures/fuzz/TextMutatingDriver.h"

int main(int argc, char** argv) {
    return fortara_test::runTextMutatingDriver(argc, argv, "<>/=\"', 0123456789-.eE\n+A=xyzgid");
}
#endif
