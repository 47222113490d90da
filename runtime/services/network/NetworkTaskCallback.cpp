/*
 * Takes a task's reports from the transfer. Asynchronous tasks have them queued as main-thread
 * events, and synchronous tasks have their head stored on the task before the waiter is woken.
 */
#include "runtime/services/network/NetworkTaskCallback.h"

#include "runtime/services/network/HttpTask.h"
#include "runtime/services/network/Network.h"

namespace tavix {

void NetworkTaskCallback::onHeader(std::string headersJson, std::int32_t status) {
    if (!m_async) {
        // The caller waits for the completion, which orders this write before its read.
        if (auto task = m_task.lock()) {
            task->heldHead = HttpTask::Head{std::move(headersJson), status};
        }
        return;
    }
    m_events->pushHeader(m_task, std::move(headersJson), status);
}

void NetworkTaskCallback::saveHeaders(const std::string& filePath, const HttpResponseHeader& headers,
                                      std::int32_t status) {
    // An empty path means there is no local file to store headers beside.
    if (!filePath.empty()) {
        m_network.cache().saveHeaders(filePath, headers, status);
    }
}

bool NetworkTaskCallback::keepsCachedCopy(const std::string& filePath, std::int32_t status) {
    return m_network.cache().keepsCachedCopy(filePath, status);
}

void NetworkTaskCallback::onProgress(std::int64_t loaded, std::int64_t total) {
    if (!m_async) {
        return;
    }
    m_progress->loaded = loaded;
    m_progress->total = total;
    // While an event is still pending, the new numbers only overwrite the shared report and no
    // second event is pushed.
    if (m_progress->pending.exchange(true)) {
        return;
    }
    m_events->pushProgress(m_task, m_progress);
}

void NetworkTaskCallback::onComplete(TaskResult result, HttpTask* task) {
    if (!m_async) {
        // No event is queued. The waiting caller reads the task's result itself.
        m_network.wakeSyncWaiter(task);
        return;
    }
    m_events->pushComplete(m_task, result);
}

}  // namespace tavix
