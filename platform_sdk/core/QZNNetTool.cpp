/*
 * Sends an encoded POST and turns the whole gzip'ed JSON reply into a decoded value for the
 * success block. POST stores both blocks in members before it starts the request. The completion
 * reaches them through `this`, so a second POST made before the first finishes gets its blocks
 * replaced, and both completions then call the newer pair. A transport error goes to
 * connectionDidFailWithError. Any other result goes to connectionDidReceiveResponse, which only
 * logs, and then to connectionDidFinishLoading. A URL the settings refuse fails later through the
 * same completion.
 */
#include "platform_sdk/core/QZNNetTool.h"

#include "oskit/foundation/Log.h"
#include "platform_sdk/core/DVSettings.h"
#include "platform_sdk/core/DecodeGzipBase64.h"
#include "platform_sdk/core/NetWorkManager.h"

#include <mutex>

using oskit::net::HttpClient;
using oskit::net::HttpError;

namespace {

// Guards lazy creation and reset of the one shared instance.
std::mutex g_netToolMutex;
std::shared_ptr<QZNNetTool> g_instance;

}  // namespace

std::shared_ptr<QZNNetTool> QZNNetTool::sharedInstance() {
    std::lock_guard lock(g_netToolMutex);
    if (!g_instance) {
        g_instance = std::make_shared<QZNNetTool>();
    }
    return g_instance;
}

// Callers that still hold the old pointer keep it alive; the next sharedInstance() builds a new
// one.
void QZNNetTool::distroyInstance() {
    std::lock_guard lock(g_netToolMutex);
    g_instance.reset();
}

QZNNetTool::QZNNetTool(oskit::RunLoop& completionLoop) : m_client(completionLoop, {}, "TavixPlatformOld") {}

void QZNNetTool::POST(const std::string& url, const oskit::Value& parameters, Success success, Failure failure) {
    successBlock = std::move(success);
    failureBlock = std::move(failure);
    auto completion = [this](HttpClient::Result& result) {
        // A connection reports a failed transfer; any status the server sends is a response.
        if (result.error && result.error->domain == oskit::net::kURLErrorDomain) {
            connectionDidFailWithError(*result.error);
            return;
        }
        connectionDidReceiveResponse(result.response);
        connectionDidFinishLoading(result.data);
    };
    const DVSettings settings = DVSettings::current();
    if (!settings.permitsUrl(url)) {
        m_client.failLater(HttpError::url(oskit::net::URLErrorAppTransportSecurityRequiresSecureConnection),
                           std::move(completion));
        return;
    }
    // Read from the settings on every call, because the client is reused across requests.
    m_client.maxResponseBytes = settings.maxReplyBytes;
    m_client.dataTask(NetWorkManager::encodedRequest(url, parameters, settings), std::move(completion));
}

void QZNNetTool::connectionDidReceiveResponse(const oskit::net::HttpResponse&) {
    oskit::nsLogDebug("*********************请求开始*********************");
}

void QZNNetTool::connectionDidFinishLoading(const std::string& data) {
    // The reply is decoded once it is whole: a piece of a gzip stream is no reply of its own.
    if (successBlock) {
        successBlock(DecodeGzipBase64::qzn_decodingJSON(data));
    }
}

void QZNNetTool::connectionDidFailWithError(const HttpError& error) {
    oskit::nsLogDebug("***********************请求失败**************");
    oskit::nsLog("失败信息: %s", error.text().c_str());
    if (failureBlock) {
        failureBlock(error);
    }
}
