#pragma once

#include <string>
#include <utility>
#include <vector>

namespace oskit::net {

// One part of a multipart/form-data body: a text field, or a file when filePath is set.
struct FormPart {
    std::string name;
    std::string value;
    std::string filePath;
    // The file name the part carries; empty: the last name of filePath.
    std::string fileName{};
};

// What one transfer sends. The URL must already be percent-encoded; it is used as given.
struct HttpRequest {
    std::string url;
    std::string method = "GET";
    // Sent in order; curl's own fields of the same name give way to these.
    std::vector<std::pair<std::string, std::string>> headers{};
    // Sent for every method but GET and HEAD (POST and PUT always carry one, possibly empty).
    std::string body{};
    // When not empty, the body is this form instead of `body`.
    std::vector<FormPart> form{};
    // The transfer fails as timed out after this long without any byte moving; 0 means never.
    double idleTimeoutSeconds = 0;
    // ... when the connection is not made within this long; 0: curl's own limit.
    double connectTimeoutSeconds = 0;
    // ... when the whole transfer takes longer than this; 0 means never.
    double totalTimeoutSeconds = 0;
    // When not empty, the PEM file of the certificates trusted for this transfer, in place of the
    // session's (the system's CA store or the session's own file).
    std::string caFile{};
};

}  // namespace oskit::net
