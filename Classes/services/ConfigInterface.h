// The game's configuration service: typed values by key, the remote value once one has been
// fetched and the compiled-in default until then. The service locator owns the back-end and
// hands it out; the keys and their defaults are in ConfigDefaults.h. Engine thread.
#pragma once

#include <cstdint>
#include <string>

namespace fortara {

class ConfigInterface {
public:
    virtual ~ConfigInterface() {}

    // defaults, staged until flushDefaults

    virtual void setDefaultBool(const std::string& key, bool value) = 0;
    virtual void setDefaultLong(const std::string& key, std::int64_t value) = 0;
    virtual void setDefaultDouble(const std::string& key, double value) = 0;
    virtual void setDefaultString(const std::string& key, const std::string& value) = 0;

    // reads

    virtual bool getBool(const std::string& key) const = 0;
    virtual std::int64_t getLong(const std::string& key) const = 0;
    virtual double getDouble(const std::string& key) const = 0;
    virtual std::string getString(const std::string& key) const = 0;

    // Hands the staged defaults to the service behind the back-end, if it has one.
    virtual void flushDefaults() = 0;
};

}  // namespace fortara
