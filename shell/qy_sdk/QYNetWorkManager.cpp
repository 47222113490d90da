#include "shell/qy_sdk/QYNetWorkManager.h"

#include "oskit/foundation/Log.h"
#include "oskit/foundation/PercentEscape.h"
#include "oskit/foundation/ValueJson.h"
#include "platform_sdk/core/LogDescription.h"
#include "shell/qy_sdk/QYSettings.h"
#include "shell/qy_sdk/SDKCategory.h"

using oskit::Value;
using oskit::net::HttpClient;
using oskit::net::HttpError;

namespace {

// Null until setSharedManager installs a manager, which shareManager then returns in place of its
// own. It is not owned here, so the caller must keep it alive while it is installed.
QYNetWorkManager* g_sharedManager = nullptr;

// The unreserved characters of a URL; everything else of a query key or value is escaped.
constexpr std::string_view kUnreserved = "-._~";

// A copy of the dictionary with the values of secret keys (token, sign, passwords) masked; an
// empty one stays empty, so the log still shows a request made before any login.
Value masked(const Value& dictionary) {
    // The caller's dictionary is left untouched; only the copy's secret entries are overwritten.
    Value copy = dictionary;
    for (const auto& [key, value] : dictionary.dictionary()) {
        if (LogDescription::isSecretKey(key) && !value.description().empty()) {
            copy.set(key, LogDescription::kMask);
        }
    }
    return copy;
}

// Encodes a code point as 1 to 4 UTF-8 bytes, chosen by its range. For example, 0xE9 is below
// 0x800, so it becomes 0xC0|0x03 = 0xC3 followed by 0x80|0x29 = 0xA9.
void appendUtf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The four hexadecimal digits at `at`, or -1.
long hex4(std::string_view text, std::size_t at) {
    if (at + 4 > text.size()) {
        return -1;
    }
    long value = 0;
    for (std::size_t i = at; i < at + 4; ++i) {
        const char c = text[i];
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
        // One non-hex character makes the whole group invalid, so replaceUnicode copies that
        // backslash through literally. For example, "00e9" gives 0, 0, 14, 9, which is 0xE9.
        if (digit < 0) {
            return -1;
        }
        value = value * 16 + digit;
    }
    return value;
}

}  // namespace

QYNetWorkManager& QYNetWorkManager::shareManager() {
    // Built on first call with the default completion loop and used whenever no manager has been
    // installed.
    static QYNetWorkManager manager;
    return g_sharedManager ? *g_sharedManager : manager;
}

void QYNetWorkManager::setSharedManager(QYNetWorkManager* manager) {
    g_sharedManager = manager;
}

QYNetWorkManager::QYNetWorkManager(oskit::RunLoop& completionLoop)
    : m_client(completionLoop, {}, "TavixOperatorNet") {
    m_client.responseSerializer = oskit::net::ResponseSerializer(oskit::net::ResponseSerializer::Kind::Json);
    m_client.responseSerializer.acceptableContentTypes = {"application/json", "text/html", "text/json",
                                                          "text/javascript"};
}

void QYNetWorkManager::post(const std::string& path, const Value& privateParame, Success success,
                            Failure failure) {
    // path is captured by value because the closure runs after post has returned.
    auto completion = [path, success = std::move(success),
                       failure = std::move(failure)](HttpClient::Result& result) {
        std::optional<HttpError> error = result.error;
        std::optional<ServerReply> reply;
        if (!error) {
            std::string why;
            // A transport error skips decoding. Otherwise a body without the expected shape
            // becomes a decode error that carries the reason and the HTTP status.
            reply = ServerReply::fromValue(result.object, &why);
            if (!reply) {
                error = HttpError{oskit::net::kURLErrorDomain, oskit::net::URLErrorCannotDecodeContentData,
                                  why, result.response.statusCode};
            }
        }
        if (reply) {
            if (success) {
                success(*reply);
            }
            return;
        }
        // Reaching here means error is set, either by the client or by the decode step above.
        oskit::nsLog("---***%s: %s", path.c_str(), error->text().c_str());
        if (failure) {
            failure(*error, result.object);
        }
    };

    const QYSettings settings = QYSettings::current();
    // The public parameters are built afresh for each request, so "time" and "sign" are current.
    const Value parameters = SDKCategory::getPublicParameters();
    // The path ends in "?", so the query follows it directly: origin + "/v1/game/init?" +
    // "gameid=…&plat=3…".
    const std::string url = settings.operatorOrigin + path + buildParams(parameters);
    // Absent private parameters are sent as an empty dictionary.
    const Value body = privateParame.isAbsent() ? Value(oskit::ValueDictionary()) : privateParame;
    // One line per request: the path and what it sends (secrets masked), without the device's facts.
    oskit::nsLog("Operator's server: %s %s", path.c_str(),
                 replaceUnicode(convertToJsonData(masked(body)).value_or("")).c_str());
    // A body that is not a dictionary is refused here without calling the serializer.
    std::optional<std::string> json = body.isDictionary() ? convertToJsonData(body) : std::nullopt;
    if (!json) {
        // The failure is passed to the client's failLater with the same completion, so callers
        // receive it through the same closure as a network failure.
        m_client.failLater(
            HttpError{oskit::net::kCocoaErrorDomain, oskit::net::CocoaErrorPropertyListReadCorrupt,
                      "The private parameters cannot be written as JSON.", 0},
            std::move(completion));
        return;
    }
    // This check comes after the body check, so an unwritable body is reported even for a refused
    // URL.
    if (!settings.permitsUrl(url)) {
        m_client.failLater(HttpError::url(oskit::net::URLErrorAppTransportSecurityRequiresSecureConnection),
                           std::move(completion));
        return;
    }

    oskit::net::HttpRequest request;
    request.method = "POST";
    request.url = url;
    request.body = std::move(*json);
    // Starts from the serializer's default headers and then adds the JSON content type.
    request.headers = m_client.requestSerializer.headers();
    request.headers.emplace_back("Content-Type", "application/json");
    // requestTimeout governs both the idle and the connect limits, while maxRequestSeconds caps
    // the whole exchange.
    request.idleTimeoutSeconds = settings.requestTimeout;
    request.connectTimeoutSeconds = settings.requestTimeout;
    request.totalTimeoutSeconds = settings.maxRequestSeconds;
    request.caFile = settings.caFile;
    // Set on the client for every request because the settings can change between calls.
    m_client.maxResponseBytes = settings.maxReplyBytes;
    m_client.dataTask(std::move(request), std::move(completion));
}

std::string QYNetWorkManager::buildParams(const Value& parameters) {
    std::string query;
    for (const auto& [key, value] : parameters.dictionary()) {
        if (!query.empty()) {
            query += '&';
        }
        // Values are their description() texts, so numbers are sent as their text. A blank in a
        // value is escaped, for example "IOS 17" becomes "IOS%2017".
        query += oskit::percentEscaped(key, kUnreserved) + "=" +
                 oskit::percentEscaped(value.description(), kUnreserved);
    }
    return query;
}

std::string QYNetWorkManager::loggedParams(const Value& parameters) {
    std::string query;
    const Value shown = masked(parameters);
    for (const auto& [key, value] : shown.dictionary()) {
        // The pairs are left unescaped so the log is readable; this is not the text sent on the
        // wire.
        query += (query.empty() ? "" : "&") + key + "=" + value.description();
    }
    return query;
}

std::optional<std::string> QYNetWorkManager::convertToJsonData(const Value& dictionary) {
    return oskit::jsonFromValue(dictionary);
}

std::string QYNetWorkManager::replaceUnicode(std::string_view json) {
    std::string out;
    out.reserve(json.size());
    // i advances by 1, 2, 6 or 12, according to how much a step consumed.
    for (std::size_t i = 0; i < json.size();) {
        if (json[i] == '\\' && i + 1 < json.size() && json[i + 1] == '\\') {
            // An escaped backslash stays as it is, so "\\u0041" is not read as an escape.
            out.append(json.substr(i, 2));
            i += 2;
            continue;
        }
        const long unit =
            json[i] == '\\' && i + 1 < json.size() && json[i + 1] == 'u' ? hex4(json, i + 2) : -1;
        if (unit < 0) {
            out += json[i++];
            continue;
        }
        std::uint32_t code = static_cast<std::uint32_t>(unit);
        std::size_t length = 6;
        if (code >= 0xD800 && code < 0xDC00 && i + 12 <= json.size() && json[i + 6] == '\\' &&
            json[i + 7] == 'u') {
            const long low = hex4(json, i + 8);
            // When the next escape is not a low surrogate, length stays 6. The high half alone
            // then becomes U+FFFD, and the next escape is handled on its own.
            if (low >= 0xDC00 && low < 0xE000) {
                code = 0x10000 + ((code - 0xD800) << 10) + static_cast<std::uint32_t>(low - 0xDC00);
                length = 12;
            }
        }
        // A lone surrogate has no character of its own: the replacement character stands for it.
        appendUtf8(out, code >= 0xD800 && code < 0xE000 ? 0xFFFD : code);
        i += length;
    }
    return out;
}
