/*
 * Maps each message record to a keyed parameter object and back. Writing dispatches on the
 * variant's active alternative, stores the kind number and then the record's fields. Reading
 * checks the kind number, picks the matching case and pulls the fields out through a helper that
 * insists on the type of each. Both directions share one set of key constants, so a field whose
 * type changes on one side must change on the other. Reading fills a local record and assigns it
 * to the caller's message only once its fields have been read, so a failure leaves that message as
 * it was.
 */
#include "sfs2x/protocol/Envelope.h"

#include "sfs2x/data/SFSArray.h"

namespace Sfs2X {
namespace Protocol {

namespace {

// Envelope keys (README.md, "Envelope").
const char* const kKind = "kind";
const char* const kZone = "zone";
const char* const kUser = "user";
const char* const kPassword = "password";
const char* const kParams = "params";
const char* const kCommand = "cmd";
// Required in the room kinds, optional in an extension request.
const char* const kRoom = "room";
const char* const kUserId = "uid";
// Names the room in a room-joined envelope and a user elsewhere. The user entries of that envelope
// are objects of their own, so the two uses do not collide.
const char* const kName = "name";
const char* const kData = "data";
const char* const kCode = "code";
const char* const kMessage = "message";
const char* const kCapacity = "capacity";
const char* const kUsers = "users";
const char* const kSender = "sender";

// Merges several lambdas into one callable for std::visit. The using line gathers the call
// operators of the bases into one overload set; without it the lookup across several bases would
// be ambiguous.
template <typename... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};
// Lets Overloaded{...} deduce the lambda types, which cannot be spelled out; C++17 needs this
// guide for an aggregate.
template <typename... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

// Replaces null with a new empty object, because ToMessage demands the key with type Object. A
// null therefore comes back from a round trip as an empty object, not as null.
boost::shared_ptr<ISFSObject> orEmpty(const boost::shared_ptr<ISFSObject>& params) {
    return params ? params : boost::shared_ptr<ISFSObject>(SFSObject::NewInstance());
}

// Begins every envelope with its kind as an Int, the key ToMessage looks at first;
// MessageKind::LoginAnswer is stored as 101.
boost::shared_ptr<SFSObject> start(MessageKind kind) {
    boost::shared_ptr<SFSObject> envelope = SFSObject::NewInstance();
    envelope->PutInt(kKind, static_cast<std::int32_t>(kind));
    return envelope;
}

// Takes the shared base record, so the entered and left messages are written with the same keys;
// only the kind tells them apart. readRoomUserChange is the reading counterpart.
void putRoomUserChange(SFSObject& envelope, const RoomUserChange& change) {
    envelope.PutInt(kRoom, change.roomId);
    envelope.PutInt(kUserId, change.userId);
    envelope.PutUtfString(kName, change.userName);
}

// Reads the fields of one kind, each only with its own type.
class Fields {
public:
    // Keeps references to the envelope and the reason string, so both must outlive this object.
    // The kind name becomes the prefix of its error texts.
    Fields(const ISFSObject& envelope, const char* kindName, std::string& reason)
        : envelope_(envelope), kindName_(kindName), reason_(reason) {}

    // The comma expression assigns and then yields true, so the result depends on has() alone and
    // an empty text still counts as read. When has() fails, value is not touched.
    bool Text(const char* key, std::string& value) {
        return has(key, SFSDataType::UtfString) && (value = envelope_.GetUtfString(key), true);
    }
    bool Int(const char* key, std::int32_t& value) {
        return has(key, SFSDataType::Int) && (value = envelope_.GetInt(key), true);
    }
    bool Object(const char* key, boost::shared_ptr<ISFSObject>& value) {
        return has(key, SFSDataType::Object) && (value = envelope_.GetSFSObject(key), true);
    }
    bool Array(const char* key, boost::shared_ptr<ISFSArray>& value) {
        return has(key, SFSDataType::Array) && (value = envelope_.GetSFSArray(key), true);
    }
    // Returns false so that a caller can set the reason and fail in one statement.
    bool Error(const std::string& what) {
        reason_ = std::string(kindName_) + " message: " + what;
        return false;
    }

private:
    // Compares the stored type exactly, with no conversion between number types: a Long under a
    // key that should hold an Int is refused. A missing key and a wrong type give the same reason
    // text.
    bool has(const char* key, SFSDataType type) {
        if (envelope_.GetType(key) == type) {
            return true;
        }
        return Error(std::string("\"") + key + "\" is missing or not " + SFSDataTypeName(type));
    }

    const ISFSObject& envelope_;
    const char* kindName_;
    std::string& reason_;
};

// Appends the users in array order and stops at the first bad entry. Entries read before it stay
// in out, which does no harm to ToMessage, since it drops its local record on failure.
bool readRoomUsers(const ISFSArray& users, std::vector<RoomUser>& out, std::string& reason) {
    for (std::size_t i = 0; i < users.Size(); ++i) {
        const boost::shared_ptr<ISFSObject> user = users.GetSFSObject(i);
        // Each entry gets its own Fields over the user object but reports into the same reason,
        // under the name of the enclosing message.
        Fields userFields(*user, "room-joined", reason);
        RoomUser entry;
        if (!userFields.Int(kUserId, entry.id) || !userFields.Text(kName, entry.name)) {
            return false;
        }
        out.push_back(entry);
    }
    return true;
}

// The && chain stops at the first field that fails, so the reason names that field. Fields before
// it may already have been written to change.
bool readRoomUserChange(Fields& fields, RoomUserChange& change) {
    return fields.Int(kRoom, change.roomId) && fields.Int(kUserId, change.userId) &&
           fields.Text(kName, change.userName);
}

}  // namespace

// The lambdas must share one return type, as std::visit requires; each gets it from start(). An
// alternative added to Message that no lambda here accepts makes this call fail to compile.
boost::shared_ptr<SFSObject> Envelope::FromMessage(const Message& message) {
    return std::visit(
        Overloaded{
            [](const LoginMessage& m) {
                auto e = start(MessageKind::Login);
                e->PutUtfString(kZone, m.zone);
                e->PutUtfString(kUser, m.userName);
                e->PutUtfString(kPassword, m.password);
                e->PutSFSObject(kParams, orEmpty(m.params));
                return e;
            },
            [](const ExtensionRequestMessage& m) {
                auto e = start(MessageKind::ExtensionRequest);
                e->PutUtfString(kCommand, m.command);
                e->PutSFSObject(kParams, orEmpty(m.params));
                // The key is left out when there is no room, and ToMessage turns the missing key
                // back into an empty optional. Writing some number instead would read back as a
                // real room id.
                if (m.roomId) {
                    e->PutInt(kRoom, *m.roomId);
                }
                return e;
            },
            [](const JoinRoomMessage& m) {
                auto e = start(MessageKind::JoinRoom);
                e->PutInt(kRoom, m.roomId);
                return e;
            },
            [](const LeaveRoomMessage& m) {
                auto e = start(MessageKind::LeaveRoom);
                e->PutInt(kRoom, m.roomId);
                return e;
            },
            [](const LoginAnswerMessage& m) {
                auto e = start(MessageKind::LoginAnswer);
                e->PutInt(kUserId, m.userId);
                e->PutUtfString(kName, m.userName);
                e->PutSFSObject(kData, orEmpty(m.data));
                return e;
            },
            [](const LoginErrorMessage& m) {
                auto e = start(MessageKind::LoginError);
                e->PutInt(kCode, m.code);
                e->PutUtfString(kMessage, m.message);
                return e;
            },
            [](const ExtensionResponseMessage& m) {
                auto e = start(MessageKind::ExtensionResponse);
                e->PutUtfString(kCommand, m.command);
                e->PutSFSObject(kParams, orEmpty(m.params));
                // Absent means no sender, the same convention as the optional room above.
                if (m.senderId) {
                    e->PutInt(kSender, *m.senderId);
                }
                return e;
            },
            [](const RoomJoinedMessage& m) {
                auto e = start(MessageKind::RoomJoined);
                e->PutInt(kRoom, m.roomId);
                e->PutUtfString(kName, m.name);
                e->PutInt(kCapacity, m.capacity);
                // An empty user list still yields an empty array under the key, because the reader
                // treats a missing array as an error.
                auto users = SFSArray::NewInstance();
                for (const RoomUser& user : m.users) {
                    auto entry = SFSObject::NewInstance();
                    entry->PutInt(kUserId, user.id);
                    entry->PutUtfString(kName, user.name);
                    users->AddSFSObject(entry);
                }
                e->PutSFSArray(kUsers, users);
                return e;
            },
            [](const JoinRoomErrorMessage& m) {
                auto e = start(MessageKind::JoinRoomError);
                e->PutInt(kCode, m.code);
                e->PutUtfString(kMessage, m.message);
                return e;
            },
            [](const UserEnteredRoomMessage& m) {
                auto e = start(MessageKind::UserEnteredRoom);
                // Binds the derived record to its RoomUserChange base; the kind was already fixed
                // by start().
                putRoomUserChange(*e, m);
                return e;
            },
            [](const UserLeftRoomMessage& m) {
                auto e = start(MessageKind::UserLeftRoom);
                putRoomUserChange(*e, m);
                return e;
            },
        },
        message);
}

// reason is written only on failure, so its content means nothing after a true result.
bool Envelope::ToMessage(const ISFSObject& envelope, Message& message, std::string& reason) {
    // The type is checked before GetInt, so a missing kind and one of another type are both
    // refused here.
    if (envelope.GetType(kKind) != SFSDataType::Int) {
        reason = "envelope: \"kind\" is missing or not int";
        return false;
    }
    const std::int32_t kind = envelope.GetInt(kKind);
    // The enum has a fixed int32 underlying type, so casting any received number is well defined.
    // A number without an enumerator, such as 5, matches no case and reaches the error after the
    // switch.
    switch (static_cast<MessageKind>(kind)) {
        case MessageKind::Login: {
            Fields fields(envelope, "log-in", reason);
            LoginMessage m;
            // Evaluation stops at the first failure, so the reason describes the first bad field
            // in this order.
            if (!fields.Text(kZone, m.zone) || !fields.Text(kUser, m.userName) ||
                !fields.Text(kPassword, m.password) || !fields.Object(kParams, m.params)) {
                return false;
            }
            message = std::move(m);
            return true;
        }
        case MessageKind::ExtensionRequest: {
            Fields fields(envelope, "extension request", reason);
            ExtensionRequestMessage m;
            if (!fields.Text(kCommand, m.command) || !fields.Object(kParams, m.params)) {
                return false;
            }
            // The presence test separates the two cases: a missing room is fine and leaves roomId
            // empty, while a room of another type refuses the message. Calling Int alone would
            // refuse both.
            if (envelope.ContainsKey(kRoom)) {
                std::int32_t room = 0;
                if (!fields.Int(kRoom, room)) {
                    return false;
                }
                m.roomId = room;
            }
            message = std::move(m);
            return true;
        }
        case MessageKind::JoinRoom: {
            Fields fields(envelope, "join-room", reason);
            JoinRoomMessage m;
            if (!fields.Int(kRoom, m.roomId)) {
                return false;
            }
            message = m;
            return true;
        }
        case MessageKind::LeaveRoom: {
            Fields fields(envelope, "leave-room", reason);
            LeaveRoomMessage m;
            if (!fields.Int(kRoom, m.roomId)) {
                return false;
            }
            message = m;
            return true;
        }
        case MessageKind::LoginAnswer: {
            Fields fields(envelope, "log-in answer", reason);
            LoginAnswerMessage m;
            if (!fields.Int(kUserId, m.userId) || !fields.Text(kName, m.userName) || !fields.Object(kData, m.data)) {
                return false;
            }
            message = std::move(m);
            return true;
        }
        case MessageKind::LoginError: {
            Fields fields(envelope, "log-in error", reason);
            LoginErrorMessage m;
            if (!fields.Int(kCode, m.code) || !fields.Text(kMessage, m.message)) {
                return false;
            }
            message = std::move(m);
            return true;
        }
        case MessageKind::ExtensionResponse: {
            Fields fields(envelope, "extension response", reason);
            ExtensionResponseMessage m;
            if (!fields.Text(kCommand, m.command) || !fields.Object(kParams, m.params)) {
                return false;
            }
            // Optional in the same way as the room of an extension request: absent passes, present
            // with another type fails.
            if (envelope.ContainsKey(kSender)) {
                std::int32_t sender = 0;
                if (!fields.Int(kSender, sender)) {
                    return false;
                }
                m.senderId = sender;
            }
            message = std::move(m);
            return true;
        }
        case MessageKind::RoomJoined: {
            Fields fields(envelope, "room-joined", reason);
            RoomJoinedMessage m;
            boost::shared_ptr<ISFSArray> users;
            // The order matters: users is dereferenced only after Array has filled it.
            if (!fields.Int(kRoom, m.roomId) || !fields.Text(kName, m.name) || !fields.Int(kCapacity, m.capacity) ||
                !fields.Array(kUsers, users) || !readRoomUsers(*users, m.users, reason)) {
                return false;
            }
            message = std::move(m);
            return true;
        }
        case MessageKind::JoinRoomError: {
            Fields fields(envelope, "join-room error", reason);
            JoinRoomErrorMessage m;
            if (!fields.Int(kCode, m.code) || !fields.Text(kMessage, m.message)) {
                return false;
            }
            message = std::move(m);
            return true;
        }
        case MessageKind::UserEnteredRoom: {
            Fields fields(envelope, "user-entered", reason);
            UserEnteredRoomMessage m;
            if (!readRoomUserChange(fields, m)) {
                return false;
            }
            message = std::move(m);
            return true;
        }
        case MessageKind::UserLeftRoom: {
            Fields fields(envelope, "user-left", reason);
            UserLeftRoomMessage m;
            if (!readRoomUserChange(fields, m)) {
                return false;
            }
            message = std::move(m);
            return true;
        }
    }
    // Reports the raw number, since an unknown kind has no name to print.
    reason = "envelope: unknown message kind " + std::to_string(kind);
    return false;
}

}  // namespace Protocol
}  // namespace Sfs2X
