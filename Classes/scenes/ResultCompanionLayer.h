// The co-op result scene: pushed over the battle scene when a stage of an online co-op match has
// ended. It shows the stage, the play time and, side by side (the local player left, the
// companion right), each side's kills by enemy kind counted up on a clock, the boss with its
// reward, the scores and, after a passed stage, the stage reward that it pays into the local
// wallet. Then it goes on by itself with the same partner: the next stage after a pass, the same
// stage again otherwise; the match restarts through the lobby and the battle screen pops this
// scene once the server starts it. The room is never left from here.
//
// Read from "ResultCompanionLayer.ccbi". A member the file lacks or gives with another node
// kind stays null (one assertion line) and every use of it is skipped. Engine thread only.
//
// The tally's clock: T starts at 0.5 s; each enemy row shows at T and then raises T by the
// companion's count x 0.15 s + 0.5 s (the local count does not enter T); a boss row adds
// 0.65 s and shows 0.5 s before the new T; the scores show at T, the stage reward at T + 0.5 s
// and the continuation runs at T + 4 s.
#pragma once

#include <cstdint>

#include <nlohmann/json.hpp>

#include "engine/layout/LayoutInterfaces.h"
#include "engine/layout/StandardLoaders.h"
#include "qv/stagekit/GenericLoader.h"
#include "scenes/result/OnlineResultLayer.h"

namespace fortara {

class Game;

class ResultCompanionLayer : public OnlineResultLayer,
                             public engine::MemberVariableAssigner,
                             public engine::SelectorResolver,
                             public engine::NodeLoaderListener {
public:
    using Loader = qv::GenericLoader<ResultCompanionLayer, engine::LayerLoader>;

    static constexpr const char* kClassName = "ResultCompanionLayer";
    static constexpr const char* kLayoutFile = "ResultCompanionLayer.ccbi";
    static constexpr const char* kSourceFile = "Classes/scenes/ResultCompanionLayer";
    // The tally's clock (see the top of this file).
    static constexpr float kFirstRowSeconds = 0.5f;
    static constexpr double kSecondsPerKill = 0.15;
    static constexpr float kRowGapSeconds = 0.5f;
    static constexpr float kBossRowSeconds = 0.15f + 0.5f;
    static constexpr float kBossLeadSeconds = 0.5f;
    static constexpr float kRewardAfterScoreSeconds = 0.5f;
    static constexpr float kContinueAfterSeconds = 4.f;
    // Paid to the local player for a passed stage, whoever killed what.
    static constexpr std::int32_t kStageReward = 2000;
    // The origin of the tally's offsets: (W x 0.5, H x 0.51 + 15).
    static constexpr float kOriginHeightShare = 0.51f;
    static constexpr float kOriginLift = 15.f;

    // building

    // A new scene holding the layer read for the battle screen, tagged 255; none when the layout
    // file gives no such layer.
    static engine::Scene* scene(Game* game);
    // The layer read from its layout file; none when the file's root is not one.
    static ResultCompanionLayer* openNode(Game* game);
    // A new layer after initWithParams; none when that fails. Used by the layout loader.
    static ResultCompanionLayer* create(Game* game);
    // Keeps the battle screen (not owned) and adds the back key.
    virtual bool initWithParams(Game* game);

    // layout binding (only when the file addresses this layer)

    bool onAssignCCBMemberVariable(engine::Ref* target, const char* memberVariableName, engine::Node* node) override;
    engine::SEL_MenuHandler onResolveCCBCCMenuItemSelector(engine::Ref* target, const char* selectorName) override;
    engine::SEL_CCControlHandler onResolveCCBCCControlSelector(engine::Ref* target, const char* selectorName) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* nodeLoader) override;

    // the tally

    // Lays out and starts the tally, pays a passed stage and schedules the continuation; once
    // per scene.
    void setupScreen();
    // One side's kill total, "destroyed/total", beside the enemies label.
    void drawTotalTank(const engine::Vec2& origin, bool companion);
    // One side of the row of an enemy kind; the companion's side also adds the kind's picture
    // and raises T.
    void drawScoreForEnemyType(int kind, const engine::Vec2& rowPosition, bool companion);
    // One side's tank score, shown at T.
    void drawScore(const engine::Vec2& origin, bool companion);
    // One side's stage reward text, shown at T + 0.5 s.
    void drawReward(const engine::Vec2& origin, bool companion);

    // the way on

    // The next stage after a pass, the same stage otherwise; never leaves the match.
    void onBackClicked();
    // Closes the gate, then asks the battle screen for the next stage with the same partner.
    void playNextLevel();
    // Closes the gate, then asks the battle screen for the same stage again.
    void onReplayClicked();

    // engine hooks

    void onEnterTransitionDidFinish() override;
    void resume() override;

    // for tests

    float getTallyDelay() const { return tallyDelay_; }
    // The tally's origin O in the layer's space.
    engine::Vec2 getOrigin() const;

protected:
    ResultCompanionLayer() = default;

private:
    // Adds a tally node to the content panel at a point of the layer's space.
    void place(engine::Node* node, const engine::Vec2& layerPoint, const engine::Vec2& anchor);
    // Closes the gate, then asks the battle screen to restart the match; nothing while the gate
    // is not open, so one restart is asked however often this runs.
    void closeGateThenRestart(bool nextStage);

    float tallyDelay_ = kFirstRowSeconds;
    nlohmann::json dataBots_;
    // The level's done flag as the layout load found it: what the screen pays and continues with.
    bool passed_ = false;
    bool tallied_ = false;
};

}  // namespace fortara
