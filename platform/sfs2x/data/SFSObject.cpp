/*
 * Stores each value in a vector of key and variant pairs, with a hash map from key to vector
 * position. Every Put method ends in put, which keeps the two in step, and every lookup goes
 * through find. The typed getters add a type test with findAs and return a copy or the zero value.
 * No lock is taken here, so callers must not put while another thread uses the object.
 */
#include "sfs2x/data/SFSObject.h"

#include <boost/make_shared.hpp>

#include "sfs2x/data/DumpWriter.h"

namespace Sfs2X {

namespace {
template <typename T>
using SharedPtr = boost::shared_ptr<T>;
}  // namespace

boost::shared_ptr<SFSObject> SFSObject::NewInstance() { return boost::make_shared<SFSObject>(); }

// Putting a, b and then a again overwrites entry 0, so the order stays a, b. The new value may
// have another type, because the whole variant is replaced.
void SFSObject::put(const std::string& key, Value value) {
    auto it = index_.find(key);
    if (it != index_.end()) {
        entries_[it->second].second = std::move(value);
        return;
    }
    // The size before the append is the new entry's position, so this line must come first.
    // Entries are never erased, so stored positions stay right.
    index_.emplace(key, entries_.size());
    entries_.emplace_back(key, std::move(value));
}

// The pointer leads into entries_ and may dangle after the next put, which can move the vector's
// storage. The getters copy from it at once.
const SFSObject::Value* SFSObject::find(const std::string& key) const {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &entries_[it->second].second;
}

bool SFSObject::ContainsKey(const std::string& key) const { return find(key) != nullptr; }

bool SFSObject::IsNull(const std::string& key) const {
    const Value* value = find(key);
    return value == nullptr || std::holds_alternative<std::monostate>(*value);
}

std::optional<SFSDataType> SFSObject::GetType(const std::string& key) const {
    const Value* value = find(key);
    if (value == nullptr) {
        return std::nullopt;
    }
    // Works only while the variant's alternatives follow the enum's numbers: text is alternative
    // 5, and UtfString is 5. A new type must be added at the same place in both.
    return static_cast<SFSDataType>(value->index());
}

std::vector<std::string> SFSObject::GetKeys() const {
    std::vector<std::string> keys;
    keys.reserve(entries_.size());
    for (const auto& entry : entries_) {
        keys.push_back(entry.first);
    }
    return keys;
}

void SFSObject::PutNull(const std::string& key) { put(key, std::monostate{}); }
// Here and in the puts below, the argument's own C++ type picks the variant alternative, and so
// the stored type: an int32 becomes Int, an int64 Long.
void SFSObject::PutBool(const std::string& key, bool value) { put(key, value); }
void SFSObject::PutInt(const std::string& key, std::int32_t value) { put(key, value); }
void SFSObject::PutLong(const std::string& key, std::int64_t value) { put(key, value); }
void SFSObject::PutFloat(const std::string& key, float value) { put(key, value); }
void SFSObject::PutUtfString(const std::string& key, const std::string& value) { put(key, value); }
void SFSObject::PutIntArray(const std::string& key, const std::vector<std::int32_t>& value) { put(key, value); }
void SFSObject::PutFloatArray(const std::string& key, const std::vector<float>& value) { put(key, value); }

void SFSObject::PutSFSObject(const std::string& key, boost::shared_ptr<ISFSObject> value) {
    // Stored as Null rather than as an empty pointer, so a value of type Object always has an
    // object behind it and DumpWriter can dereference it.
    if (!value) {
        put(key, std::monostate{});
        return;
    }
    put(key, std::move(value));
}

void SFSObject::PutSFSArray(const std::string& key, boost::shared_ptr<ISFSArray> value) {
    if (!value) {
        put(key, std::monostate{});
        return;
    }
    put(key, std::move(value));
}

bool SFSObject::GetBool(const std::string& key) const {
    const bool* value = findAs<bool>(key);
    return value ? *value : false;
}

// A stored 0, a missing key and a Long all read as 0 here; GetType tells them apart.
std::int32_t SFSObject::GetInt(const std::string& key) const {
    const std::int32_t* value = findAs<std::int32_t>(key);
    return value ? *value : 0;
}

std::int64_t SFSObject::GetLong(const std::string& key) const {
    const std::int64_t* value = findAs<std::int64_t>(key);
    return value ? *value : 0;
}

float SFSObject::GetFloat(const std::string& key) const {
    const float* value = findAs<float>(key);
    return value ? *value : 0.0f;
}

std::string SFSObject::GetUtfString(const std::string& key) const {
    const std::string* value = findAs<std::string>(key);
    return value ? *value : std::string();
}

std::vector<std::int32_t> SFSObject::GetIntArray(const std::string& key) const {
    const auto* value = findAs<std::vector<std::int32_t>>(key);
    return value ? *value : std::vector<std::int32_t>();
}

std::vector<float> SFSObject::GetFloatArray(const std::string& key) const {
    const auto* value = findAs<std::vector<float>>(key);
    return value ? *value : std::vector<float>();
}

boost::shared_ptr<ISFSObject> SFSObject::GetSFSObject(const std::string& key) const {
    const auto* value = findAs<SharedPtr<ISFSObject>>(key);
    return value ? *value : SharedPtr<ISFSObject>();
}

boost::shared_ptr<ISFSArray> SFSObject::GetSFSArray(const std::string& key) const {
    const auto* value = findAs<SharedPtr<ISFSArray>>(key);
    return value ? *value : SharedPtr<ISFSArray>();
}

std::string SFSObject::GetDump() const { return DumpWriter::Dump(*this); }

}  // namespace Sfs2X
