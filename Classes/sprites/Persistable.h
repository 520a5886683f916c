// What every battlefield object kept in the saved stage state implements: its record out,
// and its state back from a record.
#pragma once

#include <nlohmann/json.hpp>

namespace fortara {

class Persistable {
public:
    virtual ~Persistable() = default;

    // The object's record (a JSON object under short keys).
    virtual nlohmann::json save() const = 0;
    // Restores the object from its record; false when the record does not fit the object.
    virtual bool load(const nlohmann::json& record) = 0;
};

}  // namespace fortara
