#pragma once

#include "runtime/services/storage/StorageBackend.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace tavix {

// Writes localStorage's batches to its back end on a thread of its own, so that the main thread
// waits for the disk only where it asks to (flush, close), and then no longer than it says. A
// batch is written as soon as it is handed over; batches handed over meanwhile are written as one.
// A write that fails (the file locked by another program past the back end's busy time-out, the
// disk full) keeps its batch, joined by later ones, and is tried again after a pause that doubles
// with each failure in a row, from kFirstRetryDelay up to kLastRetryDelay; a flush tries at once.
class StorageWriter {
public:
    static constexpr std::chrono::milliseconds kFirstRetryDelay{1000};
    static constexpr std::chrono::milliseconds kLastRetryDelay{64000};

    explicit StorageWriter(std::unique_ptr<StorageBackend> backend);
    // close(0): what is not written yet is given up.
    ~StorageWriter();
    StorageWriter(const StorageWriter&) = delete;
    StorageWriter& operator=(const StorageWriter&) = delete;

    // The back end, for its calls that are safe from any thread.
    const StorageBackend& backend() const { return *m_backend; }

    void submit(StorageBatch batch);
    // Writes what was handed over at once and waits for it: true when all of it is on the disk;
    // false when a write begun for this call failed or `timeout` passed first.
    bool flush(std::chrono::milliseconds timeout);
    // flush, then ends the thread: a wait for another program's lock gives up, and what is still
    // not written is dropped (and logged). True when nothing was dropped. Later calls do nothing.
    bool close(std::chrono::milliseconds timeout);
    // Whether something handed over is not on the disk yet.
    bool busy() const;

private:
    void run();
    bool allWritten() const { return m_waiting.empty() && !m_writing; }

    std::unique_ptr<StorageBackend> m_backend;
    mutable std::mutex m_mutex;
    // To the thread: a batch, a flush or the close. To waiters: a write ended.
    std::condition_variable m_wake;
    std::condition_variable m_written;
    StorageBatch m_waiting;
    bool m_writing = false;
    bool m_urgent = false;
    bool m_stopping = false;
    // Writes begun, and the number of the last that failed.
    std::uint64_t m_writes = 0;
    std::uint64_t m_lastFailedWrite = 0;
    int m_failuresInARow = 0;
    std::optional<std::chrono::steady_clock::time_point> m_retryAt;
    // Last: it starts once the members it uses are made.
    std::thread m_thread;
};

}  // namespace tavix
