#include "oskit/net/HttpSession.h"

#include <curl/curl.h>
#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <utility>

#include "oskit/net/HttpSessionTransfer.h"

namespace oskit::net {

namespace {

constexpr long kMaxIdleConnections = 512;
// A large receive buffer is felt by a fast stream; many transfers at once share the link, each
// read is small, and 500 of them would hold 32 MB of buffers that the allocator takes from the
// system and gives back on every burst. So only the first few running get the large one.
constexpr size_t kLargeBufferTransfers = 8;

FailureKind failureKindOf(CURLcode code) {
    switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        return FailureKind::BadUrl;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return FailureKind::CannotFindHost;
    case CURLE_COULDNT_CONNECT:
        return FailureKind::CannotConnect;
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
        return FailureKind::ConnectionLost;
    case CURLE_SSL_CONNECT_ERROR:
        return FailureKind::SecureConnection;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
        return FailureKind::Certificate;
    default:
        return FailureKind::Other;
    }
}

}  // namespace

HttpSession::HttpSession(std::string threadName, std::shared_ptr<CookieStore> cookies, std::string caFile,
                         std::function<void()> passEnd)
    : m_cookies(std::move(cookies)),
      m_caFile(std::move(caFile)),
      m_passEnd(std::move(passEnd)),
      m_threadName(std::move(threadName)) {
    ensureCurlStarted();
    m_multi = curl_multi_init();
    // curl's own limit is four times the transfers running at the moment, so the tail of every
    // burst of downloads closes most of the connections the next burst then opens again. A fixed
    // limit keeps them; there are never more than the busiest moment had transfers.
    curl_multi_setopt(m_multi, CURLMOPT_MAXCONNECTS, kMaxIdleConnections);
    m_thread = std::thread([this] { run(); });
}

HttpSession::~HttpSession() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    curl_multi_wakeup(m_multi);
    m_thread.join();
    curl_multi_cleanup(m_multi);
}

TransferId HttpSession::start(HttpRequest request, std::shared_ptr<TransferDelegate> delegate) {
    auto transfer = std::make_unique<Transfer>();
    transfer->id = m_nextId++;
    transfer->request = std::move(request);
    transfer->delegate = std::move(delegate);
    TransferId id = transfer->id;
    bool wake = false;
    {
        std::lock_guard lock(m_mutex);
        m_pendingStarts.push_back(std::move(transfer));
        wake = !std::exchange(m_wakeQueued, true);
    }
    if (wake) {
        curl_multi_wakeup(m_multi);
    }
    return id;
}

void HttpSession::cancel(TransferId id) {
    bool wake = false;
    {
        std::lock_guard lock(m_mutex);
        m_pendingCancels.push_back(id);
        wake = !std::exchange(m_wakeQueued, true);
    }
    if (wake) {
        curl_multi_wakeup(m_multi);
    }
}

void HttpSession::takeCommands(std::vector<std::unique_ptr<Transfer>>& starts,
                               std::vector<TransferId>& cancels, bool& stopping) {
    std::lock_guard lock(m_mutex);
    m_wakeQueued = false;
    starts.swap(m_pendingStarts);
    cancels.swap(m_pendingCancels);
    stopping = m_stopping;
}

void HttpSession::add(std::unique_ptr<Transfer> transfer) {
    TransferId id = transfer->id;
    std::string refusal;
    if (!transfer->delegate->willStart(id, refusal)) {
        transfer->delegate->didComplete(id, TransferError::Failed, refusal);
        return;
    }
    const EasyHandlePool::Handle handle = m_multi ? m_easyHandles.take() : EasyHandlePool::Handle{};
    if (!m_multi || !transfer->configure(handle.easy, handle.configured, m_cookies ? m_cookies->handle() : nullptr,
                                         m_caFile, m_running.size() < kLargeBufferTransfers)) {
        transfer->delegate->didFail(id, transfer->badUrl ? FailureKind::BadUrl : FailureKind::Other);
        transfer->delegate->didComplete(id, TransferError::Failed, transfer->errorText);
        return;
    }
    transfer->touch();
    curl_multi_add_handle(m_multi, transfer->easy.get());
    m_running.emplace(id, std::move(transfer));
}

void HttpSession::finish(TransferId id, TransferError error, const std::string& message, FailureKind kind) {
    auto found = m_running.find(id);
    if (found == m_running.end()) {
        return;
    }
    std::unique_ptr<Transfer> transfer = std::move(found->second);
    m_running.erase(found);
    curl_multi_remove_handle(m_multi, transfer->easy.get());
    if (error == TransferError::None) {
        // A response without a body (HEAD, 204, 304) has its head delivered here.
        transfer->deliverHead();
    }
    m_easyHandles.give(transfer->easy.release(), transfer->keepsOptions() && !transfer->reuseForbidden);
    if (error == TransferError::Failed) {
        transfer->delegate->didFail(id, kind);
    }
    transfer->delegate->didComplete(id, error, message);
}

void HttpSession::cancelRunning(TransferId id) {
    auto found = m_running.find(id);
    if (found == m_running.end()) {
        return;
    }
    Transfer& transfer = *found->second;
    long version = 0;
    curl_easy_getinfo(transfer.easy.get(), CURLINFO_HTTP_VERSION, &version);
    if (version >= CURL_HTTP_VERSION_2_0) {
        // curl resets the stream but sends the reset only with the connection's next frames, and
        // until then the server goes on sending the body. A connection that no other transfer
        // uses is closed instead, so that the server stops at once; one that others use sends the
        // reset with their frames and stays.
        curl_easy_setopt(transfer.easy.get(), CURLOPT_FORBID_REUSE, 1L);
        transfer.reuseForbidden = true;
    }
    finish(id, TransferError::Cancelled, "cancelled");
}

void HttpSession::collectFinished() {
    // Every message is taken before a transfer leaves the multi handle: each removal looks through
    // the messages still queued, which made a pass that finishes many transfers quadratic.
    m_finished.clear();
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(m_multi, &left)) {
        if (message->msg == CURLMSG_DONE) {
            m_finished.emplace_back(message->easy_handle, message->data.result);
        }
    }
    for (const auto& [easy, result] : m_finished) {
        const auto code = static_cast<CURLcode>(result);
        Transfer* transfer = nullptr;
        curl_easy_getinfo(easy, CURLINFO_PRIVATE, &transfer);
        TransferError error = TransferError::None;
        std::string text;
        if (code == CURLE_OPERATION_TIMEDOUT) {
            error = TransferError::TimedOut;
        } else if (code != CURLE_OK) {
            error = TransferError::Failed;
        }
        if (code != CURLE_OK) {
            text = transfer->writeRefused   ? "the body could not be stored"
                   : transfer->errorText[0] ? transfer->errorText
                                            : curl_easy_strerror(code);
        }
        finish(transfer->id, error, text, failureKindOf(code));
    }
}

void HttpSession::expireIdleTransfers() {
    const auto now = ActivityClock::now();
    std::vector<TransferId> expired;
    for (const auto& [id, transfer] : m_running) {
        double limit = transfer->request.idleTimeoutSeconds;
        if (limit > 0 && std::chrono::duration<double>(now - transfer->lastActivity).count() > limit) {
            expired.push_back(id);
        }
    }
    for (TransferId id : expired) {
        finish(id, TransferError::TimedOut, "no data within the time-out");
    }
}

long HttpSession::waitMilliseconds() {
    long wait = 1000;
    long curlWait = -1;
    curl_multi_timeout(m_multi, &curlWait);
    if (curlWait >= 0) {
        wait = std::min(wait, curlWait);
    }
    const auto now = ActivityClock::now();
    for (const auto& [id, transfer] : m_running) {
        double limit = transfer->request.idleTimeoutSeconds;
        if (limit > 0) {
            auto due = transfer->lastActivity + std::chrono::duration<double>(limit);
            long left =
                static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(due - now).count()) +
                1;
            wait = std::min(wait, std::max(left, 0L));
        }
    }
    return wait;
}

void HttpSession::run() {
    pthread_setname_np(pthread_self(), m_threadName.substr(0, 15).c_str());
    std::vector<std::unique_ptr<Transfer>> starts;
    std::vector<TransferId> cancels;
    for (;;) {
        bool stopping = false;
        takeCommands(starts, cancels, stopping);
        for (auto& transfer : starts) {
            add(std::move(transfer));
        }
        starts.clear();
        for (TransferId id : cancels) {
            cancelRunning(id);
        }
        cancels.clear();
        if (stopping) {
            while (!m_running.empty()) {
                finish(m_running.begin()->first, TransferError::Cancelled, "cancelled");
            }
            m_easyHandles.clear();
            if (m_passEnd) {
                m_passEnd();
            }
            return;
        }
        int running = 0;
        curl_multi_perform(m_multi, &running);
        collectFinished();
        expireIdleTransfers();
        if (m_passEnd) {
            m_passEnd();
        }
        curl_multi_poll(m_multi, nullptr, 0, static_cast<int>(waitMilliseconds()), nullptr);
        m_easyHandles.trim();
    }
}

}  // namespace oskit::net
