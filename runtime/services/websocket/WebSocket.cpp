/*
 * Binds the script's WebSocket class. open, send, close and nextMessage reach a WebSocket object,
 * which owns one WebSocketImpl for the connection. The impl's events come back in batches through
 * dispatchEvents, which turns them into calls on the script's callback object: OnOpen, OnMsg,
 * OnError and OnClose. Consecutive messages form runs; if the callback has an OnMsgs method, it
 * pulls them one by one with nextMessage instead of one call each. m_state moves through
 * Connecting, Open, Closing and Closed. Sending is refused while Connecting, and each event is
 * ignored in the states where it no longer applies.
 */
#include "runtime/services/websocket/WebSocket.h"

#include <utility>
#include <vector>

#include "runtime/core/JsConvert.h"
#include "runtime/core/ScriptBinding.h"
#include "runtime/core/ScriptClassList.h"
#include "runtime/core/ScriptKeys.h"
#include "runtime/core/VariantConvert.h"
#include "runtime/core/WrapperRegistry.h"
#include "runtime/services/websocket/WebSocketImpl.h"
#include "runtime/services/websocket/WebSocketUrl.h"

namespace tavix {

namespace {

JSValueRef jsOpen(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t argc, const JSValueRef argv[],
                  JSValueRef*) {
    if (auto* socket = privateObject<WebSocket>(thisObject)) {
        const std::string url = jsValueToStdString(scriptArg(context, argc, argv, 0));
        const std::string protocols = jsValueToStdString(scriptArg(context, argc, argv, 1));
        ObjectRef<CoreObject> callback;
        if (argc > 2 && JSValueIsObject(context, argv[2])) {
            // The converted object is adopted, so the reference toCoreObject hands back is
            // released when callback goes out of scope.
            callback = ObjectRef<CoreObject>::adopt(toCoreObject(context, argv[2]));
        }
        socket->open(url, protocols, callback.get());
    }
    return JSValueMakeUndefined(context);
}

JSValueRef jsSend(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t argc, const JSValueRef argv[],
                  JSValueRef*) {
    if (auto* socket = privateObject<WebSocket>(thisObject)) {
        const ScriptValue data = scriptArg(context, argc, argv, 0);
        if (data.value && JSValueIsString(context, data.value)) {
            // Text, the common case, is framed straight from its UTF-8 on the stack.
            JsString text = JsString::adopt(JSValueToStringCopy(context, data.value, nullptr));
            Utf8Buffer buffer;
            socket->sendText(jsStringToUtf8(text.get(), buffer));
        } else {
            // Non-string values go through Variant: typed arrays are sent as binary, and send
            // ignores every other kind.
            socket->send(jsValueToVariant(data));
        }
    }
    return JSValueMakeUndefined(context);
}

// close() takes no arguments as the class was first made; a code and a reason, when given, go into
// the closing handshake as a browser's close(code, reason) does.
JSValueRef jsClose(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t argc, const JSValueRef argv[],
                   JSValueRef*) {
    if (auto* socket = privateObject<WebSocket>(thisObject)) {
        int code = 0;
        std::string reason;
        // The reason is read only when a numeric code comes first; close("x") closes with neither.
        if (argc > 0 && JSValueIsNumber(context, argv[0])) {
            code = jsValueToInt32(scriptArg(context, argc, argv, 0));
            if (argc > 1 && JSValueIsString(context, argv[1])) {
                reason = jsValueToStdString(scriptArg(context, argc, argv, 1));
            }
        }
        socket->close(code, reason);
    }
    return JSValueMakeUndefined(context);
}

JSValueRef jsNextMessage(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t, const JSValueRef[],
                         JSValueRef*) {
    if (auto* socket = privateObject<WebSocket>(thisObject)) {
        return socket->nextMessage(context);
    }
    return JSValueMakeUndefined(context);
}

constexpr JSStaticFunction kFunctions[] = {
    {"open", jsOpen, kJSPropertyAttributeNone},
    {"send", jsSend, kJSPropertyAttributeNone},
    {"close", jsClose, kJSPropertyAttributeNone},
    {"nextMessage", jsNextMessage, kJSPropertyAttributeNone},
    {nullptr, nullptr, 0},
};

JSObjectRef constructWebSocket(JSContextRef context, JSObjectRef, size_t, const JSValueRef[], JSValueRef*) {
    auto* socket = new WebSocket();
    JSObjectRef wrapper = JSObjectMake(context, WebSocket::scriptClass(), socket);
    bindWrapper(context, socket, wrapper);
    // Drops the reference taken by new once the object is bound to its wrapper.
    socket->release();
    return wrapper;
}

bool hasMethod(CoreObject* object, int key) {
    if (!object || !object->wrapper()) {
        return false;
    }
    ScriptValue method = ScriptValue{object->context(), object->wrapper()}.get(ScriptKeys::get(key));
    return isJsObject(method) && JSObjectIsFunction(object->context(), method.object());
}

// Close codes a script may send (a browser's close() refuses others before it gets this far).
bool sendableCloseCode(int code) {
    // 1000 is the normal close and 3000–4999 are for applications; any other code, e.g. 1001,
    // reaches the impl as 0.
    return code == 1000 || (code >= 3000 && code <= 4999);
}

}  // namespace

WebSocket::~WebSocket() {
    if (m_impl) {
        // The owner is detached before close, so the impl is closed no longer tied to this object.
        m_impl->detachOwner();
        m_impl->close();
        dropImpl();
    }
}

void WebSocket::dropImpl() {
    if (WebSocketImpl* impl = std::exchange(m_impl, nullptr)) {
        impl->detachOwner();
        impl->release();
    }
}

void WebSocket::open(const std::string& url, const std::string&, CoreObject* callback) {
    m_callback = callback;
    // A second open while a connection exists only replaces the callback.
    if (!m_impl) {
        m_impl = new WebSocketImpl(this);
        m_impl->connect(rewriteWebSocketUrl(url));
    }
}

bool WebSocket::maySend() const {
    // Until the script has heard "onOpen" the connection is not open for it, even if the I/O
    // thread already finished the handshake: data sent that early is dropped every time, not only
    // when the handshake happens to be slower than the script.
    return m_impl && m_state != Connecting;
}

void WebSocket::sendText(std::string_view text) {
    if (maySend()) {
        m_impl->sendText(text);
    }
}

void WebSocket::send(const Variant& data) {
    if (!maySend()) {
        return;
    }
    if (data.kind() == VariantString) {
        // A null string is sent as an empty text message.
        m_impl->sendText(data.string() ? std::string_view(data.string(), data.count()) : std::string_view());
    } else if (data.isTypedArray()) {
        const auto* bytes = static_cast<const std::uint8_t*>(data.data());
        const std::size_t length = data.byteLength();
        // A buffer with no bytes is sent as an empty binary message.
        m_impl->sendData(bytes, bytes ? length : 0);
    }
}

void WebSocket::close(int code, const std::string& reason) {
    // Repeated calls, and calls after the close, do nothing; the state becomes Closing even
    // without an impl.
    if (m_state != Connecting && m_state != Open) {
        return;
    }
    m_state = Closing;
    if (m_impl) {
        m_impl->close(sendableCloseCode(code) ? code : 0, reason);
    }
}

void WebSocket::call(int key, int argc, const Variant* args) {
    // A callback may run a collection that releases this object's wrapper.
    ObjectRef<WebSocket> keep(this);
    // Both references keep this object and the callback alive across the script call.
    ObjectRef<CoreObject> callback(m_callback.get());
    CoreObject::callMethodByKey(callback.get(), VariantUndefined, key, argc, args);
}

void WebSocket::onOpen() {
    if (m_state != Connecting) {
        return;
    }
    m_state = Open;
    call(ScriptKeys::OnOpen, 0, nullptr);
}

void WebSocket::onMessage(const std::string& text) {
    if (m_state != Open && m_state != Closing) {
        return;
    }
    Variant argument = Variant::fromStdString(text);
    call(ScriptKeys::OnMsg, 1, &argument);
}

void WebSocket::onMessageData(const std::uint8_t* bytes, std::size_t length) {
    if (m_state != Open && m_state != Closing) {
        return;
    }
    Variant argument = Variant::fromBuffer(VariantArrayBuffer, const_cast<std::uint8_t*>(bytes),
                                           static_cast<uint32_t>(length));
    call(ScriptKeys::OnMsg, 1, &argument);
}

void WebSocket::onError(const std::string& text) {
    if (m_state == Closed) {
        return;
    }
    Variant argument = Variant::fromStdString(text);
    call(ScriptKeys::OnError, 1, &argument);
}

void WebSocket::onClose(int code, const std::string& reason, bool wasClean) {
    if (m_state == Closed) {
        return;
    }
    // Closed is set, and the impl dropped, before the script runs, so an onClose or close called
    // from the callback returns at once. Resetting m_callback afterwards means no later event
    // reaches the script.
    m_state = Closed;
    ObjectRef<WebSocket> keep(this);
    dropImpl();
    if (m_callback) {
        // The code and reason follow the close as extra arguments, for the browser-shaped socket.
        Variant arguments[3] = {Variant::fromNumber(code), Variant::fromStdString(reason), Variant::fromBool(wasClean)};
        call(ScriptKeys::OnClose, 3, arguments);
        m_callback.reset();
    }
}

// Groups consecutive message events into runs. For example, [Open, Text, Data, Text, Close] gives
// onOpen, one deliverMessages over the three messages, then onClose.
void WebSocket::dispatchEvents(std::vector<WebSocketEvent>& events) {
    // A callback may drop the script's last reference to this object.
    ObjectRef<WebSocket> keep(this);
    WebSocketEvent* const end = events.data() + events.size();
    for (WebSocketEvent* event = events.data(); event != end;) {
        if (event->isMessage()) {
            WebSocketEvent* runEnd = event + 1;
            while (runEnd != end && runEnd->isMessage()) {
                ++runEnd;
            }
            deliverMessages(event, runEnd);
            event = runEnd;
            continue;
        }
        switch (event->kind) {
            case WebSocketEvent::Open:
                onOpen();
                break;
            case WebSocketEvent::Error:
                onError(event->text);
                break;
            case WebSocketEvent::Close:
                onClose(event->code, event->text, event->wasClean);
                break;
            default:
                break;
        }
        ++event;
    }
}

void WebSocket::deliverMessages(WebSocketEvent* begin, WebSocketEvent* end) {
    WebSocketEvent* next = begin;
    // Each OnMsgs call pulls from m_nextMessage through nextMessage. If it stops partway (say
    // after 2 of 5), the loop calls again from the 3rd, for as long as messagesAllowed holds.
    while (next != end && messagesAllowed()) {
        ObjectRef<CoreObject> callback(m_callback.get());
        if (!hasMethod(callback.get(), ScriptKeys::OnMsgs)) {
            break;
        }
        // A nested run (a handler that pumps the main loop) takes its own range and gives this one back.
        WebSocketEvent* const outerNext = std::exchange(m_nextMessage, next);
        WebSocketEvent* const outerEnd = std::exchange(m_messagesEnd, end);
        CoreObject::callMethodByKey(callback.get(), VariantUndefined, ScriptKeys::OnMsgs, 0, nullptr);
        // The range's position after the call shows how many messages the script took; the outer
        // range is put back for an enclosing run.
        WebSocketEvent* const reached = std::exchange(m_nextMessage, outerNext);
        m_messagesEnd = outerEnd;
        if (reached == next) {
            // The call took nothing (it threw at once): the rest go one by one.
            break;
        }
        next = reached;
    }
    // Whatever remains (no OnMsgs method, nothing taken, or messages no longer allowed) goes one
    // event at a time through onMessage and onMessageData, which check the state themselves.
    for (; next != end; ++next) {
        if (next->kind == WebSocketEvent::Text) {
            onMessage(next->text);
        } else {
            onMessageData(next->data.data(), next->data.size());
        }
    }
}

JSValueRef WebSocket::nextMessage(JSContextRef context) {
    // Outside a run m_nextMessage is null, so a script calling nextMessage on its own gets
    // undefined.
    if (!m_nextMessage || m_nextMessage == m_messagesEnd || !messagesAllowed()) {
        return JSValueMakeUndefined(context);
    }
    const WebSocketEvent& message = *m_nextMessage++;
    if (message.kind == WebSocketEvent::Text) {
        return makeJsStringValue(context, message.text.data(), static_cast<long>(message.text.size()));
    }
    Variant bytes = Variant::fromBuffer(VariantArrayBuffer, const_cast<std::uint8_t*>(message.data.data()),
                                        static_cast<uint32_t>(message.data.size()));
    return variantToJsValue(context, bytes);
}

JSClassRef WebSocket::scriptClass() {
    // The class is made once, on first use, and shared by every context.
    static JSClassRef jsClass = makeScriptClass("WebSocket", nullptr, kFunctions);
    return jsClass;
}

void WebSocket::publish(JSContextRef context, JSObjectRef target) {
    registerClass(context, target, scriptClass(), "WebSocket", constructWebSocket);
}

void installWebSocketClass() {
    setScriptClassPublisher("WebSocket", WebSocket::publish);
}

}  // namespace tavix
