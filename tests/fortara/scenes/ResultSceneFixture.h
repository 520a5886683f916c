// The result scene over a finished battle: the battle scene runs a stage of a fixed enemy
// make-up, kills are made through the enemies' own explosion with the player as killer, the
// stage ends through the battle scene's developer pass or fail handler, and the result scene is
// pushed over it on the manual clock. Helpers read the tally's nodes in the layer's space.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "engine/ui/Text.h"
#include "iap/IAPManager.h"
#include "fortara/scenes/BattleSceneFixture.h"
#include "scenes/ResultLayer.h"
#include "sprites/tanks/Enemy.h"
#include "sprites/tanks/Player.h"
#include "sprites/tanks/TankState.h"

namespace fortara_test {

// The four slots' kinds: basic, fast, armor and power, one of each.
inline constexpr std::array<int, 4> kSlotKinds = {21, 22, 23, 24};

// The first node of that kind under `root`, depth first.
template <class T>
T* findIn(engine::Node* root) {
    for (engine::Node* child : root->getChildren()) {
        if (auto* found = dynamic_cast<T*>(child)) {
            return found;
        }
        if (T* found = findIn<T>(child)) {
            return found;
        }
    }
    return nullptr;
}

class ResultSceneTest : public BattleSceneTest {
protected:
    std::vector<std::string> sheets() const override {
        std::vector<std::string> all = BattleSceneTest::sheets();
        all.push_back("shop-sheet");
        return all;
    }

    void SetUp() override {
        BattleSceneTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        // The wallet: kills and the double reward pay dollars into it.
        fortara::IAPManager::getInstance().initialize();
        useComposition();
    }

    // The next level made takes these four slots, five tanks each.
    static void useComposition() {
        fortara::DataManager& store = fortara::DataManager::getInstance();
        store.setEnemiesType({kSlotKinds.begin(), kSlotKinds.end()});
        store.setEnemiesCount({5, 5, 5, 5});
        std::vector<std::int32_t> queue;
        for (int kind : kSlotKinds) {
            queue.insert(queue.end(), 5, kind);
        }
        store.setEnemiesLeft(queue);
    }

    // `count` enemies of the kind destroyed by the first player, as a shot does.
    static void kill(fortara::Level* level, int kind, int count) {
        fortara::Player* player = level->getPlayers().empty() ? nullptr : level->getPlayers().front();
        for (int i = 0; i < count; ++i) {
            fortara::Enemy* enemy = fortara::Enemy::create(level->getMap(), level, kind, engine::Vec2(200, 200),
                                                           fortara::Direction::Down, level->getBots());
            ASSERT_NE(enemy, nullptr);
            enemy->setStateLive(fortara::TankState::Alive);
            level->getEnemies().push_back(enemy);
            enemy->explode(player, false);
        }
    }

    // A stage played, the kills of each slot made, ended won or lost through the developer
    // buttons; the battle scene stays under the result scene the caller pushes.
    fortara::GameLayer* playStage(int stage, bool won, const std::array<int, 4>& kills = {0, 0, 0, 0},
                                  fortara::GameMode mode = fortara::GameMode::Campaign) {
        battle_ = pushRunning(mode, stage);
        EXPECT_NE(battle_, nullptr);
        if (!battle_ || !battle_->getGameWidget()->getLevel()) {
            return nullptr;
        }
        fortara::Level* level = battle_->getGameWidget()->getLevel();
        for (int slot = 0; slot < 4; ++slot) {
            kill(level, level->getEnemyIndex(slot), kills[static_cast<std::size_t>(slot)]);
        }
        if (won) {
            battle_->onPassClicked(nullptr, 0);
        } else {
            battle_->onFailClicked(nullptr, 0);
        }
        frames(1);
        return battle_;
    }

    // The result scene for the battle (null for none), pushed; its first frame run, in which it
    // enters and the tally's clock starts.
    fortara::ResultLayer* pushResult(fortara::Game* game) {
        engine::Scene* scene = fortara::ResultLayer::scene(game);
        EXPECT_NE(scene, nullptr);
        if (!scene) {
            return nullptr;
        }
        director_->pushScene(scene);
        frames(1);
        tallySeconds_ = 0.f;
        return dynamic_cast<fortara::ResultLayer*>(scene->getChildByTag(fortara::ResultLayer::kRootTag));
    }

    fortara::ResultLayer* finish(int stage, bool won, const std::array<int, 4>& kills = {0, 0, 0, 0},
                                 fortara::GameMode mode = fortara::GameMode::Campaign) {
        fortara::GameLayer* battle = playStage(stage, won, kills, mode);
        return battle ? pushResult(battle->getGameWidget()) : nullptr;
    }

    // Runs frames until the tally's clock reads `seconds` since the result scene entered.
    void runTo(float seconds) {
        while (tallySeconds_ + 0.5f / 60.f < seconds) {
            frames(1);
            tallySeconds_ += 1.f / 60.f;
        }
    }

    // A node's position in the result layer's space.
    static engine::Vec2 inLayer(fortara::ResultLayer* layer, engine::Node* node) {
        return layer->convertToNodeSpace(node->getParent()->convertToWorldSpace(node->getPosition()));
    }

    // The amount labels, in row order.
    static std::vector<engine::ui::Text*> amountLabels(fortara::ResultLayer* layer) {
        std::vector<engine::ui::Text*> labels;
        for (engine::Node* node : layer->getTallyNodes()) {
            auto* text = dynamic_cast<engine::ui::Text*>(node);
            if (text && text->getTag() == fortara::ResultLayer::kAmountTag) {
                labels.push_back(text);
            }
        }
        return labels;
    }
    // The count label of a row: the node before the row's amount label.
    static engine::ui::Text* countLabel(fortara::ResultLayer* layer, int row) {
        return dynamic_cast<engine::ui::Text*>(layer->getTallyNodes().at(static_cast<std::size_t>(row) * 2));
    }

    int scoreSounds() const {
        return static_cast<int>(std::count(audio_.begin(), audio_.end(), "effect 7"));
    }

    fortara::GameLayer* battle_ = nullptr;
    float tallySeconds_ = 0.f;
};

}  // namespace fortara_test
