#include "MatchRun.h"

#include <android/log.h>
#include <android/log/LogCapture.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <thread>

#include "MatchActions.h"
#include "SceneProbe.h"
#include "dialogs/StageStartCompanionDialog.h"
#include "engine/base/Clock.h"
#include "SteppedClock.h"
#include "engine/base/Random.h"
#include "engine/base/RefPtr.h"
#include "engine/director/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"
#include "iap/GStoreAssets.h"
#include "iap/IAPManager.h"
#include "managers/PopupManager.h"
#include "online/DataManager.h"
#include "online/GameInfo.h"
#include "online/MatchingState.h"
#include "online/ServerConnector.h"
#include "online/SmartfoxLayer.h"
#include "online/UserInfo.h"
#include "scenes/GameLayer.h"
#include "scenes/ResultCompanionLayer.h"
#include "scenes/ResultPvPLayer.h"
#include "sfs2x/SmartFox.h"
#include "sfs2x/core/EventParams.h"
#include "sprites/Game.h"
#include "sprites/MultilingualText.h"
#include "sprites/bosses/BossManager.h"
#include "sprites/level/Level.h"
#include "sprites/level/LevelRandom.h"
#include "sprites/online/LevelCompanion.h"

namespace host {

namespace {

using json = nlohmann::json;

json failure(const std::string& error) { return {{"ok", false}, {"error", error}}; }

json success() { return {{"ok", true}}; }

std::optional<long> wholeNumber(const std::string& text, long low, long high) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || value < low || value > high) return std::nullopt;
    return value;
}

std::optional<std::vector<std::int32_t>> intList(const std::string& text) {
    const json value = json::parse(text, nullptr, false);
    if (!value.is_array()) return std::nullopt;
    std::vector<std::int32_t> out;
    for (const json& item : value) {
        if (!item.is_number_integer()) return std::nullopt;
        out.push_back(item.get<std::int32_t>());
    }
    return out;
}

struct MatchOptions {
    bool start = false;
    bool autoPlay = false;
    // After the co-op result scene: its continuation, the reopened room's ready, the next match.
    bool restart = false;
    std::string script;
    std::string report;
    double pace = 1.0;  // multiples of real time; 0 runs unpaced
    std::uint32_t seed = 5489u;
    long stopFrame = 0;  // 0: play to the end
    long dieFrame = 0;   // 0: never; else the game kills itself at that battle frame (a crash)
    long limitSeconds = 600;
    long lateFrames = 0;  // the battle opens this many frames after the server's start
    MatchActions::Plan actions;
};

std::optional<MatchOptions> matchOptions(const std::vector<std::string>& args, std::string& error) {
    MatchOptions options;
    for (const std::string& arg : args) {
        const std::size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        const std::string value = equals == std::string::npos ? "" : arg.substr(equals + 1);
        if (name == "start" && equals == std::string::npos) {
            options.start = true;
        } else if (name == "auto" && equals == std::string::npos) {
            options.autoPlay = true;
        } else if (name == "restart" && equals == std::string::npos) {
            options.restart = true;
        } else if (name == "script" && !value.empty()) {
            options.script = value;
        } else if (name == "report" && !value.empty()) {
            options.report = value;
        } else if (name == "pace") {
            char* end = nullptr;
            options.pace = std::strtod(value.c_str(), &end);
            if (value.empty() || *end != '\0' || !std::isfinite(options.pace) || options.pace < 0.0 ||
                options.pace > 1000.0) {
                error = "pace takes a multiple of real time from 0 (unpaced) to 1000";
                return std::nullopt;
            }
        } else if (name == "seed") {
            const auto seed = wholeNumber(value, 0, 4294967295L);
            if (!seed) {
                error = "seed takes a whole number";
                return std::nullopt;
            }
            options.seed = static_cast<std::uint32_t>(*seed);
        } else if (name == "stop") {
            const auto stop = wholeNumber(value, 1, MatchRun::kMaxFrames);
            if (!stop) {
                error = "stop takes a frame from 1 to " + std::to_string(MatchRun::kMaxFrames);
                return std::nullopt;
            }
            options.stopFrame = *stop;
        } else if (name == "die") {
            const auto die = wholeNumber(value, 1, MatchRun::kMaxFrames);
            if (!die) {
                error = "die takes a frame from 1 to " + std::to_string(MatchRun::kMaxFrames);
                return std::nullopt;
            }
            options.dieFrame = *die;
        } else if (name == "late") {
            const auto late = wholeNumber(value, 1, MatchRun::kMaxLateFrames);
            if (!late) {
                error = "late takes frames from 1 to " + std::to_string(MatchRun::kMaxLateFrames);
                return std::nullopt;
            }
            options.lateFrames = *late;
        } else if (name == "limit") {
            const auto limit = wholeNumber(value, 1, MatchRun::kMaxLimitSeconds);
            if (!limit) {
                error = "limit takes real seconds from 1 to " + std::to_string(MatchRun::kMaxLimitSeconds);
                return std::nullopt;
            }
            options.limitSeconds = *limit;
        } else if (MatchActions::takeOption(name, value, options.actions, error)) {
            if (!error.empty()) return std::nullopt;
        } else {
            error = "unknown match option: " + arg;
            return std::nullopt;
        }
    }
    if (options.autoPlay && !options.script.empty()) {
        error = "auto and script exclude each other";
        return std::nullopt;
    }
    return options;
}

// One script entry: from its frame on, the stick held that way (or let go) and fire held or not.
struct ScriptStep {
    std::string stick;  // "up", "down", "left", "right" or "none"
    bool fire = false;
};

std::optional<std::map<long, ScriptStep>> readScript(const std::string& path, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "the script " + path + " cannot be read";
        return std::nullopt;
    }
    const json table = json::parse(std::string(std::istreambuf_iterator<char>(in), {}), nullptr, false);
    if (!table.is_array()) {
        error = "the script " + path + " is not a JSON array";
        return std::nullopt;
    }
    std::map<long, ScriptStep> steps;
    for (const json& entry : table) {
        const json frame = entry.is_object() ? entry.value("frame", json()) : json();
        const std::string stick = entry.is_object() ? entry.value("stick", std::string("none")) : "";
        if (!frame.is_number_integer() || frame.get<long>() < 0 ||
            (stick != "up" && stick != "down" && stick != "left" && stick != "right" && stick != "none") ||
            (entry.contains("fire") && !entry["fire"].is_boolean())) {
            error = "a script entry is not {\"frame\": N, \"stick\": up|down|left|right|none, \"fire\": bool}";
            return std::nullopt;
        }
        steps[frame.get<long>()] = ScriptStep{stick, entry.value("fire", false)};
    }
    return steps;
}

void playStep(const ScriptStep& step, KeyboardPlay& keys) {
    for (const char* direction : {"up", "down", "left", "right"}) {
        if (direction != step.stick) keys.key(direction, false);
    }
    if (step.stick != "none") keys.key(step.stick, true);
    keys.key("space", step.fire);
}

// How long a player looks at the reopened room before taking its ready: two seconds.
constexpr long kReadDelayFrames = 120;

// The commands a report lists: the last ones that came in.
constexpr std::size_t kRecentCommands = 16;
// The warning lines a report quotes: the first ones.
constexpr std::size_t kReportedWarnings = 8;

// The warning and error lines a run wrote, and the first few of them.
struct WarningTally {
    long count = 0;
    std::vector<std::string> first;
    void take(android::ScopedLogCapture& log) {
        for (const android::LogEntry& entry : log.entries()) {
            if (entry.priority < ANDROID_LOG_WARN) continue;
            ++count;
            if (first.size() < kReportedWarnings) first.push_back(entry.text);
        }
        log.clear();
    }
    void into(json& reply) const {
        reply["warnings"] = count;
        reply["firstWarnings"] = first;
    }
};

// The lobby's extension-response slot with the in-match commands noted before they go on to
// the battle screen's handler that held the slot.
struct TrafficTap {
    fortara::SmartfoxLayer::ExtensionResponseCallback inner;
    std::shared_ptr<long> lastInMatch;  // the run's frame of the last in-match command
    std::shared_ptr<std::chrono::steady_clock::time_point> lastInMatchAt;  // and its real time
    std::shared_ptr<long> now;
    std::shared_ptr<std::vector<std::string>> recent;  // the last commands, oldest first
    std::shared_ptr<MatchActions> actions;
    void operator()(fortara::SmartfoxLayer::Event event) const {
        std::string name;
        if (event && event->Params()->Holds("cmd", Sfs2X::Core::EventParams::Kind::Text)) {
            name = event->Params()->GetString("cmd");
            if (fortara::LevelCompanion::isInMatchCommand(name)) {
                *lastInMatch = *now;
                *lastInMatchAt = std::chrono::steady_clock::now();
            }
            if (recent->size() >= kRecentCommands) recent->erase(recent->begin());
            recent->push_back(name);
        }
        const auto fields = name.empty() ? fortara::SmartfoxLayer::Params() : event->Params()->GetSFSObject("params");
        if (actions) actions->beforeCommand(name, fields, runningBattle());
        if (inner) inner(event);
        if (actions) actions->afterCommand(name, fields, runningBattle());
    }
};

// Puts the tap in front of whatever handler holds the slot (the battle screen sets it again
// each time it enters its scene).
void tapTraffic(fortara::SmartfoxLayer& lobby, const TrafficTap& tap) {
    if (lobby.getExtensionResponseCallback().target<TrafficTap>() != nullptr) return;
    TrafficTap wrapped = tap;
    wrapped.inner = lobby.getExtensionResponseCallback();
    lobby.setExtensionResponseCallback(wrapped);
}

template <class T>
T* shownNode() {
    T* found = nullptr;
    forEachShownNode([&](engine::Node* node) {
        found = dynamic_cast<T*>(node);
        return found == nullptr;
    });
    return found;
}

std::int32_t dollars() {
    return fortara::IAPManager::getInstance().getItemBalance(std::string(fortara::GStoreAssets::DollarItemId));
}

// What the co-op result scene shows, by column: the kill total, each row's count and amount,
// the score and the stage reward ("" where the scene put nothing), and the boss reward with its
// column.
json companionResultShown(fortara::ResultCompanionLayer* layer, bool bossRow) {
    engine::ui::Widget* content = layer->getContentWidget();
    const auto textAt = [&](float x, float y) -> std::string {
        if (content == nullptr) return "";
        const engine::Vec2 wanted = layer->getOrigin() + engine::Vec2(x, y);
        for (engine::Node* child : content->getChildren()) {
            auto* text = dynamic_cast<engine::ui::Text*>(child);
            const engine::Vec2 at = layer->convertToNodeSpace(content->convertToWorldSpace(child->getPosition()));
            if (text != nullptr && at.distance(wanted) < 0.5f) return text->getString();
        }
        return "";
    };
    const float b = bossRow ? 1.f : 0.f;
    const auto column = [&](float sign) {
        json counts = json::array();
        json amounts = json::array();
        for (int row = 0; row < 4; ++row) {
            const float y = 15.f - 30.f * static_cast<float>(row);
            counts.push_back(textAt(60.f * sign, y));
            amounts.push_back(textAt(150.f * sign, y));
        }
        return json{{"total", textAt(150.f * sign, 45.f)},
                    {"counts", counts},
                    {"amounts", amounts},
                    {"score", textAt(150.f * sign, -30.f * (3.5f + b))},
                    {"reward", textAt(150.f * sign, -30.f * (4.5f + b))}};
    };
    json shown{{"left", column(-1.f)}, {"right", column(1.f)}};
    if (bossRow) {
        const std::string mine = textAt(-150.f, -105.f);
        shown["boss"] = {{"column", mine.empty() ? "right" : "left"},
                         {"reward", mine.empty() ? textAt(150.f, -105.f) : mine}};
    }
    return shown;
}

// The battle held still at the stop frame: its step paused, and every timer and action of its
// nodes (the tanks' AI and auto-play ticks, the bosses' volleys, the spawner), as a scene pushed
// over it would, while the partner's messages still reach it.
void holdStill(fortara::Game* battle) {
    battle->pauseGame();
    std::vector<engine::Node*> pending{battle};
    while (!pending.empty()) {
        engine::Node* node = pending.back();
        pending.pop_back();
        node->pause();
        pending.insert(pending.end(), node->getChildren().begin(), node->getChildren().end());
    }
}

// The duel's result scene shown and set up, or null.
fortara::ResultPvPLayer* shownDuelResult() {
    fortara::ResultPvPLayer* result = shownNode<fortara::ResultPvPLayer>();
    return result != nullptr && result->isSetUp() ? result : nullptr;
}

std::int32_t walletCoins() {
    return fortara::IAPManager::getInstance().getItemBalance(std::string(fortara::GStoreAssets::CoinCurrencyItemId));
}

// What the duel's result scene shows: both outcome words' keys and both coin texts.
json resultShown(const fortara::ResultPvPLayer& result) {
    const auto key = [](const fortara::MultilingualText* text) {
        return text != nullptr && text->getKey() ? json(*text->getKey()) : json();
    };
    const auto label = [](const engine::Label* text) { return text != nullptr ? json(text->getString()) : json(); };
    return {{"mine", key(result.getMyResult())},
            {"partners", key(result.getFriendResult())},
            {"myCoins", label(result.getMyResultCoin())},
            {"partnersCoins", label(result.getFriendResultCoin())}};
}

json join(const std::vector<std::string>& args) {
    const auto room = args.size() == 1 ? wholeNumber(args[0], 1, 2147483647L) : std::nullopt;
    if (!room) return failure("usage: join ROOM");
    fortara::SmartfoxLayer* lobby = fortara::SmartfoxLayer::getInstance();
    if (lobby == nullptr) return failure("no lobby");
    lobby->requestJoinRoom(static_cast<int>(*room), [](bool) {});
    return success();
}

json game(const std::vector<std::string>& args) {
    const auto mode = args.size() == 2 ? wholeNumber(args[0], 3, 4) : std::nullopt;
    const auto stage = args.size() == 2 ? wholeNumber(args[1], 1, 1004) : std::nullopt;
    if (!mode || !stage) return failure("usage: game MODE STAGE (mode 3 or 4)");
    const auto info = fortara::DataManager::getInstance().getGameInfo();
    info->mode = static_cast<fortara::GameMode>(*mode);
    info->level = static_cast<std::int32_t>(*stage);
    return success();
}

json compose(const std::vector<std::string>& args) {
    if (args.size() != 3) return failure("usage: compose KINDS COUNTS QUEUE (JSON lists of whole numbers)");
    const auto kinds = intList(args[0]);
    const auto counts = intList(args[1]);
    const auto queue = intList(args[2]);
    if (!kinds || !counts || !queue) return failure("compose takes three JSON lists of whole numbers");
    fortara::DataManager& store = fortara::DataManager::getInstance();
    store.setEnemiesType(*kinds);
    store.setEnemiesCount(*counts);
    store.setEnemiesLeft(*queue);
    return success();
}

// The partner as the accepted invitation leaves it in the online data store: the room a result
// screen reopens knows its partner by it.
json partner(const std::vector<std::string>& args) {
    if (args.size() != 2 || args[0].empty() || args[1].empty()) return failure("usage: partner NAME ID");
    fortara::DataManager::getInstance().getFriendInfo()->clone(std::make_shared<fortara::UserInfo>(args[0], args[1]));
    return success();
}

json ready(const std::vector<std::string>& args) {
    if (!args.empty()) return failure("usage: ready");
    fortara::SmartfoxLayer* lobby = fortara::SmartfoxLayer::getInstance();
    if (lobby == nullptr) return failure("no lobby");
    lobby->requestMatchingStateUpdate(fortara::DataManager::getInstance().getMyInfo(), fortara::MatchingState::Ready);
    return success();
}

// The started game's battle scene, as the pre-match room opens it.
bool openBattle(const fortara::SmartfoxLayer::Params& start, std::string& error) {
    if (!start || start->GetType("key_is_success") != Sfs2X::SFSDataType::Bool || !start->GetBool("key_is_success")) {
        error = "the server refused the start";
        return false;
    }
    const auto settings = fortara::GameInfo::newFromSFSObject(start->GetSFSObject("k_g_info"));
    if (!settings) {
        error = "the start holds no game settings";
        return false;
    }
    fortara::DataManager::getInstance().getGameInfo()->clone(settings);
    engine::Director* director = engine::Director::getInstance();
    director->popToRootScene();
    engine::Scene* battle = fortara::GameLayer::scene(settings->mode, settings->level);
    if (battle == nullptr) {
        error = "no battle scene for the started game";
        return false;
    }
    director->pushScene(battle);
    return true;
}

json match(const std::vector<std::string>& args, const std::function<bool()>& stepOne, KeyboardPlay& keys,
           int& exitStatus) {
    std::string error;
    const auto options = matchOptions(args, error);
    if (!options) return failure(error + " (usage: match [start] [auto | script=FILE] [restart] [pace=X] [seed=N] "
                                         "[stop=FRAME] [die=FRAME] [late=FRAMES] [booster=FRAME:INDEX] "
                                         "[lastlife=FRAME:pay|wait] [limit=SECONDS] [report=FILE])");
    std::map<long, ScriptStep> script;
    if (!options->script.empty()) {
        auto read = readScript(options->script, error);
        if (!read) return failure(error);
        script = std::move(*read);
    }
    fortara::SmartfoxLayer* lobby = fortara::SmartfoxLayer::getInstance();
    ServerConnector* connector = ServerConnector::GetInstance();
    if (lobby == nullptr || connector == nullptr || !connector->loggedIn) return failure("not logged in to the zone");

    SteppedClock clock(engine::Clock::get(), options->seed);
    SteppedClock::Scope installed(clock);
    engine::seedRandom(options->seed);
    std::srand(options->seed);
    fortara::LevelRandom::reseedFromClock();

    fortara::SmartfoxLayer::Params startParams;
    bool started = false;
    long startedAtStep = 0;
    long stepped = 0;  // every frame of the run
    lobby->setStartGameSmartfoxCallback([&](fortara::SmartfoxLayer::Params params) {
        startParams = params;
        started = true;
        startedAtStep = stepped;
    });
    if (options->start) lobby->requestGameStart();

    android::ScopedLogCapture log(true);
    WarningTally warnings;
    long frames = 0;        // frames of the battle, from the first its level is on the field
    long endedAtStep = -1;
    std::chrono::steady_clock::time_point endedAt;
    TrafficTap tap{{}, std::make_shared<long>(0), std::make_shared<std::chrono::steady_clock::time_point>(),
                   std::make_shared<long>(0), std::make_shared<std::vector<std::string>>(),
                   std::make_shared<MatchActions>(options->actions)};
    // Server events waiting at the start of each battle frame: their sum and the most at once.
    long eventsIn = 0;
    long largestBacklog = 0;
    bool battleOpened = false;
    bool stopped = false;
    // The battle frame at which the partner's tank left the player list, and the first frame
    // after it at which an enemy came onto the field (-1: none).
    long partnerLeftFrame = -1;
    long spawnAfterLeaveFrame = -1;
    // From the leave on, the first frame the field had room for an enemy with more queued.
    long roomAfterLeaveFrame = -1;
    std::size_t playersBefore = 0;
    std::size_t queueBefore = 0;
    engine::RefPtr<fortara::Game> held;
    std::string outcome;
    // The wallet as the level ended, and what the result scene showed once set up.
    std::int32_t coinsAtEnd = 0;
    json resultReport;
    // The restart: the ended match's record and level, the room's ready and start taken, and
    // the dollars before the result scene paid.
    std::string endedRecord;
    engine::RefPtr<fortara::Level> endedLevel;  // held, so a new level never takes its address
    std::int32_t dollarsAtEnd = 0;
    bool readyTaken = false;
    bool startTaken = false;
    bool friendReady = false;
    long roomSeenAt = -1;
    json restarted;
    // The last info lines after the end, for a restart that did not come.
    std::vector<std::string> afterEnd;
    const auto begin = std::chrono::steady_clock::now();
    const auto deadline = begin + std::chrono::seconds(options->limitSeconds);

    const auto finish = [&](json reply) {
        lobby->setStartGameSmartfoxCallback({});
        keys.liftAll();
        reply["frames"] = frames;
        if (!reply.contains("outcome")) reply["outcome"] = outcome;
        reply["steppedFrames"] = stepped;
        reply["lastInMatchStep"] = *tap.lastInMatch;
        reply["endedAtStep"] = endedAtStep;
        reply["realSecondsAfterEnd"] =
            endedAtStep < 0 ? 0.0
                            : std::chrono::duration<double>(std::chrono::steady_clock::now() - endedAt).count();
        reply["levelState"] = held && held->getLevel() ? held->getLevel()->getState() : -1;
        reply["userId"] = connector->myUserId;
        reply["master"] = fortara::DataManager::getInstance().master;
        warnings.into(reply);
        reply["recentCommands"] = *tap.recent;
        reply["eventsIn"] = eventsIn;
        reply["largestBacklog"] = largestBacklog;
        reply["partnerLeftFrame"] = partnerLeftFrame;
        reply["spawnAfterLeaveFrame"] = spawnAfterLeaveFrame;
        reply["roomAfterLeaveFrame"] = roomAfterLeaveFrame;
        reply["result"] = resultReport;
        reply["actions"] = tap.actions->report();
        reply["walletChange"] = endedAtStep < 0 ? 0 : walletCoins() - coinsAtEnd;
        reply["leaveToast"] =
            fortara::PopupManager::getInstance().getPopupText(fortara::LevelCompanion::kLeaveToastTag) != nullptr;
        if (!endedRecord.empty()) {
            reply["record"] = endedRecord;
        } else if (held) {
            reply["record"] = held->save().dump();
        }
        if (!restarted.is_null()) reply["restart"] = restarted;
        if (options->restart) {
            reply["room"] = {{"readyTaken", readyTaken}, {"startTaken", startTaken}, {"friendReady", friendReady}};
            if (restarted.is_null()) reply["afterEnd"] = afterEnd;
        }
        if (!options->report.empty()) std::ofstream(options->report) << reply.dump() << "\n";
        if (!reply.value("ok", false)) exitStatus = 1;
        return reply;
    };

    while (true) {
        if (std::chrono::steady_clock::now() > deadline) {
            return finish(failure("the match did not end within " + std::to_string(options->limitSeconds) +
                                  " real seconds"));
        }
        if (options->pace > 0.0) {
            std::this_thread::sleep_until(
                begin + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            std::chrono::duration<double>(static_cast<double>(stepped) / (60.0 * options->pace))));
        }
        const auto client = connector->getSmartFox();
        const std::size_t queued = client ? client->QueuedEventCount() : 0;
        *tap.now = stepped;
        if (held) {
            tapTraffic(*lobby, tap);
            eventsIn += static_cast<long>(queued);
            largestBacklog = std::max(largestBacklog, static_cast<long>(queued));
        }
        if (!stepOne()) return finish(failure("the frame loop stopped"));
        clock.advance(1.0 / 60.0);
        ++stepped;
        if (options->restart && !outcome.empty()) {
            for (const android::LogEntry& entry : log.entries()) {
                if (entry.priority < ANDROID_LOG_INFO) continue;
                if (afterEnd.size() >= kRecentCommands * 2) afterEnd.erase(afterEnd.begin());
                afterEnd.push_back(entry.text.substr(0, 200));
            }
        }
        warnings.take(log);

        if (started && !battleOpened && stepped - startedAtStep >= options->lateFrames) {
            if (!openBattle(startParams, error)) return finish(failure(error));
            battleOpened = true;
        }
        if (!held && battleOpened) {
            fortara::Game* game = runningBattle();
            if (game != nullptr && game->getLevel() != nullptr) held = game;
        }
        if (!held) continue;
        fortara::Level* level = held->getLevel();
        if (level == nullptr) continue;

        const std::size_t players = level->getPlayers().size();
        const std::size_t queue = level->getNumberOfEnemiesLeft();
        if (partnerLeftFrame < 0 && players < playersBefore) partnerLeftFrame = frames;
        if (partnerLeftFrame >= 0 && roomAfterLeaveFrame < 0 && queue > 0 &&
            static_cast<long>(level->getEnemies().size()) < level->getMaxActiveEnemies()) {
            roomAfterLeaveFrame = frames;
        }
        if (partnerLeftFrame >= 0 && spawnAfterLeaveFrame < 0 && queue < queueBefore) spawnAfterLeaveFrame = frames;
        playersBefore = players;
        queueBefore = queue;
        if (options->dieFrame != 0 && frames >= options->dieFrame) {
            // As a crashed or killed game: no goodbye to the server or the partner.
            std::raise(SIGKILL);
        }
        if (outcome.empty()) {
            if (options->autoPlay && !held->isAutoPlay()) held->toggleAutoPlay();
            const auto step = script.find(frames);
            if (step != script.end()) playStep(step->second, keys);
            const std::string failed = tap.actions->afterFrame(frames, *held, connector->myUserId);
            if (!failed.empty()) return finish(failure(failed));
            ++frames;
            if (level->getState() == fortara::Level::Ended) {
                outcome = level->getDone() ? "won" : "lost";
            } else if (options->stopFrame != 0 && frames >= options->stopFrame) {
                // The field holds still; the frames go on so the partner's last messages land.
                stopped = true;
                outcome = "stopped";
            }
            if (stopped) holdStill(held.get());
            if (!outcome.empty()) {
                // An ended match falls quiet by itself; nothing here stops its tanks. The battle
                // scene goes on into its result scene, which pauses the battle under it.
                endedAtStep = stepped;
                endedAt = std::chrono::steady_clock::now();
                coinsAtEnd = walletCoins();
                endedLevel = level;
                dollarsAtEnd = dollars();
                keys.liftAll();
                *tap.lastInMatch = stepped;
                *tap.lastInMatchAt = endedAt;
            }
            continue;
        }
        // A duel's end goes on into its result scene: the report says what it showed and paid.
        const bool duel = held->getGameMode() == fortara::GameMode::PvP;
        if (duel && resultReport.is_null()) {
            if (const fortara::ResultPvPLayer* result = shownDuelResult()) resultReport = resultShown(*result);
        }
        const bool resultDone =
            !duel || !resultReport.is_null() || stepped - endedAtStep >= MatchRun::kResultWaitFrames;
        // Quiet: no in-match command for a second (keep-alives and lobby answers do not count),
        // of game time and of real time: the partner's frames run on its own real clock.
        const bool quiet = stepped - *tap.lastInMatch >= MatchRun::kQuietFrames &&
                           std::chrono::steady_clock::now() - *tap.lastInMatchAt >= MatchRun::kQuietRealTime;
        if (!options->restart) {
            if (resultDone && quiet) break;
            continue;
        }
        // The result scene's continuation reopens the room; the players take its ready as they
        // would (the guest its ready, the host its start once the guest shows ready).
        auto* room = shownNode<fortara::StageStartCompanionDialog>();
        if (endedRecord.empty() && (quiet || room != nullptr)) endedRecord = held->save().dump();
        if (room != nullptr) {
            if (resultReport.is_null()) {
                if (auto* shown = shownNode<fortara::ResultCompanionLayer>()) {
                    const bool boss = fortara::BossManager::getBossTypeWithLevel(endedLevel->getLevelNo()) !=
                                      fortara::BossType::None;
                    resultReport = companionResultShown(shown, boss);
                    resultReport["dollarsPaid"] = dollars() - dollarsAtEnd;
                    resultReport["stage"] = endedLevel->getLevelNo();
                }
            }
            const bool host = fortara::DataManager::getInstance().master;
            if (roomSeenAt < 0) roomSeenAt = stepped;
            // A player looks at the room before the tap: the partner's room is open by then.
            if (!readyTaken && !host && stepped - roomSeenAt >= kReadDelayFrames) {
                room->onReadyClicked();
                readyTaken = true;
            }
            friendReady = room->isFriendReady();
            if (!startTaken && host && room->isFriendReady()) {
                room->onStartClicked();
                startTaken = true;
            }
        }
        // The server's start plays the next match in the battle screen, the result scene popped.
        const fortara::Level* now = held->getLevel();
        const engine::Scene* running = engine::Director::getInstance()->getRunningScene();
        if (now != nullptr && now != endedLevel.get() && !resultReport.is_null() && running != nullptr &&
            dynamic_cast<fortara::GameLayer*>(running->getChildByTag(fortara::GameLayer::kRootTag)) != nullptr) {
            restarted = {{"stage", held->getLevelNo()},
                         {"levelStage", now->getLevelNo()},
                         {"sameScreen", runningBattle() == held.get()},
                         {"resultShown", shownNode<fortara::ResultCompanionLayer>() != nullptr},
                         {"levelState", now->getState()},
                         {"secondsAfterEnd", static_cast<double>(stepped - endedAtStep) / 60.0}};
            break;
        }
    }
    json reply = success();
    reply["outcome"] = outcome;
    reply["stopped"] = stopped;
    return finish(reply);
}

// After a match has answered: frames until a second of game and of real time passed with no
// in-match command, then the record again. Once both partners have answered their match, each
// holds still and the last of the other's messages are on their way: this record is final.
json settle(const std::vector<std::string>& args, const std::function<bool()>& stepOne) {
    if (!args.empty()) return failure("usage: settle");
    fortara::SmartfoxLayer* lobby = fortara::SmartfoxLayer::getInstance();
    fortara::Game* battle = runningBattle();
    const TrafficTap* slot = lobby != nullptr ? lobby->getExtensionResponseCallback().target<TrafficTap>() : nullptr;
    if (battle == nullptr && (shownDuelResult() != nullptr || shownNode<fortara::ResultCompanionLayer>() != nullptr ||
                              shownNode<fortara::StageStartCompanionDialog>() != nullptr)) {
        // The battle left the screen for its result and stopped listening: its match's record
        // is final, nothing more lands in it.
        json reply = success();
        reply["resultShown"] = true;
        return reply;
    }
    if (battle == nullptr || slot == nullptr) return failure("no match has been played here");
    // A copy: the slot's own goes when the battle leaves the screen (its result scene) meanwhile;
    // the counters are shared with it.
    const TrafficTap copy = *slot;
    const TrafficTap* tap = &copy;
    engine::RefPtr<fortara::Game> held(battle);
    android::ScopedLogCapture log(true);
    WarningTally warnings;
    const auto begin = std::chrono::steady_clock::now();
    const auto deadline = begin + MatchRun::kSettleLimit;
    long stepped = 0;
    *tap->lastInMatch = 0;
    *tap->lastInMatchAt = begin;
    while (stepped - *tap->lastInMatch < MatchRun::kQuietFrames ||
           std::chrono::steady_clock::now() - *tap->lastInMatchAt < MatchRun::kQuietRealTime) {
        if (std::chrono::steady_clock::now() > deadline) return failure("the partner's messages did not stop");
        // A frame a millisecond at the most: the field holds still, only messages come in.
        std::this_thread::sleep_until(begin + std::chrono::milliseconds(stepped));
        *tap->now = stepped;
        if (!stepOne()) return failure("the frame loop stopped");
        ++stepped;
        warnings.take(log);
    }
    json reply = success();
    warnings.into(reply);
    reply["record"] = held->save().dump();
    return reply;
}

}  // namespace

bool MatchRun::isMatchCommand(const std::string& command) {
    return command == "join" || command == "game" || command == "compose" || command == "partner" ||
           command == "ready" || command == "match" || command == "settle";
}

json MatchRun::run(const std::string& command, const std::vector<std::string>& args,
                   const std::function<bool()>& stepOne, KeyboardPlay& keys, int& exitStatus) {
    if (command == "join") return join(args);
    if (command == "game") return game(args);
    if (command == "compose") return compose(args);
    if (command == "partner") return partner(args);
    if (command == "ready") return ready(args);
    if (command == "match") return match(args, stepOne, keys, exitStatus);
    if (command == "settle") return settle(args, stepOne);
    return failure("unknown command: " + command);
}

}  // namespace host
