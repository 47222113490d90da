/*
 * Serves the platform's HTTP traffic for tests through one handler that dispatches by path:
 * channel paths go to the embedded FakeChannelServer, the task page and plain pages come from
 * test-set or built-in content, and table endpoints are decoded by transport and answered with
 * scripted replies. Encoded endpoints demand a decodable POST body, form endpoints take their
 * fields as they are, and web-page endpoints check an md5 sign against the web-page key. Almost
 * every request is recorded before it is answered, the exception being channel paths, which the
 * channel server records itself. Keys, pages, resources and confirmed orders are guarded by
 * m_mutex because handlers run on server threads while tests change them.
 */
#include "tests/support/platform/FakePlatformServer.h"

#include "oskit/foundation/Base64.h"
#include "oskit/foundation/Md5.h"
#include "oskit/foundation/ValueJson.h"
#include "platform_sdk/core/DVEndpoints.h"
#include "platform_sdk/core/DecodeGzipBase64.h"
#include "platform_sdk/core/qznLFCGzipUtillity.h"

#include <optional>

namespace tavix::test {

namespace {

// Compared with the full request path, so this page sits outside the base path.
constexpr const char* kBoxPage = "/divevuv/welcome/box";
constexpr const char* kPaymentPage = "/h5pay/page";
constexpr const char* kPaymentConfirm = "/h5pay/confirm";
// The button re-posts the page's own query string, so the "order" parameter reaches the confirm
// path unchanged.
constexpr const char* kPaymentPageHtml = R"html(<!doctype html>
<html><head><meta charset="utf-8"><meta name="viewport" content="width=device-width"><title>支付</title></head>
<body style="font-family:sans-serif;text-align:center;margin-top:60px">
<h2>微信支付</h2><p id="state">订单待支付</p>
<button id="confirm" style="font-size:20px;padding:10px 40px" onclick="fetch('/h5pay/confirm'+location.search,{method:'POST'})
.then(function(){document.getElementById('state').textContent='已支付';})">确认支付</button>
</body></html>)html";

// The anti-addiction details the login window shows in its card (a page under the base URL).
constexpr const char* kAntiAddictionPage = "Agreement/Information2";
// Served only when no test page or resource is set at that full path.
constexpr const char* kAntiAddictionPageHtml = R"html(<!doctype html>
<html><head><meta charset="utf-8"><meta name="viewport" content="width=device-width"><title>防沉迷系统详情</title></head>
<body style="font-family:sans-serif;margin:12px;background:#fff">
<h3 style="color:#6137E7">防沉迷系统说明</h3>
<p>未成年人仅可在周五、周六、周日和法定节假日每日20时至21时使用网络游戏服务。</p>
<p>未实名认证的用户不能进入游戏。</p>
</body></html>)html";

// Each value is stored as text, whatever it looks like.
oskit::Value fieldsOf(const httplib::Params& params) {
    oskit::Value fields{oskit::ValueDictionary()};
    for (const auto& [key, value] : params) {
        fields.set(key, value);
    }
    return fields;
}

}  // namespace

std::string FakePlatformServer::paymentPageURL(const std::string& order) const {
    // The order is appended as given, without URL escaping.
    return origin() + kPaymentPage + "?order=" + order;
}

bool FakePlatformServer::webPaymentConfirmed(const std::string& order) const {
    std::lock_guard lock(m_mutex);
    return m_confirmedOrders.count(order) > 0;
}

void FakePlatformServer::confirmWebPayment(const std::string& order) {
    {
        std::lock_guard lock(m_mutex);
        m_confirmedOrders.insert(order);
    }
    // Once set, the flag stays true for the server's life; the per-order set answers for single
    // orders.
    m_webPaymentConfirmed = true;
}

FakePlatformServer::FakePlatformServer(bool tls)
    : m_http(tls), m_webPageKey(DVSettings().webPageKey), m_taskPageKey(DVSettings().taskPageKey) {}

FakePlatformServer::~FakePlatformServer() {
    // Stopping here keeps server threads from calling handle() on a destroyed object, since the
    // handler captures this.
    stop();
}

bool FakePlatformServer::start() {
    return m_http.start([this](const httplib::Request& request, httplib::Response& response) {
        handle(request, response);
    });
}

void FakePlatformServer::stop() {
    m_http.stop();
}

DVSettings FakePlatformServer::settings() const {
    DVSettings settings;
    settings.platformOrigin = origin();
    settings.allowPlainHttp = !m_http.tls();
    settings.caFile = m_http.certificatePath();
    // Only the keys need the lock; origin and certificate come from m_http.
    std::lock_guard lock(m_mutex);
    settings.webPageKey = m_webPageKey;
    settings.taskPageKey = m_taskPageKey;
    return settings;
}

ChannelSDKSettings FakePlatformServer::channelSettings() const {
    ChannelSDKSettings settings;
    // Same origin as the platform, so channel paths share this listener and reach handle() first.
    settings.serverOrigin = origin();
    settings.allowPlainHttp = !m_http.tls();
    settings.caFile = m_http.certificatePath();
    return settings;
}

void FakePlatformServer::setWebPageKey(std::string key) {
    std::lock_guard lock(m_mutex);
    m_webPageKey = std::move(key);
}

void FakePlatformServer::setTaskPageKey(std::string key) {
    std::lock_guard lock(m_mutex);
    m_taskPageKey = std::move(key);
}

bool FakePlatformServer::signMatches(const httplib::Request& request, const std::string& key) {
    // Missing fields read as empty strings, so the signed text is still built and compared.
    return request.get_param_value("sign") ==
           oskit::md5Hex("username=" + request.get_param_value("username") + "&appkey=" + key +
                         "&logintime=" + request.get_param_value("logintime"));
}

void FakePlatformServer::serveTaskPage(const httplib::Request& request, Received received,
                                       httplib::Response& response) {
    {
        std::lock_guard lock(m_mutex);
        // The key is read under the lock; a bad sign is still recorded before the 403.
        received.signatureValid = signMatches(request, m_taskPageKey);
    }
    received.parameters = fieldsOf(request.params);
    const bool valid = received.signatureValid;
    record(std::move(received));
    if (!valid) {
        response.status = 403;
        response.set_content("bad sign", "text/plain");
        return;
    }
    // pageAt looks up the full request path, so a page for the task page must be set at kBasePath
    // plus kTaskPage.
    response.set_content(pageAt(request.path).value_or("<html><body>" + std::string(kTaskPage) + "</body></html>"),
                         "text/html; charset=utf-8");
}

std::string FakePlatformServer::resource(const std::string& path, std::string body, std::string contentType) {
    std::lock_guard lock(m_mutex);
    // A second call for the same path replaces the first; the returned address is origin plus
    // path.
    m_resources[path] = {std::move(body), std::move(contentType)};
    return origin() + path;
}

bool FakePlatformServer::serveResource(const std::string& path, httplib::Response& response) const {
    std::lock_guard lock(m_mutex);
    auto found = m_resources.find(path);
    if (found == m_resources.end()) {
        // False lets handle() fall through to its built-in pages.
        return false;
    }
    response.set_content(found->second.body, found->second.contentType);
    return true;
}

std::string FakePlatformServer::page(const std::string& path, std::string html) {
    std::lock_guard lock(m_mutex);
    m_pages[path] = std::move(html);
    return origin() + path;
}

std::optional<std::string> FakePlatformServer::pageAt(const std::string& path) const {
    std::lock_guard lock(m_mutex);
    auto found = m_pages.find(path);
    // Returns a copy so the caller holds nothing guarded by the lock.
    return found == m_pages.end() ? std::nullopt : std::optional<std::string>(found->second);
}

std::string FakePlatformServer::encodeReply(const oskit::Value& value, bool lineBreaks) {
    // Fragments are allowed so a bare string or number can be a reply; a JSON failure becomes
    // "null", and a gzip failure an empty body.
    const std::string json = oskit::jsonFromValue(value, {.allowFragments = true}).value_or("null");
    const std::string base64 =
        oskit::base64Encode(json, lineBreaks ? oskit::Base64Lines::Length64CrLf : oskit::Base64Lines::Unbroken);
    return qznLFCGzipUtillity::gzipData(DecodeGzipBase64::scrambledText(base64)).value_or(std::string());
}

void FakePlatformServer::handle(const httplib::Request& request, httplib::Response& response) {
    Received received;
    received.recordFrom(request);
    const bool underBase = request.path.rfind(kBasePath, 0) == 0;
    // For example "/sdkapicoupon2/login" becomes "login"; endpoints are looked up only under the
    // base path.
    received.path = underBase ? request.path.substr(std::string(kBasePath).size()) : request.path;
    const DVEndpoint* endpoint = underBase ? DVEndpoints::find(received.path) : nullptr;

    // Checked on the full path before anything else, so these requests never enter this server's
    // recorded list.
    if (m_channel.handles(request.path)) {
        m_channel.handle(request, response);
        return;
    }
    if (underBase && received.path == kTaskPage) {
        serveTaskPage(request, std::move(received), response);
        return;
    }
    // Precedence for paths outside the table: test page, resource, anti-addiction page, box,
    // payment page, payment confirmation (POST only), then 404.
    if (!endpoint) {
        const bool antiAddictionPage = underBase && received.path == kAntiAddictionPage;
        received.parameters = fieldsOf(request.params);
        record(std::move(received));
        const std::optional<std::string> page = pageAt(request.path);
        if (page) {
            response.set_content(*page, "text/html; charset=utf-8");
        } else if (serveResource(request.path, response)) {
        } else if (antiAddictionPage) {
            response.set_content(kAntiAddictionPageHtml, "text/html; charset=utf-8");
        } else if (request.path == kBoxPage) {
            response.set_content("<html><body>box</body></html>", "text/html");
        } else if (request.path == kPaymentPage) {
            response.set_content(kPaymentPageHtml, "text/html; charset=utf-8");
        } else if (request.path == kPaymentConfirm && request.method == "POST") {
            confirmWebPayment(request.get_param_value("order"));
            response.set_content("ok", "text/plain");
        } else {
            response.status = 404;
            response.set_content("no such path", "text/plain");
        }
        return;
    }

    if (endpoint->transport == DVTransport::Encoded) {
        received.parameters = DecodeGzipBase64::decodingJSON(request.body);
        received.decoded = !received.parameters.isAbsent();
        // The content type must equal "text/html" exactly; with a charset suffix it would be
        // refused, and malformed requests never reach a scripted handler.
        const bool wellFormed = request.method == "POST" && received.decoded &&
                                received.header("Content-Type") == "text/html";
        if (!wellFormed) {
            record(std::move(received));
            response.status = 400;
            response.set_content("not an encoded POST", "text/plain");
            return;
        }
    } else if (endpoint->transport == DVTransport::Form) {
        received.parameters = fieldsOf(request.params);
    } else {
        received.parameters = fieldsOf(request.params);
        std::string key;
        {
            std::lock_guard lock(m_mutex);
            key = m_webPageKey;
        }
        received.signatureValid = signMatches(request, key);
        // An unsigned request gets 200; only a present but wrong sign gets 403, whose body is the
        // placeholder page rather than a test page.
        const bool signedPage = request.has_param("sign");
        record(received);
        response.status = signedPage && !received.signatureValid ? 403 : 200;
        const std::optional<std::string> page = response.status == 200 ? pageAt(request.path) : std::nullopt;
        if (page) {
            response.set_content(*page, "text/html; charset=utf-8");
        } else {
            response.set_content("<html><body>" + received.path + "</body></html>", "text/html");
        }
        return;
    }

    // A missing script still records the request before the 404, so tests can see what arrived.
    const Handler handler = scriptedFor(received.path);
    record(received);
    if (!handler) {
        response.status = 404;
        response.set_content("no reply scripted for " + received.path, "text/plain");
        return;
    }
    answer(handler(received), endpoint->transport == DVTransport::Encoded, response);
}

void FakePlatformServer::answer(const Reply& reply, bool encoded, httplib::Response& response) const {
    writeScriptedReply(
        reply, encoded ? "text/html" : "application/json",
        [encoded](const Reply& scripted) {
            // Encoded paths get encodeReply() under "text/html"; form paths get plain JSON.
            return encoded ? encodeReply(scripted.value, scripted.lineBreaks)
                           : oskit::jsonFromValue(scripted.value, {.allowFragments = true}).value_or("null");
        },
        m_http, response);
}

}  // namespace tavix::test
