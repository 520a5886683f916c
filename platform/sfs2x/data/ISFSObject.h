// A parameter object of the game-server client API: typed values under text keys, in the
// order the keys were first put. Held in boost::shared_ptr, as the client API hands it around.
//
// Getters are strict: each answers only for a value stored with its own type. A missing key or
// a value of another type reads as the zero value (0, false, 0.0f, empty text, empty list) or
// a null pointer; nothing is converted and nothing throws. Receivers of partners' messages rely
// on that to read absent keys as zero.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sfs2x/data/SFSDataType.h"

namespace Sfs2X {

class ISFSArray;

class ISFSObject {
public:
    virtual ~ISFSObject() = default;

    // keys
    virtual bool ContainsKey(const std::string& key) const = 0;
    // True for a stored Null and for a missing key: neither holds a value to read.
    virtual bool IsNull(const std::string& key) const = 0;
    // The stored type of the key; nothing for a missing key.
    virtual std::optional<SFSDataType> GetType(const std::string& key) const = 0;
    // Keys in insertion order.
    virtual std::vector<std::string> GetKeys() const = 0;
    virtual std::size_t Size() const = 0;

    // putting: a new key goes last; a put on an existing key replaces its value in place.
    // Any key is taken; an empty or invalid key is refused when the object is encoded.
    virtual void PutNull(const std::string& key) = 0;
    virtual void PutBool(const std::string& key, bool value) = 0;
    virtual void PutInt(const std::string& key, std::int32_t value) = 0;
    virtual void PutLong(const std::string& key, std::int64_t value) = 0;
    virtual void PutFloat(const std::string& key, float value) = 0;
    virtual void PutUtfString(const std::string& key, const std::string& value) = 0;
    virtual void PutIntArray(const std::string& key, const std::vector<std::int32_t>& value) = 0;
    virtual void PutFloatArray(const std::string& key, const std::vector<float>& value) = 0;
    // The object is shared, not copied. A null pointer puts Null.
    virtual void PutSFSObject(const std::string& key, boost::shared_ptr<ISFSObject> value) = 0;
    // The array is shared, not copied. A null pointer puts Null.
    virtual void PutSFSArray(const std::string& key, boost::shared_ptr<ISFSArray> value) = 0;

    // strict getters
    virtual bool GetBool(const std::string& key) const = 0;
    virtual std::int32_t GetInt(const std::string& key) const = 0;
    virtual std::int64_t GetLong(const std::string& key) const = 0;
    virtual float GetFloat(const std::string& key) const = 0;
    virtual std::string GetUtfString(const std::string& key) const = 0;
    virtual std::vector<std::int32_t> GetIntArray(const std::string& key) const = 0;
    virtual std::vector<float> GetFloatArray(const std::string& key) const = 0;
    // The stored object itself (shared), or null.
    virtual boost::shared_ptr<ISFSObject> GetSFSObject(const std::string& key) const = 0;
    // The stored array itself (shared), or null.
    virtual boost::shared_ptr<ISFSArray> GetSFSArray(const std::string& key) const = 0;

    // Readable multi-line text of every key, type and value, for tests and diagnostics only:
    // never dump a log-in message, it carries the player's social token.
    virtual std::string GetDump() const = 0;
};

}  // namespace Sfs2X
