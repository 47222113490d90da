#pragma once

#include "runtime/core/CoreObject.h"
#include "runtime/dom/DocumentLoader.h"
#include "runtime/dom/DomParserHost.h"

#include <JavaScriptCore/JavaScript.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace tavix {

class DomNode;
class Node;

// The document of one native context (script class `DomParser`, published to script as
// `tavix_native.DomParser`): its loader and tree, the node wrappers, queries and mutations.
class DomParser : public CoreObject {
public:
    explicit DomParser(std::unique_ptr<DomParserHost> host);
    ~DomParser() override;

    void createJSObject(JSContextRef context) override;

    // Reads the page file (in the charset its server declared) and starts the parse; a file that
    // cannot be read parses as an empty document.
    void loadHtml(const std::string& url, const std::string& path);
    void loadHtmlText(const std::string& url, std::string_view text);
    // A game without a start page gets an empty one (html, head and body) to run in; it counts as
    // loaded (finishBlankDocument) once the game's entry script has run.
    void loadBlankDocument(const std::string& url);
    void finishBlankDocument();
    // The built-in adapter scripts have run.
    void scriptsReady();
    // `document.write`.
    void write(std::string_view text);
    // Context stop: the tree, the wrappers' hold on it and the host go.
    void unload();
    void flushWrites();

    DocumentLoader* loader() const { return m_loader.get(); }
    DomParserHost* host() const { return m_host.get(); }

    // The node's wrapper, made on first use: elements get the class of their tag, text nodes a
    // `Text`; other nodes have none (null).
    Node* wrapNode(DomNode* node);
    // Elements below the root element in document order that match; the root itself, template
    // content and nodes the parse has not reached are left out.
    std::vector<DomNode*> findElements(const std::function<bool(const DomNode&)>& match, bool firstOnly);
    Node* createElement(const std::string& name);
    Node* createTextNode(const std::string& text);
    // appendChild (no reference) and insertBefore. Refuses what would make a cycle or hang a node
    // under a non-element; then the child's onAddToDocument, and when the child now lies in the
    // document, its first canvas that may becomes the main canvas.
    void insertChild(Node* parent, Node* child, Node* reference);
    void removeChild(Node* parent, Node* child);
    // The collector took the wrapper of `node`: when it hangs in no tree of the document, its
    // tree is looked at by freeDroppedTrees, which frees each such tree that no wrapper, parsed
    // script or loader step still reaches (script can no longer find it).
    void nodeWrapperCollected(DomNode* node);
    void freeDroppedTrees();

    static JSClassRef scriptClass();
    static void publish(JSContextRef context, JSObjectRef target);

private:
    // Canvases in the inserted subtree joined the page; the first in document order may become
    // the main canvas.
    void canvasesJoined(DomNode* inserted);

    // A node made by script: the collector hears what it costs natively.
    void reportNativeCost();
    // Whether the detached tree under `root` may go.
    bool droppedByAll(DomNode* root) const;

    std::unique_ptr<DomParserHost> m_host;
    std::unique_ptr<DocumentLoader> m_loader;
    // Roots of detached trees that lost a wrapper since the last freeDroppedTrees.
    std::unordered_set<DomNode*> m_droppedRoots;
};

// Fills the DomParser and Node slots of the engine's class list (the Node slot publishes Node, Text
// and the element classes, in that order). Called once before the first engine starts.
void installDomClasses();

}  // namespace tavix
