// The in-memory configuration: answers only what was set, as text. Used when no remote
// back-end is registered (the instant-app edition), where it holds the four ad-order texts.
#pragma once

#include <string>
#include <unordered_map>

#include "services/ConfigInterface.h"

namespace fortara {

class NullConfig : public ConfigInterface {
public:
    // Each stores its value as text under the key, replacing an earlier one: "true" or
    // "false", decimal digits, or a decimal with six digits after the point.
    void setDefaultBool(const std::string& key, bool value) override;
    void setDefaultLong(const std::string& key, std::int64_t value) override;
    void setDefaultDouble(const std::string& key, double value) override;
    void setDefaultString(const std::string& key, const std::string& value) override;

    // True exactly for the text "true".
    bool getBool(const std::string& key) const override;
    // The leading number of the stored text (later characters ignored). A key whose text holds
    // no number, or that was never set, answers its compiled-in default, 0 when it has none.
    // Never throws.
    std::int64_t getLong(const std::string& key) const override;
    double getDouble(const std::string& key) const override;
    // Only what was set; an empty text for a key never set.
    std::string getString(const std::string& key) const override;

    // Nothing: there is no service behind it.
    void flushDefaults() override;

private:
    // Null when the key was never set.
    const std::string* find(const std::string& key) const;

    std::unordered_map<std::string, std::string> values_;
};

}  // namespace fortara
