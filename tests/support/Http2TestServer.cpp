/*
 * Runs an HTTPS server that speaks only HTTP/2, built on OpenSSL for TLS and nghttp2 for framing.
 * start() makes a certificate, a temporary directory, the TLS context and a loopback listener,
 * then starts an accept thread that hands each socket to a worker thread of its own. Each worker
 * does the TLS handshake, agrees on "h2" through ALPN, and then a Connection drives an nghttp2
 * session in memory mode: bytes from nghttp2_session_mem_send go to SSL_write, and bytes from
 * SSL_read go to nghttp2_session_mem_recv. All threads share one State, whose mutex guards the
 * stream records, while the atomic `stopping` flag ends every loop. stop() must join the accept
 * thread before the workers, because only the accept thread adds workers.
 */
#include "tests/support/Http2TestServer.h"

#include <nghttp2/nghttp2.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

#include "tests/support/LoopbackListener.h"
#include "tests/support/TestCertificate.h"

namespace tavix::test {

namespace {

using Clock = std::chrono::steady_clock;

// With one 1 KiB chunk every 10 ms, an endless body flows at about 100 KiB per second, which is
// slow enough for a client to reset it part way.
constexpr size_t kEndlessChunk = 1024;
constexpr auto kEndlessInterval = std::chrono::milliseconds(10);
// Every wait of the server is bounded: a client that stops talking is dropped after this.
constexpr auto kIdleLimit = std::chrono::seconds(30);

// A deleter with one overload per library type, so each Owned<T> releases its object with the
// matching library free function.
struct Free {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
    void operator()(X509* p) const { X509_free(p); }
    void operator()(BIO* p) const { BIO_free(p); }
    void operator()(SSL_CTX* p) const { SSL_CTX_free(p); }
    void operator()(SSL* p) const { SSL_free(p); }
    void operator()(nghttp2_session* p) const { nghttp2_session_del(p); }
};
template <class T>
using Owned = std::unique_ptr<T, Free>;

// Reads the PEM certificate and key from memory into a server context. Any failure to parse or
// install them gives a null context, which start() treats as failure.
Owned<SSL_CTX> makeContext(const TestCertificate& certificate) {
    Owned<BIO> certificateBio(BIO_new_mem_buf(certificate.certificatePem.data(),
                                              static_cast<int>(certificate.certificatePem.size())));
    Owned<BIO> keyBio(BIO_new_mem_buf(certificate.privateKeyPem.data(),
                                      static_cast<int>(certificate.privateKeyPem.size())));
    Owned<X509> x509(PEM_read_bio_X509(certificateBio.get(), nullptr, nullptr, nullptr));
    Owned<EVP_PKEY> key(PEM_read_bio_PrivateKey(keyBio.get(), nullptr, nullptr, nullptr));
    Owned<SSL_CTX> context(SSL_CTX_new(TLS_server_method()));
    if (!x509 || !key || !context || SSL_CTX_use_certificate(context.get(), x509.get()) != 1 ||
        SSL_CTX_use_PrivateKey(context.get(), key.get()) != 1) {
        return nullptr;
    }
    // HTTP/2 over TLS needs TLS 1.2 or newer, so older versions are refused at the handshake.
    SSL_CTX_set_min_proto_version(context.get(), TLS1_2_VERSION);
    // Only "h2" is agreed to: a client that does not offer it gets no protocol and is closed.
    SSL_CTX_set_alpn_select_cb(
        context.get(),
        [](SSL*, const unsigned char** out, unsigned char* outLength, const unsigned char* in, unsigned int inLength,
           void*) {
            // The client's ALPN list is a run of length-prefixed names, so `at` moves by 1 plus
            // the length byte. For example, "\x08http/1.1\x02h2" skips 9 bytes to reach "\x02h2",
            // which is selected.
            for (unsigned int at = 0; at < inLength; at += 1u + in[at]) {
                if (in[at] == 2 && at + 3 <= inLength && std::memcmp(in + at + 1, "h2", 2) == 0) {
                    *out = in + at + 1;
                    *outLength = 2;
                    return SSL_TLSEXT_ERR_OK;
                }
            }
            // A fatal alert makes the handshake fail, so a client that does not offer "h2" never
            // reaches serve()'s HTTP/2 branch.
            return SSL_TLSEXT_ERR_ALERT_FATAL;
        },
        nullptr);
    return context;
}

}  // namespace

// Shared by the owner and all threads. `mutex` guards `streams` and `connections`. `workers` is
// only appended to by the accept thread and only joined after that thread ends.
struct Http2TestServer::State {
    mutable std::mutex mutex;
    std::vector<Stream> streams;
    int connections = 0;
    std::atomic<bool> stopping{false};
    Owned<SSL_CTX> context;
    int listener = -1;
    int port = -1;
    std::string directory;
    std::thread acceptor;
    std::vector<std::thread> workers;

    // The record of a stream (under `mutex`).
    Stream* find(int connection, std::int32_t id) {
        for (Stream& stream : streams) {
            if (stream.connection == connection && stream.id == id) {
                return &stream;
            }
        }
        return nullptr;
    }
    void serve(int socket, int connection);
    void acceptLoop();
};

namespace {

// One connection's HTTP/2 session over its TLS stream.
class Connection {
public:
    // `number` is the accept order given by acceptLoop. It tags this connection's stream records
    // and is not an nghttp2 value.
    Connection(Http2TestServer::State& state, SSL* tls, int socket, int number)
        : m_state(state), m_tls(tls), m_socket(socket), m_number(number) {}

    void run();

private:
    // Per-stream reply state, keyed by stream id. `path` is filled by the header callback, `body`
    // and `endless` by respond(), and `offset` tracks how much of `body` readBody has handed out.
    // `chunkDue` lets an endless stream give one chunk per interval.
    struct Response {
        std::string body;
        size_t offset = 0;
        bool endless = false;
        bool chunkDue = true;
        std::string path;
    };

    static ssize_t readBody(nghttp2_session*, std::int32_t id, std::uint8_t* buffer, size_t length,
                            std::uint32_t* flags, nghttp2_data_source*, void* self);
    bool writeAll(const std::uint8_t* data, size_t length);
    void respond(std::int32_t id);
    bool setUp();

    Http2TestServer::State& m_state;
    SSL* m_tls;
    int m_socket;
    int m_number;
    Owned<nghttp2_session> m_session;
    std::map<std::int32_t, Response> m_responses;
};

// nghttp2's data source callback, reached through the session's user data (`self`). An endless
// stream returns DEFERRED until run() sets chunkDue again and resumes it, and it never sets EOF. A
// finite stream copies from `offset`; for example, the 5-byte "h2 /a" with a 16384-byte buffer
// gives 5 bytes and EOF in one call.
ssize_t Connection::readBody(nghttp2_session*, std::int32_t id, std::uint8_t* buffer, size_t length,
                             std::uint32_t* flags, nghttp2_data_source*, void* self) {
    auto* connection = static_cast<Connection*>(self);
    auto found = connection->m_responses.find(id);
    if (found == connection->m_responses.end()) {
        // A temporal failure makes nghttp2 reset only this stream, not the whole connection.
        return NGHTTP2_ERR_TEMPORAL_CALLBACK_FAILURE;
    }
    Response& response = found->second;
    size_t count = 0;
    if (response.endless) {
        if (!response.chunkDue) {
            return NGHTTP2_ERR_DEFERRED;
        }
        response.chunkDue = false;
        count = std::min(length, kEndlessChunk);
        std::memset(buffer, 'x', count);
    } else {
        count = std::min(length, response.body.size() - response.offset);
        std::memcpy(buffer, response.body.data() + response.offset, count);
        response.offset += count;
        if (response.offset == response.body.size()) {
            *flags |= NGHTTP2_DATA_FLAG_EOF;
        }
    }
    // The bytes just handed out are added to the stream's record, so tests can see how far an
    // endless body got before a reset.
    std::lock_guard lock(connection->m_state.mutex);
    if (Http2TestServer::Stream* stream = connection->m_state.find(connection->m_number, id)) {
        stream->sent += static_cast<std::int64_t>(count);
    }
    return static_cast<ssize_t>(count);
}

// The entry usually already holds the path from the header callback; operator[] creates an empty
// one otherwise. A path such as "/a?b" gets the body "h2 /a?b", whose length of 7 becomes the
// content-length header.
void Connection::respond(std::int32_t id) {
    Response& response = m_responses[id];
    response.endless = response.path == "/endless";
    if (!response.endless) {
        response.body = "h2 " + response.path;
    }
    // The endless body claims a length it never reaches, so that clients report its progress.
    const std::string length = response.endless ? "1073741824" : std::to_string(response.body.size());
    const nghttp2_nv headers[] = {
        {const_cast<std::uint8_t*>(reinterpret_cast<const std::uint8_t*>(":status")),
         const_cast<std::uint8_t*>(reinterpret_cast<const std::uint8_t*>("200")), 7, 3, NGHTTP2_NV_FLAG_NONE},
        {const_cast<std::uint8_t*>(reinterpret_cast<const std::uint8_t*>("content-type")),
         const_cast<std::uint8_t*>(reinterpret_cast<const std::uint8_t*>("text/plain")), 12, 10,
         NGHTTP2_NV_FLAG_NONE},
        {const_cast<std::uint8_t*>(reinterpret_cast<const std::uint8_t*>("content-length")),
         const_cast<std::uint8_t*>(reinterpret_cast<const std::uint8_t*>(length.data())), 14, length.size(),
         NGHTTP2_NV_FLAG_NONE},
    };
    nghttp2_data_provider provider{};
    provider.read_callback = &Connection::readBody;
    // The data provider keeps pulling through readBody until EOF, or for an endless stream until
    // the client resets it.
    nghttp2_submit_response(m_session.get(), id, headers, std::size(headers), &provider);
}

// Registers the callbacks that keep m_responses and the shared stream records in step with the
// frames received, and creates the server session with this object as its user data.
bool Connection::setUp() {
    nghttp2_session_callbacks* callbacks = nullptr;
    if (nghttp2_session_callbacks_new(&callbacks) != 0) {
        return false;
    }
    nghttp2_session_callbacks_set_on_header_callback(
        callbacks, [](nghttp2_session*, const nghttp2_frame* frame, const std::uint8_t* name, size_t nameLength,
                      const std::uint8_t* value, size_t valueLength, std::uint8_t, void* self) {
            auto* connection = static_cast<Connection*>(self);
            // Only the :path of a HEADERS frame is kept; every other header is ignored.
            if (frame->hd.type == NGHTTP2_HEADERS && nameLength == 5 && std::memcmp(name, ":path", 5) == 0) {
                connection->m_responses[frame->hd.stream_id].path.assign(reinterpret_cast<const char*>(value),
                                                                         valueLength);
            }
            return 0;
        });
    nghttp2_session_callbacks_set_on_frame_recv_callback(
        callbacks, [](nghttp2_session*, const nghttp2_frame* frame, void* self) {
            auto* connection = static_cast<Connection*>(self);
            const std::int32_t id = frame->hd.stream_id;
            // Only a HEADERS frame that ends the stream, that is a request without a body, is
            // recorded and answered. The record is pushed before respond() so that readBody finds
            // it when counting bytes.
            if (frame->hd.type == NGHTTP2_HEADERS && (frame->hd.flags & NGHTTP2_FLAG_END_STREAM)) {
                {
                    std::lock_guard lock(connection->m_state.mutex);
                    Http2TestServer::Stream stream;
                    stream.connection = connection->m_number;
                    stream.id = id;
                    stream.path = connection->m_responses[id].path;
                    connection->m_state.streams.push_back(stream);
                }
                connection->respond(id);
            } else if (frame->hd.type == NGHTTP2_RST_STREAM) {
                std::lock_guard lock(connection->m_state.mutex);
                if (Http2TestServer::Stream* stream = connection->m_state.find(connection->m_number, id)) {
                    stream->reset = true;
                    stream->resetCode = frame->rst_stream.error_code;
                }
            }
            return 0;
        });
    nghttp2_session_callbacks_set_on_stream_close_callback(
        callbacks, [](nghttp2_session*, std::int32_t id, std::uint32_t, void* self) {
            auto* connection = static_cast<Connection*>(self);
            // The reply state goes with the stream, so a later readBody for this id takes the
            // temporal-failure path.
            connection->m_responses.erase(id);
            std::lock_guard lock(connection->m_state.mutex);
            if (Http2TestServer::Stream* stream = connection->m_state.find(connection->m_number, id)) {
                stream->closed = true;
            }
            return 0;
        });
    nghttp2_session* session = nullptr;
    const int made = nghttp2_session_server_new(&session, callbacks, this);
    // The session keeps its own copy of the callbacks, so the set can be deleted at once.
    nghttp2_session_callbacks_del(callbacks);
    if (made != 0) {
        return false;
    }
    m_session.reset(session);
    // Queued now, but sent by the first nghttp2_session_mem_send in run(), which opens the server
    // side of the connection.
    const nghttp2_settings_entry settings[] = {{NGHTTP2_SETTINGS_MAX_CONCURRENT_STREAMS, 100}};
    return nghttp2_submit_settings(m_session.get(), NGHTTP2_FLAG_NONE, settings, std::size(settings)) == 0;
}

// The socket is non-blocking: a full send buffer is waited out, within the idle limit.
bool Connection::writeAll(const std::uint8_t* data, size_t length) {
    // Each write is capped at 1 MiB and may be split. WANT_READ can happen when TLS needs input
    // before it can write, so the poll waits for the direction OpenSSL asked for, 10 ms at a time.
    const auto deadline = Clock::now() + kIdleLimit;
    while (length > 0) {
        const int written = SSL_write(m_tls, data, static_cast<int>(std::min<size_t>(length, 1 << 20)));
        if (written > 0) {
            data += written;
            length -= static_cast<size_t>(written);
            continue;
        }
        const int error = SSL_get_error(m_tls, written);
        if ((error != SSL_ERROR_WANT_WRITE && error != SSL_ERROR_WANT_READ) || Clock::now() > deadline ||
            m_state.stopping) {
            return false;
        }
        pollfd waiting{m_socket, static_cast<short>(error == SSL_ERROR_WANT_WRITE ? POLLOUT : POLLIN), 0};
        ::poll(&waiting, 1, 10);
    }
    return true;
}

// Each pass resumes endless streams that are due, drains everything nghttp2 has to send, ends when
// the session wants neither reads nor writes, and then feeds any received bytes to nghttp2.
// `lastHeard` moves only when data arrives, so a client silent for the idle limit is dropped even
// while an endless body is still being sent.
void Connection::run() {
    if (!setUp()) {
        return;
    }
    auto lastHeard = Clock::now();
    auto nextChunk = Clock::now();
    std::uint8_t buffer[16384];
    while (!m_state.stopping && Clock::now() - lastHeard < kIdleLimit) {
        if (Clock::now() >= nextChunk) {
            nextChunk = Clock::now() + kEndlessInterval;
            for (auto& [id, response] : m_responses) {
                if (response.endless && !response.chunkDue) {
                    response.chunkDue = true;
                    nghttp2_session_resume_data(m_session.get(), id);
                }
            }
        }
        for (;;) {
            const std::uint8_t* data = nullptr;
            const ssize_t length = nghttp2_session_mem_send(m_session.get(), &data);
            if (length < 0 || (length > 0 && !writeAll(data, static_cast<size_t>(length)))) {
                return;
            }
            // A zero length means nghttp2 has nothing more to send for now.
            if (length == 0) {
                break;
            }
        }
        if (!nghttp2_session_want_read(m_session.get()) && !nghttp2_session_want_write(m_session.get())) {
            return;
        }
        // Decrypted bytes already buffered inside OpenSSL do not show on the socket, so polling is
        // skipped when SSL_pending reports any. The 2 ms poll keeps the endless-chunk timer and
        // the stop flag checked often.
        if (SSL_pending(m_tls) == 0) {
            pollfd waiting{m_socket, POLLIN, 0};
            if (::poll(&waiting, 1, 2) <= 0) {
                continue;
            }
        }
        const int count = SSL_read(m_tls, buffer, sizeof buffer);
        if (count <= 0) {
            const int error = SSL_get_error(m_tls, count);
            if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) {
                continue;
            }
            return;
        }
        lastHeard = Clock::now();
        if (nghttp2_session_mem_recv(m_session.get(), buffer, static_cast<size_t>(count)) < 0) {
            return;
        }
    }
}

}  // namespace

// Runs on the worker thread for one accepted socket and closes that socket before returning. Only
// connections that agree on "h2" are counted and served; the others are just closed.
void Http2TestServer::State::serve(int socket, int number) {
    // A client that closes while a frame is being written makes the write fail instead of
    // ending the process (the signal stays pending on this thread, which then ends).
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    Owned<SSL> tls(SSL_new(context.get()));
    if (tls && SSL_set_fd(tls.get(), socket) == 1) {
        // The handshake blocks, bounded by the socket's time-outs.
        timeval limit{5, 0};
        ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        ::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        const unsigned char* protocol = nullptr;
        unsigned int protocolLength = 0;
        if (SSL_accept(tls.get()) == 1) {
            SSL_get0_alpn_selected(tls.get(), &protocol, &protocolLength);
        }
        if (protocolLength == 2 && std::memcmp(protocol, "h2", 2) == 0) {
            {
                std::lock_guard lock(mutex);
                ++connections;
            }
            // The time-outs are cleared and the socket made non-blocking, because run() and
            // writeAll do their own polling and deadlines.
            timeval none{0, 0};
            ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &none, sizeof none);
            ::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &none, sizeof none);
            ::fcntl(socket, F_SETFL, ::fcntl(socket, F_GETFL) | O_NONBLOCK);
            Connection(*this, tls.get(), socket, number).run();
            SSL_shutdown(tls.get());
            // A stream ends with its connection.
            std::lock_guard lock(mutex);
            // The streams of this connection that never saw a close callback are marked closed
            // too.
            for (Stream& stream : streams) {
                stream.closed = stream.closed || stream.connection == number;
            }
        }
    }
    ::close(socket);
}

// The 20 ms poll lets the loop notice `stopping`. Numbers go up for every accepted socket, so a
// connection that fails the handshake still uses a number.
void Http2TestServer::State::acceptLoop() {
    int accepted = 0;
    while (!stopping) {
        pollfd waiting{listener, POLLIN, 0};
        if (::poll(&waiting, 1, 20) <= 0) {
            continue;
        }
        const int socket = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket < 0) {
            continue;
        }
        // Numbered as accepted; only those that agree on HTTP/2 count as connections.
        const int number = ++accepted;
        workers.emplace_back([this, socket, number] { serve(socket, number); });
    }
}

// The state lives in a shared_ptr; the threads reach it through a raw pointer that stays valid
// because the destructor calls stop(), which joins them first.
Http2TestServer::Http2TestServer() : m_state(std::make_shared<State>()) {}

Http2TestServer::~Http2TestServer() {
    stop();
    // The directory is set only once start() has created it, so an empty value means there is
    // nothing to remove.
    if (!m_state->directory.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(m_state->directory, ignored);
    }
}

// mkdtemp replaces the trailing XXXXXX in place, so `pattern` becomes the real directory. The
// certificate is written there before the context is made, and each step that fails returns false.
bool Http2TestServer::start() {
    const TestCertificate certificate = TestCertificate::make();
    std::string pattern = (std::filesystem::temp_directory_path() / "tavix-h2-XXXXXX").string();
    if (certificate.certificatePem.empty() || !::mkdtemp(pattern.data())) {
        return false;
    }
    m_state->directory = pattern;
    if (!certificate.writeCertificate(certificatePath())) {
        return false;
    }
    m_state->context = makeContext(certificate);
    if (!m_state->context) {
        return false;
    }
    m_state->listener = listenOnLoopback(16, m_state->port);
    if (m_state->listener < 0) {
        return false;
    }
    // The accept thread starts only after the listener is bound, so acceptLoop always has a valid
    // descriptor to poll.
    m_state->acceptor = std::thread([state = m_state.get()] { state->acceptLoop(); });
    return true;
}

// A second call does nothing harmful: the acceptor is no longer joinable, `workers` is empty and
// the listener is -1. Workers end within their own time bounds once `stopping` is set.
void Http2TestServer::stop() {
    m_state->stopping = true;
    if (m_state->acceptor.joinable()) {
        m_state->acceptor.join();
    }
    for (std::thread& worker : m_state->workers) {
        worker.join();
    }
    m_state->workers.clear();
    if (m_state->listener >= 0) {
        ::close(m_state->listener);
        m_state->listener = -1;
    }
}

std::string Http2TestServer::url(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(m_state->port) + path;
}

std::string Http2TestServer::certificatePath() const {
    return m_state->directory + "/cert.pem";
}

int Http2TestServer::connections() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->connections;
}

// A copy taken under the lock, so the caller can read it while connections keep updating the
// records.
std::vector<Http2TestServer::Stream> Http2TestServer::streams() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->streams;
}

}  // namespace tavix::test
