#pragma once

#include <string>

#include "oskit/net/TransferDelegate.h"

namespace oskit::net {

// Error domains, as the platform and its HTTP client name them.
inline constexpr const char* kURLErrorDomain = "NSURLErrorDomain";
inline constexpr const char* kResponseSerializationErrorDomain = "com.alamofire.error.serialization.response";
inline constexpr const char* kCocoaErrorDomain = "NSCocoaErrorDomain";

// Codes of the URL-loading domain (and the JSON reader's 3840 in the Cocoa domain).
enum URLErrorCode : long {
    URLErrorCancelled = -999,
    URLErrorBadURL = -1000,
    URLErrorTimedOut = -1001,
    URLErrorCannotFindHost = -1003,
    URLErrorCannotConnectToHost = -1004,
    URLErrorNetworkConnectionLost = -1005,
    URLErrorBadServerResponse = -1011,
    URLErrorZeroByteResource = -1014,
    URLErrorCannotDecodeContentData = -1016,
    URLErrorAppTransportSecurityRequiresSecureConnection = -1022,
    URLErrorDataLengthExceedsMaximum = -1103,
    URLErrorSecureConnectionFailed = -1200,
    URLErrorServerCertificateUntrusted = -1202,
    URLErrorUnknown = -1,
    CocoaErrorPropertyListReadCorrupt = 3840,
};

// A failed request: domain, code and the text the platform shows for it, with the response's status
// when one came ("%@" of such an error prints its description).
struct HttpError {
    std::string domain = kURLErrorDomain;
    long code = URLErrorUnknown;
    std::string description;
    long statusCode = 0;

    static HttpError url(long code);
    static HttpError fromTransfer(TransferError error, FailureKind kind);
    // A response whose status is outside 200-299.
    static HttpError badStatus(long statusCode);
    static HttpError unacceptableContentType(const std::string& mimeType, long statusCode);

    // What "%@" prints for the error: Error Domain=D Code=C "description".
    std::string text() const;
};

// "not found" for 404 and the like: the platform's short text for a status code.
std::string localizedStringForStatusCode(long statusCode);

}  // namespace oskit::net
