// The web-game adapter's document: elements over the native DOM nodes (script, canvas and image
// elements among them) and the document object itself.
(function (native) {
    "use strict";

    var adapter = native && native._adapter;
    if (!adapter) {
        return;
    }
    var global = native.global || Function("return this")();
    var slice = Array.prototype.slice;
    var base = adapter.base;
    var Event = base.Event, EventTarget = base.EventTarget;
    var mixinEventTarget = base.mixinEventTarget, setTimeout = base.setTimeout;
    var location = base.location, resolveUrl = base.resolveUrl;

    // ---- elements and document ---------------------------------------------------------------

    // The page's document, when the runtime loaded one (not in every mode, not in tests).
    var parser = native.DomParser && typeof native.DomParser.getElementById === "function" ? native.DomParser : null;

    function Style(element) {
        this._element = element;
    }

    function Element(node, tagName) {
        this._node = node || null;
        this._attributes = Object.create(null);
        this.tagName = this.nodeName = String(tagName).toUpperCase();
        this.localName = String(tagName).toLowerCase();
        this.nodeType = 1;
        this.parentNode = null;
        this.style = new Style(this);
    }
    Element.prototype = Object.create(EventTarget.prototype);
    Element.prototype.constructor = Element;
    Element.prototype.getAttribute = function (name) {
        if (this._node) {
            return this._node.getAttribute(name);
        }
        name = String(name).toLowerCase();
        return name in this._attributes ? this._attributes[name] : null;
    };
    Element.prototype.setAttribute = function (name, value) {
        if (this._node) {
            this._node.setAttribute(name, String(value));
        } else {
            this._attributes[String(name).toLowerCase()] = String(value);
        }
    };
    Element.prototype.removeAttribute = function (name) {
        if (this._node) {
            this._node.removeAttribute(name);
        } else {
            delete this._attributes[String(name).toLowerCase()];
        }
    };
    Element.prototype.hasAttribute = function (name) { return this.getAttribute(name) !== null; };
    Element.prototype.appendChild = function (child) {
        if (child instanceof Element) {
            child.parentNode = this;
            if (this._node && child._node) {
                this._node.appendChild(child._node);
            }
        }
        return child;
    };
    Element.prototype.insertBefore = function (child, reference) {
        if (child instanceof Element) {
            child.parentNode = this;
            if (this._node && child._node) {
                this._node.insertBefore(child._node, reference instanceof Element ? reference._node : null);
            }
        }
        return child;
    };
    Element.prototype.removeChild = function (child) {
        if (child instanceof Element) {
            child.parentNode = null;
            if (this._node && child._node) {
                this._node.removeChild(child._node);
            }
        }
        return child;
    };
    Element.prototype.contains = function (other) {
        for (var node = other; node; node = node.parentNode) {
            if (node === this) {
                return true;
            }
        }
        return false;
    };
    Element.prototype.getBoundingClientRect = function () {
        if (this._node) {
            return this._node.getBoundingClientRect();
        }
        var width = global.innerWidth, height = global.innerHeight;
        return { x: 0, y: 0, width: width, height: height, left: 0, top: 0, right: width, bottom: height };
    };
    Element.prototype.focus = Element.prototype.blur = function () {};
    Object.defineProperties(Element.prototype, {
        id: {
            get: function () { return this.getAttribute("id") || ""; },
            set: function (value) { this.setAttribute("id", value); }
        },
        className: {
            get: function () { return this.getAttribute("class") || ""; },
            set: function (value) { this.setAttribute("class", value); }
        },
        childNodes: {
            get: function () { return this._node ? wrapNodes(this._node.childNodes) : []; }
        },
        children: {
            get: function () { return this.childNodes.filter(function (node) { return node instanceof Element; }); }
        },
        firstChild: {
            get: function () { return this.childNodes[0] || null; }
        },
        textContent: {
            get: function () { return this._node ? this._node.innerText || "" : ""; }
        },
        innerText: {
            get: function () { return this._node ? this._node.innerText || "" : ""; }
        },
        clientWidth: { get: function () { return global.innerWidth; } },
        clientHeight: { get: function () { return global.innerHeight; } }
    });

    function TextNode(node) {
        this._node = node;
        this.nodeType = 3;
        this.nodeName = "#text";
        this.parentNode = null;
    }
    Object.defineProperty(TextNode.prototype, "nodeValue", {
        get: function () { return this._node.nodeValue; }
    });
    Object.defineProperty(TextNode.prototype, "textContent", {
        get: function () { return this._node.nodeValue; }
    });

    // Script elements the game adds load through the network and run like the page's own.
    function ScriptElement(node) {
        Element.call(this, node, "script");
        this.text = "";
        this._started = false;
    }
    ScriptElement.prototype = Object.create(Element.prototype);
    ScriptElement.prototype.constructor = ScriptElement;
    Object.defineProperty(ScriptElement.prototype, "src", {
        get: function () { var src = this.getAttribute("src"); return src ? resolveUrl(src) : ""; },
        set: function (value) { this.setAttribute("src", value); }
    });
    ScriptElement.prototype.start = function () {
        if (this._started) {
            return;
        }
        var element = this;
        var src = element.src;
        if (!src) {
            if (element.text) {
                element._started = true;
                native.requireSource(element.text, location.href);
            }
            return;
        }
        element._started = true;
        var status = 200;
        var finish = function (type) {
            var event = new Event(type);
            element.dispatchEvent(event);
        };
        native.loadResource(src, "get", "", null, false, {
            onHeader: function (headers, code) { status = code; },
            onSuccess: function () {
                if (status !== 200) {
                    finish("error");
                    return;
                }
                native.require(src);
                finish("load");
            },
            onError: function () { finish("error"); },
            onTimeout: function () { finish("error"); }
        }, 0);
    };
    ["appendChild", "insertBefore"].forEach(function (name) {
        var base = Element.prototype[name];
        Element.prototype[name] = function (child) {
            var result = base.apply(this, arguments);
            if (child instanceof ScriptElement) {
                child.start();
            }
            return result;
        };
    });

    var mainCanvas = null;

    function CanvasElement(node) {
        Element.call(this, node, "canvas");
        this._context = null;
        if (!mainCanvas) {
            mainCanvas = this;
        }
    }
    CanvasElement.prototype = Object.create(Element.prototype);
    CanvasElement.prototype.constructor = CanvasElement;
    Object.defineProperties(CanvasElement.prototype, {
        width: {
            get: function () { return this._node ? this._node.width : 300; },
            set: function (value) {
                if (this._node) {
                    adapter.notify("canvasUse", this);
                    this._node.width = value;
                }
            }
        },
        height: {
            get: function () { return this._node ? this._node.height : 150; },
            set: function (value) {
                if (this._node) {
                    adapter.notify("canvasUse", this);
                    this._node.height = value;
                }
            }
        }
    });

    // The context kinds and attribute bits the native canvas understands.
    var contextKinds = { "2d": 0, "webgl": 1, "experimental-webgl": 1 };
    var contextAttributeBits = [["alpha", 1, true], ["antialias", 2, true], ["depth", 4, true], ["stencil", 8, false]];

    CanvasElement.prototype.getContext = function (type, attributes) {
        var kind = contextKinds[String(type)];
        if (kind === undefined || !this._node) {
            return null;
        }
        var bits = 0;
        contextAttributeBits.forEach(function (row) {
            var value = attributes && row[0] in attributes ? attributes[row[0]] : row[2];
            bits |= value ? row[1] : 0;
        });
        var context = native.getContext(this._node, kind, bits);
        if (context) {
            adapter.notify("contextMade", context, this, kind);
        }
        return context;
    };
    CanvasElement.prototype.toDataURL = function () {
        if (!this._node) {
            return "data:,";
        }
        adapter.notify("canvasUse", this);
        return this._node.toDataURL();
    };

    // The main canvas's box is the screen's business: its style goes to the native metrics.
    [["left", "setCanvasStyleLeft", "getCanvasStyleLeft"], ["top", "setCanvasStyleTop", "getCanvasStyleTop"],
     ["width", "setCanvasStyleWidth", "getCanvasStyleWidth"],
     ["height", "setCanvasStyleHeight", "getCanvasStyleHeight"]].forEach(function (row) {
        var own = "_" + row[0];
        Object.defineProperty(Style.prototype, row[0], {
            get: function () {
                return this._element === mainCanvas ? native[row[2]]() + "px" : this[own] || "";
            },
            set: function (value) {
                this[own] = String(value);
                if (this._element === mainCanvas) {
                    native[row[1]](parseFloat(value) || 0);
                }
            }
        });
    });

    var wrappers = new WeakMap();

    // One script element per native node, whichever query found it.
    function wrapNode(node) {
        if (!node || typeof node !== "object") {
            return null;
        }
        var wrapper = wrappers.get(node);
        if (!wrapper) {
            wrapper = makeElement(node);
            wrappers.set(node, wrapper);
        }
        return wrapper;
    }

    function wrapNodes(nodes) {
        return nodes ? slice.call(nodes).map(wrapNode) : [];
    }

    function isNativeClass(node, name) {
        return typeof native[name] === "function" && node instanceof native[name];
    }

    function makeElement(node) {
        if (isNativeClass(node, "Text") || ("nodeValue" in node && node.nodeValue !== null && !node.getAttribute)) {
            return new TextNode(node);
        }
        if (isNativeClass(node, "HTMLCanvasElement") || "toDataURL" in node) {
            return new CanvasElement(node);
        }
        if (isNativeClass(node, "HTMLScriptElement")) {
            return new ScriptElement(node);
        }
        var maker = adapter.elementMakers[String(node.tagName || "").toLowerCase()];
        return maker ? maker(node) : new Element(node, node.tagName || "div");
    }

    // <img> over the native image: paths and data URLs load directly; http(s) URLs download into
    // the cache first and load from the file.
    function ImageElement(width, height) {
        Element.call(this, null, "img");
        this._image = native.Image ? new native.Image() : null;
        this._src = "";
        this._loads = 0;
        this._width = width === undefined ? undefined : Number(width) || 0;
        this._height = height === undefined ? undefined : Number(height) || 0;
        this.complete = true;
        this.onload = null;
        this.onerror = null;
    }
    ImageElement.prototype = Object.create(Element.prototype);
    ImageElement.prototype.constructor = ImageElement;
    ImageElement.prototype._finish = function (load, ok) {
        // A newer src replaces an older load; only the latest one reports.
        if (load !== this._loads) {
            return;
        }
        this._loaded = ok;
        this.complete = true;
        this.dispatchEvent(new Event(ok ? "load" : "error"));
    };
    Object.defineProperties(ImageElement.prototype, {
        src: {
            get: function () { return this._src; },
            set: function (url) {
                url = String(url);
                this._src = url;
                var load = ++this._loads;
                if (load > 1 && native.Image) {
                    // A native image keeps the first picture it loaded, so every later src loads
                    // into a new one; the earlier one lives on for uploads that still name it.
                    this._image = new native.Image();
                }
                var element = this, image = this._image;
                this._loaded = false;
                this.complete = false;
                if (!image || !url) {
                    setTimeout(function () { element._finish(load, false); }, 0);
                    return;
                }
                image.onload = function () { element._finish(load, true); };
                image.onerror = function () { element._finish(load, false); };
                if (/^data:/i.test(url)) {
                    image.loadByBase64(url);
                    return;
                }
                var resolved = resolveUrl(url);
                if (!/^https?:/i.test(resolved)) {
                    image.loadByPath(url);
                    return;
                }
                native.loadResource(resolved, {
                    onSuccess: function (address, path) { image.loadByPath(path); },
                    onError: function () { element._finish(load, false); }
                });
            },
            configurable: true
        },
        naturalWidth: { get: function () { return this._loaded ? this._image.width : 0; }, configurable: true },
        naturalHeight: { get: function () { return this._loaded ? this._image.height : 0; }, configurable: true },
        width: {
            get: function () { return this._width !== undefined ? this._width : this.naturalWidth; },
            set: function (value) { this._width = Number(value) || 0; },
            configurable: true
        },
        height: {
            get: function () { return this._height !== undefined ? this._height : this.naturalHeight; },
            set: function (value) { this._height = Number(value) || 0; },
            configurable: true
        }
    });

    function createElement(tagName) {
        var tag = String(tagName).toLowerCase();
        var node = parser ? parser.createElement(tag) : null;
        if (tag === "canvas") {
            node = node || native.createCanvas(!mainCanvas);
            var canvas = new CanvasElement(node);
            if (node) {
                wrappers.set(node, canvas);
            }
            return canvas;
        }
        if (tag === "img") {
            return new ImageElement();
        }
        var maker = adapter.elementMakers[tag];
        var element = maker ? maker(node) : tag === "script" ? new ScriptElement(node) : new Element(node, tag);
        if (node) {
            wrappers.set(node, element);
        }
        return element;
    }

    function firstByTag(tag) {
        var found = parser ? parser.getElementsByTagName(tag) : null;
        return found && found.length ? wrapNode(found[0]) : null;
    }

    var standIns = {};

    // Pages without the tag, and runs without a page, still get an element to append to.
    function structural(tag) {
        return firstByTag(tag) || standIns[tag] || (standIns[tag] = new Element(null, tag));
    }

    var documentObject = {
        nodeType: 9,
        readyState: "loading",
        hidden: false,
        visibilityState: "visible",
        createElement: createElement,
        createElementNS: function (namespace, tagName) { return createElement(tagName); },
        createEvent: function () { return new Event(""); },
        createTextNode: function (text) { return { nodeType: 3, nodeValue: String(text), textContent: String(text) }; },
        getElementById: function (id) { return parser ? wrapNode(parser.getElementById(String(id))) : null; },
        getElementsByTagName: function (tag) { return parser ? wrapNodes(parser.getElementsByTagName(String(tag))) : []; },
        getElementsByClassName: function (name) {
            return parser ? wrapNodes(parser.getElementsByClassName(String(name))) : [];
        },
        getElementsByName: function (name) { return parser ? wrapNodes(parser.getElementsByName(String(name))) : []; },
        querySelector: function (selector) {
            selector = String(selector);
            if (selector.charAt(0) === "#") {
                return this.getElementById(selector.slice(1));
            }
            return this.querySelectorAll(selector)[0] || null;
        },
        querySelectorAll: function (selector) {
            selector = String(selector);
            if (/^[a-z][a-z0-9]*$/i.test(selector)) {
                return this.getElementsByTagName(selector);
            }
            return parser ? wrapNodes(parser.querySelectorAll(selector)) : [];
        },
        write: function (text) {
            if (parser) {
                parser.write(String(text));
            }
        },
        hasFocus: function () { return !documentObject.hidden; }
    };
    Object.defineProperties(documentObject, {
        documentElement: { get: function () { return structural("html"); } },
        head: { get: function () { return structural("head"); } },
        body: { get: function () { return structural("body"); } },
        location: { get: function () { return location; } },
        URL: { get: function () { return location.href; } }
    });
    mixinEventTarget(documentObject);

    // What the input and page part needs.
    adapter.dom = {
        document: documentObject,
        Element: Element,
        ScriptElement: ScriptElement,
        CanvasElement: CanvasElement,
        ImageElement: ImageElement,
        // The first canvas made: the one the screen shows and touches go to.
        mainCanvas: function () { return mainCanvas; }
    };
})(typeof tavix_native === "object" ? tavix_native : null);
