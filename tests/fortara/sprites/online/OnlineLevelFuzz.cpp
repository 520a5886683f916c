// Fuzz target of the online level's receiving end: each input is a command name on its first
// line and a JSON object after it, turned into a parameter object (whole numbers as Int,
// others as Float, "delta_time" as Long, lists of numbers as Int or Float arrays) and handed
// to a live level stamped as the partner's; a first line "changed_tile" makes the rest the raw
// change record of a wall-hit report instead. Under clang it is a libFuzzer target; otherwise
// the text-mutating driver runs the corpus and edits of it.
#include <unistd.h>

#include <boost/make_shared.hpp>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/director/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/director/GLView.h"
#include "engine/scene/Scene.h"
#include "engine/tilemap/MapFixtures.h"
#include "fixtures/qv/FakePlatformBridge.h"
#include "managers/Preferences.h"
#include "online/DataManager.h"
#include "online/ServerConnector.h"
#include "qv/core/Logger.h"
#include "sfs2x/SmartFox.h"
#include "sfs2x/core/SFSEvent.h"
#include "sfs2x/data/SFSObject.h"
#include "sfs2x/entities/Room.h"
#include "sfs2x/util/ClientTestControl.h"
#include "sprites/online/LevelCompanion.h"
#include "sprites/tanks/Enemy.h"
#include "sprites/tanks/Player.h"

namespace {

// An input is turned into parameters first, and text that cannot be used is dropped before a level
// is built. The world is made once, on the first usable input, and then supplies a new level with
// two players, an enemy and their bullets for each one. The event goes straight to the level's
// handler as the partner's, and three frames follow so that delayed effects run too. Clock, files,
// scene and connector are shared by all inputs, so what an input leaves in them can reach the
// next.
constexpr int kMe = 7;
constexpr int kPartner = 8;
constexpr int kCells = 52;
// A first line that makes the rest of the input the change record of a wall-hit report.
constexpr const char* kRecordLine = "changed_tile";

// A parameter object from a JSON object; false for anything else.
bool toParams(const nlohmann::json& object, Sfs2X::ISFSObject& params) {
    // The parser is called without exceptions and marks bad text as a discarded value, which is
    // not an object either, so this test refuses both.
    if (!object.is_object()) {
        return false;
    }
    for (const auto& [key, value] : object.items()) {
        // A delta_time that is not a whole number falls through to the branches below and is
        // stored under its own type, so inputs can also send it with the wrong type.
        if (key == "delta_time" && value.is_number_integer()) {
            params.PutLong(key, value.get<std::int64_t>());
        } else if (value.is_boolean()) {
            params.PutBool(key, value.get<bool>());
        } else if (value.is_number_integer()) {
            // Just the low 32 bits are kept, so a larger whole number wraps: 4294967301 arrives as
            // 5.
            params.PutInt(key, static_cast<std::int32_t>(value.get<std::int64_t>()));
        } else if (value.is_number()) {
            params.PutFloat(key, static_cast<float>(value.get<double>()));
        } else if (value.is_string()) {
            params.PutUtfString(key, value.get<std::string>());
        } else if (value.is_array()) {
            // The array's type is not known until the last item, so both lists are filled side by
            // side. [1, 2.5] gives the Ints 1 and 0 and the Floats 1 and 2.5, and the Float list
            // is used.
            std::vector<std::int32_t> ints;
            std::vector<float> floats;
            bool allInts = true;
            for (const auto& item : value) {
                if (!item.is_number()) {
                    // One item that is not a number drops the whole input, although earlier keys
                    // may already be in params. The caller must not use params after false.
                    return false;
                }
                allInts = allInts && item.is_number_integer();
                ints.push_back(item.is_number_integer() ? static_cast<std::int32_t>(item.get<std::int64_t>()) : 0);
                floats.push_back(static_cast<float>(item.get<double>()));
            }
            // An empty array has no item to clear the flag, so it is sent as an empty Int array.
            if (allInts) {
                params.PutIntArray(key, ints);
            } else {
                params.PutFloatArray(key, floats);
            }
        } else {
            // A JSON null and a nested object both end up here, so an object's contents are lost
            // and just its key remains, with a null value.
            params.PutNull(key);
        }
    }
    return true;
}

// The level and its world, made once for the process.
class World {
public:
    World() {
        engine::setLogSink([](bool, const std::string&) {});
        qv::core::Logger::setSystemLogger(
            qv::core::Logger("fuzz", [](const qv::core::LogLevel&, const std::string&, const std::string&) {}));
        // With a manual clock, time moves on in frame() alone, so an input does not depend on how
        // fast the machine runs.
        engine::Clock::install(&clock_);
        // The process id in the folder name keeps fuzzers that run side by side from writing over
        // each other's map.
        folder_ = std::filesystem::temp_directory_path() / ("fortara-online-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_ / "maps");
        auto* files = engine::FileUtils::getInstance();
        files->setWritablePath(folder_.string() + "/");
        files->setSearchPaths({(folder_ / "maps").string() + "/", folder_.string() + "/"});
        // The stage file has to be in the search path before freshLevel() loads stage 1.
        writeMap();
        preferences_ = std::make_unique<fortara::Preferences>();
        preferences_->initialize();

        auto* director = engine::Director::getInstance();
        director->setOpenGLView(engine::GLView::createWithFrameSize("fuzz", engine::Size(480, 320)));
        scene_ = engine::Scene::create();
        director->runWithScene(scene_.get());
        director->stepFrame(0.f);

        // The loopback endpoint and the recording are set before the connector is created, so the
        // client does not start out with a real server's address.
        Sfs2X::Util::ClientTestControl::SetEndpointOverride("127.0.0.1", 1);
        Sfs2X::Util::ClientTestControl::StartRecording();
        ServerConnector::CreateInstance();
        ServerConnector::GetInstance()->myUserId = kMe;
        fortara::DataManager::getInstance().getGameInfo()->mode = fortara::GameMode::Companion;
    }

    // A fresh level for each input, so inputs do not build on each other.
    fortara::LevelCompanion* freshLevel(bool master) {
        if (level_) {
            level_->removeFromParent();
        }
        seatUsers();
        // The role is set before the level is created and decides the players' places as well: the
        // master takes 0 and the other client 1.
        fortara::DataManager::getInstance().master = master;
        level_ = fortara::LevelCompanion::create(1, fortara::GameMode::Companion, nullptr, {});
        if (!level_) {
            return nullptr;
        }
        scene_->addChild(level_.get());
        level_->addPlayer(kMe, master ? 0 : 1);
        level_->addPlayer(kPartner, master ? 1 : 0);
        for (fortara::Player* player : level_->getPlayers()) {
            player->setStateLive(fortara::TankState::Alive);
            // Both players get a bullet with the id 10001, which the raw-record report names with
            // the partner as its owner. Such a report therefore finds a live bullet to explode.
            player->addBullet(engine::Vec2(), fortara::Direction::Up, 1.f, 0.f, 10001);
        }
        fortara::Enemy* enemy = fortara::Enemy::create(level_->getMap(), level_.get(), 21, engine::Vec2(200, 200),
                                                       fortara::Direction::Up, level_->getBots());
        // The level can be used without the enemy, so a failed creation does not end the input.
        // With it, commands that name 10050 or its bullet 10002 have something to act on.
        if (enemy != nullptr) {
            enemy->setId(10050);
            enemy->setStateLive(fortara::TankState::Alive);
            level_->getEnemies().push_back(enemy);
            enemy->addBullet(engine::Vec2(), fortara::Direction::Down, 1.f, 0.f, 10002);
        }
        return level_.get();
    }

    void frame() {
        // 16667 microseconds is one sixtieth of a second, so the clock keeps pace with the step
        // given to the level and the director.
        clock_.setWallClockMicros(clock_.wallClockMicros() + 16667);
        level_->update(1.f / 60.f);
        engine::Director::getInstance()->stepFrame(1.f / 60.f);
        // Objects left to the pool are let go after each frame; otherwise they would pile up over
        // the many inputs of one process.
        engine::AutoreleasePool::current().clear();
    }

private:
    void seatUsers() {
        auto client = ServerConnector::GetInstance()->getSmartFox();
        // This runs for each input, but the room is added once: if room 1 is already there, or
        // there is no client, nothing is done.
        if (!client || client->RoomManager()->GetRoomById(1)) {
            return;
        }
        auto room = boost::make_shared<Sfs2X::Entities::Room>(1, "match", 2);
        room->SetUsers({client->UserManager()->Obtain(kMe, "me"), client->UserManager()->Obtain(kPartner, "partner")});
        client->RoomManager()->Add(room);
    }
    void writeMap() {
        // The image of 128 by 112 pixels holds 16 by 14 tiles of 8 pixels, so with a first gid of
        // 1 the gids 1 to 224 have a picture.
        enginetest::writePng((folder_ / "maps/iphone/terrain.png").string(), 128, 112,
                             [](int, int) { return engine::Color4B(90, 90, 90, 255); });
        std::string body = enginetest::tilesetXml(1, 8, "terrain.png", 128, 112);
        for (const char* name : {"Terrain-0", "Terrain-1", "Terrain-1-a", "Terrain-1-z", "Terrain-2"}) {
            body += enginetest::layerXml(name, kCells, kCells,
                                         enginetest::csvData(std::vector<std::uint32_t>(kCells * kCells, 0), kCells));
        }
        // The entry rectangle lies along one edge of the field: 384 + 32 = 416, which is 52 cells
        // of 8 pixels.
        body += "<objectgroup name=\"EntryPoints\"><object name=\"p\" x=\"0\" y=\"384\" width=\"32\" "
                "height=\"32\"/></objectgroup>\n";
        // The stream is a temporary object, so the file is written out and closed at the end of
        // this statement, before a level reads it.
        std::ofstream(folder_ / "maps/1.tmx") << enginetest::mapXml(kCells, kCells, 8, body);
    }

    engine::ManualClock clock_;
    qv_test::FakePlatformBridge bridge_;
    std::filesystem::path folder_;
    std::unique_ptr<fortara::Preferences> preferences_;
    engine::RefPtr<engine::Scene> scene_;
    engine::RefPtr<fortara::LevelCompanion> level_;
};

World& world() {
    // The world is never deleted, so its members are not destroyed at exit, when the engine's own
    // singletons may already be gone.
    static World* made = new World();
    return *made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t newline = input.find('\n');
    if (newline == std::string::npos) {
        return 0;
    }
    std::string command = input.substr(0, newline);
    auto params = Sfs2X::SFSObject::NewInstance();
    if (command == kRecordLine) {
        // The rest is a wall hit's change record, as raw text, in the partner's report.
        command = "cmd_bullet_tile";
        params->PutLong("delta_time", 5);
        params->PutInt("bullet_id", 10001);
        params->PutInt("owner_id", kPartner);
        params->PutFloat("b_x", 100.f);
        params->PutFloat("b_y", 100.f);
        params->PutInt("side", 0);
        // The text is passed on without being parsed here, so broken JSON reaches the level's own
        // reading of the record instead of being dropped by toParams().
        params->PutUtfString("changed_tile", input.substr(newline + 1));
    } else if (!toParams(nlohmann::json::parse(input.substr(newline + 1), nullptr, false), *params)) {
        return 0;
    }
    World& w = world();
    // The input's length picks the role, so both sides of each command are reached.
    fortara::LevelCompanion* level = w.freshLevel(size % 2 == 0);
    if (level == nullptr) {
        return 0;
    }
    auto values = boost::make_shared<Sfs2X::Core::EventParams>();
    values->Put("cmd", command);
    values->Put("params", boost::shared_ptr<Sfs2X::ISFSObject>(params));
    values->Put("sender", kPartner);
    level->handleExtensionResponse(
        boost::make_shared<Sfs2X::Core::SFSEvent>(Sfs2X::Core::SFSEvent::EXTENSION_RESPONSE, values));
    // The handler may start things that go on in later updates, such as an explosion, and these
    // frames give them a chance to run before the level is replaced.
    for (int i = 0; i < 3; ++i) {
        w.frame();
    }
    // Restarting the recording keeps one input's requests from adding to those of the next over a
    // long run.
    Sfs2X::Util::ClientTestControl::StopRecording();
    Sfs2X::Util::ClientTestControl::StartRecording();
    return 0;
}

#ifdef ONLINE_LEVEL_FUZZ_DRIVER
#include "fixtures/fuzz/TextMutatingDriver.h"

// libFuzzer brings its own main, so this one is compiled just for the driver build. The text
// passed along holds JSON punctuation, digits, a newline and the letters and underscore used in
// names.
int main(int argc, char** argv) {
    return fortara_test::runTextMutatingDriver(argc, argv, "{}[]\",:0123456789-.e \nabcdfgiklnoprstuvxy_");
}
#endif
