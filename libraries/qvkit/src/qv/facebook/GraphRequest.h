// A Graph API request: a path and its text parameters.
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>

namespace qv {
namespace facebook {

class GraphRequest {
public:
    // Both return the record, so calls chain; a parameter set again keeps the later value.
    GraphRequest& setPath(const std::string& path);
    GraphRequest& setParameter(const std::string& key, const std::string& value);

    // "parameters" (an object, empty when there are none) and "path".
    nlohmann::json toJson() const;
    // toJson() as compact wire text; the empty text, with an error line, when a text is not
    // valid UTF-8.
    std::string toString() const;

private:
    std::string path_;
    std::map<std::string, std::string> parameters_;
};

}  // namespace facebook
}  // namespace qv
