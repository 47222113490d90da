#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tavix {

class TavixWebSocketIOS;
class WebSocket;

// One connection of a script WebSocket: the platform connection, and the owner its events go to
// on the main thread while that owner exists. Counted across threads: the WebSocket's reference,
// the connection's (until its end is reported) and one per step posted to the main thread, so a
// step never outlives the record it names.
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
    void sendText(std::string text);
    void sendData(std::vector<std::uint8_t> data);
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

private:
    ~WebSocketImpl();
    // Posts `step` with a reference of its own, when the owner is set.
    template <class Step>
    bool post(Step step);

    WebSocket* m_owner;
    std::mutex m_lock;
    std::atomic<int> m_refCount{1};
    std::shared_ptr<TavixWebSocketIOS> m_client;
};

}  // namespace tavix
