#pragma once

#include "runtime/services/network/UrlRequestListener.h"

#include <cstdint>
#include <memory>
#include <string>

namespace tavix {

class ScriptFetchCallback;

// Network's listener of one external script of the page. Any outcome but a 200 is a failure,
// which the loader reports to the host as "@onError" in the script's turn, and skips the script.
class PageLoadListener : public UrlRequestListener {
public:
    explicit PageLoadListener(std::unique_ptr<ScriptFetchCallback> callback);
    ~PageLoadListener() override;

    void onSuccess(const std::string& url, const std::string& filePath) override;
    void onSuccess(const std::string&, const std::uint8_t*, size_t, bool) override {}
    void onError(const std::string& json) override;
    void onTimeout(const std::string& json) override;
    void onHeader(const std::string&, std::int32_t status) override { m_status = status; }

private:
    std::unique_ptr<ScriptFetchCallback> m_callback;
    std::int32_t m_status = 0;
};

}  // namespace tavix
