// The last of the window's surface that engines and their libraries look up (found by comparing
// the adapter's globals with a browser's): the remaining DOM and event classes they test with
// instanceof, and the document, navigator, element, event and window members still missing. Where
// nothing native stands behind an API it gives a browser's neutral answer: an empty list, a refusal
// as a rejected promise, "denied", false.
(function (native) {
    "use strict";

    var adapter = native && native._adapter;
    if (!adapter || !adapter.dom || !adapter.windowClasses || !adapter.events || !adapter.services) {
        return;
    }
    var global = native.global || Function("return this")();
    var base = adapter.base, dom = adapter.dom, Event = base.Event, EventTarget = base.EventTarget;
    var documentObject = dom.document, Element = dom.Element, Node = adapter.nodes.Node;
    var classes = adapter.windowClasses, eventClass = adapter.events.eventClass;
    var DOMException = base.DOMException, crypto = adapter.services.crypto, performance = global.performance;
    var defineGetter = adapter.services.defineGetter, fill = adapter.services.fill;

    // A class no value is an instance of: the browser has it, nothing here makes one.
    function emptyClass(name) {
        var Class = function () { throw new TypeError("Illegal constructor"); };
        Object.defineProperty(Class, "name", { value: name });
        Object.defineProperty(Class, Symbol.hasInstance, { value: function () { return false; }, configurable: true });
        return Class;
    }
    function rejected(name, message) {
        return Promise.reject(new DOMException(message, name));
    }

    // ---- text of elements --------------------------------------------------------------------

    // HTML serialization of the page's nodes, as innerHTML gives it.
    var voidTags = /^(area|base|br|col|embed|hr|img|input|link|meta|source|track|wbr)$/;
    function escapeText(text, attribute) {
        text = String(text).replace(/&/g, "&amp;").replace(/\u00a0/g, "&nbsp;");
        return attribute ? text.replace(/"/g, "&quot;") : text.replace(/</g, "&lt;").replace(/>/g, "&gt;");
    }
    function markupOf(node) {
        if (!(node instanceof Element)) {
            var parent = node.parentNode;
            var raw = parent && /^(script|style)$/.test(parent.localName);
            return raw ? String(node.textContent) : escapeText(node.textContent, false);
        }
        var markup = "<" + node.localName;
        attributeNames(node).forEach(function (name) {
            markup += " " + name + "=\"" + escapeText(node.getAttribute(name), true) + "\"";
        });
        if (voidTags.test(node.localName)) {
            return markup + ">";
        }
        return markup + ">" + adapter.nodes.childrenOf(node).map(markupOf).join("") + "</" + node.localName + ">";
    }
    // The text of markup: tags and comments dropped, character references read.
    var namedReferences = { amp: "&", lt: "<", gt: ">", quot: "\"", apos: "'", nbsp: "\u00a0" };
    function textOfMarkup(markup) {
        return markup.replace(/<!--[\s\S]*?-->/g, "").replace(/<[^>]*>/g, "")
            .replace(/&(#x[0-9a-f]+|#[0-9]+|[a-z]+);/gi, function (whole, name) {
                if (name.charAt(0) !== "#") {
                    var named = namedReferences[name.toLowerCase()];
                    return named === undefined ? whole : named;
                }
                var code = name.charAt(1).toLowerCase() === "x" ? parseInt(name.slice(2), 16) : parseInt(name.slice(1), 10);
                return code > 0 && code <= 0x10ffff && (code < 0xd800 || code > 0xdfff) ? String.fromCodePoint(code) : "\ufffd";
            });
    }
    // No HTML is laid out here: markup set as an element's content keeps only its text.
    function setInnerHTML(element, markup) {
        adapter.nodes.childrenOf(element).slice().forEach(function (child) { element.removeChild(child); });
        var text = textOfMarkup(String(markup));
        if (text !== "") {
            element.appendChild(documentObject.createTextNode(text));
        }
    }
    function attributeNames(element) {
        if (!element._node) {
            return Object.keys(element._attributes || {});
        }
        var listed = element._node.attributes;
        return listed ? Array.prototype.map.call(listed, function (attribute) { return String(attribute.nodeName); }) : [];
    }
    function cloneElement(element, deep) {
        var copy = documentObject.createElement(element.localName);
        attributeNames(element).forEach(function (name) { copy.setAttribute(name, element.getAttribute(name)); });
        if (deep) {
            adapter.nodes.childrenOf(element).forEach(function (child) {
                copy.appendChild(child instanceof Element ? cloneElement(child, true) :
                    documentObject.createTextNode(child.textContent || ""));
            });
        }
        return copy;
    }
    function nodesOf(items) {
        return Array.prototype.map.call(items, function (item) {
            return item instanceof Node ? item : documentObject.createTextNode(String(item));
        });
    }

    var elementMembers = {
        tabIndex: -1,
        hidden: false,
        title: "",
        onclick: null, ondblclick: null, oncontextmenu: null, onwheel: null, onpointerdown: null,
        onpointermove: null, onpointerup: null, onpointercancel: null, ontouchstart: null, ontouchmove: null,
        ontouchend: null, ontouchcancel: null, onmousedown: null, onmousemove: null, onmouseup: null,
        onkeydown: null, onkeyup: null, onfocus: null, onblur: null,
        querySelector: function (selector) { return this.querySelectorAll(selector)[0] || null; },
        querySelectorAll: function (selector) {
            var root = this;
            return adapter.nodes.subtree(root).filter(function (node) {
                return node !== root && node instanceof Element && node.matches(selector);
            });
        },
        getRootNode: function () {
            if (this.isConnected) {
                return documentObject;
            }
            var node = this;
            while (node.parentNode) {
                node = node.parentNode;
            }
            return node;
        },
        cloneNode: function (deep) { return cloneElement(this, !!deep); },
        insertAdjacentElement: function (where, element) {
            switch (String(where).toLowerCase()) {
            case "beforebegin": return this.parentNode ? this.parentNode.insertBefore(element, this) : null;
            case "afterbegin": return this.insertBefore(element, this.firstChild);
            case "beforeend": return this.appendChild(element);
            case "afterend": return this.parentNode ? this.parentNode.insertBefore(element, this.nextSibling) : null;
            default:
                throw new DOMException("The value provided ('" + where + "') is not one of 'beforeBegin', " +
                    "'afterBegin', 'beforeEnd', or 'afterEnd'.", "SyntaxError");
            }
        },
        append: function () {
            var element = this;
            nodesOf(arguments).forEach(function (node) { element.appendChild(node); });
        },
        prepend: function () {
            var element = this, first = this.firstChild;
            nodesOf(arguments).forEach(function (node) { element.insertBefore(node, first); });
        },
        replaceChildren: function () {
            var element = this;
            adapter.nodes.childrenOf(element).slice().forEach(function (child) { element.removeChild(child); });
            nodesOf(arguments).forEach(function (node) { element.appendChild(node); });
        },
        before: function () {
            var parent = this.parentNode, element = this;
            if (parent) {
                nodesOf(arguments).forEach(function (node) { parent.insertBefore(node, element); });
            }
        },
        after: function () {
            var parent = this.parentNode, next = this.nextSibling;
            if (parent) {
                nodesOf(arguments).forEach(function (node) { parent.insertBefore(node, next); });
            }
        }
    };
    fill(Element.prototype, elementMembers);
    defineGetter(Element.prototype, "innerHTML", function () {
        return adapter.nodes.childrenOf(this).map(markupOf).join("");
    }, function (markup) { setInnerHTML(this, markup); });
    defineGetter(Element.prototype, "outerHTML", function () { return markupOf(this); });
    defineGetter(Element.prototype, "attributes", function () {
        var element = this;
        var list = attributeNames(element).map(function (name) {
            return { name: name, localName: name, value: element.getAttribute(name), ownerElement: element,
                namespaceURI: null, prefix: null, specified: true };
        });
        list.item = function (index) { return list[index] || null; };
        list.getNamedItem = function (name) {
            return list.filter(function (attribute) { return attribute.name === String(name).toLowerCase(); })[0] || null;
        };
        return list;
    });
    if (!("getAttributeNames" in Element.prototype)) {
        Element.prototype.getAttributeNames = function () { return attributeNames(this); };
    }
    if (dom.CanvasElement && !("toBlob" in dom.CanvasElement.prototype)) {
        // The picture as the data URL gives it, handed over on a later task.
        dom.CanvasElement.prototype.toBlob = function (callback, type, quality) {
            if (typeof callback !== "function") {
                throw new TypeError("Failed to execute 'toBlob' on 'HTMLCanvasElement': parameter 1 is not of type 'BlobCallback'.");
            }
            var url = this.toDataURL(type, quality);
            base.setTimeout(function () {
                var match = /^data:([^;,]*)(;base64)?,(.*)$/.exec(String(url));
                if (!match || !match[2] || !adapter.data) {
                    callback(null);
                    return;
                }
                var binary = base.atob(match[3]), bytes = new Uint8Array(binary.length);
                for (var i = 0; i < binary.length; ++i) {
                    bytes[i] = binary.charCodeAt(i);
                }
                callback(new adapter.data.Blob([bytes], { type: match[1] || "image/png" }));
            }, 0);
        };
    }
    if (dom.ImageElement) {
        var imageMembers = { alt: "", loading: "auto", decoding: "auto", crossOrigin: null };
        fill(dom.ImageElement.prototype, imageMembers);
        defineGetter(dom.ImageElement.prototype, "currentSrc", function () { return this.complete ? this.src : ""; });
        dom.ImageElement.prototype.decode = dom.ImageElement.prototype.decode || function () {
            var image = this;
            return new Promise(function (resolve, reject) {
                function settle() {
                    if (image.naturalWidth > 0) {
                        resolve();
                    } else {
                        reject(new DOMException("The source image cannot be decoded.", "EncodingError"));
                    }
                }
                if (image.complete || !image.src) {
                    settle();
                    return;
                }
                image.addEventListener("load", settle, { once: true });
                image.addEventListener("error", settle, { once: true });
            });
        };
    }
    if (global.HTMLVideoElement && global.HTMLVideoElement.prototype) {
        var videoProto = global.HTMLVideoElement.prototype;
        fill(videoProto, { playsInline: false });
        // Frames of a video as animation frames: the picture is whatever the element shows then.
        fill(videoProto, {
            requestVideoFrameCallback: function (callback) {
                var element = this;
                return base.frames.request(function (now) {
                    callback(now, { presentationTime: now, expectedDisplayTime: now, width: element.videoWidth || 0,
                        height: element.videoHeight || 0, mediaTime: element.currentTime || 0, presentedFrames: 0 });
                });
            },
            cancelVideoFrameCallback: function (id) { base.frames.cancel(id); }
        });
    }

    // ---- events ------------------------------------------------------------------------------

    fill(Event.prototype, {
        // The targets the event goes through while it is dispatched; nothing before or after.
        composedPath: function () { return this._path ? this._path.slice() : []; }
    });
    defineGetter(Event.prototype, "returnValue", function () { return !this.defaultPrevented; },
        function (value) {
            if (!value) {
                this.preventDefault();
            }
        });
    defineGetter(Event.prototype, "cancelBubble", function () { return !!this._stop; },
        function (value) {
            if (value) {
                this.stopPropagation();
            }
        });
    var eventClasses = {
        CompositionEvent: eventClass("CompositionEvent", adapter.events.UIEvent, { data: "" }),
        PopStateEvent: eventClass("PopStateEvent", Event, { state: null }),
        HashChangeEvent: eventClass("HashChangeEvent", Event, { oldURL: "", newURL: "" }),
        PageTransitionEvent: eventClass("PageTransitionEvent", Event, { persisted: false }),
        GamepadEvent: eventClass("GamepadEvent", Event, { gamepad: null }),
        PromiseRejectionEvent: eventClass("PromiseRejectionEvent", Event, { promise: null, reason: undefined }),
        WebGLContextEvent: eventClass("WebGLContextEvent", Event, { statusMessage: "" })
    };

    // ---- document, navigator, window ---------------------------------------------------------

    function byTag(tag) {
        return function () { return documentObject.getElementsByTagName(tag); };
    }
    [["scripts", "script"], ["images", "img"], ["forms", "form"], ["links", "a"], ["embeds", "embed"],
        ["plugins", "embed"]].forEach(function (row) {
        if (!(row[0] in documentObject)) {
            defineGetter(documentObject, row[0], byTag(row[1]));
        }
    });
    [["children", function () { return [documentObject.documentElement]; }],
        ["childNodes", function () { return [documentObject.documentElement]; }],
        ["firstElementChild", function () { return documentObject.documentElement; }],
        ["lastElementChild", function () { return documentObject.documentElement; }],
        ["documentURI", function () { return base.location.href; }]].forEach(function (row) {
        if (!(row[0] in documentObject)) {
            defineGetter(documentObject, row[0], row[1]);
        }
    });
    var selection = {
        rangeCount: 0, isCollapsed: true, type: "None", anchorNode: null, focusNode: null,
        removeAllRanges: function () {}, empty: function () {}, addRange: function () {},
        collapse: function () {}, selectAllChildren: function () {}, toString: function () { return ""; }
    };
    fill(documentObject, {
        doctype: null,
        ownerDocument: null,
        onvisibilitychange: null, onkeydown: null, onkeyup: null, ontouchstart: null, ontouchmove: null,
        ontouchend: null, onpointerdown: null, onpointermove: null, onpointerup: null, onmousedown: null,
        onmousemove: null, onmouseup: null, onclick: null, onwheel: null, oncontextmenu: null,
        onfullscreenchange: null, onpointerlockchange: null,
        implementation: {
            hasFeature: function () { return true; },
            createHTMLDocument: function () {
                throw new DOMException("Only the page's own document is kept here.", "NotSupportedError");
            }
        },
        execCommand: function () { return false; },
        getSelection: function () { return selection; },
        // The page's document already has its root element.
        appendChild: function () {
            throw new DOMException("Only one element on document allowed.", "HierarchyRequestError");
        }
    });

    var navigator = global.navigator;
    function emptyArray() {
        var list = [];
        list.item = function () { return null; };
        list.namedItem = function () { return null; };
        list.refresh = function () {};
        return list;
    }
    fill(navigator, {
        appCodeName: "Mozilla",
        pdfViewerEnabled: false,
        plugins: emptyArray(),
        mimeTypes: emptyArray(),
        userActivation: { hasBeenActive: false, isActive: false },
        // The device's clipboard behind text reads and writes.
        clipboard: {
            writeText: function (text) {
                return native.setClipboardData(String(text)) === false ?
                    rejected("NotAllowedError", "Write permission denied.") : Promise.resolve();
            },
            readText: function () { return Promise.resolve(String(native.getClipboardData() || "")); },
            write: function () { return rejected("NotAllowedError", "Write permission denied."); },
            read: function () { return rejected("NotAllowedError", "Read permission denied."); }
        },
        mediaDevices: {
            enumerateDevices: function () { return Promise.resolve([]); },
            getUserMedia: function () { return rejected("NotAllowedError", "Permission denied"); },
            getDisplayMedia: function () { return rejected("NotAllowedError", "Permission denied"); },
            getSupportedConstraints: function () { return {}; },
            addEventListener: function () {},
            removeEventListener: function () {}
        },
        permissions: {
            query: function (descriptor) {
                return Promise.resolve({ name: descriptor && descriptor.name || "", state: "denied", onchange: null,
                    addEventListener: function () {}, removeEventListener: function () {} });
            }
        },
        storage: {
            estimate: function () { return Promise.resolve({ quota: 0, usage: 0 }); },
            persist: function () { return Promise.resolve(false); },
            persisted: function () { return Promise.resolve(false); }
        }
    });

    var visualViewport = new EventTarget();
    ["width", "height"].forEach(function (key) {
        defineGetter(visualViewport, key, function () { return key === "width" ? global.innerWidth : global.innerHeight; });
    });
    fill(visualViewport, { offsetLeft: 0, offsetTop: 0, pageLeft: 0, pageTop: 0, scale: 1, onresize: null,
        onscroll: null });
    base.mixinEventTarget(visualViewport);
    global.addEventListener("resize", function () { visualViewport.dispatchEvent(new Event("resize")); });

    var noVoices = [];
    var speechSynthesis = {
        pending: false, speaking: false, paused: false, onvoiceschanged: null,
        getVoices: function () { return noVoices; },
        speak: function () {}, cancel: function () {}, pause: function () {}, resume: function () {}
    };
    base.mixinEventTarget(speechSynthesis);

    var definitions = new Map();
    var customElements = {
        define: function (name, constructor) {
            if (definitions.has(String(name))) {
                throw new DOMException("the name \"" + name + "\" has already been used with this registry",
                    "NotSupportedError");
            }
            definitions.set(String(name), constructor);
        },
        get: function (name) { return definitions.get(String(name)); },
        whenDefined: function (name) {
            return definitions.has(String(name)) ? Promise.resolve(definitions.get(String(name))) : new Promise(function () {});
        },
        upgrade: function () {}
    };

    // An identifier as CSS writes it (the CSS object model's serialization rules).
    function cssEscape(value) {
        var text = String(value), out = "";
        for (var i = 0; i < text.length; ++i) {
            var ch = text.charAt(i), code = text.charCodeAt(i);
            var digit = code >= 0x30 && code <= 0x39;
            if (code === 0) {
                out += "\ufffd";
            } else if ((code >= 1 && code <= 0x1f) || code === 0x7f || (digit && (i === 0 ||
                (i === 1 && text.charAt(0) === "-")))) {
                out += "\\" + code.toString(16) + " ";
            } else if (i === 0 && ch === "-" && text.length === 1) {
                out += "\\-";
            } else if (code >= 0x80 || ch === "-" || ch === "_" || digit || /[A-Za-z]/.test(ch)) {
                out += ch;
            } else {
                out += "\\" + ch;
            }
        }
        return out;
    }

    function Notification() {
        throw new TypeError("Failed to construct 'Notification': Illegal constructor.");
    }
    Notification.permission = "denied";
    Notification.maxActions = 0;
    Notification.requestPermission = function (callback) {
        if (typeof callback === "function") {
            base.setTimeout(function () { callback("denied"); }, 0);
        }
        return Promise.resolve("denied");
    };

    function XMLHttpRequestEventTarget() { throw new TypeError("Illegal constructor"); }
    Object.defineProperty(XMLHttpRequestEventTarget, Symbol.hasInstance, {
        value: function (value) { return !!global.XMLHttpRequest && value instanceof global.XMLHttpRequest; }
    });

    var windowClasses = {
        Notification: Notification,
        XMLHttpRequestEventTarget: XMLHttpRequestEventTarget,
        Performance: classes.identityClass("Performance", performance),
        Location: classes.identityClass("Location", base.location),
        History: classes.identityClass("History", global.history),
        Navigator: classes.identityClass("Navigator", navigator),
        Screen: classes.identityClass("Screen", global.screen),
        ScreenOrientation: classes.identityClass("ScreenOrientation", global.screen.orientation),
        HTMLSourceElement: classes.tagClass("HTMLSourceElement", ["source"]),
        Crypto: classes.identityClass("Crypto", crypto)
    };
    ["TouchList", "Comment", "DocumentFragment", "Attr", "NodeList", "HTMLCollection", "NamedNodeMap",
        "DOMStringMap", "SVGElement", "Gamepad", "TextMetrics", "TimeRanges", "FileList"
    ].forEach(function (name) { windowClasses[name] = emptyClass(name); });
    if (!crypto) {
        delete windowClasses.Crypto;
    }
    Object.keys(eventClasses).forEach(function (name) { windowClasses[name] = eventClasses[name]; });

    var globals = {
        reportError: function (error) { base.reportError(error); },
        visualViewport: visualViewport,
        onunhandledrejection: null,
        onrejectionhandled: null,
        stop: function () {},
        moveTo: function () {},
        moveBy: function () {},
        resizeTo: function () {},
        resizeBy: function () {},
        getSelection: function () { return selection; },
        customElements: customElements,
        CSS: {
            // Nothing is laid out by style sheets here, so no declaration is supported.
            supports: function () { return false; },
            escape: cssEscape
        },
        speechSynthesis: speechSynthesis
    };
    Object.keys(windowClasses).forEach(function (name) { globals[name] = windowClasses[name]; });
    fill(global, globals);
})(typeof tavix_native === "object" ? tavix_native : null);
