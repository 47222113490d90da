#pragma once

#include "runtime/core/CoreObject.h"

#include <JavaScriptCore/JavaScript.h>

namespace tavix {

class DomNode;
class DomParser;

// The script wrapper of a tree node (script class `Node`); every element and text class derives
// from it. The document holds one reference while the node exists; after teardown the wrapper
// has no node and its members give empty results.
class Node : public CoreObject {
public:
    Node(DomParser* document, DomNode* node);
    ~Node() override;

    void createJSObject(JSContextRef context) override;
    // A detached tree whose wrappers script dropped goes (DomParser::freeDroppedTrees).
    void wrapperCollected() override;
    void afterWrappersCollected() override;
    // The node joined a parent through appendChild or insertBefore.
    virtual void onAddToDocument() {}

    DomParser* document() const { return m_document; }
    DomNode* node() const { return m_node; }
    // The tree node is being destroyed.
    void clearNode();

    static JSClassRef scriptClass();
    static void publish(JSContextRef context, JSObjectRef target);

protected:
    // The script class of the wrapper; each subclass names its own.
    virtual JSClassRef wrapperClass() const { return scriptClass(); }

private:
    DomParser* m_document;
    DomNode* m_node;
};

}  // namespace tavix
