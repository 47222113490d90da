// The documents TXMLParser makes and the leaf nodes in them (text, CDATA sections, comments,
// processing instructions, document types), with what the parser builds a tree with.
(function (api) {
    "use strict";

    var dom = api && api.dom;
    if (!dom || dom.XMLDocument) {
        return;
    }
    var Node = dom.Node, Element = dom.Element, Attr = dom.Attr;
    var define = dom.define, init = dom.init, lists = dom.lists, following = dom.following;
    var insert = dom.insert, detach = dom.detach, adopt = dom.adopt, requireNode = dom.requireNode;
    var checkName = dom.checkName, domError = dom.domError;

    // ---- character data ----------------------------------------------------------------------

    function characterData(type, name, Base) {
        function CharacterData(document, data) {
            init(this, document, false);
            this._data = String(data);
        }
        CharacterData.prototype = Object.create((Base || Node).prototype);
        CharacterData.prototype.constructor = CharacterData;
        define(CharacterData.prototype, {
            nodeType: function () { return type; },
            nodeName: function () { return name; },
            data: { get: function () { return this._data; }, set: function (value) { this._data = String(value); } },
            length: function () { return this._data.length; }
        });
        CharacterData.prototype._copy = function () {
            return new CharacterData(this._document, this._data);
        };
        return CharacterData;
    }
    var Text = characterData(3, "#text");
    var CDATASection = characterData(4, "#cdata-section", Text);
    var Comment = characterData(8, "#comment");

    function ProcessingInstruction(document, target, data) {
        init(this, document, false);
        this.target = target;
        this._data = String(data);
    }
    ProcessingInstruction.prototype = Object.create(Node.prototype);
    ProcessingInstruction.prototype.constructor = ProcessingInstruction;
    define(ProcessingInstruction.prototype, {
        nodeType: function () { return 7; },
        nodeName: function () { return this.target; },
        data: { get: function () { return this._data; }, set: function (value) { this._data = String(value); } }
    });
    ProcessingInstruction.prototype._copy = function () {
        return new ProcessingInstruction(this._document, this.target, this._data);
    };

    function DocumentType(document, name, publicId, systemId) {
        init(this, document, false);
        this.name = name;
        this.publicId = publicId || "";
        this.systemId = systemId || "";
    }
    DocumentType.prototype = Object.create(Node.prototype);
    DocumentType.prototype.constructor = DocumentType;
    define(DocumentType.prototype, {
        nodeType: function () { return 10; },
        nodeName: function () { return this.name; }
    });
    DocumentType.prototype._copy = function () {
        return new DocumentType(this._document, this.name, this.publicId, this.systemId);
    };

    // ---- XMLDocument -------------------------------------------------------------------------

    function XMLDocument() {
        init(this, this, true);
        this.contentType = "application/xml";
        this.xmlVersion = "1.0";
        this.xmlEncoding = null;
        this.xmlStandalone = false;
        this.implementation = new Implementation(this);
    }
    XMLDocument.prototype = Object.create(Node.prototype);
    XMLDocument.prototype.constructor = XMLDocument;
    define(XMLDocument.prototype, {
        nodeType: function () { return 9; },
        nodeName: function () { return "#document"; },
        documentElement: function () { return lists(this).elements[0] || null; },
        doctype: function () {
            for (var i = 0; i < this._kids.length; ++i) {
                if (this._kids[i].nodeType === 10) {
                    return this._kids[i];
                }
            }
            return null;
        },
        children: function () { return lists(this).elements; },
        childElementCount: function () { return lists(this).elements.length; },
        firstElementChild: function () { return lists(this).elements[0] || null; },
        lastElementChild: function () { return lists(this).elements[0] || null; },
        characterSet: function () { return "UTF-8"; },
        inputEncoding: function () { return "UTF-8"; },
        URL: function () { return "about:blank"; },
        documentURI: function () { return "about:blank"; }
    });
    XMLDocument.prototype.getElementsByTagName = dom.getElementsByTagName;
    XMLDocument.prototype.getElementsByTagNameNS = dom.getElementsByTagNameNS;
    XMLDocument.prototype._copy = function () {
        var copy = new XMLDocument();
        copy.contentType = this.contentType;
        return copy;
    };
    XMLDocument.prototype.getElementById = function (id) {
        id = String(id);
        for (var node = following(this, this); node; node = following(node, this)) {
            if (node.nodeType === 1 && node.getAttribute("id") === id) {
                return node;
            }
        }
        return null;
    };
    XMLDocument.prototype.createElement = function (name) {
        return new Element(this, checkName(name), null);
    };
    XMLDocument.prototype.createElementNS = function (namespace, name) {
        return new Element(this, checkName(name), namespace === "" ? null : namespace);
    };
    XMLDocument.prototype.createTextNode = function (data) {
        return new Text(this, data);
    };
    XMLDocument.prototype.createComment = function (data) {
        return new Comment(this, data);
    };
    XMLDocument.prototype.createCDATASection = function (data) {
        data = String(data);
        if (data.indexOf("]]>") >= 0) {
            throw domError("InvalidCharacterError", "String cannot contain ']]>' since that is the end delimiter of a CData section.");
        }
        return new CDATASection(this, data);
    };
    XMLDocument.prototype.createProcessingInstruction = function (target, data) {
        data = String(data);
        if (data.indexOf("?>") >= 0) {
            throw domError("InvalidCharacterError", "The data provided contains '?>'.");
        }
        return new ProcessingInstruction(this, checkName(target), data);
    };
    XMLDocument.prototype.importNode = function (node, deep) {
        requireNode(node, "importNode");
        var copy = node.cloneNode(!!deep);
        adopt(copy, this);
        return copy;
    };
    XMLDocument.prototype.adoptNode = function (node) {
        requireNode(node, "adoptNode");
        detach(node);
        adopt(node, this);
        return node;
    };

    function Implementation(document) {
        this._document = document;
    }
    Implementation.prototype.createDocumentType = function (name, publicId, systemId) {
        return new DocumentType(this._document, checkName(name), String(publicId), String(systemId));
    };
    Implementation.prototype.createDocument = function (namespace, name, doctype) {
        var document = new XMLDocument();
        if (doctype) {
            document.appendChild(doctype);
        }
        if (name) {
            document.appendChild(document.createElementNS(namespace, name));
        }
        return document;
    };
    Implementation.prototype.hasFeature = function () {
        return true;
    };

    // ---- what the parser builds with ---------------------------------------------------------

    dom.Text = Text;
    dom.CDATASection = CDATASection;
    dom.Comment = Comment;
    dom.ProcessingInstruction = ProcessingInstruction;
    dom.DocumentType = DocumentType;
    dom.XMLDocument = XMLDocument;
    dom.append = function (parent, node) {
        insert(parent, node, null);
    };
    // Text at the end of `parent`, joined to a text node there.
    dom.appendText = function (parent, data) {
        var last = parent._kids[parent._kids.length - 1];
        if (last && last.constructor === Text) {
            last._data += data;
        } else {
            insert(parent, new Text(parent._document, data), null);
        }
    };
    dom.declare = function (document, version, encoding, standalone) {
        document.xmlVersion = version;
        document.xmlEncoding = encoding;
        document.xmlStandalone = standalone;
    };
    // An element with its parsed attributes, [name, value] pairs already checked.
    dom.parsedElement = function (document, name, namespace, attributes, namespaceOfAttribute) {
        var element = new Element(document, name, namespace);
        attributes.forEach(function (pair) {
            element._attrs.push(new Attr(document, element, pair[0], namespaceOfAttribute(pair[0]), pair[1]));
        });
        return element;
    };
})(typeof TXMLParser === "object" ? TXMLParser : null);
