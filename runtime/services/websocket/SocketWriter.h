#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace tavix {

// The outgoing side of one WebSocket connection. On a plain socket whoever has bytes writes them
// into the socket at once, without a thread hop: the script's thread its messages (framed and
// masked here), the I/O thread the WebSocket layer's own bytes (handshake, pong, close). Bytes the
// socket cannot take yet wait, in order, and whatever comes after them joins them; the I/O thread
// writes them once the socket is writable. Under TLS only the I/O thread may write (it owns the TLS
// state): every byte waits for it, and it takes all that waits in one write, so the messages of a
// batch of events cost one record and one system call. Frames are never interleaved: each goes in
// whole, under the lock. All operations are thread-safe.
class SocketWriter {
public:
    using Function = std::function<void()>;
    // Runs a function on the I/O thread.
    using IoPoster = std::function<void(Function)>;

    explicit SocketWriter(IoPoster postToIo);
    SocketWriter(const SocketWriter&) = delete;
    SocketWriter& operator=(const SocketWriter&) = delete;

    // I/O thread. Called with the socket once connected; `waitWritable` is posted to the I/O thread
    // whenever bytes wait: it is to wait until the socket can take more, then call flushWaiting.
    void attach(int fd, Function waitWritable);
    // I/O thread. Called once the TLS connection is up, in place of attach: nothing is written
    // here. `writeWaiting` is posted to the I/O thread whenever bytes wait: it is to take them
    // (takeWaiting), write them, and call flushWaiting once they are written.
    void attachIoWrites(Function writeWaiting);
    // I/O thread, before the socket is closed: nothing more is written (waiting bytes are dropped).
    void detach();

    // I/O thread: the opening handshake is done; the script's messages go out from now on.
    void openMessages();
    // Any thread: from now on the script's messages are dropped (a close was asked for, or the
    // connection sent its close frame).
    void closeMessages();

    // A text or binary message of the script, framed and masked; false when it was dropped
    // (not open, or closed).
    bool sendMessage(bool text, const std::uint8_t* data, std::size_t size);
    // I/O thread: bytes of the WebSocket layer (a whole frame, or part of the handshake); false
    // when the socket is gone. A close frame closes the script's messages in the same step.
    bool writeLayerBytes(std::string_view bytes);

    // The script's thread: messages sent between hold and release go out together at release
    // (one write for a batch of events' answers), unless they grow past a limit first.
    void hold();
    void release();

    // I/O thread: the socket is writable (under TLS: what was taken is written).
    void flushWaiting();
    // I/O thread, from `writeWaiting`: puts the bytes to write into `bytes` (whose buffer the
    // writer takes for the next ones). They count as waiting until the flushWaiting after their write.
    void takeWaiting(std::string& bytes);
    // I/O thread: `done` runs on the I/O thread once nothing waits (soon when nothing does, or
    // when the socket is gone, also if it goes while bytes wait).
    void whenDrained(Function done);

    // Tests: bytes waiting for the socket.
    std::size_t waitingBytes();

private:
    enum class Flush { Done, MustWait, Failed };

    // Under the lock: appends, and writes now unless something earlier waits or the script holds.
    void pushLocked(std::string_view bytes, std::vector<Function>& toPost);
    Flush flushLocked();
    // Under the lock, after a flush: what to post to the I/O thread.
    void afterFlushLocked(Flush result, std::vector<Function>& toPost);
    void post(std::vector<Function>& toPost);
    std::uint32_t maskKeyLocked();

    IoPoster m_postToIo;
    std::mutex m_mutex;
    bool m_attached = false;
    // -1 under TLS: the I/O thread writes.
    int m_fd = -1;
    Function m_waitWritable;
    std::string m_waiting;
    std::size_t m_waitingStart = 0;
    // The I/O thread waits for the socket (or writes what it took): everything written meanwhile
    // joins the waiting bytes.
    bool m_socketFull = false;
    bool m_holding = false;
    bool m_messagesOpen = false;
    bool m_messagesClosed = false;
    std::vector<Function> m_drained;
    // Masking keys come from the system's random source, a block at a time.
    std::uint8_t m_keys[256];
    std::size_t m_keysUsed = sizeof(m_keys);
};

// Appends a client frame (FIN set, masked with `maskKey`) holding `size` bytes of `data`.
void appendClientFrame(std::string& out, bool text, const std::uint8_t* data, std::size_t size,
                       std::uint32_t maskKey);

}  // namespace tavix
