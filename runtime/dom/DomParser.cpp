/*
 * Exposes the document to script as the DomParser class and keeps the native tree and the script
 * wrappers in step. Script calls arrive through kFunctions; most go through self(), which flushes
 * queued document.write text first, so queries see written nodes. Queries walk down from the
 * loader's root element with their own stack, skip nodes the parse has not reached, and wrap
 * results lazily through wrapNode. Nodes made or removed by script are parked with the loader as
 * detached roots; when a wrapper is collected its root is noted, and freeDroppedTrees later frees
 * trees nothing reaches.
 */
#include "runtime/dom/DomParser.h"

#include <algorithm>

#include "runtime/core/JsConvert.h"
#include "runtime/core/Log.h"
#include "runtime/core/ScriptBinding.h"
#include "runtime/core/ScriptClassList.h"
#include "runtime/dom/DomNode.h"
#include "runtime/dom/HTMLAnchorElement.h"
#include "runtime/dom/HTMLCanvasElement.h"
#include "runtime/dom/HTMLElement.h"
#include "runtime/dom/HTMLInputElement.h"
#include "runtime/dom/HTMLScriptElement.h"
#include "runtime/dom/HTMLTextAreaElement.h"
#include "runtime/dom/HTMLVideoElement.h"
#include "runtime/dom/Node.h"
#include "runtime/dom/Text.h"
#include "runtime/services/files/FileSystem.h"

#include <strings.h>

// Exported by the engine's library, without a public header.
extern "C" void JSReportExtraMemoryCost(JSContextRef context, size_t size);

#include <unordered_set>
#include <utility>
#include <vector>

namespace tavix {

namespace {

// What a node made by script costs natively besides its wrappers (the node, its binding, its
// place among the detached ones), told to the collector: otherwise it sees only the small
// wrappers and lets dropped nodes pile up by the million before it collects.
constexpr size_t kNativeNodeCost = sizeof(DomNode) + 256;

// Text nodes get Text; HTML elements of the listed tags get their own class; any other element,
// other namespaces included, gets HTMLElement. Every other type (document, comment, whitespace,
// CDATA, template) gets null, so wrapNode yields no wrapper for it.
Node* makeWrapperFor(DomParser* document, DomNode* node) {
    if (node->type() == DomNode::Type::Text) {
        return new Text(document, node);
    }
    if (node->type() != DomNode::Type::Element) {
        return nullptr;
    }
    if (node->tagNamespace() == GUMBO_NAMESPACE_HTML) {
        switch (node->tag()) {
            case GUMBO_TAG_A:
                return new HTMLAnchorElement(document, node);
            case GUMBO_TAG_CANVAS:
                return new HTMLCanvasElement(document, node);
            case GUMBO_TAG_VIDEO:
                return new HTMLVideoElement(document, node);
            case GUMBO_TAG_INPUT:
                return new HTMLInputElement(document, node);
            case GUMBO_TAG_TEXTAREA:
                return new HTMLTextAreaElement(document, node);
            case GUMBO_TAG_SCRIPT:
                return new HTMLScriptElement(document, node);
            default:
                break;
        }
    }
    return new HTMLElement(document, node);
}

// The matching elements below `parent` in document order, with a stack of its own: script decides
// how deep the tree is.
void collect(DomNode* parent, const std::function<bool(const DomNode&)>& match, bool firstOnly,
             std::vector<DomNode*>& found) {
    // Children are pushed in reverse so the leftmost pops first: children a,b push b then a, and
    // a's whole subtree is visited before b.
    std::vector<DomNode*> stack;
    auto pushChildren = [&stack](DomNode* node) {
        for (auto child = node->children().rbegin(); child != node->children().rend(); ++child) {
            stack.push_back(child->get());
        }
    };
    pushChildren(parent);
    while (!stack.empty()) {
        DomNode* node = stack.back();
        stack.pop_back();
        // A skipped node's children are never pushed, so a non-element or pending node hides its
        // whole subtree.
        if (node->type() != DomNode::Type::Element || node->pending()) {
            continue;
        }
        if (match(*node)) {
            found.push_back(node);
            // With firstOnly the walk ends at the first match in document order, which is what
            // getElementById and querySelector need.
            if (firstOnly) {
                return;
            }
        }
        pushChildren(node);
    }
}

DomParser* self(JSObjectRef thisObject) {
    // Null when the object carries no parser; every caller then answers undefined.
    DomParser* parser = privateObject<DomParser>(thisObject);
    if (parser) {
        parser->flushWrites();
    }
    return parser;
}

std::string textArg(JSContextRef context, size_t argc, const JSValueRef argv[], size_t index) {
    return jsValueToStdString(scriptArg(context, argc, argv, index));
}

JSValueRef elementArray(JSContextRef context, DomParser* parser, const std::vector<DomNode*>& nodes) {
    std::vector<JSValueRef> wrappers;
    for (DomNode* node : nodes) {
        // Nodes with no wrapper type are left out, so the array may be shorter than `nodes`.
        if (Node* wrapper = parser->wrapNode(node)) {
            wrappers.push_back(wrapObject(context, wrapper));
        }
    }
    JSObjectRef array = makeJsArray(context, wrappers.size(), wrappers.data());
    // Undefined when the array could not be made.
    return array ? array : makeJsUndefined(context);
}

JSValueRef firstOrNull(JSContextRef context, DomParser* parser, const std::vector<DomNode*>& nodes) {
    // Only the first node is wrapped; one with no wrapper type gives null.
    Node* wrapper = nodes.empty() ? nullptr : parser->wrapNode(nodes.front());
    return wrapper ? wrapObject(context, wrapper) : makeJsNull(context);
}

std::function<bool(const DomNode&)> attributeEquals(const char* name, std::string value) {
    // The matcher owns its copy of the value; the name lookup ignores case but the value must
    // match exactly.
    return [name, value = std::move(value)](const DomNode& node) {
        const std::string* found = node.attribute(name);
        return found && *found == value;
    };
}

// Queries that return every match differ only in what they match; one row each.
using Matcher = std::function<bool(const DomNode&)> (*)(const std::string& argument);

struct ListQuery {
    const char* name;
    Matcher matcher;
};

JSValueRef runListQuery(JSContextRef context, JSObjectRef thisObject, size_t argc, const JSValueRef argv[],
                        Matcher matcher) {
    DomParser* parser = self(thisObject);
    if (!parser) {
        return makeJsUndefined(context);
    }
    // A matcher may be empty (an unsupported selector), which gives an empty array instead of a
    // failed call.
    auto match = matcher(textArg(context, argc, argv, 0));
    return elementArray(context, parser,
                        match ? parser->findElements(match, false) : std::vector<DomNode*>{});
}

std::function<bool(const DomNode&)> matchTag(const std::string& name) {
    // Compares gumbo's tag enum alone, with no namespace check.
    GumboTag tag = gumbo_tagn_enum(name.data(), static_cast<unsigned>(name.size()));
    return [tag](const DomNode& node) { return node.tag() == tag; };
}

std::function<bool(const DomNode&)> matchName(const std::string& name) {
    return attributeEquals("name", name);
}

// The class names of a class attribute or of getElementsByClassName's argument.
std::vector<std::string> classNames(const std::string& text) {
    std::vector<std::string> names;
    size_t at = 0;
    // Splits on ASCII whitespace: " a  b\n" gives "a" and "b", and a blank text gives none. After
    // the last name find_first_of returns npos, which min clamps to the size so the loop ends.
    while ((at = text.find_first_not_of(" \t\n\f\r", at)) != std::string::npos) {
        const size_t end = std::min(text.find_first_of(" \t\n\f\r", at), text.size());
        names.push_back(text.substr(at, end - at));
        at = end;
    }
    return names;
}

// Elements that have every one of the class names (none matches no element).
std::function<bool(const DomNode&)> matchClass(const std::string& names) {
    return [wanted = classNames(names)](const DomNode& node) {
        const std::string* value = node.attribute("class");
        // An argument with no names matches nothing, so getElementsByClassName("") gives an empty
        // array.
        if (wanted.empty() || !value) {
            return false;
        }
        // The element's list is split anew for each candidate; only presence is checked, so
        // repeated names on either side change nothing.
        const std::vector<std::string> has = classNames(*value);
        return std::all_of(wanted.begin(), wanted.end(), [&has](const std::string& name) {
            return std::find(has.begin(), has.end(), name) != has.end();
        });
    };
}

std::function<bool(const DomNode&)> matchSelector(const std::string& selector) {
    // Only a lone class selector passes: ".a" splits into one entry and matches class "a"; ".a .b"
    // splits into two and is refused.
    if (selector.size() > 1 && selector[0] == '.' && classNames(selector).size() == 1) {
        return matchClass(selector.substr(1));
    }
    logMessage(LogError, "DomParser::querySelectorAll: selectors [%s] not support", selector.c_str());
    // Null makes runListQuery return an empty array.
    return nullptr;
}

// The matcher is a template argument, so each table row gets its own plain function the engine can
// call.
template <Matcher matcher>
JSValueRef jsListQuery(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t argc,
                       const JSValueRef argv[], JSValueRef*) {
    return runListQuery(context, thisObject, argc, argv, matcher);
}

// querySelector and getElementById both take the whole text as an id ("#" is not stripped).
JSValueRef jsFindById(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t argc,
                      const JSValueRef argv[], JSValueRef*) {
    DomParser* parser = self(thisObject);
    if (!parser) {
        return makeJsUndefined(context);
    }
    return firstOrNull(context, parser,
                       parser->findElements(attributeEquals("id", textArg(context, argc, argv, 0)), true));
}

JSValueRef jsWrite(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t argc,
                   const JSValueRef argv[], JSValueRef*) {
    // Goes to privateObject directly, not self: write only queues text, so nothing is flushed
    // first.
    if (DomParser* parser = privateObject<DomParser>(thisObject)) {
        parser->write(textArg(context, argc, argv, 0));
    }
    return makeJsUndefined(context);
}

JSValueRef jsCreateElement(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t argc,
                           const JSValueRef argv[], JSValueRef*) {
    DomParser* parser = self(thisObject);
    if (!parser) {
        return makeJsUndefined(context);
    }
    Node* wrapper = parser->createElement(textArg(context, argc, argv, 0));
    return wrapper ? wrapObject(context, wrapper) : makeJsNull(context);
}

JSValueRef jsCreateTextNode(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t argc,
                            const JSValueRef argv[], JSValueRef*) {
    DomParser* parser = self(thisObject);
    if (!parser) {
        return makeJsUndefined(context);
    }
    Node* wrapper = parser->createTextNode(textArg(context, argc, argv, 0));
    return wrapper ? wrapObject(context, wrapper) : makeJsNull(context);
}

// A node the loader names (through `pick`), or null.
template <DomNode* (DocumentLoader::*pick)() const>
JSValueRef jsLoaderNode(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t, const JSValueRef[],
                        JSValueRef*) {
    DomParser* parser = self(thisObject);
    if (!parser) {
        return makeJsUndefined(context);
    }
    // `pick` is a pointer to a loader getter, so currentScript and documentElement share this
    // body; no loader or a null node gives null.
    Node* wrapper = parser->loader() ? parser->wrapNode((parser->loader()->*pick)()) : nullptr;
    return wrapper ? wrapObject(context, wrapper) : makeJsNull(context);
}

// "BackCompat" for a page in quirks mode, else "CSS1Compat".
JSValueRef jsCompatMode(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t, const JSValueRef[],
                        JSValueRef*) {
    DomParser* parser = self(thisObject);
    if (!parser) {
        return makeJsUndefined(context);
    }
    // Without a loader the page counts as standards mode.
    const bool quirks = parser->loader() && parser->loader()->quirksMode();
    return makeJsStringValue(context, quirks ? "BackCompat" : "CSS1Compat");
}

// Each row binds a script-visible name to its function; the null row ends the table.
constexpr JSStaticFunction kFunctions[] = {
    {"getElementsByTagName", jsListQuery<matchTag>, kJSPropertyAttributeDontDelete},
    {"getElementsByName", jsListQuery<matchName>, kJSPropertyAttributeDontDelete},
    {"getElementsByClassName", jsListQuery<matchClass>, kJSPropertyAttributeDontDelete},
    {"querySelectorAll", jsListQuery<matchSelector>, kJSPropertyAttributeDontDelete},
    {"querySelector", jsFindById, kJSPropertyAttributeDontDelete},
    {"getElementById", jsFindById, kJSPropertyAttributeDontDelete},
    {"write", jsWrite, kJSPropertyAttributeDontDelete},
    {"createElement", jsCreateElement, kJSPropertyAttributeDontDelete},
    {"createTextNode", jsCreateTextNode, kJSPropertyAttributeDontDelete},
    // The parsed script that runs now, and the page's root element ("html").
    {"currentScript", jsLoaderNode<&DocumentLoader::runningScript>, kJSPropertyAttributeDontDelete},
    {"documentElement", jsLoaderNode<&DocumentLoader::rootElement>, kJSPropertyAttributeDontDelete},
    {"compatMode", jsCompatMode, kJSPropertyAttributeDontDelete},
    {nullptr, nullptr, 0},
};

}  // namespace

DomParser::DomParser(std::unique_ptr<DomParserHost> host)
    : m_host(std::move(host)), m_loader(std::make_unique<DocumentLoader>(m_host.get())) {}

DomParser::~DomParser() {
    unload();
}

void DomParser::createJSObject(JSContextRef context) {
    makeWrapper(context, scriptClass(), this);
}

void DomParser::loadHtml(const std::string& url, const std::string& path) {
    // The host may name a charset for the URL; without a host readText gets an empty one.
    std::string charset = m_host ? m_host->charsetOf(url) : std::string();
    ByteBuffer text = FileSystem::shared().readText(path, false, charset);
    loadHtmlText(url, std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
}

void DomParser::loadHtmlText(const std::string& url, std::string_view text) {
    if (m_loader) {
        m_loader->start(url, text);
    }
}

void DomParser::loadBlankDocument(const std::string& url) {
    if (m_loader) {
        m_loader->startBlank(url);
    }
}

void DomParser::finishBlankDocument() {
    if (m_loader) {
        m_loader->finishBlank();
    }
}

void DomParser::scriptsReady() {
    if (m_loader) {
        m_loader->setScriptsReady();
    }
}

void DomParser::write(std::string_view text) {
    // Copied only to get a terminated string for the log; the loader gets the original view.
    std::string shown(text);
    logMessage(LogInfo, "write:> (%s)", shown.c_str());
    if (m_loader) {
        m_loader->write(text);
    }
}

void DomParser::unload() {
    // Nodes clear their wrappers as they go; the loader's fetch callbacks see it is gone.
    m_droppedRoots.clear();
    m_loader.reset();
    m_host.reset();
    HTMLCanvasElement::releaseAllContexts();
}

void DomParser::flushWrites() {
    if (m_loader) {
        m_loader->flushWrites();
    }
}

Node* DomParser::wrapNode(DomNode* node) {
    if (!node) {
        return nullptr;
    }
    // Made once per node and cached there; the node holds the wrapper's reference, so later calls
    // return the same object.
    if (!node->wrapper()) {
        node->setWrapper(makeWrapperFor(this, node));
    }
    return node->wrapper();
}

std::vector<DomNode*> DomParser::findElements(const std::function<bool(const DomNode&)>& match,
                                              bool firstOnly) {
    std::vector<DomNode*> found;
    // Only nodes under the root element are searched, so detached nodes are never found; no loader
    // or no root gives an empty result.
    if (DomNode* root = m_loader ? m_loader->rootElement() : nullptr) {
        collect(root, match, firstOnly, found);
    }
    return found;
}

Node* DomParser::createElement(const std::string& name) {
    if (!m_loader) {
        return nullptr;
    }
    std::unique_ptr<DomNode> node = DomNode::makeElement(name);
    // Each script-made node is reported, so dropped ones push the collector to run.
    reportNativeCost();
    Node* wrapper = wrapNode(node.get());
    // The wrapper is made while the pointer is still local; moving ownership to the loader leaves
    // the node where it is, so the wrapper's pointer stays valid.
    m_loader->keepDetached(std::move(node));
    return wrapper;
}

Node* DomParser::createTextNode(const std::string& text) {
    if (!m_loader) {
        return nullptr;
    }
    auto node = std::make_unique<DomNode>(DomNode::Type::Text);
    node->setText(text);
    reportNativeCost();
    Node* wrapper = wrapNode(node.get());
    m_loader->keepDetached(std::move(node));
    return wrapper;
}

void DomParser::reportNativeCost() {
    if (JSGlobalContextRef global = context()) {
        JSReportExtraMemoryCost(global, kNativeNodeCost);
    }
}

void DomParser::canvasesJoined(DomNode* inserted) {
    DomNode* root = m_loader ? m_loader->rootElement() : nullptr;
    // Only an insertion that lands under the root element can make a main canvas; a subtree added
    // to a detached node is ignored.
    if (!root || !root->isInclusiveAncestorOf(inserted)) {
        return;
    }
    // In document order; the walk keeps its own stack, so a deep subtree cannot exhaust the
    // native one.
    std::vector<DomNode*> pending{inserted};
    while (!pending.empty()) {
        DomNode* node = pending.back();
        pending.pop_back();
        if (node->isHtml(GUMBO_TAG_CANVAS)) {
            auto* canvas = dynamic_cast<HTMLCanvasElement*>(wrapNode(node));
            // The walk ends at the first canvas whose joinedDocument returns true; canvases after
            // it in the subtree are not offered.
            if (canvas && canvas->joinedDocument()) {
                return;
            }
        }
        for (auto child = node->children().rbegin(); child != node->children().rend(); ++child) {
            pending.push_back(child->get());
        }
    }
}

void DomParser::insertChild(Node* parent, Node* child, Node* reference) {
    flushWrites();
    DomNode* parentNode = parent ? parent->node() : nullptr;
    DomNode* childNode = child ? child->node() : nullptr;
    // Nothing happens when the loader, either node or a wrapper's node is missing, or the child
    // belongs to another document.
    if (!m_loader || !parentNode || !childNode || child->document() != this) {
        return;
    }
    // Either would corrupt the tree: a node inside itself, or children under a text node.
    if (childNode->isInclusiveAncestorOf(parentNode) || !parentNode->isElement()) {
        logMessage(LogError, "HierarchyRequestError: the node cannot be inserted there");
        return;
    }
    // A child in a tree is taken out by detach; otherwise it must be one of the loader's detached
    // roots, and a node that is neither gives null and is not inserted.
    std::unique_ptr<DomNode> owned =
        childNode->parent() ? childNode->detach() : m_loader->takeDetached(childNode);
    if (!owned) {
        return;
    }
    DomNode* referenceNode = reference ? reference->node() : nullptr;
    // Read after the detach, so if the child was an earlier sibling of the reference, the index is
    // already renumbered. A reference that is absent or under another parent gives -1, which
    // appends.
    int index = referenceNode && referenceNode->parent() == parentNode ? referenceNode->indexInParent() : -1;
    parentNode->insertChild(std::move(owned), index);
    // childNode is still valid here: insertChild moved the unique_ptr, not the node.
    child->onAddToDocument();
    canvasesJoined(childNode);
}

void DomParser::removeChild(Node* parent, Node* child) {
    flushWrites();
    DomNode* childNode = child ? child->node() : nullptr;
    if (!m_loader || !parent || !parent->node() || !childNode || !childNode->parent()) {
        return;
    }
    // The removed subtree becomes a detached root the loader owns, so its nodes stay alive for
    // script to insert again.
    m_loader->keepDetached(childNode->detach());
}

void DomParser::nodeWrapperCollected(DomNode* node) {
    DomNode* root = node;
    // Climbs to the top, so a collected wrapper anywhere in a detached tree marks that whole tree
    // for a check.
    while (root->parent()) {
        root = root->parent();
    }
    if (m_loader && m_loader->isDetachedRoot(root)) {
        // Only notes the root; freeing waits for freeDroppedTrees, since other nodes of the tree
        // may still be reachable.
        m_droppedRoots.insert(root);
    }
}

void DomParser::freeDroppedTrees() {
    if (m_droppedRoots.empty()) {
        return;
    }
    // The set is swapped out first, so roots noted while trees are freed start a fresh set.
    std::unordered_set<DomNode*> roots = std::exchange(m_droppedRoots, {});
    for (DomNode* root : roots) {
        // Script may have put the root into a tree since (it then had a wrapper again).
        if (m_loader && m_loader->isDetachedRoot(root) && droppedByAll(root)) {
            // The returned pointer is dropped at once, which destroys the whole tree.
            m_loader->takeDetached(root);
        }
    }
}

bool DomParser::droppedByAll(DomNode* root) const {
    // Every node of the tree is checked; any one still reachable keeps the whole tree.
    std::vector<DomNode*> pending{root};
    while (!pending.empty()) {
        DomNode* node = pending.back();
        pending.pop_back();
        // A live wrapper is script's way back into the tree; the loader's own steps and its
        // lists of parsed scripts point into it without one.
        if ((node->wrapper() && node->wrapper()->wrapper()) || m_loader->refersTo(node) ||
            (node->parserInserted() && node->isHtml(GUMBO_TAG_SCRIPT))) {
            return false;
        }
        for (const auto& child : node->children()) {
            pending.push_back(child.get());
        }
    }
    return true;
}

JSClassRef DomParser::scriptClass() {
    // Built once, on first use, and shared by every DomParser.
    static JSClassRef jsClass = makeScriptClass("DomParser", nullptr, kFunctions);
    return jsClass;
}

void DomParser::publish(JSContextRef context, JSObjectRef target) {
    // Registered with a not-constructor handler, so script cannot make one itself; each object
    // comes from createJSObject.
    registerClass(context, target, scriptClass(), "DomParser", throwNotConstructor);
}

namespace {

void publishDomNodeClasses(JSContextRef context, JSObjectRef target) {
    // Published in this array's order, Node first, then its subclasses.
    void (*const publishers[])(JSContextRef, JSObjectRef) = {
        Node::publish,
        Text::publish,
        HTMLElement::publish,
        HTMLAnchorElement::publish,
        HTMLCanvasElement::publish,
        HTMLVideoElement::publish,
        HTMLInputElement::publish,
        HTMLTextAreaElement::publish,
        HTMLScriptElement::publish,
    };
    for (auto publish : publishers) {
        publish(context, target);
    }
}

}  // namespace

void installDomClasses() {
    // Each publisher is registered under a class name; the "Node" entry publishes the whole family
    // of node classes at once.
    setScriptClassPublisher("DomParser", DomParser::publish);
    setScriptClassPublisher("Node", publishDomNodeClasses);
}

}  // namespace tavix
