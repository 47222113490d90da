// The nodes of the documents TXMLParser makes: a small DOM (documents, elements with their
// attributes, text, CDATA sections, comments, processing instructions, document types) with the
// reading side a game uses on data files, the common changes, cloning and serialization. Every walk
// over a tree is a loop, never recursion, so a deep tree a script built costs no stack.
(function (api) {
    "use strict";

    if (!api || api.dom) {
        return;
    }
    var global = Function("return this")();
    var noKids = Object.freeze([]);

    // The web adapter's DOMException when it is there (it runs after this file), else an Error
    // with the same name.
    function domError(name, message) {
        if (typeof global.DOMException === "function") {
            return new global.DOMException(message, name);
        }
        var error = new Error(message);
        error.name = name;
        return error;
    }

    // An array frozen as the DOM's lists are read: by index, length, item() and iteration.
    function makeList(items, extra) {
        Object.defineProperty(items, "item", {
            value: function (index) { return items[index >>> 0] || null; }
        });
        if (extra) {
            Object.keys(extra).forEach(function (name) { Object.defineProperty(items, name, { value: extra[name] }); });
        }
        return Object.freeze(items);
    }

    function define(proto, getters) {
        Object.keys(getters).forEach(function (name) {
            var accessor = getters[name];
            Object.defineProperty(proto, name, typeof accessor === "function" ?
                { get: accessor, configurable: true, enumerable: true } :
                { get: accessor.get, set: accessor.set, configurable: true, enumerable: true });
        });
    }

    // The next node of `root`'s subtree in document order; `skipKids` steps over node's subtree.
    function following(node, root, skipKids) {
        if (!skipKids && node._kids.length) {
            return node._kids[0];
        }
        while (node !== root && node._parent) {
            var sibling = node._parent._kids[node._index + 1];
            if (sibling) {
                return sibling;
            }
            node = node._parent;
        }
        return null;
    }

    // ---- Node --------------------------------------------------------------------------------

    function Node() {
        throw new TypeError("Illegal constructor");
    }
    var nodeTypes = {
        ELEMENT_NODE: 1, ATTRIBUTE_NODE: 2, TEXT_NODE: 3, CDATA_SECTION_NODE: 4, PROCESSING_INSTRUCTION_NODE: 7,
        COMMENT_NODE: 8, DOCUMENT_NODE: 9, DOCUMENT_TYPE_NODE: 10
    };
    Object.keys(nodeTypes).forEach(function (name) {
        Node[name] = Node.prototype[name] = nodeTypes[name];
    });

    function init(node, document, hasKids) {
        node._document = document;
        node._parent = null;
        node._index = -1;
        node._kids = hasKids ? [] : noKids;
        node._lists = null;
    }

    define(Node.prototype, {
        parentNode: function () { return this._parent; },
        parentElement: function () { return this._parent && this._parent.nodeType === 1 ? this._parent : null; },
        childNodes: function () { return lists(this).nodes; },
        firstChild: function () { return this._kids[0] || null; },
        lastChild: function () { return this._kids[this._kids.length - 1] || null; },
        previousSibling: function () { return this._parent ? this._parent._kids[this._index - 1] || null : null; },
        nextSibling: function () { return this._parent ? this._parent._kids[this._index + 1] || null : null; },
        ownerDocument: function () { return this.nodeType === 9 ? null : this._document; },
        isConnected: function () { return this.getRootNode().nodeType === 9; },
        nodeValue: {
            get: function () { return "_data" in this ? this._data : this.nodeType === 2 ? this.value : null; },
            set: function (value) { this.textContent = value; }
        },
        textContent: {
            get: function () {
                if ("_data" in this) {
                    return this._data;
                }
                if (this.nodeType !== 1) {
                    return this.nodeType === 2 ? this.value : null;
                }
                var text = "";
                for (var node = following(this, this); node; node = following(node, this)) {
                    if (node.nodeType === 3 || node.nodeType === 4) {
                        text += node._data;
                    }
                }
                return text;
            },
            set: function (value) {
                value = value === null || value === undefined ? "" : String(value);
                if ("_data" in this) {
                    this._data = value;
                } else if (this.nodeType === 2) {
                    this.value = value;
                } else if (this.nodeType === 1) {
                    while (this._kids.length) {
                        detach(this._kids[this._kids.length - 1]);
                    }
                    if (value) {
                        insert(this, this._document.createTextNode(value), null);
                    }
                }
            }
        }
    });

    // The cached child lists; a change of the children makes new ones. Each child element learns
    // its place among the elements (for the selectors' :nth-child).
    function lists(node) {
        if (!node._lists) {
            var elements = node._kids.filter(function (kid) { return kid.nodeType === 1; });
            elements.forEach(function (element, index) { element._place = index; });
            node._lists = { nodes: makeList(node._kids.slice()), elements: makeList(elements) };
        }
        return node._lists;
    }

    function requireNode(value, what) {
        if (!(value instanceof Node) || value.nodeType === 2) {
            throw new TypeError("Failed to execute '" + what + "' on 'Node': parameter 1 is not of type 'Node'.");
        }
        return value;
    }

    function detach(node) {
        var parent = node._parent;
        if (!parent) {
            return;
        }
        parent._kids.splice(node._index, 1);
        for (var i = node._index; i < parent._kids.length; ++i) {
            parent._kids[i]._index = i;
        }
        parent._lists = null;
        node._parent = null;
        node._index = -1;
    }

    // The checks a DOM makes before `node` goes into `parent` (before `child`, or last).
    function checkInsert(parent, node, child) {
        if (parent._kids === noKids) {
            throw domError("HierarchyRequestError", "This node type does not support children.");
        }
        // Only a node with children (or the parent itself) can hold the parent.
        for (var up = node._kids.length ? parent : node === parent ? node : null; up; up = up._parent) {
            if (up === node) {
                throw domError("HierarchyRequestError", "The new child contains the parent.");
            }
        }
        if (child && child._parent !== parent) {
            throw domError("NotFoundError", "The node before which the new node is to be inserted is not a child of this node.");
        }
        var type = node.nodeType;
        if (type === 9 || (parent.nodeType === 9 && (type === 3 || type === 4)) || (type === 10 && parent.nodeType !== 9)) {
            throw domError("HierarchyRequestError", "Nodes of type '" + node.nodeName + "' may not be inserted here.");
        }
        if (parent.nodeType === 9 && (type === 1 || type === 10)) {
            parent._kids.forEach(function (kid) {
                if (kid.nodeType === type && kid !== node) {
                    throw domError("HierarchyRequestError", "Only one " + (type === 1 ? "element" : "doctype") +
                                   " on a document is allowed.");
                }
            });
        }
    }

    function adopt(node, document) {
        for (var each = node; each; each = following(each, node)) {
            each._document = document;
            if (each._attrs) {
                each._attrs.forEach(function (attribute) { attribute._document = document; });
            }
        }
    }

    function insert(parent, node, child) {
        detach(node);
        if (node._document !== parent._document) {
            adopt(node, parent._document);
        }
        var index = child ? child._index : parent._kids.length;
        parent._kids.splice(index, 0, node);
        for (var i = index; i < parent._kids.length; ++i) {
            parent._kids[i]._index = i;
        }
        node._parent = parent;
        parent._lists = null;
        return node;
    }

    Node.prototype.hasChildNodes = function () {
        return this._kids.length > 0;
    };
    Node.prototype.contains = function (other) {
        for (var node = other instanceof Node ? other : null; node; node = node._parent) {
            if (node === this) {
                return true;
            }
        }
        return false;
    };
    Node.prototype.getRootNode = function () {
        var node = this;
        while (node._parent) {
            node = node._parent;
        }
        return node;
    };
    Node.prototype.appendChild = function (node) {
        requireNode(node, "appendChild");
        checkInsert(this, node, null);
        return insert(this, node, null);
    };
    Node.prototype.insertBefore = function (node, child) {
        requireNode(node, "insertBefore");
        child = child === undefined ? null : child;
        if (child !== null) {
            requireNode(child, "insertBefore");
        }
        checkInsert(this, node, child);
        return node === child ? node : insert(this, node, child);
    };
    Node.prototype.removeChild = function (child) {
        requireNode(child, "removeChild");
        if (child._parent !== this) {
            throw domError("NotFoundError", "The node to be removed is not a child of this node.");
        }
        detach(child);
        return child;
    };
    Node.prototype.replaceChild = function (node, child) {
        requireNode(node, "replaceChild");
        requireNode(child, "replaceChild");
        if (child._parent !== this) {
            throw domError("NotFoundError", "The node to be replaced is not a child of this node.");
        }
        checkInsert(this, node, child);
        if (node !== child) {
            var next = child.nextSibling === node ? node.nextSibling : child.nextSibling;
            detach(child);
            insert(this, node, next);
        }
        return child;
    };
    Node.prototype.remove = function () {
        detach(this);
    };
    Node.prototype.cloneNode = function (deep) {
        var copy = this._copy();
        if (deep) {
            // Pairs of a node to copy and the copy of its parent.
            var pending = this._kids.map(function (kid) { return [kid, copy]; }).reverse();
            while (pending.length) {
                var next = pending.pop();
                var made = insert(next[1], next[0]._copy(), null);
                for (var i = next[0]._kids.length - 1; i >= 0; --i) {
                    pending.push([next[0]._kids[i], made]);
                }
            }
        }
        return copy;
    };
    Node.prototype.isSameNode = function (other) {
        return this === other;
    };
    Node.prototype.normalize = function () {
        var node = following(this, this);
        while (node) {
            var next = following(node, this);
            if (node.nodeType === 3) {
                while (next && next === node.nextSibling && next.nodeType === 3) {
                    node._data += next._data;
                    var after = following(next, this, true);
                    detach(next);
                    next = after;
                }
                if (!node._data) {
                    detach(node);
                }
            }
            node = next;
        }
    };

    // ---- names, attributes -------------------------------------------------------------------

    function splitName(node, name) {
        var colon = name.indexOf(":");
        node._name = name;
        node._prefix = colon > 0 ? name.slice(0, colon) : null;
        node._local = colon > 0 ? name.slice(colon + 1) : name;
    }

    function Attr(document, owner, name, namespace, value) {
        init(this, document, false);
        splitName(this, name);
        this._owner = owner;
        this._namespace = namespace || null;
        this.value = value;
    }
    Attr.prototype = Object.create(Node.prototype);
    Attr.prototype.constructor = Attr;
    define(Attr.prototype, {
        nodeType: function () { return 2; },
        nodeName: function () { return this._name; },
        name: function () { return this._name; },
        localName: function () { return this._local; },
        prefix: function () { return this._prefix; },
        namespaceURI: function () { return this._namespace; },
        ownerElement: function () { return this._owner; },
        specified: function () { return true; }
    });
    Attr.prototype._copy = function () {
        return new Attr(this._document, null, this._name, this._namespace, this.value);
    };

    function checkName(name) {
        name = String(name);
        if (!api.isName(name)) {
            throw domError("InvalidCharacterError", "'" + name + "' is not a valid name.");
        }
        return name;
    }

    // ---- Element -----------------------------------------------------------------------------

    function Element(document, name, namespace) {
        init(this, document, true);
        splitName(this, name);
        this._namespace = namespace || null;
        this._attrs = [];
        this._attrList = null;
    }
    Element.prototype = Object.create(Node.prototype);
    Element.prototype.constructor = Element;
    define(Element.prototype, {
        nodeType: function () { return 1; },
        nodeName: function () { return this._name; },
        tagName: function () { return this._name; },
        localName: function () { return this._local; },
        prefix: function () { return this._prefix; },
        namespaceURI: function () { return this._namespace; },
        id: { get: function () { return this.getAttribute("id") || ""; },
              set: function (value) { this.setAttribute("id", value); } },
        className: { get: function () { return this.getAttribute("class") || ""; },
                     set: function (value) { this.setAttribute("class", value); } },
        attributes: function () {
            var attributes = this._attrs;
            if (!this._attrList) {
                this._attrList = makeList(attributes.slice(), {
                    getNamedItem: function (name) { return findAttribute(attributes, String(name)); },
                    getNamedItemNS: function (namespace, local) {
                        return findAttributeNS(attributes, namespace, String(local));
                    }
                });
            }
            return this._attrList;
        },
        children: function () { return lists(this).elements; },
        childElementCount: function () { return lists(this).elements.length; },
        firstElementChild: function () { return lists(this).elements[0] || null; },
        lastElementChild: function () {
            var elements = lists(this).elements;
            return elements[elements.length - 1] || null;
        },
        nextElementSibling: function () { return elementSibling(this, 1); },
        previousElementSibling: function () { return elementSibling(this, -1); },
        innerHTML: function () {
            return this._kids.map(function (kid) { return api.serialize(kid); }).join("");
        },
        outerHTML: function () { return api.serialize(this); }
    });

    function elementSibling(node, step) {
        var kids = node._parent ? node._parent._kids : noKids;
        for (var i = node._index + step; i >= 0 && i < kids.length; i += step) {
            if (kids[i].nodeType === 1) {
                return kids[i];
            }
        }
        return null;
    }

    function findAttribute(attributes, name) {
        for (var i = 0; i < attributes.length; ++i) {
            if (attributes[i]._name === name) {
                return attributes[i];
            }
        }
        return null;
    }

    function findAttributeNS(attributes, namespace, local) {
        namespace = namespace === undefined || namespace === "" ? null : namespace;
        for (var i = 0; i < attributes.length; ++i) {
            if (attributes[i]._namespace === namespace && attributes[i]._local === local) {
                return attributes[i];
            }
        }
        return null;
    }

    Element.prototype._copy = function () {
        var copy = new Element(this._document, this._name, this._namespace);
        this._attrs.forEach(function (attribute) {
            copy._attrs.push(new Attr(copy._document, copy, attribute._name, attribute._namespace, attribute.value));
        });
        return copy;
    };
    Element.prototype.getAttribute = function (name) {
        var attribute = findAttribute(this._attrs, String(name));
        return attribute ? attribute.value : null;
    };
    Element.prototype.getAttributeNS = function (namespace, local) {
        var attribute = findAttributeNS(this._attrs, namespace, String(local));
        return attribute ? attribute.value : null;
    };
    Element.prototype.getAttributeNode = function (name) {
        return findAttribute(this._attrs, String(name));
    };
    Element.prototype.hasAttribute = function (name) {
        return findAttribute(this._attrs, String(name)) !== null;
    };
    Element.prototype.hasAttributeNS = function (namespace, local) {
        return findAttributeNS(this._attrs, namespace, String(local)) !== null;
    };
    Element.prototype.hasAttributes = function () {
        return this._attrs.length > 0;
    };
    Element.prototype.getAttributeNames = function () {
        return this._attrs.map(function (attribute) { return attribute._name; });
    };
    Element.prototype.setAttribute = function (name, value) {
        name = checkName(name);
        var attribute = findAttribute(this._attrs, name);
        if (attribute) {
            attribute.value = String(value);
        } else {
            this._attrs.push(new Attr(this._document, this, name, null, String(value)));
            this._attrList = null;
        }
    };
    Element.prototype.setAttributeNS = function (namespace, name, value) {
        name = checkName(name);
        namespace = namespace === undefined || namespace === "" ? null : namespace;
        var local = name.slice(name.indexOf(":") + 1);
        var attribute = findAttributeNS(this._attrs, namespace, local);
        if (attribute) {
            splitName(attribute, name);
            attribute.value = String(value);
        } else {
            this._attrs.push(new Attr(this._document, this, name, namespace, String(value)));
            this._attrList = null;
        }
    };
    function removeAttribute(element, attribute) {
        if (attribute) {
            element._attrs.splice(element._attrs.indexOf(attribute), 1);
            element._attrList = null;
            attribute._owner = null;
        }
    }
    Element.prototype.removeAttribute = function (name) {
        removeAttribute(this, findAttribute(this._attrs, String(name)));
    };
    Element.prototype.removeAttributeNS = function (namespace, local) {
        removeAttribute(this, findAttributeNS(this._attrs, namespace, String(local)));
    };

    // Elements of `root`'s subtree, in document order, that `keep` accepts.
    function elementsUnder(root, keep) {
        var found = [];
        for (var node = following(root, root); node; node = following(node, root)) {
            if (node.nodeType === 1 && keep(node)) {
                found.push(node);
            }
        }
        return makeList(found);
    }
    function getElementsByTagName(name) {
        name = String(name);
        return elementsUnder(this, function (element) { return name === "*" || element._name === name; });
    }
    function getElementsByTagNameNS(namespace, local) {
        namespace = namespace === undefined || namespace === "" ? null : namespace;
        local = String(local);
        return elementsUnder(this, function (element) {
            return (namespace === "*" || element._namespace === namespace) && (local === "*" || element._local === local);
        });
    }
    Element.prototype.getElementsByTagName = getElementsByTagName;
    Element.prototype.getElementsByTagNameNS = getElementsByTagNameNS;

    // What the document part and the parser build with.
    api.dom = {
        Node: Node, Element: Element, Attr: Attr,
        define: define, init: init, makeList: makeList, lists: lists, following: following, noKids: noKids,
        insert: insert, detach: detach, adopt: adopt, requireNode: requireNode, checkName: checkName,
        domError: domError, getElementsByTagName: getElementsByTagName, getElementsByTagNameNS: getElementsByTagNameNS
    };
})(typeof TXMLParser === "object" ? TXMLParser : null);
