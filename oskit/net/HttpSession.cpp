#include "oskit/net/HttpSession.h"

#include <curl/curl.h>
#include <pthread.h>

#include <strings.h>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <utility>

namespace oskit::net {

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr long kMaxIdleConnections = 512;

struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct MimeDeleter {
    void operator()(curl_mime* mime) const { curl_mime_free(mime); }
};

// A view: header lines are looked at far more often than a part of them is kept.
std::string_view trimmed(std::string_view text) {
    size_t start = 0;
    size_t end = text.size();
    while (start < end && std::isspace(static_cast<unsigned char>(text[start]))) {
        ++start;
    }
    while (end > start && std::isspace(static_cast<unsigned char>(text[end - 1]))) {
        --end;
    }
    return text.substr(start, end - start);
}

// A time-out for curl: whole milliseconds, at least one.
long milliseconds(double seconds) {
    return std::max(1L, static_cast<long>(seconds * 1000.0));
}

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

// The field list of a request without fields of its own, made once: curl only reads it, and most
// requests would otherwise build and free the same list.
curl_slist* expectOnlyList() {
    static curl_slist* const list = curl_slist_append(nullptr, "Expect:");
    return list;
}

}  // namespace

// One running transfer; owned by the network thread from its start to its completion.
struct HttpSession::Transfer {
    TransferId id = 0;
    HttpRequest request;
    std::shared_ptr<TransferDelegate> delegate;
    std::unique_ptr<CURL, EasyDeleter> easy;
    std::unique_ptr<curl_slist, SlistDeleter> headerList;
    std::unique_ptr<curl_mime, MimeDeleter> mime;
    char errorText[CURL_ERROR_SIZE] = {};
    bool badUrl = false;

    ResponseHead head;
    bool headDelivered = false;
    bool writeRefused = false;

    SteadyClock::time_point lastActivity = SteadyClock::now();
    curl_off_t seenDown = 0;
    curl_off_t seenUp = 0;

    void touch() { lastActivity = SteadyClock::now(); }

    // Adds a header line of the response being received; repeated names join with ", ".
    void addField(std::string_view line) {
        size_t colon = line.find(':');
        if (colon == std::string_view::npos) {
            return;
        }
        std::string_view name = trimmed(line.substr(0, colon));
        std::string_view value = trimmed(line.substr(colon + 1));
        for (auto& field : head.fields) {
            if (field.first.size() == name.size() &&
                strncasecmp(field.first.data(), name.data(), name.size()) == 0) {
                field.second += ", ";
                field.second += value;
                return;
            }
        }
        head.fields.emplace_back(std::string(name), std::string(value));
    }

    void deliverHead() {
        if (headDelivered) {
            return;
        }
        headDelivered = true;
        long status = 0;
        curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &status);
        head.status = status;
        curl_off_t length = -1;
        curl_easy_getinfo(easy.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        head.contentLength = length;
        delegate->didReceiveResponse(id, head);
    }

    static size_t onHeader(char* bytes, size_t size, size_t count, void* user) {
        auto* self = static_cast<Transfer*>(user);
        std::string_view line(bytes, size * count);
        self->touch();
        if (line.starts_with("HTTP/")) {
            // Each response (a 100 Continue, then the real one) starts its own field list.
            self->head = ResponseHead();
        } else if (trimmed(line).empty()) {
            long status = 0;
            curl_easy_getinfo(self->easy.get(), CURLINFO_RESPONSE_CODE, &status);
            if (status >= 200) {
                self->deliverHead();
            }
        } else {
            self->addField(line);
        }
        return size * count;
    }

    static size_t onBody(char* bytes, size_t size, size_t count, void* user) {
        auto* self = static_cast<Transfer*>(user);
        self->touch();
        self->deliverHead();
        size_t length = size * count;
        if (!self->delegate->didReceiveData(self->id, reinterpret_cast<const std::uint8_t*>(bytes), length)) {
            self->writeRefused = true;
            return 0;
        }
        return length;
    }

    static int onProgress(void* user, curl_off_t, curl_off_t downNow, curl_off_t, curl_off_t upNow) {
        auto* self = static_cast<Transfer*>(user);
        if (downNow != self->seenDown || upNow != self->seenUp) {
            self->seenDown = downNow;
            self->seenUp = upNow;
            self->touch();
        }
        return 0;
    }

    // Sets up the easy handle, one with default options; false (with errorText) when there is none
    // or curl refuses an option.
    bool configure(CURL* handle, CURLSH* share, const std::string& caFile) {
        easy.reset(handle);
        if (!easy) {
            std::strcpy(errorText, "curl_easy_init failed");
            return false;
        }
        CURL* e = easy.get();
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errorText);
        curl_easy_setopt(e, CURLOPT_PRIVATE, this);
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        const std::string& trusted = request.caFile.empty() ? caFile : request.caFile;
        if (!trusted.empty()) {
            curl_easy_setopt(e, CURLOPT_CAINFO, trusted.c_str());
        }
        // Pooled handles come back reset, so these are set for every transfer that has them.
        if (request.connectTimeoutSeconds > 0) {
            curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, milliseconds(request.connectTimeoutSeconds));
        }
        if (request.totalTimeoutSeconds > 0) {
            curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, milliseconds(request.totalTimeoutSeconds));
        }
        if (share) {
            curl_easy_setopt(e, CURLOPT_SHARE, share);
            curl_easy_setopt(e, CURLOPT_COOKIEFILE, "");
        }
        curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
        curl_easy_setopt(e, CURLOPT_HEADERDATA, this);
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &Transfer::onProgress);
        curl_easy_setopt(e, CURLOPT_XFERINFODATA, this);
        curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
        // Bodies are mostly written to files: a larger receive buffer means a quarter of the reads,
        // file writes and delegate calls per megabyte of curl's 16 KiB default.
        curl_easy_setopt(e, CURLOPT_BUFFERSIZE, 64L * 1024);
        if (curl_easy_setopt(e, CURLOPT_URL, request.url.c_str()) != CURLE_OK) {
            std::strcpy(errorText, "unusable URL");
            badUrl = true;
            return false;
        }

        // A platform session sends no "Expect: 100-continue"; the body follows the head at once.
        if (request.headers.empty()) {
            curl_easy_setopt(e, CURLOPT_HTTPHEADER, expectOnlyList());
            return setMethodAndBody();
        }
        curl_slist* list = curl_slist_append(nullptr, "Expect:");
        for (const auto& [name, value] : request.headers) {
            // "Name;" is curl's way of sending a field with an empty value.
            std::string line = value.empty() ? name + ";" : name + ": " + value;
            list = curl_slist_append(list, line.c_str());
        }
        headerList.reset(list);
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, list);
        return setMethodAndBody();
    }

    bool setMethodAndBody() {
        CURL* e = easy.get();
        const std::string& method = request.method;
        if (method == "GET") {
            curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
            return true;
        }
        if (method == "HEAD") {
            curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
            return true;
        }
        if (!request.form.empty()) {
            mime.reset(curl_mime_init(e));
            for (const FormPart& part : request.form) {
                curl_mimepart* field = curl_mime_addpart(mime.get());
                curl_mime_name(field, part.name.c_str());
                if (part.filePath.empty()) {
                    curl_mime_data(field, part.value.data(), part.value.size());
                } else if (curl_mime_filedata(field, part.filePath.c_str()) != CURLE_OK) {
                    std::snprintf(errorText, sizeof errorText, "cannot read %s", part.filePath.c_str());
                    return false;
                }
            }
            curl_easy_setopt(e, CURLOPT_MIMEPOST, mime.get());
        } else if (!request.body.empty() || method == "POST" || method == "PUT") {
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, request.body.data());
        }
        if (method != "POST") {
            curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, method.c_str());
        }
        return true;
    }
};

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
    if (!m_multi ||
        !transfer->configure(m_easyHandles.take(), m_cookies ? m_cookies->handle() : nullptr, m_caFile)) {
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
    m_easyHandles.give(transfer->easy.release());
    if (error == TransferError::Failed) {
        transfer->delegate->didFail(id, kind);
    }
    transfer->delegate->didComplete(id, error, message);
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
    const auto now = SteadyClock::now();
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
    const auto now = SteadyClock::now();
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
            finish(id, TransferError::Cancelled, "cancelled");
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
