/*
 * Writes storage batches to the back end on its own thread and lets callers wait for them. submit
 * merges a batch into m_waiting and wakes the thread. run takes all of m_waiting, writes it with
 * the mutex released, and on failure puts it back before newer batches and sets a retry time.
 * flush marks the work urgent and waits on m_written; close flushes, sets m_stopping, releases the
 * back end's lock waits and joins the thread. All these fields are shared between the threads
 * under m_mutex.
 */
#include "runtime/services/storage/StorageWriter.h"

#include "runtime/core/Log.h"

#include <algorithm>

namespace tavix {

StorageWriter::StorageWriter(std::unique_ptr<StorageBackend> backend)
    : m_backend(std::move(backend)), m_thread([this] { run(); }) {}

StorageWriter::~StorageWriter() {
    // A zero timeout makes flush return at once; close then stops the thread and drops what is
    // left.
    close(std::chrono::milliseconds(0));
}

void StorageWriter::submit(StorageBatch batch) {
    if (batch.empty()) {
        return;
    }
    std::lock_guard lock(m_mutex);
    m_waiting.append(std::move(batch));
    m_wake.notify_one();
}

bool StorageWriter::busy() const {
    std::lock_guard lock(m_mutex);
    return !allWritten();
}

bool StorageWriter::flush(std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_mutex);
    if (allWritten()) {
        return true;
    }
    if (m_stopping) {
        return false;
    }
    // A write under way that holds everything handed over is this call's; else the next one is,
    // begun at once.
    const bool writingAll = m_writing && m_waiting.empty();
    // Writes are numbered by m_writes. Example: with write 4 under way and more waiting, the
    // flush's own write is 5, so the failure of write 4 does not end its wait.
    const std::uint64_t firstOwnWrite = writingAll ? m_writes : m_writes + 1;
    if (!writingAll) {
        m_urgent = true;
        m_wake.notify_one();
    }
    m_written.wait_for(lock, timeout, [&] { return allWritten() || m_lastFailedWrite >= firstOwnWrite; });
    return allWritten();
}

bool StorageWriter::close(std::chrono::milliseconds timeout) {
    // After a first close the thread is joined and no longer joinable, so a later close only
    // reports what remains.
    if (!m_thread.joinable()) {
        return !busy();
    }
    flush(timeout);
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_wake.notify_one();
    }
    m_backend->stopWaiting();
    // The write under way, if any, ends soon: its waits for a lock give up now.
    m_thread.join();
    std::lock_guard lock(m_mutex);
    if (!m_waiting.empty()) {
        logMessage(LogError, "StorageWriter: closing with %zu changed items not written%s",
                   m_waiting.items.size(), m_waiting.cleared ? " and a clear" : "");
        m_waiting = {};
        return false;
    }
    return true;
}

void StorageWriter::run() {
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        if (m_waiting.empty()) {
            m_wake.wait(lock);
            continue;
        }
        // A flush sets m_urgent, which skips the pause before a retry.
        if (!m_urgent && m_retryAt && std::chrono::steady_clock::now() < *m_retryAt) {
            m_wake.wait_until(lock, *m_retryAt);
            continue;
        }
        StorageBatch batch = std::move(m_waiting);
        m_waiting = {};
        m_writing = true;
        m_urgent = false;
        const std::uint64_t write = ++m_writes;
        // The disk is written with the mutex released, so submit, busy and flush do not block on
        // it.
        lock.unlock();
        const bool written = m_backend->writeBatch(batch);
        lock.lock();
        m_writing = false;
        if (written) {
            m_failuresInARow = 0;
            m_retryAt.reset();
        } else {
            // What was handed over meanwhile comes after the failed batch.
            batch.append(std::move(m_waiting));
            m_waiting = std::move(batch);
            m_lastFailedWrite = write;
            m_failuresInARow = std::min(m_failuresInARow + 1, 30);
            const auto delay = std::min<std::chrono::milliseconds>(
                kFirstRetryDelay * (std::int64_t{1} << std::min(m_failuresInARow - 1, 16)), kLastRetryDelay);
            m_retryAt = std::chrono::steady_clock::now() + delay;
            logMessage(LogError, "StorageWriter: write failed (%d in a row), %zu changed items wait %lld ms",
                       m_failuresInARow, m_waiting.items.size(), static_cast<long long>(delay.count()));
        }
        // Wakes every flush waiting, after success and after failure alike, so each rechecks its
        // own predicate.
        m_written.notify_all();
    }
}

}  // namespace tavix
