/*
 * Moves the four settings of a match between GameInfo records and SFSObject messages. Both ways of
 * filling a record, readFields for messages and copyFrom for other records, end in update, which
 * sets the four together. toSFSObject writes under the same keys that readFields asks for, so what
 * one makes the other can read.
 */
#include "online/GameInfo.h"

#include "online/ParameterFields.h"
#include "sfs2x/data/SFSObject.h"

namespace fortara {

namespace {

// Used for writing and reading alike: a changed string would no longer be found in objects made
// with the old one.
constexpr const char* kRoomKey = "key_room_id";
constexpr const char* kModeKey = "k_mode";
constexpr const char* kStageKey = "k_m_i";
constexpr const char* kDifficultyKey = "k_m_d";

bool isEmpty(const boost::shared_ptr<Sfs2X::ISFSObject>& object) {
    return !object || object->Size() == 0;
}

// All four fields into `out`, or false with `out` untouched.
bool readFields(const Sfs2X::ISFSObject& object, GameInfo& out, const char* caller) {
    std::int32_t room = 0;
    std::int32_t mode = 0;
    std::int32_t stage = 0;
    std::int32_t difficulty = 0;
    // Reads into locals and stops at the first failure, so a message that lacks only the
    // difficulty changes none of the four fields.
    if (!online_fields::readInt(object, kModeKey, mode, caller) ||
        !online_fields::readInt(object, kRoomKey, room, caller) ||
        !online_fields::readInt(object, kStageKey, stage, caller) ||
        !online_fields::readInt(object, kDifficultyKey, difficulty, caller)) {
        return false;
    }
    out.update(room, static_cast<GameMode>(mode), stage, static_cast<Difficulty>(difficulty));
    return true;
}

// A template because std and boost shared pointers have no common type, though both offer the
// test, get and -> used here.
template <typename Pointer>
void copyFrom(GameInfo& self, const Pointer& other) {
    if (!other || other.get() == &self) {
        return;
    }
    self.update(other->roomId, other->mode, other->level, other->difficulty);
}

}  // namespace

void GameInfo::update(std::int32_t room, GameMode gameMode, std::int32_t stage, Difficulty stageDifficulty) {
    roomId = room;
    mode = gameMode;
    level = stage;
    difficulty = stageDifficulty;
}

// Copies values into this record rather than sharing the other, so holders of this one see the new
// settings.
void GameInfo::clone(const std::shared_ptr<GameInfo>& other) {
    copyFrom(*this, other);
}

void GameInfo::clone(const boost::shared_ptr<GameInfo>& other) {
    copyFrom(*this, other);
}

void GameInfo::clone(const boost::shared_ptr<Sfs2X::ISFSObject>& object) {
    if (isEmpty(object)) {
        return;
    }
    // After a failed read the record keeps its former settings.
    readFields(*object, *this, __PRETTY_FUNCTION__);
}

boost::shared_ptr<Sfs2X::ISFSObject> GameInfo::toSFSObject() const {
    boost::shared_ptr<Sfs2X::SFSObject> object = Sfs2X::SFSObject::NewInstance();
    object->PutInt(kRoomKey, roomId);
    object->PutInt(kModeKey, static_cast<std::int32_t>(mode));
    object->PutInt(kStageKey, level);
    object->PutInt(kDifficultyKey, static_cast<std::int32_t>(difficulty));
    return object;
}

// Null stands for an empty message and for an incomplete one alike, so the caller has to test the
// result; a half-filled record is not handed out.
std::shared_ptr<GameInfo> GameInfo::newFromSFSObject(const boost::shared_ptr<Sfs2X::ISFSObject>& object) {
    if (isEmpty(object)) {
        return nullptr;
    }
    auto info = std::make_shared<GameInfo>();
    if (!readFields(*object, *info, __PRETTY_FUNCTION__)) {
        return nullptr;
    }
    return info;
}

}  // namespace fortara
