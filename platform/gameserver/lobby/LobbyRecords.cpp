/*
 * Converts between the lobby's plain records and the keyed objects that travel in messages. The
 * read functions go one way and yield a record or nothing, so a caller never gets a half-filled
 * one; the object builders go the other way under the same keys, so a key changed on one side must
 * change on the other. No state is kept between calls.
 */
#include "gameserver/lobby/LobbyRecords.h"

#include "sfs2x/data/SFSObject.h"

namespace gameserver {

using Sfs2X::ISFSObject;
using Sfs2X::SFSDataType;
using Sfs2X::SFSObject;

namespace {

// A key that has no type compares unequal to every type, so a missing field and one of the wrong
// type are refused alike.
bool hasType(const ISFSObject& object, const std::string& key, SFSDataType type) {
    return object.GetType(key) == type;
}

}  // namespace

std::optional<GameRecord> LobbyRecords::readGame(const ISFSObject& params, const std::string& key) {
    if (!hasType(params, key, SFSDataType::Object)) {
        return std::nullopt;
    }
    const boost::shared_ptr<ISFSObject> game = params.GetSFSObject(key);
    if (!game) {
        return std::nullopt;
    }
    // All four must pass before any is read: with "k_m_d" sent as a string, the whole game is
    // refused even though the other three are good.
    for (const char* field : {"key_room_id", "k_mode", "k_m_i", "k_m_d"}) {
        if (!hasType(*game, field, SFSDataType::Int)) {
            return std::nullopt;
        }
    }
    // The values are positional, so their order has to follow the declaration of GameRecord's
    // fields; swapping two would still compile.
    return GameRecord{game->GetInt("key_room_id"), game->GetInt("k_mode"), game->GetInt("k_m_i"),
                      game->GetInt("k_m_d")};
}

std::optional<PlayerRecord> LobbyRecords::readPlayer(const ISFSObject& params, const std::string& key) {
    if (!hasType(params, key, SFSDataType::Object)) {
        return std::nullopt;
    }
    const boost::shared_ptr<ISFSObject> player = params.GetSFSObject(key);
    if (!player || !hasType(*player, "key_user_id", SFSDataType::UtfString) ||
        !hasType(*player, "key_user_name", SFSDataType::UtfString)) {
        return std::nullopt;
    }
    PlayerRecord record{player->GetUtfString("key_user_id"), player->GetUtfString("key_user_name")};
    // An empty uid identifies nobody, so it counts as no player; an empty name is let through.
    if (record.uid.empty()) {
        return std::nullopt;
    }
    return record;
}

boost::shared_ptr<ISFSObject> LobbyRecords::gameObject(const GameRecord& game) {
    auto object = SFSObject::NewInstance();
    object->PutInt("key_room_id", game.roomId);
    object->PutInt("k_mode", game.mode);
    object->PutInt("k_m_i", game.level);
    object->PutInt("k_m_d", game.difficulty);
    return object;
}

boost::shared_ptr<ISFSObject> LobbyRecords::playerObject(const PlayerRecord& player) {
    auto object = SFSObject::NewInstance();
    object->PutUtfString("key_user_id", player.uid);
    object->PutUtfString("key_user_name", player.name);
    return object;
}

// Copies the top level only: nested objects and arrays are passed on as the source returns them,
// without recursion.
boost::shared_ptr<ISFSObject> LobbyRecords::copyOf(const ISFSObject& source) {
    auto copy = SFSObject::NewInstance();
    for (const std::string& key : source.GetKeys()) {
        // There is no default case, so a type added to SFSDataType needs its own case here or its
        // keys drop out of the copy.
        switch (source.GetType(key).value_or(SFSDataType::Null)) {
            case SFSDataType::Null: copy->PutNull(key); break;
            case SFSDataType::Bool: copy->PutBool(key, source.GetBool(key)); break;
            case SFSDataType::Int: copy->PutInt(key, source.GetInt(key)); break;
            case SFSDataType::Long: copy->PutLong(key, source.GetLong(key)); break;
            case SFSDataType::Float: copy->PutFloat(key, source.GetFloat(key)); break;
            case SFSDataType::UtfString: copy->PutUtfString(key, source.GetUtfString(key)); break;
            case SFSDataType::IntArray: copy->PutIntArray(key, source.GetIntArray(key)); break;
            case SFSDataType::FloatArray: copy->PutFloatArray(key, source.GetFloatArray(key)); break;
            case SFSDataType::Object: copy->PutSFSObject(key, source.GetSFSObject(key)); break;
            case SFSDataType::Array: copy->PutSFSArray(key, source.GetSFSArray(key)); break;
        }
    }
    return copy;
}

}  // namespace gameserver
