#include "runtime/services/network/HttpTask.h"

#include <cerrno>
#include <ctime>

#include "oskit/foundation/UrlForLog.h"
#include "runtime/core/Log.h"
#include "runtime/core/Url.h"
#include "runtime/services/files/GameFileAccess.h"
#include "runtime/services/files/GameFiles.h"
#include "runtime/services/network/HttpRequest_oc_impl.h"

namespace tavix {

namespace {

bool isRedirect(long status) {
    return status >= 301 && status <= 303;
}

}  // namespace

TransferHandle::~TransferHandle() {
    m_transfer->clean();
}

IdTable& HttpTask::ids() {
    static IdTable table;
    return table;
}

HttpTask::HttpTask(RequestInfo info, std::unique_ptr<UrlRequestListener> requestListener,
                   std::unique_ptr<IUrlTaskCallback> taskCallback)
    : request(std::move(info)), callback(std::move(taskCallback)), listener(std::move(requestListener)) {
    id = ids().add(this);
    if (!request.savePath.empty()) {
        filePath = request.savePath;
    }
}

HttpTask::~HttpTask() {
    // The transfer goes first so that it cannot reach a half-destroyed task.
    transfer.reset();
    ids().remove(id);
}

void HttpTask::prepareStart(std::unique_ptr<TransferHandle> handle) {
    transfer = std::move(handle);
    status = 0;
    written = 0;
    file.close();
}

bool HttpTask::openTempFile() {
    if (!request.isFileType() || file) {
        return true;
    }
    if (!filePath.empty()) {
        // Downloads mostly go into folders that exist: the folders are made only when missing.
        if (!createFile() && errno == ENOENT && makeFolderOfFile()) {
            createFile();
        }
    }
    if (!file) {
        logMessage(LogError, "Could not create file for %s", filePath.c_str());
        return false;
    }
    return true;
}

// A path the game chose (a download's or a sub-package's) was checked when the download was asked
// for: its folder is opened by walking from the game's roots, so a link swapped in since cannot
// lead the body out. The cache's own paths are the runtime's.
bool HttpTask::createFile() {
    if (!request.gamePath) {
        return file.create(filePath);
    }
    std::optional<WalkEnd> folder = GameFileAccess::openParent(filePath);
    if (!folder) {
        return false;
    }
    return file.createIn(std::move(folder->fd), folder->names.front());
}

bool HttpTask::makeFolderOfFile() {
    if (!request.gamePath) {
        return makeParentDirectories(filePath);
    }
    const size_t slash = filePath.rfind('/');
    return slash != std::string::npos && slash > 0 && GameFiles::makeDirectories(filePath.substr(0, slash));
}

void HttpTask::onStatus(long code) {
    if (code == 206) {
        // A resumed transfer keeps the status of its first response.
        if (status == 0) {
            status = 206;
        }
        return;
    }
    status = static_cast<std::int32_t>(code);
    headers.clear();
    if (!file) {
        data.clear();
    } else if (written > 0) {
        file.rewind();
        written = 0;
    }
}

bool HttpTask::onData(const std::uint8_t* bytes, size_t size) {
    if (!headerDelivered && callback && !isRedirect(status)) {
        headerDelivered = true;
        callback->onHeader(headers.toJson(), status);
        totalLength = transfer ? (*transfer)->getTotalLength() : 0;
    }
    if (request.isFileType()) {
        if (request.readWhole && !withinMemoryLimit(static_cast<std::uint64_t>(written), size)) {
            return false;
        }
        if (!file.write(bytes, size)) {
            return false;
        }
        written += static_cast<std::int64_t>(size);
        if (totalLength > 0 && callback) {
            callback->onProgress(written, totalLength);
        }
        return true;
    }
    if (!withinMemoryLimit(data.size(), size)) {
        return false;
    }
    data.insert(data.end(), bytes, bytes + size);
    // Loading bars follow a body kept in memory too; an upload's listener hears only its own sending.
    if (totalLength > 0 && callback && request.type != Upload) {
        callback->onProgress(static_cast<std::int64_t>(data.size()), totalLength);
    }
    return true;
}

// A small compressed body may inflate without end: past the limit the request fails.
bool HttpTask::withinMemoryLimit(std::uint64_t held, size_t more) const {
    if (more <= request.maxMemoryBody && held <= request.maxMemoryBody - more) {
        return true;
    }
    logMessage(LogError, "The body of %s is larger than %llu bytes", oskit::urlForLog(request.url).c_str(),
               static_cast<unsigned long long>(request.maxMemoryBody));
    return false;
}

void HttpTask::takeRedirect() {
    std::string location = headers.location();
    // A relative Location is relative to the URL that answered.
    request.url = location.empty() ? std::string() : Url::fromRelative(request.url, location).toString();
    headers.set("Location", request.url);
    if (status == 301) {
        headers.set("Tavix-Response-Code", "301");
    }
    // As browsers do: a 303 answer is fetched with GET, and so is a 301 or 302 answer to a POST.
    bool toGet = request.type >= Post && (status == 303 || request.type == Post || request.type == Upload);
    if (toGet) {
        request.type = GetToMemory;
        request.body.clear();
        request.method.clear();
    }
}

void HttpTask::onComplete(TaskResult outcome) {
    if (!headerDelivered && callback && status != 0 && !isRedirect(status)) {
        headerDelivered = true;
        callback->onHeader(headers.toJson(), status == 304 ? 200 : status);
        totalLength = transfer ? (*transfer)->getTotalLength() : 0;
    }
    const bool fileType = request.isFileType();
    if (outcome == TaskResult::Done) {
        if (isRedirect(status)) {
            takeRedirect();
            outcome = request.url.empty() ? TaskResult::Failed : TaskResult::Redirected;
            file.discard();
        } else if (status == 304) {
            file.discard();
        } else if (fileType) {
            // A cache download asks the cache, which keeps a good copy over an error body.
            if (request.savePath.empty() && callback && callback->keepsCachedCopy(filePath, status)) {
                file.discard();
            } else if (!file.publish()) {
                logMessage(LogError, "Could not place the body of %s at %s",
                           oskit::urlForLog(request.url).c_str(), filePath.c_str());
                outcome = TaskResult::Failed;
            }
        }
        // The time stamps are for the cache's side file; a download to a chosen path has none.
        if (outcome != TaskResult::Failed && request.savePath.empty() && callback) {
            std::string now = std::to_string(static_cast<long long>(std::time(nullptr)));
            headers.set("Tavix-Response-Time", now);
            headers.set("Tavix-Save-Time", now);
            callback->saveHeaders(filePath, headers, status);
        }
    } else {
        file.discard();
    }
    // The fields were made on this thread and nothing reads them after the completion: freed
    // here they go back to this thread's allocator cache for the next transfer's head, where the
    // main thread's free (the task ends there) would leave each new head to the slow path.
    headers = HttpResponseHeader();
    result = outcome;
    if (callback) {
        callback->onComplete(outcome, this);
    }
}

}  // namespace tavix
