#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "oskit/net/HttpSession.h"
#include "runtime/services/network/IUrlTaskCallback.h"

namespace tavix {

class HttpTask;

// Carries one HttpTask over the network session: builds the request from the task's RequestInfo,
// runs it as a data task, and feeds the response head, the body and the outcome into the task.
// Pause cancels the data task and keeps the partial file; resume asks for the rest with a Range
// header. The control calls come on the main thread, the session's calls on the network thread.
class HttpRequest_oc_impl : public oskit::net::TransferDelegate,
                            public std::enable_shared_from_this<HttpRequest_oc_impl> {
public:
    explicit HttpRequest_oc_impl(oskit::net::HttpSession& session);

    // Builds the request and starts the first data task.
    void download(HttpTask* task);
    void pause();
    void resume();
    void cancel();
    // The task completes as Aborted; at once when it is paused.
    void abort();
    // Ends the transfer for good; the task is not touched again.
    void clean();
    // The current response's expected length while a data task runs, else 0.
    std::int64_t getTotalLength() const;

    // The request as sent (for the tests of its construction).
    const oskit::net::HttpRequest& request() const { return m_request; }

    bool willStart(oskit::net::TransferId id, std::string& error) override;
    void didReceiveResponse(oskit::net::TransferId id, oskit::net::ResponseHead&& head) override;
    bool didReceiveData(oskit::net::TransferId id, const std::uint8_t* bytes, size_t size) override;
    void didComplete(oskit::net::TransferId id, oskit::net::TransferError error,
                     const std::string& message) override;

    // The request a task sends; nullopt (with the reason logged) when it cannot be sent.
    static std::optional<oskit::net::HttpRequest> buildRequest(const HttpTask& task);

private:
    void startDataTask();
    void completeLocked(TaskResult result);

    oskit::net::HttpSession& m_session;
    oskit::net::HttpRequest m_request;
    HttpTask* m_task = nullptr;
    std::atomic<oskit::net::TransferId> m_dataTask{0};
    oskit::net::TransferId m_lastDataTask = 0;
    std::int64_t m_totalLength = 0;
    std::int64_t m_loadedLength = 0;
    std::atomic<std::int64_t> m_contentLength{0};
    long m_code = 0;
    bool m_isAbort = false;
    // A data task that ended while paused: resume reports this instead of starting again.
    std::optional<TaskResult> m_finishedWhilePaused;
    mutable std::mutex m_mutex;
};

}  // namespace tavix
