// The battlefield with the factory's and the train's pictures (sizes as the build's art draws
// them), the turrets' wreck frames, the kamikaze tank's frames and a playing level; frames on
// the manual clock drive the bosses' hooks, timers and actions. The online form adds the
// recording game-server client, the match's start tick and the master flag.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "PlayerFixture.h"
#include "engine/base/Random.h"
#include "online/ServerConnector.h"
#include "qv/core/Logger.h"
#include "sfs2x/data/SFSObject.h"
#include "sfs2x/util/ClientTestControl.h"
#include "sprites/HealthBar.h"
#include "sprites/bosses/BaseBoss.h"
#include "sprites/bosses/HitPointBoss.h"
#include "sprites/bullets/Bullet.h"

namespace fortara::testing {

// Warning and error lines of the system logger for one scope.
class BossWarningLines {
public:
    BossWarningLines() {
        qv::core::Logger::setSystemLogger(qv::core::Logger(
            "qvkit", [this](const qv::core::LogLevel& level, const std::string&, const std::string& message) {
                if (level.getPriority() >= qv::core::LogLevel::Warn.getPriority()) {
                    lines.push_back(message);
                }
            }));
    }
    ~BossWarningLines() { qv::core::Logger::setSystemLogger(saved_); }
    BossWarningLines(const BossWarningLines&) = delete;
    BossWarningLines& operator=(const BossWarningLines&) = delete;

    std::vector<std::string> lines;

private:
    qv::core::Logger saved_ = qv::core::Logger::getSystemLogger();
};

class FactoryTrainBossTest : public PlayerTest {
protected:
    // The art's sizes: the train's first turret is 24 wide and the train 300, which puts the
    // track's ends at 48 and 278.
    void SetUp() override {
        PlayerTest::SetUp();
        const struct {
            const char* name;
            int width;
            int height;
        } frames[] = {
            {"boss-factory-hit-point-1.png", 64, 56}, {"boss-factory-hit-point-2.png", 24, 40},
            {"boss-factory-hit-point-bg-1.png", 40, 16}, {"boss-factory-hit-point-bg-2.png", 32, 32},
            {"boss-train-back-ground.png", 300, 40},  {"boss-train-railway.png", 19, 8},
            {"boss-train-hit-point.png", 24, 32},      {"hit-point-explode-1.png", 16, 16},
            {"hit-point-explode-2.png", 16, 16},       {"hit-point-explode-3.png", 16, 16},
            {"tank-boom-boss-factory-1.png", 16, 16},  {"tank-boom-boss-factory-2.png", 16, 16},
        };
        for (const auto& frame : frames) {
            fortara_test::addSolidFrame(frame.name, frame.width, frame.height);
        }
        engine::seedRandom(11);
        level_->putState(Level::Playing);
    }

    // A player's tank alive and in the level's list.
    Player* listedPlayer(const engine::Vec2& position) {
        Player* player = alivePlayer(position);
        level_->getPlayers().push_back(player);
        return player;
    }
    // Engine frames of 1/60 s for `seconds`.
    void frames(float seconds) {
        const int count = static_cast<int>(seconds / kStep + 0.5f);
        for (int i = 0; i < count; ++i) {
            director_->stepFrame(kStep);
        }
    }
    // The map's children showing that frame, in drawing order.
    std::vector<engine::Sprite*> mapSpritesShowing(const std::string& frame) const {
        std::vector<engine::Sprite*> found;
        for (engine::Node* child : level_->getMap()->getChildren()) {
            auto* sprite = dynamic_cast<engine::Sprite*>(child);
            if (sprite != nullptr && dynamic_cast<HitPointBoss*>(child) == nullptr &&
                dynamic_cast<BaseBoss*>(child) == nullptr && shows(*sprite, frame)) {
                found.push_back(sprite);
            }
        }
        return found;
    }
    // The boss's bullets in the level's list.
    std::vector<Bullet*> bossBullets() const {
        std::vector<Bullet*> found;
        for (Bullet* bullet : level_->getBullets()) {
            if (bullet->getBulletType() == BulletType::Boss) {
                found.push_back(bullet);
            }
        }
        return found;
    }
    // Kills the turret through the bullets' path (the death test runs).
    static void destroyTurret(BaseBoss* boss, HitPointBoss* turret) {
        ASSERT_TRUE(boss->checkCollisionBoss(turret->getBoundingBox(), true, turret->getHealth(), nullptr));
        ASSERT_EQ(turret->getState(), HitPointState::Dead);
    }
};

class OnlineFactoryTrainBossTest : public FactoryTrainBossTest {
protected:
    using RecordedRequest = Sfs2X::Util::RecordedRequest;

    void SetUp() override {
        FactoryTrainBossTest::SetUp();
        Sfs2X::Util::ClientTestControl::SetEndpointOverride("127.0.0.1", 1);
        ServerConnector::CreateInstance();
        ServerConnector::GetInstance()->matchStartTick = clock_.wallClockMicros() / 1000 - 900;
        DataManager::getInstance().getGameInfo()->mode = GameMode::Companion;
        Sfs2X::Util::ClientTestControl::StartRecording();
    }
    void TearDown() override {
        Sfs2X::Util::ClientTestControl::StopRecording();
        ServerConnector::DestroyInstance();
        Sfs2X::Util::ClientTestControl::ClearEndpointOverride();
        FactoryTrainBossTest::TearDown();
    }
    // The requests of that command sent since the last call.
    static std::vector<RecordedRequest> sent(const std::string& command) {
        std::vector<RecordedRequest> found;
        for (const RecordedRequest& request : Sfs2X::Util::ClientTestControl::Recorded()) {
            if (request.command == command) {
                found.push_back(request);
            }
        }
        Sfs2X::Util::ClientTestControl::StopRecording();
        Sfs2X::Util::ClientTestControl::StartRecording();
        return found;
    }
    // The keys of a message with their types, in order.
    static std::vector<std::pair<std::string, Sfs2X::SFSDataType>> layout(const Sfs2X::ISFSObject& params) {
        std::vector<std::pair<std::string, Sfs2X::SFSDataType>> keys;
        for (const std::string& key : params.GetKeys()) {
            keys.emplace_back(key, *params.GetType(key));
        }
        return keys;
    }
};

}  // namespace fortara::testing
