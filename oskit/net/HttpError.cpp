/*
 * Turns transfer failures and rejected responses into HttpError values with the platform's
 * description text. fromTransfer looks first at how the transfer ended (cancelled or timed out)
 * and only then at the failure kind the session reported. Codes without a specific kind fall back
 * to the unknown code. The serialisation errors build their text from the status code's short
 * name, and text() gives the printable form of any error.
 */
#include "oskit/net/HttpError.h"

namespace oskit::net {

namespace {

// Any code not listed, including URLErrorUnknown, gets the generic text.
const char* urlErrorText(long code) {
    switch (code) {
    case URLErrorCancelled:
        return "cancelled";
    case URLErrorBadURL:
        return "unsupported URL";
    case URLErrorTimedOut:
        return "The request timed out.";
    case URLErrorCannotFindHost:
        return "A server with the specified hostname could not be found.";
    case URLErrorCannotConnectToHost:
        return "Could not connect to the server.";
    case URLErrorNetworkConnectionLost:
        return "The network connection was lost.";
    case URLErrorZeroByteResource:
        return "zero byte resource";
    case URLErrorAppTransportSecurityRequiresSecureConnection:
        return "The resource could not be loaded because the App Transport Security policy requires the use of a "
               "secure connection.";
    case URLErrorDataLengthExceedsMaximum:
        return "The response exceeds the maximum allowed length.";
    case URLErrorSecureConnectionFailed:
        return "An SSL error has occurred and a secure connection to the server cannot be made.";
    case URLErrorServerCertificateUntrusted:
        return "The certificate for this server is invalid.";
    default:
        return "An unknown error occurred.";
    }
}

}  // namespace

// The status is 0 because transport errors come without a response.
HttpError HttpError::url(long code) {
    return HttpError{kURLErrorDomain, code, urlErrorText(code), 0};
}

// The outcome decides first: a cancelled transfer is -999 whatever its kind. For a failed one,
// Certificate gives -1202, while Other and any unlisted outcome give -1.
HttpError HttpError::fromTransfer(TransferError error, FailureKind kind) {
    switch (error) {
    case TransferError::Cancelled:
        return url(URLErrorCancelled);
    case TransferError::TimedOut:
        return url(URLErrorTimedOut);
    default:
        break;
    }
    switch (kind) {
    case FailureKind::BadUrl:
        return url(URLErrorBadURL);
    case FailureKind::CannotFindHost:
        return url(URLErrorCannotFindHost);
    case FailureKind::CannotConnect:
        return url(URLErrorCannotConnectToHost);
    case FailureKind::ConnectionLost:
        return url(URLErrorNetworkConnectionLost);
    case FailureKind::SecureConnection:
        return url(URLErrorSecureConnectionFailed);
    case FailureKind::Certificate:
        return url(URLErrorServerCertificateUntrusted);
    case FailureKind::Other:
        break;
    }
    return url(URLErrorUnknown);
}

// For example, 404 gives code -1011, statusCode 404 and "Request failed: not found (404)".
HttpError HttpError::badStatus(long statusCode) {
    return HttpError{kResponseSerializationErrorDomain, URLErrorBadServerResponse,
                     "Request failed: " + localizedStringForStatusCode(statusCode) + " (" +
                         std::to_string(statusCode) + ")",
                     statusCode};
}

// An empty media type is printed as "(null)".
HttpError HttpError::unacceptableContentType(const std::string& mimeType, long statusCode) {
    return HttpError{kResponseSerializationErrorDomain, URLErrorCannotDecodeContentData,
                     "Request failed: unacceptable content-type: " + (mimeType.empty() ? "(null)" : mimeType),
                     statusCode};
}

// For example, url(URLErrorTimedOut).text() gives Error Domain=<domain> Code=-1001 "The request
// timed out.".
std::string HttpError::text() const {
    return "Error Domain=" + domain + " Code=" + std::to_string(code) + " \"" + description + "\"";
}

// Listed codes are matched first, then the class ranges: 418 gives "client error" and 302 gives
// "redirected". Anything below 100, or 500 and above without its own entry (for example 0 or 599),
// gives "server error".
std::string localizedStringForStatusCode(long statusCode) {
    switch (statusCode) {
    case 400:
        return "bad request";
    case 401:
        return "unauthorized";
    case 403:
        return "forbidden";
    case 404:
        return "not found";
    case 405:
        return "method not allowed";
    case 408:
        return "request timed out";
    case 500:
        return "internal server error";
    case 501:
        return "unimplemented";
    case 502:
        return "bad gateway";
    case 503:
        return "service unavailable";
    case 504:
        return "gateway timed out";
    default:
        if (statusCode >= 100 && statusCode < 200) {
            return "informational";
        }
        if (statusCode >= 200 && statusCode < 300) {
            return "success";
        }
        if (statusCode >= 300 && statusCode < 400) {
            return "redirected";
        }
        if (statusCode >= 400 && statusCode < 500) {
            return "client error";
        }
        return "server error";
    }
}

}  // namespace oskit::net
