#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace oskit::net {

using TransferId = std::uint64_t;

enum class TransferError {
    None,
    // Cancelled by HttpSession::cancel or by the session's end.
    Cancelled,
    // No byte moved for the request's idle time-out, or curl's own time-out.
    TimedOut,
    Failed,
};

// What made a Failed transfer fail, for callers that report failures in finer terms.
enum class FailureKind {
    Other,
    // The URL cannot be used (malformed, or a scheme other than http and https).
    BadUrl,
    CannotFindHost,
    // Nothing accepts connections at the address (refused, unreachable).
    CannotConnect,
    // The connection ended before the whole response came (closed, reset, empty reply).
    ConnectionLost,
    // The TLS handshake failed.
    SecureConnection,
    // The server's certificate or name is not trusted.
    Certificate,
};

// The head of the final (non-1xx) response. Fields keep their arrival order; a name that comes
// more than once is one field whose values are joined with ", ", as a platform URL response has it.
struct ResponseHead {
    long status = 0;
    // -1 when the server did not say.
    std::int64_t contentLength = -1;
    std::vector<std::pair<std::string, std::string>> fields;
};

// Receives one transfer's events on the session's network thread, in this order: willStart, at
// most one response head, its body bytes, then exactly one completion.
class TransferDelegate {
public:
    virtual ~TransferDelegate() = default;
    // Just before the request is sent: the place to prepare where the body goes. False ends the
    // transfer as Failed with `error`, unsent.
    virtual bool willStart(TransferId /*id*/, std::string& /*error*/) { return true; }
    // The head is the delegate's to keep (the session reads nothing of it afterwards).
    virtual void didReceiveResponse(TransferId id, ResponseHead&& head) = 0;
    // False stops the transfer, which then completes as Failed.
    virtual bool didReceiveData(TransferId id, const std::uint8_t* bytes, std::size_t size) = 0;
    virtual void didComplete(TransferId id, TransferError error, const std::string& message) = 0;
    // Just before didComplete of a Failed transfer: why it failed.
    virtual void didFail(TransferId /*id*/, FailureKind /*kind*/) {}
};

}  // namespace oskit::net
