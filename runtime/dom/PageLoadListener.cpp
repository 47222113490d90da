/*
 * Turns Network's outcome for one script into one call on its ScriptFetchCallback, using the
 * status that the header callback recorded.
 */
#include "runtime/dom/PageLoadListener.h"

#include "runtime/dom/ScriptFetchCallback.h"
#include "runtime/services/network/DownloadResultJson.h"

namespace tavix {

PageLoadListener::PageLoadListener(std::unique_ptr<ScriptFetchCallback> callback)
    : m_callback(std::move(callback)) {}

PageLoadListener::~PageLoadListener() = default;

void PageLoadListener::onSuccess(const std::string& url, const std::string& filePath) {
    // The status stays 0 when no header came, so such a download counts as failed.
    if (m_status == 200) {
        m_callback->scriptLoaded(url, filePath);
        return;
    }
    // A non-200 body is reported as a failure, with JSON built from the URL, file and status.
    onError(makeDownloadResultJson(url, filePath, m_status));
}

void PageLoadListener::onError(const std::string& json) {
    m_callback->scriptFailed(json);
}

void PageLoadListener::onTimeout(const std::string& json) {
    m_callback->scriptTimedOut(json);
}

}  // namespace tavix
