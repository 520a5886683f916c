/*
 * Turns lists of key names into configuration defaults. Each list goes to setDefaults, which finds
 * every key's row in the table, stages the value through the setter for its type and flushes once
 * after the loop.
 */
#include "services/ConfigDefaults.h"

#include <cstring>

#include "qv/core/Assert.h"
#include "services/ConfigInterface.h"
#include "services/ServiceLocator.h"

namespace fortara {
namespace config {
namespace remote {

// Matches by text, so a caller's key need not be the table's own pointer.
const KeyDefault* findKeyDefault(const char* key) {
    for (const KeyDefault& row : kKeyDefaults) {
        if (std::strcmp(row.key, key) == 0) {
            return &row;
        }
    }
    return nullptr;
}

namespace {

void setDefault(ConfigInterface& config, const KeyDefault& row) {
    // Only the column for the row's type is read: player_lives is Integer, so 2 goes to
    // setDefaultLong and its null text is not touched.
    switch (row.type) {
        case ValueType::Text:
            config.setDefaultString(row.key, row.text);
            return;
        case ValueType::Integer:
            config.setDefaultLong(row.key, row.integer);
            return;
        case ValueType::Real:
            config.setDefaultDouble(row.key, row.real);
            return;
    }
}

template <std::size_t N>
void setDefaults(const char* const (&keys)[N]) {
    ConfigInterface* config = ServiceLocator::getConfig();
    for (const char* key : keys) {
        const KeyDefault* row = findKeyDefault(key);
        if (row == nullptr || !row->hasDefault) {
            QV_ASSERT_FAILED();  // a list names a key the table does not give a default
            // When the assertion returns, only this key is skipped; the rest are still staged and
            // flushed.
            continue;
        }
        setDefault(*config, *row);
    }
    ServiceLocator::getConfig()->flushDefaults();
}

}  // namespace
}  // namespace remote
}  // namespace config

void initConfigs() {
    config::remote::setDefaults(config::remote::kAdOrderKeys);
}

void initRemoteConfigDefaultValue() {
    config::remote::setDefaults(config::remote::kLaunchKeys);
}

void initDefaultTestDeviceIds() {}

}  // namespace fortara
