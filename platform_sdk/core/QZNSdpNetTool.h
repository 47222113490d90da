#pragma once

#include <functional>
#include <string>

#include "oskit/foundation/Value.h"
#include "oskit/net/HttpClient.h"

// The platform SDK's form transport: a form POST (or a GET) with a plain JSON reply, for the
// sub-account check, the SMS code and the list pages. Completions come on the main loop.
class QZNSdpNetTool {
public:
    using Success = std::function<void(const oskit::Value& reply)>;
    using Failure = std::function<void(const oskit::net::HttpError& error)>;
    enum Method { Post = 0, Get = 1 };

    static QZNSdpNetTool& sharedTool();
    // Puts `tool` (not owned; null for the process's own) in the shared place, as
    // NetWorkManager::setSharedInstance.
    static void setSharedTool(QZNSdpNetTool* tool);

    // Method 0 posts the parameters as a form, 1 sends them in the query; any other method sends
    // nothing and calls neither block. A failure (status, content type, JSON, transport, or a URL
    // the settings do not permit) is logged and passed on.
    void requestWithURLString(const std::string& url, const oskit::Value& parameters, int method, Success success,
                              Failure failure);
    // A form POST to the endpoint table's base URL + `path`.
    void PostWithURLString(const std::string& path, const oskit::Value& parameters, Success success, Failure failure);

    explicit QZNSdpNetTool(oskit::RunLoop& completionLoop = oskit::RunLoop::main());

private:
    oskit::net::HttpClient m_client;
};
