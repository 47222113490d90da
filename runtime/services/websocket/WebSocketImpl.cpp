#include "runtime/services/websocket/WebSocketImpl.h"

#include "runtime/core/AsyncTaskSystem.h"
#include "runtime/core/NativeContext.h"
#include "runtime/core/NativeOptions.h"
#include "runtime/services/websocket/TavixWebSocketIOS.h"
#include "runtime/services/websocket/WebSocket.h"
#include "runtime/services/websocket/WebSocketUrl.h"

namespace tavix {

namespace {

std::atomic<int> g_liveCount{0};

// A reference that a posted step holds: given back when the step is done with, also when it is
// dropped without running (the main-thread list went away).
std::shared_ptr<WebSocketImpl> holdReference(WebSocketImpl* impl) {
    return std::shared_ptr<WebSocketImpl>(impl, [](WebSocketImpl* held) { held->release(); });
}

constexpr int kDefaultMaxMessageBytes = 16 << 20;

WebSocketClientOptions clientOptions() {
    WebSocketClientOptions options;
    options.caFile = getOptionString("caFile", "");
    const int maxBytes = getIntOption("websocket.maxMessageSize", kDefaultMaxMessageBytes);
    options.maxMessageBytes = static_cast<std::size_t>(maxBytes > 0 ? maxBytes : kDefaultMaxMessageBytes);
    return options;
}

}  // namespace

WebSocketImpl::WebSocketImpl(WebSocket* owner) : m_owner(owner) {
    g_liveCount.fetch_add(1);
}

WebSocketImpl::~WebSocketImpl() {
    if (m_client) {
        m_client->destroy();
    }
    m_client.reset();
    g_liveCount.fetch_sub(1);
}

int WebSocketImpl::liveCount() {
    return g_liveCount.load();
}

void WebSocketImpl::release() {
    if (m_refCount.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        delete this;
    }
}

void WebSocketImpl::connect(const std::string& url) {
    NativeContext* context = NativeContext::current();
    if (m_client || !context) {
        return;
    }
    m_client = TavixWebSocketIOS::initWithUrl(escapeUrlCharacters(url), this, context->jsQueue(), clientOptions());
    m_client->open();
}

void WebSocketImpl::close(int code, std::string reason) {
    if (m_client) {
        m_client->close(code, std::move(reason));
    }
}

void WebSocketImpl::sendText(std::string text) {
    if (m_client) {
        m_client->sendMessage(std::move(text));
    }
}

void WebSocketImpl::sendData(std::vector<std::uint8_t> data) {
    if (m_client) {
        m_client->sendData(std::move(data));
    }
}

void WebSocketImpl::detachOwner() {
    std::lock_guard lock(m_lock);
    m_owner = nullptr;
}

WebSocket* WebSocketImpl::owner() {
    return m_owner;
}

template <class Step>
bool WebSocketImpl::post(Step step) {
    std::lock_guard lock(m_lock);
    if (!m_owner) {
        return false;
    }
    retain();
    AsyncTaskSystem::postToMain([self = holdReference(this), step = std::move(step)]() mutable {
        if (WebSocket* owner = self->owner()) {
            step(*owner);
        }
    });
    return true;
}

void WebSocketImpl::postOpen() {
    post([](WebSocket& owner) { owner.onOpen(); });
}

void WebSocketImpl::postMessage(std::string text) {
    post([text = std::move(text)](WebSocket& owner) { owner.onMessage(text); });
}

void WebSocketImpl::postMessageData(std::vector<std::uint8_t> data) {
    post([data = std::move(data)](WebSocket& owner) { owner.onMessageData(data.data(), data.size()); });
}

void WebSocketImpl::postError(std::string text) {
    post([text = std::move(text)](WebSocket& owner) { owner.onError(text); });
}

void WebSocketImpl::postClose(int code, std::string reason, bool wasClean) {
    // The step takes over the connection's reference and gives it back once it has run (or was
    // dropped); without an owner the reference goes now, while the steps posted before hold their own.
    auto connection = holdReference(this);
    post([connection, code, reason = std::move(reason), wasClean](WebSocket& owner) {
        owner.onClose(code, reason, wasClean);
    });
}

}  // namespace tavix
