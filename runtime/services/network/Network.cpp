/*
 * Runs the runtime's HTTP requests: each becomes an HttpTask held by m_queue and is answered from
 * the request cache, joined to a running identical download, or started as a transfer. Every
 * ending goes through finishTask, which restarts redirects, gives the one final event, removes the
 * task and then finishes the requests that shared its download. A synchronous request blocks its
 * caller on m_doneCondition until each attempt ends or its deadline passes. Shared downloads are
 * keyed in m_downloads; a leader that leaves keeps its transfer running for its joiners.
 */
#include "runtime/services/network/Network.h"

#include <algorithm>
#include <cstdarg>
#include <optional>

#include "oskit/foundation/UrlForLog.h"
#include "runtime/core/AsyncTaskSystem.h"
#include "runtime/core/FormatBuffer.h"
#include "runtime/core/Log.h"
#include "runtime/core/NativeContext.h"
#include "runtime/core/NativeOptions.h"
#include "runtime/services/network/DownloadResultJson.h"
#include "runtime/services/network/HttpRequest_oc_impl.h"
#include "runtime/services/network/HttpTask.h"
#include "runtime/services/network/NetworkTaskCallback.h"
#include "runtime/services/network/NoRequestCache.h"

namespace tavix {

namespace {

constexpr int kDefaultIdleTimeoutMs = 60000;
constexpr int kDefaultConnectTimeoutMs = 30000;
constexpr int kDefaultSyncTimeoutMs = 30000;
// 256 << 20 is 268435456 bytes, 256 MiB.
constexpr std::uint64_t kDefaultMaxMemoryBody = std::uint64_t{256} << 20;

// A zero or negative option gives 0: a -5 yields 0 instead of a wrapped unsigned value.
std::uint32_t millisecondsOption(const char* key, int defaultValue) {
    const int value = getIntOption(key, defaultValue);
    return value > 0 ? static_cast<std::uint32_t>(value) : 0;
}

}  // namespace

Network::Network(NativeContext* context, std::unique_ptr<RequestCache> cache)
    : m_context(context), m_cache(cache ? std::move(cache) : std::make_unique<NoRequestCache>()) {
    m_defaultTimeout = millisecondsOption("defaultTimeout", kDefaultIdleTimeoutMs);
    m_connectTimeout = millisecondsOption("connectTimeout", kDefaultConnectTimeoutMs);
    m_syncTimeout = millisecondsOption("syncRequestTimeout", kDefaultSyncTimeoutMs);
    const int maxBody = getIntOption("maxBodyInMemory", 0);
    // A missing, zero or negative option takes the 256 MiB default.
    m_maxMemoryBody = maxBody > 0 ? static_cast<std::uint64_t>(maxBody) : kDefaultMaxMemoryBody;
    logMessage(LogDebug, "Network defaultTimeout: %u", m_defaultTimeout);
    m_caFile = getOptionString("caFile", "");
}

Network::~Network() = default;

void Network::init() {
    std::string preload = getOptionString("preloadPath", "");
    m_cache->setPreloadPath(preload.empty() ? nullptr : preload.c_str());
    // The pass callback holds its own copy of m_events; run after each pass of the queue's thread,
    // it posts that thread's events once per pass.
    m_queue.start(m_caFile, [events = m_events] { events->endPass(); });
}

std::shared_ptr<HttpTask> Network::makeTask(RequestInfo info, std::unique_ptr<UrlRequestListener> listener,
                                            bool async) {
    // Only a zero timeout takes the default, while the connect timeout and the body limit always
    // come from this Network's options.
    if (info.timeout == 0) {
        info.timeout = m_defaultTimeout;
    }
    info.connectTimeout = m_connectTimeout;
    info.maxMemoryBody = m_maxMemoryBody;
    auto callback = std::make_unique<NetworkTaskCallback>(*this, m_events, async);
    NetworkTaskCallback* callbackPointer = callback.get();
    auto task = std::make_shared<HttpTask>(std::move(info), std::move(listener), std::move(callback));
    task->async = async;
    // The callback must exist before the task it reports for, so it is given the task once both
    // are made.
    callbackPointer->setTask(task);
    task->request.url = m_cache->resolveUrl(task->request.url);
    m_queue.adopt(task);
    return task;
}

void Network::appendValidators(HttpTask& task) {
    CacheValidators validators = m_cache->readValidators(task.filePath);
    if (!validators.lastModified.empty()) {
        task.request.headers.push_back("If-Modified-Since: " + validators.lastModified);
    }
    if (!validators.etag.empty()) {
        task.request.headers.push_back("If-None-Match: " + validators.etag);
    }
}

bool Network::answerFromCache(HttpTask& task, CacheLookup& found) {
    // Only a cache download, a file body with no chosen save path, looks in the cache; the other
    // requests always go to the network.
    if (!task.request.savePath.empty() || !task.request.isFileType()) {
        return false;
    }
    m_cache->lookup(task.request.url, found);
    // Set even on a miss, so the transfer writes to the cache's file and sends its validators as
    // conditional headers.
    task.filePath = found.localPath;
    appendValidators(task);
    // A stored redirect continues at its target: finishTask's redirect restart fetches the new
    // URL.
    if (found.code == LookupStoredRedirect) {
        task.request.url = m_cache->resolveUrl(found.redirect);
    }
    // Any code other than LookupMiss is answered without a transfer of this URL.
    return found.code != LookupMiss;
}

bool Network::startTask(HttpTask& task) {
    if (m_queue.startTask(task)) {
        return true;
    }
    // A stopped queue starts nothing; the request ends here without an event.
    task.waiting = false;
    // With no listener and out of the queue, the refused request gives no event.
    task.listener.reset();
    m_queue.removeTask(task);
    return false;
}

std::int32_t Network::request(RequestInfo info, std::unique_ptr<UrlRequestListener> listener) {
    std::shared_ptr<HttpTask> task = makeTask(std::move(info), std::move(listener), true);
    CacheLookup found;
    if (answerFromCache(*task, found)) {
        // Events never arrive inside the request call, also for a local answer.
        AsyncTaskSystem::postToMain([this, weak = std::weak_ptr<HttpTask>(task), code = found.code] {
            // A task that cancelAll dropped before this step ran is skipped.
            std::shared_ptr<HttpTask> task = weak.lock();
            if (!task) {
                return;
            }
            if (code == LookupStoredRedirect) {
                finishTask(TaskResult::Redirected, task);
                return;
            }
            if (task->listener) {
                // A cache hit reports the stored headers with status 200 before its success.
                task->listener->onHeader(m_cache->getCachedHeaderJson(task->request.url), 200);
            }
            finishTask(TaskResult::Done, task);
        });
        // A cache answer returns no id, so it cannot be aborted.
        return -1;
    }
    std::int32_t id = task->id;
    // Worked out once: both the join and the opening of a new shared download look it up.
    const std::optional<std::string> key = sharedDownloadKey(task->request);
    // A joiner starts no transfer: it hears the leader's head and progress through shareHead and
    // shareProgress, and its end through finishJoiners.
    if (key && joinRunningDownload(*key, task)) {
        return id;
    }
    // A request the queue refuses opens no shared download, so nothing can join it.
    if (!startTask(*task)) {
        return -1;
    }
    if (key) {
        openSharedDownload(*key, task);
    }
    return id;
}

bool Network::joinRunningDownload(const std::string& key, const std::shared_ptr<HttpTask>& task) {
    auto found = m_downloads.find(key);
    if (found == m_downloads.end()) {
        return false;
    }
    task->shared = found->second;
    found->second->joiners.push_back(task);
    return true;
}

void Network::openSharedDownload(const std::string& key, const std::shared_ptr<HttpTask>& task) {
    auto download = std::make_shared<SharedDownload>();
    download->key = key;
    download->leader = task;
    task->shared = download;
    m_downloads.insert_or_assign(key, std::move(download));
}

void Network::closeSharedDownload(const SharedDownload& download) {
    auto found = m_downloads.find(download.key);
    // Only the entry that is this very download is erased; a newer download opened under the same
    // key stays joinable.
    if (found != m_downloads.end() && found->second.get() == &download) {
        m_downloads.erase(found);
    }
}

// True when the abort is handled here; false only for a leader without joiners, whose transfer the
// caller then stops itself.
bool Network::leaveSharedDownload(HttpTask& task) {
    std::shared_ptr<SharedDownload> download = task.shared;
    std::vector<std::weak_ptr<HttpTask>>& joiners = download->joiners;
    // Joiners dropped by cancelAll no longer wait.
    std::erase_if(joiners, [this](const std::weak_ptr<HttpTask>& weak) {
        std::shared_ptr<HttpTask> joiner = weak.lock();
        return !joiner || !m_queue.find(joiner.get());
    });
    std::shared_ptr<HttpTask> first = download->leader.lock();
    if (first.get() == &task) {
        if (joiners.empty()) {
            // Nobody else waits: the transfer stops, and no later request may join it.
            closeSharedDownload(*download);
            return false;
        }
        // The transfer keeps running for the joiners. The leader's listener is taken away, so
        // finishTask gives it no second final event, and it hears onAbort from a posted step.
        download->leaderLeft = true;
        std::shared_ptr<UrlRequestListener> listener = std::move(task.listener);
        if (listener) {
            AsyncTaskSystem::postToMain([listener] { listener->onAbort(); });
        }
        return true;
    }
    auto self = std::find_if(joiners.begin(), joiners.end(),
                             [&task](const std::weak_ptr<HttpTask>& weak) { return weak.lock().get() == &task; });
    if (self == joiners.end()) {
        // Its final event is being delivered right now; the abort turns it into onAbort.
        task.abortRequested = true;
        return true;
    }
    // Out of the list, the joiner is finished as Aborted in a posted step, which skips it if it is
    // gone by then.
    joiners.erase(self);
    task.shared.reset();
    AsyncTaskSystem::postToMain([this, weak = std::weak_ptr<HttpTask>(m_queue.find(&task))] {
        if (std::shared_ptr<HttpTask> task = weak.lock()) {
            finishTask(TaskResult::Aborted, task);
        }
    });
    // With the leader gone and no joiner left, the transfer serves nobody: it is stopped, and
    // abortRequested makes its final event an abort.
    if (joiners.empty() && download->leaderLeft) {
        closeSharedDownload(*download);
        if (first && first->transfer) {
            first->abortRequested = true;
            (*first->transfer)->abort();
        }
    }
    return true;
}

void Network::finishJoiners(TaskResult result, const HttpTask& first, SharedDownload& download) {
    // Taken out first: a listener may abort another joiner while this runs.
    std::vector<std::weak_ptr<HttpTask>> joiners = std::move(download.joiners);
    // A moved-from vector has no stated contents; clear leaves it empty.
    download.joiners.clear();
    for (const std::weak_ptr<HttpTask>& weak : joiners) {
        std::shared_ptr<HttpTask> joiner = weak.lock();
        if (!joiner || !m_queue.find(joiner.get())) {
            continue;
        }
        joiner->shared.reset();
        // The joiner takes the leader's final URL, file and status, so its success names where the
        // shared body ended up, after redirects too.
        joiner->request.url = first.request.url;
        joiner->filePath = first.filePath;
        joiner->status = first.status;
        if (result == TaskResult::Done && !joiner->heardSharedHead) {
            // Only on Done: a joiner that never heard the head gets the leader's through heldHead,
            // right before its final event.
            joiner->heldHead = first.deliveredHead;
        }
        joiner->sharedOutcome = true;
        // A joiner that aborted while this loop ran ends as Aborted.
        finishTask(joiner->abortRequested ? TaskResult::Aborted : result, joiner);
    }
}

// Returns owning pointers taken up front, since a listener call may erase a joiner from the
// download's list while the caller loops.
std::vector<std::shared_ptr<HttpTask>> Network::waitingJoiners(const HttpTask& first) {
    std::vector<std::shared_ptr<HttpTask>> waiting;
    if (!first.shared) {
        return waiting;
    }
    for (const std::weak_ptr<HttpTask>& weak : first.shared->joiners) {
        std::shared_ptr<HttpTask> joiner = weak.lock();
        if (joiner && joiner->listener && !joiner->abortRequested && m_queue.find(joiner.get())) {
            waiting.push_back(std::move(joiner));
        }
    }
    return waiting;
}

bool Network::catchUpHead(HttpTask& joiner, const HttpTask& first) {
    // An earlier listener call may have aborted this one.
    if (!joiner.shared || !joiner.listener) {
        return false;
    }
    if (!joiner.heardSharedHead && first.deliveredHead) {
        joiner.heardSharedHead = true;
        joiner.listener->onHeader(first.deliveredHead->json, first.deliveredHead->status);
    }
    // Checked again, since the onHeader call just made may have aborted this joiner.
    return joiner.shared && joiner.listener;
}

void Network::shareHead(const HttpTask& first) {
    for (const std::shared_ptr<HttpTask>& joiner : waitingJoiners(first)) {
        // Each head the leader delivers reaches every waiting joiner, also one that heard an
        // earlier head.
        joiner->heardSharedHead = false;
        catchUpHead(*joiner, first);
    }
}

void Network::shareProgress(const HttpTask& first, std::int64_t loaded, std::int64_t total) {
    for (const std::shared_ptr<HttpTask>& joiner : waitingJoiners(first)) {
        if (catchUpHead(*joiner, first)) {
            joiner->listener->onProgress(loaded, total);
        }
    }
}

bool Network::setSyncTimeLeft(HttpTask& task) {
    if (!task.syncDeadline) {
        return true;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*task.syncDeadline -
                                                                            std::chrono::steady_clock::now());
    // 250 ms left gives totalTimeout 250 and true; 0 or -40 ms left gives totalTimeout 1 and
    // false.
    task.request.totalTimeout = static_cast<std::uint64_t>(std::max<std::int64_t>(left.count(), 1));
    return left.count() > 0;
}

std::int32_t Network::requestSync(RequestInfo info, std::unique_ptr<UrlRequestListener> listener) {
    std::shared_ptr<HttpTask> task = makeTask(std::move(info), std::move(listener), false);
    // The caller's thread waits: the whole request, redirects included, has an end.
    if (m_syncTimeout > 0) {
        task->syncDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_syncTimeout);
        // The first attempt gets the whole sync timeout as its total timeout.
        setSyncTimeLeft(*task);
    }
    std::weak_ptr<HttpTask> weak = task;
    CacheLookup found;
    if (answerFromCache(*task, found)) {
        bool redirected = found.code == LookupStoredRedirect;
        if (!redirected) {
            // Held so that finishTask gives the cached head to the listener right before
            // onSuccess.
            task->heldHead = HttpTask::Head{m_cache->getCachedHeaderJson(task->request.url), 200};
        }
        // A stored redirect restarts through finishTask, which sets waiting and starts the
        // transfer; the loop below waits for it.
        finishTask(redirected ? TaskResult::Redirected : TaskResult::Done, task);
        if (!redirected) {
            return -1;
        }
    } else {
        task->waiting = true;
        if (!startTask(*task)) {
            return -1;
        }
    }
    // Only the weak pointer is kept, so a task that cancelAll drops ends the wait with -1.
    task.reset();
    // Each redirect starts the transfer again; wait for every attempt.
    for (;;) {
        std::shared_ptr<HttpTask> current = weak.lock();
        if (!current) {
            return -1;
        }
        bool pastDeadline = false;
        {
            std::unique_lock lock(m_lock);
            auto done = [&current] { return !current->waiting; };
            // The transfer ends itself at the deadline; should it not, it is ended here.
            if (current->syncDeadline &&
                !m_doneCondition.wait_until(lock, *current->syncDeadline + std::chrono::seconds(1), done)) {
                pastDeadline = true;
                // m_lock is released for the abort so that the transfer's completion can take it
                // in wakeSyncWaiter; the wait below lasts until it has.
                lock.unlock();
                if (current->transfer) {
                    (*current->transfer)->abort();
                }
                lock.lock();
            }
            m_doneCondition.wait(lock, done);
        }
        TaskResult result = pastDeadline ? TaskResult::TimedOut : current->result;
        finishTask(result, current);
        // On a redirect finishTask has started the next attempt or, out of time, set result to
        // TimedOut with waiting false, which the next turn finishes at once.
        if (result != TaskResult::Redirected) {
            return -1;
        }
    }
}

void Network::wakeSyncWaiter(HttpTask* task) {
    {
        std::lock_guard lock(m_lock);
        // Set under m_lock: otherwise the waiter could test waiting, miss this change and sleep
        // through the notify.
        task->waiting = false;
    }
    m_doneCondition.notify_all();
}

void Network::abort(std::int32_t id) {
    auto* task = static_cast<HttpTask*>(HttpTask::ids().get(id));
    // A shared request leaves its download first; only a leader without joiners falls through to
    // stop its transfer.
    if (task && task->shared && leaveSharedDownload(*task)) {
        return;
    }
    // An unknown id or a task with no transfer is ignored.
    if (task && task->transfer) {
        task->abortRequested = true;
        (*task->transfer)->abort();
    }
}

void Network::pause() {
    m_queue.pauseAll();
}

void Network::resume() {
    m_queue.resumeAll();
}

void Network::cancelAll() {
    m_queue.cancelAll();
    // Forgotten with the tasks, so no new request joins a download whose transfer was cancelled.
    m_downloads.clear();
    m_cache->reset();
}

void Network::restartAfterRedirect(const std::shared_ptr<HttpTask>& task) {
    // A cache download looks up the new URL's file and validators, but the next hop always goes to
    // the network.
    if (task->request.savePath.empty() && task->request.isFileType()) {
        CacheLookup found;
        m_cache->lookup(task->request.url, found);
        task->filePath = found.localPath;
        appendValidators(*task);
    }
    // A synchronous caller waits again; an asynchronous task never sets waiting.
    task->waiting = !task->async;
    if (!setSyncTimeLeft(*task)) {
        logMessage(LogError, "Synchronous request out of time at a redirect: %s",
                   oskit::urlForLog(task->request.url).c_str());
        // Not started: waiting false and result TimedOut let requestSync's loop finish it as a
        // timeout.
        task->waiting = false;
        task->result = TaskResult::TimedOut;
        return;
    }
    startTask(*task);
}

void Network::boardLog(const char* format, ...) {
    FormatBuffer text;
    va_list args;
    va_start(args, format);
    text.vappendf(format, args);
    va_end(args);
    if (m_context) {
        m_context->boardLog(2, text.data());
    } else {
        logMessage(LogWarning, "%s", text.data());
    }
}

void Network::finishTask(TaskResult result, const std::shared_ptr<HttpTask>& taskRef) {
    // The listener may call back into Network (even cancelAll); keep the task until the end.
    std::shared_ptr<HttpTask> task = taskRef;
    // An abort that came after the transfer had ended, while its outcome was on its way here: a
    // redirect must not start the next hop, and the listener hears the abort it asked for.
    const bool aborted = task->abortRequested && result != TaskResult::Aborted;
    if (aborted && result == TaskResult::Redirected) {
        result = TaskResult::Aborted;
    }
    if (result == TaskResult::Redirected) {
        // With kMaxRedirects at 20, the 20th redirect still restarts and the 21st fails the
        // request.
        if (++task->redirects <= HttpTask::kMaxRedirects) {
            restartAfterRedirect(task);
            return;
        }
        logMessage(LogError, "Too many redirects: %s", oskit::urlForLog(task->request.url).c_str());
        result = TaskResult::Failed;
    }
    // Closed before any listener call, so a request made from a callback cannot join a download
    // that has ended.
    std::shared_ptr<SharedDownload> shared = std::move(task->shared);
    if (shared) {
        closeSharedDownload(*shared);
    }
    // Taken from the task, so a later finishTask of it finds no listener and each request hears
    // one final event.
    std::unique_ptr<UrlRequestListener> listener = std::move(task->listener);
    const RequestInfo& info = task->request;
    // A synchronous caller hears the head (its status, say a 404, and headers) as an asynchronous
    // one does, only later: right before the final event.
    if (task->heldHead && listener) {
        listener->onHeader(task->heldHead->json, task->heldHead->status);
    }
    // A shared download's failure is logged once, for its first request.
    const bool log = !task->sharedOutcome && !aborted;
    if (aborted && result == TaskResult::Done && info.isFileType()) {
        // The file is whole; later requests may use it.
        m_cache->markCached(info.url, task->status);
    }
    // After a late abort the listener hears onAbort, while the joiners below still get the result
    // itself.
    switch (aborted ? TaskResult::Aborted : result) {
        case TaskResult::TimedOut:
            if (log) {
                boardLog("Network Timeout: %s", oskit::urlForLog(info.url).c_str());
            }
            if (listener) {
                listener->onTimeout(makeDownloadResultJson(info.url, task->filePath, task->status));
            }
            break;
        case TaskResult::Failed:
            if (log) {
                boardLog("Network Error: %s Response Code: %ld", oskit::urlForLog(info.url).c_str(),
                         static_cast<long>(task->status));
            }
            if (listener) {
                listener->onError(makeDownloadResultJson(info.url, task->filePath, task->status));
            }
            break;
        case TaskResult::Aborted:
            if (listener) {
                listener->onAbort();
            }
            break;
        case TaskResult::Done:
        case TaskResult::Redirected:
            // A status of 400 or more is logged as an error, yet the request still ends in
            // onSuccess.
            if (task->status >= 400 && log) {
                boardLog("Network Error: %s Response Code: %ld", oskit::urlForLog(info.url).c_str(),
                         static_cast<long>(task->status));
            }
            if (!info.isFileType()) {
                if (listener) {
                    listener->onSuccess(info.url, task->data.data(), task->data.size(), info.binary);
                }
            } else {
                m_cache->markCached(info.url, task->status);
                if (listener) {
                    listener->onSuccess(info.url, task->filePath);
                }
            }
            break;
    }
    listener.reset();
    // The listener is destroyed before the task leaves the queue.
    m_queue.removeTask(*task);
    if (shared) {
        // Joiners are finished last, after the leader has left the queue, with the result as set
        // above.
        finishJoiners(result, *task, *shared);
    }
}

}  // namespace tavix
