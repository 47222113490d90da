/*
 * Carries listener events from any thread to the main thread in batches. Each push appends under
 * m_mutex and posts a delivery step only when none is pending and the caller is not the network
 * thread, whose events wait for endPass. The posted step swaps the whole batch out, clears
 * m_posted so later events post anew, and hands each event to its task's listener or to Network. A
 * step dropped unrun empties the queue through Delivery's destructor, so that posting can start
 * again.
 */
#include "runtime/services/network/ListenerEventQueue.h"

#include <utility>

#include "runtime/core/TaskWorkerPool.h"
#include "runtime/services/network/HttpTask.h"
#include "runtime/services/network/Network.h"

namespace tavix {

void ListenerEventQueue::pushHeader(std::weak_ptr<HttpTask> task, std::string headersJson,
                                    std::int32_t status) {
    push(Event{Event::Kind::Header, std::move(task), std::move(headersJson), status, TaskResult::Done,
               nullptr});
}

void ListenerEventQueue::pushProgress(std::weak_ptr<HttpTask> task,
                                      std::shared_ptr<ProgressReport> progress) {
    push(Event{Event::Kind::Progress, std::move(task), {}, 0, TaskResult::Done, std::move(progress)});
}

void ListenerEventQueue::pushComplete(std::weak_ptr<HttpTask> task, TaskResult result) {
    push(Event{Event::Kind::Complete, std::move(task), {}, 0, result, nullptr});
}

// The posted step's hold on the queue; it knows whether the step ran.
struct ListenerEventQueue::Delivery {
    std::shared_ptr<ListenerEventQueue> queue;
    bool ran = false;

    // Runs when the last copy of the posted closure goes. Unrun, it drops the events and clears
    // m_posted; without that, every later push would find m_posted set and never post again.
    ~Delivery() {
        if (!ran) {
            queue->dropPending();
        }
    }
};

void ListenerEventQueue::push(Event event) {
    {
        std::lock_guard lock(m_mutex);
        m_events.push_back(std::move(event));
        // A step already posted will take this event as well; on the pass thread, endPass posts it
        // at the end of the pass instead.
        if (m_posted || std::this_thread::get_id() == m_passThread) {
            return;
        }
        m_posted = true;
    }
    post();
}

void ListenerEventQueue::endPass() {
    {
        std::lock_guard lock(m_mutex);
        m_passThread = std::this_thread::get_id();
        // std::exchange sets m_posted and yields its old value, so a step already posted takes
        // this pass's events. An empty queue leaves m_posted as it is.
        if (m_events.empty() || std::exchange(m_posted, true)) {
            return;
        }
    }
    post();
}

void ListenerEventQueue::post() {
    auto delivery = std::make_shared<Delivery>();
    // Through Delivery the closure holds the queue, so the queue lives until the step has run or
    // been dropped.
    delivery->queue = shared_from_this();
    TaskWorkerPool::postToMain([delivery] {
        delivery->ran = true;
        delivery->queue->deliver();
    });
}

void ListenerEventQueue::dropPending() {
    // Declared before the lock, the dropped events are destroyed only after the lock is released.
    std::vector<Event> dropped;
    std::lock_guard lock(m_mutex);
    dropped.swap(m_events);
    m_posted = false;
}

void ListenerEventQueue::deliver() {
    std::vector<Event> events;
    {
        std::lock_guard lock(m_mutex);
        events.swap(m_events);
        // Events that come during the delivery fill the spare vector's room instead of growing one.
        m_events.swap(m_spare);
        // Events from now on need a step of their own: this one has taken its share.
        m_posted = false;
    }
    for (Event& event : events) {
        deliver(event);
    }
    events.clear();
    std::lock_guard lock(m_mutex);
    // The delivered batch's buffer becomes the spare when it has more room than the current one.
    if (events.capacity() > m_spare.capacity()) {
        m_spare.swap(events);
    }
}

void ListenerEventQueue::deliver(Event& event) {
    if (event.kind == Event::Kind::Progress) {
        // Cleared first, even when the task is gone, so the transfer may queue its next report;
        // the numbers are read below at delivery, so they are the newest.
        event.progress->pending = false;
    }
    // A task dropped by cancelAll is gone, and so may be the network that owned it.
    std::shared_ptr<HttpTask> task = event.task.lock();
    if (!task) {
        return;
    }
    // After an abort only the Complete event goes on; finishTask turns it into onAbort.
    if (task->abortRequested && event.kind != Event::Kind::Complete) {
        return;
    }
    switch (event.kind) {
        case Event::Kind::Header:
            if (task->shared) {
                // Stored before the listener call, so that joiners caught up now or later get this
                // head.
                task->deliveredHead = HttpTask::Head{event.headersJson, event.status};
            }
            if (task->listener) {
                task->listener->onHeader(event.headersJson, event.status);
            }
            if (task->shared) {
                m_network.shareHead(*task);
            }
            break;
        case Event::Kind::Progress: {
            const std::int64_t loaded = event.progress->loaded;
            const std::int64_t total = event.progress->total;
            if (task->listener) {
                task->listener->onProgress(loaded, total);
            }
            if (task->shared) {
                m_network.shareProgress(*task, loaded, total);
            }
            break;
        }
        case Event::Kind::Complete:
            m_network.finishTask(event.result, task);
            break;
    }
}

}  // namespace tavix
