#include "runtime/services/network/HttpTask.h"

#include <cerrno>
#include <ctime>
#include <mutex>
#include <set>

#include "runtime/core/Log.h"
#include "runtime/core/Url.h"
#include "runtime/services/network/HttpRequest_oc_impl.h"

namespace tavix {

namespace {

bool isRedirect(long status) {
    return status >= 301 && status <= 303;
}

// rename replaces a file in one step; only what it cannot replace (an empty directory) is removed
// first. Unlinking up front would cost a second name look-up per download in a large directory.
bool replaceWithTempFile(const std::string& tempPath, const std::string& filePath) {
    if (renameFile(tempPath, filePath)) {
        return true;
    }
    removeFile(filePath);
    return renameFile(tempPath, filePath);
}

// Temp files of the downloads under way. Two downloads of one URL at once (a game making several
// sounds of one file) must not write into, and rename away, each other's temp file: the second
// gets "#temp2" and so on. The first keeps the plain "#temp" name.
class TempPaths {
public:
    std::string claim(const std::string& filePath) {
        std::lock_guard lock(m_lock);
        std::string path = filePath + "#temp";
        for (int n = 2; m_inUse.count(path) != 0; ++n) {
            path = filePath + "#temp" + std::to_string(n);
        }
        m_inUse.insert(path);
        return path;
    }
    void release(const std::string& path) {
        if (!path.empty()) {
            std::lock_guard lock(m_lock);
            m_inUse.erase(path);
        }
    }

private:
    std::mutex m_lock;
    std::set<std::string> m_inUse;
};

TempPaths& tempPaths() {
    static TempPaths paths;
    return paths;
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
    tempPaths().release(tempPath);
    ids().remove(id);
}

void HttpTask::prepareStart(std::unique_ptr<TransferHandle> handle) {
    transfer = std::move(handle);
    status = 0;
    written = 0;
    file.close();
    if (request.isFileType()) {
        tempPaths().release(tempPath);
        tempPath = tempPaths().claim(filePath);
    }
}

bool HttpTask::openTempFile() {
    if (!request.isFileType() || file) {
        return true;
    }
    if (!filePath.empty()) {
        // Downloads mostly go into folders that exist: the folders are made only when missing.
        if (!file.create(tempPath) && errno == ENOENT && makeParentDirectories(tempPath)) {
            file.create(tempPath);
        }
    }
    if (!file) {
        logMessage(LogError, "Could not create file: %s", tempPath.c_str());
        return false;
    }
    return true;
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
        file.create(tempPath);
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
    return true;
}

// A small compressed body may inflate without end: past the limit the request fails.
bool HttpTask::withinMemoryLimit(std::uint64_t held, size_t more) const {
    if (more <= request.maxMemoryBody && held <= request.maxMemoryBody - more) {
        return true;
    }
    logMessage(LogError, "The body of %s is larger than %llu bytes", request.url.c_str(),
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
    file.close();
    const bool fileType = request.isFileType();
    if (outcome == TaskResult::Done) {
        if (isRedirect(status)) {
            takeRedirect();
            outcome = request.url.empty() ? TaskResult::Failed : TaskResult::Redirected;
            if (fileType) {
                removeFile(tempPath);
            }
        } else if (status == 304) {
            if (fileType) {
                removeFile(tempPath);
            }
        } else if (fileType) {
            // A cache download goes through the cache, which keeps a good copy over an error body.
            bool moved = false;
            if (request.savePath.empty() && callback) {
                moved = callback->finishDownload(tempPath, filePath, status);
            } else {
                moved = replaceWithTempFile(tempPath, filePath);
            }
            if (!moved) {
                logMessage(LogError, "Could not move %s to %s", tempPath.c_str(), filePath.c_str());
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
    } else if (fileType) {
        removeFile(tempPath);
    }
    result = outcome;
    if (callback) {
        callback->onComplete(outcome, this);
    }
}

}  // namespace tavix
