/*
 * Stores the game's saved items in one file of the writable folder and answers the reads and
 * writes that reach it through the data chain. A table with one row per item number decides the
 * route: onSaving() and onLoading() look up the row and take the tagged, high-score, memory-only
 * or plain path, and an absent item is given its default. File writes end in writeContent(), which
 * commits the wallet's file together with this one when it has changes. initialize() comes first,
 * as it recovers an unfinished commit, opens the file and fills the tables that later calls read.
 */
#include "managers/Preferences.h"

#include <fortara/BuildSettings.h>

#include <algorithm>
#include <cstddef>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <type_traits>

#include "constants/Achievements.h"
#include "constants/MilitaryRanks.h"
#include "constants/TankCatalogue.h"
#include "constants/TankRecordKeys.h"
#include "engine/base/Clock.h"
#include "engine/platform/FileUtils.h"
#include "iap/IAPManager.h"
#include "managers/Breadcrumb.h"
#include "managers/SaveJournal.h"
#include "managers/SavedTables.h"
#include "online/DataManager.h"
#include "qv/core/Assert.h"
#include "qv/core/Logger.h"
#include "qv/stagekit/Sha1.h"
#include "services/ConfigDefaults.h"
#include "services/ServiceLocator.h"
#include "sprites/CrateItem.h"

namespace fortara {

namespace {

// The source file as the crash log names it for refused items.
constexpr const char* kCrashLogFile = "Classes/managers/Preferences";
// Besides opening the store, this name lets writeContent() tell whether the store lies in the
// current writable folder, and it names the file in the journal.
constexpr const char* kFileName = "tank_game_data.json";

// The value of an item, as the table names it.
enum class Value { Refused, Bool, Unsigned64, Signed64, Text, Enumeration, Pair, Table };
// The key arguments of an item, in order.
enum class Keys { None, Stage, Row, StageDifficulty };
// Where an item's default comes from.
enum class Default { Text, Now, Crates, CrateKeys, CrateSlots, MemoryOnly, None };

// The rules for one item number. The value and key columns are compared with the typed descriptors
// at compile time; the tagged flag and the default's source steer loading and saving at run time.
struct Item {
    qv::DataId id;
    Value value;
    Keys keys;
    bool tagged;
    Default from;
    const char* text;  // the default when `from` is Text
};

// clang-format off
constexpr Item kItems[] = {
    // id  value                keys                   tagged  default              text
    {0,  Value::Bool,        Keys::None,            false, Default::Text,       "1"},
    {1,  Value::Bool,        Keys::None,            false, Default::Text,       "1"},
    {2,  Value::Refused,     Keys::None,            false, Default::None,       ""},
    {3,  Value::Unsigned64,  Keys::None,            false, Default::Text,       "0"},
    {4,  Value::Text,        Keys::None,            false, Default::Text,       ""},
    {5,  Value::Unsigned64,  Keys::None,            false, Default::Text,       "0"},
    {6,  Value::Signed64,    Keys::None,            false, Default::Now,        ""},
    {7,  Value::Enumeration, Keys::None,            false, Default::Text,       "0"},
    {8,  Value::Unsigned64,  Keys::None,            false, Default::Text,       "0"},
    {9,  Value::Unsigned64,  Keys::None,            true,  Default::Text,       "1"},
    {10, Value::Unsigned64,  Keys::None,            true,  Default::Text,       "0"},
    {11, Value::Unsigned64,  Keys::None,            true,  Default::Text,       "3"},
    {12, Value::Unsigned64,  Keys::None,            true,  Default::Text,       "0"},
    {13, Value::Unsigned64,  Keys::None,            true,  Default::Text,       "1"},
    {14, Value::Bool,        Keys::None,            true,  Default::Text,       "0"},
    {15, Value::Text,        Keys::None,            false, Default::Text,       "g"},
    {16, Value::Unsigned64,  Keys::None,            false, Default::Text,       "0"},
    {17, Value::Unsigned64,  Keys::None,            false, Default::Text,       "0"},
    {18, Value::Enumeration, Keys::None,            false, Default::Text,       "0"},
    {19, Value::Enumeration, Keys::None,            false, Default::Text,       "1"},
    {20, Value::Text,        Keys::None,            false, Default::Text,       "en"},
    {21, Value::Pair,        Keys::Row,             false, Default::Text,       R"({"0":"","1":0})"},
    {22, Value::Bool,        Keys::None,            false, Default::Text,       "0"},
    {23, Value::Bool,        Keys::Stage,           false, Default::Text,       "0"},
    {24, Value::Bool,        Keys::None,            false, Default::MemoryOnly, ""},
    {25, Value::Signed64,    Keys::None,            false, Default::Text,       "0"},
    {26, Value::Text,        Keys::None,            false, Default::Text,       "0"},
    {27, Value::Bool,        Keys::None,            false, Default::Text,       "0"},
    {28, Value::Text,        Keys::None,            false, Default::Text,       "0"},
    {29, Value::Signed64,    Keys::None,            false, Default::Text,       "0"},
    {30, Value::Bool,        Keys::None,            false, Default::Text,       "0"},
    {31, Value::Bool,        Keys::StageDifficulty, false, Default::Text,       "0"},
    {32, Value::Signed64,    Keys::None,            false, Default::Text,       "0"},
    {33, Value::Table,       Keys::None,            false, Default::Text,       "0"},
    {34, Value::Table,       Keys::None,            false, Default::Text,       "0"},
    {35, Value::Table,       Keys::None,            false, Default::Text,       "0"},
    {36, Value::Signed64,    Keys::None,            false, Default::Text,       "0"},
    {37, Value::Refused,     Keys::None,            false, Default::None,       ""},
    {38, Value::Signed64,    Keys::None,            false, Default::Text,       "0"},
    {39, Value::Signed64,    Keys::None,            false, Default::Text,       "0"},
    {40, Value::Table,       Keys::None,            false, Default::Text,       "0"},
    {41, Value::Unsigned64,  Keys::None,            false, Default::Text,       "0"},
    {42, Value::Unsigned64,  Keys::None,            false, Default::Text,       "0"},
    {43, Value::Unsigned64,  Keys::None,            false, Default::Text,       "0"},
    {44, Value::Unsigned64,  Keys::None,            false, Default::Text,       "0"},
    {45, Value::Bool,        Keys::None,            false, Default::Text,       "0"},
    {46, Value::Table,       Keys::None,            false, Default::Crates,     ""},
    {47, Value::Table,       Keys::None,            false, Default::CrateKeys,  ""},
    {48, Value::Table,       Keys::None,            false, Default::CrateSlots, ""},
};
// clang-format on
constexpr std::size_t kItemCount = std::size(kItems);
// A new item needs the next free number, a row at the end of the table, a new count here and its
// descriptor in the list of allAgree() below.
static_assert(kItemCount == 49, "items 0 to 48");

// findItem() uses the number directly as an index, so a row out of place would give an item the
// type and default of another.
constexpr bool itemsInIdOrder() {
    for (std::size_t i = 0; i < kItemCount; ++i) {
        if (kItems[i].id != i) {
            return false;
        }
    }
    return true;
}
static_assert(itemsInIdOrder(), "row i describes item i");

// The items a store key may name: refused numbers have no row.
const Item* findItem(qv::DataId id) {
    // The range test stands first so that a number past the table is never used as an index. Items
    // 2 and 37 are inside the table but refused, so they give null as well.
    return id < kItemCount && kItems[id].value != Value::Refused ? &kItems[id] : nullptr;
}

// Each descriptor agrees with its row of the table.
template <class T>
constexpr Value valueOf() {
    // A type matched by no branch counts as text, so a descriptor of an unsupported type, such as
    // a 32-bit integer, fails the check unless its row is a text or a table.
    if constexpr (std::is_same_v<T, bool>) {
        return Value::Bool;
    } else if constexpr (std::is_same_v<T, std::uint64_t>) {
        return Value::Unsigned64;
    } else if constexpr (std::is_same_v<T, std::int64_t>) {
        return Value::Signed64;
    } else if constexpr (std::is_enum_v<T>) {
        return Value::Enumeration;
    } else if constexpr (std::is_same_v<T, HiscoreRow>) {
        return Value::Pair;
    } else {
        return Value::Text;
    }
}

// The general template has no body, so a descriptor with a combination of key arguments not listed
// below does not compile.
template <class Format>
struct KeysOf;
template <>
struct KeysOf<qv::DataFormat<>> {
    static constexpr Keys value = Keys::None;
};
template <>
struct KeysOf<qv::DataFormat<std::uint64_t>> {
    static constexpr Keys value = Keys::Stage;  // or a row: one unsigned argument either way
};
template <>
struct KeysOf<qv::DataFormat<std::uint64_t, Difficulty>> {
    static constexpr Keys value = Keys::StageDifficulty;
};

template <class Info>
constexpr bool agrees() {
    constexpr const Item& row = kItems[Info::id];
    constexpr Value value = valueOf<typename Info::ValueType>();
    // A stage and a high-score row are both one unsigned argument, which the format type cannot
    // tell apart, so a Row entry is compared as Stage.
    constexpr Keys keys = row.keys == Keys::Row ? Keys::Stage : row.keys;
    // A table item travels as text and is turned into JSON only by the getData methods, so its
    // descriptor must have the text type.
    return (row.value == value || (row.value == Value::Table && value == Value::Text)) &&
           KeysOf<typename Info::Format>::value == keys;
}

template <class... Infos>
constexpr bool allAgree() {
    return (agrees<Infos>() && ...);
}

namespace s = saved;
// A descriptor is checked only when it is named here, so a new one has to be added by hand.
static_assert(allAgree<s::SoundOn, s::MusicOn, s::LaunchCount, s::LastVersionCode, s::LaunchesOfVersion,
                       s::RateDecisionTime, s::RateState, s::RateLaterCount, s::Stage, s::Score, s::Lives,
                       s::SuperPowerLevel, s::BulletsInFlight, s::Amphibious, s::Reserved15, s::Reserved16,
                       s::RunOver, s::ChosenDifficulty, s::ChosenController, s::LanguageCode, s::Hiscore,
                       s::RunSaved, s::StageOpen, s::DeveloperMode, s::Reserved25, s::Reserved26, s::AdFree,
                       s::Reserved28, s::LastInterstitialTime, s::PrivacyAccepted, s::StagePassed,
                       s::TankColorIndex, s::TankOwners, s::TankOffers, s::Achievements, s::SelectedTank,
                       s::MilitaryRank, s::RankRewardDay, s::Bots, s::RewardedVideos, s::DuelMatches,
                       s::CoopMatches, s::DailyGifts, s::Rated, s::Crates, s::CrateKeys, s::CrateSlots>(),
              "a descriptor disagrees with the table of items");

// The build's salts and seed; a file written with other values reads every tagged item as its default.
constexpr std::string_view kFirstSalt = settings::FORTARA_INTEGRITY_SALT_FIRST;
constexpr std::string_view kSecondSalt = settings::FORTARA_INTEGRITY_SALT_SECOND;
// The length sets how many positions the shuffle in makeIntegrityTag() draws, 20 for each salt, so
// a salt of another length would also shift the draws that follow it.
static_assert(kFirstSalt.size() == 21 && kSecondSalt.size() == 21, "the salts are 21 characters each");
// calculateHash() casts the seed to 32 bits, and a larger number would lose its upper bits there
// without notice.
static_assert(settings::FORTARA_INTEGRITY_SEED >= 0 && settings::FORTARA_INTEGRITY_SEED <= 0xFFFFFFFFll,
              "the seed is a 32-bit number");

// The high-score table's rows are 0 to 4.
constexpr std::uint64_t kHiscoreRows = 5;
// The collect-stars achievement, whose progress is the player's star count.
constexpr std::size_t kCollectStarsAchievement = 3;

const qv::core::Logger& logger() {
    return qv::core::Logger::getSystemLogger();
}

// The suffix carries the key arguments, so each stage or row has its own entry; item 20 with an
// empty suffix is kept under "20".
std::string storeKey(qv::DataId id, const std::string& keySuffix) {
    return std::to_string(id) + keySuffix;
}

// A refused item number or an item without a default: one assertion line and the crash log's
// error line with this file's name, the caller and its line.
void reportRefused(const char* function, int line) {
    qv::core::reportFailedAssertion(nullptr, __FILE__, function, line);
    Breadcrumb::writeErrorLine(kCrashLogFile, function, line);
}

std::string nowSeconds() {
    // The division drops the fraction: 1999999 microseconds give "1".
    return std::to_string(engine::Clock::get().wallClockMicros() / 1000000);
}

// A pair is exactly an object with the text "0" and the unsigned number "1"; other members are dropped.
bool parseHiscoreRow(const std::string& text, HiscoreRow& row) noexcept {
    // With exceptions switched off, malformed text yields a discarded value, which is not an
    // object and so fails the next test. This function is noexcept, so a thrown parse error would
    // end the program.
    const nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
    if (!parsed.is_object()) {
        return false;
    }
    const auto date = parsed.find("0");
    const auto score = parsed.find("1");
    // A negative or fractional score is refused too, as it is not held as an unsigned number. The
    // row is filled only after all tests, so a refused text leaves the caller's row as it was.
    if (date == parsed.end() || score == parsed.end() || !date->is_string() || !score->is_number_unsigned()) {
        return false;
    }
    row.first = date->get_ref<const std::string&>();
    row.second = score->get<std::uint64_t>();
    return true;
}

std::string encodeHiscoreRow(const HiscoreRow& row) {
    // Each inner list starts with a string, so the library builds an object, not an array: the row
    // ("x", 500) becomes {"0":"x","1":500}.
    const nlohmann::json object = {{"0", row.first}, {"1", row.second}};
    // A date that is not UTF-8 is kept readable rather than refused.
    return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

Preferences::Preferences() = default;

// Once this destructor has ended, a virtual call from the base no longer reaches writeContent() of
// this class, so the flush has to happen here, while the wallet is still linked.
Preferences::~Preferences() {
    // The last saves still take the wallet along, which the base's own flush could not.
    flush();
    if (wallet_ != nullptr) {
        wallet_->leavePreferences(this);
        wallet_ = nullptr;
    }
}

void Preferences::leaveWallet(const IAPManager* wallet) {
    // A wallet other than the joined one changes nothing. After the joined one leaves,
    // writeContent() writes the store's file alone, and a later initialize() may join a wallet
    // again.
    if (wallet_ == wallet) {
        wallet_ = nullptr;
    }
}

// Writes the store's text, alone or as a pair with the wallet's unwritten text, and answers
// whether that succeeded. The pair goes through the journal so that a stop between the two files
// can be made good by the recovery in initialize().
bool Preferences::writeContent(const std::string& content) {
    // No wallet and a wallet without a file both end as null here. The condition below tests this
    // pointer first, so wallet_ is not used when it is null.
    const WalletFile* walletFile = wallet_ != nullptr ? wallet_->getFile() : nullptr;
    const std::string folder = engine::FileUtils::getInstance()->getWritablePath();
    // A wallet kept in another folder (only a test moves the writable folder) commits alone.
    if (walletFile == nullptr || !wallet_->hasUnwritten() || getFilePath() != folder + kFileName ||
        walletFile->getPath() != folder + WalletFile::kFileName) {
        return writeOwnFile(content);
    }
    const std::vector<SaveJournal::File> files = {
        {kFileName, content, [this](const std::string& text) { return writeOwnFile(text); }},
        {WalletFile::kFileName, wallet_->unwrittenText(),
         [walletFile](const std::string& text) { return walletFile->writeText(text); }},
    };
    // On failure the wallet is not marked as written, so its changes stay pending and go along
    // with a later save.
    if (!SaveJournal::commit(folder, files)) {
        return false;
    }
    wallet_->markWritten();
    return true;
}

Preferences& Preferences::getInstance() {
    // What the store touches when it writes its last saves at exit must outlive it, so it is
    // made first: the file utilities, the logger and the data chain.
    static const bool dependenciesFirst = [] {
        engine::FileUtils::getInstance();
        qv::core::Logger::getSystemLogger();
        // A short-lived handler, made only so that the chain exists from here on; it is gone when
        // the lambda returns. Function-local statics are destroyed in reverse order of their
        // completion, so what is finished here outlasts the store below.
        qv::DataHandler chainFirst(qv::DataHandler::LowestPriority);
        return true;
    }();
    static_cast<void>(dependenciesFirst);
    static Preferences instance;
    return instance;
}

// Opens the store and brings its contents into a state the other methods can rely on. A repeated
// call skips the recovery and keeps the wallet already joined, but checks the tables and the rank
// again.
void Preferences::initialize() {
    if (!isInitialized()) {
        // Recovery must come before the file is opened, since it may still have to finish a pair
        // of writes; afterwards the store would hold the older text in memory.
        SaveJournal::recover(engine::FileUtils::getInstance()->getWritablePath());
    }
    initializeWithFilename(kFileName);
    if (wallet_ == nullptr) {
        wallet_ = &IAPManager::getInstance();
        wallet_->joinPreferences(this);
    }
    // Stages read as closed by default, so without this line a new player would have no stage to
    // start.
    qv::set<saved::StageOpen>(true, 1u);
    // The plain default "0" is not a table but the mark that none has been made yet. The same test
    // guards the achievements and the bots, so existing progress is not overwritten.
    if (qv::get<saved::TankOwners>() == "0") {
        createDataTankOwners();
    }
    if (qv::get<saved::Achievements>() == "0") {
        createDataAchievements();
    }
    if (qv::get<saved::Bots>() == "0") {
        createDataBots();
    }
    // Comes last because it reads the achievement table, which may only just have been created.
    updatePlayerRank();
}

// Puts lives, score, bullets, amphibious state, power level and the run-saved mark at the values
// of a new run. The stage and the chosen difficulty are left as they are.
void Preferences::resetData() {
    QV_ASSERT(isInitialized());
    const std::uint64_t lives = livesForNewRun();
    qv::set<saved::Lives>(lives);
    qv::set<saved::Score>(0);
    qv::set<saved::BulletsInFlight>(1);
    qv::set<saved::Amphibious>(false);
    qv::set<saved::SuperPowerLevel>(0);
    qv::set<saved::RunSaved>(false);
}

std::uint64_t Preferences::livesForNewRun() const {
    // The online request wins over the configuration: the run starts with 0 lives even when the
    // configured number is 3.
    if (onlineAsksLivesReset()) {
        return 0;
    }
    const std::int64_t lives = ServiceLocator::getConfig()->getLong(config::remote::kPlayerLives);
    if (lives < 0) {
        // A negative remote value would wrap to a huge unsigned count of lives.
        logger().error("%s: \"%s\" is %lld; a run starts with no lives instead", __PRETTY_FUNCTION__,
                       config::remote::kPlayerLives, static_cast<long long>(lives));
        return 0;
    }
    return static_cast<std::uint64_t>(lives);
}

bool Preferences::onlineAsksLivesReset() const {
    return DataManager::getInstance().getResetLive();
}

bool Preferences::onlineGameIsDuel() const {
    return DataManager::getInstance().getGameInfo()->mode == GameMode::PvP;
}

// saved tables

void Preferences::createDataTankOwners() {
    qv::set<saved::TankOwners>(SavedTables::store(SavedTables::firstRunTankOwners()));
}

nlohmann::json Preferences::getDataTankOwners() const {
    return SavedTables::read(qv::get<saved::TankOwners>(), SavedTables::firstRunTankOwners(), "owned-tank table");
}

void Preferences::createDataAchievements() {
    qv::set<saved::Achievements>(SavedTables::store(SavedTables::firstRunAchievements()));
}

nlohmann::json Preferences::getDataAchievements() const {
    return SavedTables::read(qv::get<saved::Achievements>(), SavedTables::firstRunAchievements(),
                             "achievement table");
}

void Preferences::createDataBots() {
    qv::set<saved::Bots>(SavedTables::store(SavedTables::firstRunBots()));
}

nlohmann::json Preferences::getDataBots() const {
    return SavedTables::read(qv::get<saved::Bots>(), SavedTables::firstRunBots(), "bot table");
}

namespace {

// Raises a bot whose start strength is below `lower` stat by stat, in table order, until its
// strength reaches `lower`: each of the first three stats at most to its maximum, the speed
// without a cap.
void raiseBot(nlohmann::json& bot, std::size_t i, std::int32_t lower) {
    const struct {
        std::string_view key;
        std::int32_t start;
        std::int32_t max;
    } stats[] = {
        {KeyHitPoint, TankStartHitPoint[i], TankMaxHitPoint[i]},
        {KeyPower, TankStartPower[i], TankMaxPower[i]},
        {KeyShootRate, TankStartShootRate[i], TankMaxShootRate[i]},
    };
    // Each step swaps a stat's start value for its maximum in the sum. With strength 5, a target
    // of 9 and hit points from 1 to 3, 5 - 1 + 3 = 7 is too low, so hit points become 3. With
    // power from 1 to 4, 7 - 1 + 4 = 10 is enough, so power becomes 1 + (9 - 7) = 3 and the work
    // ends.
    std::int32_t strength = BotStartStrength[i];
    for (const auto& stat : stats) {
        const std::string key(stat.key);
        if (strength - stat.start + stat.max < lower) {
            bot[key] = stat.max;
            strength = strength - stat.start + stat.max;
        } else {
            bot[key] = stat.start + (lower - strength);
            return;
        }
    }
    // Reached only when three maxima together still leave the strength below the target; the speed
    // takes the whole remainder.
    bot[std::string(KeySpeed)] = TankStartSpeed[i] + (lower - strength);
}

}  // namespace

// Picks the tanks whose strength suits the level, raises the weak ones to the lower bound and
// saves their stats. The returned indices are in ascending order, and the list is empty when no
// tank fits. A duel uses the window of level 1 whatever level is passed.
std::vector<std::int32_t> Preferences::getListIndexBotWithLevel(std::int32_t level) {
    const std::int32_t l = onlineGameIsDuel() ? 1 : level;
    // Single precision, truncated before the addition: the windows the stages were tuned with.
    const std::int32_t lower = static_cast<std::int32_t>(static_cast<float>(l) * 0.1f) + 7;
    // Level 1 gives 0 + 7 = 7 to 0 + 12 = 12. Level 25 gives 2.5 cut to 2, plus 7 = 9, up to 4.8
    // cut to 4, plus 12 = 16.
    const std::int32_t upper = static_cast<std::int32_t>(static_cast<float>(l) * 0.192f) + 12;
    // Starts again from the first-run table, so bots raised for an earlier level are back at their
    // start stats before this level's raises.
    createDataBots();
    nlohmann::json bots = getDataBots();
    std::vector<std::int32_t> indices;
    for (std::size_t i = 0; i < TankCount; ++i) {
        const std::int32_t start = BotStartStrength[i];
        const std::int32_t max = BotMaxStrength[i];
        const auto within = [lower, upper](std::int32_t s) { return s >= lower && s <= upper; };
        // One of the two strengths inside the window is enough, and both ends of the window count
        // as inside.
        if (!within(start) && !within(max)) {
            continue;
        }
        // A start below the window means that it was the maximum that passed the test above, so
        // the tank's maximum is at least the target strength.
        if (start < lower) {
            raiseBot(bots[i], i, lower);
        }
        indices.push_back(static_cast<std::int32_t>(i));
    }
    // Saved once after the loop, so that getDataBots() afterwards returns the stats that belong to
    // the returned indices.
    qv::set<saved::Bots>(SavedTables::store(bots));
    return indices;
}

// The rank is derived from the star count and overwritten each time, so it has to be updated again
// after the stars change.
void Preferences::updatePlayerRank() {
    const nlohmann::json achievements = getDataAchievements();
    const auto stars =
        achievements[kCollectStarsAchievement][std::string(KeyProcessPresent)].get<std::int32_t>();
    qv::set<saved::MilitaryRank>(rankForStars(stars));
}

// Takes the first row with an empty date, else replaces the lowest score if the new one is higher.
// The rows are not sorted: with 500, 300, 400, 350 and 200 stored, a new 250 goes into row 4,
// while another 200 changes nothing.
void Preferences::saveHiscoreWithDate(const HiscoreRow& row) {
    std::uint64_t lowest = 0;
    HiscoreRow lowestRow;
    for (std::uint64_t r = 0; r < kHiscoreRows; ++r) {
        const HiscoreRow stored = qv::get<saved::Hiscore>(r);
        if (stored.first.empty()) {
            qv::set<saved::Hiscore>(row, r);
            return;
        }
        // Row 0 seeds the search, so the comparison starts from a stored score and not from the
        // initial value of lowestRow. Among equal lowest scores the first row is kept.
        if (r == 0 || stored.second < lowestRow.second) {
            lowest = r;
            lowestRow = stored;
        }
    }
    if (lowestRow.second < row.second) {
        qv::set<saved::Hiscore>(row, lowest);
    }
}

// bought boosters

void Preferences::saveBoughtBonus(const BoughtBonus& bonus) {
    // The list lives in memory only and is not written to a saved item. One entry stands for one
    // unit of a booster, so two of the same kind are two entries.
    boughtBonuses_.push_back(bonus);
}

void Preferences::clearBoughtBonuses() {
    boughtBonuses_.clear();
}

void Preferences::clearBoughtBonusByItemID(const std::string& itemId) {
    const auto found = std::find_if(boughtBonuses_.begin(), boughtBonuses_.end(),
                                    [&itemId](const BoughtBonus& b) { return b.itemId == itemId; });
    // Only the first match goes: with the same booster bought twice, one entry stays. An unknown
    // id changes nothing.
    if (found != boughtBonuses_.end()) {
        boughtBonuses_.erase(found);
    }
}

void Preferences::resumeBoughtBonuses() {
    // Taken out first: a balance listener that buys or clears boosters must not change the list
    // being walked.
    std::vector<BoughtBonus> bought;
    // The member list is empty from here on, so boosters bought by a listener during the loop are
    // collected for later and are not given back in this pass.
    bought.swap(boughtBonuses_);
    for (const BoughtBonus& bonus : bought) {
        IAPManager::getInstance().giveItemBalance(bonus.itemId, 1);
    }
}

void Preferences::onSaving(qv::DataId id, const std::string& keySuffix, const std::string& value) {
    // Reached only through the data chain, which the store joins when it opens; kept for a
    // direct caller.
    QV_ASSERT(isInitialized());
    const Item* item = findItem(id);
    if (item == nullptr) {
        reportRefused(__PRETTY_FUNCTION__, __LINE__);
        return;
    }
    const std::string key = storeKey(id, keySuffix);
    // The row decides how the text is kept. Loading has to use the same form, because a tagged
    // item written plainly would fail its tag at the next read and fall back to its default.
    if (item->tagged) {
        save(key, value, Encryption::TagKeyValue);
    } else if (item->value == Value::Pair) {
        saveHiscore(key, value);
    } else if (item->from == Default::MemoryOnly) {
        // Exactly "1" switches the mode on and other text switches it off. The value stays in this
        // object, so it is off again in the next run unless set anew.
        developerMode_ = value == "1";
    } else {
        save(key, value, Encryption::None);
    }
}

void Preferences::saveHiscore(const std::string& key, const std::string& value) {
    HiscoreRow row;
    if (!parseHiscoreRow(value, row)) {
        logger().error("%s: saved item %s refused: %zu bytes that are not a (date, score) pair",
                       __PRETTY_FUNCTION__, key.c_str(), value.size());
        return;
    }
    // The parsed row is encoded again instead of storing the given text, so that extra members or
    // spacing do not reach the file.
    save(key, encodeHiscoreRow(row), Encryption::None);
}

// Answers true on every path, so a read always ends with a value: the stored one, or the default
// when nothing usable is there.
bool Preferences::onLoading(qv::DataId id, const std::string& keySuffix, std::string& value) {
    const Item* item = findItem(id);
    if (item == nullptr) {
        // Refused numbers are never written, not even their empty default.
        value = getDefaultValue(id, keySuffix);
        return true;
    }
    if (item->from == Default::MemoryOnly) {
        value = developerMode_ ? "1" : "0";
        return true;
    }
    const std::string key = storeKey(id, keySuffix);
    if (item->tagged) {
        return loadTagged(id, keySuffix, value);
    }
    // When no row is stored, this falls through to the lines below, which find nothing either and
    // write the empty row.
    if (item->value == Value::Pair && loadHiscore(key, value)) {
        return true;
    }
    if (load(key, value, Encryption::None)) {
        return true;
    }
    value = getDefaultValue(id, keySuffix);
    // Writing the default back fixes it: for item 6 the time of the first read is stored, and
    // later reads give that same time instead of a new one.
    save(key, value, Encryption::None);
    return true;
}

bool Preferences::loadTagged(qv::DataId id, const std::string& keySuffix, std::string& value) {
    const std::string key = storeKey(id, keySuffix);
    if (load(key, value, Encryption::TagKeyValue)) {
        return true;
    }
    std::string stored;
    // A second look without the tag tells the two failures apart. If it finds an entry, the entry
    // exists but does not match its tag, which is worth a warning; if not, the item has simply
    // never been saved.
    if (load(key, stored, Encryption::None)) {
        // A lost stage or score must show in the log; the value itself says nothing more.
        logger().warn("%s: saved item %s fails its integrity tag; it reverts to its default",
                      __PRETTY_FUNCTION__, key.c_str());
    }
    value = getDefaultValue(id, keySuffix);
    // The default is stored with a fresh tag, so the next load passes and the warning is not
    // repeated.
    save(key, value, Encryption::TagKeyValue);
    return true;
}

// Answers false only when nothing is stored. A malformed entry reads as an empty row, which
// saveHiscoreWithDate() sees as free, so the next score saved may overwrite it.
bool Preferences::loadHiscore(const std::string& key, std::string& value) {
    std::string stored;
    if (!load(key, stored, Encryption::None)) {
        return false;
    }
    HiscoreRow row;
    if (!parseHiscoreRow(stored, row)) {
        // Hand-edited or cut short: an empty row, and the file keeps what it holds.
        logger().error("%s: saved item %s is not a (date, score) pair (%zu bytes); it reads as an empty row",
                       __PRETTY_FUNCTION__, key.c_str(), stored.size());
        row = HiscoreRow();
    }
    value = encodeHiscoreRow(row);
    return true;
}

// The suffix plays no part: all stages share one default, and so do all high-score rows.
std::string Preferences::getDefaultValue(qv::DataId id, const std::string& keySuffix) const {
    const Item* item = findItem(id);
    // A refused number has no row and is treated as an item without a default, so it ends in the
    // report below and an empty text. onLoading() answers memory-only items itself and does not
    // ask for their default.
    switch (item != nullptr ? item->from : Default::None) {
        case Default::Text:
            return item->text;
        case Default::Now:
            return nowSeconds();
        case Default::Crates:
            return CrateItem::createDefaultDataCrates();
        case Default::CrateKeys:
            return CrateItem::createDefaultDataCrateKeys();
        case Default::CrateSlots:
            return CrateItem::createDefaultDataOccupiedSlots();
        case Default::MemoryOnly:
        case Default::None:
            break;
    }
    reportRefused(__PRETTY_FUNCTION__, __LINE__);
    return std::string();
}

// Ties the general tag function to this build's salts and seed, so that the function itself
// depends on nothing but its arguments.
std::string Preferences::calculateHash(const std::string& text) const {
    return makeIntegrityTag(text, kFirstSalt, kSecondSalt,
                            static_cast<std::uint32_t>(settings::FORTARA_INTEGRITY_SEED));
}

// The range must not be 0, as it divides; the shuffle below passes 2 to 21. For 21 the limit is
// 204522252 * 21 = 4294967292, so only the top 4 of the 2^32 possible draws are thrown away and
// drawn again.
std::uint32_t Preferences::drawBelow(std::mt19937& generator, std::uint32_t range) {
    // Rejection: u is taken only below the largest multiple of range within 2^32, so u mod
    // range is uniform; std::uniform_int_distribution draws differently per standard library.
    const std::uint64_t limit = (std::uint64_t{1} << 32) / range * range;
    std::uint64_t u = generator();
    while (u >= limit) {
        u = generator();
    }
    return static_cast<std::uint32_t>(u % range);
}

std::string Preferences::makeIntegrityTag(const std::string& text, std::string_view firstSalt,
                                          std::string_view secondSalt, std::uint32_t seed) {
    // Made afresh per call, so a tag never depends on the tags computed before it.
    std::mt19937 generator(seed);
    // The lambda shares one generator by reference, so the second salt is shuffled with the draws
    // that follow those of the first.
    auto shuffled = [&generator](std::string_view salt) {
        std::string chars(salt);
        for (std::size_t i = 0; i + 1 < chars.size(); ++i) {
            // The offset is below the number of characters left, so i + j stays inside the text.
            // For "abc", draws of 2 and then 1 give "cba" and then "cab".
            const std::size_t j = drawBelow(generator, static_cast<std::uint32_t>(chars.size() - i));
            if (j != 0) {
                std::swap(chars[i], chars[i + j]);
            }
        }
        return chars;
    };
    // Head before tail is part of the format: shuffled the other way round, both texts would come
    // out differently and the tags already in the file would no longer match.
    const std::string head = shuffled(firstSalt);
    const std::string tail = shuffled(secondSalt);
    // Only the text between the two shuffled salts varies from item to item, so equal texts give
    // equal tags.
    return qv::generateSha1(head + text + tail);
}

}  // namespace fortara

namespace qv {

std::string DataTraits<fortara::HiscoreRow>::store(const fortara::HiscoreRow& row) {
    return fortara::encodeHiscoreRow(row);
}

// Throws on a text that is not a pair. onLoading() hands out only freshly encoded rows or the
// default pair, so this concerns text from another source.
fortara::HiscoreRow DataTraits<fortara::HiscoreRow>::load(const std::string& text) {
    fortara::HiscoreRow row;
    if (!fortara::parseHiscoreRow(text, row)) {
        throw std::invalid_argument("DataTraits<HiscoreRow>");
    }
    return row;
}

}  // namespace qv
