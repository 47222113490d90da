#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/core/IdTable.h"
#include "runtime/core/PlatformFiles.h"
#include "runtime/services/cache/HttpResponseHeader.h"
#include "runtime/services/network/DownloadFile.h"
#include "runtime/services/network/IUrlTaskCallback.h"
#include "runtime/services/network/RequestInfo.h"
#include "runtime/services/network/SharedDownload.h"
#include "runtime/services/network/UrlRequestListener.h"

namespace tavix {

class HttpRequest_oc_impl;

// Owns the current transfer of a task; letting it go cleans the transfer up, after which the
// transfer no longer touches the task.
class TransferHandle {
public:
    explicit TransferHandle(std::shared_ptr<HttpRequest_oc_impl> transfer)
        : m_transfer(std::move(transfer)) {}
    ~TransferHandle();
    TransferHandle(const TransferHandle&) = delete;
    TransferHandle& operator=(const TransferHandle&) = delete;
    HttpRequest_oc_impl* operator->() const { return m_transfer.get(); }
    HttpRequest_oc_impl& get() const { return *m_transfer; }

private:
    std::shared_ptr<HttpRequest_oc_impl> m_transfer;
};

// One request from Network::request to its last event. The transfer steps (onStatus, onData,
// onComplete) run on the network thread while the main thread leaves the task alone.
class HttpTask {
public:
    static constexpr int kMaxRedirects = 20;

    HttpTask(RequestInfo request, std::unique_ptr<UrlRequestListener> listener,
             std::unique_ptr<IUrlTaskCallback> callback);
    // Frees the id and closes the file (a named temporary file stays on disk).
    ~HttpTask();
    HttpTask(const HttpTask&) = delete;
    HttpTask& operator=(const HttpTask&) = delete;

    // The process's task ids (main thread).
    static IdTable& ids();

    // Main thread, before each start: takes the transfer and forgets the previous attempt.
    void prepareStart(std::unique_ptr<TransferHandle> handle);
    // Network thread, as the transfer is about to be sent: opens (emptied) the temporary file of a
    // file type unless a paused attempt left it open. False (logged) when it cannot be made.
    // Creating files here keeps that work off the main thread.
    bool openTempFile();
    void onStatus(long code);
    // False when the bytes could not be stored.
    bool onData(const std::uint8_t* bytes, size_t size);
    void onComplete(TaskResult result);

    RequestInfo request;
    std::string filePath;
    std::int32_t status = 0;
    std::vector<std::uint8_t> data;
    std::int64_t written = 0;
    std::int64_t totalLength = 0;
    bool waiting = false;
    // False for Network::requestSync: the transfer reports only its completion, and the response
    // head waits in heldHead for the listener.
    bool async = true;
    TaskResult result = TaskResult::Done;
    std::int32_t id = 0;
    bool headerDelivered = false;
    // A synchronous request's end: every attempt (redirects included) gets what is left of it.
    std::optional<std::chrono::steady_clock::time_point> syncDeadline;
    // Main thread: the caller aborted the request; of the events still on their way only the final
    // one reaches the listener, as after a browser's abort().
    bool abortRequested = false;
    int redirects = 0;
    std::unique_ptr<TransferHandle> transfer;
    // The response head of the current attempt (network thread; emptied at its completion).
    HttpResponseHeader headers;
    std::unique_ptr<IUrlTaskCallback> callback;
    std::unique_ptr<UrlRequestListener> listener;
    // A synchronous request's response head (headers JSON and status), given to the listener just
    // before its final event.
    struct Head {
        std::string json;
        std::int32_t status = 0;
    };
    std::optional<Head> heldHead;
    // Main thread: the download this request shares with identical ones (first or joiner), and
    // the head its transfer delivered, which the joiners hear as it comes (or, when they joined
    // after it, before their first progress or final event).
    std::shared_ptr<SharedDownload> shared;
    std::optional<Head> deliveredHead;
    // A joiner has heard the current head of the shared download.
    bool heardSharedHead = false;
    // A joiner's outcome is the shared transfer's, which the first request already logged.
    bool sharedOutcome = false;
    DownloadFile file;

private:
    // Make the file's body and the folders above it (openTempFile).
    bool createFile();
    bool makeFolderOfFile();
    void takeRedirect();
    // Whether `more` bytes may join `held` under maxMemoryBody; logs when not.
    bool withinMemoryLimit(std::uint64_t held, size_t more) const;
};

}  // namespace tavix
