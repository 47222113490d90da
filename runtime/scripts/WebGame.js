// The browser a web game expects, built over tavix_native: window, document, timers, animation
// frames, touches, requests, and the hooks the runtime calls each frame.
(function (native) {
    "use strict";

    if (!native) {
        return;
    }

    // Function bodies are sloppy code, so this finds the global object even from strict code.
    var global = native.global || Function("return this")();
    var slice = Array.prototype.slice;

    // The adapter's other files, joined after this one, hook in here. It is reachable only as a
    // non-enumerable property of tavix_native, so games do not come across it.
    var adapter = {
        // (context, canvas element, kind) once per getContext that gave a context.
        contextMade: [],
        // () after each frame's animation callbacks.
        frameEnd: [],
        // (canvas element) before a canvas is resized or read back.
        canvasUse: [],
        notify: function (name) {
            var list = adapter[name], args = slice.call(arguments, 1);
            for (var i = 0; i < list.length; ++i) {
                list[i].apply(null, args);
            }
        }
    };
    Object.defineProperty(native, "_adapter", { value: adapter });

    // ---- errors ------------------------------------------------------------------------------

    // Rethrows on a fresh timer so the engine's uncaught-exception path reports it, while the
    // caller (a frame callback, an event listener) carries on as a browser would.
    function reportError(error) {
        native.addTimer(function () { throw error; }, 0, false);
    }

    var DOMException = global.DOMException;
    if (typeof DOMException !== "function") {
        DOMException = function DOMException(message, name) {
            this.message = message === undefined ? "" : String(message);
            this.name = name === undefined ? "Error" : String(name);
        };
        DOMException.prototype = Object.create(Error.prototype);
        DOMException.prototype.constructor = DOMException;
    }

    // ---- events ------------------------------------------------------------------------------

    function Event(type, init) {
        init = init || {};
        this.type = String(type);
        this.bubbles = !!init.bubbles;
        this.cancelable = !!init.cancelable;
        this.defaultPrevented = false;
        this.target = null;
        this.currentTarget = null;
        this.eventPhase = 0;
        this.timeStamp = native.performanceNow();
        this.isTrusted = false;
        this._stop = false;
        this._stopNow = false;
    }
    Event.NONE = 0;
    Event.CAPTURING_PHASE = 1;
    Event.AT_TARGET = 2;
    Event.BUBBLING_PHASE = 3;
    Event.prototype.preventDefault = function () {
        if (this.cancelable) {
            this.defaultPrevented = true;
        }
    };
    Event.prototype.stopPropagation = function () { this._stop = true; };
    Event.prototype.stopImmediatePropagation = function () { this._stop = this._stopNow = true; };
    Event.prototype.initEvent = function (type, bubbles, cancelable) {
        this.type = String(type);
        this.bubbles = !!bubbles;
        this.cancelable = !!cancelable;
    };

    function subclassEvent(name, fields) {
        var Sub = function (type, init) {
            Event.call(this, type, init);
            init = init || {};
            for (var key in fields) {
                this[key] = key in init ? init[key] : fields[key];
            }
        };
        Sub.prototype = Object.create(Event.prototype);
        Sub.prototype.constructor = Sub;
        Object.defineProperty(Sub, "name", { value: name });
        return Sub;
    }

    var CustomEvent = subclassEvent("CustomEvent", { detail: null });
    var ErrorEvent = subclassEvent("ErrorEvent", { message: "", filename: "", lineno: 0, colno: 0, error: null });
    var TouchEvent = subclassEvent("TouchEvent", {
        touches: [], targetTouches: [], changedTouches: [],
        altKey: false, ctrlKey: false, metaKey: false, shiftKey: false
    });
    var MouseEvent = subclassEvent("MouseEvent", {
        clientX: 0, clientY: 0, pageX: 0, pageY: 0, screenX: 0, screenY: 0, button: 0, buttons: 0
    });

    // Listeners live beside their targets, not on them, so targets show no extra properties.
    var listenersOf = new WeakMap();

    function EventTarget() {}
    EventTarget.prototype.addEventListener = function (type, listener, options) {
        if (!listener) {
            return;
        }
        var capture = typeof options === "boolean" ? options : !!(options && options.capture);
        var once = !!(options && typeof options === "object" && options.once);
        var table = listenersOf.get(this);
        if (!table) {
            table = Object.create(null);
            listenersOf.set(this, table);
        }
        var list = table[type] || (table[type] = []);
        for (var i = 0; i < list.length; ++i) {
            if (list[i].listener === listener && list[i].capture === capture) {
                return;
            }
        }
        list.push({ listener: listener, capture: capture, once: once });
    };
    EventTarget.prototype.removeEventListener = function (type, listener, options) {
        var capture = typeof options === "boolean" ? options : !!(options && options.capture);
        var table = listenersOf.get(this);
        var list = table && table[type];
        if (!list) {
            return;
        }
        for (var i = 0; i < list.length; ++i) {
            if (list[i].listener === listener && list[i].capture === capture) {
                list[i].removed = true;
                list.splice(i, 1);
                return;
            }
        }
    };
    EventTarget.prototype.dispatchEvent = function (event) {
        event.target = this;
        var path = [];
        for (var node = this; node; node = eventParent(node)) {
            path.push(node);
        }
        for (var c = path.length - 1; c > 0 && !event._stop; --c) {
            event.eventPhase = Event.CAPTURING_PHASE;
            invokeListeners(path[c], event, true);
        }
        for (var b = 0; b < path.length && !event._stop; ++b) {
            event.eventPhase = b === 0 ? Event.AT_TARGET : Event.BUBBLING_PHASE;
            invokeListeners(path[b], event, b === 0 ? null : false);
            if (!event.bubbles) {
                break;
            }
        }
        event.eventPhase = Event.NONE;
        event.currentTarget = null;
        return !event.defaultPrevented;
    };

    // Elements bubble to the document and the document to the window.
    function eventParent(target) {
        if (target === global) {
            return null;
        }
        if (target === documentObject) {
            return global;
        }
        return target.parentNode || (target instanceof Element ? documentObject : null);
    }

    // `capture` null means at the target, where both kinds of listener run.
    function invokeListeners(target, event, capture) {
        event.currentTarget = target;
        var table = listenersOf.get(target);
        var list = table && table[event.type] ? table[event.type].slice() : [];
        for (var i = 0; i < list.length && !event._stopNow; ++i) {
            var entry = list[i];
            if (entry.removed || (capture !== null && entry.capture !== capture)) {
                continue;
            }
            if (entry.once) {
                target.removeEventListener(event.type, entry.listener, entry.capture);
            }
            callListener(target, entry.listener, event);
        }
        var handler = target["on" + event.type];
        if (capture !== true && !event._stopNow && typeof handler === "function") {
            callListener(target, handler, event);
        }
    }

    function callListener(target, listener, event) {
        try {
            if (typeof listener === "function") {
                listener.call(target, event);
            } else if (typeof listener.handleEvent === "function") {
                listener.handleEvent(event);
            }
        } catch (error) {
            reportError(error);
        }
    }

    // Makes a plain object an event target without giving it a prototype it would not have.
    function mixinEventTarget(object) {
        ["addEventListener", "removeEventListener", "dispatchEvent"].forEach(function (name) {
            Object.defineProperty(object, name, {
                value: EventTarget.prototype[name], writable: true, configurable: true
            });
        });
    }

    // ---- timers ------------------------------------------------------------------------------

    function timerCallback(handler, args) {
        if (typeof handler !== "function") {
            handler = Function(String(handler));
        }
        return function () { handler.apply(global, args); };
    }

    // The native side takes an unsigned delay; negative and NaN mean "as soon as possible".
    function timerDelay(delay) {
        delay = Number(delay);
        return delay > 0 ? Math.min(delay, 2147483647) : 0;
    }

    function setTimeout(handler, delay) {
        return native.addTimer(timerCallback(handler, slice.call(arguments, 2)), timerDelay(delay), false);
    }
    function setInterval(handler, delay) {
        return native.addTimer(timerCallback(handler, slice.call(arguments, 2)), timerDelay(delay), true);
    }
    function clearTimer(id) {
        id = Number(id);
        if (id > 0) {
            native.removeTimer(id);
        }
    }

    // ---- animation frames --------------------------------------------------------------------

    var frames = {
        queue: [],
        running: [],
        lastId: 0,
        request: function (callback) {
            if (typeof callback !== "function") {
                throw new TypeError("requestAnimationFrame: the argument is not a function");
            }
            var id = ++frames.lastId;
            frames.queue.push({ id: id, callback: callback });
            return id;
        },
        cancel: function (id) {
            [frames.queue, frames.running].forEach(function (list) {
                for (var i = 0; i < list.length; ++i) {
                    if (list[i].id === id) {
                        list[i].callback = null;
                    }
                }
            });
        },
        // Runs the callbacks queued before this frame; those they queue wait for the next one.
        run: function (time) {
            var due = frames.running = frames.queue;
            frames.queue = [];
            var ran = false;
            for (var i = 0; i < due.length; ++i) {
                var callback = due[i].callback;
                if (callback) {
                    ran = true;
                    due[i].callback = null;
                    try {
                        callback.call(global, time);
                    } catch (error) {
                        reportError(error);
                    }
                }
            }
            frames.running = [];
            return ran;
        }
    };

    // ---- Base64 ------------------------------------------------------------------------------

    var base64Alphabet = /^[A-Za-z0-9+\/]*={0,2}$/;

    function btoa(text) {
        text = String(text);
        if (/[^\u0000-\u00ff]/.test(text)) {
            throw new DOMException("btoa: the string has characters outside Latin-1", "InvalidCharacterError");
        }
        return native.btoa_atob(text, true);
    }

    function atob(text) {
        text = String(text).replace(/[\t\n\f\r ]/g, "");
        if (text.length % 4 === 0) {
            text = text.replace(/==?$/, "");
        }
        if (text.length % 4 === 1 || !base64Alphabet.test(text)) {
            throw new DOMException("atob: the string is not correctly encoded", "InvalidCharacterError");
        }
        return native.btoa_atob(text, false);
    }

    // ---- location ----------------------------------------------------------------------------

    var urlPattern = /^([a-z][a-z0-9+.\-]*:)?(?:\/\/([^\/?#:]*)(?::(\d+))?)?([^?#]*)(\?[^#]*)?(#.*)?$/i;

    function Location(href) {
        this.assignHref(href);
    }
    Location.prototype.assignHref = function (href) {
        var parts = urlPattern.exec(String(href)) || [];
        this.href = String(href);
        this.protocol = parts[1] || "";
        this.hostname = parts[2] || "";
        this.port = parts[3] || "";
        this.host = this.hostname + (this.port ? ":" + this.port : "");
        this.pathname = parts[4] || "/";
        this.search = parts[5] && parts[5] !== "?" ? parts[5] : "";
        this.hash = parts[6] && parts[6] !== "#" ? parts[6] : "";
        this.origin = this.protocol + "//" + this.host;
    };
    Location.prototype.reload = function () { native.reload(""); };
    Location.prototype.assign = function (url) { native.reload(resolveUrl(url)); };
    Location.prototype.replace = Location.prototype.assign;
    Location.prototype.toString = function () { return this.href; };

    // Relative URLs resolve against the page; the network layer does the same for its requests.
    function resolveUrl(url) {
        url = String(url);
        if (/^[a-z][a-z0-9+.\-]*:/i.test(url) || !location.host) {
            return url;
        }
        if (url.indexOf("//") === 0) {
            return location.protocol + url;
        }
        if (url.charAt(0) === "/") {
            return location.origin + url;
        }
        var base = location.pathname.replace(/[^\/]*$/, "");
        var segments = (base + url.replace(/[?#].*$/, "")).split("/");
        var out = [];
        segments.forEach(function (segment, index) {
            if (segment === "..") {
                if (out.length > 1) {
                    out.pop();
                }
            } else if (segment !== "." || index === segments.length - 1) {
                out.push(segment === "." ? "" : segment);
            }
        });
        var tail = /[?#].*$/.exec(url);
        return location.origin + out.join("/") + (tail ? tail[0] : "");
    }

    var location = new Location("");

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
        var width = window.innerWidth, height = window.innerHeight;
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
        clientWidth: { get: function () { return window.innerWidth; } },
        clientHeight: { get: function () { return window.innerHeight; } }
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
        return new Element(node, node.tagName || "div");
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
        var element = tag === "script" ? new ScriptElement(node) : new Element(node, tag);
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

    // ---- touches -----------------------------------------------------------------------------

    var touchTypes = ["touchstart", "touchend", "touchmove", "touchcancel"];
    var kTouchTap = 4;

    function Touch(identifier, target, x, y) {
        this.identifier = identifier;
        this.target = target;
        this.clientX = this.pageX = this.screenX = x;
        this.clientY = this.pageY = this.screenY = y;
        this.radiusX = this.radiusY = 1;
        this.rotationAngle = 0;
        this.force = 1;
    }

    function touchList(touches) {
        touches.item = function (index) { return touches[index] || null; };
        return touches;
    }

    var touches = {
        // Fingers down, in the order they went down.
        active: new Map(),
        target: function () { return mainCanvas || documentObject; },
        dispatch: function (type, ids, xs, ys) {
            var count = Math.min(ids.length, xs.length, ys.length);
            if (type === kTouchTap) {
                for (var t = 0; t < count; ++t) {
                    touches.click(xs[t], ys[t]);
                }
                return;
            }
            var name = touchTypes[type];
            if (!name) {
                return;
            }
            var changed = [];
            for (var i = 0; i < count; ++i) {
                var previous = touches.active.get(ids[i]);
                var touch = new Touch(ids[i], previous ? previous.target : touches.target(), xs[i], ys[i]);
                changed.push(touch);
                if (type === 0 || type === 2) {
                    touches.active.set(ids[i], touch);
                } else {
                    touches.active.delete(ids[i]);
                }
            }
            if (!changed.length) {
                return;
            }
            var all = [];
            touches.active.forEach(function (touch) { all.push(touch); });
            var target = changed[0].target;
            var event = new TouchEvent(name, {
                bubbles: true,
                cancelable: type !== 3,
                touches: touchList(all),
                targetTouches: touchList(all.filter(function (touch) { return touch.target === target; })),
                changedTouches: touchList(changed)
            });
            target.dispatchEvent(event);
        },
        click: function (x, y) {
            touches.target().dispatchEvent(new MouseEvent("click", {
                bubbles: true, cancelable: true, clientX: x, clientY: y, pageX: x, pageY: y, screenX: x, screenY: y
            }));
        }
    };

    // ---- host messages -----------------------------------------------------------------------

    function parseJson(text) {
        try {
            return JSON.parse(text);
        } catch (error) {
            return text;
        }
    }

    // The host sends {"functionName", "value"}; global events carry their own JSON as the value.
    function invokeCallback(json) {
        var message = typeof json === "string" ? parseJson(json) : json;
        if (!message || typeof message !== "object") {
            return;
        }
        var name = String(message.functionName);
        var value = message.value;
        if (name === "RTGlobalEvent" || name === "RTObjMsg") {
            var data = typeof value === "string" ? parseJson(value) : value;
            global.dispatchEvent(new CustomEvent(name, { detail: data }));
            return;
        }
        var handler = global[name];
        if (typeof handler === "function") {
            handler.call(global, value);
        }
    }

    // ---- XMLHttpRequest ----------------------------------------------------------------------

    var kUnsent = 0, kOpened = 1, kHeadersReceived = 2, kLoading = 3, kDone = 4;

    var statusTexts = { 200: "OK", 201: "Created", 204: "No Content", 206: "Partial Content",
        301: "Moved Permanently", 302: "Found", 304: "Not Modified", 400: "Bad Request", 401: "Unauthorized",
        403: "Forbidden", 404: "Not Found", 500: "Internal Server Error", 502: "Bad Gateway",
        503: "Service Unavailable" };

    function XMLHttpRequest() {
        this.readyState = kUnsent;
        this.status = 0;
        this.statusText = "";
        this.responseType = "";
        this.response = null;
        this.responseText = "";
        this.responseURL = "";
        this.timeout = 0;
        this.withCredentials = false;
        this.upload = new EventTarget();
        this._requestHeaders = {};
        this._responseHeaders = null;
        this._task = -1;
        this._sent = false;
    }
    XMLHttpRequest.prototype = Object.create(EventTarget.prototype);
    XMLHttpRequest.prototype.constructor = XMLHttpRequest;
    [["UNSENT", kUnsent], ["OPENED", kOpened], ["HEADERS_RECEIVED", kHeadersReceived], ["LOADING", kLoading],
     ["DONE", kDone]].forEach(function (row) {
        XMLHttpRequest[row[0]] = XMLHttpRequest.prototype[row[0]] = row[1];
    });

    XMLHttpRequest.prototype._setState = function (state) {
        this.readyState = state;
        // As in browsers, a synchronous request reports only the opened and done states.
        if (!this._async && this._sent && state !== kDone) {
            return;
        }
        this.dispatchEvent(new Event("readystatechange"));
    };
    XMLHttpRequest.prototype._fire = function (type, loaded) {
        var event = new Event(type);
        event.lengthComputable = loaded > 0;
        event.loaded = event.total = loaded || 0;
        this.dispatchEvent(event);
    };
    XMLHttpRequest.prototype.open = function (method, url, async) {
        this._method = String(method).toUpperCase();
        this._url = resolveUrl(url);
        this._async = async !== false;
        this._requestHeaders = {};
        this._responseHeaders = null;
        this._sent = false;
        this.status = 0;
        this.statusText = "";
        this.response = null;
        this.responseText = "";
        this._setState(kOpened);
    };
    XMLHttpRequest.prototype.setRequestHeader = function (name, value) {
        if (this.readyState !== kOpened || this._sent) {
            throw new DOMException("setRequestHeader: the request is not open", "InvalidStateError");
        }
        name = String(name);
        var previous = this._requestHeaders[name];
        this._requestHeaders[name] = previous === undefined ? String(value) : previous + ", " + value;
    };
    XMLHttpRequest.prototype.overrideMimeType = function () {};

    function requestBody(method, body) {
        if (method === "GET" || method === "HEAD" || body === undefined || body === null) {
            return null;
        }
        if (body instanceof ArrayBuffer || ArrayBuffer.isView(body)) {
            return body;
        }
        return typeof body === "object" ? JSON.stringify(body) : String(body);
    }

    XMLHttpRequest.prototype.send = function (body) {
        if (this.readyState !== kOpened || this._sent) {
            throw new DOMException("send: the request is not open", "InvalidStateError");
        }
        this._sent = true;
        var request = this;
        var binary = request.responseType === "arraybuffer" || request.responseType === "blob";
        var callbacks = {
            onHeader: function (headers, status) { request._receiveHeaders(headers, status); },
            onSuccess: function (url, data) { request._receiveBody(url, data); },
            onError: function () { request._fail("error"); },
            onTimeout: function () { request._fail("timeout"); },
            onAbort: function () { request._fail("abort"); }
        };
        var args = [this._url, this._method, JSON.stringify(this._requestHeaders), requestBody(this._method, body),
            binary, callbacks, Math.max(0, Number(this.timeout) || 0)];
        if (!this._async) {
            // A synchronous GET lands in the download cache and reports the file's path, not the
            // body; read the file back before reporting.
            var fromCache = this._method === "GET";
            callbacks.onSuccess = function (url, data) {
                if (!fromCache) {
                    request._receiveBody(url, data);
                    return;
                }
                native.readResource(url, {
                    onSuccess: function (body) { request._receiveBody(url, body); },
                    onError: function () { request._fail("error"); }
                }, binary ? 1 : 0, false);
            };
            native.loadResourceSync.apply(native, args);
            return;
        }
        this._fire("loadstart", 0);
        this._task = native.httpRequest.apply(native, args);
    };
    XMLHttpRequest.prototype.abort = function () {
        if (this._sent && this.readyState !== kDone && this._task >= 0) {
            native.abortNetworkTask(this._task);
        }
    };
    XMLHttpRequest.prototype.getResponseHeader = function (name) {
        var headers = this._responseHeaders;
        if (!headers) {
            return null;
        }
        var wanted = String(name).toLowerCase();
        for (var key in headers) {
            if (key.toLowerCase() === wanted) {
                return String(headers[key]);
            }
        }
        return null;
    };
    XMLHttpRequest.prototype.getAllResponseHeaders = function () {
        var headers = this._responseHeaders;
        var text = "";
        for (var key in headers) {
            text += key.toLowerCase() + ": " + headers[key] + "\r\n";
        }
        return text;
    };
    XMLHttpRequest.prototype._receiveHeaders = function (headers, status) {
        var parsed = parseJson(headers);
        this._responseHeaders = parsed && typeof parsed === "object" ? parsed : {};
        this.status = status;
        this.statusText = statusTexts[status] || "";
        this._setState(kHeadersReceived);
    };
    XMLHttpRequest.prototype._receiveBody = function (url, data) {
        if (!this._responseHeaders) {
            this._receiveHeaders("{}", 200);
        }
        this.responseURL = url;
        this._setState(kLoading);
        var loaded = 0;
        if (data instanceof ArrayBuffer) {
            this.response = data;
            loaded = data.byteLength;
        } else {
            this.responseText = data === undefined || data === null ? "" : String(data);
            loaded = this.responseText.length;
            this.response = this.responseType === "json" ? parseJson(this.responseText) : this.responseText;
            if (this.responseType === "json" && typeof this.response === "string") {
                this.response = null;
            }
        }
        this._setState(kDone);
        this._fire("load", loaded);
        this._fire("loadend", loaded);
    };
    XMLHttpRequest.prototype._fail = function (type) {
        this.status = 0;
        this.statusText = "";
        this._setState(kDone);
        this._fire(type, 0);
        this._fire("loadend", 0);
    };

    // ---- hooks the runtime calls -------------------------------------------------------------

    var reportingError = false;

    var hooks = {
        onTick: function (time) {
            var ran = frames.run(time);
            adapter.notify("frameEnd");
            return ran;
        },
        onTouch: function (type, ids, xs, ys) { touches.dispatch(type, ids, xs, ys); },
        onPause: function () { setVisible(false); },
        onResume: function () { setVisible(true); },
        onResize: function () { global.dispatchEvent(new Event("resize")); },
        onError: function (error) {
            if (reportingError) {
                return;
            }
            reportingError = true;
            try {
                var message = String(error && error.message !== undefined ? error.message : error);
                var filename = error && error.sourceURL || "";
                var line = error && error.line || 0;
                var column = error && error.column || 0;
                if (typeof global.onerror === "function") {
                    global.onerror(message, filename, line, column, error);
                }
                var event = new ErrorEvent("error", {
                    cancelable: true, message: message, filename: filename, lineno: line, colno: column, error: error
                });
                var handler = global.onerror;
                global.onerror = null;
                try {
                    global.dispatchEvent(event);
                } finally {
                    global.onerror = handler;
                }
            } finally {
                reportingError = false;
            }
        },
        // Scripts get no hook into unhandled rejections from this engine, so there is nothing
        // recorded to report: the tick only keeps the frame step's call well defined.
        tickPendingReject: function () {},
        invokeCallback: invokeCallback,
        onHtmlLoaded: function () {
            documentObject.readyState = "interactive";
            documentObject.dispatchEvent(new Event("readystatechange"));
            documentObject.dispatchEvent(new Event("DOMContentLoaded", { bubbles: true }));
            documentObject.readyState = "complete";
            documentObject.dispatchEvent(new Event("readystatechange"));
            global.dispatchEvent(new Event("load"));
        },
        launch: function (url) {
            if (url !== undefined) {
                location.assignHref(url);
            }
        }
    };

    function setVisible(visible) {
        documentObject.hidden = !visible;
        documentObject.visibilityState = visible ? "visible" : "hidden";
        documentObject.dispatchEvent(new Event("visibilitychange", { bubbles: true }));
        global.dispatchEvent(new Event(visible ? "focus" : "blur"));
    }

    Object.keys(hooks).forEach(function (name) {
        native[name] = hooks[name];
    });

    // ---- the window --------------------------------------------------------------------------

    var window = global;

    var navigator = {
        userAgent: native.getUserAgent(),
        appName: "Netscape",
        appVersion: native.getUserAgent().replace(/^Mozilla\//, ""),
        platform: native.getPlatform(),
        language: native.getOption("systemLanguage") || "en-US",
        onLine: true,
        maxTouchPoints: 10,
        cookieEnabled: false,
        vibrate: function (pattern) {
            native.vibrate(Array.isArray(pattern) ? pattern[0] || 0 : Number(pattern) || 0);
            return true;
        }
    };
    navigator.languages = [navigator.language];

    var performance = {
        timeOrigin: Date.now() - native.performanceNow(),
        now: function () { return native.performanceNow(); }
    };

    var screen = {};
    Object.defineProperties(screen, {
        width: { get: function () { return native.getWindowInnerWidth(); }, enumerable: true },
        height: { get: function () { return native.getWindowInnerHeight(); }, enumerable: true },
        availWidth: { get: function () { return native.getWindowInnerWidth(); }, enumerable: true },
        availHeight: { get: function () { return native.getWindowInnerHeight(); }, enumerable: true }
    });

    var globals = {
        window: window,
        self: window,
        top: window,
        parent: window,
        document: documentObject,
        navigator: navigator,
        screen: screen,
        performance: performance,
        setTimeout: setTimeout,
        setInterval: setInterval,
        clearTimeout: clearTimer,
        clearInterval: clearTimer,
        requestAnimationFrame: frames.request,
        cancelAnimationFrame: frames.cancel,
        atob: atob,
        btoa: btoa,
        alert: function (message) { native.alert(arguments.length ? String(message) : ""); },
        XMLHttpRequest: XMLHttpRequest,
        Event: Event,
        CustomEvent: CustomEvent,
        ErrorEvent: ErrorEvent,
        TouchEvent: TouchEvent,
        MouseEvent: MouseEvent,
        Touch: Touch,
        EventTarget: EventTarget,
        DOMException: DOMException,
        HTMLElement: Element,
        HTMLCanvasElement: CanvasElement,
        HTMLScriptElement: ScriptElement,
        HTMLImageElement: ImageElement,
        Image: ImageElement,
        ontouchstart: null,
        ontouchmove: null,
        ontouchend: null,
        ontouchcancel: null,
        onerror: null,
        onload: null,
        onresize: null
    };
    Object.keys(globals).forEach(function (name) {
        if (!(name in global) || name === "DOMException") {
            global[name] = globals[name];
        }
    });
    Object.defineProperties(global, {
        location: {
            get: function () { return location; },
            set: function (url) { location.assign(url); },
            configurable: true
        },
        innerWidth: { get: function () { return native.getWindowInnerWidth(); }, configurable: true },
        innerHeight: { get: function () { return native.getWindowInnerHeight(); }, configurable: true },
        devicePixelRatio: { get: function () { return native.getDevicePixelRatio() || 1; }, configurable: true }
    });
    mixinEventTarget(global);
})(typeof tavix_native === "object" ? tavix_native : null);
