#include "runtime/services/websocket/TavixWebSocketIOS.h"

#include "runtime/services/websocket/WebSocketImpl.h"

#include <utility>

namespace tavix {

std::shared_ptr<TavixWebSocketIOS> TavixWebSocketIOS::initWithUrl(
    const std::string& url, WebSocketImpl* impl, const std::shared_ptr<oskit::SerialQueue>& queue,
    WebSocketClientOptions options) {
    auto made = std::make_shared<TavixWebSocketIOS>();
    made->m_websocket = WebSocketClient::create(url, std::move(options));
    made->m_websocket->setDelegate(made);
    made->m_websocket->setDelegateDispatchQueue(queue);
    made->m_wsImpl = impl;
    impl->retain();
    return made;
}

std::shared_ptr<WebSocketClient> TavixWebSocketIOS::websocket() {
    std::lock_guard lock(m_mutex);
    return m_websocket;
}

void TavixWebSocketIOS::open() {
    if (auto client = websocket()) {
        client->open();
    }
}

void TavixWebSocketIOS::close(int code, std::string reason) {
    if (auto client = websocket()) {
        client->close(code, std::move(reason));
    }
}

void TavixWebSocketIOS::destroy() {
    close(0, {});
}

void TavixWebSocketIOS::sendMessage(std::string_view text) {
    if (auto client = websocket()) {
        client->sendString(text);
    }
}

void TavixWebSocketIOS::sendData(const std::uint8_t* bytes, std::size_t length) {
    if (auto client = websocket()) {
        client->sendData(bytes, length);
    }
}

void TavixWebSocketIOS::holdMessages() {
    if (auto client = websocket()) {
        client->holdMessages();
    }
}

void TavixWebSocketIOS::releaseMessages() {
    if (auto client = websocket()) {
        client->releaseMessages();
    }
}

void TavixWebSocketIOS::messagesHeard(std::size_t bytes) {
    if (auto client = websocket()) {
        client->messagesHeard(bytes);
    }
}

// The events run one at a time (as blocks of the delegate queue), the connection's end last: the
// impl they hand on to stays until then, so it is posted to without the lock, which the script's
// thread takes for each message it sends.
WebSocketImpl* TavixWebSocketIOS::impl() {
    std::lock_guard lock(m_mutex);
    return m_wsImpl;
}

void TavixWebSocketIOS::webSocketDidOpen() {
    if (WebSocketImpl* impl = this->impl()) {
        impl->postOpen();
    }
}

void TavixWebSocketIOS::didReceiveMessageWithString(std::string text) {
    if (WebSocketImpl* impl = this->impl()) {
        // Script text ends at the first NUL, as a C string would.
        const std::size_t end = text.find('\0');
        if (end != std::string::npos) {
            // The script hears the cut-off part never; the client counts it as heard now.
            if (auto client = websocket()) {
                client->messagesHeard(text.size() - end);
            }
            text.resize(end);
        }
        impl->postMessage(std::move(text));
    }
}

void TavixWebSocketIOS::didReceiveMessageWithData(std::vector<std::uint8_t> data) {
    if (WebSocketImpl* impl = this->impl()) {
        impl->postMessageData(std::move(data));
    }
}

WebSocketImpl* TavixWebSocketIOS::endConnection() {
    std::shared_ptr<WebSocketClient> client;
    WebSocketImpl* impl = nullptr;
    {
        std::lock_guard lock(m_mutex);
        impl = std::exchange(m_wsImpl, nullptr);
        client = std::move(m_websocket);
    }
    if (client) {
        client->setDelegate({});
    }
    return impl;
}

void TavixWebSocketIOS::didFailWithError(const std::string& description, int closeCode) {
    if (WebSocketImpl* impl = endConnection()) {
        impl->postError(description);
        impl->postClose(closeCode, "", false);
    }
}

void TavixWebSocketIOS::didCloseWithCode(int code, const std::string& reason, bool wasClean) {
    if (WebSocketImpl* impl = endConnection()) {
        impl->postClose(code, reason, wasClean);
    }
}

}  // namespace tavix
