// Markup of a node and its subtree, as XMLSerializer writes it: elements without children close
// themselves ("<a/>"), text and attribute values are escaped, the document's XML declaration is not
// repeated. It reads only what every DOM node offers, so the web adapter's page nodes serialize too.
(function (api) {
    "use strict";

    if (!api || api.serialize) {
        return;
    }

    function escapeText(text) {
        return String(text).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");
    }

    function escapeAttribute(text) {
        return escapeText(text).replace(/"/g, "&quot;");
    }

    function elementName(node) {
        // Page elements (upper-case HTML names) are written with their local name.
        return node instanceof api.dom.Element ? node.tagName : String(node.localName || node.nodeName).toLowerCase();
    }

    // The parser's own nodes are read from inside, without making their lists.
    function childrenOf(node) {
        return node instanceof api.dom.Node ? node._kids : node.childNodes || [];
    }

    function openTag(node) {
        var text = "<" + elementName(node);
        var attributes = node instanceof api.dom.Element ? node._attrs : node.attributes || [];
        for (var i = 0; i < attributes.length; ++i) {
            text += " " + attributes[i].name + "=\"" + escapeAttribute(attributes[i].value) + "\"";
        }
        return text;
    }

    function leaf(node) {
        switch (node.nodeType) {
        case 3: return escapeText(node.data);
        case 4: return "<![CDATA[" + node.data + "]]>";
        case 7: return "<?" + node.target + (node.data ? " " + node.data : "") + "?>";
        case 8: return "<!--" + node.data + "-->";
        case 10:
            return "<!DOCTYPE " + node.name + (node.publicId ? " PUBLIC \"" + node.publicId + "\"" : "") +
                (node.systemId ? (node.publicId ? "" : " SYSTEM") + " \"" + node.systemId + "\"" : "") + ">";
        }
        return "";
    }

    // The markup of `root`: a loop over the subtree with the elements still open on a stack.
    api.serialize = function (root) {
        var out = [], pending = [[root, false]];
        while (pending.length) {
            var next = pending.pop(), node = next[0];
            if (next[1]) {
                out.push("</" + elementName(node) + ">");
                continue;
            }
            var kids = node.nodeType === 1 || node.nodeType === 9 || node.nodeType === 11 ? childrenOf(node) : [];
            if (node.nodeType === 1) {
                out.push(openTag(node) + (kids.length ? ">" : "/>"));
                if (kids.length) {
                    pending.push([node, true]);
                }
            } else if (node.nodeType !== 9 && node.nodeType !== 11) {
                out.push(leaf(node));
            }
            for (var i = kids.length - 1; i >= 0; --i) {
                pending.push([kids[i], false]);
            }
        }
        return out.join("");
    };
})(typeof TXMLParser === "object" ? TXMLParser : null);
