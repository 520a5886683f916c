// The answer to one request, as the HTTP client hands it to the request's callback on the
// engine thread.
//
// `isSucceeded` means the transfer finished and an HTTP answer came back, whatever its status
// code; a refused URL, a failed connection, a time-out or a body past the size limit is a
// failure with the reason in `getErrorText`.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/network/HttpRequest.h"

namespace engine::network {

class HttpResponse : public Ref {
public:
    explicit HttpResponse(HttpRequest* request) : request_(request) {}

    HttpRequest* getHttpRequest() const { return request_.get(); }
    bool isSucceeded() const { return succeeded_; }
    // The HTTP status code of the last answer (after redirects); 0 when none came.
    long getResponseCode() const { return responseCode_; }
    const std::vector<std::uint8_t>& getResponseData() const { return data_; }
    const std::string& getErrorText() const { return errorText_; }

private:
    friend class HttpClient;

    RefPtr<HttpRequest> request_;
    bool succeeded_ = false;
    long responseCode_ = 0;
    std::vector<std::uint8_t> data_;
    std::string errorText_;
};

}  // namespace engine::network
