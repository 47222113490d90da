#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "oskit/dispatch/RunLoop.h"
#include "oskit/foundation/Value.h"
#include "oskit/net/HttpError.h"
#include "oskit/net/HttpSession.h"
#include "oskit/net/RequestSerializer.h"
#include "oskit/net/ResponseSerializer.h"

namespace oskit::net {

// The app's HTTP client, a session manager with request and response serialisers: requests run on
// a network thread of their own and every completion is delivered on the completion run loop (the
// main loop), exactly once per request, unless the client is gone by then. TLS peers are verified
// (against the system's CA store, or the PEM file given). Used from the completion loop's thread.
class HttpClient {
public:
    struct Result {
        HttpResponse response;
        std::string data;
        // What the response serialiser made of the data.
        Value object;
        std::optional<HttpError> error;
    };
    using Completion = std::function<void(Result& result)>;
    using Success = std::function<void(const Value& responseObject)>;
    using Failure = std::function<void(const HttpError& error)>;

    explicit HttpClient(RunLoop& completionLoop = RunLoop::main(), std::string caFile = {},
                        std::string threadName = "TavixAppNet");
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    RequestSerializer requestSerializer;
    ResponseSerializer responseSerializer;
    // Bodies larger than this end the request with URLErrorDataLengthExceedsMaximum.
    std::size_t maxResponseBytes = 32u << 20;

    // Sends a request as it is; the response serialiser makes the completion's object.
    TransferId dataTask(HttpRequest request, Completion completion);
    // The request serialiser's request for the method, URL and parameters; success gets the
    // response object, failure the error (a request that cannot be built fails the same way, later
    // on the completion loop).
    TransferId request(const std::string& method, const std::string& url, const Value& parameters, Success success,
                       Failure failure);
    TransferId GET(const std::string& url, const Value& parameters, Success success, Failure failure) {
        return request("GET", url, parameters, std::move(success), std::move(failure));
    }
    TransferId POST(const std::string& url, const Value& parameters, Success success, Failure failure) {
        return request("POST", url, parameters, std::move(success), std::move(failure));
    }
    // Ends a request; its completion reports URLErrorCancelled.
    void cancel(TransferId id);
    // Reports `error` to `completion` on the completion loop without sending anything.
    void failLater(HttpError error, Completion completion);

private:
    class Transfer;
    RunLoop& m_loop;
    // Cleared when the client goes, so completions still queued on the loop are dropped.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    HttpSession m_session;
};

}  // namespace oskit::net
