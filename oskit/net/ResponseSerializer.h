#pragma once

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "oskit/foundation/Value.h"
#include "oskit/net/HttpError.h"

namespace oskit::net {

// The head of a finished response as the client's completion sees it.
struct HttpResponse {
    long statusCode = 0;
    std::vector<std::pair<std::string, std::string>> headers;
    // The Content-Type's media type in lower case, without parameters; empty when there is none.
    std::string mimeType;
    std::string url;

    // The value of a header field (any case), empty when there is none.
    std::string header(const std::string& name) const;
};

// Checks a response and turns its bytes into the object a completion gets, as the HTTP client's
// response serialisers do. Both kinds accept statuses 200-299 and, when the set is not empty, only
// the listed content types (a response with no type and no bytes passes). The data kind passes the
// bytes on (as data) even when the check fails; the JSON kind parses them, giving nothing for an
// empty body (or a single blank) and for a response whose content type was refused.
class ResponseSerializer {
public:
    enum class Kind { Data, Json };

    explicit ResponseSerializer(Kind kind = Kind::Data);

    Kind kind() const { return m_kind; }
    std::set<std::string> acceptableContentTypes;

    // The response object; `error` is set when the check or the parsing failed.
    Value responseObject(const HttpResponse& response, const std::string& data, std::optional<HttpError>& error) const;

private:
    Kind m_kind;
};

}  // namespace oskit::net
