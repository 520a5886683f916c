// The online level on the battlefield's small stage: a connector whose client records what it
// would send (nothing leaves), the local user and the partner in one room of the client's
// managers, events handed to the level as the battle screen hands them, the manual clock and
// seeded generators.
#pragma once

#include <boost/make_shared.hpp>

#include <functional>
#include <string>
#include <vector>

#include "Utils.h"
#include "fortara/sprites/battlefield/LevelSetupFixture.h"
#include "online/DataManager.h"
#include "online/ServerConnector.h"
#include "scenes/HUDLayer.h"
#include "sfs2x/SmartFox.h"
#include "sfs2x/core/SFSEvent.h"
#include "sfs2x/data/SFSObject.h"
#include "sfs2x/entities/Room.h"
#include "sfs2x/util/ClientTestControl.h"
#include "sprites/bullets/Bullet.h"
#include "sprites/online/LevelCompanion.h"

namespace fortara::testing {

using Sfs2X::Util::ClientTestControl;
using Sfs2X::Util::RecordedRequest;
using Params = boost::shared_ptr<Sfs2X::ISFSObject>;

// The online level with its queue and spawner within reach.
class OpenCompanion : public LevelCompanion {
public:
    static OpenCompanion* make(std::int32_t stage, GameMode mode, HUDLayer* hud, const NoLivesCallback& noLives = {}) {
        auto* level = new OpenCompanion();
        level->autorelease();
        level->setPlayerNoLiveCallback(noLives);
        return level->initWithParams(stage, mode, hud) ? level : nullptr;
    }
    std::deque<std::int32_t>& queue() { return enemyQueue_; }
    void putState(std::int32_t state) { state_ = state; }
};

class LevelCompanionTest : public LevelSetupTest {
public:
    static constexpr int kMe = 7;
    static constexpr int kPartner = 8;
    static constexpr int kStranger = 9;
    static constexpr float kStep = 1.f / 60.f;

    void SetUp() override {
        LevelSetupTest::SetUp();
        ClientTestControl::SetEndpointOverride("127.0.0.1", 1);
        ServerConnector::CreateInstance();
        connector()->myUserId = kMe;
        seatUsers();
        ClientTestControl::StartRecording();
        hud_ = HUDLayer::create();
        ASSERT_NE(hud_.get(), nullptr);
        seedAll(5);
    }
    void TearDown() override {
        ClientTestControl::StopRecording();
        hud_ = nullptr;
        ServerConnector::DestroyInstance();
        ClientTestControl::ClearEndpointOverride();
        Utils::setLastIdForTesting(Utils::kFirstIdBase);
        LevelSetupTest::TearDown();
    }
    static ServerConnector* connector() { return ServerConnector::GetInstance(); }

    // The local user and the partner in one room of the current client (the connector makes
    // a new client each time its attempt at the absent server fails); a stranger known too.
    void seatUsers() {
        auto client = connector()->getSmartFox();
        if (client->RoomManager()->GetRoomById(1)) {
            return;
        }
        auto me = client->UserManager()->Obtain(kMe, "me");
        client->UserManager()->Obtain(kStranger, "stranger");
        auto room = boost::make_shared<Sfs2X::Entities::Room>(1, "match", 2);
        std::vector<boost::shared_ptr<Sfs2X::Entities::User>> seated = {me};
        for (int id : roomUsers_) {
            seated.push_back(client->UserManager()->Obtain(id, "user"));
        }
        room->SetUsers(seated);
        client->RoomManager()->Add(room);
    }

    // A level of stage 1 in the mode, this client master or not, in the scene; the spawner
    // runs from entering, the composition's queue is replaced by `queue`.
    OpenCompanion* online(GameMode mode, bool master, std::vector<std::int32_t> queue = {kBasicKind, kBasicKind},
                          const LevelCompanion::NoLivesCallback& noLives = {}) {
        DataManager::getInstance().getGameInfo()->mode = mode;
        DataManager::getInstance().master = master;
        OpenCompanion* level = OpenCompanion::make(1, mode, hud_.get(), noLives);
        EXPECT_NE(level, nullptr);
        if (level == nullptr) {
            return nullptr;
        }
        level->queue().assign(queue.begin(), queue.end());
        scene_->addChild(level);
        return level;
    }

    // An extension response as the client delivers it, stamped by the server with `sender`
    // unless it is 0.
    static LevelCompanion::Event event(const std::string& command, const Params& params, std::int32_t sender) {
        auto values = boost::make_shared<Sfs2X::Core::EventParams>();
        values->Put("cmd", command);
        if (params) {
            values->Put("params", params);
        }
        if (sender != 0) {
            values->Put("sender", sender);
        }
        return boost::make_shared<Sfs2X::Core::SFSEvent>(Sfs2X::Core::SFSEvent::EXTENSION_RESPONSE, values);
    }
    void deliver(LevelCompanion* level, const std::string& command, const Params& params, std::int32_t sender) {
        seatUsers();
        level->handleExtensionResponse(event(command, params, sender));
    }

    static Params spawnEnemyParams(int kind, int x, int y, int dir, int id) {
        auto params = Sfs2X::SFSObject::NewInstance();
        params->PutLong("delta_time", 5);
        params->PutInt("index", kind);
        params->PutInt("x", x);
        params->PutInt("y", y);
        params->PutInt("dir", dir);
        params->PutInt("id", id);
        return params;
    }
    static Params playerSpawnParams(int id, int lives = 0, int health = 2, int speed = 50, int power = 1,
                                    int rate = 900, int amphibious = 0) {
        auto params = Sfs2X::SFSObject::NewInstance();
        params->PutLong("delta_time", 5);
        params->PutInt("key_user_id", id);
        params->PutInt("key_user_lives", lives);
        params->PutInt("a2", health);
        params->PutInt("b3", speed);
        params->PutInt("b0", power);
        params->PutInt("c0", rate);
        params->PutInt("b8", amphibious);
        return params;
    }
    static Params endGameParams(bool pass) {
        auto params = Sfs2X::SFSObject::NewInstance();
        params->PutLong("delta_time", 5);
        params->PutBool("pass", pass);
        return params;
    }

    // The extension commands recorded so far, in order, and forgotten.
    static std::vector<RecordedRequest> takeSent() {
        std::vector<RecordedRequest> sent;
        for (RecordedRequest& request : ClientTestControl::Recorded()) {
            if (request.type == RecordedRequest::Type::Extension) {
                sent.push_back(request);
            }
        }
        ClientTestControl::StopRecording();
        ClientTestControl::StartRecording();
        return sent;
    }
    // Those of one command.
    static std::vector<RecordedRequest> only(const std::vector<RecordedRequest>& sent, const std::string& command) {
        std::vector<RecordedRequest> out;
        for (const RecordedRequest& request : sent) {
            if (request.command == command) {
                out.push_back(request);
            }
        }
        return out;
    }
    static std::vector<std::string> names(const std::vector<RecordedRequest>& sent) {
        std::vector<std::string> out;
        for (const RecordedRequest& request : sent) {
            out.push_back(request.command);
        }
        return out;
    }

    // An alive enemy of the basic kind on the level's map and list.
    static Enemy* enemyOn(Level* level, const engine::Vec2& position, int id) {
        Enemy* enemy = Enemy::create(level->getMap(), level, kBasicKind, engine::Vec2(200, 200), Direction::Up,
                                     botTable(botRow(1, 1, 2, 1)));
        EXPECT_NE(enemy, nullptr);
        enemy->setPosition(position);
        enemy->setStateLive(TankState::Alive);
        enemy->setId(id);
        level->getEnemies().push_back(enemy);
        return enemy;
    }
    static Player* playerWithId(Level* level, int id) {
        for (Player* player : level->getPlayers()) {
            if (player->getId() == id) {
                return player;
            }
        }
        return nullptr;
    }
    static Enemy* enemyWithId(Level* level, int id) {
        for (Enemy* enemy : level->getEnemies()) {
            if (enemy->getId() == id) {
                return enemy;
            }
        }
        return nullptr;
    }
    static engine::Vec2 startTile(Level* level, float column, float row) {
        return level->getMap()->LocationFromTilePos(LayerCell{column, row});
    }

    // Steps the level itself, as the battle screen does, with the frames between.
    void steps(Level* level, int count) {
        for (int i = 0; i < count; ++i) {
            level->update(kStep);
            director_->stepFrame(kStep);
        }
    }

    engine::RefPtr<HUDLayer> hud_;
    // The users in the room besides the local one.
    std::vector<int> roomUsers_ = {kPartner};
};

}  // namespace fortara::testing
