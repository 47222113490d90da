/*
 * Connects the document loader to a running game. Script fetches go to the network as page
 * requests, and their listener hands each outcome back through the loader's callback. Fetched
 * files are read in the charset recorded for their URL and run in the context's script engine. The
 * loader's milestones become calls on the context's `tavix_native` object, and a page failure puts
 * the context in the error state with the URL and reason as JSON. Both lookups given at
 * construction are optional: without them the charset is "" and a page's arrival does nothing.
 */
#include "runtime/dom/NetworkDomParserHost.h"

#include "runtime/core/ExternalInterface.h"
#include "runtime/core/JsonText.h"
#include "runtime/core/NativeContext.h"
#include "runtime/core/ScriptEngine.h"
#include "runtime/dom/DomParser.h"
#include "runtime/dom/Node.h"
#include "runtime/dom/PageLoadListener.h"
#include "runtime/dom/PageRequest.h"
#include "runtime/dom/ScriptFetchCallback.h"
#include "runtime/services/files/FileSystem.h"
#include "runtime/services/network/Network.h"

namespace tavix {

NetworkDomParserHost::NetworkDomParserHost(NativeContext* context, Network* network, CharsetLookup charsets,
                                           PageArrived pageArrived)
    : m_context(context),
      m_network(network),
      m_charsets(std::move(charsets)),
      m_pageArrived(std::move(pageArrived)) {}

void NetworkDomParserHost::fetchScript(const std::string& url,
                                       std::unique_ptr<ScriptFetchCallback> callback) {
    // An idle time-out of 0 leaves it to the network's default, and the whole download gets the
    // script deadline unless "loadingDeadline" sets one.
    m_network->request(pageRequest(url, 0, kPageScriptDeadlineMs),
                       std::make_unique<PageLoadListener>(std::move(callback)));
}

void NetworkDomParserHost::runScriptFile(const std::string& url, const std::string& path) {
    ByteBuffer text = FileSystem::shared().readText(path, false, charsetOf(url));
    std::string source(reinterpret_cast<const char*>(text.data()), text.size());
    runScriptText(source, url, 1);
}

void NetworkDomParserHost::runScriptText(const std::string& text, const std::string& url, int line) {
    // Without a script engine, the text is dropped without a report.
    if (ScriptEngine* engine = m_context->scriptEngine()) {
        engine->runScript(text.c_str(), url.c_str(), line);
    }
}

void NetworkDomParserHost::scriptFailed(const std::string& json) {
    ExternalInterface::reportLoadError(json.c_str());
}

void NetworkDomParserHost::scriptEvent(DomNode* script, const char* type) {
    auto* parser = static_cast<DomParser*>(m_context->domParserObject());
    // The event needs the script element's wrapper; with no document object, or no wrapper for the
    // node, no event is sent.
    Node* element = parser ? parser->wrapNode(script) : nullptr;
    if (!element) {
        return;
    }
    const Variant args[] = {Variant::fromObject(element), Variant::fromCString(type)};
    CoreObject::callMethod(m_context->tavixNative().get(), VariantUndefined, "onScriptEvent", 2, args);
}

void NetworkDomParserHost::htmlParsed() {
    CoreObject::callMethod(m_context->tavixNative().get(), VariantUndefined, "onHtmlParsed", 0, nullptr);
}

void NetworkDomParserHost::htmlLoaded(bool asyncPending) {
    const Variant args[] = {Variant::fromBool(asyncPending)};
    CoreObject::callMethod(m_context->tavixNative().get(), VariantUndefined, "onHtmlLoaded", 1, args);
    // The starting state is set only after `onHtmlLoaded` has returned to native code.
    m_context->setState(RunStateStarting);
}

void NetworkDomParserHost::asyncScriptsDone() {
    CoreObject::callMethod(m_context->tavixNative().get(), VariantUndefined, "onAsyncScriptsDone", 0,
                           nullptr);
}

void NetworkDomParserHost::pageFailed(const std::string& url, const std::string& reason) {
    m_context->setState(RunStateError, jsonTextObject({{"url", url}, {"error", reason}}));
}

std::string NetworkDomParserHost::charsetOf(const std::string& url) {
    // With no lookup given, the file is read with an empty charset name.
    return m_charsets ? m_charsets(url) : std::string();
}

void NetworkDomParserHost::pageArrived(const std::string& url) {
    if (m_pageArrived) {
        m_pageArrived(url);
    }
}

}  // namespace tavix
