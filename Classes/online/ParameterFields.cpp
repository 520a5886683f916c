/*
 * Checks the stored type of a key before calling its typed getter. Both readers go through
 * holds(), which logs a refusal; stopping at the first false is left to the caller. Fields read
 * before the failing one have already been written, so a caller that must not end up with half a
 * record should read into a temporary.
 */
#include "online/ParameterFields.h"

#include "qv/core/Logger.h"

namespace fortara {
namespace online_fields {

namespace {

bool holds(const Sfs2X::ISFSObject& object, const char* key, Sfs2X::SFSDataType type, const char* caller) {
    const std::optional<Sfs2X::SFSDataType> stored = object.GetType(key);
    // The type must match exactly, with no conversion: a 5 stored as Long fails readInt just as a
    // missing key does.
    if (stored && *stored == type) {
        return true;
    }
    // The key is ours; the values stay out of the log, they are a peer's text.
    qv::core::Logger::getSystemLogger().warn("%s: \"%s\" is %s, not %s; the record is refused", caller, key,
                                             stored ? Sfs2X::SFSDataTypeName(*stored) : "missing",
                                             Sfs2X::SFSDataTypeName(type));
    return false;
}

}  // namespace

bool readUtfString(const Sfs2X::ISFSObject& object, const char* key, std::string& out, const char* caller) {
    if (!holds(object, key, Sfs2X::SFSDataType::UtfString, caller)) {
        return false;
    }
    out = object.GetUtfString(key);
    return true;
}

bool readInt(const Sfs2X::ISFSObject& object, const char* key, std::int32_t& out, const char* caller) {
    if (!holds(object, key, Sfs2X::SFSDataType::Int, caller)) {
        return false;
    }
    out = object.GetInt(key);
    return true;
}

}  // namespace online_fields
}  // namespace fortara
