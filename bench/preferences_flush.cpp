// The saved-data flush of a 64 KB document, against the floor of writing the same bytes to a
// temporary file (flushed to disk) and renaming it over the target.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/platform/FileUtils.h"
#include "qv/stagekit/QVPreferences.h"
#include "qv/stagekit/Sha1.h"

namespace {

namespace fs = std::filesystem;

class BenchPreferences final : public qv::Preferences {
protected:
    void onSaving(qv::DataId, const std::string&, const std::string&) override {}
    bool onLoading(qv::DataId, const std::string&, std::string&) override { return false; }
    std::string getDefaultValue(qv::DataId, const std::string&) const override { return {}; }
    std::string calculateHash(const std::string& text) const override { return qv::generateSha1(text); }
};

// 49 items, a few of them JSON tables, about 64 KB in all.
void fill(qv::Preferences& store) {
    for (int item = 0; item < 49; ++item) {
        std::string value = std::to_string(item * 1000);
        if (item % 4 == 0) {
            value = "[";
            for (int row = 0; row < 77; ++row) {
                value += R"({"id":)" + std::to_string(row) + R"(,"level":[1,2,3,4],"owned":true,"name":"tank"},)";
            }
            value.back() = ']';
        }
        store.save(std::to_string(item), value, qv::Preferences::Encryption::None);
    }
}

fs::path benchFolder() {
    fs::path folder = fs::temp_directory_path() / ("fortara-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    engine::FileUtils::getInstance()->setWritablePath(folder.string() + "/");
    return folder;
}

void BM_PreferencesFlush(benchmark::State& state) {
    const fs::path folder = benchFolder();
    BenchPreferences store;
    store.initializeWithFilename("tank_game_data.json");
    fill(store);
    store.flush();
    for (auto _ : state) {
        store.save("0", "0", qv::Preferences::Encryption::None);
        store.flush();
    }
    // What the timed flushes wrote: the first item is a short value from the first save on.
    state.counters["bytes"] = static_cast<double>(fs::file_size(store.getFilePath()));
    fs::remove_all(folder);
}
BENCHMARK(BM_PreferencesFlush)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_WriteAndRenameFloor(benchmark::State& state) {
    const fs::path folder = benchFolder();
    std::string content;
    {
        BenchPreferences store;
        store.initializeWithFilename("source.json");
        fill(store);
        store.save("0", "0", qv::Preferences::Encryption::None);  // as the timed flushes have it
        store.flush();
        content = engine::FileUtils::getInstance()->getStringFromFile(store.getFilePath());
    }
    const std::string target = (folder / "floor.json").string();
    const std::string temporary = target + ".tmp";
    for (auto _ : state) {
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        benchmark::DoNotOptimize(::write(fd, content.data(), content.size()));
        ::fsync(fd);
        ::close(fd);
        std::rename(temporary.c_str(), target.c_str());
    }
    state.counters["bytes"] = static_cast<double>(content.size());
    fs::remove_all(folder);
}
BENCHMARK(BM_WriteAndRenameFloor)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
