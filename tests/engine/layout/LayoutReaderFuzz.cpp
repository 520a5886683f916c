// Fuzz target of the layout reader. Under clang it is a libFuzzer target; otherwise a small
// driver runs the corpus and deterministic mutations of it.
#include <cstddef>
#include <cstdint>
#include <string>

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
#include "fixtures/fuzz/TextMutatingDriver.h"

int main(int argc, char** argv) {
    return fortara_test::runTextMutatingDriver(argc, argv, "{}[]\",:0123456789-.etrufalsn \\");
}
#endif
