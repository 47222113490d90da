// The web-game adapter's XML: DOMParser and XMLSerializer over the built-in TXMLParser, and the
// XML documents of XMLHttpRequest (responseXML, responseType "document").
(function (native) {
    "use strict";

    var adapter = native && native._adapter;
    var global = native && (native.global || Function("return this")());
    var xml = global && global.TXMLParser;
    if (!adapter || !xml || typeof xml.parse !== "function" || "DOMParser" in global) {
        return;
    }
    var dom = xml.dom;
    var xmlTypes = ["text/xml", "application/xml", "application/xhtml+xml", "image/svg+xml"];
    var kXhtml = "http://www.w3.org/1999/xhtml";

    // A malformed document parses, as in a browser, to one that holds a <parsererror> element with
    // the message: engines look for that element, not for an exception.
    function errorDocument(message, type) {
        var document = new dom.XMLDocument();
        document.contentType = type;
        var root = document.createElementNS(kXhtml, "parsererror");
        var heading = document.createElementNS(kXhtml, "h3");
        heading.textContent = "This page contains the following errors:";
        var detail = document.createElementNS(kXhtml, "div");
        detail.textContent = message;
        root.appendChild(heading);
        root.appendChild(detail);
        document.appendChild(root);
        return document;
    }

    function parseXml(text, type) {
        try {
            var document = xml.parse(text);
            document.contentType = type;
            return document;
        } catch (error) {
            if (!(error instanceof SyntaxError)) {
                throw error;
            }
            return errorDocument(error.message.replace(/^XML error /, "error "), type);
        }
    }

    var htmlEntities = { amp: "&", lt: "<", gt: ">", quot: "\"", apos: "'", nbsp: "\u00a0" };

    // The text of loose HTML: comments and tags dropped, references read (an unknown one stays).
    function htmlText(text) {
        return text.replace(/<!--[\s\S]*?-->|<\/?[A-Za-z][^>]*>/g, "").replace(/&(#x[0-9a-f]+|#[0-9]+|[a-z]+);/gi,
            function (all, name) {
                if (name.charAt(0) !== "#") {
                    var key = name.toLowerCase();
                    return Object.prototype.hasOwnProperty.call(htmlEntities, key) ? htmlEntities[key] : all;
                }
                var hex = name.charAt(1) === "x" || name.charAt(1) === "X";
                var point = hex ? parseInt(name.slice(2), 16) : parseInt(name.slice(1), 10);
                return point > 0 && point <= 0x10FFFF ? String.fromCodePoint(point) : "\uFFFD";
            });
    }

    // Markup as HTML: the text goes into the body of an html/head/body document. Well-formed
    // markup keeps its elements; other markup keeps its text, tags dropped and references read.
    function parseHtml(text) {
        text = String(text);
        var document;
        try {
            document = xml.parse("<html xmlns=\"" + kXhtml + "\"><head></head><body>" + text + "</body></html>");
        } catch (error) {
            document = xml.parse("<html xmlns=\"" + kXhtml + "\"><head></head><body></body></html>");
            var body = document.documentElement.lastChild;
            body.textContent = htmlText(text);
        }
        document.contentType = "text/html";
        var root = document.documentElement;
        Object.defineProperty(document, "head", { value: root.firstChild });
        Object.defineProperty(document, "body", { value: root.lastChild });
        return document;
    }

    function DOMParser() {}
    DOMParser.prototype.parseFromString = function (text, type) {
        if (arguments.length < 2) {
            throw new TypeError("Failed to execute 'parseFromString' on 'DOMParser': 2 arguments required, but only " +
                                arguments.length + " present.");
        }
        type = String(type);
        if (xmlTypes.indexOf(type) >= 0) {
            return parseXml(text, type);
        }
        if (type === "text/html") {
            return parseHtml(text);
        }
        throw new TypeError("Failed to execute 'parseFromString' on 'DOMParser': The provided value '" + type +
                            "' is not a valid enum value of type DOMParserSupportedType.");
    };

    function XMLSerializer() {}
    XMLSerializer.prototype.serializeToString = function (node) {
        if (!node || typeof node !== "object" || typeof node.nodeType !== "number") {
            throw new TypeError("Failed to execute 'serializeToString' on 'XMLSerializer': parameter 1 is not of type 'Node'.");
        }
        return xml.serialize(node);
    };

    global.DOMParser = DOMParser;
    if (!("XMLSerializer" in global)) {
        global.XMLSerializer = XMLSerializer;
    }
    if (!("XMLDocument" in global)) {
        global.XMLDocument = dom.XMLDocument;
    }

    // Engines test what they parsed against the window's classes: an XML node is a Node, an XML
    // element an Element, an XML document a Document and its text a Text, as in a browser.
    [["Node", dom.Node], ["Element", dom.Element], ["Document", dom.XMLDocument], ["Text", dom.Text]].forEach(function (row) {
        var Class = global[row[0]], XmlClass = row[1];
        if (typeof Class !== "function" || Class === XmlClass) {
            return;
        }
        var own = Object.getOwnPropertyDescriptor(Class, Symbol.hasInstance);
        var previous = own && typeof own.value === "function" ? own.value : Function.prototype[Symbol.hasInstance];
        Object.defineProperty(Class, Symbol.hasInstance, {
            configurable: true,
            value: function (value) { return previous.call(this, value) || value instanceof XmlClass; }
        });
    });

    // The adapter's HTMLElement was its Element, which now takes XML elements too: an XML element is
    // no HTMLElement, so that name gets a class of its own over the same prototype.
    if (global.HTMLElement === global.Element && typeof global.Element === "function") {
        var PageElement = global.Element, ordinaryInstance = Function.prototype[Symbol.hasInstance];
        var HTMLElement = function () { throw new TypeError("Illegal constructor"); };
        Object.defineProperty(HTMLElement, "name", { value: "HTMLElement" });
        HTMLElement.prototype = PageElement.prototype;
        Object.defineProperty(HTMLElement, Symbol.hasInstance, {
            configurable: true,
            value: function (value) { return ordinaryInstance.call(PageElement, value); }
        });
        global.HTMLElement = HTMLElement;
    }

    // XMLHttpRequest: an XML answer is also a document (responseXML, or the response itself for
    // responseType "document"), parsed the first time it is asked for.
    var Request = global.XMLHttpRequest;
    if (typeof Request !== "function" || "responseXML" in Request.prototype) {
        return;
    }
    function isXmlType(contentType) {
        var type = String(contentType || "").split(";")[0].trim().toLowerCase();
        return xmlTypes.indexOf(type) >= 0 || /\+xml$/.test(type);
    }
    // The body's text, also for responseType "document", where responseText throws.
    function textOf(request) {
        return typeof request._text === "string" ? request._text : request.responseText;
    }
    function makeDocument(request) {
        var contentType = request.getResponseHeader("content-type");
        if (isXmlType(contentType) || (request.responseType === "document" && !/html/i.test(contentType || ""))) {
            return parseXml(textOf(request), "application/xml");
        }
        return request.responseType === "document" ? parseHtml(textOf(request)) : null;
    }
    function documentOf(request) {
        if (request.readyState !== 4 || request.status === 0 ||
            (request.responseType !== "" && request.responseType !== "document")) {
            return null;
        }
        if (request._xmlDocument === undefined) {
            request._xmlDocument = makeDocument(request);
        }
        return request._xmlDocument;
    }
    Object.defineProperty(Request.prototype, "responseXML", {
        get: function () { return documentOf(this); },
        configurable: true,
        enumerable: true
    });
    var receiveBody = Request.prototype._receiveBody;
    if (typeof receiveBody === "function") {
        Request.prototype._receiveBody = function (url, data) {
            this._xmlDocument = undefined;
            if (this.responseType !== "document") {
                return receiveBody.call(this, url, data);
            }
            // The response is the document, in place before the state turns to done.
            var request = this, setState = this._setState;
            this._setState = function (state) {
                if (state === 4) {
                    request._xmlDocument = makeDocument(request);
                    request._response = request._xmlDocument;
                }
                return setState.apply(request, arguments);
            };
            try {
                return receiveBody.call(this, url, data);
            } finally {
                delete this._setState;
            }
        };
    }
})(typeof tavix_native === "object" ? tavix_native : null);
