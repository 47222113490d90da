#pragma once

#include <httplib.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "oskit/foundation/Value.h"
#include "channel_sdk/ChannelSDKSettings.h"
#include "platform_sdk/core/DVSettings.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/platform/FakeChannelServer.h"

namespace tavix::test {

// The platform server on 127.0.0.1 (plain HTTP, or HTTPS with a certificate made for it), speaking
// the wire codec both ways: requests to encoded paths must be POSTs of "text/html" whose body
// decodes, form paths take form bodies, web pages check their sign. Each path of the endpoint table
// answers with the reply a test scripted for it (an encoded reply on encoded paths, plain JSON on
// form paths); every request is recorded. Handlers run on the server's threads.
class FakePlatformServer {
public:
    struct Received {
        // The path after "/sdkapicoupon2/" (or the whole path outside it).
        std::string path;
        std::string method;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;
        // The decoded parameters: the encoded body's JSON, or the form (or query) fields as texts.
        oskit::Value parameters;
        // Encoded paths: whether the body decoded.
        bool decoded = false;
        // Web pages with a sign: whether it matched.
        bool signatureValid = false;

        std::string header(const std::string& name) const;
    };

    struct Reply {
        enum class Kind {
            // `value` as the path's transport writes it (encoded or JSON).
            Value,
            // `body` as it is, with `contentType`.
            Raw,
            // Part of a body, then the connection is closed.
            Close,
            // Nothing until `delaySeconds` have passed (or the server stops), then `value`.
            Stall,
        };
        Kind kind = Kind::Value;
        oskit::Value value;
        int status = 200;
        std::string contentType;
        std::string body;
        double delaySeconds = 0;
        // Encoded replies: Base64 in CR LF lines of 64 (as requests are written) instead of one line.
        bool lineBreaks = false;
    };

    // Where the SDK's paths and pages live on the server.
    static constexpr const char* kBasePath = "/sdkapicoupon2/";

    explicit FakePlatformServer(bool tls = false);
    ~FakePlatformServer();
    FakePlatformServer(const FakePlatformServer&) = delete;
    FakePlatformServer& operator=(const FakePlatformServer&) = delete;

    bool start();
    void stop();

    // "http(s)://127.0.0.1:PORT".
    std::string origin() const { return m_http.origin(); }
    // DVSettings pointing at this server: its origin, plain http allowed when it is plain, its
    // certificate trusted when it is TLS, and the server's web-page key.
    DVSettings settings() const;
    // The PEM certificate of a TLS server.
    const std::string& certificatePath() const { return m_http.certificatePath(); }
    void setWebPageKey(std::string key);

    // Scripts the answer of `path` (kept until replaced).
    void reply(const std::string& path, oskit::Value value, int status = 200);
    void reply(const std::string& path, Reply reply);
    void replyRaw(const std::string& path, int status, std::string contentType, std::string body);
    void closeConnection(const std::string& path);
    void stall(const std::string& path, double seconds, oskit::Value value = {});
    void replyWith(const std::string& path, std::function<Reply(const Received&)> handler);

    // A web payment page (GET): its "确认支付" button posts the confirmation, after which
    // webPaymentConfirmed() is true (poll replies can be scripted on it).
    std::string paymentPageURL() const;
    bool webPaymentConfirmed() const { return m_webPaymentConfirmed; }
    void confirmWebPayment() { m_webPaymentConfirmed = true; }

    // A page of a test's own at `path` (outside the SDK's base path; GET, UTF-8 HTML); returns its
    // address.
    std::string page(const std::string& path, std::string html);

    // The channel SDK's server on the same port (paths under "/channelsdk/"), and settings of the
    // channel SDK pointing at it.
    FakeChannelServer& channel() { return m_channel; }
    ChannelSDKSettings channelSettings() const;

    std::vector<Received> received() const;
    std::vector<Received> received(const std::string& path) const;
    std::size_t count(const std::string& path) const { return received(path).size(); }

    // The server's own encoder of a reply value.
    static std::string encodeReply(const oskit::Value& value, bool lineBreaks = false);

private:
    void handle(const httplib::Request& request, httplib::Response& response);
    void answer(const Reply& reply, bool encoded, httplib::Response& response);
    void record(Received received);

    LoopbackHttpServer m_http;
    std::atomic<bool> m_webPaymentConfirmed{false};

    mutable std::mutex m_mutex;
    std::string m_webPageKey;
    std::map<std::string, std::function<Reply(const Received&)>> m_replies;
    std::map<std::string, std::string> m_pages;
    std::vector<Received> m_received;
    FakeChannelServer m_channel;
};

}  // namespace tavix::test
