#pragma once

#include <memory>
#include <string>

namespace tavix {

class DomNode;
class ScriptFetchCallback;

// What the document loader needs of the running game: fetching and running scripts and the
// "page loaded" step. The real host goes through the network road and the script engine
// (NetworkDomParserHost); tests may serve pages from memory.
class DomParserHost {
public:
    virtual ~DomParserHost() = default;

    // Fetches an external script; the callback hears exactly one outcome, now or later.
    virtual void fetchScript(const std::string& url, std::unique_ptr<ScriptFetchCallback> callback) = 0;
    // Runs a fetched script file under its URL.
    virtual void runScriptFile(const std::string& url, const std::string& path) = 0;
    virtual void runScriptText(const std::string& text, const std::string& url, int line) = 0;
    // An external script could not be fetched (its download-result JSON); it is skipped.
    virtual void scriptFailed(const std::string& json) {}
    // A parsed script ran ("load") or its file could not be had ("error"): the element hears it.
    virtual void scriptEvent(DomNode* script, const char* type) {}
    // The parse reached the page's end and deferred scripts run next ("interactive").
    virtual void htmlParsed() {}
    // The page was parsed to its end and its deferred scripts ran: "onHtmlLoaded" and the starting
    // state. `asyncPending`: some of its async scripts have yet to run or fail; asyncScriptsDone
    // follows once they all have (the page's load waits for them).
    virtual void htmlLoaded(bool asyncPending) = 0;
    virtual void asyncScriptsDone() {}
    // The page from `url` was refused (beyond the parse limits): the error state.
    virtual void pageFailed(const std::string& url, const std::string& reason) {}
    // The start page arrived from `url`: relative URLs and web storage now belong to its origin.
    virtual void pageArrived(const std::string& url) {}
    // The charset the server declared for a fetched URL; "" when none.
    virtual std::string charsetOf(const std::string& url) { return {}; }
};

}  // namespace tavix
