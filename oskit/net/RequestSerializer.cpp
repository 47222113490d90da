/*
 * Builds HttpRequests from a method, a URL and a parameter Value. The constructor records default
 * Accept-Language and User-Agent fields. request copies those fields and the time-outs into each
 * request, then places the parameters in the URL query, a JSON body or a form body. queryString
 * flattens nested dictionaries and arrays into key-value pairs through addPairs, then escapes and
 * joins them.
 */
#include "oskit/net/RequestSerializer.h"

#include "oskit/app/DeviceFacts.h"
#include "oskit/foundation/AsciiCase.h"
#include "oskit/foundation/Bundle.h"
#include "oskit/foundation/DecimalText.h"
#include "oskit/foundation/PercentEscape.h"
#include "oskit/foundation/ValueJson.h"

#include <algorithm>
#include <cstdio>

namespace oskit::net {

namespace {

// "zh-Hans-CN;q=1, en;q=0.9": the preferred languages, at most six, with falling weights.
std::string acceptLanguage() {
    std::string field;
    const auto& languages = DeviceFacts::current().preferredLanguages;
    // The weights fall by 0.1 per place (1, 0.9, 0.8, ...); a seventh or later language is
    // dropped.
    for (std::size_t i = 0; i < languages.size() && i < 6; ++i) {
        field += (i ? ", " : "") + languages[i] + ";q=" + formatGeneral(1.0 - 0.1 * static_cast<double>(i));
    }
    // With no preferred languages, English is sent alone.
    return field.empty() ? "en;q=1" : field;
}

// "App/1.0 (x86_64; Linux 6.1.0; Scale/1.00)".
std::string userAgent() {
    const Bundle main = Bundle::main();
    std::string name = main.objectForInfoDictionaryKey("CFBundleExecutable").string();
    // The name falls back from the executable name to the bundle identifier to "tavix"; the
    // version falls back from the short version to the build version to "1.0".
    if (name.empty()) {
        name = main.bundleIdentifier().empty() ? "tavix" : main.bundleIdentifier();
    }
    std::string version = main.objectForInfoDictionaryKey("CFBundleShortVersionString").string();
    if (version.empty()) {
        version = main.objectForInfoDictionaryKey("CFBundleVersion").string();
    }
    const DeviceFacts& device = DeviceFacts::current();
    std::string agent = name + "/" + (version.empty() ? "1.0" : version) + " (" + device.model + "; " +
                        device.systemName + " " + device.systemVersion + "; Scale/1.00)";
    // Only printable ASCII may go into a header field.
    std::replace_if(agent.begin(), agent.end(), [](char c) { return c < 0x20 || c > 0x7E; }, '?');
    return agent;
}

bool sendsParametersInQuery(const std::string& method) {
    return method == "GET" || method == "HEAD" || method == "DELETE";
}

// Flattens recursively before any escaping. For example, {"a": {"c": 1, "b": [2, 3]}} gives
// a[b][]=2, a[b][]=3, a[c]=1. Sorting the keys makes the order independent of the dictionary's own
// order. An empty dictionary or array adds no pair, so its key vanishes. A top-level scalar
// becomes one pair with an empty key.
void addPairs(const std::string& key, const Value& value, std::vector<std::pair<std::string, Value>>& pairs) {
    if (value.isDictionary()) {
        std::vector<std::string> keys;
        for (const auto& [name, member] : value.dictionary()) {
            keys.push_back(name);
        }
        std::sort(keys.begin(), keys.end());
        for (const std::string& name : keys) {
            addPairs(key.empty() ? name : key + "[" + name + "]", value[name], pairs);
        }
    } else if (value.isArray()) {
        for (const Value& item : value.array()) {
            addPairs(key + "[]", item, pairs);
        }
    } else {
        pairs.emplace_back(key, value);
    }
}

}  // namespace

RequestSerializer::RequestSerializer(Kind kind) : m_kind(kind) {
    // The defaults go through setValueForHeader, so a later call with the same name in any case
    // replaces them instead of adding a second field.
    setValueForHeader(acceptLanguage(), "Accept-Language");
    setValueForHeader(userAgent(), "User-Agent");
}

void RequestSerializer::setValueForHeader(const std::string& value, const std::string& name) {
    // A case-insensitive match keeps the first spelling of the name and its position; only the
    // value changes.
    for (auto& [field, existing] : m_headers) {
        if (equalsIgnoringAsciiCase(field, name)) {
            existing = value;
            return;
        }
    }
    m_headers.emplace_back(name, value);
}

std::string RequestSerializer::percentEscaped(const std::string& text) {
    return oskit::percentEscaped(text, "-._~/?");
}

std::string RequestSerializer::queryString(const Value& parameters) {
    std::vector<std::pair<std::string, Value>> pairs;
    addPairs("", parameters, pairs);
    std::string query;
    for (const auto& [key, value] : pairs) {
        if (!query.empty()) {
            query += '&';
        }
        query += percentEscaped(key);
        // A null value sends the key alone.
        if (!value.isNull() && !value.isAbsent()) {
            query += '=' + percentEscaped(value.description());
        }
    }
    return query;
}

std::optional<HttpRequest> RequestSerializer::request(const std::string& method, const std::string& url,
                                                      const Value& parameters, HttpError* error) const {
    HttpRequest request;
    request.method = method;
    request.url = url;
    request.headers = m_headers;
    // Both the idle limit and the connect limit come from timeoutInterval.
    request.idleTimeoutSeconds = timeoutInterval;
    request.connectTimeoutSeconds = timeoutInterval;
    request.totalTimeoutSeconds = totalTimeoutInterval;
    // The lambda reads request.headers, which already holds the serializer's fields, so a
    // Content-Type set with setValueForHeader wins over the default one.
    const auto hasField = [&](const char* name) {
        return std::any_of(request.headers.begin(), request.headers.end(),
                           [&](const auto& field) { return equalsIgnoringAsciiCase(field.first, name); });
    };
    // With no parameters, the request has no body and no added Content-Type.
    if (parameters.isAbsent() || parameters.isNull()) {
        return request;
    }
    if (sendsParametersInQuery(method)) {
        const std::string query = queryString(parameters);
        if (!query.empty()) {
            request.url += (url.find('?') == std::string::npos ? "?" : "&") + query;
        }
        return request;
    }
    if (m_kind == Kind::Json) {
        std::string reason;
        auto body = jsonFromValue(parameters, {}, &reason);
        if (!body) {
            // A Value that JSON cannot hold fails the whole request, and the reason from
            // jsonFromValue goes into the error.
            if (error) {
                *error = HttpError{kCocoaErrorDomain, CocoaErrorPropertyListReadCorrupt, reason, 0};
            }
            return std::nullopt;
        }
        request.body = std::move(*body);
        if (!hasField("Content-Type")) {
            request.headers.emplace_back("Content-Type", "application/json");
        }
        return request;
    }
    // Other methods with the plain kind get the same encoding as the query, sent as the body.
    request.body = queryString(parameters);
    if (!hasField("Content-Type")) {
        request.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
    }
    return request;
}

}  // namespace oskit::net
