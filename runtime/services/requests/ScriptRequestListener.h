#pragma once

#include "runtime/core/CoreObject.h"
#include "runtime/core/ScriptRef.h"
#include "runtime/services/network/UrlRequestListener.h"

namespace tavix {

// Turns Network's events for one script request into calls of the script's callback object
// ("onSuccess", "onError", "onTimeout", "onHeader", "onProgress", "onAbort"); a missing method is
// skipped.
class ScriptRequestListener : public UrlRequestListener {
public:
    // Keeps the callback object alive until Network deletes the listener; it may be null.
    explicit ScriptRequestListener(CoreObject* callback) : m_callback(callback) {}

    void onSuccess(const std::string& url, const std::string& filePath) override;
    void onSuccess(const std::string& url, const std::uint8_t* bytes, size_t length, bool binary) override;
    void onError(const std::string& json) override;
    void onTimeout(const std::string& json) override;
    void onHeader(const std::string& headersJson, std::int32_t status) override;
    void onProgress(std::int64_t loaded, std::int64_t total) override;
    void onAbort() override;

private:
    ScriptRef<CoreObject> m_callback;
};

}  // namespace tavix
