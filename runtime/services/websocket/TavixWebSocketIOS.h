#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/services/websocket/WebSocketClient.h"

namespace oskit {
class SerialQueue;
}

namespace tavix {

class WebSocketImpl;

// The platform side of one connection: drives the WebSocket client and hears its events on the
// context's queue ("com.tavix.jsthread"), passing each to its WebSocketImpl until the connection's
// end, after which it forgets both.
class TavixWebSocketIOS final : public WebSocketClientDelegate,
                                public std::enable_shared_from_this<TavixWebSocketIOS> {
public:
    // Takes the client's reference on `impl`, which the end of the connection gives back.
    static std::shared_ptr<TavixWebSocketIOS> initWithUrl(const std::string& url, WebSocketImpl* impl,
                                                          const std::shared_ptr<oskit::SerialQueue>& queue,
                                                          WebSocketClientOptions options);
    TavixWebSocketIOS() = default;

    void open();
    void close(int code, std::string reason);
    void destroy();
    void sendMessage(std::string_view text);
    void sendData(const std::uint8_t* bytes, std::size_t length);
    // Messages sent in between go out together at the release.
    void holdMessages();
    void releaseMessages();
    // The script has heard messages of `bytes` bytes (as the client delivered them).
    void messagesHeard(std::size_t bytes);

    // --- the client's events, on the delegate queue
    void webSocketDidOpen() override;
    void didReceiveMessageWithString(std::string text) override;
    void didReceiveMessageWithData(std::vector<std::uint8_t> data) override;
    void didFailWithError(const std::string& description, int closeCode) override;
    void didCloseWithCode(int code, const std::string& reason, bool wasClean) override;

private:
    std::shared_ptr<WebSocketClient> websocket();
    WebSocketImpl* impl();
    // Forgets the client and the impl after the connection's last event; returns the impl.
    WebSocketImpl* endConnection();

    std::mutex m_mutex;
    WebSocketImpl* m_wsImpl = nullptr;
    std::shared_ptr<WebSocketClient> m_websocket;
};

}  // namespace tavix
