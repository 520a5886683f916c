// A launch of the game's saved data in a folder of its own, on the engine's manual clock, with
// a seam Java side that keeps the crash log (the agent holds its bridge for the whole process).
#pragma once

#include <fortara/BuildSettings.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "fixtures/engine/EngineFixture.h"
#include "fixtures/qv/FakePlatformBridge.h"
#include "managers/CrashlyticsAgent.h"
#include "managers/Preferences.h"
#include "qv/stagekit/QVDataHandler.h"

namespace fortara_test {

using Entries = std::map<std::string, std::string>;

constexpr const char* kCrashLogTag = "FirebaseCrashlytics_log";

inline qv_test::FakePlatformBridge& javaSide() {
    static qv_test::FakePlatformBridge* bridge = [] {
        auto* made = new qv_test::FakePlatformBridge;
        fortara::CrashlyticsAgent::getInstance().initialize();
        return made;
    }();
    return *bridge;
}

// The tag with the build's salts and seed.
inline std::string buildTag(const std::string& text) {
    return fortara::Preferences::makeIntegrityTag(
        text, fortara::settings::FORTARA_INTEGRITY_SALT_FIRST,
        fortara::settings::FORTARA_INTEGRITY_SALT_SECOND,
        static_cast<std::uint32_t>(fortara::settings::FORTARA_INTEGRITY_SEED));
}

// What a tagged item keeps in the file.
inline std::string tagged(const std::string& key, const std::string& value) {
    return value + "_" + buildTag(key + value);
}

// Raw reads and writes through the data chain, as the typed layer hands them over.
inline std::string readItem(qv::DataId id, const std::string& suffix = "") {
    std::string value = "untouched";
    qv::detail::get0(id, suffix, value);
    return value;
}
inline void writeItem(qv::DataId id, const std::string& suffix, const std::string& value) {
    qv::detail::set0(id, suffix, value);
}

class PreferencesTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        javaSide().answer("Utils_isInstantApp", "false");
        namespace fs = std::filesystem;
        folder_ =
            fs::temp_directory_path() / ("fortara-preferences-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        engine::FileUtils::getInstance()->setWritablePath(folder_.string() + "/");
        path_ = (folder_ / "tank_game_data.json").string();
    }
    void TearDown() override {
        store_.reset();
        engine::FileUtils::getInstance()->setWritablePath("");
        std::filesystem::remove_all(folder_);
        EngineTest::TearDown();
    }

    // A new launch: the last one's store goes (writing what it still holds), a new one opens.
    fortara::Preferences& launch() {
        store_.reset();
        store_ = std::make_unique<fortara::Preferences>();
        store_->initialize();
        return *store_;
    }
    // The file as a previous run left it.
    void leaveFile(const Entries& entries) {
        store_.reset();  // it would write what it still holds over the file when it goes
        engine::FileUtils::getInstance()->writeStringToFile(nlohmann::json(entries).dump(), path_);
    }
    std::string fileText() const { return engine::FileUtils::getInstance()->getStringFromFile(path_); }
    Entries fileEntries() const {
        const auto parsed = nlohmann::json::parse(fileText(), nullptr, false);
        return parsed.is_object() ? parsed.get<Entries>() : Entries{};
    }
    void frame() { frames(1); }

    std::vector<std::string> crashLines() const { return javaSide().sent(kCrashLogTag); }

    std::filesystem::path folder_;
    std::string path_;
    std::unique_ptr<fortara::Preferences> store_;
};

}  // namespace fortara_test
