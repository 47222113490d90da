/*
 * Frames and masks the script's messages, and keeps them with the layer's bytes in one buffer
 * guarded by one mutex. Whenever nothing earlier waits and no hold is on, it tries an immediate
 * non-blocking send. Every public call collects the functions meant for the I/O thread
 * (waitWritable, drained waiters) while locked and posts them after unlocking. flushLocked reports
 * Done, MustWait or Failed. afterFlushLocked turns that result into state: MustWait sets
 * m_socketFull, which stops direct sends until flushWaiting clears it. Under TLS m_fd is -1, so
 * every flush with bytes reports MustWait and the posted function takes them.
 */
#include "runtime/services/websocket/SocketWriter.h"

#include <sys/random.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <utility>

namespace tavix {

namespace {

// Messages the script sends while holding go out together, unless they grow past this first.
constexpr std::size_t kHoldLimitBytes = 64 * 1024;

// Loops because getrandom may fill only part of the buffer or be interrupted; a return of 0 simply
// tries again.
void fillRandom(std::uint8_t* bytes, std::size_t size) {
    std::size_t filled = 0;
    while (filled < size) {
        const ssize_t n = ::getrandom(bytes + filled, size - filled, 0);
        if (n > 0) {
            filled += static_cast<std::size_t>(n);
        } else if (n < 0 && errno != EINTR) {
            break;
        }
    }
    // Any other getrandom error leaves a tail, which is filled byte by byte from
    // std::random_device.
    if (filled < size) {
        std::random_device device;
        for (; filled < size; ++filled) {
            bytes[filled] = static_cast<std::uint8_t>(device());
        }
    }
}

}  // namespace

// The header is at most 2 + 8 (64-bit length) + 4 (mask) = 14 bytes. For example, size 200 gives
// 0x81/0x82, 0xFE, 0x00, 0xC8 and then the key: 8 bytes before the payload.
void appendClientFrame(std::string& out, bool text, const std::uint8_t* data, std::size_t size,
                       std::uint32_t maskKey) {
    std::uint8_t header[14];
    std::size_t length = 0;
    // FIN bit plus opcode 1 for text or 2 for binary; the 0x80 in the next byte is the mask bit
    // every client frame must carry.
    header[length++] = static_cast<std::uint8_t>(0x80 | (text ? 0x1 : 0x2));
    if (size < 126) {
        header[length++] = static_cast<std::uint8_t>(0x80 | size);
    } else if (size <= 0xFFFF) {
        header[length++] = 0x80 | 126;
        header[length++] = static_cast<std::uint8_t>(size >> 8);
        header[length++] = static_cast<std::uint8_t>(size);
    } else {
        header[length++] = 0x80 | 127;
        // 127 is followed by the length as 8 bytes, most significant first.
        for (int shift = 56; shift >= 0; shift -= 8) {
            header[length++] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(size) >> shift);
        }
    }
    std::uint8_t mask[4];
    // The key's bytes in host memory order serve both as the header's mask and for the XOR below,
    // so the peer unmasks with the same bytes whatever the byte order.
    std::memcpy(mask, &maskKey, 4);
    std::memcpy(header + length, mask, 4);
    length += 4;
    out.append(reinterpret_cast<const char*>(header), length);
    const std::size_t start = out.size();
    out.resize(start + size);
    auto* payload = reinterpret_cast<std::uint8_t*>(out.data() + start);
    // Byte i is XORed with mask byte i mod 4.
    for (std::size_t i = 0; i < size; ++i) {
        payload[i] = data[i] ^ mask[i & 3];
    }
}

SocketWriter::SocketWriter(IoPoster postToIo) : m_postToIo(std::move(postToIo)) {}

void SocketWriter::attach(int fd, Function waitWritable) {
    std::lock_guard lock(m_mutex);
    m_attached = true;
    m_fd = fd;
    m_waitWritable = std::move(waitWritable);
}

void SocketWriter::attachIoWrites(Function writeWaiting) {
    attach(-1, std::move(writeWaiting));
}

// m_messagesClosed stays set, and attach does not clear it, so the script's messages are refused
// from here on. The old waitWritable is moved out and destroyed at the end of this method, after
// the lock is gone.
void SocketWriter::detach() {
    std::vector<Function> toPost;
    Function waitWritable;
    {
        std::lock_guard lock(m_mutex);
        m_attached = false;
        m_fd = -1;
        m_messagesClosed = true;
        m_waiting.clear();
        m_waitingStart = 0;
        toPost.swap(m_drained);
        waitWritable = std::move(m_waitWritable);
    }
    // Those waiting for the bytes go on (and find the socket gone); what the functions hold is
    // let go outside the lock.
    post(toPost);
}

void SocketWriter::openMessages() {
    std::lock_guard lock(m_mutex);
    m_messagesOpen = true;
}

void SocketWriter::closeMessages() {
    std::lock_guard lock(m_mutex);
    m_messagesClosed = true;
}

// Each frame takes a fresh mask key.
bool SocketWriter::sendMessage(bool text, const std::uint8_t* data, std::size_t size) {
    std::vector<Function> toPost;
    {
        std::lock_guard lock(m_mutex);
        if (!m_attached || !m_messagesOpen || m_messagesClosed) {
            return false;
        }
        appendClientFrame(m_waiting, text, data, size, maskKeyLocked());
        // While holding, frames pile up until the unsent part reaches 64 KiB. For example, with 60
        // KiB waiting, a 5 KiB message triggers the send. A full socket always defers to
        // flushWaiting.
        if (!m_socketFull && (!m_holding || m_waiting.size() - m_waitingStart >= kHoldLimitBytes)) {
            afterFlushLocked(flushLocked(), toPost);
        }
    }
    post(toPost);
    return true;
}

bool SocketWriter::writeLayerBytes(std::string_view bytes) {
    std::vector<Function> toPost;
    {
        std::lock_guard lock(m_mutex);
        if (!m_attached) {
            return false;
        }
        // After the handshake the layer writes control frames only; once its close frame is in,
        // no message may follow it.
        if (m_messagesOpen && !bytes.empty() && (static_cast<std::uint8_t>(bytes[0]) & 0x0F) == 0x8) {
            m_messagesClosed = true;
        }
        m_waiting.append(bytes);
        // A hold delays the layer's frames too, keeping them in order behind held messages.
        if (!m_socketFull && !m_holding) {
            afterFlushLocked(flushLocked(), toPost);
        }
    }
    post(toPost);
    return true;
}

void SocketWriter::hold() {
    std::lock_guard lock(m_mutex);
    m_holding = true;
}

void SocketWriter::release() {
    std::vector<Function> toPost;
    {
        std::lock_guard lock(m_mutex);
        m_holding = false;
        // When the socket is full, flushWaiting sends the held bytes instead.
        if (m_attached && !m_socketFull && m_waitingStart < m_waiting.size()) {
            afterFlushLocked(flushLocked(), toPost);
        }
    }
    post(toPost);
}

void SocketWriter::flushWaiting() {
    std::vector<Function> toPost;
    {
        std::lock_guard lock(m_mutex);
        // Cleared before flushing; if the socket again cannot take everything, afterFlushLocked
        // sets it again and posts another wait.
        m_socketFull = false;
        if (!m_attached) {
            return;
        }
        afterFlushLocked(flushLocked(), toPost);
    }
    post(toPost);
}

void SocketWriter::whenDrained(Function done) {
    std::vector<Function> toPost;
    {
        std::lock_guard lock(m_mutex);
        // Bytes taken for a TLS write are out only once it is done.
        if (m_attached && (m_socketFull || m_waitingStart < m_waiting.size())) {
            m_drained.push_back(std::move(done));
        } else {
            toPost.push_back(std::move(done));
        }
    }
    post(toPost);
}

void SocketWriter::takeWaiting(std::string& bytes) {
    bytes.clear();
    std::lock_guard lock(m_mutex);
    // The swap hands the caller's emptied buffer to the writer for reuse; the erase drops the
    // prefix already sent.
    bytes.swap(m_waiting);
    bytes.erase(0, m_waitingStart);
    m_waitingStart = 0;
}

std::size_t SocketWriter::waitingBytes() {
    std::lock_guard lock(m_mutex);
    return m_waiting.size() - m_waitingStart;
}

SocketWriter::Flush SocketWriter::flushLocked() {
    if (m_fd < 0) {
        return m_waitingStart < m_waiting.size() ? Flush::MustWait : Flush::Done;
    }
    while (m_waitingStart < m_waiting.size()) {
        // MSG_DONTWAIT keeps the script's thread from blocking; MSG_NOSIGNAL turns a closed peer
        // into an error instead of SIGPIPE.
        const ssize_t n = ::send(m_fd, m_waiting.data() + m_waitingStart, m_waiting.size() - m_waitingStart,
                                 MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0) {
            // For example, 100 bytes waiting and a send of 60 leave m_waitingStart at 60; on
            // EAGAIN the buffer shrinks to the remaining 40.
            m_waitingStart += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // Keep only what is still to go, so the buffer does not grow while the socket is slow.
            m_waiting.erase(0, m_waitingStart);
            m_waitingStart = 0;
            return Flush::MustWait;
        } else {
            // Any other error, or a return of 0.
            return Flush::Failed;
        }
    }
    m_waiting.clear();
    m_waitingStart = 0;
    return Flush::Done;
}

void SocketWriter::afterFlushLocked(Flush result, std::vector<Function>& toPost) {
    switch (result) {
        case Flush::MustWait:
            m_socketFull = true;
            if (m_waitWritable) {
                // A copy is posted, since the same function is posted on every later wait.
                toPost.push_back(m_waitWritable);
            }
            return;
        case Flush::Failed:
            // The connection ends through its pending read; nothing more goes out.
            m_messagesClosed = true;
            m_waiting.clear();
            m_waitingStart = 0;
            // A failed connection also releases the drained waiters, which then find the socket
            // gone.
            [[fallthrough]];
        case Flush::Done:
            for (Function& done : m_drained) {
                toPost.push_back(std::move(done));
            }
            m_drained.clear();
            return;
    }
}

// Every caller runs this after its lock is released.
void SocketWriter::post(std::vector<Function>& toPost) {
    for (Function& function : toPost) {
        m_postToIo(std::move(function));
    }
}

std::uint32_t SocketWriter::maskKeyLocked() {
    // 256 bytes give 64 keys per refill; m_keysUsed starts at 256, so the first call fills the
    // block.
    if (m_keysUsed + 4 > sizeof(m_keys)) {
        fillRandom(m_keys, sizeof(m_keys));
        m_keysUsed = 0;
    }
    std::uint32_t key = 0;
    std::memcpy(&key, m_keys + m_keysUsed, 4);
    m_keysUsed += 4;
    return key;
}

}  // namespace tavix
