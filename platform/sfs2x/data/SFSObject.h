// The parameter object: values kept in insertion order with a key index beside them, so
// lookups stay cheap for the large objects a frame may hold.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "sfs2x/data/ISFSObject.h"

namespace Sfs2X {

class SFSObject : public ISFSObject {
public:
    // A fresh, empty object.
    static boost::shared_ptr<SFSObject> NewInstance();

    bool ContainsKey(const std::string& key) const override;
    bool IsNull(const std::string& key) const override;
    std::optional<SFSDataType> GetType(const std::string& key) const override;
    std::vector<std::string> GetKeys() const override;
    std::size_t Size() const override { return entries_.size(); }

    void PutNull(const std::string& key) override;
    void PutBool(const std::string& key, bool value) override;
    void PutInt(const std::string& key, std::int32_t value) override;
    void PutLong(const std::string& key, std::int64_t value) override;
    void PutFloat(const std::string& key, float value) override;
    void PutUtfString(const std::string& key, const std::string& value) override;
    void PutIntArray(const std::string& key, const std::vector<std::int32_t>& value) override;
    void PutFloatArray(const std::string& key, const std::vector<float>& value) override;
    void PutSFSObject(const std::string& key, boost::shared_ptr<ISFSObject> value) override;
    void PutSFSArray(const std::string& key, boost::shared_ptr<ISFSArray> value) override;

    bool GetBool(const std::string& key) const override;
    std::int32_t GetInt(const std::string& key) const override;
    std::int64_t GetLong(const std::string& key) const override;
    float GetFloat(const std::string& key) const override;
    std::string GetUtfString(const std::string& key) const override;
    std::vector<std::int32_t> GetIntArray(const std::string& key) const override;
    std::vector<float> GetFloatArray(const std::string& key) const override;
    boost::shared_ptr<ISFSObject> GetSFSObject(const std::string& key) const override;
    boost::shared_ptr<ISFSArray> GetSFSArray(const std::string& key) const override;

    std::string GetDump() const override;

private:
    // Alternatives in the order of SFSDataType, so a value's index is its type.
    using Value = std::variant<std::monostate, bool, std::int32_t, std::int64_t, float, std::string,
                               std::vector<std::int32_t>, std::vector<float>, boost::shared_ptr<ISFSObject>,
                               boost::shared_ptr<ISFSArray>>;

    void put(const std::string& key, Value value);
    const Value* find(const std::string& key) const;
    // The stored value when it has the type T, else null.
    template <typename T>
    const T* findAs(const std::string& key) const {
        const Value* value = find(key);
        return value ? std::get_if<T>(value) : nullptr;
    }

    std::vector<std::pair<std::string, Value>> entries_;
    std::unordered_map<std::string, std::size_t> index_;
};

}  // namespace Sfs2X
