#pragma once

#include "runtime/dom/DomParserHost.h"

#include <functional>
#include <string>

namespace tavix {

class NativeContext;
class Network;

// The document loader's host in a running game: scripts come through the context's network road
// and run in its script engine; a parsed script's end calls `tavix_native.onScriptEvent`, the end of
// the parse `onHtmlParsed` (when deferred scripts are to run), the end of the page
// `onHtmlLoaded(asyncPending)`, which also sets the starting state, and the end of the async
// scripts it waited for `onAsyncScriptsDone`.
class NetworkDomParserHost : public DomParserHost {
public:
    // The charset the download cache recorded for a URL ("" when none).
    using CharsetLookup = std::function<std::string(const std::string& url)>;

    // Sets the download cache's base URL and web storage's origin.
    using PageArrived = std::function<void(const std::string& url)>;

    NetworkDomParserHost(NativeContext* context, Network* network, CharsetLookup charsets = {},
                         PageArrived pageArrived = {});

    void fetchScript(const std::string& url, std::unique_ptr<ScriptFetchCallback> callback) override;
    void runScriptFile(const std::string& url, const std::string& path) override;
    void runScriptText(const std::string& text, const std::string& url, int line) override;
    void scriptFailed(const std::string& json) override;
    void scriptEvent(DomNode* script, const char* type) override;
    void htmlParsed() override;
    void htmlLoaded(bool asyncPending) override;
    void asyncScriptsDone() override;
    void pageFailed(const std::string& url, const std::string& reason) override;
    std::string charsetOf(const std::string& url) override;
    void pageArrived(const std::string& url) override;

private:
    NativeContext* m_context;
    Network* m_network;
    CharsetLookup m_charsets;
    PageArrived m_pageArrived;
};

}  // namespace tavix
