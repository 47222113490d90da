#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "oskit/foundation/Value.h"
#include "oskit/net/HttpError.h"
#include "oskit/net/HttpRequest.h"

namespace oskit::net {

// Builds requests as the HTTP client's request serialisers do: the plain one puts parameters in the
// query of GET, HEAD and DELETE and in a form-encoded body otherwise; the JSON one writes them as a
// JSON body. Both send the default fields (Accept-Language, User-Agent) unless told otherwise.
class RequestSerializer {
public:
    enum class Kind { Http, Json };

    explicit RequestSerializer(Kind kind = Kind::Http);

    Kind kind() const { return m_kind; }
    // Seconds without data after which a request fails as timed out (also the connect limit).
    double timeoutInterval = 60;
    // Seconds after which a request fails however its data trickles in; 0 means never.
    double totalTimeoutInterval = 0;

    // Fields sent with every request (a later value for a name replaces the earlier one).
    void setValueForHeader(const std::string& value, const std::string& name);
    const std::vector<std::pair<std::string, std::string>>& headers() const { return m_headers; }

    // The request for `method` and `url` with `parameters` (nothing or a dictionary); none with
    // `error` set when the parameters cannot be written (JSON that cannot hold them).
    std::optional<HttpRequest> request(const std::string& method, const std::string& url, const Value& parameters,
                                       HttpError* error = nullptr) const;

    // The form encoding of a dictionary: pairs sorted by key, nested dictionaries as "key[sub]",
    // arrays as "key[]", each side percent-escaped, joined with "&".
    static std::string queryString(const Value& parameters);
    // Escapes everything but letters, digits, "-._~", "/" and "?" as %XX of the UTF-8 bytes.
    static std::string percentEscaped(const std::string& text);

private:
    Kind m_kind;
    std::vector<std::pair<std::string, std::string>> m_headers;
};

}  // namespace oskit::net
