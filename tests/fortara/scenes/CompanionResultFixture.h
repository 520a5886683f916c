// The co-op result scene over an online co-op stage played to its end on the manual clock: the
// battle scene runs the stage with a fixed enemy make-up (20 tanks), the partner's tank joins
// when asked, each side's kill tallies are set as the online level keeps them, the level ends
// won or lost, and the battle scene pushes the result scene itself. Helpers find the tally's
// nodes by their place (offsets from the tally's origin) and run its clock from set-up.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/ui/Text.h"
#include "fortara/scenes/OnlineBattleFixture.h"
#include "iap/IAPManager.h"
#include "scenes/ResultCompanionLayer.h"
#include "sprites/online/LevelCompanion.h"

namespace fortara_test {

struct CompanionStage {
    int stage = 1;
    bool won = true;
    std::array<int, 4> mine = {0, 0, 0, 0};
    std::array<int, 4> partner = {0, 0, 0, 0};
    bool partnerTank = true;
    bool mineKillsBoss = false;
    int myScore = 0;
    int partnerScore = 0;
    // The stage's make-up: four kinds and their counts, 20 tanks in all, unless given.
    std::vector<int> kinds = {21, 22, 23, 24};
    std::vector<int> counts = {8, 6, 4, 2};
};

class CompanionResultTest : public OnlineBattleTest {
protected:
    static constexpr int kPartner = 8;
    static constexpr const char* kDollar = "dollar_currency_item_id_key";
    std::vector<std::string> sheets() const override {
        std::vector<std::string> all = OnlineBattleTest::sheets();
        all.push_back("shop-sheet");  // the boss pictures
        return all;
    }

    void SetUp() override {
        OnlineBattleTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        fortara::IAPManager::getInstance().initialize();
    }

    static std::int32_t dollars() { return fortara::IAPManager::getInstance().getItemBalance(kDollar); }

    // The stage played and ended; the result scene the battle scene pushed, its clock at 0 in the
    // frame it was set up. Null (with a failure) when none came.
    fortara::ResultCompanionLayer* finish(const CompanionStage& played) {
        fortara::DataManager& store = fortara::DataManager::getInstance();
        store.getGameInfo()->mode = fortara::GameMode::Companion;
        store.setEnemiesType({played.kinds.begin(), played.kinds.end()});
        store.setEnemiesCount({played.counts.begin(), played.counts.end()});
        std::vector<std::int32_t> queue;
        for (std::size_t slot = 0; slot < played.kinds.size(); ++slot) {
            queue.insert(queue.end(), static_cast<std::size_t>(played.counts[slot]), played.kinds[slot]);
        }
        store.setEnemiesLeft(queue);
        battle_ = pushRunning(fortara::GameMode::Companion, played.stage);
        if (!battle_) {
            return nullptr;
        }
        player(battle_)->setId(kMe);
        auto* level = dynamic_cast<fortara::LevelCompanion*>(battle_->getGameWidget()->getLevel());
        EXPECT_NE(level, nullptr);
        if (!level) {
            return nullptr;
        }
        if (played.partnerTank) {
            fortara::Player* partner = level->addPlayer(kPartner, 1);
            EXPECT_NE(partner, nullptr);
            if (partner) {
                partner->setScore(played.partnerScore);
            }
        }
        player(battle_)->setScore(played.myScore);
        for (std::size_t slot = 0; slot < played.kinds.size(); ++slot) {
            level->setNumberOfDefeatedEnemies(played.kinds[slot], played.mine[slot], false);
            level->setNumberOfDefeatedEnemies(played.kinds[slot], played.partner[slot], true);
        }
        player(battle_)->setBossKiller(played.mineKillsBoss);
        dollarsBefore_ = dollars();
        level->endGame(played.won);
        for (int frame = 0; frame < 300; ++frame) {
            frames(1);
            if (fortara::ResultCompanionLayer* shown = result(); shown && shown->isSetUp()) {
                elapsed_ = 0.f;
                crumbsBefore_ = javaSide().sent(kCrashLogTag).size();
                audio_.clear();
                return shown;
            }
        }
        ADD_FAILURE() << "no companion result scene";
        return nullptr;
    }

    fortara::ResultCompanionLayer* result() const {
        engine::Scene* running = director_->getRunningScene();
        return running ? dynamic_cast<fortara::ResultCompanionLayer*>(
                             running->getChildByTag(fortara::ResultCompanionLayer::kRootTag))
                       : nullptr;
    }

    // Runs frames until the result scene's clock reads `seconds` since its set-up.
    void runTo(float seconds) {
        while (elapsed_ + 0.5f / 60.f < seconds) {
            frames(1);
            elapsed_ += 1.f / 60.f;
        }
    }

    // The tally's node of that kind placed at `offset` from the origin (its anchor point there).
    template <class T = engine::Node>
    static T* at(fortara::ResultCompanionLayer* layer, const engine::Vec2& offset) {
        engine::ui::Widget* content = layer->getContentWidget();
        const engine::Vec2 wanted = layer->getOrigin() + offset;
        for (engine::Node* child : content->getChildren()) {
            const engine::Vec2 p = layer->convertToNodeSpace(content->convertToWorldSpace(child->getPosition()));
            auto* node = dynamic_cast<T*>(child);
            if (node && p.distance(wanted) < 0.5f) {
                return node;
            }
        }
        return nullptr;
    }
    static std::string textAt(fortara::ResultCompanionLayer* layer, const engine::Vec2& offset) {
        auto* text = at<engine::ui::Text>(layer, offset);
        return text ? text->getString() : "<none>";
    }
    static bool shownAt(fortara::ResultCompanionLayer* layer, const engine::Vec2& offset) {
        engine::Node* node = at(layer, offset);
        return node && node->isVisible() && node->getOpacity() > 0;
    }

    // How often the battle screen was asked to restart the match, by way, since the last
    // result scene was set up.
    std::size_t restarts(const std::string& way) const {
        const std::string line = "void fortara::Game::" + way + "()";
        const std::vector<std::string> crumbs = javaSide().sent(kCrashLogTag);
        std::size_t count = 0;
        for (std::size_t i = crumbsBefore_; i < crumbs.size(); ++i) {
            count += crumbs[i].find(line) != std::string::npos ? 1 : 0;
        }
        return count;
    }

    int sounds(const std::string& effect) const {
        return static_cast<int>(std::count(audio_.begin(), audio_.end(), effect));
    }

    fortara::GameLayer* battle_ = nullptr;
    std::int32_t dollarsBefore_ = 0;
    float elapsed_ = 0.f;
    std::size_t crumbsBefore_ = 0;
};

}  // namespace fortara_test
