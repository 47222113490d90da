/*
 * Sends the SDK's encoded POSTs and hands back decoded replies. PostCouponURL logs the path,
 * builds the full URL from the endpoint table and wraps the failure block with a log line before
 * calling POST. POST reads the current settings, refuses URLs they do not permit, sets their reply
 * size limit on the client and sends the request built by encodedRequest. sharedInstance returns
 * the injected manager while one is set, and otherwise a function-local one.
 */
#include "platform_sdk/core/NetWorkManager.h"

#include "oskit/foundation/Log.h"
#include "platform_sdk/core/DVEndpoints.h"
#include "platform_sdk/core/DVSettings.h"
#include "platform_sdk/core/DecodeGzipBase64.h"

using oskit::net::HttpError;

namespace {
// Not owned: while non-null it takes the place of the function-local manager.
NetWorkManager* g_sharedManager = nullptr;
}  // namespace

NetWorkManager& NetWorkManager::sharedInstance() {
    // The local manager is built on the first call even when a replacement is set, but the
    // replacement is returned for as long as it stays set.
    static NetWorkManager manager;
    return g_sharedManager ? *g_sharedManager : manager;
}

void NetWorkManager::setSharedInstance(NetWorkManager* manager) {
    g_sharedManager = manager;
}

NetWorkManager::NetWorkManager(oskit::RunLoop& completionLoop) : m_client(completionLoop, {}, "TavixPlatformNet") {
    // Whatever the label, the accepted bytes go to DecodeGzipBase64::decodingJSON.
    m_client.responseSerializer.acceptableContentTypes = {"application/json", "text/html", "text/json",
                                                          "text/javascript", "text/plain"};
}

void NetWorkManager::PostCouponURL(const std::string& path, const oskit::Value& parameters, Success success,
                                   Failure failure) {
    // One line per request, its path only: the bodies carry passwords.
    oskit::nsLog("Platform server: %s", path.c_str());
    POST(DVEndpoints::urlFor(path), parameters, std::move(success),
         [path, failure = std::move(failure)](const HttpError& error) {
             oskit::nsLog("Platform server: %s failed: %s", path.c_str(), error.text().c_str());
             if (failure) {
                 failure(error);
             }
         });
}

void NetWorkManager::POST(const std::string& url, const oskit::Value& parameters, Success success, Failure failure) {
    auto completion = [success = std::move(success), failure = std::move(failure)](oskit::net::HttpClient::Result& result) {
        // Exactly one block: the reply's bytes win over an error that came with them.
        if (result.object.isData()) {
            if (success) {
                success(DecodeGzipBase64::decodingJSON(result.object.bytes()));
            }
        } else if (failure) {
            // Neither bytes nor an error still reach failure, as URLErrorZeroByteResource, so one
            // block always runs.
            failure(result.error ? *result.error : HttpError::url(oskit::net::URLErrorZeroByteResource));
        }
    };
    // Settings are read once per call, so a change takes effect at the next POST.
    const DVSettings settings = DVSettings::current();
    if (!settings.permitsUrl(url)) {
        // The refused request goes through the same completion, so the caller's failure block gets
        // this error the way it gets a transport error.
        m_client.failLater(HttpError::url(oskit::net::URLErrorAppTransportSecurityRequiresSecureConnection),
                           std::move(completion));
        return;
    }
    // This is set on the shared client before each task, so the limit in force is the one from the
    // latest POST's settings.
    m_client.maxResponseBytes = settings.maxReplyBytes;
    m_client.dataTask(encodedRequest(url, parameters, settings, m_client.requestSerializer.headers()),
                      std::move(completion));
}

oskit::net::HttpRequest NetWorkManager::encodedRequest(const std::string& url, const oskit::Value& parameters,
                                                       const DVSettings& settings,
                                                       std::vector<std::pair<std::string, std::string>> headers) {
    oskit::net::HttpRequest request;
    request.method = "POST";
    request.url = url;
    request.headers = std::move(headers);
    // The header is appended after the caller's fields, so a Content-Type among them is kept as
    // well.
    request.headers.emplace_back("Content-Type", "text/html");
    request.idleTimeoutSeconds = settings.encodedRequestTimeout;
    request.connectTimeoutSeconds = settings.encodedRequestTimeout;
    // Idle and connect waits share one timeout, and the whole request is bounded separately.
    request.totalTimeoutSeconds = settings.maxRequestSeconds;
    request.caFile = settings.caFile;
    request.body = DecodeGzipBase64::codingJSON(parameters).value_or(std::string());
    return request;
}
