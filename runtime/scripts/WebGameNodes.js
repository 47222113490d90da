// The web-game adapter's node tree: parents, children and siblings of its elements and text
// nodes, and the checks a browser makes before it changes the tree. A node that lives in the
// runtime's document (`_tree`) reads its relatives from there, so the script and the runtime
// always see one tree; a node made without a document keeps its relatives here, under the same
// rules, and joins the document's tree when it is put into it.
(function (native) {
    "use strict";

    var adapter = native && native._adapter;
    if (!adapter) {
        return;
    }
    var DOMException = adapter.base.DOMException, EventTarget = adapter.base.EventTarget;
    var slice = Array.prototype.slice;
    // A walk up the parents or down a subtree ends here, whatever the tree holds.
    var kMostSteps = 1000000;

    // Filled in by the document part.
    var hooks = {
        // The adapter's node of a runtime node (null for none).
        wrap: null,
        document: null,
        // The document's root element (the page's, or a stand-in).
        root: null,
        // A node made without the document gets a runtime node of its own (false when it cannot).
        adopt: null,
        // After every insert: the node went into `parent`.
        inserted: null,
        // A node of the document's tree went into `parent` (null: out of its parent).
        moved: null
    };

    function Node() {
        this._tree = false;
        this._parent = null;
        this._kids = [];
        // For nodes of the document's tree: the parent's node and the children's nodes made so far
        // (WebGameDom.js keeps them).
        this._up = null;
        this._held = null;
    }
    Node.prototype = Object.create(EventTarget.prototype);
    Node.prototype.constructor = Node;

    function hierarchyError(message) {
        return new DOMException(message, "HierarchyRequestError");
    }

    function notFound(message) {
        return new DOMException(message, "NotFoundError");
    }

    function requireNode(value, what) {
        if (!(value instanceof Node)) {
            throw new TypeError("Failed to execute '" + what + "' on 'Node': parameter is not of type 'Node'.");
        }
        return value;
    }

    function parentOf(node) {
        var parent = null;
        if (node._tree) {
            parent = hooks.wrap(node._node.parentNode);
        } else {
            parent = node._parent;
        }
        return parent || (node === hooks.root() ? hooks.document : null);
    }

    function childrenOf(node) {
        if (node._tree) {
            var kids = node._node.childNodes;
            return kids ? slice.call(kids).map(hooks.wrap) : [];
        }
        return node._kids.slice();
    }

    function siblingOf(node, step) {
        var parent = parentOf(node);
        if (!(parent instanceof Node)) {
            return null;
        }
        var kids = childrenOf(parent);
        var index = kids.indexOf(node);
        return index < 0 ? null : kids[index + step] || null;
    }

    // Whether `ancestor` is `node` or lies above it.
    function isInclusiveAncestor(ancestor, node) {
        for (var at = node, steps = 0; at && steps < kMostSteps; at = parentOf(at), ++steps) {
            if (at === ancestor) {
                return true;
            }
        }
        return false;
    }

    // The nodes of a subtree in document order, the subtree's root first.
    function subtree(node) {
        var found = [], pending = [node];
        while (pending.length && found.length < kMostSteps) {
            var at = pending.pop();
            found.push(at);
            var kids = childrenOf(at);
            for (var i = kids.length - 1; i >= 0; --i) {
                pending.push(kids[i]);
            }
        }
        return found;
    }

    // The runtime's document holds a node only when both sides are in its tree; a node made
    // without it is adopted first (with its own children), as long as it hangs in nothing else.
    function sameTree(parent, child) {
        if (parent._tree === child._tree) {
            return true;
        }
        var loose = parent._tree ? child : parent;
        if (loose === child) {
            // It leaves its old parent anyway.
            detachLoose(child);
        }
        return !loose._parent && hooks.adopt(loose);
    }

    function validateInsert(parent, child, reference) {
        requireNode(child, "insertBefore");
        if (reference !== null) {
            requireNode(reference, "insertBefore");
        }
        if (parent.nodeType !== 1) {
            throw hierarchyError("Only elements may have children.");
        }
        if (isInclusiveAncestor(child, parent)) {
            throw hierarchyError("The new child element contains the parent.");
        }
        if (reference !== null && parentOf(reference) !== parent) {
            throw notFound("The node before which the new node is to be inserted is not a child of this node.");
        }
        if (!sameTree(parent, child)) {
            throw hierarchyError("The node belongs to another document.");
        }
    }

    function detachLoose(child) {
        var old = child._parent;
        if (old) {
            old._kids.splice(old._kids.indexOf(child), 1);
            child._parent = null;
        }
    }

    function insert(parent, child, reference) {
        reference = reference === undefined ? null : reference;
        validateInsert(parent, child, reference);
        if (reference === child) {
            reference = siblingOf(child, 1);
        }
        if (parent._tree) {
            parent._node.insertBefore(child._node, reference ? reference._node : null);
            if (parentOf(child) !== parent) {
                throw hierarchyError("The document refused the node.");
            }
            hooks.moved(child, parent);
        } else {
            detachLoose(child);
            var index = reference ? parent._kids.indexOf(reference) : -1;
            parent._kids.splice(index < 0 ? parent._kids.length : index, 0, child);
            child._parent = parent;
        }
        hooks.inserted(parent, child);
        return child;
    }

    function remove(parent, child) {
        requireNode(child, "removeChild");
        if (parentOf(child) !== parent) {
            throw notFound("The node to be removed is not a child of this node.");
        }
        if (parent._tree) {
            parent._node.removeChild(child._node);
            hooks.moved(child, null);
        } else {
            detachLoose(child);
        }
        return child;
    }

    Node.prototype.appendChild = function (child) {
        return insert(this, child, null);
    };
    Node.prototype.insertBefore = function (child, reference) {
        return insert(this, child, reference);
    };
    Node.prototype.removeChild = function (child) {
        return remove(this, child);
    };
    Node.prototype.replaceChild = function (child, old) {
        requireNode(old, "replaceChild");
        if (parentOf(old) !== this) {
            throw notFound("The node to be replaced is not a child of this node.");
        }
        if (child === old) {
            return old;
        }
        validateInsert(this, child, old);
        var reference = siblingOf(old, 1);
        if (reference === child) {
            reference = siblingOf(child, 1);
        }
        remove(this, old);
        insert(this, child, reference);
        return old;
    };
    Node.prototype.remove = function () {
        var parent = parentOf(this);
        if (parent instanceof Node) {
            remove(parent, this);
        }
    };
    Node.prototype.contains = function (other) {
        return other instanceof Node && isInclusiveAncestor(this, other);
    };
    Node.prototype.hasChildNodes = function () {
        return childrenOf(this).length > 0;
    };

    function isElement(node) {
        return node.nodeType === 1;
    }

    Object.defineProperties(Node.prototype, {
        parentNode: { get: function () { return parentOf(this); } },
        parentElement: {
            get: function () {
                var parent = parentOf(this);
                return parent instanceof Node && isElement(parent) ? parent : null;
            }
        },
        childNodes: { get: function () { return childrenOf(this); } },
        children: { get: function () { return childrenOf(this).filter(isElement); } },
        childElementCount: { get: function () { return childrenOf(this).filter(isElement).length; } },
        firstChild: { get: function () { return childrenOf(this)[0] || null; } },
        lastChild: {
            get: function () {
                var kids = childrenOf(this);
                return kids[kids.length - 1] || null;
            }
        },
        firstElementChild: { get: function () { return childrenOf(this).filter(isElement)[0] || null; } },
        lastElementChild: {
            get: function () {
                var kids = childrenOf(this).filter(isElement);
                return kids[kids.length - 1] || null;
            }
        },
        nextSibling: { get: function () { return siblingOf(this, 1); } },
        previousSibling: { get: function () { return siblingOf(this, -1); } },
        isConnected: { get: function () { return isInclusiveAncestor(hooks.document, this); } },
        ownerDocument: { get: function () { return hooks.document; } }
    });

    adapter.nodes = {
        Node: Node,
        hooks: hooks,
        parentOf: parentOf,
        childrenOf: childrenOf,
        subtree: subtree,
        isInclusiveAncestor: isInclusiveAncestor
    };
})(typeof tavix_native === "object" ? tavix_native : null);
