/*
 * A client for the channel's server: login verification and order creation both become signed form
 * POSTs to paths under the configured origin. A request is signed by sorting its text fields,
 * joining them as key=value& with "key=<product key>" appended and taking the MD5 hex; replies
 * carry their own "sign", which is checked the same way after nested dictionaries are flattened.
 * Each completion runs once: with the parsed reply, or with an empty Reply for a refused URL, a
 * bad signature or a failed request. The HTTP client is kept between requests and rebuilt only
 * when the CA file changes.
 */
#include "channel_sdk/ChannelSDKServer.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "channel_sdk/ChannelSDKSettings.h"
#include "oskit/foundation/Log.h"
#include "oskit/foundation/Md5.h"
#include "oskit/foundation/WallClock.h"
#include "oskit/net/HttpClient.h"

// The loop both drives the HTTP client and runs the completion of a request refused before
// sending.
ChannelSDKServer::ChannelSDKServer(oskit::RunLoop& loop) : m_loop(loop) {}

ChannelSDKServer::~ChannelSDKServer() = default;

namespace {

std::string fieldText(const oskit::Value& value) {
    return value.isNull() || value.isAbsent() ? std::string() : value.description();
}

}  // namespace

// Example: {b: 2, a: "x", sign: "s"} with key K gives "a=x&b=2&key=K", then its MD5 hex; with no
// parameters the text is just "key=K".
std::string ChannelSDKServer::sign(const oskit::Value& parameters, const std::string& productKey) {
    std::vector<std::pair<std::string, std::string>> pairs;
    if (parameters.isDictionary()) {
        for (const auto& [key, value] : parameters.dictionary()) {
            if (key != "sign") {
                pairs.emplace_back(key, fieldText(value));
            }
        }
    }
    std::sort(pairs.begin(), pairs.end());
    std::string text;
    for (const auto& [key, value] : pairs) {
        text += key + "=" + value + "&";
    }
    text += "key=" + productKey;
    return oskit::md5Hex(text);
}

// Every value becomes its text, so the form that is sent and the text that is signed agree.
oskit::Value ChannelSDKServer::formFields(const oskit::Value& parameters) {
    oskit::Value fields = oskit::Value(oskit::ValueDictionary());
    if (parameters.isDictionary()) {
        for (const auto& [key, value] : parameters.dictionary()) {
            fields.set(key, oskit::Value(fieldText(value)));
        }
    }
    return fields;
}

oskit::Value ChannelSDKServer::field(const oskit::Value& value) {
    return oskit::Value(fieldText(value));
}

// One level is flattened: data {user_id: 7} is signed as "data[user_id]=7"; other values,
// including arrays, are signed by their text.
std::string ChannelSDKServer::replySign(const oskit::Value& reply, const std::string& productKey) {
    oskit::Value flat = oskit::Value(oskit::ValueDictionary());
    if (reply.isDictionary()) {
        for (const auto& [key, value] : reply.dictionary()) {
            if (!value.isDictionary()) {
                flat.set(key, value);
                continue;
            }
            for (const auto& [entry, member] : value.dictionary()) {
                flat.set(key + "[" + entry + "]", member);
            }
        }
    }
    return sign(flat, productKey);
}

void ChannelSDKServer::verifyLogin(const std::string& productCode, const std::string& productKey,
                                   const oskit::Value& uid, const oskit::Value& sessionId, Completion completion) {
    oskit::Value parameters = oskit::Value::dictionary({{"uid", field(uid)}, {"session_id", field(sessionId)}});
    parameters.set("product_code", oskit::Value(productCode));
    post(kLoginPath, std::move(parameters), productKey, std::move(completion));
}

void ChannelSDKServer::createOrder(const std::string& productCode, const std::string& productKey, oskit::Value fields,
                                   Completion completion) {
    fields.set("product_code", oskit::Value(productCode));
    post(kOrderPath, std::move(fields), productKey, std::move(completion));
}

void ChannelSDKServer::post(const std::string& path, oskit::Value parameters, const std::string& productKey,
                            Completion completion) {
    const ChannelSDKSettings settings = ChannelSDKSettings::current();
    const std::string url = settings.serverOrigin + path;
    // The completion is posted to the loop rather than called here, so callers always hear back
    // after post returns.
    if (!settings.permitsUrl(url)) {
        oskit::nsLog("ChannelSDK: refusing to send a signed request over plain http to %s",
                     settings.serverOrigin.c_str());
        m_loop.post([completion = std::move(completion)] { completion(Reply()); });
        return;
    }
    // The client is reused unless the CA file setting changed since it was built.
    if (!m_client || m_caFile != settings.caFile) {
        m_client = std::make_unique<oskit::net::HttpClient>(m_loop, settings.caFile, "ChannelSDKNet");
        m_client->responseSerializer = oskit::net::ResponseSerializer(oskit::net::ResponseSerializer::Kind::Json);
        m_caFile = settings.caFile;
    }
    // Timeouts and the reply size limit are applied on every request, so changed settings take
    // effect at once.
    m_client->requestSerializer.timeoutInterval = settings.requestTimeout;
    m_client->requestSerializer.totalTimeoutInterval = settings.maxRequestSeconds;
    m_client->maxResponseBytes = settings.maxReplyBytes;
    parameters.set("time", oskit::Value(static_cast<std::int64_t>(oskit::WallClock::now())));
    // The signed text and the form must be the same text, or the server refuses the request.
    parameters = formFields(parameters);
    // Signed after "time" is added and every field is text; "sign" itself is left out of the
    // signed text.
    parameters.set("sign", oskit::Value(sign(parameters, productKey)));
    // Shared so that either the success or the failure handler can run the single completion.
    auto shared = std::make_shared<Completion>(std::move(completion));
    m_client->POST(
        url, parameters,
        [shared, path, productKey](const oskit::Value& object) {
            // A reply without a string "sign", or with one that does not match, is answered with
            // an empty Reply.
            if (!object["sign"].isString() || object["sign"].string() != replySign(object, productKey)) {
                oskit::nsLog("ChannelSDK: %s answered with a bad signature; the reply is refused", path.c_str());
                (*shared)(Reply());
                return;
            }
            Reply reply;
            reply.delivered = object.isDictionary();
            // A "code" that is missing or neither number nor string becomes -1.
            reply.code = object["code"].isNumber() || object["code"].isString() ? object["code"].integerValue() : -1;
            reply.message = object["msg"].isString() ? object["msg"].string() : std::string();
            reply.data = object["data"];
            reply.alert = object["alert"].isString() ? object["alert"].string() : std::string();
            (*shared)(reply);
        },
        [shared, path](const oskit::net::HttpError& error) {
            oskit::nsLog("ChannelSDK: %s failed: %s", path.c_str(), error.text().c_str());
            (*shared)(Reply());
        });
}
