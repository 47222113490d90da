#include "runtime/services/network/NetworkTaskCallback.h"

#include "runtime/core/AsyncTaskSystem.h"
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
    AsyncTaskSystem::postToMain([weak = m_task, json = std::move(headersJson), status] {
        if (auto task = weak.lock(); task && task->listener) {
            task->listener->onHeader(json, status);
        }
    });
}

void NetworkTaskCallback::saveHeaders(const std::string& filePath, const HttpResponseHeader& headers,
                                      std::int32_t status) {
    if (!filePath.empty()) {
        m_network.cache().saveHeaders(filePath, headers, status);
    }
}

bool NetworkTaskCallback::finishDownload(const std::string& tempPath, const std::string& filePath,
                                         std::int32_t status) {
    return m_network.cache().finishDownload(tempPath, filePath, status);
}

void NetworkTaskCallback::onProgress(std::int64_t loaded, std::int64_t total) {
    if (!m_async) {
        return;
    }
    m_progress->loaded = loaded;
    m_progress->total = total;
    if (m_progress->pending.exchange(true)) {
        return;
    }
    AsyncTaskSystem::postToMain([weak = m_task, progress = m_progress] {
        progress->pending = false;
        if (auto task = weak.lock(); task && task->listener) {
            task->listener->onProgress(progress->loaded, progress->total);
        }
    });
}

void NetworkTaskCallback::onComplete(TaskResult result, HttpTask* task) {
    if (!m_async) {
        m_network.wakeSyncWaiter(task);
        return;
    }
    Network* network = &m_network;
    AsyncTaskSystem::postToMain([network, weak = m_task, result] {
        // A task dropped by cancelAll is gone, and so may be the network that owned it.
        if (auto task = weak.lock()) {
            network->finishTask(result, task);
        }
    });
}

}  // namespace tavix
