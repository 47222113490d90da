#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace oskit {
class SerialQueue;
}

namespace tavix {

// What a client reports, each call on the client's delegate queue, the end of a connection (a
// failure or a close) last and once.
class WebSocketClientDelegate {
public:
    virtual ~WebSocketClientDelegate() = default;
    virtual void webSocketDidOpen() = 0;
    // The message is the delegate's to keep.
    virtual void didReceiveMessageWithString(std::string text) = 0;
    virtual void didReceiveMessageWithData(std::vector<std::uint8_t> data) = 0;
    // The connection failed; `closeCode` is what it ends with (1006, or 1009 for a message over
    // the size limit).
    virtual void didFailWithError(const std::string& description, int closeCode) = 0;
    virtual void didCloseWithCode(int code, const std::string& reason, bool wasClean) = 0;
};

struct WebSocketClientOptions {
    // PEM file of the certificates wss peers are verified against; empty: the system's store.
    std::string caFile;
    // A message longer than this fails the connection with 1009.
    std::size_t maxMessageBytes = 16u << 20;
    // Each of name lookup with connect, the TLS handshake, the opening and the closing handshake.
    double handshakeTimeoutSeconds = 30;
    // Message bytes read but not yet heard by the script past which reading waits for it (and the
    // peer, its socket full, waits too): a peer that sends faster than the game takes its
    // messages cannot fill the memory.
    std::size_t maxUnheardBytes = 32u << 20;
};

// A WebSocket client over Boost.Beast (TLS through OpenSSL for wss, the peer's certificate and
// name verified). Connections run on one I/O thread shared by every client; the calls below are
// safe from any thread and return at once. Messages sent before the connection is open or after
// close are dropped.
class WebSocketClient : public std::enable_shared_from_this<WebSocketClient> {
public:
    static std::shared_ptr<WebSocketClient> create(std::string url, WebSocketClientOptions options = {});
    virtual ~WebSocketClient() = default;

    // Events go to `delegate` on `queue` while it exists (on the I/O thread after it has gone); a
    // null delegate stops them.
    void setDelegate(std::weak_ptr<WebSocketClientDelegate> delegate);
    void setDelegateDispatchQueue(std::weak_ptr<oskit::SerialQueue> queue);

    virtual void open() = 0;
    // The closing handshake with `code` and `reason`; a code of 0 sends a close without status.
    // Before the connection is open it fails the connection instead.
    virtual void close(int code = 0, std::string reason = {}) = 0;
    // The bytes are copied (or written) before the call returns.
    virtual void sendString(std::string_view text) = 0;
    virtual void sendData(const std::uint8_t* bytes, std::size_t length) = 0;
    // Messages sent between these calls (on one thread) may go out together at the release, in
    // one write, as when answering a batch of received messages.
    virtual void holdMessages() {}
    virtual void releaseMessages() {}
    // Any thread: the script has heard messages of `bytes` bytes (as delivered), which lets reading
    // go on when it waited for that.
    virtual void messagesHeard(std::size_t /*bytes*/) {}

protected:
    WebSocketClient() = default;
    // Queues `call` with the delegate for the delegate queue; dropped when the delegate has gone.
    // Calls that arrive while earlier ones still wait join them: one block on the queue runs them
    // all, in order, so a busy connection does not wake the queue's thread once per message. With
    // `now` false the call waits for the next flushDeliveries (the connection flushes before it
    // waits for the socket, so a burst read at once is handed over at once).
    void deliver(std::function<void(WebSocketClientDelegate&)> call, bool now = true);
    void flushDeliveries();

private:
    struct Delivery {
        std::weak_ptr<WebSocketClientDelegate> delegate;
        std::function<void(WebSocketClientDelegate&)> call;
    };
    void runDeliveries();

    std::mutex m_delegateMutex;
    std::weak_ptr<WebSocketClientDelegate> m_delegate;
    std::weak_ptr<oskit::SerialQueue> m_queue;
    std::mutex m_deliveryMutex;
    std::vector<Delivery> m_deliveries;
    // A block that runs the waiting deliveries is on the queue.
    bool m_deliveriesPosted = false;
};

}  // namespace tavix
