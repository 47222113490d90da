// Echoes 100,000 small text messages through the runtime's WebSocket (the script class, its events
// through the socket queue and the main thread's callbacks, a main loop that runs them) and through
// a plain Boost.Beast client, against one local echo peer, with the same number of messages in
// flight on both sides. Rounds alternate which side goes first; the spread of each side's message
// rate and of their ratio per round is printed, and the process's CPU time per message while each
// side ran (the peer's share is the same work for both: one read and one write per message).
// Both sides are driven as fast as they go: the runtime's main loop sleeps only until work is
// posted to it (no frame ticks), the plain client blocks in its reads.
// Usage: bench_websocket_echo [rounds] [messages] [window] [both|runtime|plain] [ws|wss]; one side
// alone is for profiling it; wss runs both sides over TLS (the peer's certificate trusted by both).
#include <JavaScriptCore/JavaScript.h>

#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <chrono>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "bench/runtime/services/websocket/EchoPeer.h"
#include "bench/support/Rounds.h"
#include "oskit/dispatch/SerialQueue.h"
#include "runtime/core/AsyncTaskSystem.h"
#include "runtime/core/JsConvert.h"
#include "runtime/core/NativeContext.h"
#include "runtime/core/NativeOptions.h"
#include "runtime/core/ScriptEngine.h"
#include "runtime/services/websocket/WebSocket.h"

namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = boost::beast::websocket;
namespace ssl = boost::asio::ssl;
using tcp = boost::asio::ip::tcp;
using Clock = std::chrono::steady_clock;

constexpr int kDefaultRounds = 8;
constexpr int kDefaultMessages = 100000;
constexpr int kDefaultWindow = 64;
constexpr const char* kPayload = "0123456789abcdef";
constexpr std::chrono::seconds kRoundLimit{120};

// Set by the script through benchSignal() when the socket opened and when a round is done.
std::atomic<int> g_signals{0};

JSValueRef benchSignal(JSContextRef context, JSObjectRef, JSObjectRef, size_t, const JSValueRef[],
                       JSValueRef*) {
    g_signals.fetch_add(1);
    return JSValueMakeUndefined(context);
}

// The script's side: one socket that echoes `total` messages with `window` of them in flight. It
// takes messages as the built-in adapters do: those that came in together in one "onMsgs" call.
constexpr const char* kScript = R"js(
var socket = new tavix_native.WebSocket(), sent = 0, received = 0, total = 0, failure = "";
function sendOne() { sent++; socket.send(PAYLOAD); }
function receive(data) {
    if (++received === total) {
        benchSignal();
    } else if (sent < total) {
        sendOne();
    }
}
socket.open(URL, "", {
    onOpen: function () { benchSignal(); },
    onMsg: receive,
    onMsgs: function () {
        for (var data = socket.nextMessage(); data !== undefined; data = socket.nextMessage()) {
            receive(data);
        }
    },
    onError: function (text) { failure = String(text); },
    onClose: function () { benchSignal(); }
});
function runRound(count, window) {
    sent = 0; received = 0; total = count;
    while (sent < window && sent < total) { sendOne(); }
}
)js";

// A context with what the socket needs: the socket event queue, the task system that carries
// events to the main thread, and a script engine with the WebSocket class.
class SocketContext : public tavix::NativeContext {
public:
    std::shared_ptr<oskit::SerialQueue> jsQueue() const override { return m_queue; }

    void start() {
        tavix::installWebSocketClass();
        m_queue = std::make_shared<oskit::SerialQueue>("com.tavix.jsthread");
        asyncTaskSlot() = std::make_unique<tavix::AsyncTaskSystem>();
        asyncTasks()->init();
        scriptEngineSlot() = std::make_unique<tavix::ScriptEngine>(this);
        scriptEngine()->init();
        JSGlobalContextRef global = scriptEngine()->globalContext();
        tavix::JsString name = tavix::makeJsStringFromUtf8("benchSignal", -1);
        JSObjectSetProperty(global, JSContextGetGlobalObject(global), name.get(),
                            JSObjectMakeFunctionWithCallback(global, name.get(), benchSignal),
                            kJSPropertyAttributeNone, nullptr);
    }
    void stop() {
        scriptEngine()->destroy();
        scriptEngineSlot().reset();
        m_queue.reset();
        asyncTaskSlot().reset();
    }
    void run(const std::string& script) { scriptEngine()->evaluateScript(script.c_str(), "bench"); }
    // Runs the main thread's callbacks until the script has signalled `count` times in all.
    bool pumpUntilSignals(int count) {
        const auto limit = Clock::now() + kRoundLimit;
        while (g_signals.load() < count) {
            asyncTasks()->runMainCallbacks();
            if (Clock::now() > limit) {
                return false;
            }
            tavix::AsyncTaskSystem::waitForMainCallbacks(std::chrono::milliseconds(100));
        }
        return true;
    }

private:
    std::shared_ptr<oskit::SerialQueue> m_queue;
};

// Plain Beast, as an application would write the same echo loop: blocking calls on its own thread.
// Over TLS it trusts the peer's certificate and checks that it names 127.0.0.1.
template <class Stream>
class PlainClient {
public:
    PlainClient() : m_ws(makeStream()) {}

    bool connect(const tavix::bench::EchoPeer& peer) {
        beast::error_code ec;
        tcp::socket& socket = beast::get_lowest_layer(m_ws);
        socket.connect({net::ip::make_address("127.0.0.1"), static_cast<unsigned short>(peer.port())}, ec);
        socket.set_option(tcp::no_delay(true), ec);
        if constexpr (kSecure) {
            m_tls.add_certificate_authority(net::buffer(peer.certificatePem()), ec);
            m_ws.next_layer().set_verify_mode(ssl::verify_peer);
            m_ws.next_layer().set_verify_callback(ssl::host_name_verification("127.0.0.1"));
            if (!ec) {
                m_ws.next_layer().handshake(ssl::stream_base::client, ec);
            }
        }
        if (!ec) {
            m_ws.handshake("127.0.0.1:" + std::to_string(peer.port()), "/", ec);
        }
        m_ws.text(true);
        return !ec;
    }
    void run(int count, int window) {
        const net::const_buffer payload(kPayload, std::char_traits<char>::length(kPayload));
        int sent = 0;
        while (sent < window && sent < count) {
            m_ws.write(payload);
            ++sent;
        }
        beast::flat_buffer buffer;
        for (int received = 0; received < count; ++received) {
            m_ws.read(buffer);
            buffer.consume(buffer.size());
            if (sent < count) {
                m_ws.write(payload);
                ++sent;
            }
        }
    }
    void close() {
        beast::error_code ec;
        m_ws.close(websocket::close_code::normal, ec);
    }

private:
    static constexpr bool kSecure = !std::is_same_v<Stream, tcp::socket>;
    websocket::stream<Stream> makeStream() {
        if constexpr (kSecure) {
            return websocket::stream<Stream>(m_io, m_tls);
        } else {
            return websocket::stream<Stream>(m_io);
        }
    }

    net::io_context m_io;
    ssl::context m_tls{ssl::context::tls_client};
    websocket::stream<Stream> m_ws;
};

// Wall-clock and process CPU seconds of `run`.
std::pair<double, double> secondsOf(const std::function<void()>& run) {
    const auto start = Clock::now();
    const double cpuStart = tavix::bench::processCpuSeconds();
    run();
    return {std::chrono::duration<double>(Clock::now() - start).count(), tavix::bench::processCpuSeconds() - cpuStart};
}

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

}  // namespace

namespace {

template <class Stream>
int runBench(int rounds, int messages, int window, const std::string& only) {
    const bool runSide[2] = {only != "plain", only != "runtime"};
    tavix::bench::EchoPeer peer(!std::is_same_v<Stream, tcp::socket>);
    if (!peer.start()) {
        std::fprintf(stderr, "no loopback port (or no certificate for the wss peer)\n");
        return 1;
    }

    SocketContext context;
    context.start();
    if (peer.secure()) {
        tavix::setOptionString("caFile", peer.certificatePath());
    }
    context.run("var URL = " + quoted(peer.url()) + ", PAYLOAD = " + quoted(kPayload) + ";" + kScript);
    int signals = 1;
    if (!context.pumpUntilSignals(signals)) {
        std::fprintf(stderr, "the runtime's socket did not open\n");
        return 1;
    }
    PlainClient<Stream> plain;
    if (!plain.connect(peer)) {
        std::fprintf(stderr, "the plain client did not connect\n");
        return 1;
    }

    std::printf("%d messages of %zu bytes over %s, %d in flight, %d rounds\n", messages,
                std::char_traits<char>::length(kPayload), peer.secure() ? "wss" : "ws", window, rounds);
    // [0] the runtime, [1] plain Beast: messages per second, and CPU microseconds per message, of
    // each counted round.
    std::vector<double> rates[2];
    std::vector<double> cpuPerMessage[2];
    bool failed = false;
    // The first round warms both sides up and is not counted.
    for (int round = 0; round <= rounds && !failed; ++round) {
        for (int side : tavix::bench::roundOrder(2, round)) {
            if (!runSide[side]) {
                continue;
            }
            std::pair<double, double> seconds;
            if (side == 0) {
                seconds = secondsOf([&] {
                    context.run("runRound(" + std::to_string(messages) + ", " + std::to_string(window) + ")");
                    failed = !context.pumpUntilSignals(++signals);
                });
            } else {
                seconds = secondsOf([&] { plain.run(messages, window); });
            }
            if (round > 0) {
                rates[side].push_back(messages / seconds.first);
                cpuPerMessage[side].push_back(seconds.second * 1e6 / messages);
            }
        }
    }
    if (failed) {
        std::fprintf(stderr, "the runtime's socket did not finish a round\n");
        return 1;
    }
    tavix::bench::printSpread("runtime WebSocket (messages/s)", rates[0], 0);
    tavix::bench::printSpread("plain Beast (messages/s)", rates[1], 0);
    tavix::bench::printSpread("runtime / plain", tavix::bench::ratios(rates[0], rates[1]), 2, ">= 0.90");
    tavix::bench::printSpread("runtime CPU us/message (with peer)", cpuPerMessage[0], 1);
    tavix::bench::printSpread("plain CPU us/message (with peer)", cpuPerMessage[1], 1);
    plain.close();
    context.run("socket.close()");
    context.pumpUntilSignals(++signals);
    context.stop();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultRounds;
    const int messages = argc > 2 ? std::max(1, std::atoi(argv[2])) : kDefaultMessages;
    const int window = argc > 3 ? std::max(1, std::atoi(argv[3])) : kDefaultWindow;
    const std::string only = argc > 4 ? argv[4] : "both";
    const bool secure = argc > 5 && std::string(argv[5]) == "wss";
    return secure ? runBench<beast::ssl_stream<tcp::socket>>(rounds, messages, window, only)
                  : runBench<tcp::socket>(rounds, messages, window, only);
}
