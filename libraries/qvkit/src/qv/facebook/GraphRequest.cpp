/*
 * Gathers a path and text parameters through chained setters, then writes both as one JSON
 * message.
 */
#include "qv/facebook/GraphRequest.h"

#include "qv/facebook/WireText.h"

namespace qv {
namespace facebook {

GraphRequest& GraphRequest::setPath(const std::string& path) {
    path_ = path;
    return *this;
}

GraphRequest& GraphRequest::setParameter(const std::string& key, const std::string& value) {
    parameters_[key] = value;
    return *this;
}

nlohmann::json GraphRequest::toJson() const {
    nlohmann::json parameters = nlohmann::json::object();
    for (const auto& parameter : parameters_) {
        parameters[parameter.first] = parameter.second;
    }
    // Path "me" with parameter fields = "name" gives {"parameters":{"fields":"name"},"path":"me"};
    // both keys are present even when their values are empty.
    return nlohmann::json{{"parameters", parameters}, {"path", path_}};
}

std::string GraphRequest::toString() const {
    std::string text;
    detail::writeWireText(toJson(), "the Graph request", text);
    return text;
}

}  // namespace facebook
}  // namespace qv
