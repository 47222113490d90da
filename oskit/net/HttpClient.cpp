/*
 * Sends requests through the HttpSession and delivers each outcome on the completion loop. A
 * Transfer delegate collects the status, fields and body on the network thread. When the transfer
 * completes, it posts one closure to the loop, which either sets a transport error or has the
 * response serialiser build the object, and then calls the completion. Each posted closure holds
 * only a weak reference to m_alive, so closures still queued after the client is destroyed do
 * nothing. request wraps success and failure in a Completion, and a request the serialiser cannot
 * build is failed through failLater, so it too is reported on the loop.
 */
#include "oskit/net/HttpClient.h"

#include "oskit/foundation/AsciiCase.h"
#include "oskit/foundation/AsciiClass.h"

#include <algorithm>
#include <mutex>

namespace oskit::net {

namespace {

// Keeps the text before the first ';', removes all ASCII whitespace and lowercases it:
// "Application/JSON; charset=utf-8" gives "application/json". A missing header gives an empty
// string.
std::string mediaType(const std::string& contentType) {
    std::string type = contentType.substr(0, contentType.find(';'));
    type.erase(std::remove_if(type.begin(), type.end(), asciiIsSpace), type.end());
    return asciiLowered(type);
}

}  // namespace

// Collects one request's response on the network thread and posts its completion to the loop.
class HttpClient::Transfer : public TransferDelegate {
public:
    Transfer(RunLoop& loop, std::weak_ptr<bool> alive, std::string url, std::size_t maxBytes,
             ResponseSerializer serializer, Completion completion)
        : m_loop(loop),
          m_alive(std::move(alive)),
          m_maxBytes(maxBytes),
          m_serializer(std::move(serializer)),
          m_completion(std::move(completion)) {
        m_result.response.url = std::move(url);
    }

    void didReceiveResponse(TransferId, ResponseHead&& head) override {
        m_result.response.statusCode = head.status;
        m_result.response.headers = std::move(head.fields);
        m_result.response.mimeType = mediaType(m_result.response.header("Content-Type"));
    }

    // Returning false makes the session's body callback refuse the bytes, and curl aborts the
    // transfer. For example, with 10 bytes left under maxBytes, a 20-byte chunk is dropped whole
    // and the data keeps only what came before.
    bool didReceiveData(TransferId, const std::uint8_t* bytes, std::size_t size) override {
        if (m_result.data.size() + size > m_maxBytes) {
            m_tooLarge = true;
            return false;
        }
        m_result.data.append(reinterpret_cast<const char*>(bytes), size);
        return true;
    }

    // The session calls this before didComplete for failed transfers, so m_kind is set when
    // fromTransfer reads it below.
    void didFail(TransferId, FailureKind kind) override { m_kind = kind; }

    // An oversize body takes precedence over whatever error curl reported for the refused write.
    // curl's message is added only when no specific code matched.
    void didComplete(TransferId, TransferError error, const std::string& message) override {
        std::optional<HttpError> transportError;
        if (m_tooLarge) {
            transportError = HttpError::url(URLErrorDataLengthExceedsMaximum);
        } else if (error != TransferError::None) {
            transportError = HttpError::fromTransfer(error, m_kind);
            if (transportError->code == URLErrorUnknown && !message.empty()) {
                transportError->description += " (" + message + ")";
            }
        }
        // The transfer is done with by the time this runs; the block owns what it needs.
        m_loop.post([alive = m_alive, serializer = std::move(m_serializer), completion = std::move(m_completion),
                     result = std::move(m_result), transportError]() mutable {
            // Only expiry is checked here: the destructor resets the client's only strong owner of
            // the flag, so every queued closure's weak_ptr expires.
            if (!alive.lock()) {
                return;
            }
            if (transportError) {
                // A transfer that failed has no response object; bytes that came before stay in data.
                result.error = transportError;
            } else {
                // The serialiser was copied when the request started, so later changes to
                // responseSerializer do not affect requests already in flight.
                result.object = serializer.responseObject(result.response, result.data, result.error);
            }
            if (completion) {
                completion(result);
            }
        });
    }

private:
    RunLoop& m_loop;
    std::weak_ptr<bool> m_alive;
    std::size_t m_maxBytes;
    ResponseSerializer m_serializer;
    Completion m_completion;
    Result m_result;
    FailureKind m_kind = FailureKind::Other;
    bool m_tooLarge = false;
};

HttpClient::HttpClient(RunLoop& completionLoop, std::string caFile, std::string threadName)
    : m_loop(completionLoop), m_session(std::move(threadName), CookieStore::shared(), std::move(caFile)) {}

// m_session is destroyed after this body and cancels what still runs. The Cancelled completions it
// posts are dropped because the flag has already expired.
HttpClient::~HttpClient() {
    *m_alive = false;
    m_alive.reset();
}

TransferId HttpClient::dataTask(HttpRequest request, Completion completion) {
    // The URL is copied first because the request itself is moved into the session.
    std::string url = request.url;
    auto transfer = std::make_shared<Transfer>(m_loop, m_alive, std::move(url), maxResponseBytes, responseSerializer,
                                               std::move(completion));
    return m_session.start(std::move(request), std::move(transfer));
}

TransferId HttpClient::request(const std::string& method, const std::string& url, const Value& parameters,
                               Success success, Failure failure) {
    // An error takes precedence: success is called only when the result has none, and a missing
    // callback is skipped.
    Completion completion = [success = std::move(success), failure = std::move(failure)](Result& result) {
        if (result.error) {
            if (failure) {
                failure(*result.error);
            }
        } else if (success) {
            success(result.object);
        }
    };
    HttpError error;
    std::optional<HttpRequest> built = requestSerializer.request(method, url, parameters, &error);
    if (!built) {
        failLater(std::move(error), std::move(completion));
        // The session never hands out 0 (its ids start at 1), and cancelling an unknown id is
        // ignored.
        return 0;
    }
    return dataTask(std::move(*built), std::move(completion));
}

void HttpClient::cancel(TransferId id) {
    m_session.cancel(id);
}

void HttpClient::failLater(HttpError error, Completion completion) {
    m_loop.post([alive = std::weak_ptr<bool>(m_alive), error = std::move(error), completion = std::move(completion)] {
        if (!alive.lock() || !completion) {
            return;
        }
        Result result;
        result.error = error;
        completion(result);
    });
}

}  // namespace oskit::net
