/*
 * Acts as the game operator's HTTP server for tests. LoopbackHttpServer calls handle for each
 * request: handle records the request, checks its form and signature, then answers with the
 * signature-failure reply, a handler scripted for the path, or demoReply. m_mutex guards the app
 * key, the failure reply, the accounts and the order counter, which tests change while request
 * threads read them; handle copies what it needs under the lock. Configure keys and accounts
 * before start(); the destructor calls stop().
 */
#include "tests/support/operator/FakeOperatorServer.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "oskit/foundation/Md5.h"
#include "oskit/foundation/PercentEscape.h"
#include "oskit/foundation/ValueJson.h"

namespace tavix::test {

using oskit::Value;

namespace {

long long nowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The query's "key=value" pairs, percent-decoded, in their order (a repeated key keeps its last
// value); none when an escape is broken.
std::optional<Value> queryParameters(std::string_view query) {
    Value parameters{oskit::ValueDictionary()};
    while (!query.empty()) {
        // When no '&' remains, find gives npos, which min turns into the end of the query.
        const std::size_t end = std::min(query.find('&'), query.size());
        const std::string_view pair = query.substr(0, end);
        // Using min here means the final pair does not skip past the end.
        query.remove_prefix(std::min(end + 1, query.size()));
        if (pair.empty()) {
            continue;
        }
        // A pair without '=' is a key with an empty value: "b" gives b = "".
        const std::size_t equals = std::min(pair.find('='), pair.size());
        auto key = oskit::percentDecoded(pair.substr(0, equals));
        auto value = oskit::percentDecoded(pair.substr(std::min(equals + 1, pair.size())));
        if (!key || !value) {
            return std::nullopt;
        }
        parameters.set(std::move(*key), std::move(*value));
    }
    return parameters;
}

// The texts of these members of `from`, where present.
Value membersOf(const Value& from, std::initializer_list<const char*> keys) {
    Value picked{oskit::ValueDictionary()};
    for (const char* key : keys) {
        picked.set(key, from[key]);
    }
    return picked;
}

}  // namespace

FakeOperatorServer::FakeOperatorServer(bool tls)
    : m_http(tls), m_signatureFailure(Value::dictionary({{"code", "-2"}, {"msg", "sign error"}})) {}

FakeOperatorServer::~FakeOperatorServer() {
    stop();
}

bool FakeOperatorServer::start() {
    return m_http.start(
        [this](const httplib::Request& request, httplib::Response& response) { handle(request, response); });
}

void FakeOperatorServer::stop() {
    m_http.stop();
}

QYSettings FakeOperatorServer::settings() const {
    QYSettings settings;
    settings.operatorOrigin = origin();
    settings.allowPlainHttp = !m_http.tls();
    settings.caFile = m_http.certificatePath();
    return settings;
}

void FakeOperatorServer::setAppKey(std::string key) {
    std::lock_guard lock(m_mutex);
    m_appKey = std::move(key);
}

std::string FakeOperatorServer::appKey() const {
    std::lock_guard lock(m_mutex);
    return m_appKey;
}

// Sorts by name, so {b: "2", a: "1", sign: "x"} under key "K" hashes "a=1&b=2&appkey=K".
std::string FakeOperatorServer::signatureOf(const Value& parameters, const std::string& key) {
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const auto& [name, value] : parameters.dictionary()) {
        if (name != "sign") {
            pairs.emplace_back(name, value.description());
        }
    }
    std::sort(pairs.begin(), pairs.end());
    std::string text;
    for (const auto& [name, value] : pairs) {
        text += name + "=" + value + "&";
    }
    return oskit::md5Hex(text + "appkey=" + key);
}

Value FakeOperatorServer::envelope(Value code, Value msg, Value data) {
    Value reply{oskit::ValueDictionary()};
    reply.set("code", std::move(code));
    reply.set("msg", std::move(msg));
    reply.set("data", std::move(data));
    // "time" is the current Unix time in seconds, so two replies in the same second carry the same
    // value.
    reply.set("time", nowSeconds());
    return reply;
}

Value FakeOperatorServer::orderGiftReply(const Value& body, const std::string& orderid, const std::string& isFree) {
    Value data = membersOf(body, {"amount", "goods_id", "server_name", "role_name", "server_id", "role_id",
                                  "role_balance", "vip_level", "role_level", "party_name"});
    data.set("orderid", orderid);
    data.set("goods_name", "Gift pack " + body["goods_id"].description());
    data.set("extra", "");
    data.set("is_free", isFree);
    return envelope(1, "success", std::move(data));
}

void FakeOperatorServer::setSignatureFailureReply(Value value) {
    std::lock_guard lock(m_mutex);
    m_signatureFailure = std::move(value);
}

void FakeOperatorServer::addAccount(const std::string& userName, const std::string& password) {
    std::lock_guard lock(m_mutex);
    m_accounts[userName] = password;
}

void FakeOperatorServer::handle(const httplib::Request& request, httplib::Response& response) {
    Received received;
    received.recordFrom(request);
    received.path = request.path;
    const std::size_t question = request.target.find('?');
    received.rawQuery = question == std::string::npos ? std::string() : request.target.substr(question + 1);
    // A broken escape leaves parameters empty, which then also fails the signature check.
    std::optional<Value> parameters = queryParameters(received.rawQuery);
    received.parameters = parameters ? *parameters : Value();
    std::optional<Value> body = oskit::valueFromJson(request.body);
    received.bodyJson = body ? *body : Value();
    const std::string key = appKey();
    // The signature must be a string and equal what signatureOf computes from the decoded
    // parameters, so an unsigned request is invalid.
    received.signatureValid = parameters && (*parameters)["sign"].isString() &&
                              (*parameters)["sign"].string() == signatureOf(*parameters, key);

    // rfind at position 0 is a prefix test for "/v1/".
    const bool wellFormed = request.method == "POST" && received.path.rfind("/v1/", 0) == 0 &&
                            received.header("Content-Type") == "application/json" &&
                            received.bodyJson.isDictionary();
    // Recording happens before either refusal, so tests can see malformed and badly signed
    // requests too.
    record(received);
    const Handler handler = scriptedFor(received.path);
    Value signatureFailure;
    {
        std::lock_guard lock(m_mutex);
        signatureFailure = m_signatureFailure;
    }
    // Form is checked before the signature: a badly signed GET gets 400, not the signature-failure
    // reply.
    if (!wellFormed) {
        response.status = 400;
        response.set_content("not a signed JSON POST", "text/plain");
        return;
    }
    if (!received.signatureValid) {
        Reply refusal;
        refusal.value = signatureFailure;
        answer(refusal, response);
        return;
    }
    answer(handler ? handler(received) : demoReply(received), response);
}

FakeOperatorServer::Reply FakeOperatorServer::demoReply(const Received& received) {
    Reply reply;
    const Value& body = received.bodyJson;
    const long long now = nowSeconds();
    if (received.path == kGameInit) {
        // Falls back to "3688" when the query has no usable gameid.
        const Value gameid = received.parameters["gameid"] ? received.parameters["gameid"] : Value("3688");
        reply.value = envelope(
            1, "success",
            Value::dictionary(
                {{"gameid", gameid}, {"time", now}, {"enable_activity", "1"}, {"enable_source", "1"}}));
    } else if (received.path == kChannelLogin) {
        const std::string channelUid = body["chl_uid"].description();
        if (!body["chl_uid"] || !body["chl_token"].isString() || body["chl_token"].string().empty()) {
            reply.value = envelope("0", "channel login not verified");
        } else {
            // Maps a channel uid to a six-digit uid in 100000..999999, the same each time within
            // one run.
            const std::string uid = std::to_string(100000 + std::hash<std::string>{}(channelUid) % 900000);
            reply.value =
                envelope(1, "success",
                         Value::dictionary(
                             {{"uid", uid},
                              {"token", oskit::md5Hex("token:" + channelUid + ":" + std::to_string(now))},
                              {"username", "qy" + uid},
                              {"time", now},
                              {"nickname", "qy" + uid}}));
        }
    } else if (received.path == kCreateOrder) {
        if (!body["amount"]) {
            reply.value = envelope("0", "order has no amount");
        } else {
            Value data = membersOf(
                body, {"amount", "extra", "goods_id", "goods_name", "server_name", "role_name", "server_id",
                       "role_id", "role_balance", "vip_level", "role_level", "party_name"});
            std::lock_guard lock(m_mutex);
            // The counter is read and bumped under the lock because requests can be handled at the
            // same time. Order ids join the current time and this counter, such as QY…1, then
            // QY…2.
            data.set("orderid", "QY" + std::to_string(now) + std::to_string(m_nextOrder++));
            reply.value = envelope(1, "success", std::move(data));
        }
    } else if (received.path == kOrderGift) {
        std::lock_guard lock(m_mutex);
        reply.value = orderGiftReply(body, "GF" + std::to_string(now) + std::to_string(m_nextOrder++));
    } else if (received.path == kUploadRole) {
        reply.value = envelope(1, "success", Value(oskit::ValueDictionary()));
    } else if (received.path == kUserLogin) {
        const std::string userName = body["username"].description();
        bool known = false;
        {
            std::lock_guard lock(m_mutex);
            auto account = m_accounts.find(userName);
            known = account != m_accounts.end() && body["passwd"].isString() &&
                    body["passwd"].string() == account->second;
        }
        // The uid is 200000 plus the name's length, so "alice" gets 200005.
        reply.value =
            known ? envelope(1, "success",
                             Value::dictionary(
                                 {{"uid", std::to_string(200000 + userName.size())},
                                  {"token", oskit::md5Hex("login:" + userName + ":" + std::to_string(now))},
                                  {"username", userName},
                                  {"time", now},
                                  {"nickname", userName}}))
                  : envelope("0", "wrong user name or password");
    } else {
        // Paths with no scripted handler and no demo reply get a plain-text 404.
        reply.kind = Reply::Kind::Raw;
        reply.status = 404;
        reply.contentType = "text/plain";
        reply.body = "no reply scripted for " + received.path;
    }
    return reply;
}

void FakeOperatorServer::answer(const Reply& reply, httplib::Response& response) const {
    writeScriptedReply(
        reply, "application/json",
        [](const Reply& scripted) {
            // Scripted values go out as JSON; bare values are allowed, and "null" is sent if
            // serialization fails.
            return oskit::jsonFromValue(scripted.value, {.allowFragments = true}).value_or("null");
        },
        m_http, response);
}

}  // namespace tavix::test
