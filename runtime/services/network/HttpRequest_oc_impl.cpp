/*
 * Builds an oskit request from a task's RequestInfo and runs it as session transfers, passing the
 * session's callbacks on to the HttpTask. Pause cancels the running transfer but keeps the task.
 * Resume starts a new transfer with a Range header from the bytes already received, or reports an
 * outcome that arrived while paused. m_dataTask is the running transfer (0 while paused) and
 * m_lastDataTask the last one started; callbacks are checked against these ids. Every entry point
 * takes m_mutex, and completeLocked clears the task, so later callbacks find nothing to complete.
 */
#include "runtime/services/network/HttpRequest_oc_impl.h"

#include <rapidjson/document.h>

#include <cctype>
#include <cstring>

#include "oskit/foundation/AsciiCase.h"
#include "oskit/foundation/UrlForLog.h"
#include "runtime/core/JsonText.h"
#include "runtime/core/Log.h"
#include "runtime/core/TextTrim.h"
#include "runtime/services/files/GameFileAccess.h"
#include "runtime/services/network/HttpTask.h"
#include "runtime/services/network/RequestUrl.h"

namespace tavix {

namespace {

using oskit::net::TransferError;

// An HTTP token (method or field name): no blanks, controls or separators.
bool isToken(std::string_view text) {
    if (text.empty()) {
        return false;
    }
    for (unsigned char c : text) {
        // Codes up to 32 are controls and the space; 127 and above are DEL and non-ASCII. A zero
        // byte would match strchr's terminator, but the first test has already rejected it.
        if (c <= 32 || c >= 127 || std::strchr("\"(),/:;<=>?@[\\]{}", c)) {
            return false;
        }
    }
    return true;
}

bool hasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// Header lines in order; a later line of the same name replaces the earlier one. Lines that would
// split the request (no token name, or a line break in the value) are not sent.
void addHeaderLines(const std::vector<std::string>& lines, oskit::net::HttpRequest& out) {
    for (const std::string& line : lines) {
        size_t colon = line.find(':');
        if (colon == std::string::npos) {
            continue;
        }
        // Blanks are trimmed and the value is everything after the first colon: "Host : a:80"
        // gives name "Host" and value "a:80".
        std::string name = std::string(trimWhitespace(std::string_view(line).substr(0, colon)));
        std::string value = std::string(trimWhitespace(std::string_view(line).substr(colon + 1)));
        if (!isToken(name) || hasLineBreak(value)) {
            logMessage(LogWarning, "Header line not sent: %s", name.c_str());
            continue;
        }
        bool replaced = false;
        for (auto& header : out.headers) {
            // Field names compare without regard to ASCII case. A repeat keeps the first line's
            // place and spelling and takes the new value.
            if (oskit::equalsIgnoringAsciiCase(header.first, name)) {
                header.second = value;
                replaced = true;
                break;
            }
        }
        if (!replaced) {
            out.headers.emplace_back(std::move(name), std::move(value));
        }
    }
}

// The same replace-or-append rule, used here for the Range line on resume.
void setHeader(oskit::net::HttpRequest& request, const std::string& name, const std::string& value) {
    for (auto& header : request.headers) {
        if (oskit::equalsIgnoringAsciiCase(header.first, name)) {
            header.second = value;
            return;
        }
    }
    request.headers.emplace_back(name, value);
}

std::string bodyText(const ByteBuffer& body) {
    std::string text(reinterpret_cast<const char*>(body.data()), body.size());
    // Callers hand form data over with its terminating zero byte.
    while (!text.empty() && text.back() == '\0') {
        text.pop_back();
    }
    return text;
}

// The form of an upload: one field per member of the form data object, then the file.
std::vector<oskit::net::FormPart> uploadForm(const RequestInfo& info) {
    std::vector<oskit::net::FormPart> form;
    std::string text = bodyText(info.body);
    if (!text.empty()) {
        rapidjson::Document document;
        if (parseJsonText(document, text) && document.IsObject()) {
            for (const auto& member : document.GetObject()) {
                // Non-string members are sent in the text jsonToString gives them.
                std::string value = member.value.IsString() ? std::string(member.value.GetString(),
                                                                          member.value.GetStringLength())
                                                            : jsonToString(member.value);
                form.push_back({member.name.GetString(), std::move(value), {}});
            }
        } else {
            logMessage(LogWarning, "Upload form data is not a JSON object; sent without fields");
        }
    }
    // An open file is sent through its descriptor's name, under the last part of savePath:
    // "saves/a.png" is sent as "a.png".
    if (info.uploadFile) {
        // The open file is read, under the name the game gave it.
        const size_t slash = info.savePath.rfind('/');
        form.push_back({info.uploadName, {}, GameFileAccess::nameOfOpenFile(info.uploadFile->get()),
                        slash == std::string::npos ? info.savePath : info.savePath.substr(slash + 1)});
    } else {
        form.push_back({info.uploadName, {}, info.savePath});
    }
    return form;
}

}  // namespace

HttpRequest_oc_impl::HttpRequest_oc_impl(oskit::net::HttpSession& session) : m_session(session) {}

std::optional<oskit::net::HttpRequest> HttpRequest_oc_impl::buildRequest(const HttpTask& task) {
    const RequestInfo& info = task.request;
    oskit::net::HttpRequest request;
    // The game's URL is encoded before it is sent.
    request.url = encodeRequestUrl(info.url);
    // Timeouts are in milliseconds: 30000 becomes 30 seconds. An idle timeout of 0 or less becomes
    // 86400 seconds; the connect and total timeouts are converted with no such fallback.
    double seconds = static_cast<double>(info.timeout) * 0.001;
    request.idleTimeoutSeconds = seconds > 0 ? seconds : 86400;
    request.connectTimeoutSeconds = static_cast<double>(info.connectTimeout) * 0.001;
    request.totalTimeoutSeconds = static_cast<double>(info.totalTimeout) * 0.001;
    // Only the cases that send a body call this, so HEAD and GET go without one.
    auto body = [&info] {
        return std::string(reinterpret_cast<const char*>(info.body.data()), info.body.size());
    };
    switch (info.type) {
        case Head:
            request.method = "HEAD";
            break;
        case Post:
            request.method = "POST";
            request.body = body();
            break;
        case Put:
            request.method = "PUT";
            request.body = body();
            break;
        case Upload:
            request.method = "POST";
            request.form = uploadForm(info);
            break;
        case Other:
            // A method that is not a token could split the request line, so the request is
            // refused.
            if (!isToken(info.method)) {
                logMessage(LogError, "Not an HTTP method: %s", info.method.c_str());
                return std::nullopt;
            }
            request.method = info.method;
            request.body = body();
            break;
        // Get and any type not listed become GET.
        default:
            request.method = "GET";
            break;
    }
    // The request starts with no header lines, so replacement happens only among the game's own
    // lines.
    addHeaderLines(info.headers, request);
    return request;
}

void HttpRequest_oc_impl::download(HttpTask* task) {
    std::lock_guard lock(m_mutex);
    m_task = task;
    // A status left from an earlier task is cleared.
    m_code = 0;
    std::optional<oskit::net::HttpRequest> request = buildRequest(*task);
    if (!request) {
        // A request that cannot be built fails at once, before any transfer starts.
        completeLocked(TaskResult::Failed);
        return;
    }
    m_request = std::move(*request);
    startDataTask();
}

void HttpRequest_oc_impl::startDataTask() {
    // The session is handed a shared reference to this object, so it must be owned by a
    // shared_ptr. Both ids name the new transfer.
    m_lastDataTask = m_session.start(m_request, shared_from_this());
    m_dataTask = m_lastDataTask;
}

void HttpRequest_oc_impl::pause() {
    // The transfer stops but m_task stays. The cancelled transfer's completion is dropped as
    // Cancelled, and resume starts again.
    cancel();
}

void HttpRequest_oc_impl::resume() {
    std::lock_guard lock(m_mutex);
    // Nothing to do with no task, or while a transfer is running.
    if (!m_task || m_dataTask) {
        return;
    }
    // An outcome that arrived after the pause is reported instead of starting a new transfer.
    if (m_finishedWhilePaused) {
        completeLocked(*m_finishedWhilePaused);
        return;
    }
    // With 4096 bytes received, this sends "Range: bytes=4096-" and replaces any earlier Range.
    if (m_loadedLength > 0) {
        setHeader(m_request, "Range", "bytes=" + std::to_string(m_loadedLength) + "-");
    }
    startDataTask();
}

void HttpRequest_oc_impl::cancel() {
    std::lock_guard lock(m_mutex);
    if (!m_task) {
        return;
    }
    // exchange(0) marks the task paused and cancels just once; the cancelled transfer's later
    // callbacks fail the id check.
    if (oskit::net::TransferId id = m_dataTask.exchange(0)) {
        m_session.cancel(id);
    }
}

void HttpRequest_oc_impl::abort() {
    std::lock_guard lock(m_mutex);
    if (!m_task) {
        return;
    }
    // The flag makes the cancelled transfer's completion report Aborted instead of being dropped
    // as a pause.
    m_isAbort = true;
    if (oskit::net::TransferId id = m_dataTask.exchange(0)) {
        m_session.cancel(id);
    } else {
        // Paused: no data task will report, so the abort is the outcome now.
        completeLocked(TaskResult::Aborted);
    }
}

void HttpRequest_oc_impl::clean() {
    std::lock_guard lock(m_mutex);
    // With the task cleared, the cancelled transfer's callbacks report nothing.
    m_task = nullptr;
    if (oskit::net::TransferId id = m_dataTask.exchange(0)) {
        m_session.cancel(id);
    }
}

std::int64_t HttpRequest_oc_impl::getTotalLength() const {
    // Returns 0 while paused or after completion. It counts only the latest response's length, not
    // bytes from before a resume.
    return m_dataTask ? m_contentLength.load() : 0;
}

bool HttpRequest_oc_impl::willStart(oskit::net::TransferId id, std::string& error) {
    std::lock_guard lock(m_mutex);
    // Only the running transfer of a live task opens the temporary file; if that fails, the
    // transfer is refused with this text.
    if (id != m_dataTask || !m_task || m_task->openTempFile()) {
        return true;
    }
    error = "the temporary file could not be made";
    return false;
}

void HttpRequest_oc_impl::didReceiveResponse(oskit::net::TransferId id, oskit::net::ResponseHead&& head) {
    std::lock_guard lock(m_mutex);
    if (id != m_dataTask) {
        return;
    }
    m_code = head.status;
    m_contentLength = head.contentLength;
    // Any status but 206 carries a whole body, so bytes counted earlier are dropped. With 4096
    // loaded, a 206 of 5904 gives a total of 10000, and a 200 of 10000 also gives 10000.
    if (m_code != 206) {
        m_loadedLength = 0;
    }
    m_totalLength = head.contentLength + m_loadedLength;
    if (!m_task) {
        return;
    }
    m_task->onStatus(m_code);
    // Only a first, whole response supplies headers; a resumed 206 keeps the original ones.
    if (m_loadedLength == 0) {
        // The session splits and trims the fields already.
        m_task->headers = HttpResponseHeader(std::move(head.fields));
    }
}

bool HttpRequest_oc_impl::didReceiveData(oskit::net::TransferId id, const std::uint8_t* bytes, size_t size) {
    std::lock_guard lock(m_mutex);
    // Returning true lets the session carry on rather than fail the cancelled transfer.
    if (id != m_dataTask) {
        // Bytes of a data task that is being cancelled are not part of the file.
        return true;
    }
    m_loadedLength += static_cast<std::int64_t>(size);
    // onData's result decides whether the transfer continues; with no task, the data is accepted
    // and dropped.
    return !m_task || m_task->onData(bytes, size);
}

void HttpRequest_oc_impl::didComplete(oskit::net::TransferId id, TransferError error,
                                      const std::string& message) {
    std::lock_guard lock(m_mutex);
    // The check uses m_lastDataTask because m_dataTask is 0 once paused, and a transfer that
    // completes then must still be seen.
    if (!m_task || id != m_lastDataTask) {
        return;
    }
    // An abort overrides any error, Cancelled included.
    if (m_isAbort) {
        completeLocked(TaskResult::Aborted);
        return;
    }
    if (error == TransferError::Cancelled) {
        // A pause or the session's end: nothing to report.
        return;
    }
    // Any error other than a timeout counts as Failed.
    TaskResult result = error == TransferError::None       ? TaskResult::Done
                        : error == TransferError::TimedOut ? TaskResult::TimedOut
                                                           : TaskResult::Failed;
    // Why a transfer failed (refused, reset, no address) is logged where the failure's code alone
    // (0: no answer) would say nothing.
    if (error != TransferError::None) {
        logMessage(LogWarning, "Transfer of %s ended: %s", oskit::urlForLog(m_request.url).c_str(),
                   message.c_str());
    }
    // The last transfer, no longer running: it was paused.
    if (id != m_dataTask) {
        // It ended just as it was paused; resume reports it.
        m_finishedWhilePaused = result;
        return;
    }
    completeLocked(result);
}

void HttpRequest_oc_impl::completeLocked(TaskResult result) {
    // Callers check m_task first. It is cleared before onComplete, so nothing can complete this
    // task again.
    HttpTask* task = m_task;
    m_task = nullptr;
    m_dataTask = 0;
    task->onComplete(result);
}

}  // namespace tavix
