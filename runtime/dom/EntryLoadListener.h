#pragma once

#include "runtime/core/ObjectRef.h"
#include "runtime/dom/DomParser.h"
#include "runtime/services/network/UrlRequestListener.h"

#include <cstdint>
#include <string>

namespace tavix {

class NativeContext;
class Network;

// Network's listener of the start page. A page that arrives with 200 is handed to the document;
// anything else puts the context into the error state, which tells the host "@onError".
class EntryLoadListener : public UrlRequestListener {
public:
    EntryLoadListener(NativeContext* context, DomParser* document);

    void onSuccess(const std::string& url, const std::string& filePath) override;
    void onSuccess(const std::string&, const std::uint8_t*, size_t, bool) override {}
    void onError(const std::string& json) override;
    void onTimeout(const std::string& json) override;
    void onHeader(const std::string&, std::int32_t status) override { m_status = status; }

private:
    void entryFailed(const std::string& json);

    NativeContext* m_context;
    ObjectRef<DomParser> m_document;
    std::int32_t m_status = 0;
};

// Requests the start page (option "Entry", idle time-out option "loadingTimeout" in milliseconds, 0
// for the network's default, and the whole-load deadline of pageRequest) for `document`, and the
// scripts its last copy named. The player's launch calls it in the web-page run modes.
void loadEntry(NativeContext* context, Network& network, DomParser* document);

}  // namespace tavix
