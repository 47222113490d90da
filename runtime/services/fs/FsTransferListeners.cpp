/*
 * Turns Network's events for one download, sub-package download or upload into calls on the
 * script's callback object. Errors and timeouts become onError with a text. Downloads keep the
 * HTTP status from onHeader, so onSuccess can treat any status other than 200 as a failure. A
 * download built with checkStatus reports only success or error; without it, headers, progress and
 * abort also reach the script.
 */
#include "runtime/services/fs/FsTransferListeners.h"

#include "runtime/core/PlatformFiles.h"
#include "runtime/core/ScriptCallHelpers.h"
#include "runtime/core/ScriptKeys.h"
#include "runtime/services/network/DownloadResultJson.h"

namespace tavix {

namespace {

void callError(CoreObject* callback, const std::string& text) {
    Variant args[] = {Variant::fromStdString(text)};
    CoreObject::callMethodByKey(callback, VariantUndefined, ScriptKeys::OnError, 1, args);
}

}  // namespace

void DownloadFileListener::onSuccess(const std::string& url, const std::string& filePath) {
    // m_status holds what onHeader stored. If no header event came, it stays 0, and a checked
    // download is reported as failed.
    if (m_checkStatus && m_status != 200) {
        // The body of a failed answer is no file the game asked for; the temporary file goes.
        removeFile(filePath);
        onError(makeDownloadResultJson(url, filePath, m_status));
        return;
    }
    // The script receives the disk path first, then the script path under which the file was
    // requested.
    callMethodWithStrings(m_callback.get(), ScriptKeys::OnSuccess, filePath.c_str(), m_scriptPath.c_str());
}

void DownloadFileListener::onError(const std::string& json) {
    callError(m_callback.get(), json);
}

void DownloadFileListener::onHeader(const std::string& headersJson, std::int32_t status) {
    m_status = status;
    if (!m_checkStatus) {
        // A checked download keeps headers to itself and only uses the status above.
        callMethodWithStringAndNumber(m_callback.get(), "onHeader", headersJson.c_str(), status);
    }
}

void DownloadFileListener::onProgress(std::int64_t loaded, std::int64_t total) {
    if (!m_checkStatus) {
        callMethodWithNumbers(m_callback.get(), "onProgress", loaded, total);
    }
}

void DownloadFileListener::onAbort() {
    if (m_checkStatus) {
        // A checked download turns an abort into onError("abort") instead of calling onAbort.
        onError("abort");
    } else if (m_callback) {
        CoreObject::callMethod(m_callback.get(), VariantUndefined, "onAbort", 0, nullptr);
    }
}

void SubpackDownloadListener::onSuccess(const std::string& url, const std::string& filePath) {
    // Sub-packages have no checkStatus switch: any status other than 200, including a missing
    // header (0), fails.
    if (m_status != 200) {
        // A failed answer must not stay where the next call would take it for the sub-package.
        removeFile(filePath);
        onError(makeDownloadResultJson(url, filePath, m_status));
        return;
    }
    Variant args[] = {Variant::fromStdString(filePath)};
    CoreObject::callMethodByKey(m_callback.get(), VariantUndefined, ScriptKeys::OnSuccess, 1, args);
}

void SubpackDownloadListener::onError(const std::string& json) {
    callError(m_callback.get(), json);
}

void SubpackDownloadListener::onProgress(std::int64_t loaded, std::int64_t total) {
    callMethodWithNumbers(m_callback.get(), "onProgress", loaded, total);
}

// In text mode, null bytes give an empty string whatever the length. In binary mode the body
// becomes an ArrayBuffer of exactly length bytes.
void UploadFileListener::onSuccess(const std::string&, const std::uint8_t* bytes, size_t length,
                                   bool binary) {
    // Network's bytes live only during this call, so the script gets its own copy.
    Variant body =
        binary ? Variant::fromBuffer(VariantArrayBuffer, const_cast<std::uint8_t*>(bytes),
                                     static_cast<uint32_t>(length))
               : Variant::fromString(bytes ? reinterpret_cast<const char*>(bytes) : "", bytes ? length : 0);
    CoreObject::callMethodByKey(m_callback.get(), VariantUndefined, ScriptKeys::OnSuccess, 1, &body);
}

void UploadFileListener::onError(const std::string& json) {
    callError(m_callback.get(), json);
}

void UploadFileListener::onHeader(const std::string& headersJson, std::int32_t) {
    callMethodWithString(m_callback.get(), "onHeader", headersJson.c_str());
}

void UploadFileListener::onProgress(std::int64_t loaded, std::int64_t total) {
    callMethodWithNumbers(m_callback.get(), "onProgress", loaded, total);
}

void UploadFileListener::onAbort() {
    // onAbort is called only when a callback object is held; the other methods call without this
    // check.
    if (m_callback) {
        CoreObject::callMethod(m_callback.get(), VariantUndefined, "onAbort", 0, nullptr);
    }
}

}  // namespace tavix
