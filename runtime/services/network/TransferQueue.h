#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "oskit/net/HttpSession.h"

namespace tavix {

class HttpTask;

// Network's tasks and the session their transfers run on. A stopped queue starts nothing.
class TransferQueue {
public:
    TransferQueue() = default;
    ~TransferQueue();
    TransferQueue(const TransferQueue&) = delete;
    TransferQueue& operator=(const TransferQueue&) = delete;

    bool running() const { return m_running; }
    // running := true with a new session, which trusts the PEM certificates in `caFile` instead of
    // the system's CA store when it is not empty, and calls `passEnd` after each pass over its
    // transfers (see HttpSession).
    void start(const std::string& caFile = {}, std::function<void()> passEnd = {});
    // Takes ownership of a task until removeTask or cancelAll.
    void adopt(std::shared_ptr<HttpTask> task);
    // Starts the transfer; false when the queue is stopped. A temporary file that cannot be made
    // completes the task as Failed.
    bool startTask(HttpTask& task);
    void removeTask(HttpTask& task);
    std::shared_ptr<HttpTask> find(HttpTask* task) const;

    void pauseAll();
    void resumeAll();
    // Stops the queue and drops every task without an event.
    void cancelAll();

private:
    bool m_running = false;
    std::map<HttpTask*, std::shared_ptr<HttpTask>> m_tasks;
    std::set<HttpTask*> m_started;
    std::set<HttpTask*> m_paused;
    std::unique_ptr<oskit::net::HttpSession> m_session;
};

}  // namespace tavix
