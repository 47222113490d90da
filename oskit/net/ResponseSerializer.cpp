/*
 * Checks a finished response against the allowed content types and the 2xx range, then returns the
 * bytes as data or as parsed JSON. HttpResponse::header looks up a field by name in any case and
 * returns the first match.
 */
#include "oskit/net/ResponseSerializer.h"

#include "oskit/foundation/AsciiCase.h"
#include "oskit/foundation/ValueJson.h"

namespace oskit::net {

std::string HttpResponse::header(const std::string& name) const {
    for (const auto& [field, value] : headers) {
        if (equalsIgnoringAsciiCase(field, name)) {
            return value;
        }
    }
    return {};
}

ResponseSerializer::ResponseSerializer(Kind kind) : m_kind(kind) {
    if (kind == Kind::Json) {
        acceptableContentTypes = {"application/json", "text/json", "text/javascript"};
    }
}

Value ResponseSerializer::responseObject(const HttpResponse& response, const std::string& data,
                                         std::optional<HttpError>& error) const {
    bool contentTypeRefused = false;
    // A missing type passes only with an empty body; no type with bytes is refused.
    if (!acceptableContentTypes.empty() && !acceptableContentTypes.contains(response.mimeType) &&
        !(response.mimeType.empty() && data.empty())) {
        error = HttpError::unacceptableContentType(response.mimeType, response.statusCode);
        contentTypeRefused = true;
    }
    // A bad status replaces the content-type error and clears the refusal, so the JSON kind still
    // parses the body, such as a 404 carrying a JSON error.
    if (response.statusCode < 200 || response.statusCode > 299) {
        error = HttpError::badStatus(response.statusCode);
        contentTypeRefused = false;
    }
    if (m_kind == Kind::Data) {
        return data.empty() ? Value() : Value::data(data);
    }
    if (contentTypeRefused || data.empty() || data == " ") {
        return Value();
    }
    std::string reason;
    std::optional<Value> parsed = valueFromJson(data, {}, &reason);
    if (!parsed) {
        // An earlier status error is kept rather than replaced by the parse error.
        if (!error) {
            error = HttpError{kCocoaErrorDomain, CocoaErrorPropertyListReadCorrupt,
                              "The data couldn't be read because it isn't in the correct format. (" + reason + ")",
                              response.statusCode};
        }
        return Value();
    }
    return std::move(*parsed);
}

}  // namespace oskit::net
