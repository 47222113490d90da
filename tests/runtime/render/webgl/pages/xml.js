// What a browser and the runtime must agree on when a page reads XML: the tree DOMParser makes of
// well-formed markup (node by node), which markup is refused, selectors, serialization, and the
// documents of XMLHttpRequest. Each outcome is one "xml:" line.
(function () {
    "use strict";

    function quote(text) {
        return JSON.stringify(text);
    }
    function describe(node) {
        switch (node.nodeType) {
        case 1:
            var text = node.nodeName;
            if (node.namespaceURI || node.prefix) {
                text += "{" + node.namespaceURI + "|" + node.prefix + "|" + node.localName + "}";
            }
            var attributes = Array.prototype.map.call(node.attributes, function (a) {
                return a.name + (a.namespaceURI ? "{" + a.namespaceURI + "|" + a.localName + "}" : "") + "=" + quote(a.value);
            });
            return text + (attributes.length ? "[" + attributes.join(" ") + "]" : "") + kids(node);
        case 3: return "t" + quote(node.data);
        case 4: return "cdata" + quote(node.data);
        case 7: return "pi:" + node.target + quote(node.data);
        case 8: return "c" + quote(node.data);
        case 9: return "doc" + kids(node);
        case 10: return "doctype:" + node.name + "/" + node.publicId + "/" + node.systemId;
        }
        return "?" + node.nodeType;
    }
    function kids(node) {
        var list = Array.prototype.map.call(node.childNodes, describe);
        return list.length ? "(" + list.join(",") + ")" : "";
    }
    function failed(document) {
        return document.getElementsByTagName("parsererror").length > 0;
    }
    function log(name, outcome) {
        console.log("xml: " + name + " " + outcome);
    }
    function parse(text) {
        return new DOMParser().parseFromString(text, "text/xml");
    }

    var wellFormed = [
        ["declaration", "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<a b=\"1\"/>\n"],
        ["font", "<font>\n <info face=\"Nunito\" size=\"32\"/>\n <common lineHeight=\"40\"/>\n <pages><page id=\"0\" file=\"f.png\"/></pages>\n" +
                 " <chars count=\"2\"><char id=\"65\" x=\"0\"/><char id=\"66\" x=\"20\"/></chars>\n</font>"],
        ["entities", "<t a=\"&lt;&amp;&gt;&quot;&apos;\" b='x&#9;y&#x41;'>&lt;p&gt; &#169; &#x1F600; \u00e9</t>"],
        ["attribute spaces", "<t a=\"one\ttwo\nthree  four\" b = 'x' />"],
        ["cdata and comments", "<t><!-- note --><![CDATA[<b>&amp;</b>]]>tail<!----></t>"],
        ["instructions and doctype", "<?xml version=\"1.0\"?><!DOCTYPE t SYSTEM \"t.dtd\"><?style href=\"a\"?><t><?p?></t><!-- after -->"],
        ["public doctype", "<!DOCTYPE t PUBLIC \"-//X//Y\" \"y.dtd\" [ <!ENTITY e \"]>\"> <!-- ] --> ]><t/>"],
        ["namespaces", "<r xmlns=\"urn:d\" xmlns:p=\"urn:p\"><p:a p:x=\"1\" y=\"2\"/><b xmlns=\"\"><c xml:space=\"preserve\"/></b></r>"],
        ["line ends", "<t a=\"1\r\n2\">a\r\nb\rc</t>"],
        ["byte order mark", "\ufeff<t/>"],
        ["names", "<donn\u00e9es \u00e9t\u00e9=\"1\" _a.b-c=\"2\"><\u65e5\u672c/></donn\u00e9es>"],
        ["mixed content", "<p>one <b>two</b> three<br/></p>"],
        ["spaces outside the root", "\n\n  <t>  </t>  \n"]
    ];
    wellFormed.forEach(function (entry) {
        var document = parse(entry[1]);
        log(entry[0], failed(document) ? "error" : describe(document));
    });

    var malformed = [
        ["unclosed", "<a><b></b>"],
        ["mismatched", "<a></b>"],
        ["unquoted", "<a b=1/>"],
        ["no value", "<a b/>"],
        ["undefined entity", "<a>&nbsp;</a>"],
        ["bare ampersand", "<a>fish & chips</a>"],
        ["two roots", "<a/><b/>"],
        ["text before the root", "x<a/>"],
        ["text after the root", "<a/>x"],
        ["twice the same attribute", "<a b=\"1\" b=\"2\"/>"],
        ["empty", ""],
        ["only a comment", "<!-- c -->"],
        ["dashes in a comment", "<a><!-- a -- b --></a>"],
        ["nul reference", "<a>&#0;</a>"],
        ["control character", "<a>\u0001</a>"],
        ["cdata end in text", "<a>]]></a>"],
        ["less-than in an attribute", "<a b=\"<\"/>"],
        ["name starts with a digit", "<1a/>"],
        ["late declaration", "<a/><?xml version=\"1.0\"?>"],
        ["unterminated comment", "<a><!-- </a>"],
        ["unterminated cdata", "<a><![CDATA[ </a>"],
        ["html void element", "<p><br></p>"]
    ];
    malformed.forEach(function (entry) {
        var document = parse(entry[1]);
        log(entry[0], failed(document) ? "error" : "parsed " + describe(document));
    });

    var atlas = parse("<atlas><group id=\"g\"><sprite name=\"a\" w=\"2\" class=\"big round\"/><sprite name=\"b-1\"/>" +
                      "<sprite name=\"c\"/></group><sprite name=\"d\"/><empty></empty></atlas>");
    function names(list) {
        return Array.prototype.map.call(list, function (e) { return e.getAttribute("name") || e.nodeName; }).join(",");
    }
    ["sprite", "group > sprite", "atlas > sprite", "sprite + sprite", "sprite ~ sprite", "[w]", "[name^=b]",
     "[name|=b]", ".round", "#g sprite:last-child", ":not(sprite)", "sprite:first-child, empty:empty", "*:root",
     "group sprite:only-child", "[name='A' i]", ":nth-child(odd)", "sprite:nth-of-type(2)",
     ":nth-last-child(-n+2)", ":only-of-type", "sprite:last-of-type"].forEach(function (selector) {
        log("select " + selector, names(atlas.querySelectorAll(selector)));
    });
    var b = atlas.querySelector("[name=b-1]");
    log("matches", [b.matches("group > *"), b.matches("atlas > sprite"), b.closest("group").id,
                    b.closest("nothing")].join(","));
    try {
        atlas.querySelector("sprite[");
        log("bad selector", "none");
    } catch (e) {
        log("bad selector", e.name);
    }

    // Engines test what they parsed against the window's classes.
    var typed = parse("<r><a/>text</r>");
    log("instanceof", [typed instanceof Node, typed instanceof Document, typed instanceof XMLDocument,
                       typed.documentElement instanceof Node, typed.documentElement instanceof Element,
                       typed.documentElement.lastChild instanceof Text, typed.documentElement.lastChild instanceof Element,
                       typed instanceof Element, document.body instanceof Element, document instanceof Document,
                       document instanceof XMLDocument, {} instanceof Node,
                       typed.documentElement instanceof HTMLElement, document.body instanceof HTMLElement].join(","));

    var edited = parse("<r><a/>text</r>");
    var r = edited.documentElement;
    var made = edited.createElement("made");
    made.setAttribute("k", "a\"b<c>&");
    made.textContent = "1 < 2 & 3 > 2";
    r.insertBefore(made, r.firstChild);
    r.appendChild(edited.createCDATASection("x]y"));
    r.appendChild(edited.createComment("c"));
    r.removeChild(r.querySelector("a"));
    var outcomes = [];
    [function () { edited.appendChild(edited.createElement("second")); },
     function () { made.appendChild(r); },
     function () { r.removeChild(edited.createElement("loose")); },
     function () { edited.createElement("bad name"); }].forEach(function (change) {
        try {
            change();
            outcomes.push("ok");
        } catch (e) {
            outcomes.push(e.name);
        }
    });
    log("edited", describe(edited) + " " + outcomes.join(","));
    var serializer = new XMLSerializer();
    log("serialized", serializer.serializeToString(edited));
    log("serialized element", serializer.serializeToString(parse(wellFormed[7][1]).documentElement));
    var copy = r.cloneNode(true);
    log("clone", [copy.parentNode, copy.ownerDocument === edited, serializer.serializeToString(copy) ===
                  serializer.serializeToString(r), r.cloneNode(false).childNodes.length].join(","));

    var html = new DOMParser().parseFromString("fish &amp; chips", "text/html");
    log("html", [html.documentElement.nodeName.toLowerCase(), html.body.textContent].join(","));
    var loose = new DOMParser().parseFromString("a < b &amp; <i>c</i><!-- x --> &constructor; &#x41;", "text/html");
    log("html text", loose.body.textContent);
    try {
        new DOMParser().parseFromString("<a/>", "text/plain");
        log("unknown type", "none");
    } catch (e) {
        log("unknown type", e.name);
    }

    // One request after the other, so the lines come in one order.
    var plain = new XMLHttpRequest();
    plain.open("GET", "xml-atlas.xml");
    plain.onload = function () {
        var document = plain.responseXML;
        log("xhr", [typeof plain.response, document.documentElement.nodeName, names(document.querySelectorAll("SubTexture")),
                    document.querySelector("[rotated=true]").getAttribute("x")].join(","));
        var asDocument = new XMLHttpRequest();
        asDocument.open("GET", "xml-atlas.xml");
        asDocument.responseType = "document";
        asDocument.onload = function () {
            var document = asDocument.response;
            log("xhr document", [document === asDocument.responseXML, document.documentElement.getAttribute("imagePath"),
                                 document.getElementsByTagName("SubTexture").length].join(","));
            log("done", "");
        };
        asDocument.send();
    };
    plain.send();
})();
