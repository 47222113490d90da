#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace tavix {

class TavixWebSocketIOS;
class WebSocket;
struct WebSocketEvent;

// One connection of a script WebSocket: the platform connection, and the owner its events go to
// on the main thread while that owner exists. Events wait as steps in arrival order; one
// main-thread function runs every step waiting when it runs, so a busy connection costs one
// main-thread post per batch, not per message. Counted across threads: the WebSocket's reference,
// the connection's (until its end is reported) and one for the batch posted to the main thread,
// so no step outlives the record it names.
class WebSocketImpl {
public:
    explicit WebSocketImpl(WebSocket* owner);
    WebSocketImpl(const WebSocketImpl&) = delete;
    WebSocketImpl& operator=(const WebSocketImpl&) = delete;

    void retain() { m_refCount.fetch_add(1, std::memory_order_relaxed); }
    // Deletes the record at 0 (on whatever thread lets go last).
    void release();
    int refCount() const { return m_refCount.load(); }

    // --- main thread
    void connect(const std::string& url);
    void close(int code = 0, std::string reason = {});
    void sendText(std::string_view text);
    void sendData(const std::uint8_t* bytes, std::size_t length);
    // Under the lock: the owner goes, no event reaches it afterwards.
    void detachOwner();
    WebSocket* owner();

    // --- the delegate queue: each posts a main-thread step for the owner, when there is one.
    void postOpen();
    void postMessage(std::string text);
    void postMessageData(std::vector<std::uint8_t> data);
    void postError(std::string text);
    // The connection's last event; gives back the connection's reference.
    void postClose(int code, std::string reason, bool wasClean);

    // How many records exist (for leak checks in tests).
    static int liveCount();
    // Steps waiting for the main thread (tests).
    std::size_t waitingStepCount();

private:
    struct Batch;

    ~WebSocketImpl();
    // Adds `event` to the waiting ones when the owner is set; the first of a batch posts the
    // main-thread function (with a reference of its own) that runs them.
    bool post(WebSocketEvent event);
    // Main thread: runs the waiting steps for the owner, as long as there is one.
    void runWaitingSteps();
    // The batch's function went without running (the task system went): the steps go too.
    void dropWaitingSteps();

    WebSocket* m_owner;
    std::mutex m_lock;
    std::atomic<int> m_refCount{1};
    std::shared_ptr<TavixWebSocketIOS> m_client;
    std::vector<WebSocketEvent> m_waiting;
};

}  // namespace tavix
