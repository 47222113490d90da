#pragma once

#include <functional>
#include <memory>
#include <string>

#include "oskit/foundation/Value.h"
#include "oskit/net/HttpClient.h"

// The older encoded POST, kept for callers of its interface (nothing in the app uses it): the body
// is encoded as NetWorkManager's, the reply is read as gzip'ed JSON without unscrambling, and the
// blocks of the one request in flight are kept as properties, so a later request replaces them.
class QZNNetTool {
public:
    using Success = std::function<void(const oskit::Value& reply)>;
    using Failure = std::function<void(const oskit::net::HttpError& error)>;

    static std::shared_ptr<QZNNetTool> sharedInstance();
    static void distroyInstance();

    explicit QZNNetTool(oskit::RunLoop& completionLoop = oskit::RunLoop::main());

    void POST(const std::string& url, const oskit::Value& parameters, Success success, Failure failure);

    Success successBlock;
    Failure failureBlock;

    // The connection's events: a response came, the whole reply came, the request failed.
    void connectionDidReceiveResponse(const oskit::net::HttpResponse& response);
    void connectionDidFinishLoading(const std::string& data);
    void connectionDidFailWithError(const oskit::net::HttpError& error);

private:
    oskit::net::HttpClient m_client;
};
