// Fuzz target of the layout reader. Under clang it is a libFuzzer target; otherwise a small
// driver runs the corpus and deterministic mutations of it.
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
#include "engine/layout/LayoutReader.h"
#include "engine/scene/Node.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool quiet = [] {
        engine::setLogSink([](bool, const std::string&) {});
        return true;
    }();
    (void)quiet;
    {
        engine::RefPtr<engine::NodeLoaderLibrary> library = engine::NodeLoaderLibrary::newDefaultNodeLoaderLibrary();
        auto* reader = engine::LayoutReader::create(library.get());
        engine::RefPtr<engine::Node> node =
            reader->readNodeGraphFromData(std::string(reinterpret_cast<const char*>(data), size), nullptr,
                                          engine::Size(480, 320), "fuzz.ccbi");
    }
    engine::AutoreleasePool::current().clear();
    return 0;
}

#ifdef LAYOUT_FUZZ_DRIVER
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
    const char alphabet[] = "{}[]\",:0123456789-.etrufalsn \\";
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
