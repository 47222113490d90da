/*
 * Declares the three listeners that fs transfers hand to Network, one per request. Each overrides
 * both onSuccess forms of UrlRequestListener but acts only on the one its request produces: the
 * file-path form for downloads, the byte form for uploads. onTimeout forwards its text to onError
 * in all three, so the script sees a timeout as an ordinary error.
 */
#pragma once

#include "runtime/core/CoreObject.h"
#include "runtime/core/ScriptRef.h"
#include "runtime/services/network/UrlRequestListener.h"

#include <string>

namespace tavix {

// Network's events of one fs transfer as calls of the script's callback object. Each keeps the
// callback alive until Network deletes it after its last event.

class DownloadFileListener : public UrlRequestListener {
public:
    // With checkStatus the listener hides header, progress and abort events and rejects answers
    // whose status is not 200.
    DownloadFileListener(CoreObject* callback, std::string scriptPath, bool checkStatus)
        : m_callback(callback), m_scriptPath(std::move(scriptPath)), m_checkStatus(checkStatus) {}

    void onSuccess(const std::string& url, const std::string& filePath) override;
    // A download's result arrives as a saved file, so the byte form of onSuccess is ignored.
    void onSuccess(const std::string&, const std::uint8_t*, size_t, bool) override {}
    void onError(const std::string& json) override;
    void onTimeout(const std::string& json) override { onError(json); }
    void onHeader(const std::string& headersJson, std::int32_t status) override;
    void onProgress(std::int64_t loaded, std::int64_t total) override;
    void onAbort() override;

private:
    ScriptRef<CoreObject> m_callback;
    std::string m_scriptPath;
    // Stays 0 until onHeader reports a status.
    std::int32_t m_status = 0;
    // Fixed at construction; every handler reads it to decide what reaches the script.
    bool m_checkStatus;
};

class SubpackDownloadListener : public UrlRequestListener {
public:
    explicit SubpackDownloadListener(CoreObject* callback) : m_callback(callback) {}

    void onSuccess(const std::string& url, const std::string& filePath) override;
    void onSuccess(const std::string&, const std::uint8_t*, size_t, bool) override {}
    void onError(const std::string& json) override;
    void onTimeout(const std::string& json) override { onError(json); }
    // Only the status is recorded; the headers are not passed to the script.
    void onHeader(const std::string&, std::int32_t status) override { m_status = status; }
    void onProgress(std::int64_t loaded, std::int64_t total) override;

private:
    ScriptRef<CoreObject> m_callback;
    std::int32_t m_status = 0;
};

class UploadFileListener : public UrlRequestListener {
public:
    explicit UploadFileListener(CoreObject* callback) : m_callback(callback) {}

    // An upload's answer arrives as bytes, so the file-path form of onSuccess is ignored.
    void onSuccess(const std::string&, const std::string&) override {}
    void onSuccess(const std::string& url, const std::uint8_t* bytes, size_t length, bool binary) override;
    void onError(const std::string& json) override;
    void onTimeout(const std::string& json) override { onError(json); }
    void onHeader(const std::string& headersJson, std::int32_t status) override;
    void onProgress(std::int64_t loaded, std::int64_t total) override;
    void onAbort() override;

private:
    ScriptRef<CoreObject> m_callback;
};

}  // namespace tavix
