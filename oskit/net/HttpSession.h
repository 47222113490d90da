#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "oskit/net/CookieStore.h"
#include "oskit/net/EasyHandlePool.h"
#include "oskit/net/HttpRequest.h"
#include "oskit/net/TransferDelegate.h"

typedef void CURLM;

namespace oskit::net {

// A URL session: runs its transfers on one network thread over libcurl's multi interface. Redirects
// are never followed (a 3xx is the response); content encodings curl knows are asked for and
// decoded; TLS peers and host names are verified against the system's CA store, or against the
// PEM file `caFile` names instead when it is not empty. start and cancel are safe from any thread;
// every delegate call comes on the network thread. `passEnd`, when given, runs on the network
// thread after each pass over the transfers, before the thread waits for more: delegates that
// gather their reports during a pass hand them on there, once for the whole pass.
class HttpSession {
public:
    explicit HttpSession(std::string threadName = "TavixNetwork",
                         std::shared_ptr<CookieStore> cookies = CookieStore::shared(),
                         std::string caFile = {}, std::function<void()> passEnd = {});
    // Cancels what still runs (its delegates hear Cancelled) and joins the network thread.
    ~HttpSession();
    HttpSession(const HttpSession&) = delete;
    HttpSession& operator=(const HttpSession&) = delete;

    // Queues a transfer; the session keeps the delegate until its completion has been delivered.
    TransferId start(HttpRequest request, std::shared_ptr<TransferDelegate> delegate);
    // Ends a running transfer with Cancelled; ids that are finished or unknown are ignored.
    void cancel(TransferId id);

    struct Transfer;

private:
    void run();
    void takeCommands(std::vector<std::unique_ptr<Transfer>>& starts, std::vector<TransferId>& cancels,
                      bool& stopping);
    void add(std::unique_ptr<Transfer> transfer);
    void cancelRunning(TransferId id);
    void finish(TransferId id, TransferError error, const std::string& message,
                FailureKind kind = FailureKind::Other);
    void collectFinished();
    void expireIdleTransfers();
    long waitMilliseconds();

    std::shared_ptr<CookieStore> m_cookies;
    std::string m_caFile;
    std::function<void()> m_passEnd;
    CURLM* m_multi = nullptr;

    std::mutex m_mutex;
    std::vector<std::unique_ptr<Transfer>> m_pendingStarts;
    std::vector<TransferId> m_pendingCancels;
    bool m_stopping = false;
    // A wake-up is on its way and the network thread has not yet taken the commands: a burst of
    // starts costs one wake-up and one pass over the running transfers, not one per start.
    bool m_wakeQueued = false;
    std::atomic<TransferId> m_nextId{1};

    // Network thread only.
    std::map<TransferId, std::unique_ptr<Transfer>> m_running;
    // The transfers a pass found finished (easy handle, curl's result), kept for its room.
    std::vector<std::pair<void*, int>> m_finished;
    // Enough for a burst of a few hundred downloads; kept for some seconds after the last use.
    EasyHandlePool m_easyHandles{512, std::chrono::seconds(15)};

    std::string m_threadName;
    std::thread m_thread;
};

}  // namespace oskit::net
