#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "runtime/core/CoreObject.h"
#include "runtime/core/ObjectRef.h"
#include "runtime/core/ScriptRef.h"

#include <JavaScriptCore/JavaScript.h>

namespace tavix {

class WebSocketImpl;

// The script class WebSocket: `open(url, protocols, callbacks)`, `send(data)`, `close()`. The
// callback object hears "onOpen", "onMsg" (text, or an ArrayBuffer for a binary message), "onError"
// (a description) and "onClose" (code, reason, wasClean) on the main thread, as far as the state
// allows: 0 connecting, 1 open, 2 closing, 3 closed. Main thread only.
class WebSocket final : public CoreObject {
public:
    enum State { Connecting = 0, Open = 1, Closing = 2, Closed = 3 };

    WebSocket() = default;
    ~WebSocket() override;

    // A second open only replaces the callback object.
    void open(const std::string& url, const std::string& protocols, CoreObject* callback);
    // Text goes as a text message, typed arrays and ArrayBuffers as binary; nothing else is sent.
    void send(const Variant& data);
    // From connecting or open: the closing handshake with `code` (0: none) and `reason`.
    void close(int code = 0, const std::string& reason = {});

    void onOpen();
    void onMessage(const std::string& text);
    void onMessageData(const std::uint8_t* bytes, std::size_t length);
    void onError(const std::string& text);
    void onClose(int code, const std::string& reason, bool wasClean);

    int state() const { return m_state; }
    WebSocketImpl* impl() const { return m_impl; }

    static JSClassRef scriptClass();
    static void publish(JSContextRef context, JSObjectRef target);

private:
    // Lets go of the connection record: no event reaches this object afterwards.
    void dropImpl();
    void call(int key, int argc, const Variant* args);

    ScriptRef<CoreObject> m_callback;
    WebSocketImpl* m_impl = nullptr;
    int m_state = Connecting;
};

// Puts the class into the engine's script-class list.
void installWebSocketClass();

}  // namespace tavix
