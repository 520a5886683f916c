// The duel's result scene: pushed over the battle scene, without a transition, when a duel has
// ended. It shows both players' names and pictures, who won and what each side gains or loses,
// pays the local player's side into the wallet, counts a win towards the win-duel achievement,
// and offers back to the main menu (leaving the room) or a replay against the same partner.
//
// Read from "ResultPvPLayer.ccbi". A member the file gives with another node kind stays null
// after one assertion line, one it lacks stays null, and every use of either is skipped. Engine
// thread only.
//
// Lifecycle: loading records a lost stage's high score and resets the run; the first entry
// slides the side panel in, then opens the gate, and computes and pays the result at once; a
// later entry repeats none of it. Leaving the running scene (and back) drops the two picture
// callbacks, so a late picture reaches no released screen.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/layout/LayoutInterfaces.h"
#include "engine/layout/StandardLoaders.h"
#include "qv/stagekit/GenericLoader.h"
#include "scenes/result/OnlineResultLayer.h"

namespace engine {
class Label;
class Sprite;
namespace ui {
class Text;
}  // namespace ui
}  // namespace engine

namespace fortara {

class MultilingualText;

class ResultPvPLayer : public OnlineResultLayer,
                       public engine::MemberVariableAssigner,
                       public engine::SelectorResolver,
                       public engine::NodeLoaderListener {
public:
    using Loader = qv::GenericLoader<ResultPvPLayer, engine::LayerLoader>;

    static constexpr const char* kClassName = "ResultPvPLayer";
    static constexpr const char* kLayoutFile = "ResultPvPLayer.ccbi";
    static constexpr const char* kSourceFile = "Classes/scenes/ResultPvPLayer";
    static constexpr const char* kNameFont = "Arial Bold.ttf";
    // Entry 4 of the achievements table is the win-duel achievement.
    static constexpr std::size_t kWinAchievement = 4;

    // One outcome's row: the two words' keys and the two sides' coin changes (the first is what
    // the local wallet gets or gives).
    struct Outcome {
        const char* myKey;
        const char* friendKey;
        std::int32_t myCoins;
        std::int32_t friendCoins;
    };
    // Points of a side without a tank (the partner left, or no tank at all).
    static constexpr std::int32_t kNoTankPoints = -1;
    // The outcome of the two sides' points.
    static const Outcome& outcomeOf(std::int32_t mine, std::int32_t partners);
    // "+%d" for a gain, "%d" for a loss (the minus sign comes with the number).
    static std::string coinText(std::int32_t coins);

    // building

    // A new scene holding the layer read for the battle screen, the layer tagged 255; none when
    // the layout file gives no such layer.
    static engine::Scene* scene(Game* game);
    // The layer read from its layout file; none when the file's root is not one.
    static ResultPvPLayer* openNode(Game* game);
    // A new layer after initWithParams; none when that fails. Used by the layout loader.
    static ResultPvPLayer* create(Game* game);
    // Keeps the battle screen (not owned, may be null) and adds the back key.
    bool initWithParams(Game* game);

    // layout binding (only when the file addresses this layer)

    bool onAssignCCBMemberVariable(engine::Ref* target, const char* memberVariableName, engine::Node* node) override;
    engine::SEL_MenuHandler onResolveCCBCCMenuItemSelector(engine::Ref* target, const char* selectorName) override;
    engine::SEL_CCControlHandler onResolveCCBCCControlSelector(engine::Ref* target, const char* selectorName) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* nodeLoader) override;

    // The names, the pictures asked for, the outcome shown and paid; once per scene.
    void setupScreen();
    // Campaign mode, the pictures dropped, the room left, the gate closed, the panel slid out,
    // then the main menu; only while the gate is open.
    void onBackClicked();
    // The click, the gate closed, then the battle screen's replay with the same partner; only
    // while the gate is open. The room is kept.
    void onReplayClicked();
    // Empties both picture callbacks.
    void unregisterListener();

    // engine hooks

    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void resume() override;

    // for tests; each may be null
    engine::ui::Text* getMyName() const { return myName_; }
    engine::Sprite* getMyAvatar() const { return myAvatar_; }
    MultilingualText* getMyResult() const { return myResult_; }
    engine::Label* getMyResultCoin() const { return myResultCoin_; }
    engine::ui::Text* getFriendName() const { return friendName_; }
    engine::Sprite* getFriendAvatar() const { return friendAvatar_; }
    MultilingualText* getFriendResult() const { return friendResult_; }
    engine::Label* getFriendResultCoin() const { return friendResultCoin_; }
    const std::string& getMyAvatarUrl() const { return myAvatarUrl_; }
    const std::string& getFriendAvatarUrl() const { return friendAvatarUrl_; }

protected:
    ResultPvPLayer() = default;

private:
    // Asks for the picture at URL into the avatar field; nothing for an empty address.
    void showPicture(const std::string& url, engine::Sprite* ResultPvPLayer::*avatar);
    // Pays the local side's coins and, on a win, counts it in the achievements table.
    void payOutcome(const Outcome& outcome);

    // bound from the layout file; owned through the node tree
    engine::ui::Text* myName_ = nullptr;
    engine::Sprite* myAvatar_ = nullptr;
    MultilingualText* myResult_ = nullptr;
    engine::Label* myResultCoin_ = nullptr;
    engine::ui::Text* friendName_ = nullptr;
    engine::Sprite* friendAvatar_ = nullptr;
    MultilingualText* friendResult_ = nullptr;
    engine::Label* friendResultCoin_ = nullptr;

    std::string myAvatarUrl_;
    std::string friendAvatarUrl_;
    nlohmann::json dataAchievements_;
    // The pictures' callbacks hold this token weakly: a picture the downloader hands over after
    // the layer is gone finds nothing.
    std::shared_ptr<ResultPvPLayer*> self_;
};

}  // namespace fortara
