/*
 * Sends form POST or GET requests through a client whose serializer parses every reply as JSON.
 * Each request moves its own blocks into its completion, so requests running at the same time do
 * not disturb each other. Every failure, whether a refused URL, a request that cannot be built, or
 * a transport, status or parse error, ends up in that one completion. The completion logs the
 * failure and calls the failure block. sharedTool() returns the tool set through setSharedTool
 * when there is one, and otherwise a process-wide default.
 */
#include "platform_sdk/core/QZNSdpNetTool.h"

#include "oskit/foundation/Log.h"
#include "platform_sdk/core/DVEndpoints.h"
#include "platform_sdk/core/DVSettings.h"

using oskit::net::HttpClient;
using oskit::net::HttpError;

namespace {
QZNSdpNetTool* g_sharedTool = nullptr;
}  // namespace

QZNSdpNetTool& QZNSdpNetTool::sharedTool() {
    // Built on first use and kept for the whole process, even while another tool is installed.
    static QZNSdpNetTool tool;
    return g_sharedTool ? *g_sharedTool : tool;
}

void QZNSdpNetTool::setSharedTool(QZNSdpNetTool* tool) {
    g_sharedTool = tool;
}

QZNSdpNetTool::QZNSdpNetTool(oskit::RunLoop& completionLoop) : m_client(completionLoop, {}, "TavixPlatformForm") {
    m_client.responseSerializer = oskit::net::ResponseSerializer(oskit::net::ResponseSerializer::Kind::Json);
    // Servers that label JSON as text/html are still parsed instead of being rejected for their
    // content type.
    m_client.responseSerializer.acceptableContentTypes.insert("text/html");
}

void QZNSdpNetTool::requestWithURLString(const std::string& url, const oskit::Value& parameters, int method,
                                         Success success, Failure failure) {
    // An unknown method returns at once, and neither block is ever called.
    if (method != Post && method != Get) {
        return;
    }
    auto completion = [method, success = std::move(success), failure = std::move(failure)](HttpClient::Result& result) {
        if (result.error) {
            // POST failures get an "error = " prefix; GET failures log only the error text.
            oskit::nsLog(method == Get ? "%s" : "error = %s", result.error->text().c_str());
            if (failure) {
                failure(*result.error);
            }
        } else if (success) {
            success(result.object);
        }
    };
    const DVSettings settings = DVSettings::current();
    if (!settings.permitsUrl(url)) {
        m_client.failLater(HttpError::url(oskit::net::URLErrorAppTransportSecurityRequiresSecureConnection),
                           std::move(completion));
        return;
    }
    HttpError error;
    std::optional<oskit::net::HttpRequest> request =
        m_client.requestSerializer.request(method == Get ? "GET" : "POST", url, parameters, &error);
    if (!request) {
        // Reported through the completion later, never during this call, just like the refused-URL
        // case.
        m_client.failLater(std::move(error), std::move(completion));
        return;
    }
    request->caFile = settings.caFile;
    request->totalTimeoutSeconds = settings.maxRequestSeconds;
    m_client.maxResponseBytes = settings.maxReplyBytes;
    m_client.dataTask(std::move(*request), std::move(completion));
}

void QZNSdpNetTool::PostWithURLString(const std::string& path, const oskit::Value& parameters, Success success,
                                      Failure failure) {
    oskit::nsLog("Platform server: %s", path.c_str());
    // The transport logs a failure.
    requestWithURLString(DVEndpoints::urlFor(path), parameters, Post, std::move(success), std::move(failure));
}
