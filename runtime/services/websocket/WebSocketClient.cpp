#include "runtime/services/websocket/WebSocketClient.h"

#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <atomic>
#include <boost/asio/bind_executor.hpp>
#include <boost/asio/connect.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <chrono>
#include <thread>

#include "oskit/dispatch/SerialQueue.h"
#include "runtime/core/ThreadName.h"
#include "runtime/services/websocket/BurstExecutor.h"
#include "runtime/services/websocket/DirectSocket.h"
#include "runtime/services/websocket/WatchedSocket.h"
#include "runtime/services/websocket/WebSocketUrl.h"

namespace tavix {

namespace net = boost::asio;
namespace ssl = boost::asio::ssl;
namespace beast = boost::beast;
namespace websocket = boost::beast::websocket;
using tcp = boost::asio::ip::tcp;

namespace {

constexpr int kAbnormalClosure = 1006;
constexpr int kNoStatus = 1005;
constexpr int kMessageTooBig = 1009;

// The one I/O thread of every client, made on first use and joined at exit.
class WebSocketIo {
public:
    static net::io_context& context() {
        static WebSocketIo io;
        return io.m_context;
    }

private:
    WebSocketIo() : m_work(net::make_work_guard(m_context)) {
        m_thread = std::thread([this] {
            setCurrentThreadName("TavixWebSocket");
            m_context.run();
        });
    }
    ~WebSocketIo() {
        m_work.reset();
        m_context.stop();
        m_thread.join();
    }

    net::io_context m_context;
    net::executor_work_guard<net::io_context::executor_type> m_work;
    std::thread m_thread;
};

std::chrono::steady_clock::duration seconds(double value) {
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(value));
}

// The peer's certificate must name the host (or the IP address) the URL names.
bool expectPeerName(SSL* ssl, const std::string& host) {
    X509_VERIFY_PARAM* param = SSL_get0_param(ssl);
    boost::system::error_code ec;
    net::ip::make_address(host, ec);
    if (!ec) {
        return X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str()) == 1;
    }
    X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    return X509_VERIFY_PARAM_set1_host(param, host.c_str(), host.size()) == 1 &&
           SSL_set_tlsext_host_name(ssl, host.c_str()) == 1;
}

// A close frame has room for 123 bytes of reason: longer text is cut at a character boundary.
std::string limitedReason(const std::string& reason) {
    constexpr std::size_t kMaxReasonBytes = 123;
    if (reason.size() <= kMaxReasonBytes) {
        return reason;
    }
    std::size_t end = kMaxReasonBytes;
    while (end > 0 && (static_cast<unsigned char>(reason[end]) & 0xC0) == 0x80) {
        --end;
    }
    return reason.substr(0, end);
}

void postToIo(std::function<void()> function) {
    net::post(WebSocketIo::context(), std::move(function));
}

// One connection over a plain or a TLS stream. Lives while its operations are pending; every
// member but the writer (under its mutex) is touched on the I/O thread only. The script's messages
// go from the sending thread into the SocketWriter: straight into a plain socket, or, under TLS,
// for the I/O thread (which owns the TLS state) to write all that waits at once.
template <class Next>
class Session final : public WebSocketClient {
public:
    static constexpr bool kTls = !std::is_same_v<Next, WatchedSocket>;
    using Stream = websocket::stream<DirectSocket<Next>>;

    Session(std::optional<WebSocketEndpoint> endpoint, std::string urlError, WebSocketClientOptions options,
            std::shared_ptr<ssl::context> tls)
        : m_endpoint(std::move(endpoint)),
          m_urlError(std::move(urlError)),
          m_options(std::move(options)),
          m_tls(std::move(tls)),
          m_resolver(WebSocketIo::context()),
          m_connectTimer(WebSocketIo::context()),
          m_writer(std::make_shared<SocketWriter>(postToIo)),
          m_ws(makeStream()) {}

    void open() override {
        net::post(WebSocketIo::context(), [self = self()] { self->start(); });
    }
    void close(int code, std::string reason) override {
        // Messages sent after this are dropped, even before the I/O thread starts the close.
        m_writer->closeMessages();
        net::post(WebSocketIo::context(), [self = self(), code, reason = std::move(reason)]() mutable {
            self->startClose(code, std::move(reason));
        });
    }
    void sendString(std::string_view text) override {
        m_writer->sendMessage(true, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    }
    void sendData(const std::uint8_t* bytes, std::size_t length) override {
        m_writer->sendMessage(false, bytes, length);
    }
    void holdMessages() override { m_writer->hold(); }
    void releaseMessages() override { m_writer->release(); }
    void messagesHeard(std::size_t bytes) override {
        std::size_t unheard = m_unheard.load();
        while (!m_unheard.compare_exchange_weak(unheard, unheard - std::min(unheard, bytes))) {
        }
        if (m_readPaused.load() && m_unheard.load() <= m_options.maxUnheardBytes) {
            net::post(WebSocketIo::context(), [self = self()] { self->resumeReading(); });
        }
    }

private:
    enum class State { Idle, Connecting, Open, Closing, Ended };

    std::shared_ptr<Session> self() { return std::static_pointer_cast<Session>(shared_from_this()); }

    Stream makeStream() {
        if constexpr (kTls) {
            return Stream(m_writer, WebSocketIo::context(), *m_tls);
        } else {
            return Stream(m_writer, WebSocketIo::context());
        }
    }

    void start() {
        if (m_state != State::Idle) {
            return;
        }
        if (!m_endpoint) {
            fail(m_urlError, kAbnormalClosure);
            return;
        }
        m_state = State::Connecting;
        // Messages read from one burst wait until the connection needs the socket again.
        watchedSocket().setBeforeWait([this] { flushDeliveries(); });
        // One timer bounds lookup, connect and the handshakes (its end closes the socket, which
        // ends whatever is pending); the plain socket under the streams keeps no timers of its own,
        // so reads and writes cost no timer work.
        m_connectTimer.expires_after(seconds(m_options.handshakeTimeoutSeconds));
        m_connectTimer.async_wait([self = self()](beast::error_code ec) {
            if (!ec && self->m_state == State::Connecting) {
                self->fail("The connection timed out", kAbnormalClosure);
            }
        });
        m_resolver.async_resolve(m_endpoint->host, m_endpoint->port,
                                 [self = self()](beast::error_code ec, tcp::resolver::results_type results) {
                                     self->onResolve(ec, std::move(results));
                                 });
    }

    void onResolve(beast::error_code ec, tcp::resolver::results_type results) {
        if (m_state != State::Connecting) {
            return;
        }
        if (ec) {
            fail(ec.message(), kAbnormalClosure);
            return;
        }
        net::async_connect(socket(), results, [self = self()](beast::error_code ec, const tcp::endpoint&) {
            self->onConnect(ec);
        });
    }

    void onConnect(beast::error_code ec) {
        if (m_state != State::Connecting) {
            return;
        }
        if (ec) {
            fail(ec.message(), kAbnormalClosure);
            return;
        }
        socket().set_option(tcp::no_delay(true), ec);
        if constexpr (kTls) {
            if (!expectPeerName(tlsStream().native_handle(), m_endpoint->host)) {
                fail("The host name could not be checked", kAbnormalClosure);
                return;
            }
            tlsStream().async_handshake(ssl::stream_base::client,
                                        [self = self()](beast::error_code ec) { self->onTlsHandshake(ec); });
        } else {
            m_writer->attach(socket().native_handle(), [weak = std::weak_ptr<Session>(self())] {
                if (auto session = weak.lock()) {
                    session->waitWritable();
                }
            });
            startUpgrade();
        }
    }

    void onTlsHandshake(beast::error_code ec) {
        if (m_state != State::Connecting) {
            return;
        }
        if (ec) {
            fail(ec.message(), kAbnormalClosure);
            return;
        }
        m_writer->attachIoWrites([weak = std::weak_ptr<Session>(self())] {
            if (auto session = weak.lock()) {
                session->writeTls();
            }
        });
        startUpgrade();
    }

    void startUpgrade() {
        // The WebSocket layer keeps its own handshake and close time-outs.
        websocket::stream_base::timeout timeout =
            websocket::stream_base::timeout::suggested(beast::role_type::client);
        timeout.handshake_timeout = seconds(m_options.handshakeTimeoutSeconds);
        m_ws.set_option(timeout);
        m_ws.set_option(websocket::stream_base::decorator(
            [](websocket::request_type& request) { request.set(beast::http::field::user_agent, "Tavix"); }));
        m_ws.read_message_max(m_options.maxMessageBytes);
        m_ws.async_handshake(m_endpoint->hostHeader, m_endpoint->target,
                             [self = self()](beast::error_code ec) { self->onUpgrade(ec); });
    }

    void onUpgrade(beast::error_code ec) {
        if (m_state != State::Connecting) {
            return;
        }
        if (ec) {
            fail(ec.message(), kAbnormalClosure);
            return;
        }
        m_state = State::Open;
        m_connectTimer.cancel();
        m_writer->openMessages();
        deliver([](WebSocketClientDelegate& d) { d.webSocketDidOpen(); });
        read();
    }

    void read() {
        // Messages already read in one burst are taken one after another in one pass of the
        // I/O thread's loop, not one pass (and one poll of the sockets) each.
        m_ws.async_read(m_buffer, net::bind_executor(BurstExecutor(WebSocketIo::context()),
                                                     [self = self()](beast::error_code ec, std::size_t) {
                                                         self->onRead(ec);
                                                     }));
    }

    void onRead(beast::error_code ec) {
        if (m_state == State::Ended) {
            return;
        }
        if (ec == websocket::error::closed) {
            closed();
            return;
        }
        if (ec == net::error::operation_aborted && m_state == State::Closing) {
            // Our close took over the reading; its completion reports the end.
            return;
        }
        if (ec == websocket::error::message_too_big) {
            // The stream has sent the peer its 1009 close already.
            fail("The message is larger than the limit", kMessageTooBig);
            return;
        }
        if (ec == net::error::eof || ec == ssl::error::stream_truncated) {
            // The peer went without a closing handshake: an unclean close, as browsers report it,
            // not a failure (no error event before the close).
            end();
            deliver([](WebSocketClientDelegate& d) { d.didCloseWithCode(kAbnormalClosure, "", false); });
            return;
        }
        if (ec) {
            fail(ec.message(), kAbnormalClosure);
            return;
        }
        const auto bytes = m_buffer.data();
        const auto* begin = static_cast<const std::uint8_t*>(bytes.data());
        // Messages are handed over when the connection next waits for the socket (a burst at once).
        if (m_ws.got_text()) {
            deliver(
                [text = std::string(begin, begin + bytes.size())](WebSocketClientDelegate& d) mutable {
                    d.didReceiveMessageWithString(std::move(text));
                },
                false);
        } else {
            deliver([data = std::vector<std::uint8_t>(begin, begin + bytes.size())](
                        WebSocketClientDelegate& d) mutable { d.didReceiveMessageWithData(std::move(data)); },
                    false);
        }
        const std::size_t size = bytes.size();
        m_buffer.consume(m_buffer.size());
        if (m_unheard.fetch_add(size) + size > m_options.maxUnheardBytes) {
            m_readPaused = true;
            // What waits for the next wait on the socket goes now: there is no such wait.
            flushDeliveries();
            // The script may have caught up in between, before it could see the pause.
            if (m_unheard.load() <= m_options.maxUnheardBytes) {
                resumeReading();
            }
            return;
        }
        read();
    }

    // Reading waited for the script to hear its messages; it goes on once it has caught up. A
    // close started meanwhile reads what is left itself.
    void resumeReading() {
        if (m_state != State::Open || m_unheard.load() > m_options.maxUnheardBytes ||
            !m_readPaused.exchange(false)) {
            return;
        }
        read();
    }

    // The closing handshake is over: the peer's close code (1005 when it sent none) and reason.
    void closed() {
        const websocket::close_reason& reason = m_ws.reason();
        const int code =
            reason.code == websocket::close_code::none ? kNoStatus : static_cast<int>(reason.code);
        std::string text(reason.reason.data(), reason.reason.size());
        end();
        deliver([code, text = std::move(text)](WebSocketClientDelegate& d) {
            d.didCloseWithCode(code, text, true);
        });
    }

    void startClose(int code, std::string reason) {
        switch (m_state) {
            case State::Idle:
            case State::Connecting:
                fail("The connection was closed before it opened", kAbnormalClosure);
                return;
            case State::Open:
                m_state = State::Closing;
                m_closeReason = websocket::close_reason();
                if (code != 0) {
                    m_closeReason.code = static_cast<websocket::close_code>(code);
                    m_closeReason.reason = limitedReason(reason);
                }
                // The messages the writer holds go out before the close frame, which joins them.
                m_ws.async_close(m_closeReason,
                                 [self = self()](beast::error_code ec) { self->onClosed(ec); });
                return;
            default:
                return;
        }
    }

    // The closing handshake finished (or failed, a time-out among the failures), unless the read
    // that was pending saw the peer's close first.
    void onClosed(beast::error_code ec) {
        if (m_state == State::Ended) {
            return;
        }
        if (ec && ec != websocket::error::closed) {
            fail(ec.message(), kAbnormalClosure);
            return;
        }
        closed();
    }

    void fail(const std::string& description, int closeCode) {
        if (m_state == State::Ended) {
            return;
        }
        end();
        deliver([description, closeCode](WebSocketClientDelegate& d) {
            d.didFailWithError(description, closeCode);
        });
    }

    // Nothing more is delivered; the socket is shut so pending operations finish.
    void end() {
        m_state = State::Ended;
        m_resolver.cancel();
        m_connectTimer.cancel();
        beast::error_code ignored;
        socket().shutdown(tcp::socket::shutdown_both, ignored);
        m_ws.next_layer().close();
    }

    // The socket that tells when the connection is about to wait on it.
    WatchedSocket& watchedSocket() {
        if constexpr (kTls) {
            return tlsStream().next_layer();
        } else {
            return m_ws.next_layer().next();
        }
    }
    Next& tlsStream() { return m_ws.next_layer().next(); }
    tcp::socket& socket() { return m_ws.next_layer().socket(); }

    // The writer's bytes wait for the socket: it writes them when the socket can take more.
    void waitWritable() {
        if (m_state == State::Ended) {
            return;
        }
        socket().async_wait(tcp::socket::wait_write, [self = self()](beast::error_code ec) {
            if (!ec && self->m_state != State::Ended) {
                self->m_writer->flushWaiting();
            }
        });
    }

    // Under TLS: what waits in the writer goes out in one write (one record while it fits one);
    // what comes meanwhile waits for the next.
    void writeTls() {
        if (m_state == State::Ended) {
            return;
        }
        m_writer->takeWaiting(m_tlsBytes);
        net::async_write(tlsStream(), net::buffer(m_tlsBytes),
                         [self = self()](beast::error_code ec, std::size_t) {
                             // A failed write ends the connection through the pending read.
                             if (!ec && self->m_state != State::Ended) {
                                 self->m_writer->flushWaiting();
                             }
                         });
    }

    // Message bytes delivered and not yet heard by the script; whether reading waits for them.
    std::atomic<std::size_t> m_unheard{0};
    std::atomic<bool> m_readPaused{false};
    std::optional<WebSocketEndpoint> m_endpoint;
    std::string m_urlError;
    WebSocketClientOptions m_options;
    std::shared_ptr<ssl::context> m_tls;
    tcp::resolver m_resolver;
    net::steady_timer m_connectTimer;
    std::shared_ptr<SocketWriter> m_writer;
    Stream m_ws;
    beast::flat_buffer m_buffer;
    // The bytes of the TLS write under way.
    std::string m_tlsBytes;
    websocket::close_reason m_closeReason;
    State m_state = State::Idle;
};

using PlainSession = Session<WatchedSocket>;
using TlsSession = Session<beast::ssl_stream<WatchedSocket>>;

std::shared_ptr<ssl::context> makeTlsContext(const std::string& caFile) {
    auto context = std::make_shared<ssl::context>(ssl::context::tls_client);
    context->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                         ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1);
    boost::system::error_code ec;
    if (caFile.empty()) {
        context->set_default_verify_paths(ec);
    } else {
        context->load_verify_file(caFile, ec);
    }
    context->set_verify_mode(ssl::verify_peer);
    return context;
}

}  // namespace

std::shared_ptr<WebSocketClient> WebSocketClient::create(std::string url, WebSocketClientOptions options) {
    std::string error;
    std::optional<WebSocketEndpoint> endpoint = parseWebSocketUrl(url, error);
    if (endpoint && endpoint->secure) {
        auto tls = makeTlsContext(options.caFile);
        return std::make_shared<TlsSession>(std::move(endpoint), std::move(error), std::move(options),
                                            std::move(tls));
    }
    return std::make_shared<PlainSession>(std::move(endpoint), std::move(error), std::move(options), nullptr);
}

void WebSocketClient::setDelegate(std::weak_ptr<WebSocketClientDelegate> delegate) {
    std::lock_guard lock(m_delegateMutex);
    m_delegate = std::move(delegate);
}

void WebSocketClient::setDelegateDispatchQueue(std::weak_ptr<oskit::SerialQueue> queue) {
    std::lock_guard lock(m_delegateMutex);
    m_queue = std::move(queue);
}

void WebSocketClient::deliver(std::function<void(WebSocketClientDelegate&)> call, bool now) {
    std::weak_ptr<WebSocketClientDelegate> delegate;
    {
        std::lock_guard lock(m_delegateMutex);
        delegate = m_delegate;
    }
    {
        std::lock_guard lock(m_deliveryMutex);
        m_deliveries.push_back({std::move(delegate), std::move(call)});
    }
    if (now) {
        flushDeliveries();
    }
}

void WebSocketClient::flushDeliveries() {
    {
        std::lock_guard lock(m_deliveryMutex);
        if (m_deliveries.empty() || m_deliveriesPosted) {
            return;
        }
        m_deliveriesPosted = true;
    }
    std::shared_ptr<oskit::SerialQueue> queue;
    {
        std::lock_guard lock(m_delegateMutex);
        queue = m_queue.lock();
    }
    if (!queue) {
        // The queue's owner has gone: the events still reach the delegate, here, so that it can
        // let go of what it holds for the connection.
        runDeliveries();
        return;
    }
    // The delegate's blocks are short (they hand the events on), so they run here when the queue
    // is idle, as blocks of the queue, instead of waking its thread for each burst.
    queue->asyncOrRunHere([self = shared_from_this()] { self->runDeliveries(); });
}

void WebSocketClient::runDeliveries() {
    std::vector<Delivery> deliveries;
    {
        std::lock_guard lock(m_deliveryMutex);
        deliveries.swap(m_deliveries);
        m_deliveriesPosted = false;
    }
    for (Delivery& delivery : deliveries) {
        if (auto d = delivery.delegate.lock()) {
            delivery.call(*d);
        }
    }
}

}  // namespace tavix
