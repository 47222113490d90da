#pragma once

#include "runtime/dom/AsyncScriptQueue.h"
#include "runtime/dom/DomNode.h"
#include "runtime/dom/HtmlParser.h"
#include "runtime/dom/ScriptPreloader.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tavix {

class DomParserHost;

// Owns the document's tree and drives its scripts. Gumbo parses the whole page (it cannot be fed
// one token at a time); the loader then walks the tree in document order, runs each script the
// parser made as it reaches it (inline text at once, "src" files after their fetch, strictly in
// order; "defer" files after the walk, in order; "async" files whenever they come, without holding
// the walk, and the page's load waits for them; scripts of other types, modules among them, never;
// the files the parsed page names are all fetched early, a few at a time), and parses text written
// with `document.write` as a fragment inserted after the script that wrote it, before the walk goes
// on. Nodes the walk has not reached yet stay hidden from
// queries. The walk goes on from the last script, so a page costs time linear in its nodes.
// Parses are bounded (HtmlLimits): a page beyond them fails; written text beyond them, or written
// by a script nested more than kMaxWriteDepth writes deep, is dropped. Main thread only.
class DocumentLoader {
public:
    enum class State { NoPage, Parsing, WaitingForScript, WaitingForScriptsReady, Finished, Failed };
    // Browsers stop document.write at about this nesting: a script that writes itself ends here.
    static constexpr int kMaxWriteDepth = 21;

    explicit DocumentLoader(DomParserHost* host);
    ~DocumentLoader();
    DocumentLoader(const DocumentLoader&) = delete;
    DocumentLoader& operator=(const DocumentLoader&) = delete;

    // Parses the page and runs its scripts until the first external one or the end; a page beyond
    // the parse limits goes to the Failed state and the host hears pageFailed.
    void start(const std::string& url, std::string_view text);
    // A page of nothing but html, head and body, whose parse waits (document.write goes to the end
    // of the body) until finishBlank; for a game that starts from a script instead of a page.
    void startBlank(const std::string& url);
    void finishBlank();
    // The built-in adapter scripts have run: a script that arrived before may run now.
    void setScriptsReady();
    // Queues `document.write` text; it is parsed when the current script ends or a query flushes it.
    void write(std::string_view text);
    // Parses queued written text now; every DOM query and mutation calls this first.
    void flushWrites();

    // The outcome of an external script's fetch (ScriptFetchCallback): `preloadId` 0 is the
    // script the walk waits for, others are early downloads (async scripts' files among them).
    // `pathOrError` is the cached file, or the download-result JSON of a failure.
    void scriptFetched(std::uint64_t preloadId, bool loaded, const std::string& url,
                       const std::string& pathOrError);

    State state() const { return m_state; }
    // The page is in quirks mode (no doctype, or an old one): lengths in styles may lack units.
    bool quirksMode() const { return m_quirks; }
    // The parsed script that runs now (document.currentScript); null between scripts.
    DomNode* runningScript() const { return m_running; }
    const std::string& documentUrl() const { return m_documentUrl; }
    DomNode* document() const { return m_document.get(); }
    // The "html" element; null before a page or when script removed it.
    DomNode* rootElement() const;

    // Calls `visit` with each script element the parser made in `document` (a parsed page at
    // `documentUrl`) that names a file, and the file's address, in document order; scripts in
    // template content are inert and left out.
    static void forEachScriptSource(DomNode* document, const std::string& documentUrl,
                                    const std::function<void(DomNode*, const std::string&)>& visit);

    // Nodes of the document that hang in no tree (made by createElement or removed by script).
    void keepDetached(std::unique_ptr<DomNode> node);
    // Takes a detached node back before it joins a tree; null when it is not one of them.
    std::unique_ptr<DomNode> takeDetached(DomNode* node);
    bool isDetachedRoot(DomNode* node) const { return m_detached.contains(node); }
    // Whether the walk keeps `node` for a later step (where it goes on, where written text goes,
    // the script it fetches or runs).
    bool refersTo(const DomNode* node) const {
        return node == m_cursor || node == m_insertionParent || node == m_insertionPoint ||
               node == m_fetching || node == m_running;
    }

private:
    void run();
    void step();
    // The first script in document order the parser made and the walk has not started; reveals
    // every node on the way.
    DomNode* nextScript();
    void preloadScripts();
    void fetchScript(DomNode* script, const std::string& url);
    void takePreloaded();
    // Starts (or follows) the download of an async script's file; the walk goes on at once.
    void fetchAsync(DomNode* script, const std::string& url);
    // Hands a finished download to the async script waiting for it; false while it runs or when
    // none waits.
    bool takeAsyncDownload(std::uint64_t download);
    // Runs the async scripts whose files have come, unless a step or a script is under way (the
    // walk's loop runs them between its steps); the last one tells the host once the page has loaded.
    void runArrivedAsync();
    void scriptDone(bool loaded, const std::string& url, const std::string& pathOrError);
    void runInline(DomNode* script);
    void runFetched(const std::string& url, const std::string& path);
    // The parse reached the page's end: deferred scripts run next, then finish.
    void endParse();
    void runNextDeferred();
    void finish();

    DomParserHost* m_host;
    HtmlLimits m_limits;
    State m_state = State::NoPage;
    // The script the walk started last; the next step goes on after it while it is in the tree.
    DomNode* m_cursor = nullptr;
    // How many write steps made the script that runs now.
    int m_writerDepth = 0;
    // Nodes the parses made, against the limit.
    uint64_t m_parsedNodes = 0;
    std::string m_documentUrl;
    std::unique_ptr<DomNode> m_document;
    std::unordered_map<DomNode*, std::unique_ptr<DomNode>> m_detached;
    std::string m_pendingWrite;
    // The script whose file is being fetched, and the one that runs now.
    DomNode* m_fetching = nullptr;
    DomNode* m_running = nullptr;
    // Scripts with src and defer, in document order, run after the parse.
    std::vector<DomNode*> m_deferred;
    size_t m_nextDeferred = 0;
    bool m_parseEnded = false;
    bool m_quirks = false;
    // Written nodes go into this parent after this node (the current script, then the last
    // node written after it).
    DomNode* m_insertionParent = nullptr;
    DomNode* m_insertionPoint = nullptr;
    bool m_scriptsReady = false;
    std::string m_deferredUrl;
    std::string m_deferredPath;
    bool m_inRun = false;
    // A step of the walk is under way: async scripts wait for its end.
    bool m_stepping = false;
    // Async scripts are running now: they may not write into the document.
    bool m_inAsync = false;
    AsyncScriptQueue m_async;
    // The host heard the page loaded while async scripts were still to run.
    bool m_asyncHeld = false;
    ScriptPreloader m_preloader;
    // The early download the walk waits for; 0 when it fetches the script itself.
    std::uint64_t m_waitingFor = 0;
    // Fetch callbacks check this before they touch a loader that may be gone.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace tavix
