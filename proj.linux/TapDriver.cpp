#include "TapDriver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "SceneProbe.h"
#include "ShownState.h"
#include "engine/director/Director.h"
#include "engine/director/Event.h"
#include "engine/director/GLView.h"
#include "managers/PopupManager.h"
#include "online/DataManager.h"
#include "online/ServerConnector.h"
#include "online/SmartfoxLayer.h"
#include "sfs2x/SmartFox.h"
#include "sprites/level/Level.h"
#include "sprites/online/LevelCompanion.h"

namespace host {

namespace {

using json = nlohmann::json;

// The touch the driver's taps play (the mouse is 0, the keyboard 1 and 2, commands 3).
constexpr int kDriverTouch = 4;
constexpr long kFramesPerSecond = 60;
// How long each step of the road may take, in seconds of game time: far more than a round
// trip through the server and the screens it sets off.
constexpr long kLaunchSeconds = 120;
constexpr long kStepSeconds = 180;
constexpr long kBattleSeconds = 1800;
// A tap that set nothing off is played again after this long (a tap that came too early).
constexpr long kRetapFrames = 5 * kFramesPerSecond;

// The dialogs' English titles and the screens' layout members and selectors the taps find.
constexpr const char* kAccept = "Accept";
constexpr const char* kClaim = "Claim";
constexpr const char* kReady = "Ready";
constexpr const char* kRevive = "Revive";

const char* phaseName(int phase) {
    static const char* const names[] = {"the launch",         "the menu",   "the invite-friend dialog",
                                        "the invitation's answer", "the pre-match room", "the battle",
                                        "the result scene",   "the way back"};
    return names[phase];
}

// A figure the result scenes show: a number, a tally ("7/20"), a reward ("+2000$"), a time.
bool isFigure(const std::string& text) {
    bool digit = false;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (c != '+' && c != '/' && c != '$' && c != ':' && c != ',' && c != '.') {
            return false;
        }
    }
    return digit;
}

// The figures on show by row (their height, to whole points), each row's left and right of the
// screen's middle listed from the middle outwards: the result scenes put the player's column on
// the left and the partner's on the right.
json figureRows(const json& state) {
    const double middle = state.value("design", json::object()).value("width", 0.0) / 2.0;
    std::map<long, std::vector<std::pair<double, std::string>>> left;
    std::map<long, std::vector<std::pair<double, std::string>>> right;
    for (const json& node : state.value("nodes", json::array())) {
        const std::string text = node.value("text", "");
        if (!isFigure(text)) continue;
        const double x = node.value("x", 0.0);
        const long y = std::lround(node.value("y", 0.0));
        if (x < middle) left[y].emplace_back(middle - x, text);
        if (x > middle) right[y].emplace_back(x - middle, text);
        left[y];
        right[y];
    }
    json rows = json::array();
    for (auto& [y, mine] : left) {
        auto& theirs = right[y];
        std::sort(mine.begin(), mine.end());
        std::sort(theirs.begin(), theirs.end());
        json row = {{"y", y}, {"left", json::array()}, {"right", json::array()}};
        for (const auto& figure : mine) row["left"].push_back(figure.second);
        for (const auto& figure : theirs) row["right"].push_back(figure.second);
        rows.push_back(row);
    }
    return rows;
}

}  // namespace

TapDriver::TapDriver(Options options)
    : options_(std::move(options)), invite_(options_.partner, fortara::SmartfoxLayer::kWaitingTag) {}

void TapDriver::beforeFrame() {
    if (!battle_) return;
    ServerConnector* connector = ServerConnector::GetInstance();
    const auto client = connector ? connector->getSmartFox() : nullptr;
    if (client) eventsIn_ += static_cast<long>(client->QueuedEventCount());
}

TapDriver::Verdict TapDriver::fail(const std::string& reason) {
    failure_ = reason + " (" + where_ + ")";
    return Verdict::Failed;
}

void TapDriver::enter(Phase phase, long frame) {
    phase_ = phase;
    phaseSince_ = frame;
    std::fprintf(stderr, "driver: at %s (%.1f s)\n", phaseName(static_cast<int>(phase)),
                 static_cast<double>(frame) / kFramesPerSecond);
}

void TapDriver::tapNode(const json& node, long frame) {
    engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    if (!view) return;
    const engine::Vec2 at(node.value("x", 0.f), node.value("y", 0.f));
    view->injectTouchBegan(kDriverTouch, at);
    view->injectTouchEnded(kDriverTouch, at);
    lastTap_ = frame;
}

void TapDriver::backKey(long frame) {
    engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    if (!view) return;
    view->injectKey(engine::KeyCode::KEY_BACK, true);
    view->injectKey(engine::KeyCode::KEY_BACK, false);
    lastTap_ = frame;
}

// Every frame of the battle: the field held (its record is read after the battle scene has
// gone under the result scene), auto-play on, the outcome and the partner's leaving noted.
void TapDriver::keepBattle(long frame) {
    fortara::Game* game = runningBattle();
    if (game != nullptr && game->getLevel() != nullptr && battle_.get() != game) battle_ = game;
    if (!battle_ || battle_.get() != game) return;
    fortara::Level* level = battle_->getLevel();
    if (level == nullptr) return;
    // The outcome is the last end's: a revive puts an ended stage back in play.
    const bool ended = level->getState() == fortara::Level::Ended;
    if (ended && !ended_) {
        endedAt_ = frame;
        outcome_ = level->getDone() ? "won" : "lost";
        std::fprintf(stderr, "driver: the stage ended, %s, after %ld battle frames\n", outcome_.c_str(),
                     battleFrames_);
    }
    ended_ = ended;
    if (level->getState() != fortara::Level::Playing) return;
    endedAt_ = -1;
    if (options_.autoPlay && !battle_->isAutoPlay()) battle_->toggleAutoPlay();
    ++battleFrames_;
    if (battleFrames_ % kFramesPerSecond == 0) {
        // Read by scripts that act at a moment of the battle (the online check's leaver).
        std::fprintf(stderr, "driver: battle second %ld\n", battleFrames_ / kFramesPerSecond);
    }
    const std::size_t players = level->getPlayers().size();
    if (options_.online != Online::None && !partnerLeft_ && players < playersBefore_) {
        partnerLeft_ = true;
        partnerLeftFrame_ = battleFrames_;
        std::fprintf(stderr, "driver: the partner left at battle frame %ld\n", battleFrames_);
    }
    playersBefore_ = players;
}

TapDriver::Verdict TapDriver::afterFrame(long frame) {
    if (!options_.drive) {
        fortara::Game* game = runningBattle();
        fortara::Level* level = game ? game->getLevel() : nullptr;
        if (options_.autoPlay && level && level->getState() != fortara::Level::Ended && !game->isAutoPlay()) {
            game->toggleAutoPlay();
        }
        return Verdict::Running;
    }
    if (phase_ == Phase::Battle || phase_ == Phase::Result) keepBattle(frame);
    if (frame % kLookEvery != 0) return Verdict::Running;
    return look(frame, describeState());
}

TapDriver::Verdict TapDriver::look(long frame, const json& state) {
    const ShownState shown(state);
    const std::string screen = shown.screen();
    const std::string top = shown.topDialog();
    const std::string said = shown.topDialogTexts();
    if (seen_ != screen + "/" + top) {
        seen_ = screen + "/" + top;
        seenSince_ = frame;
        if (!top.empty()) {
            // Which message came up, for the log of a run that stalls on it.
            std::fprintf(stderr, "driver: %s on top (%.1f s): %s\n", top.c_str(),
                         static_cast<double>(frame) / kFramesPerSecond, said.c_str());
        }
    }
    where_ = "on " + (screen.empty() ? std::string("no screen") : screen) +
             (top.empty() ? "" : ", " + top + " on top" + (said.empty() ? "" : " saying " + said));
    const bool settled = frame - seenSince_ >= kSettleFrames && frame - lastTap_ >= kSettleFrames;
    const bool retap = frame - lastTap_ >= kRetapFrames;
    const long inPhase = frame - phaseSince_;
    const json online = state.value("online", json::object());
    const bool onlineRun = options_.online != Online::None;
    if (onlineRun && phase_ <= Phase::Menu) {
        ServerConnector* connector = ServerConnector::GetInstance();
        if (connector && !connector->connected && connector->failedAttempts >= kUnreachableAttempts) {
            return fail("could not reach the game server (" + std::to_string(connector->failedAttempts) +
                        " attempts failed)");
        }
    }
    // The battle screen, or the instant app's, which starts the edition in its battle.
    const bool inBattle = screen == "GameLayer" || screen == "InstantGameLayer";
    if (phase_ < Phase::Battle && inBattle) {
        enter(Phase::Battle, frame);
        coinsAtBattle_ = state.value("balances", json::object()).value("coins", 0.0);
        dollarsAtBattle_ = state.value("balances", json::object()).value("dollars", 0.0);
        mode_ = state.value("battle", json::object()).value("mode", -1);
    }

    // What comes up on its own before the road: the first launch's question, the daily gift,
    // the guest's invitation (which may come over either). Only the top dialog takes a tap.
    if (phase_ < Phase::Battle && settled) {
        if (top == "PrivacyDialog") {
            if (const auto accept = shown.topDialogButton(kAccept)) tapNode(*accept, frame);
            return Verdict::Running;
        }
        if (const auto claim = shown.topDialogButton(kClaim)) {
            tapNode(*claim, frame);
            return Verdict::Running;
        }
        if (options_.online == Online::Guest && phase_ < Phase::InRoom && top == "IncomingInviteDialog") {
            if (const auto accept = shown.topDialogButton(kAccept)) {
                tapNode(*accept, frame);
                enter(Phase::Invited, frame);
            }
            return Verdict::Running;
        }
    }

    switch (phase_) {
    case Phase::Launch:
        if (screen == "MenuLayer" && top.empty()) enter(Phase::Menu, frame);
        if (inPhase > kLaunchSeconds * kFramesPerSecond) return fail("the menu did not come up");
        break;
    case Phase::Menu:
        if (options_.online == Online::Host) {
            if (top == "InviteFriendDialog") {
                enter(Phase::Inviting, frame);
            } else if (screen == "MenuLayer" && top.empty() && online.value("loggedIn", false) && settled &&
                       (lastTap_ < phaseSince_ || retap)) {
                if (const auto button = shown.topNode("onMultiplayerClicked")) tapNode(*button, frame);
            }
        } else if (options_.online == Online::None && settled && (lastTap_ < phaseSince_ || retap)) {
            if (screen == "MenuLayer" && top.empty()) {
                if (const auto map = shown.topNode("onStageClicked")) tapNode(*map, frame);
            } else if (screen == "MapLayer" && top.empty()) {
                // The current stage's thumbnail: the map lists them in stage order.
                if (const auto stage = shown.nthNode("widgetMap", state.value("stage", 1))) tapNode(*stage, frame);
            } else if (top == "StageStartDialog") {
                if (const auto fight = shown.topNode("onFightClicked")) tapNode(*fight, frame);
            }
        }
        if (onlineRun && !online.value("loggedIn", false) && inPhase > kStepSeconds * kFramesPerSecond) {
            return fail("the menu did not log in to the game server");
        }
        if (inPhase > kStepSeconds * kFramesPerSecond * (options_.online == Online::Guest ? 2 : 1)) {
            return fail(options_.online == Online::Guest ? "no invitation came" : "the battle did not start");
        }
        break;
    case Phase::Inviting:
        if (top == "StageStartCompanionDialog") {
            enter(Phase::InRoom, frame);
        } else {
            const InviteAttempts::Step step = invite_.next(shown, frame, settled && (lastTap_ < phaseSince_ || retap));
            if (!step.failure.empty()) return fail(step.failure);
            if (step.tap) tapNode(*step.tap, frame);
        }
        if (inPhase > kStepSeconds * kFramesPerSecond) {
            return fail("the partner " + options_.partner + " was not listed or did not accept");
        }
        break;
    case Phase::Invited:
        if (top == "StageStartCompanionDialog") {
            enter(Phase::InRoom, frame);
        } else if (top == "InfoDialog" && settled) {
            // The room was gone when the invitation was taken (its host gave up waiting): the
            // message is closed and the next invitation awaited.
            if (const auto close = shown.topDialogLastButton()) {
                tapNode(*close, frame);
                enter(Phase::Menu, frame);
            }
        }
        if (inPhase > kStepSeconds * kFramesPerSecond) return fail("the pre-match room did not open");
        break;
    case Phase::InRoom:
        if (top == "StageStartCompanionDialog" && settled && (lastTap_ < phaseSince_ || retap)) {
            if (options_.online == Online::Host && shown.textOf("friendStatus") == kReady) {
                if (const auto start = shown.topNode("onStartClicked")) tapNode(*start, frame);
            } else if (options_.online == Online::Guest && !shown.textOf("friendName").empty() &&
                       shown.textOf("myStatus") != kReady) {
                if (const auto ready = shown.topNode("onReadyClicked")) tapNode(*ready, frame);
            }
        }
        if (inPhase > kStepSeconds * kFramesPerSecond) return fail("the battle did not start from the room");
        break;
    case Phase::Battle: {
        const std::string result = onlineRun ? "ResultCompanionLayer" : "ResultLayer";
        if (screen == result) {
            enter(Phase::Result, frame);
            resultSince_ = frame;
            break;
        }
        // An offer after a lost life is declined, as a player who lets it run out; the instant
        // app's, which only a revive closes, is taken.
        if (inBattle && settled && top.rfind("Revive", 0) == 0) {
            backKey(frame);
        } else if (inBattle && settled && top == "InfoDialog") {
            if (const auto revive = shown.topNode(kRevive)) tapNode(*revive, frame);
        }
        if (onlineRun && fortara::PopupManager::getInstance().getPopupText(fortara::LevelCompanion::kLeaveToastTag)) {
            leaveToast_ = true;
        }
        if (phase_ == Phase::Battle && endedAt_ >= 0 && frame - endedAt_ > kStepSeconds * kFramesPerSecond) {
            return fail("no result scene followed the stage's end (" + outcome_ + ")");
        }
        if (inPhase > kBattleSeconds * kFramesPerSecond) return fail("the stage did not end");
        break;
    }
    case Phase::Result: {
        // The tally counts up: the report waits until its figures have held still a second
        // (the scene moves on by itself a few seconds after its last figure shows).
        const std::string figures = figureRows(state).dump();
        if (figures != figures_) {
            figures_ = figures;
            figuresSince_ = frame;
        }
        const bool still = frame - figuresSince_ >= kFramesPerSecond && frame - resultSince_ >= kSettleFrames;
        if (!still && frame - resultSince_ < kResultSettleFrames) break;
        if (report_.is_null()) {
            report_ = resultReport(state, frame);
            if (!writeReport(report_)) return fail("cannot write the report " + options_.report);
            if (onlineRun) return Verdict::Done;
            enter(Phase::Returning, frame);
        }
        break;
    }
    case Phase::Returning:
        if (screen == "MenuLayer" || screen == "MapLayer") return Verdict::Done;
        if (!inBattle && top.empty() && settled && (lastTap_ < phaseSince_ || retap)) {
            // Back to the menu; the instant app's result has no back, its continue leads to the map.
            if (const auto back = shown.topNode("buttonBack")) {
                tapNode(*back, frame);
            } else if (const auto next = shown.topNode("buttonContinue")) {
                tapNode(*next, frame);
            }
        }
        if (inPhase > kStepSeconds * kFramesPerSecond) return fail("the result scene did not lead back");
        break;
    }
    return Verdict::Running;
}

json TapDriver::resultReport(const json& state, long frame) const {
    // Its texts by layout member (or name), and every text on show in walk order.
    json texts = json::object();
    json lines = json::array();
    for (const json& node : state.value("nodes", json::array())) {
        if (!node.contains("text")) continue;
        lines.push_back(node["text"]);
        const std::string key = node.value("member", node.value("name", std::string()));
        if (!key.empty() && !texts.contains(key)) texts[key] = node["text"];
    }
    const json balances = state.value("balances", json::object());
    const double coins = balances.value("coins", 0.0);
    const double dollars = balances.value("dollars", 0.0);
    ServerConnector* connector = ServerConnector::GetInstance();
    json report = {
        {"ok", true},
        {"outcome", outcome_},
        {"frames", battleFrames_},
        {"userId", connector ? connector->myUserId : 0},
        {"master", fortara::DataManager::getInstance().master},
        {"record", battle_ ? battle_->save().dump() : std::string()},
        {"result", {{"screen", state.value("screen", "")}, {"texts", texts}, {"lines", lines}, {"rows", figureRows(state)},
                    {"coins", coins}, {"dollars", dollars},
                    {"paid", {{"coins", coins - coinsAtBattle_}, {"dollars", dollars - dollarsAtBattle_}}}}},
        {"partnerLeft", partnerLeft_},
        {"partnerLeftFrame", partnerLeftFrame_},
        {"leaveToast", leaveToast_},
        {"mode", mode_},
        {"eventsIn", eventsIn_},
        {"simulatedSeconds", static_cast<double>(frame) / kFramesPerSecond},
    };
    if (battle_ && battle_->getLevel()) {
        report["stage"] = battle_->getLevel()->getLevelNo();
    }
    return report;
}

bool TapDriver::writeReport(const json& report) const {
    if (options_.report.empty()) return true;
    // Written whole beside the file, then renamed over it: a reader never sees half a report.
    const std::string temporary = options_.report + ".part";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << report.dump(-1, ' ', false, json::error_handler_t::replace) << "\n";
        if (!out.flush()) return false;
    }
    return std::rename(temporary.c_str(), options_.report.c_str()) == 0;
}

void TapDriver::reportFailure(const std::string& reason, long frame) {
    json report = {{"ok", false}, {"error", reason}, {"outcome", outcome_}, {"frames", battleFrames_},
                   {"partnerLeft", partnerLeft_}, {"simulatedSeconds", static_cast<double>(frame) / kFramesPerSecond}};
    writeReport(report);
}

}  // namespace host
