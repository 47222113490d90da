// TXMLParser: the XML parser scripts reach by that name (the web adapter publishes it as
// DOMParser). It reads elements, attributes, text, CDATA sections, comments, processing
// instructions, the five named entities and character references; names keep their prefixes
// ("a:b"), and a prefix declared with xmlns gives the node its namespace. Malformed input throws a
// SyntaxError that names the line and column. The tree is built with the node classes of
// TXMLNodes.js; TXMLParser.parse is the way in.
var TXMLParser = (function (previous) {
    "use strict";

    if (previous && typeof previous.parse === "function") {
        return previous;
    }
    var api = {};

    // Deeper nesting than this is refused: no markup a game ships comes near it, and every walk
    // over the tree stays short.
    var kMostDepth = 2048;
    var kXmlNamespace = "http://www.w3.org/XML/1998/namespace";
    var kXmlnsNamespace = "http://www.w3.org/2000/xmlns/";

    var nameStart = ":A-Z_a-z\\u00C0-\\u00D6\\u00D8-\\u00F6\\u00F8-\\u02FF\\u0370-\\u037D\\u037F-\\u1FFF" +
        "\\u200C-\\u200D\\u2070-\\u218F\\u2C00-\\u2FEF\\u3001-\\uD7FF\\uF900-\\uFDCF\\uFDF0-\\uFFFD\\uD800-\\uDBFF" +
        "\\uDC00-\\uDFFF";
    var nameChar = nameStart + "\\-.0-9\\u00B7\\u0300-\\u036F\\u203F-\\u2040";
    var namePattern = new RegExp("[" + nameStart + "][" + nameChar + "]*", "y");
    var wholeName = new RegExp("^[" + nameStart + "][" + nameChar + "]*$");
    var spacePattern = /[ \t\n]*/y;
    // Characters XML does not allow anywhere (tab, newline and carriage return are allowed).
    var badCharacter = /[\x00-\x08\x0B\x0C\x0E-\x1F\uFFFE\uFFFF]/;
    var namedEntities = { lt: "<", gt: ">", amp: "&", quot: "\"", apos: "'" };

    function isName(text) {
        return wholeName.test(text);
    }

    // The error a malformed document throws: a SyntaxError with where it happened.
    function syntaxError(text, at, message) {
        var line = 1, lineStart = 0;
        for (var i = text.indexOf("\n"); i >= 0 && i < at; i = text.indexOf("\n", i + 1)) {
            ++line;
            lineStart = i + 1;
        }
        var column = at - lineStart + 1;
        var error = new SyntaxError("XML error on line " + line + " at column " + column + ": " + message);
        error.line = line;
        error.column = column;
        return error;
    }

    function Reader(text, dom) {
        this.text = text;
        this.at = 0;
        this.dom = dom;
    }
    Reader.prototype.fail = function (message, at) {
        throw syntaxError(this.text, at === undefined ? this.at : at, message);
    };
    Reader.prototype.startsWith = function (prefix) {
        return this.text.startsWith(prefix, this.at);
    };
    Reader.prototype.skipSpace = function () {
        spacePattern.lastIndex = this.at;
        spacePattern.exec(this.text);
        var skipped = spacePattern.lastIndex > this.at;
        this.at = spacePattern.lastIndex;
        return skipped;
    };
    Reader.prototype.name = function (what) {
        namePattern.lastIndex = this.at;
        var match = namePattern.exec(this.text);
        if (!match) {
            this.fail(what + " expected");
        }
        this.at = namePattern.lastIndex;
        return match[0];
    };
    Reader.prototype.expect = function (literal, what) {
        if (!this.startsWith(literal)) {
            this.fail("'" + literal + "' expected" + (what ? " " + what : ""));
        }
        this.at += literal.length;
    };
    // The index of `literal` from here on; fails with `what` when the text ends first.
    Reader.prototype.find = function (literal, what) {
        var end = this.text.indexOf(literal, this.at);
        if (end < 0) {
            this.fail(what);
        }
        return end;
    };
    // Text between `from` and `to` with its references replaced; in attribute values, tabs and
    // newlines written as such (not as references) become spaces.
    Reader.prototype.decode = function (from, to, inAttribute) {
        var text = this.text, out = "", start = from;
        var literal = inAttribute ? function (part) { return part.replace(/[\t\n]/g, " "); } :
            function (part) { return part; };
        for (var amp = text.indexOf("&", from); amp >= 0 && amp < to; amp = text.indexOf("&", start)) {
            out += literal(text.slice(start, amp));
            var end = text.indexOf(";", amp);
            if (end < 0 || end >= to || end - amp > 12) {
                this.fail("'&' that starts no reference (write &amp;)", amp);
            }
            out += this.reference(text.slice(amp + 1, end), amp);
            start = end + 1;
        }
        return out + literal(text.slice(start, to));
    };
    Reader.prototype.reference = function (body, at) {
        if (body.charAt(0) !== "#") {
            if (!Object.prototype.hasOwnProperty.call(namedEntities, body)) {
                this.fail(isName(body) ? "entity '" + body + "' not defined" : "bad reference '&" + body + ";'", at);
            }
            return namedEntities[body];
        }
        var hex = body.charAt(1) === "x";
        var digits = body.slice(hex ? 2 : 1);
        var point = (hex ? /^[0-9A-Fa-f]+$/ : /^[0-9]+$/).test(digits) ? parseInt(digits, hex ? 16 : 10) : NaN;
        var allowed = point === 0x9 || point === 0xA || point === 0xD || (point >= 0x20 && point <= 0xD7FF) ||
            (point >= 0xE000 && point <= 0xFFFD) || (point >= 0x10000 && point <= 0x10FFFF);
        if (!allowed) {
            this.fail("character reference '&" + body + ";' names no allowed character", at);
        }
        return String.fromCodePoint(point);
    };

    // ---- markup ------------------------------------------------------------------------------

    function Builder(reader) {
        this.reader = reader;
        this.dom = reader.dom;
        this.document = new reader.dom.XMLDocument();
        this.open = [this.document];
        // Prefix -> namespace of each open element, the document's first.
        this.scopes = [{ xml: kXmlNamespace, xmlns: kXmlnsNamespace }];
        this.sawRoot = false;
        this.sawDoctype = false;
    }
    Builder.prototype.top = function () {
        return this.open[this.open.length - 1];
    };
    Builder.prototype.insideRoot = function () {
        return this.open.length > 1;
    };
    Builder.prototype.text = function (from, to) {
        var reader = this.reader;
        if (!this.insideRoot()) {
            if (/[^ \t\n]/.test(reader.text.slice(from, to))) {
                reader.fail(this.sawRoot ? "extra content at the end of the document" : "content before the root element",
                            from);
            }
            return;
        }
        var cdataEnd = reader.text.indexOf("]]>", from);
        if (cdataEnd >= 0 && cdataEnd < to) {
            reader.fail("']]>' in text", cdataEnd);
        }
        this.dom.appendText(this.top(), reader.decode(from, to, false));
    };
    Builder.prototype.comment = function () {
        var reader = this.reader;
        var start = reader.at + 4, end = reader.find("-->", "comment not terminated");
        var body = reader.text.slice(start, end);
        if (body.indexOf("--") >= 0 || body.charAt(body.length - 1) === "-") {
            reader.fail("'--' inside a comment", start + Math.max(body.indexOf("--"), 0));
        }
        reader.at = end + 3;
        this.dom.append(this.top(), this.document.createComment(body));
    };
    Builder.prototype.cdata = function () {
        var reader = this.reader;
        if (!this.insideRoot()) {
            reader.fail("CDATA section outside the root element");
        }
        var start = reader.at + 9, end = reader.find("]]>", "CDATA section not terminated");
        reader.at = end + 3;
        this.dom.append(this.top(), this.document.createCDATASection(reader.text.slice(start, end)));
    };
    Builder.prototype.instruction = function () {
        var reader = this.reader, at = reader.at;
        reader.at += 2;
        var target = reader.name("processing instruction target");
        var end = reader.find("?>", "processing instruction not terminated");
        if (reader.at < end && !reader.skipSpace()) {
            reader.fail("space expected after the target");
        }
        var data = reader.text.slice(Math.min(reader.at, end), end);
        reader.at = end + 2;
        if (target.toLowerCase() === "xml") {
            if (target !== "xml" || at !== 0) {
                reader.fail("XML declaration allowed only at the start of the document", at);
            }
            this.declaration(data, at);
            return;
        }
        this.dom.append(this.top(), this.document.createProcessingInstruction(target, data));
    };
    Builder.prototype.declaration = function (data, at) {
        var fields = {}, pattern = /\s*([a-z]+)\s*=\s*("([^"]*)"|'([^']*)')/gy, match, last = 0;
        while ((match = pattern.exec(data))) {
            fields[match[1]] = match[3] !== undefined ? match[3] : match[4];
            last = pattern.lastIndex;
        }
        if (!/^\s*$/.test(data.slice(last)) || !/^1\.[0-9]+$/.test(fields.version || "")) {
            this.reader.fail("malformed XML declaration", at);
        }
        this.dom.declare(this.document, fields.version, fields.encoding || null, fields.standalone === "yes");
    };
    Builder.prototype.doctype = function () {
        var reader = this.reader, at = reader.at;
        if (this.sawDoctype || this.sawRoot) {
            reader.fail("DOCTYPE not allowed here");
        }
        this.sawDoctype = true;
        reader.at += 9;
        if (!reader.skipSpace()) {
            reader.fail("space expected after DOCTYPE");
        }
        var name = reader.name("document type name");
        var publicId = "", systemId = "";
        reader.skipSpace();
        var quoted = function () {
            reader.skipSpace();
            var quote = reader.text.charAt(reader.at);
            if (quote !== "\"" && quote !== "'") {
                reader.fail("quoted identifier expected");
            }
            var end = reader.text.indexOf(quote, reader.at + 1);
            if (end < 0) {
                reader.fail("identifier not terminated");
            }
            var value = reader.text.slice(reader.at + 1, end);
            reader.at = end + 1;
            return value;
        };
        if (reader.startsWith("PUBLIC")) {
            reader.at += 6;
            publicId = quoted();
            systemId = quoted();
        } else if (reader.startsWith("SYSTEM")) {
            reader.at += 6;
            systemId = quoted();
        }
        reader.skipSpace();
        // The internal subset is skipped, quoted strings and comments included: its declarations
        // are not used (an entity it declares stays undefined).
        if (reader.startsWith("[")) {
            var text = reader.text, i = reader.at + 1;
            for (;;) {
                var c = text.charAt(i);
                if (c === "") {
                    reader.fail("DOCTYPE internal subset not terminated", at);
                } else if (c === "]") {
                    break;
                } else if (c === "\"" || c === "'") {
                    i = text.indexOf(c, i + 1);
                } else if (text.startsWith("<!--", i)) {
                    i = text.indexOf("-->", i + 4);
                }
                if (i < 0) {
                    reader.fail("DOCTYPE internal subset not terminated", at);
                }
                ++i;
            }
            reader.at = i + 1;
            reader.skipSpace();
        }
        reader.expect(">", "to end the DOCTYPE");
        this.dom.append(this.document, this.document.implementation.createDocumentType(name, publicId, systemId));
    };
    Builder.prototype.endTag = function () {
        var reader = this.reader, at = reader.at;
        reader.at += 2;
        var name = reader.name("element name");
        reader.skipSpace();
        reader.expect(">", "to end the end tag");
        if (!this.insideRoot()) {
            reader.fail("end tag '" + name + "' without a start tag", at);
        }
        var open = this.top();
        if (open.nodeName !== name) {
            reader.fail("end tag '" + name + "' does not match the start tag '" + open.nodeName + "'", at);
        }
        this.open.pop();
        this.scopes.pop();
    };
    Builder.prototype.startTag = function () {
        var reader = this.reader, at = reader.at;
        reader.at += 1;
        var name = reader.name("element name ('<' in text is written &lt;)");
        var attributes = [], seen = Object.create(null);
        for (;;) {
            var spaced = reader.skipSpace();
            if (reader.startsWith("/>") || reader.startsWith(">")) {
                break;
            }
            if (!spaced) {
                reader.fail("space expected before an attribute");
            }
            var attributeAt = reader.at;
            var attributeName = reader.name("attribute name");
            reader.skipSpace();
            reader.expect("=", "after the attribute name '" + attributeName + "'");
            reader.skipSpace();
            var quote = reader.text.charAt(reader.at);
            if (quote !== "\"" && quote !== "'") {
                reader.fail("attribute value must be quoted");
            }
            var end = reader.text.indexOf(quote, reader.at + 1);
            if (end < 0) {
                reader.fail("attribute value not terminated");
            }
            var lt = reader.text.indexOf("<", reader.at + 1);
            if (lt >= 0 && lt < end) {
                reader.fail("'<' in an attribute value", lt);
            }
            if (seen[attributeName]) {
                reader.fail("attribute '" + attributeName + "' given twice", attributeAt);
            }
            seen[attributeName] = true;
            attributes.push([attributeName, reader.decode(reader.at + 1, end, true)]);
            reader.at = end + 1;
        }
        var empty = reader.startsWith("/>");
        reader.at += empty ? 2 : 1;
        if (this.sawRoot && !this.insideRoot()) {
            reader.fail("extra content at the end of the document", at);
        }
        if (this.open.length > kMostDepth) {
            reader.fail("elements nested too deeply", at);
        }
        this.sawRoot = true;
        var scope = this.scopeOf(attributes);
        var element = this.dom.parsedElement(this.document, name, namespaceOf(scope, name, true), attributes,
                                             function (attributeName) {
                                                 return namespaceOf(scope, attributeName, false);
                                             });
        this.dom.append(this.top(), element);
        if (!empty) {
            this.open.push(element);
            this.scopes.push(scope);
        }
    };
    // The prefixes in force on an element with these attributes.
    Builder.prototype.scopeOf = function (attributes) {
        var scope = this.scopes[this.scopes.length - 1];
        attributes.forEach(function (attribute) {
            var name = attribute[0];
            if (name === "xmlns" || name.startsWith("xmlns:")) {
                if (scope === this.scopes[this.scopes.length - 1]) {
                    scope = Object.create(scope);
                }
                scope[name === "xmlns" ? "" : name.slice(6)] = attribute[1] || null;
            }
        }, this);
        return scope;
    };

    // The namespace of a qualified name; unprefixed attributes have none, and a prefix nothing
    // declares leaves the name as it is, without one.
    function namespaceOf(scope, name, isElement) {
        if (name === "xmlns" && !isElement) {
            return kXmlnsNamespace;
        }
        var colon = name.indexOf(":");
        if (colon < 0) {
            return isElement ? scope[""] || null : null;
        }
        return scope[name.slice(0, colon)] || null;
    }

    // The document of `text`; throws a SyntaxError when it is not well formed.
    api.parse = function (text) {
        var dom = api.dom;
        text = String(text).replace(/^\uFEFF/, "").replace(/\r\n?/g, "\n");
        var reader = new Reader(text, dom);
        var bad = badCharacter.exec(text);
        if (bad) {
            reader.fail("character U+" + ("000" + bad[0].charCodeAt(0).toString(16).toUpperCase()).slice(-4) +
                        " is not allowed", bad.index);
        }
        var builder = new Builder(reader);
        while (reader.at < text.length) {
            var lt = text.indexOf("<", reader.at);
            if (lt < 0) {
                lt = text.length;
            }
            if (lt > reader.at) {
                builder.text(reader.at, lt);
                reader.at = lt;
            } else if (reader.startsWith("<!--")) {
                builder.comment();
            } else if (reader.startsWith("<![CDATA[")) {
                builder.cdata();
            } else if (reader.startsWith("<!DOCTYPE")) {
                builder.doctype();
            } else if (reader.startsWith("<?")) {
                builder.instruction();
            } else if (reader.startsWith("</")) {
                builder.endTag();
            } else {
                builder.startTag();
            }
        }
        if (builder.insideRoot()) {
            reader.fail("element '" + builder.top().nodeName + "' not closed");
        }
        if (!builder.sawRoot) {
            reader.fail("no root element");
        }
        return builder.document;
    };
    api.isName = isName;
    api.xmlNamespace = kXmlNamespace;
    api.xmlnsNamespace = kXmlnsNamespace;
    return api;
})(typeof TXMLParser === "object" ? TXMLParser : null);
