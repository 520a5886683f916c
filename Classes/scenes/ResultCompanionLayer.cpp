/*
 * Shows the tally after a stage played with a companion, the local player's figures on the left
 * and the companion's on the right, and then leads on to the next stage or a replay. Loading the
 * layout fixes whether the stage was passed; the end of the enter transition starts the tally,
 * which is drawn once. All nodes are placed at once, but most of them appear later by a shared
 * running delay, which the kind rows and the boss row push forward. The order of the drawing calls
 * therefore sets the order on screen. A passed stage pays its reward during this drawing, and an
 * online game moves on by itself when the tally is over.
 */
#include "scenes/ResultCompanionLayer.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "Utils.h"
#include "constants/BossTables.h"
#include "dialogs/FinishCreate.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/base/RefPtr.h"
#include "engine/layout/NodeLoaderLibrary.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"
#include "iap/GStoreAssets.h"
#include "iap/IAPManager.h"
#include "managers/Breadcrumb.h"
#include "managers/Preferences.h"
#include "online/DataManager.h"
#include "qv/core/Logger.h"
#include "qv/core/StringUtils.h"
// The screen base holds its console by reference count: the screens' destructors need it whole.
#include "qv/stagekit/Console.h"
#include "scenes/LayoutLoaders.h"
#include "scenes/LayoutSelector.h"
#include "scenes/result/TallyText.h"
#include "services/AudioInterface.h"
#include "services/ServiceLocator.h"
#include "sprites/Game.h"
#include "sprites/MultilingualText.h"
#include "sprites/bosses/BaseBoss.h"
#include "sprites/bosses/BossManager.h"
#include "sprites/level/Level.h"
#include "sprites/tanks/Enemy.h"
#include "sprites/tanks/Player.h"

namespace fortara {

namespace {

// The strings must match the handler names in the layout file. onBackClicked is also given to the
// frame in initWithParams as the back action.
constexpr LayoutSelector<ResultCompanionLayer> kSelectors[] = {
    {"ResultCompanionLayer::onBackClicked", &ResultCompanionLayer::onBackClicked},
    {"ResultCompanionLayer::onReplayClicked", &ResultCompanionLayer::onReplayClicked},
};

// text styles of the tally
constexpr float kTextSize = 12.f;
constexpr float kTitleSize = 16.f;
const engine::Color4B kTitleColour(127, 63, 63, 255);

const engine::Vec2 kMiddleLeft(0.f, 0.5f);
const engine::Vec2 kMiddleRight(1.f, 0.5f);
const engine::Vec2 kCentre(0.5f, 0.5f);

// Offsets from the origin, in points.
constexpr float kTitleFromTop = 15.f;
// Rows are 30 points apart and y grows upwards: time at 105, column heads at 75, enemy totals at
// 45, then the kind rows from 15 down.
constexpr float kTimeRowY = 105.f;
constexpr float kTimeX = 100.f;
constexpr float kSidesRowY = 75.f;
constexpr float kEnemiesRowY = 45.f;
constexpr float kColumnX = 150.f;
constexpr float kFirstKindRowY = 15.f;
constexpr float kRowStep = 30.f;
// One step below the last of the four kind rows, which lie at 15, -15, -45 and -75.
constexpr float kBossRowY = -105.f;
// Counted in row steps below the origin: 3.5 steps is -105, the place of the boss row, so a boss
// stage moves the score and reward rows one step further down.
constexpr float kScoreRowSteps = 3.5f;
constexpr float kRewardRowSteps = 4.5f;
// Within a kind row, from the centre outwards: the sign, the count; the score at the column.
constexpr float kTimesX = 40.f;
constexpr float kCountX = 60.f;
constexpr float kKindPictureScale = 0.75f;
// Number of enemy slots read from a stage; a fifth kind row would fall on the boss row.
constexpr int kCompositionSlots = 4;

engine::ui::Text* numberText(const std::string& text) { return TallyText::number(text, kTextSize, true); }

MultilingualText* caption(const std::string& key) { return TallyText::caption(key, kTextSize); }

// Without an audio service the tally runs on in silence.
void playEffect(SoundEffect effect) {
    if (AudioInterface* audio = ServiceLocator::getAudio()) {
        audio->playSoundEffect(effect);
    }
}

// Hidden now, shown once `delay` seconds have passed; `then` (may be empty) runs with it.
void showAfter(engine::Node* node, float delay, std::function<void()> then = {}) {
    // With no node `then` is dropped too, so a sound tied to a missing text is not played.
    if (!node) {
        return;
    }
    node->setVisible(false);
    // The action runs on the node it captures, so the bare pointer is valid whenever the callback
    // is called.
    node->runAction(engine::Sequence::create(engine::DelayTime::create(delay), engine::CallFunc::create([node, then] {
                                                 node->setVisible(true);
                                                 if (then) {
                                                     then();
                                                 }
                                             })));
}

// The left column's sign is -1, the companion's +1.
float sideSign(bool companion) { return companion ? 1.f : -1.f; }
// Each column's texts grow away from the screen's edge they face.
const engine::Vec2& columnAnchor(bool companion) { return companion ? kMiddleRight : kMiddleLeft; }

}  // namespace

// ---- building

engine::Scene* ResultCompanionLayer::scene(Game* game) { return sceneHolding(openNode(game), kRootTag); }

ResultCompanionLayer* ResultCompanionLayer::openNode(Game* game) {
    engine::NodeLoaderLibrary* library = newLoaderLibrary();
    // The reader makes the layer through this loader, so the game has to travel in the lambda; a
    // loader that calls create() without it could not supply one.
    library->registerNodeLoader(kClassName, Loader::create([game] { return ResultCompanionLayer::create(game); }));
    auto* layer = readLayoutRoot<ResultCompanionLayer>(library, kLayoutFile);
    if (!layer) {
        qv::core::Logger::getSystemLogger().error("%s: \"%s\" gave no companion result layer", __PRETTY_FUNCTION__,
                                                  kLayoutFile);
    }
    return layer;
}

ResultCompanionLayer* ResultCompanionLayer::create(Game* game) {
    // A failed allocation gives null instead of an exception, and finishCreate receives that null.
    return finishCreate(new (std::nothrow) ResultCompanionLayer(), game);
}

bool ResultCompanionLayer::initWithParams(Game* game) {
    // The back key is offered only while "buttonBack_" shows, and this screen hides it at load.
    initFrame(game, [this] { onBackClicked(); });
    return true;
}

// ---- layout binding

bool ResultCompanionLayer::onAssignCCBMemberVariable(engine::Ref* target, const char* memberVariableName,
                                                     engine::Node* node) {
    if (target != this || !memberVariableName) {
        return false;
    }
    // This class adds no names of its own: the answer is whatever the shared frame says about the
    // name.
    return bindFrameMember(memberVariableName, node, kSourceFile);
}

engine::SEL_MenuHandler ResultCompanionLayer::onResolveCCBCCMenuItemSelector(engine::Ref* target,
                                                                             const char* selectorName) {
    return resolveLayoutSelector(this, target, selectorName, kSelectors);
}

engine::SEL_CCControlHandler ResultCompanionLayer::onResolveCCBCCControlSelector(engine::Ref*, const char*) {
    return nullptr;
}

void ResultCompanionLayer::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    FORTARA_BREADCRUMB();
    setUpFrame();
    // Back here would be the way on, which the continuation takes by itself.
    if (buttonBack_) {
        // Comes after setUpFrame, so the hidden state is the one that stays when loading ends.
        buttonBack_->setVisible(false);
    }
    dataBots_ = Preferences::getInstance().getDataBots();
    const Level* played = level();
    // Fixed once at load and false without a level. The reward, the boss row and the way on all
    // use this copy, so they agree with each other even if the level changes later.
    passed_ = played && played->getDone();
}

engine::Vec2 ResultCompanionLayer::getOrigin() const {
    // Taken from the layer's current content size, so the rows follow the screen; the result is a
    // point in the layer's own coordinates.
    const engine::Size size = getContentSize();
    return {size.width * 0.5f, size.height * kOriginHeightShare + kOriginLift};
}

// ---- entering

void ResultCompanionLayer::onEnterTransitionDidFinish() {
    FORTARA_BREADCRUMB();
    // When the frame refuses the entry nothing is tallied and nothing is paid.
    if (enterFrame()) {
        setupScreen();
    }
}

void ResultCompanionLayer::resume() {
    FORTARA_BREADCRUMB();
    SceneBase::resume();
}

// ---- the tally

void ResultCompanionLayer::place(engine::Node* node, const engine::Vec2& layerPoint, const engine::Vec2& anchor) {
    TallyText::place(this, widgetContent_, node, layerPoint, anchor);
}

void ResultCompanionLayer::setupScreen() {
    FORTARA_BREADCRUMB();
    Level* played = level();
    // The transition can finish more than once, for example after a scene above is popped. Without
    // tallied_ a second pass would draw every row twice and pay the reward again.
    if (tallied_ || !played || !widgetContent_) {
        return;
    }
    // Set only after the other tests have passed, so a call that came without a level or content
    // widget does not use up the one tally.
    tallied_ = true;
    const std::int32_t stage = played->getLevelNo();
    const engine::Size size = getContentSize();
    const engine::Vec2 o = getOrigin();

    if (MultilingualText* title = MultilingualText::create()) {
        title->setFontSize(kTitleSize);
        title->setTextColor(kTitleColour);
        title->setKey("result_scene_stage_complete_key");
        title->setFormat({std::to_string(stage)});
        place(title, {size.width * 0.5f, size.height - kTitleFromTop}, kCentre);
    }
    place(caption("result_scene_time_key"), o + engine::Vec2(-kTimeX, kTimeRowY), kMiddleLeft);
    // Cuts off the fraction: 83.9 seconds are shown as 83, not 84.
    const int seconds = static_cast<int>(std::trunc(played->getDuration()));
    place(numberText(Utils::createTimeString(seconds)), o + engine::Vec2(kTimeX, kTimeRowY), kMiddleRight);
    place(caption("result_scene_me_key"), o + engine::Vec2(-kColumnX, kSidesRowY), kMiddleLeft);
    place(caption("result_scene_companion_key"), o + engine::Vec2(kColumnX, kSidesRowY), kMiddleRight);
    place(caption("button_enemy_key"), o + engine::Vec2(0.f, kEnemiesRowY), kCentre);
    drawTotalTank(o, true);
    drawTotalTank(o, false);

    for (std::int32_t slot = 0; slot < kCompositionSlots; ++slot) {
        // A slot the stage does not use reads as kind 0, whose kills another slot already
        // shows: its row stays empty, and takes its time as a row without kills.
        if (played->getEnemyCount(slot) <= 0) {
            // Without this step the next row would start together with the previous one's end,
            // before its own gap.
            tallyDelay_ += kRowGapSeconds;
            continue;
        }
        const int kind = played->getEnemyIndex(slot);
        // Slot 0 lies at 15 above the origin and slot 3 at 15 - 30 * 3 = -75.
        const engine::Vec2 row = o + engine::Vec2(0.f, kFirstKindRowY - kRowStep * static_cast<float>(slot));
        // The local side must come first: the companion's call moves tallyDelay_ on, and in the
        // other order the local count would start one row late.
        drawScoreForEnemyType(kind, row, false);
        drawScoreForEnemyType(kind, row, true);
    }

    const BossType bossType = BossManager::getBossTypeWithLevel(stage);
    const bool bossStage = bossType != BossType::None;
    if (bossStage) {
        // The row's whole time is added first and the lead taken off again, so picture and reward
        // appear kBossLeadSeconds before the rows that follow.
        tallyDelay_ += kBossRowSeconds;
        const float shown = tallyDelay_ - kBossLeadSeconds;
        const auto type = static_cast<std::size_t>(bossType);
        // A type beyond the picture table gives an empty name, which is treated as no picture
        // instead of reading past the table's end.
        const std::string frame(type < BossReviewImages.size() ? BossReviewImages[type] : "");
        engine::Sprite* picture = frame.empty() ? nullptr : engine::Sprite::createWithSpriteFrameName(frame);
        if (!picture) {
            qv::core::Logger::getSystemLogger().error("ResultCompanionLayer: no picture for boss kind %zu", type);
        }
        place(picture, o + engine::Vec2(0.f, kBossRowY), kCentre);
        showAfter(picture, shown);
        // The reward of the level's boss, in the killer's column; "0" in the companion's when
        // the stage was lost or the level holds no boss to read it from.
        std::string reward = "0";
        bool mine = false;
        const BossManager* manager = played->getBossManager();
        const std::vector<BaseBoss*> bosses = manager ? manager->getListBoss() : std::vector<BaseBoss*>();
        // The list may be empty or start with null; the reward then stays "0".
        if (passed_ && !bosses.empty() && bosses.front()) {
            reward = std::to_string(bosses.front()->getReward());
            const Player* me = localTank(played);
            // True only if the local tank exists and made the kill; in every other case the reward
            // goes to the companion's column.
            mine = me && me->getBossKiller();
        }
        engine::ui::Text* text = numberText(reward);
        // `companion` is the opposite of `mine`: a kill by the local player gives sign -1, the
        // left column.
        place(text, o + engine::Vec2(sideSign(!mine) * kColumnX, kBossRowY), columnAnchor(!mine));
        showAfter(text, shown, [] { playEffect(SoundEffect::Score); });
    }

    // One extra step on a boss stage: the score row moves from -105 to -135 and the reward row
    // from -135 to -165.
    const float b = bossStage ? 1.f : 0.f;
    const engine::Vec2 scoreRow = o + engine::Vec2(0.f, -kRowStep * (kScoreRowSteps + b));
    MultilingualText* scoreCaption = caption("result_scene_player_score_key");
    place(scoreCaption, scoreRow, kCentre);
    // By now tallyDelay_ covers all kind rows and the boss row, so the score appears after them.
    // Nothing below moves the delay any further.
    showAfter(scoreCaption, tallyDelay_);
    drawScore(scoreRow, true);
    drawScore(scoreRow, false);

    if (passed_) {
        const engine::Vec2 rewardRow = o + engine::Vec2(0.f, -kRowStep * (kRewardRowSteps + b));
        MultilingualText* rewardCaption = caption("achievement_dialog_reward_key");
        place(rewardCaption, rewardRow, kCentre);
        showAfter(rewardCaption, tallyDelay_ + kRewardAfterScoreSeconds);
        drawReward(rewardRow, true);
        // Only a text: this device pays its own player once, in the call below, and nothing here
        // pays the companion.
        drawReward(rewardRow, false);
        // Paid now, shown later: leaving early keeps the reward.
        IAPManager::getInstance().giveItemBalance(std::string(GStoreAssets::DollarItemId), kStageReward);
    }

    if (DataManager::getInstance().isModeOnline()) {
        // Counted from the end of the rows, so a longer tally also puts off the automatic way on.
        // The choice is the same one onBackClicked makes.
        runAction(engine::Sequence::createWithTwoActions(
            engine::DelayTime::create(tallyDelay_ + kContinueAfterSeconds), engine::CallFunc::create([this] {
                if (passed_) {
                    playNextLevel();
                } else {
                    onReplayClicked();
                }
            })));
    }
}

void ResultCompanionLayer::drawTotalTank(const engine::Vec2& origin, bool companion) {
    Level* played = level();
    if (!played) {
        return;
    }
    std::int64_t destroyed = 0;
    for (std::int32_t slot = 0; slot < kCompositionSlots; ++slot) {
        // Unused slots read as kind 0 and would add that kind's kills a second time.
        if (played->getEnemyCount(slot) > 0) {
            destroyed += played->getNumberOfDefeatedEnemies(played->getEnemyIndex(slot), companion);
        }
    }
    // Kills of 3 and 2 in a stage of 10 enemies read "5/10".
    place(numberText(qv::toString(destroyed, "/", played->getTotalEnemies())),
          origin + engine::Vec2(sideSign(companion) * kColumnX, kEnemiesRowY), columnAnchor(companion));
}

void ResultCompanionLayer::drawScoreForEnemyType(int kind, const engine::Vec2& rowPosition, bool companion) {
    Level* played = level();
    if (!played) {
        return;
    }
    const float sign = sideSign(companion);
    // Counts come from the partner's messages too; none below 0 reaches the tweens.
    const std::int32_t n = std::max(0, played->getNumberOfDefeatedEnemies(kind, companion));
    const std::int32_t r = played->getRewardOfEnemyIndex(kind);
    const float d = tallyDelay_;
    // Each kill takes the same time, so n = 0 gives a tween of no length and the row keeps its
    // zeros.
    const float countSeconds = static_cast<float>(n * kSecondsPerKill);

    if (engine::ui::Text* score = numberText("0")) {
        score->setVisible(false);
        place(score, rowPosition + engine::Vec2(sign * kColumnX, 0.f), columnAnchor(companion));
        // Multiplied in 64 bits, so a large count times the reward cannot overflow 32 bits.
        const float total = static_cast<float>(static_cast<std::int64_t>(n) * r);
        auto* rise = engine::ActionFloat::create(countSeconds, 0.f, total, [score, r](float v) {
            // Rises one enemy's reward at a time.
            const std::int64_t whole = static_cast<std::int64_t>(std::floor(v));
            // With r = 100 a tween value of 250 gives 250 / 100 * 100 = 200, and the end value 300
            // stays 300. The test on r also prevents a division by zero.
            score->setString(std::to_string(r > 0 ? whole / r * r : 0));
        });
        // Score and count start at the same delay d and rise for the same time, so both reach
        // their final values together.
        score->runAction(engine::Sequence::create(engine::DelayTime::create(d), engine::Show::create(), rise));
    }
    // Not delayed: the sign stands there from the start while the numbers around it are still
    // hidden.
    place(numberText("X"), rowPosition + engine::Vec2(sign * kTimesX, 0.f), kCentre);
    if (engine::ui::Text* count = numberText(std::to_string(n))) {
        count->setVisible(false);
        // Anchored the opposite way to the score: the edge nearer the centre is fixed at 60, so a
        // number with more digits grows outwards and not into the sign at 40.
        place(count, rowPosition + engine::Vec2(sign * kCountX, 0.f), columnAnchor(!companion));
        auto* tween = engine::ActionFloat::create(countSeconds, 0.f, static_cast<float>(n), [count](float v) {
            count->setString(std::to_string(static_cast<std::int64_t>(std::floor(v))));
        });
        // One sound at the start and one for each kill: n = 3 plays four, at 0, 1, 2 and 3 times
        // kSecondsPerKill. The lower bound of 0 on n matters here, since a count of -2 would turn
        // n + 1 into a huge unsigned number.
        auto* ticks = engine::Repeat::create(
            engine::Sequence::create(engine::CallFunc::create([] { playEffect(SoundEffect::Score); }),
                                     engine::DelayTime::create(static_cast<float>(kSecondsPerKill))),
            static_cast<unsigned int>(n + 1));
        count->runAction(engine::Sequence::create(engine::DelayTime::create(d), engine::Show::create(),
                                                  engine::Spawn::createWithTwoActions(tween, ticks)));
    }
    // The picture and the step of the delay belong to the row, not to a side, so only the
    // companion's call goes on to them.
    if (!companion) {
        return;
    }
    if (Enemy* picture = Enemy::create(nullptr, kind, rowPosition, dataBots_)) {
        picture->setScale(kKindPictureScale);
        place(picture, rowPosition, kCentre);
    }
    // The next row starts after n kills' time and the gap, counted from this row's start d. The
    // sum is made in double and narrowed once at the end.
    tallyDelay_ = static_cast<float>(static_cast<double>(d) + n * kSecondsPerKill + kRowGapSeconds);
}

void ResultCompanionLayer::drawScore(const engine::Vec2& origin, bool companion) {
    // A tank that cannot be found is shown with a score of "0", so the column is never left blank.
    const Player* tank = companion ? partnerTank(level()) : localTank(level());
    engine::ui::Text* score = numberText(tank ? std::to_string(tank->getScore()) : "0");
    place(score, origin + engine::Vec2(sideSign(companion) * kColumnX, 0.f), columnAnchor(companion));
    showAfter(score, tallyDelay_);
}

void ResultCompanionLayer::drawReward(const engine::Vec2& origin, bool companion) {
    // Built from the same constant that setupScreen pays out, so the text and the payment cannot
    // drift apart.
    engine::ui::Text* reward = numberText(qv::toString("+", kStageReward, "$"));
    place(reward, origin + engine::Vec2(sideSign(companion) * kColumnX, 0.f), columnAnchor(companion));
    showAfter(reward, tallyDelay_ + kRewardAfterScoreSeconds, [] { playEffect(SoundEffect::Bonus); });
}

// ---- the way on

void ResultCompanionLayer::onBackClicked() {
    FORTARA_BREADCRUMB();
    // Mirrors the automatic way on, so leaving by hand and waiting lead to the same place.
    if (passed_) {
        playNextLevel();
    } else {
        onReplayClicked();
    }
}

void ResultCompanionLayer::playNextLevel() {
    FORTARA_BREADCRUMB();
    closeGateThenRestart(true);
}

void ResultCompanionLayer::onReplayClicked() {
    FORTARA_BREADCRUMB();
    closeGateThenRestart(false);
}

void ResultCompanionLayer::closeGateThenRestart(bool nextStage) {
    // The battle screen is held until the gate has closed: the restart goes to the one this
    // screen was shown for.
    engine::RefPtr<Game> game(getGame());
    // Without a game there is nothing to restart, so the gate is not closed either.
    if (!game) {
        return;
    }
    // The lambda holds its own reference to the game and does not capture this layer, so it does
    // not depend on the layer still being there when the gate has closed.
    closeGateThen([game, nextStage] {
        if (nextStage) {
            game->playNextOnlineMode();
        } else {
            game->replayOnlineMode();
        }
    });
}

}  // namespace fortara
