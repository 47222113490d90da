/*
 * Owns Network's tasks, keyed by raw pointer, and runs their transfers on the one HttpSession made
 * by start. Tasks are adopted, then startTask gives each a transfer handle and records it as
 * started; pauseAll and resumeAll act only on started tasks. The started and paused sets hold raw
 * pointers, so removeTask clears a task from both before the map releases it.
 */
#include "runtime/services/network/TransferQueue.h"

#include "runtime/services/network/HttpRequest_oc_impl.h"
#include "runtime/services/network/HttpTask.h"

namespace tavix {

TransferQueue::~TransferQueue() {
    // Tasks first: their transfers must be cleaned while the session still runs.
    m_tasks.clear();
    m_session.reset();
}

void TransferQueue::start(const std::string& caFile, std::function<void()> passEnd) {
    m_running = true;
    // A later start keeps the existing session, ignoring caFile and passEnd, and only sets the
    // queue running again.
    if (!m_session) {
        m_session = std::make_unique<oskit::net::HttpSession>("TavixNetwork", oskit::net::CookieStore::shared(),
                                                              caFile, std::move(passEnd));
    }
}

void TransferQueue::adopt(std::shared_ptr<HttpTask> task) {
    HttpTask* key = task.get();
    m_tasks.emplace(key, std::move(task));
}

bool TransferQueue::startTask(HttpTask& task) {
    if (!m_running) {
        return false;
    }
    auto transfer = std::make_shared<HttpRequest_oc_impl>(*m_session);
    m_started.insert(&task);
    task.prepareStart(std::make_unique<TransferHandle>(transfer));
    transfer->download(&task);
    return true;
}

void TransferQueue::removeTask(HttpTask& task) {
    m_started.erase(&task);
    m_paused.erase(&task);
    // The last owner may be a caller that is still finishing the task.
    m_tasks.erase(&task);
}

std::shared_ptr<HttpTask> TransferQueue::find(HttpTask* task) const {
    auto found = m_tasks.find(task);
    return found == m_tasks.end() ? nullptr : found->second;
}

void TransferQueue::pauseAll() {
    for (HttpTask* task : m_started) {
        if (task->transfer) {
            (*task->transfer)->pause();
            m_paused.insert(task);
        }
    }
}

void TransferQueue::resumeAll() {
    // Swapped out first, so m_paused ends empty whatever resume does. Tasks removed since pausing
    // fail the m_tasks check and are skipped.
    std::set<HttpTask*> paused;
    paused.swap(m_paused);
    for (HttpTask* task : paused) {
        if (m_tasks.count(task) && task->transfer) {
            (*task->transfer)->resume();
        }
    }
}

void TransferQueue::cancelAll() {
    m_running = false;
    std::map<HttpTask*, std::shared_ptr<HttpTask>> tasks;
    // The map is moved out first, so the queue is already empty and stopped while transfers are
    // cancelled. Any removeTask made during a cancel then finds nothing to erase.
    tasks.swap(m_tasks);
    m_started.clear();
    m_paused.clear();
    for (auto& [key, task] : tasks) {
        if (task->transfer) {
            (*task->transfer)->cancel();
        }
    }
    // Dropping the tasks deletes their listeners without an event.
    tasks.clear();
}

}  // namespace tavix
