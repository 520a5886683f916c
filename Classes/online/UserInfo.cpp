/*
 * Turns a player record into a game-server parameter object and back. Writing and reading share
 * the same two key constants, so both directions stay in step. An incoming object must pass the
 * emptiness check and then yield both strings before a record is built or changed.
 */
#include "online/UserInfo.h"

#include <utility>

#include "managers/FacebookUser.h"
#include "online/ParameterFields.h"
#include "sfs2x/data/SFSObject.h"

namespace fortara {

namespace {

constexpr const char* kIdKey = "key_user_id";
constexpr const char* kNameKey = "key_user_name";

bool isEmpty(const boost::shared_ptr<Sfs2X::ISFSObject>& object) {
    return !object || object->Size() == 0;
}

// Both fields, or false with neither read.
bool readFields(const Sfs2X::ISFSObject& object, std::string& name, std::string& id, const char* caller) {
    return online_fields::readUtfString(object, kIdKey, id, caller) &&
           online_fields::readUtfString(object, kNameKey, name, caller);
}

}  // namespace

UserInfo::UserInfo(std::string nameText, std::string idText)
    : name(std::move(nameText)), id(std::move(idText)) {}

boost::shared_ptr<Sfs2X::ISFSObject> UserInfo::toSFSObject() const {
    boost::shared_ptr<Sfs2X::SFSObject> object = Sfs2X::SFSObject::NewInstance();
    object->PutUtfString(kIdKey, id);
    object->PutUtfString(kNameKey, name);
    return object;
}

std::shared_ptr<UserInfo> UserInfo::fromSFSObject(const boost::shared_ptr<Sfs2X::ISFSObject>& object) {
    if (isEmpty(object)) {
        return nullptr;
    }
    std::string name;
    std::string id;
    // The name is passed before the id, though the id is read first; both are std::string, so
    // swapped arguments would still compile.
    if (!readFields(*object, name, id, __PRETTY_FUNCTION__)) {
        return nullptr;
    }
    return std::make_shared<UserInfo>(std::move(name), std::move(id));
}

void UserInfo::update(const boost::shared_ptr<Sfs2X::ISFSObject>& object) {
    if (isEmpty(object)) {
        return;
    }
    // Reading goes into locals because the id may already be filled when the name fails; the
    // record changes only after both succeed.
    std::string newName;
    std::string newId;
    if (!readFields(*object, newName, newId, __PRETTY_FUNCTION__)) {
        return;
    }
    name = std::move(newName);
    id = std::move(newId);
}

void UserInfo::clone(const std::shared_ptr<UserInfo>& other) {
    if (!other || other.get() == this) {
        return;
    }
    id = other->id;
    name = other->name;
}

std::string UserInfo::getAvatarUrl() const {
    return FacebookUser::getPictureUrl(id);
}

}  // namespace fortara
