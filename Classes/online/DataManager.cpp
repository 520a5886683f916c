/*
 * Holds the data that the online screens and the match share, and derives the server's time from
 * the device clock. The first getInstance call comes to makeInstance, which builds the store and
 * publishes its address; later calls read that address. setServerTime keeps the difference between
 * the two clocks, and getServerTime applies it to a fresh clock reading. The enemy lists are set
 * separately but cleared and tested together.
 */
#include "online/DataManager.h"

#include "engine/base/Clock.h"
#include "managers/FacebookManager.h"
#include "online/ServerConnector.h"
#include "sprites/tanks/Tank.h"

namespace fortara {

namespace {

// The clock seam's wall clock is in microseconds.
constexpr std::int64_t kMicrosPerSecond = 1'000'000;

// Compares addresses, not contents: an equal list held elsewhere is still copied.
void assignUnlessSame(std::vector<std::int32_t>& field, const std::vector<std::int32_t>& value) {
    if (&field != &value) {
        field = value;
    }
}

}  // namespace

// The three records exist from here on, so other methods use them without a null test. The
// pointers are const but the records are not, which lets the id be filled in afterwards.
DataManager::DataManager(const FacebookManager& social)
    : myInfo_(std::make_shared<UserInfo>("", "")),
      friendInfo_(std::make_shared<UserInfo>("", "")),
      gameInfo_(std::make_shared<GameInfo>()) {
    // A manager not yet initialised has nobody logged in; asking it would only log an assertion.
    if (social.isInitialized() && social.isLoggedIn()) {
        myInfo_->id = social.getUserId();
    }
}

DataManager& DataManager::makeInstance() {
    static DataManager store(FacebookManager::getInstance());
    // Stored only after the constructor has finished. The release pairs with the acquire in
    // getInstance, so whoever sees the pointer also sees a fully built store.
    instance_.store(&store, std::memory_order_release);
    return store;
}

std::string DataManager::getInviteName() const {
    return master ? myInfo_->name : friendInfo_->name;
}

std::string DataManager::getInvitedName() const {
    return master ? friendInfo_->name : myInfo_->name;
}

bool DataManager::isMe(const Tank* tank) const {
    const ServerConnector* connector = ServerConnector::GetInstance();
    return tank != nullptr && connector != nullptr && tank->getId() == connector->myUserId;
}

std::int64_t DataManager::clientSeconds() {
    return engine::Clock::get().wallClockMicros() / kMicrosPerSecond;
}

void DataManager::setServerTime(std::int64_t seconds) {
    serverTime_ = seconds;
    // With the device at 1000 and the server at 940 the offset is 60; when the device reaches
    // 1030, getServerTime gives 970. A device that is behind gives a negative offset, which works
    // the same way.
    serverTimeOffset_ = clientSeconds() - seconds;
    hasServerTime_ = true;
}

std::int64_t DataManager::getServerTime() const {
    // A separate flag is needed because an offset of 0 is a real result when both clocks agree.
    if (!hasServerTime_) {
        return 0;
    }
    return clientSeconds() - serverTimeOffset_;
}

void DataManager::clearData() {
    enemiesType_.clear();
    enemiesCount_.clear();
    enemiesLeft_.clear();
}

bool DataManager::isDataEmpty() const {
    return enemiesType_.empty() && enemiesCount_.empty() && enemiesLeft_.empty();
}

// The three list getters return the member itself, so a later set or clear changes what a held
// reference shows; copy the list to keep it.
const std::vector<std::int32_t>& DataManager::getEnemiesType() const {
    return enemiesType_;
}
void DataManager::setEnemiesType(const std::vector<std::int32_t>& kinds) {
    assignUnlessSame(enemiesType_, kinds);
}
const std::vector<std::int32_t>& DataManager::getEnemiesCount() const {
    return enemiesCount_;
}
void DataManager::setEnemiesCount(const std::vector<std::int32_t>& counts) {
    assignUnlessSame(enemiesCount_, counts);
}
const std::vector<std::int32_t>& DataManager::getEnemiesLeft() const {
    return enemiesLeft_;
}
void DataManager::setEnemiesLeft(const std::vector<std::int32_t>& queue) {
    assignUnlessSame(enemiesLeft_, queue);
}
UserState DataManager::getUserState() const {
    return userState_;
}
void DataManager::setUserState(UserState state) {
    userState_ = state;
}
bool DataManager::getResetLive() const {
    return resetLive_;
}
void DataManager::setResetLive(bool reset) {
    resetLive_ = reset;
}
bool DataManager::getShouldResume() const {
    return shouldResume_;
}
void DataManager::setShouldResume(bool resume) {
    shouldResume_ = resume;
}
std::int64_t DataManager::getTimeOpenGame() const {
    return timeOpenGame_;
}
// In minutes, while the server clock methods use seconds; convert before comparing the two.
void DataManager::setTimeOpenGame(std::int64_t minutes) {
    timeOpenGame_ = minutes;
}

}  // namespace fortara
