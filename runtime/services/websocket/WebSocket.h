#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/CoreObject.h"
#include "runtime/core/ObjectRef.h"
#include "runtime/core/ScriptRef.h"

#include <JavaScriptCore/JavaScript.h>

namespace tavix {

class WebSocketImpl;

// One event of a connection, as it waits for the main thread.
struct WebSocketEvent {
    enum Kind { Open, Text, Binary, Error, Close };
    Kind kind = Open;
    // Text message, error description or close reason.
    std::string text;
    std::vector<std::uint8_t> data;
    int code = 0;
    bool wasClean = false;
    // The close event holds the connection's reference until it has run (or was dropped).
    std::shared_ptr<WebSocketImpl> connection;

    bool isMessage() const { return kind == Text || kind == Binary; }
};

// The script class WebSocket: `open(url, protocols, callbacks)`, `send(data)`, `close()`. The
// callback object hears "onOpen", "onMsg" (text, or an ArrayBuffer for a binary message), "onError"
// (a description) and "onClose" (code, reason, wasClean) on the main thread, as far as the state
// allows: 0 connecting, 1 open, 2 closing, 3 closed.
// Messages that arrived together go to the callback object's "onMsgs", when it has one, in one call
// into script: it takes them one by one with `nextMessage()` (undefined when none is left) and
// dispatches each as its own event. Each entry into script costs the engine a fixed amount (the
// script watchdog's clock, the engine's lock), which a burst of small messages would otherwise pay
// per message. Should a message's handling throw (or be stopped by the watchdog), the exception is
// reported and "onMsgs" is called again for the messages it had not taken. Main thread only.
class WebSocket final : public CoreObject {
public:
    enum State { Connecting = 0, Open = 1, Closing = 2, Closed = 3 };

    WebSocket() = default;
    ~WebSocket() override;

    // A second open only replaces the callback object.
    void open(const std::string& url, const std::string& protocols, CoreObject* callback);
    // Text goes as a text message, typed arrays and ArrayBuffers as binary; nothing else is sent.
    void send(const Variant& data);
    void sendText(std::string_view text);
    // From connecting or open: the closing handshake with `code` (0: none) and `reason`.
    void close(int code = 0, const std::string& reason = {});

    void onOpen();
    void onMessage(const std::string& text);
    void onMessageData(const std::uint8_t* bytes, std::size_t length);
    void onError(const std::string& text);
    void onClose(int code, const std::string& reason, bool wasClean);
    // Runs `events` in order (a run of messages through "onMsgs" when the callback object has it).
    void dispatchEvents(std::vector<WebSocketEvent>& events);
    // The next message of the run "onMsgs" is hearing, as a script value; undefined when none is
    // left or the state no longer lets messages through.
    JSValueRef nextMessage(JSContextRef context);

    int state() const { return m_state; }
    WebSocketImpl* impl() const { return m_impl; }

    static JSClassRef scriptClass();
    static void publish(JSContextRef context, JSObjectRef target);

private:
    // Lets go of the connection record: no event reaches this object afterwards.
    void dropImpl();
    void call(int key, int argc, const Variant* args);
    // Messages [begin, end) of `events`: through "onMsgs" when the callback object has it, else
    // one "onMsg" call each.
    void deliverMessages(WebSocketEvent* begin, WebSocketEvent* end);
    bool messagesAllowed() const { return m_state == Open || m_state == Closing; }
    bool maySend() const;

    ScriptRef<CoreObject> m_callback;
    WebSocketImpl* m_impl = nullptr;
    int m_state = Connecting;
    // The run of messages "onMsgs" is taking, while it runs.
    WebSocketEvent* m_nextMessage = nullptr;
    WebSocketEvent* m_messagesEnd = nullptr;
};

// Puts the class into the engine's script-class list.
void installWebSocketClass();

}  // namespace tavix
