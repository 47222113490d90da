#pragma once

#include <httplib.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "oskit/foundation/Value.h"
#include "channel_sdk/ChannelSDKSettings.h"
#include "platform_sdk/core/DVSettings.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/ScriptedReplies.h"
#include "tests/support/platform/FakeChannelServer.h"

namespace tavix::test {

// A request as the platform server recorded it; its path is the one after "/sdkapicoupon2/" (or
// the whole path outside it).
struct PlatformRequest : ReceivedRequest {
    // The decoded parameters: the encoded body's JSON, or the form (or query) fields as texts.
    oskit::Value parameters;
    // Encoded paths: whether the body decoded.
    bool decoded = false;
    // Web pages with a sign: whether it matched.
    bool signatureValid = false;
};

// The platform server on 127.0.0.1 (plain HTTP, or HTTPS with a certificate made for it), speaking
// the wire codec both ways: requests to encoded paths must be POSTs of "text/html" whose body
// decodes, form paths take form bodies, web pages check their sign. Each path of the endpoint table
// answers with the reply a test scripted for it (an encoded reply on encoded paths, plain JSON on
// form paths); every request is recorded. Handlers run on the server's threads.
class FakePlatformServer : public ScriptedReplies<PlatformRequest> {
public:
    using Received = PlatformRequest;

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
    // The task page ("Agreement/rw") checks its sign with this key; a page set at its path is what
    // a well-signed request gets.
    void setTaskPageKey(std::string key);
    static constexpr const char* kTaskPage = "Agreement/rw";

    // Replies are scripted by path with reply(), replyRaw(), closeConnection(), stall() and
    // replyWith(); received() and count() list what came.

    // A web payment page (GET) for `order`: its "确认支付" button posts the confirmation, after
    // which webPaymentConfirmed() and webPaymentConfirmed(order) are true (poll replies can be
    // scripted on them).
    std::string paymentPageURL(const std::string& order = "1") const;
    bool webPaymentConfirmed() const { return m_webPaymentConfirmed; }
    bool webPaymentConfirmed(const std::string& order) const;
    void confirmWebPayment(const std::string& order = "1");

    // A page of a test's own at `path` (GET, UTF-8 HTML), or the content of one of the platform's
    // web pages (served when its signature holds); returns its address.
    std::string page(const std::string& path, std::string html);
    // The page served at `path`, if one was set.
    std::optional<std::string> pageAt(const std::string& path) const;
    // Any other file of a test's own (a picture, say) at `path`; returns its address.
    std::string resource(const std::string& path, std::string body, std::string contentType);

    // The channel SDK's server on the same port (paths under "/channelsdk/"), and settings of the
    // channel SDK pointing at it.
    FakeChannelServer& channel() { return m_channel; }
    ChannelSDKSettings channelSettings() const;

    // The server's own encoder of a reply value.
    static std::string encodeReply(const oskit::Value& value, bool lineBreaks = false);

private:
    void handle(const httplib::Request& request, httplib::Response& response);
    void answer(const Reply& reply, bool encoded, httplib::Response& response) const;
    // The page's sign: md5 of "username=U&appkey=KEY&logintime=T" from the request's fields.
    static bool signMatches(const httplib::Request& request, const std::string& key);
    void serveTaskPage(const httplib::Request& request, Received received, httplib::Response& response);
    bool serveResource(const std::string& path, httplib::Response& response) const;

    LoopbackHttpServer m_http;
    std::atomic<bool> m_webPaymentConfirmed{false};

    mutable std::mutex m_mutex;
    std::string m_webPageKey;
    std::string m_taskPageKey;
    struct Resource {
        std::string body;
        std::string contentType;
    };
    std::map<std::string, Resource> m_resources;
    std::map<std::string, std::string> m_pages;
    std::set<std::string> m_confirmedOrders;
    FakeChannelServer m_channel;
};

}  // namespace tavix::test
