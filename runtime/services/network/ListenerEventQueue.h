#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "runtime/services/network/IUrlTaskCallback.h"

namespace tavix {

class HttpTask;
class Network;

// The newest progress of one transfer; at most one report of it waits for the main thread at a
// time, so a fast download does not flood it.
struct ProgressReport {
    std::atomic<std::int64_t> loaded{0};
    std::atomic<std::int64_t> total{0};
    std::atomic<bool> pending{false};
};

// The listener events of a Network's asynchronous requests on their way to the main thread. They
// queue in the order they happen, and one posted main-thread step delivers all that have queued by
// the time it runs: a burst of finishing transfers costs one post, not three per transfer. Events
// of the network thread wait for the end of its pass over the transfers (endPass), so that a main
// thread asleep until something is posted wakes once a pass, not once an event. An event reaches
// its listener only while its task still exists.
class ListenerEventQueue : public std::enable_shared_from_this<ListenerEventQueue> {
public:
    explicit ListenerEventQueue(Network& network) : m_network(network) {}

    // Any thread.
    void pushHeader(std::weak_ptr<HttpTask> task, std::string headersJson, std::int32_t status);
    void pushProgress(std::weak_ptr<HttpTask> task, std::shared_ptr<ProgressReport> progress);
    void pushComplete(std::weak_ptr<HttpTask> task, TaskResult result);
    // The network thread, after each pass over its transfers: posts what the pass queued. From the
    // first call on, this thread's events are posted here only.
    void endPass();

private:
    struct Event {
        enum class Kind { Header, Progress, Complete };
        Kind kind;
        std::weak_ptr<HttpTask> task;
        std::string headersJson;
        std::int32_t status = 0;
        TaskResult result = TaskResult::Done;
        std::shared_ptr<ProgressReport> progress;
    };

    struct Delivery;

    void push(Event event);
    void post();
    // Main thread.
    void deliver();
    // The posted step was dropped unrun (the main-thread queue went away): its events go with it,
    // and the next event posts again.
    void dropPending();
    void deliver(Event& event);

    Network& m_network;
    std::mutex m_mutex;
    std::vector<Event> m_events;
    // An emptied vector with room, to take m_events' place while a delivery runs.
    std::vector<Event> m_spare;
    // A delivery step is posted and has not yet taken the events.
    bool m_posted = false;
    // The thread whose events endPass posts.
    std::thread::id m_passThread;
};

}  // namespace tavix
