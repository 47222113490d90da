#include "runtime/services/websocket/TavixWebSocketIOS.h"

#include "runtime/services/websocket/WebSocketImpl.h"

#include <utility>

namespace tavix {

std::shared_ptr<TavixWebSocketIOS> TavixWebSocketIOS::initWithUrl(const std::string& url, WebSocketImpl* impl,
                                                                  const std::shared_ptr<oskit::SerialQueue>& queue,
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

void TavixWebSocketIOS::webSocketDidOpen() {
    std::lock_guard lock(m_mutex);
    if (m_wsImpl) {
        m_wsImpl->postOpen();
    }
}

void TavixWebSocketIOS::didReceiveMessageWithString(std::string text) {
    std::lock_guard lock(m_mutex);
    if (m_wsImpl) {
        // Script text ends at the first NUL, as a C string would.
        const std::size_t end = text.find('\0');
        if (end != std::string::npos) {
            // The script hears the cut-off part never; the client counts it as heard now.
            if (m_websocket) {
                m_websocket->messagesHeard(text.size() - end);
            }
            text.resize(end);
        }
        m_wsImpl->postMessage(std::move(text));
    }
}

void TavixWebSocketIOS::didReceiveMessageWithData(std::vector<std::uint8_t> data) {
    std::lock_guard lock(m_mutex);
    if (m_wsImpl) {
        m_wsImpl->postMessageData(std::move(data));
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
