#include "services/NullConfig.h"

#include <cstdlib>

#include "qv/core/StringUtils.h"
#include "services/ConfigDefaults.h"

namespace fortara {

namespace {

using config::remote::KeyDefault;
using config::remote::ValueType;

// The table's default as a number; 0 for a key with no number default (or not in the table).
template <typename Number>
Number numberDefault(const std::string& key) {
    const KeyDefault* row = config::remote::findKeyDefault(key.c_str());
    if (row == nullptr || !row->hasDefault) {
        return 0;
    }
    switch (row->type) {
        case ValueType::Integer:
            return static_cast<Number>(row->integer);
        case ValueType::Real:
            return static_cast<Number>(row->real);
        case ValueType::Text:
            break;
    }
    return 0;
}

// The leading number of the text, as strtoll and strtod read it; false when there is none.
// Out of range, the reader's limit is taken.
bool leadingInteger(const std::string& text, std::int64_t& value) {
    const char* begin = text.c_str();
    char* end = nullptr;
    const long long read = std::strtoll(begin, &end, 10);
    if (end == begin) {
        return false;
    }
    value = static_cast<std::int64_t>(read);
    return true;
}

bool leadingReal(const std::string& text, double& value) {
    const char* begin = text.c_str();
    char* end = nullptr;
    const double read = std::strtod(begin, &end);
    if (end == begin) {
        return false;
    }
    value = read;
    return true;
}

}  // namespace

void NullConfig::setDefaultBool(const std::string& key, bool value) {
    values_[key] = value ? "true" : "false";
}

void NullConfig::setDefaultLong(const std::string& key, std::int64_t value) {
    values_[key] = std::to_string(value);
}

void NullConfig::setDefaultDouble(const std::string& key, double value) {
    values_[key] = qv::core::format("%f", value);
}

void NullConfig::setDefaultString(const std::string& key, const std::string& value) {
    values_[key] = value;
}

bool NullConfig::getBool(const std::string& key) const {
    const std::string* text = find(key);
    return text != nullptr && *text == "true";
}

std::int64_t NullConfig::getLong(const std::string& key) const {
    // A standard conversion would throw out of the scheduler callbacks that read the player's
    // lives in the instant-app edition, and a plain 0 would start a run without lives.
    const std::string* text = find(key);
    std::int64_t value = 0;
    if (text != nullptr && leadingInteger(*text, value)) {
        return value;
    }
    return numberDefault<std::int64_t>(key);
}

double NullConfig::getDouble(const std::string& key) const {
    const std::string* text = find(key);
    double value = 0.0;
    if (text != nullptr && leadingReal(*text, value)) {
        return value;
    }
    return numberDefault<double>(key);
}

std::string NullConfig::getString(const std::string& key) const {
    const std::string* text = find(key);
    return text != nullptr ? *text : std::string();
}

void NullConfig::flushDefaults() {}

const std::string* NullConfig::find(const std::string& key) const {
    auto it = values_.find(key);
    return it != values_.end() ? &it->second : nullptr;
}

}  // namespace fortara
