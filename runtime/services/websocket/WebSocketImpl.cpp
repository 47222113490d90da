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

WebSocketEvent eventOf(WebSocketEvent::Kind kind, std::string text = {}) {
    WebSocketEvent event;
    event.kind = kind;
    event.text = std::move(text);
    return event;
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
    m_client =
        TavixWebSocketIOS::initWithUrl(escapeUrlCharacters(url), this, context->jsQueue(), clientOptions());
    m_client->open();
}

void WebSocketImpl::close(int code, std::string reason) {
    if (m_client) {
        m_client->close(code, std::move(reason));
    }
}

void WebSocketImpl::sendText(std::string_view text) {
    if (m_client) {
        m_client->sendMessage(text);
    }
}

void WebSocketImpl::sendData(const std::uint8_t* bytes, std::size_t length) {
    if (m_client) {
        m_client->sendData(bytes, length);
    }
}

void WebSocketImpl::detachOwner() {
    std::lock_guard lock(m_lock);
    m_owner = nullptr;
}

WebSocket* WebSocketImpl::owner() {
    return m_owner;
}

// The main-thread function of one batch and its reference to the record. Dropped unrun (the
// main-thread list went away), it takes the waiting steps with it, so a close step's reference to
// the connection is given back too.
struct WebSocketImpl::Batch {
    explicit Batch(WebSocketImpl* impl) : self(holdReference(impl)) {}
    ~Batch() {
        if (!ran) {
            self->dropWaitingSteps();
        }
    }
    std::shared_ptr<WebSocketImpl> self;
    bool ran = false;
};

bool WebSocketImpl::post(WebSocketEvent event) {
    bool first = false;
    {
        std::lock_guard lock(m_lock);
        if (!m_owner) {
            return false;
        }
        first = m_waiting.empty();
        m_waiting.push_back(std::move(event));
    }
    // Posted outside the lock: a function the task system drops at once runs Batch's destructor,
    // which takes the lock.
    if (first) {
        retain();
        auto batch = std::make_shared<Batch>(this);
        AsyncTaskSystem::postToMain([batch] {
            batch->ran = true;
            batch->self->runWaitingSteps();
        });
    }
    return true;
}

void WebSocketImpl::runWaitingSteps() {
    std::vector<WebSocketEvent> events;
    {
        std::lock_guard lock(m_lock);
        events.swap(m_waiting);
    }
    // What the script sends while it hears this batch goes out in one write after it.
    std::shared_ptr<TavixWebSocketIOS> client = m_client;
    if (client) {
        client->holdMessages();
    }
    // Counted before the handlers, which may take the messages' bytes.
    std::size_t heard = 0;
    for (const WebSocketEvent& event : events) {
        if (event.kind == WebSocketEvent::Binary) {
            heard += event.data.size();
        } else if (event.kind == WebSocketEvent::Text) {
            heard += event.text.size();
        }
    }
    if (WebSocket* owner = this->owner()) {
        owner->dispatchEvents(events);
    }
    if (client) {
        client->releaseMessages();
        if (heard > 0) {
            client->messagesHeard(heard);
        }
    }
}

void WebSocketImpl::dropWaitingSteps() {
    std::vector<WebSocketEvent> events;
    std::lock_guard lock(m_lock);
    events.swap(m_waiting);
}

std::size_t WebSocketImpl::waitingStepCount() {
    std::lock_guard lock(m_lock);
    return m_waiting.size();
}

void WebSocketImpl::postOpen() {
    post(eventOf(WebSocketEvent::Open));
}

void WebSocketImpl::postMessage(std::string text) {
    post(eventOf(WebSocketEvent::Text, std::move(text)));
}

void WebSocketImpl::postMessageData(std::vector<std::uint8_t> data) {
    WebSocketEvent event = eventOf(WebSocketEvent::Binary);
    event.data = std::move(data);
    post(std::move(event));
}

void WebSocketImpl::postError(std::string text) {
    post(eventOf(WebSocketEvent::Error, std::move(text)));
}

void WebSocketImpl::postClose(int code, std::string reason, bool wasClean) {
    // The event takes over the connection's reference and gives it back once it has run (or was
    // dropped); without an owner the reference goes now, while the events posted before hold their own.
    WebSocketEvent event = eventOf(WebSocketEvent::Close, std::move(reason));
    event.code = code;
    event.wasClean = wasClean;
    event.connection = holdReference(this);
    post(std::move(event));
}

}  // namespace tavix
