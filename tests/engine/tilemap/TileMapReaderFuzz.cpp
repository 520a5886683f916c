// Fuzz target of the tile map reader: parse, then build what was parsed (the pictures are
// absent, so a build with tiles fails on them). Under clang it is a libFuzzer target;
// otherwise a small driver runs the corpus and deterministic mutations of it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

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
int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <corpus folder> <runs>\n", argv[0]);
        return 2;
    }
    std::vector<std::string> corpus;
    for (const auto& entry : std::filesystem::directory_iterator(argv[1])) {
        std::ifstream in(entry.path(), std::ios::binary);
        corpus.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    if (corpus.empty()) {
        return 2;
    }
    const long runs = std::strtol(argv[2], nullptr, 10);
    std::mt19937 random(1);
    const char alphabet[] = "<>/=\"', 0123456789-.eE\n+A=xyzgid";
    for (long run = 0; run < runs; ++run) {
        std::string input = corpus[run % corpus.size()];
        const int edits = 1 + static_cast<int>(random() % 8);
        for (int e = 0; e < edits && !input.empty(); ++e) {
            const std::size_t at = random() % input.size();
            switch (random() % 3) {
                case 0: input[at] = alphabet[random() % (sizeof(alphabet) - 1)]; break;
                case 1: input.erase(at, 1 + random() % 4); break;
                default: input.insert(at, 1, alphabet[random() % (sizeof(alphabet) - 1)]); break;
            }
        }
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
    }
    return 0;
}
#endif
