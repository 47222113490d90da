#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "oskit/dispatch/RunLoop.h"
#include "oskit/foundation/Value.h"
#include "oskit/net/HttpClient.h"
#include "oskit/net/HttpError.h"
#include "shell/qy_sdk/ServerReply.h"

// The one road to the game operator's server: a POST whose URL carries the signed public
// parameters in its query (percent-escaped on the wire; the signature is over the raw values)
// and whose body is the JSON of the caller's private parameters. The reply is checked (status,
// content type, size, JSON, shape) and handed to exactly one of the two blocks, once, on the
// completion loop (the main loop). Nothing is retried.
class QYNetWorkManager {
public:
    using Success = std::function<void(const ServerReply& reply)>;
    // The error, and what could be decoded of the reply (Absent when nothing could).
    using Failure = std::function<void(const oskit::net::HttpError& error, const oskit::Value& reply)>;

    static QYNetWorkManager& shareManager();
    // Puts `manager` (not owned; null for the process's own) in the shared place: tests use one
    // whose completions come on their run loop.
    static void setSharedManager(QYNetWorkManager* manager);

    explicit QYNetWorkManager(oskit::RunLoop& completionLoop = oskit::RunLoop::main());

    // Sends `privateParame` (a dictionary) to the settings' origin + `path` (a QYPath, "/v1/...?").
    // A URL the settings do not permit (plain http) is not sent and fails with
    // URLErrorAppTransportSecurityRequiresSecureConnection; parameters JSON cannot hold fail with
    // CocoaErrorPropertyListReadCorrupt; a reply that is not a {code, ...} object fails with
    // URLErrorCannotDecodeContentData.
    void post(const std::string& path, const oskit::Value& privateParame, Success success, Failure failure);

    // The query: "key=value" pairs in the dictionary's order joined with "&", both sides
    // percent-escaped (all but letters, digits and "-._~").
    static std::string buildParams(const oskit::Value& parameters);
    // The query as the log shows it: the same pairs unescaped, with secret values (token, sign)
    // masked.
    static std::string loggedParams(const oskit::Value& parameters);
    // Compact JSON of a dictionary: strings escaped and kept whole (blanks stay). Nothing for a
    // value JSON cannot hold.
    static std::optional<std::string> convertToJsonData(const oskit::Value& dictionary);
    // The JSON text with its \uXXXX escapes turned back into characters, for log lines only.
    static std::string replaceUnicode(std::string_view json);

private:
    oskit::net::HttpClient m_client;
};
