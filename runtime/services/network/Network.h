#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "runtime/services/network/IUrlTaskCallback.h"
#include "runtime/services/network/ListenerEventQueue.h"
#include "runtime/services/network/RequestCache.h"
#include "runtime/services/network/RequestInfo.h"
#include "runtime/services/network/SharedDownload.h"
#include "runtime/services/network/TransferQueue.h"
#include "runtime/services/network/UrlRequestListener.h"

namespace tavix {

class HttpTask;
class NativeContext;

// The native context's single entry for HTTP. A GET into a file asks the cache first; otherwise
// a transfer runs on the network thread, redirects are followed here, and the outcome reaches the
// listener as exactly one final event on the main thread, after which the listener is deleted.
// No request waits without end: each has an idle time-out (its own, else the option
// "defaultTimeout", 60 s; 0 turns it off) and a connect time-out ("connectTimeout", 30 s), and a
// synchronous request, which holds the main thread, ends after "syncRequestTimeout" (30 s) in all.
// A body kept in memory may have at most "maxBodyInMemory" bytes (256 MiB) once decoded. All in
// milliseconds or bytes; past any of them the request fails. Every call is made on the main thread.
class Network {
public:
    // Without a cache, nothing is found locally and files of type 0 go under the caches directory.
    explicit Network(NativeContext* context, std::unique_ptr<RequestCache> cache = nullptr);
    // Running transfers end without events; their listeners are deleted.
    ~Network();
    Network(const Network&) = delete;
    Network& operator=(const Network&) = delete;

    // Sets the preload path from the options and starts the queue; TLS peers are checked against
    // the option "caFile" (a PEM file) when it is set, else against the system's CA store.
    void init();
    // The task id, or -1 when the request was answered from local data or cannot start. A GET into
    // the cache identical to one still downloading waits for that download instead of starting
    // another, and hears its response head, progress and final event.
    std::int32_t request(RequestInfo info, std::unique_ptr<UrlRequestListener> listener);
    // The same, finished (listener called and deleted) before it returns; always -1. Its listener
    // hears the response head just before the final event, and no progress.
    std::int32_t requestSync(RequestInfo info, std::unique_ptr<UrlRequestListener> listener);
    // Unknown, finished and free ids are ignored.
    void abort(std::int32_t id);
    void pause();
    void resume();
    // Stops the queue and drops every task without an event; their listeners are deleted.
    void cancelAll();

    RequestCache& cache() { return *m_cache; }
    std::uint32_t defaultTimeout() const { return m_defaultTimeout; }
    std::uint32_t syncRequestTimeout() const { return m_syncTimeout; }
    std::uint64_t maxMemoryBody() const { return m_maxMemoryBody; }

    // Main thread: acts on a transfer's outcome.
    void finishTask(TaskResult result, const std::shared_ptr<HttpTask>& task);
    // Main thread: the response head and progress of the first request of a shared download,
    // passed on to the requests waiting for it.
    void shareHead(const HttpTask& first);
    void shareProgress(const HttpTask& first, std::int64_t loaded, std::int64_t total);
    // Network thread: the transfer of a synchronous request is complete.
    void wakeSyncWaiter(HttpTask* task);

private:
    std::shared_ptr<HttpTask> makeTask(RequestInfo info, std::unique_ptr<UrlRequestListener> listener,
                                       bool async);
    // The cache step; true when a local copy answers the request.
    bool answerFromCache(HttpTask& task, CacheLookup& found);
    void appendValidators(HttpTask& task);
    void restartAfterRedirect(const std::shared_ptr<HttpTask>& task);
    bool startTask(HttpTask& task);
    // An asynchronous GET into the cache identical to a running one (same sharedDownloadKey) waits
    // for that download; true when the task joined one.
    bool joinRunningDownload(const std::string& key, const std::shared_ptr<HttpTask>& task);
    void openSharedDownload(const std::string& key, const std::shared_ptr<HttpTask>& task);
    // Takes a download out of the running ones, so that later requests start their own.
    void closeSharedDownload(const SharedDownload& download);
    // Network::abort for a request of a shared download; false when its transfer is to stop.
    bool leaveSharedDownload(HttpTask& task);
    void finishJoiners(TaskResult result, const HttpTask& first, SharedDownload& download);
    // The joiners of `first`'s download that still wait with a listener (a copy: a listener may
    // abort another joiner while the caller goes through them).
    std::vector<std::shared_ptr<HttpTask>> waitingJoiners(const HttpTask& first);
    // Gives a joiner the head it has not heard yet; false when it no longer waits.
    bool catchUpHead(HttpTask& joiner, const HttpTask& first);
    // A synchronous request's attempt gets the time left before its deadline; false when none is.
    bool setSyncTimeLeft(HttpTask& task);
    void boardLog(const char* format, ...) __attribute__((format(printf, 2, 3)));

    NativeContext* m_context;
    // Declared before the queue: transfers may save headers until the queue is gone.
    std::unique_ptr<RequestCache> m_cache;
    std::mutex m_lock;
    std::condition_variable m_doneCondition;
    std::uint32_t m_defaultTimeout = 0;
    std::uint32_t m_connectTimeout = 0;
    std::uint32_t m_syncTimeout = 0;
    std::uint64_t m_maxMemoryBody = 0;
    std::string m_caFile;
    // Shared with the callbacks and the posted delivery steps, which may outlive the network.
    std::shared_ptr<ListenerEventQueue> m_events = std::make_shared<ListenerEventQueue>(*this);
    TransferQueue m_queue;
    // The running downloads later identical requests may join, by sharedDownloadKey.
    std::map<std::string, std::shared_ptr<SharedDownload>> m_downloads;
};

}  // namespace tavix
