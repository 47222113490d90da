#pragma once

#include <memory>

#include "runtime/services/network/IUrlTaskCallback.h"
#include "runtime/services/network/ListenerEventQueue.h"

namespace tavix {

class Network;

// Network's side of a task's reports. Asynchronous requests get their events queued for the main
// thread (Network's ListenerEventQueue), where they reach the listener only while the task still
// exists; for a synchronous request the head is kept on the task and the completion wakes the
// waiting caller.
class NetworkTaskCallback : public IUrlTaskCallback {
public:
    NetworkTaskCallback(Network& network, std::shared_ptr<ListenerEventQueue> events, bool async)
        : m_network(network), m_events(std::move(events)), m_async(async) {}

    void setTask(std::weak_ptr<HttpTask> task) { m_task = std::move(task); }

    void onHeader(std::string headersJson, std::int32_t status) override;
    void saveHeaders(const std::string& filePath, const HttpResponseHeader& headers,
                     std::int32_t status) override;
    bool keepsCachedCopy(const std::string& filePath, std::int32_t status) override;
    void onProgress(std::int64_t loaded, std::int64_t total) override;
    void onComplete(TaskResult result, HttpTask* task) override;

private:
    Network& m_network;
    std::shared_ptr<ListenerEventQueue> m_events;
    std::shared_ptr<ProgressReport> m_progress = std::make_shared<ProgressReport>();
    bool m_async;
    std::weak_ptr<HttpTask> m_task;
};

}  // namespace tavix
