// The online data store, one per process: the local player's and the partner's records, the
// shared game settings, the master flag, the current stage's enemy make-up, the player's
// availability, the flags of the online match flow, the time the game opened, and the server's
// clock and last daily gift. Engine thread only; no locks.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "constants/UserState.h"
#include "online/GameInfo.h"
#include "online/UserInfo.h"

namespace fortara {

class FacebookManager;
class Tank;

class DataManager {
public:
    // The game reaches the one store through getInstance(); tests build their own. Makes the
    // three shared records once; when `social` has a user logged in, my record takes its id.
    explicit DataManager(const FacebookManager& social);
    virtual ~DataManager() = default;
    DataManager(const DataManager&) = delete;
    DataManager& operator=(const DataManager&) = delete;

    // Built on first use over the process's social log-in manager, kept to process exit.
    // Inline with the mode test below: every bullet asks them several times a step.
    static DataManager& getInstance() {
        DataManager* made = instance_.load(std::memory_order_acquire);
        return made != nullptr ? *made : makeInstance();
    }

    // the shared records: never replaced, so every holder sees the same one

    std::shared_ptr<UserInfo> getMyInfo() const { return myInfo_; }
    std::shared_ptr<UserInfo> getFriendInfo() const { return friendInfo_; }
    std::shared_ptr<GameInfo> getGameInfo() const { return gameInfo_; }

    // The inviting side's name: mine when master, else the partner's.
    std::string getInviteName() const;
    // The invited side's name: the partner's when master, else mine.
    std::string getInvitedName() const;
    // The shared game's mode is companion or PvP.
    bool isModeOnline() const { return isOnlineMode(gameInfo_->mode); }
    // Whether the tank is the local user's: its id is the game-server user id of the log-in.
    // False for no tank, and with no connector.
    bool isMe(const Tank* tank) const;

    // server clock, in whole seconds since the epoch

    // Records the server's time as of now on this device's wall clock.
    void setServerTime(std::int64_t seconds);
    // 0 before any server time; else the last one plus the device seconds passed since.
    std::int64_t getServerTime() const;

    // enemy make-up of the current stage

    // Empties the three enemy lists, nothing else.
    void clearData();
    // All three enemy lists are empty.
    bool isDataEmpty() const;

    // plain accessors, in their table's order; each setter copies (its own list is a no-op)

    virtual const std::vector<std::int32_t>& getEnemiesType() const;
    virtual void setEnemiesType(const std::vector<std::int32_t>& kinds);
    virtual const std::vector<std::int32_t>& getEnemiesCount() const;
    virtual void setEnemiesCount(const std::vector<std::int32_t>& counts);
    virtual const std::vector<std::int32_t>& getEnemiesLeft() const;
    virtual void setEnemiesLeft(const std::vector<std::int32_t>& queue);
    virtual UserState getUserState() const;
    virtual void setUserState(UserState state);
    virtual bool getResetLive() const;
    virtual void setResetLive(bool reset);
    virtual bool getShouldResume() const;
    virtual void setShouldResume(bool resume);
    // Whole minutes since the epoch at launch.
    virtual std::int64_t getTimeOpenGame() const;
    virtual void setTimeOpenGame(std::int64_t minutes);

    // fields that their writers and readers use directly

    // Compact JSON text of the last saved battle state.
    std::string gameStateText;
    // True on the client that hosts the match and drives the enemies.
    bool master = false;
    // True once the server has answered a daily-gift request.
    bool hasDailyGiftInfo = false;
    // Server seconds of the player's last daily gift.
    std::int64_t lastGiftTime = 0;

private:
    static DataManager& makeInstance();
    static inline std::atomic<DataManager*> instance_{nullptr};

    // The installed clock's wall clock in whole seconds (truncated).
    static std::int64_t clientSeconds();

    // Kind per slot, count per slot, and the queue of tanks still to come.
    std::vector<std::int32_t> enemiesType_;
    std::vector<std::int32_t> enemiesCount_;
    std::vector<std::int32_t> enemiesLeft_;
    UserState userState_ = UserState::Idle;
    bool resetLive_ = false;
    bool shouldResume_ = false;
    std::int64_t timeOpenGame_ = 0;
    const std::shared_ptr<UserInfo> myInfo_;
    const std::shared_ptr<UserInfo> friendInfo_;
    const std::shared_ptr<GameInfo> gameInfo_;
    bool hasServerTime_ = false;
    std::int64_t serverTime_ = 0;
    // Client seconds minus the server time, taken when it arrived.
    std::int64_t serverTimeOffset_ = 0;
};

}  // namespace fortara
