// One HTTP request: its URL, method, a tag for the caller and the callback that gets the
// response on the engine thread. Made and handled on the engine thread.
#pragma once

#include <functional>
#include <string>

#include "engine/base/Ref.h"

namespace engine::network {

class HttpClient;
class HttpResponse;

using HttpResponseCallback = std::function<void(HttpClient* client, HttpResponse* response)>;

class HttpRequest : public Ref {
public:
    enum class Type { GET };

    // A new request handed to the autorelease pool.
    static HttpRequest* create();
    // A new request owned by its creator (one reference).
    HttpRequest() = default;

    void setUrl(const std::string& url) { url_ = url; }
    const std::string& getUrl() const { return url_; }
    void setRequestType(Type type) { type_ = type; }
    Type getRequestType() const { return type_; }
    // Free text the caller recognises the response by.
    void setTag(const std::string& tag) { tag_ = tag; }
    const std::string& getTag() const { return tag_; }
    void setResponseCallback(HttpResponseCallback callback) { callback_ = std::move(callback); }
    const HttpResponseCallback& getResponseCallback() const { return callback_; }

private:
    std::string url_;
    Type type_ = Type::GET;
    std::string tag_;
    HttpResponseCallback callback_;
};

}  // namespace engine::network
