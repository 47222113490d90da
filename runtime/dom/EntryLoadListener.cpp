/*
 * Requests the start page and reacts to its outcome. loadEntry builds the request from the
 * options, hands it to the network with an EntryLoadListener, and prefetches the scripts the
 * page's last copy named. onHeader records the status and onSuccess later checks it: only a 200
 * page reaches the document. Any other status, an error or a time-out puts the context into the
 * error state instead.
 */
#include "runtime/dom/EntryLoadListener.h"

#include "oskit/foundation/UrlForLog.h"
#include "runtime/core/Log.h"
#include "runtime/core/NativeContext.h"
#include "runtime/core/NativeOptions.h"
#include "runtime/core/ScriptCallHelpers.h"
#include "runtime/dom/LastPageScripts.h"
#include "runtime/dom/PageRequest.h"
#include "runtime/services/network/DownloadResultJson.h"
#include "runtime/services/network/Network.h"

#include <rapidjson/document.h>

namespace tavix {

EntryLoadListener::EntryLoadListener(NativeContext* context, DomParser* document)
    : m_context(context), m_document(document) {}

void EntryLoadListener::onSuccess(const std::string& url, const std::string& filePath) {
    // A success with no header leaves m_status at 0, so it fails here too.
    if (m_status != 200) {
        entryFailed(makeDownloadResultJson(url, filePath, m_status));
        return;
    }
    callMethodWithString(m_context->tavixNative().get(), "launch", url.c_str());
    if (m_context->debugMode()) {
        logMessage(LogInfo, "game url: %s", oskit::urlForLog(url).c_str());
    }
    // The host learns the page's origin before loadHtml starts the parse, which resolves relative
    // URLs against it.
    if (m_document->host()) {
        m_document->host()->pageArrived(url);
    }
    m_document->loadHtml(url, filePath);
}

void EntryLoadListener::onError(const std::string& json) {
    entryFailed(json);
}

// Unlike entryFailed, a time-out logs nothing before the error state.
void EntryLoadListener::onTimeout(const std::string& json) {
    m_context->setState(RunStateError, json);
}

// The JSON is read only for the log line; a missing or mistyped field logs "" or 0, and the state
// gets the JSON unchanged.
void EntryLoadListener::entryFailed(const std::string& json) {
    rapidjson::Document result;
    result.Parse(json.c_str());
    const char* url = "";
    int code = 0;
    if (result.IsObject()) {
        if (result.HasMember("url") && result["url"].IsString()) {
            url = result["url"].GetString();
        }
        if (result.HasMember("code") && result["code"].IsInt()) {
            code = result["code"].GetInt();
        }
    }
    logMessage(LogError, "Downloading %s FAILED. errorCode: %d", oskit::urlForLog(url).c_str(), code);
    m_context->setState(RunStateError, json);
}

void loadEntry(NativeContext* context, Network& network, DomParser* document) {
    const int timeout = getIntOption("loadingTimeout", 0);
    RequestInfo info =
        pageRequest(getOptionString("Entry", ""), timeout > 0 ? static_cast<std::uint64_t>(timeout) : 0,
                    kStartPageDeadlineMs);
    // Copied because info is moved into the request below.
    const std::string url = info.url;
    network.request(std::move(info), std::make_unique<EntryLoadListener>(context, document));
    prefetchLastPageScripts(network, url, document && document->host() ? document->host()->charsetOf(url) : "");
}

}  // namespace tavix
