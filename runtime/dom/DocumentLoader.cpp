#include "runtime/dom/DocumentLoader.h"

#include "oskit/foundation/UrlForLog.h"
#include "runtime/core/Log.h"
#include "runtime/core/Url.h"
#include "runtime/dom/DomParserHost.h"
#include "runtime/dom/HtmlParser.h"
#include "runtime/dom/ScriptFetchCallback.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace tavix {

namespace {

// The next node in document order after `node`, not descending below it when `descend` is false.
DomNode* nextInOrder(DomNode* node, bool descend) {
    if (descend && !node->children().empty()) {
        return node->children().front().get();
    }
    for (DomNode* at = node; at; at = at->parent()) {
        DomNode* parent = at->parent();
        if (!parent) {
            return nullptr;
        }
        size_t index = static_cast<size_t>(at->indexInParent()) + 1;
        if (index < parent->children().size()) {
            return parent->children()[index].get();
        }
    }
    return nullptr;
}

// Calls `visit` for `node` and everything below it.
template <class Visit>
void forSubtree(DomNode* node, Visit visit) {
    std::vector<DomNode*> stack{node};
    while (!stack.empty()) {
        DomNode* at = stack.back();
        stack.pop_back();
        visit(at);
        for (const auto& child : at->children()) {
            stack.push_back(child.get());
        }
    }
}

// Whether a script element holds script to run: no type, an empty one or a JavaScript MIME type
// (as written, without parameters). Other types hold data a page reads (shader text, templates,
// JSON) and never run. Nor do modules: the engine's interface evaluates classic scripts only and
// has no module loader, so a page gets what a browser without modules gives it (a module hears no
// event, and "nomodule" means nothing: those scripts run).
// Without a type, a language attribute names one ("text/" and the language).
bool runsAsScript(const DomNode& script) {
    std::string written;
    if (const std::string* type = script.attribute("type")) {
        written = *type;
    } else if (const std::string* language = script.attribute("language"); language && !language->empty()) {
        written = "text/" + *language;
    }
    const size_t first = written.find_first_not_of(" \t\n\f\r");
    if (first == std::string::npos) {
        return true;
    }
    const size_t last = written.find_last_not_of(" \t\n\f\r");
    std::string essence = written.substr(first, last - first + 1);
    std::transform(essence.begin(), essence.end(), essence.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    static constexpr std::string_view kTypes[] = {
        "application/ecmascript", "application/javascript", "application/x-ecmascript", "application/x-javascript",
        "text/ecmascript",        "text/javascript",        "text/javascript1.0",       "text/javascript1.1",
        "text/javascript1.2",     "text/javascript1.3",     "text/javascript1.4",       "text/javascript1.5",
        "text/jscript",           "text/livescript",        "text/x-ecmascript",        "text/x-javascript"};
    return std::find(std::begin(kTypes), std::end(kTypes), essence) != std::end(kTypes);
}

// A parsed script that names a file and waits for the end of the parse to run.
bool isDeferred(const DomNode& script) {
    return script.attribute("src") && script.attribute("defer") && !script.attribute("async");
}

// A parsed script that names a file and runs whenever it comes, without holding the parse.
bool isAsync(const DomNode& script) {
    return script.attribute("src") && script.attribute("async");
}

// Shows `node` and everything below it to queries.
void reveal(DomNode* node) {
    forSubtree(node, [](DomNode* at) { at->setPending(false); });
}

}  // namespace

DocumentLoader::DocumentLoader(DomParserHost* host)
    : m_host(host), m_preloader([this](std::uint64_t id, const std::string& url) {
          m_host->fetchScript(url, std::make_unique<ScriptFetchCallback>(this, m_alive, id));
      }) {}

DocumentLoader::~DocumentLoader() {
    m_alive.reset();
}

DomNode* DocumentLoader::rootElement() const {
    if (!m_document) {
        return nullptr;
    }
    for (const auto& child : m_document->children()) {
        if (child->type() == DomNode::Type::Element) {
            return child.get();
        }
    }
    return nullptr;
}

void DocumentLoader::start(const std::string& url, std::string_view text) {
    if (m_state != State::NoPage) {
        logMessage(LogError, "DocumentLoader: a page is loaded already, %s ignored",
                   oskit::urlForLog(url).c_str());
        return;
    }
    m_documentUrl = url;
    m_limits = HtmlLimits::fromOptions();
    HtmlParse parse = HtmlParser::parseDocument(text, m_limits);
    if (!parse.root) {
        logMessage(LogError, "DocumentLoader: %s not loaded: %s", oskit::urlForLog(url).c_str(),
                   parse.error.c_str());
        m_state = State::Failed;
        m_host->pageFailed(url, parse.error);
        return;
    }
    m_document = std::move(parse.root);
    m_parsedNodes = parse.nodes;
    m_quirks = parse.quirks;
    m_state = State::Parsing;
    preloadScripts();
    run();
}

void DocumentLoader::forEachScriptSource(DomNode* document, const std::string& documentUrl,
                                         const std::function<void(DomNode*, const std::string&)>& visit) {
    // The same walk as nextScript's, over the whole page as parsed; the page's size is bounded.
    for (DomNode* node = document; node; node = nextInOrder(node, node->type() != DomNode::Type::Template)) {
        if (node->isHtml(GUMBO_TAG_SCRIPT) && node->parserInserted() && runsAsScript(*node)) {
            if (const std::string* src = node->attribute("src")) {
                visit(node, Url::fromRelative(documentUrl, *src).toString());
            }
        }
    }
}

void DocumentLoader::preloadScripts() {
    forEachScriptSource(m_document.get(), m_documentUrl,
                        [this](DomNode* node, const std::string& url) { m_preloader.add(node, url); });
}

void DocumentLoader::startBlank(const std::string& url) {
    if (m_state != State::NoPage) {
        logMessage(LogError, "DocumentLoader: a page is loaded already, %s ignored",
                   oskit::urlForLog(url).c_str());
        return;
    }
    m_documentUrl = url;
    m_limits = HtmlLimits::fromOptions();
    HtmlParse parse =
        HtmlParser::parseDocument("<!DOCTYPE html><html><head></head><body></body></html>", m_limits);
    if (!parse.root) {
        // Limits set too low for even this; the game then runs without a document tree.
        logMessage(LogError, "DocumentLoader: no empty page for %s: %s", oskit::urlForLog(url).c_str(),
                   parse.error.c_str());
        return;
    }
    m_document = std::move(parse.root);
    m_parsedNodes = parse.nodes;
    reveal(m_document.get());
    // As if the entry script were the body's last script: it runs before the page counts as loaded.
    m_state = State::WaitingForScript;
    DomNode* root = rootElement();
    m_insertionParent = root && !root->children().empty() ? root->children().back().get() : root;
    m_insertionPoint = nullptr;
}

void DocumentLoader::finishBlank() {
    if (m_state != State::WaitingForScript || m_inRun) {
        return;
    }
    flushWrites();
    m_state = State::Parsing;
    run();
}

void DocumentLoader::run() {
    // A fetch answered while a step is running only flips the state; this loop goes on with it.
    if (m_inRun) {
        return;
    }
    m_inRun = true;
    for (;;) {
        runArrivedAsync();
        if (m_state != State::Parsing) {
            break;
        }
        m_stepping = true;
        step();
        m_stepping = false;
    }
    m_inRun = false;
}

void DocumentLoader::step() {
    if (m_parseEnded) {
        runNextDeferred();
        return;
    }
    DomNode* script = nextScript();
    if (!script) {
        endParse();
        return;
    }
    script->setStarted(true);
    m_cursor = script;
    if (!runsAsScript(*script)) {
        return;
    }
    if (isDeferred(*script)) {
        m_deferred.push_back(script);
        return;
    }
    if (isAsync(*script)) {
        fetchAsync(script, Url::fromRelative(m_documentUrl, *script->attribute("src")).toString());
        return;
    }
    m_writerDepth = script->writeDepth();
    m_insertionParent = script->parent();
    m_insertionPoint = script;
    if (const std::string* src = script->attribute("src")) {
        fetchScript(script, Url::fromRelative(m_documentUrl, *src).toString());
        return;
    }
    runInline(script);
}

void DocumentLoader::endParse() {
    m_parseEnded = true;
    m_cursor = nullptr;
    m_insertionParent = nullptr;
    m_insertionPoint = nullptr;
    reveal(m_document.get());
    if (!m_deferred.empty()) {
        m_host->htmlParsed();
    }
}

void DocumentLoader::runNextDeferred() {
    if (m_nextDeferred >= m_deferred.size()) {
        finish();
        return;
    }
    DomNode* script = m_deferred[m_nextDeferred++];
    // Nodes script removed stay with the loader (keepDetached): the pointer still holds.
    fetchScript(script, Url::fromRelative(m_documentUrl, *script->attribute("src")).toString());
}

void DocumentLoader::fetchScript(DomNode* script, const std::string& url) {
    m_fetching = script;
    m_state = State::WaitingForScript;
    m_waitingFor = m_preloader.claim(script, url);
    if (m_waitingFor == 0) {
        m_host->fetchScript(url, std::make_unique<ScriptFetchCallback>(this, m_alive));
    } else if (m_preloader.outcome(m_waitingFor)) {
        takePreloaded();
    }
}

void DocumentLoader::fetchAsync(DomNode* script, const std::string& url) {
    // Through the early downloads' queue, whether the parsed page named the file or not: nothing
    // waits for these files, and a page naming thousands of them still downloads a few at a time.
    const std::uint64_t download = m_preloader.follow(script, url);
    m_async.add(download, script);
    takeAsyncDownload(download);
}

bool DocumentLoader::takeAsyncDownload(std::uint64_t download) {
    const ScriptPreloader::Outcome* outcome = m_preloader.outcome(download);
    if (!outcome || !m_async.waitsFor(download)) {
        return false;
    }
    m_async.arrived(download, outcome->loaded, outcome->url, outcome->pathOrError);
    m_preloader.release(download);
    return true;
}

void DocumentLoader::runArrivedAsync() {
    // Never inside a step or a script, not even one that spins the run loop: the walk's loop or
    // the next answer comes back here.
    if (!m_scriptsReady || m_stepping || m_running || m_inAsync) {
        return;
    }
    m_inAsync = true;
    while (std::optional<AsyncScriptQueue::Arrived> next = m_async.take()) {
        if (next->loaded) {
            m_running = next->script;
            m_host->runScriptFile(next->url, next->pathOrError);
            m_running = nullptr;
        } else {
            m_host->scriptFailed(next->pathOrError);
        }
        m_host->scriptEvent(next->script, next->loaded ? "load" : "error");
    }
    m_inAsync = false;
    if (m_asyncHeld && m_async.unfinished() == 0) {
        m_asyncHeld = false;
        m_host->asyncScriptsDone();
    }
}

void DocumentLoader::takePreloaded() {
    ScriptPreloader::Outcome outcome = *m_preloader.outcome(m_waitingFor);
    m_preloader.release(std::exchange(m_waitingFor, 0));
    scriptDone(outcome.loaded, outcome.url, outcome.pathOrError);
}

DomNode* DocumentLoader::nextScript() {
    // Everything before the last script has been walked; only if script took it out of the tree
    // does the walk start over (started scripts are passed by).
    DomNode* node = m_cursor && m_document->isInclusiveAncestorOf(m_cursor) ? nextInOrder(m_cursor, true)
                                                                            : m_document.get();
    while (node) {
        node->setPending(false);
        if (node->isHtml(GUMBO_TAG_SCRIPT) && node->parserInserted() && !node->started()) {
            reveal(node);
            return node;
        }
        // Template content is inert: its scripts never run.
        node = nextInOrder(node, node->type() != DomNode::Type::Template);
    }
    return nullptr;
}

void DocumentLoader::runInline(DomNode* script) {
    struct Source {
        std::string text;
        int line;
    };
    // Copied first: the script may rearrange its own children while it runs.
    std::vector<Source> sources;
    for (const auto& child : script->children()) {
        if (child->type() == DomNode::Type::Text) {
            sources.push_back({child->text(), child->line()});
        }
    }
    m_running = script;
    for (const Source& source : sources) {
        m_host->runScriptText(source.text, m_documentUrl, source.line);
    }
    m_running = nullptr;
    flushWrites();
}

void DocumentLoader::scriptFetched(std::uint64_t preloadId, bool loaded, const std::string& url,
                                   const std::string& pathOrError) {
    if (preloadId != 0) {
        m_preloader.finished(preloadId, loaded, url, pathOrError);
        if (m_state == State::WaitingForScript && m_waitingFor == preloadId) {
            takePreloaded();
        } else if (takeAsyncDownload(preloadId)) {
            runArrivedAsync();
        }
        return;
    }
    if (m_state == State::WaitingForScript && m_waitingFor == 0) {
        scriptDone(loaded, url, pathOrError);
    }
}

void DocumentLoader::scriptDone(bool loaded, const std::string& url, const std::string& pathOrError) {
    if (!loaded) {
        // Reported in the script's turn, so the game hears failures in document order.
        m_host->scriptFailed(pathOrError);
        m_state = State::Parsing;
        m_host->scriptEvent(std::exchange(m_fetching, nullptr), "error");
        run();
        return;
    }
    const std::string& path = pathOrError;
    if (!m_scriptsReady) {
        m_deferredUrl = url;
        m_deferredPath = path;
        m_state = State::WaitingForScriptsReady;
        return;
    }
    runFetched(url, path);
}

void DocumentLoader::setScriptsReady() {
    m_scriptsReady = true;
    if (m_state == State::WaitingForScriptsReady) {
        std::string url = std::exchange(m_deferredUrl, {});
        std::string path = std::exchange(m_deferredPath, {});
        runFetched(url, path);
    }
    runArrivedAsync();
}

void DocumentLoader::runFetched(const std::string& url, const std::string& path) {
    DomNode* script = std::exchange(m_fetching, nullptr);
    m_running = script;
    m_host->runScriptFile(url, path);
    m_running = nullptr;
    flushWrites();
    m_state = State::Parsing;
    m_host->scriptEvent(script, "load");
    run();
}

void DocumentLoader::write(std::string_view text) {
    if (m_state == State::NoPage || m_state == State::Finished || m_state == State::Failed || m_parseEnded) {
        logMessage(LogWarning, "document.write outside the page's parse is ignored");
        return;
    }
    if (m_inAsync) {
        // A browser refuses it too: where the text would go depends on when the file came.
        logMessage(LogWarning, "document.write from an async script is ignored");
        return;
    }
    if (m_writerDepth >= kMaxWriteDepth) {
        logMessage(LogError, "document.write nested %d deep is ignored", m_writerDepth + 1);
        return;
    }
    m_pendingWrite.append(text);
}

void DocumentLoader::flushWrites() {
    if (m_pendingWrite.empty() || !m_insertionParent) {
        return;
    }
    std::string text = std::exchange(m_pendingWrite, {});
    DomNode* parent = m_insertionParent;
    GumboTag context = parent->isElement() ? parent->tag() : GUMBO_TAG_BODY;
    GumboNamespaceEnum contextNamespace = parent->isElement() ? parent->tagNamespace() : GUMBO_NAMESPACE_HTML;
    HtmlLimits limits = m_limits;
    limits.maxNodes = m_limits.maxNodes > m_parsedNodes ? m_limits.maxNodes - m_parsedNodes : 0;
    HtmlParse parse = HtmlParser::parseFragment(text, context, contextNamespace, limits);
    if (!parse.root) {
        if (!parse.error.empty()) {
            logMessage(LogError, "document.write text dropped: %s", parse.error.c_str());
        }
        return;
    }
    m_parsedNodes += parse.nodes;
    std::vector<std::unique_ptr<DomNode>> nodes = parse.root->takeChildren();
    if (nodes.empty()) {
        return;
    }
    for (auto& node : nodes) {
        // A query that flushed the text must see it at once; scripts in it are one write deeper.
        forSubtree(node.get(), [depth = m_writerDepth + 1](DomNode* at) {
            at->setPending(false);
            at->setWriteDepth(depth);
        });
    }
    // The writing script may have moved or removed itself; the text then goes to the end of the
    // parent it had.
    const int index =
        m_insertionPoint && m_insertionPoint->parent() == parent ? m_insertionPoint->indexInParent() + 1 : -1;
    DomNode* last = nodes.back().get();
    parent->insertChildren(std::move(nodes), index);
    m_insertionPoint = last;
}

void DocumentLoader::finish() {
    m_state = State::Finished;
    m_parseEnded = true;
    m_cursor = nullptr;
    m_insertionParent = nullptr;
    m_insertionPoint = nullptr;
    reveal(m_document.get());
    m_asyncHeld = m_async.unfinished() > 0;
    m_host->htmlLoaded(m_asyncHeld);
}

void DocumentLoader::keepDetached(std::unique_ptr<DomNode> node) {
    if (node) {
        DomNode* key = node.get();
        m_detached.emplace(key, std::move(node));
    }
}

std::unique_ptr<DomNode> DocumentLoader::takeDetached(DomNode* node) {
    auto found = m_detached.find(node);
    if (found == m_detached.end()) {
        return nullptr;
    }
    std::unique_ptr<DomNode> taken = std::move(found->second);
    m_detached.erase(found);
    return taken;
}

}  // namespace tavix
