#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "oskit/foundation/Value.h"
#include "oskit/net/HttpClient.h"
#include "platform_sdk/core/DVSettings.h"

// The platform SDK's encoded transport: every request is a POST of the encoded body
// (DecodeGzipBase64) and every reply is decoded the same way. Completions come on the main loop.
class NetWorkManager {
public:
    // The decoded reply, or nothing when the reply could not be decoded.
    using Success = std::function<void(const oskit::Value& reply)>;
    using Failure = std::function<void(const oskit::net::HttpError& error)>;

    static NetWorkManager& sharedInstance();
    // Puts `manager` (not owned; null for the process's own) in the shared place: tests use one
    // whose completions come on their run loop.
    static void setSharedInstance(NetWorkManager* manager);

    // POST to the endpoint table's base URL + `path`.
    void PostCouponURL(const std::string& path, const oskit::Value& parameters, Success success, Failure failure);
    // POST to a complete URL. When reply bytes come, success gets their decoding, even when the
    // server also reported an error status; when none come, failure gets the error. A URL the
    // settings do not permit (plain http) is not sent and fails with
    // URLErrorAppTransportSecurityRequiresSecureConnection.
    void POST(const std::string& url, const oskit::Value& parameters, Success success, Failure failure);

    explicit NetWorkManager(oskit::RunLoop& completionLoop = oskit::RunLoop::main());

    // The encoded POST of `parameters` to `url` under `settings`, with these header fields and
    // "Content-Type: text/html". An unserialisable dictionary gives an empty body; the request
    // still goes, as the platform's does.
    static oskit::net::HttpRequest encodedRequest(const std::string& url, const oskit::Value& parameters,
                                                  const DVSettings& settings,
                                                  std::vector<std::pair<std::string, std::string>> headers = {});

private:
    oskit::net::HttpClient m_client;
};
