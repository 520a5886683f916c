// The game's saved data: every value kept across runs (but the wallet) is a numbered saved
// item, read and written through qv::get / qv::set with one of the descriptors below, and kept
// in "tank_game_data.json" of the writable folder. This class decides per item what a missing
// item reads as, which items carry an integrity tag (9 to 14), which lives in memory only (24)
// and which numbers are refused (2, 37 and above 48). Engine thread only.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "constants/BonusType.h"
#include "qv/stagekit/QVDataHandler.h"
#include "qv/stagekit/QVPreferences.h"

namespace fortara {

class IAPManager;

// Saved enumerations whose values belong to the screens that use them; the descriptors only
// need their storage type.
enum class AppRate : std::int32_t;     // the rate-prompt answer
enum class Difficulty : std::int32_t;  // 0 easy, 1 medium, 2 hard
enum class Controller : std::int32_t;  // 0 floating joystick, 1 d-pad

// One high-score row: the date text and the score; an empty date marks an empty row.
using HiscoreRow = std::pair<std::string, std::uint64_t>;

// A booster bought for the next stage, kept in memory only.
struct BoughtBonus {
    std::string itemId;
    BonusType type = BonusType::Grenade;
    // True for the kinds that stay listed for the in-game booster picker.
    bool staysListed = false;
    std::int32_t number = 0;
};

// The descriptors of the saved items, one per item number (2 and 37 are refused and have none).
namespace saved {
using SoundOn = qv::DataInfo<0, bool>;
using MusicOn = qv::DataInfo<1, bool>;
using LaunchCount = qv::DataInfo<3, std::uint64_t>;
using LastVersionCode = qv::DataInfo<4, std::string>;
using LaunchesOfVersion = qv::DataInfo<5, std::uint64_t>;
// Seconds since the epoch; a first read answers now and keeps it.
using RateDecisionTime = qv::DataInfo<6, std::int64_t>;
using RateState = qv::DataInfo<7, AppRate>;
using RateLaterCount = qv::DataInfo<8, std::uint64_t>;
// Items 9 to 14 carry the integrity tag.
using Stage = qv::DataInfo<9, std::uint64_t>;
using Score = qv::DataInfo<10, std::uint64_t>;
using Lives = qv::DataInfo<11, std::uint64_t>;
using SuperPowerLevel = qv::DataInfo<12, std::uint64_t>;
using BulletsInFlight = qv::DataInfo<13, std::uint64_t>;
using Amphibious = qv::DataInfo<14, bool>;
using Reserved15 = qv::DataInfo<15, std::string>;
using Reserved16 = qv::DataInfo<16, std::uint64_t>;
// 0 or 1.
using RunOver = qv::DataInfo<17, std::uint64_t>;
using ChosenDifficulty = qv::DataInfo<18, Difficulty>;
using ChosenController = qv::DataInfo<19, Controller>;
using LanguageCode = qv::DataInfo<20, std::string>;
// Key: the row, 0 to 4.
using Hiscore = qv::DataInfo<21, HiscoreRow, std::uint64_t>;
using RunSaved = qv::DataInfo<22, bool>;
// Key: the stage number.
using StageOpen = qv::DataInfo<23, bool, std::uint64_t>;
// Memory only: false at every launch, never in the file.
using DeveloperMode = qv::DataInfo<24, bool>;
using Reserved25 = qv::DataInfo<25, std::int64_t>;
using Reserved26 = qv::DataInfo<26, std::string>;
using AdFree = qv::DataInfo<27, bool>;
using Reserved28 = qv::DataInfo<28, std::string>;
using LastInterstitialTime = qv::DataInfo<29, std::int64_t>;
using PrivacyAccepted = qv::DataInfo<30, bool>;
// Keys: the stage number and the difficulty.
using StagePassed = qv::DataInfo<31, bool, std::uint64_t, Difficulty>;
using TankColorIndex = qv::DataInfo<32, std::int64_t>;
// JSON tables; "0" until they are made.
using TankOwners = qv::DataInfo<33, std::string>;
using TankOffers = qv::DataInfo<34, std::string>;
using Achievements = qv::DataInfo<35, std::string>;
using SelectedTank = qv::DataInfo<36, std::int64_t>;
using MilitaryRank = qv::DataInfo<38, std::int64_t>;
using RankRewardDay = qv::DataInfo<39, std::int64_t>;
using Bots = qv::DataInfo<40, std::string>;
using RewardedVideos = qv::DataInfo<41, std::uint64_t>;
using DuelMatches = qv::DataInfo<42, std::uint64_t>;
using CoopMatches = qv::DataInfo<43, std::uint64_t>;
using DailyGifts = qv::DataInfo<44, std::uint64_t>;
using Rated = qv::DataInfo<45, bool>;
// The crate slots, their keys and the slot table, as JSON arrays.
using Crates = qv::DataInfo<46, std::string>;
using CrateKeys = qv::DataInfo<47, std::string>;
using CrateSlots = qv::DataInfo<48, std::string>;
}  // namespace saved

class Preferences final : public qv::Preferences {
public:
    // The game reaches the one store through getInstance(); tests build their own.
    Preferences();
    ~Preferences();

    // Made on first use, destroyed when the process ends (writing what is still pending).
    static Preferences& getInstance();

    // Once, at launch: completes a commit a kill stopped, opens the file, joins the wallet
    // (below), opens stage 1, makes the tables still reading "0" (owned tanks, achievements,
    // bots, in that order) and recomputes the rank.
    void initialize();

    // the wallet's commits

    // Every purchase or reward changes the wallet (IAPManager::getInstance) and this store in
    // one frame: once joined, each write of this store takes the wallet's unwritten balances
    // along in one commit (SaveJournal), so a kill never keeps one half.
    // The wallet is going away; this store writes alone from now on.
    void leaveWallet(const IAPManager* wallet);
    // Starts a fresh campaign run: lives, score and the tank's bonuses back to their start.
    void resetData();

    // saved tables (items 33, 35, 40 and the high scores of item 21)

    // Each create writes the first-run table; each get reads the stored one, always with its
    // full row count and exactly its keys (a damaged row reads as its first-run row).
    void createDataTankOwners();
    nlohmann::json getDataTankOwners() const;
    void createDataAchievements();
    nlohmann::json getDataAchievements() const;
    void createDataBots();
    nlohmann::json getDataBots() const;
    // Remakes the bots for a stage level (any level counts as 1 in the duel mode), raising the
    // weak ones that can reach the level's strength window to its lower end; saves them and
    // returns the indices of the bots that fit, in bot order.
    std::vector<std::int32_t> getListIndexBotWithLevel(std::int32_t level);
    // Item 38 from the stars of achievement 3; pays no reward.
    void updatePlayerRank();
    // Into the first empty row, else over the lowest score when the new one is higher.
    void saveHiscoreWithDate(const HiscoreRow& row);

    // bought boosters (memory only)

    void saveBoughtBonus(const BoughtBonus& bonus);
    // Callers may remove entries.
    std::vector<BoughtBonus>& getBoughtBonuses() { return boughtBonuses_; }
    void clearBoughtBonuses();
    // The first entry of that id, if any.
    void clearBoughtBonusByItemID(const std::string& itemId);
    // One unit of each entry's item back to the wallet, in list order; then the list is empty.
    void resumeBoughtBonuses();

    // The integrity tag of `text`: SHA-1 of the shuffled first salt, the text and the shuffled
    // second salt, both salts shuffled in turn by one MT19937 seeded with `seed`.
    static std::string makeIntegrityTag(const std::string& text, std::string_view firstSalt,
                                        std::string_view secondSalt, std::uint32_t seed);
    // A draw uniform in [0, range) from the generator's 32-bit outputs, the same whichever
    // standard library built the game. range must not be 0.
    static std::uint32_t drawBelow(std::mt19937& generator, std::uint32_t range);

protected:
    void onSaving(qv::DataId id, const std::string& keySuffix, const std::string& value) override;
    // Always answers true: a missing or rejected item reads as its default.
    bool onLoading(qv::DataId id, const std::string& keySuffix, std::string& value) override;
    std::string getDefaultValue(qv::DataId id, const std::string& keySuffix) const override;
    // The integrity tag with the build's salts and seed.
    std::string calculateHash(const std::string& text) const override;
    // This store's content, with the joined wallet's unwritten balances when there are some.
    bool writeContent(const std::string& content) override;

private:
    bool loadTagged(qv::DataId id, const std::string& keySuffix, std::string& value);
    bool loadHiscore(const std::string& key, std::string& value);
    void saveHiscore(const std::string& key, const std::string& value);
    // Lives of a new run: 0 when the online data store asks for a lives reset, else the
    // remote value "player_lives".
    std::uint64_t livesForNewRun() const;
    // The online data store's questions: a lives reset asked, the shared game is a duel.
    bool onlineAsksLivesReset() const;
    bool onlineGameIsDuel() const;

    // The memory-only value of item 24.
    bool developerMode_ = false;
    // The wallet whose balances commit with this store's writes; not owned.
    IAPManager* wallet_ = nullptr;
    // Boosters bought for the next stage; never written to the file.
    std::vector<BoughtBonus> boughtBonuses_;
};

}  // namespace fortara

namespace qv {

// A high-score row as the compact JSON object {"0":"<date>","1":<score>}.
template <>
struct DataTraits<fortara::HiscoreRow> {
    static std::string store(const fortara::HiscoreRow& row);
    // Raises std::invalid_argument for a text that is not such a pair; the store hands out only
    // re-encoded rows.
    static fortara::HiscoreRow load(const std::string& text);
};

}  // namespace qv
