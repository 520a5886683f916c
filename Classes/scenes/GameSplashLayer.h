// The first two scenes of a run. The logo scene shows the maker's logo for one second and
// replaces itself with the loading scene; the loading scene requests the game's textures one at
// a time, then runs the process-wide start-up steps one per interval of just over 0.2 s, stays
// at least 2.5 s and replaces itself with the main menu (the instant-app battle scene for stage
// 1 in the instant-app edition). Engine thread only.
#pragma once

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/layout/LayoutInterfaces.h"
#include "engine/scene/Scene.h"
#include "qv/stagekit/GenericLoader.h"
#include "engine/layout/StandardLoaders.h"
#include "scenes/SceneBase.h"
#include "services/AnalyticsFactory.h"

namespace engine {
class Sprite;
namespace ui {
class Text;
}
}  // namespace engine

namespace fortara {

class CompanySplashLayer : public engine::Layer {
public:
    // The logo stays this long before the loading scene replaces it.
    static constexpr float kLogoSeconds = 1.0f;
    static constexpr const char* kLogoFrame = "company-logo.png";

    static CompanySplashLayer* create();
    // A new scene holding a new logo layer.
    static engine::Scene* scene();

    void onEnter() override;
    // Replaces the running scene by the loading scene through the progress-out-in transition.
    void nextScene(float delay);

protected:
    CompanySplashLayer() = default;
};

class GameSplashLayer : public SceneBase, public engine::MemberVariableAssigner, public engine::NodeLoaderListener {
public:
    using Loader = qv::GenericLoader<GameSplashLayer, engine::LayerLoader>;
    using Step = std::function<void()>;
    // Name and extension of one texture; the path requested is name + "." + extension.
    using TextureEntry = std::array<std::string, 2>;

    static constexpr const char* kClassName = "GameSplashLayer";
    static constexpr const char* kLayoutFile = "interfaces/GameSplashLayer.ccbi";
    static constexpr int kRootTag = 255;
    // The scene stays at least this long once its per-frame steps began.
    static constexpr float kMinimumSeconds = 2.5f;
    // Time gathered before each start-up step; spreads their cost over frames.
    static constexpr float kStepSeconds = 0.2f;
    // Both scene changes of start-up use this transition length.
    static constexpr float kTransitionSeconds = 0.5f;
    static constexpr const char* kLoadingAnimation = "loading_animation";
    static constexpr int kLoadingFrameCount = 12;
    static constexpr float kLoadingFrameSeconds = 0.1f;
    static constexpr std::size_t kTextureCount = 21;
    static const std::array<TextureEntry, kTextureCount> kTextures;
    static constexpr std::size_t kStepCount = 6;

    static GameSplashLayer* create();
    // The loading scene read from its layout file; without a readable file the layer is built
    // on its own (no logo, no build text), so start-up still goes on.
    static engine::Scene* scene();

    // The game's six start-up steps in order, set up on first use. Tests may replace entries
    // and must put them back.
    static std::vector<Step>& startupSteps();
    // Test control: what makes the analytics back-ends (the real factory when null).
    static void setAnalyticsFactoryForTesting(
        std::function<std::unique_ptr<AnalyticsInterface>(AnalyticsFactory::Type)> factory);

    ~GameSplashLayer() override;

    // engine hooks

    bool init() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void update(float dt) override;

    // layout reading

    bool onAssignCCBMemberVariable(engine::Ref* target, const char* memberVariableName, engine::Node* node) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* nodeLoader) override;

    // loading

    // Requests the front texture of the queue.
    void loadNextTexture();
    // Requests the next texture when any is left.
    void onTextureLoaded();
    // Leaves for the next scene, once.
    void openNextScene();

    const std::deque<TextureEntry>& getTextureQueue() const { return textureQueue_; }
    std::size_t getStepsLeft() const { return steps_.size(); }
    bool isOpened() const { return opened_; }
    bool isDone() const { return done_; }
    float getRemainingTime() const { return remainingTime_; }
    engine::Sprite* getLogoSprite() const { return _logoSprite; }
    engine::ui::Text* getBuildText() const { return textBuild_; }

protected:
    GameSplashLayer() = default;

private:
    // Spans the window's width, every piece keeping its place relative to its anchor.
    void spanWindowKeepingAnchors();
    std::deque<TextureEntry> textureQueue_;
    std::vector<Step> steps_;
    bool opened_ = false;
    bool done_ = false;
    // Bound from the layout file; the layer's children own them.
    engine::Sprite* _logoSprite = nullptr;
    engine::ui::Text* textBuild_ = nullptr;
    float stepTimer_ = 0.f;
    float remainingTime_ = kMinimumSeconds;
};

}  // namespace fortara
