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
    var base = adapter.base, outside = native._outside;
    var Event = base.Event, EventTarget = base.EventTarget;
    var mixinEventTarget = base.mixinEventTarget, setTimeout = base.setTimeout;
    var location = base.location, resolveUrl = base.resolveUrl;
    var nodes = adapter.nodes, Node = nodes.Node;

    // ---- elements and document ---------------------------------------------------------------

    // The page's document, when the runtime loaded one (not in every mode, not in tests).
    var parser = native.DomParser && typeof native.DomParser.getElementById === "function" ? native.DomParser : null;

    function Style(element) {
        this._element = element;
    }
    // The window part (WebGameWindow.js) puts in its own maker, which keeps the declarations.
    var makeStyle = function (element) { return new Style(element); };

    // A runtime node lives in the document's tree (made by it or found in it), unless `tree` is
    // false (a canvas made without a document).
    function Element(node, tagName, tree) {
        Node.call(this);
        this._node = node || null;
        this._tree = !!node && tree !== false;
        this._attributes = Object.create(null);
        this.tagName = this.nodeName = String(tagName).toUpperCase();
        this.localName = String(tagName).toLowerCase();
        this.nodeType = 1;
        this.style = makeStyle(this);
    }
    Element.prototype = Object.create(Node.prototype);
    Element.prototype.constructor = Element;
    Element.prototype.getAttribute = function (name) {
        if (this._node) {
            return this._node.getAttribute(name);
        }
        name = String(name).toLowerCase();
        return name in this._attributes ? this._attributes[name] : null;
    };
    // Tag and attribute names as a browser takes them: an XML name (letters, digits and "_:.-",
    // not starting with a digit, "." or "-"; any character past ASCII).
    var validName = /^[A-Za-z_:\u00c0-\uffff][A-Za-z0-9_:.\-\u00b7\u00c0-\uffff]*$/;
    function checkedName(name, call, what) {
        name = String(name);
        if (!validName.test(name)) {
            throw new base.DOMException("Failed to execute '" + call + "': The " + what + " provided ('" + name +
                                        "') is not a valid name.", "InvalidCharacterError");
        }
        return name;
    }
    Element.prototype.setAttribute = function (name, value) {
        name = checkedName(name, "setAttribute", "attribute name");
        if (this._node) {
            this._node.setAttribute(name, String(value));
        } else {
            this._attributes[String(name).toLowerCase()] = String(value);
        }
        if (name.toLowerCase() === "style" && this.style && this.style._attributeSet) {
            this.style._attributeSet(String(value));
        }
    };
    Element.prototype.removeAttribute = function (name) {
        if (this._node) {
            this._node.removeAttribute(name);
        } else {
            delete this._attributes[String(name).toLowerCase()];
        }
        if (String(name).toLowerCase() === "style" && this.style && this.style._attributeSet) {
            this.style._attributeSet("");
        }
    };
    Element.prototype.hasAttribute = function (name) { return this.getAttribute(name) !== null; };
    // Adds the attribute (empty) or removes it, as `force` says or else as it is not there now;
    // whether it is there after.
    Element.prototype.toggleAttribute = function (name, force) {
        name = checkedName(name, "toggleAttribute", "attribute name");
        var has = this.hasAttribute(name);
        var want = force === undefined ? !has : !!force;
        if (want && !has) {
            this.setAttribute(name, "");
        } else if (!want && has) {
            this.removeAttribute(name);
        }
        return want;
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
        textContent: {
            // The text of every text node below, in document order.
            get: function () {
                return nodes.subtree(this).map(function (node) {
                    return node.nodeType === 3 ? node.nodeValue : "";
                }).join("");
            },
            // The children give way to one text node holding the text (none for "").
            set: function (value) {
                var element = this;
                nodes.childrenOf(element).slice().forEach(function (kid) { element.removeChild(kid); });
                var text = value === null || value === undefined ? "" : String(value);
                if (text !== "") {
                    element.appendChild(createTextNode(text));
                }
            }
        },
        innerText: {
            get: function () { return this._node ? this._node.innerText || "" : ""; }
        },
        clientWidth: { get: function () { return global.innerWidth; } },
        clientHeight: { get: function () { return global.innerHeight; } }
    });

    // A text node of the document, or one made by script (`node` null) until it joins the document.
    function TextNode(node, text) {
        Node.call(this);
        this._node = node || null;
        this._tree = !!node;
        this._text = String(text === undefined ? "" : text);
        this.nodeType = 3;
        this.nodeName = "#text";
    }
    TextNode.prototype = Object.create(Node.prototype);
    TextNode.prototype.constructor = TextNode;
    ["nodeValue", "textContent", "data"].forEach(function (name) {
        Object.defineProperty(TextNode.prototype, name, {
            get: function () { return this._node ? this._node.nodeValue : this._text; }
        });
    });

    // Script elements the game adds load through the network and run like the page's own: at
    // once for text, when their file comes for a file, and in the order they were added for those
    // that are not async. The page's own (parsed) scripts belong to the runtime's loader.
    function ScriptElement(node, tree) {
        Element.call(this, node, "script", tree);
        this._started = false;
        this._forceAsync = false;
    }
    ScriptElement.prototype = Object.create(Element.prototype);
    ScriptElement.prototype.constructor = ScriptElement;
    Object.defineProperties(ScriptElement.prototype, {
        src: {
            get: function () { var src = this.getAttribute("src"); return src ? resolveUrl(src) : ""; },
            set: function (value) { this.setAttribute("src", value); }
        },
        text: {
            get: function () { return this.textContent; },
            set: function (value) {
                this.textContent = value;
                // A script that joined the page with nothing to run runs its text once it has some.
                if (this.isConnected) {
                    this.start();
                }
            }
        },
        type: {
            get: function () { return this.getAttribute("type") || ""; },
            set: function (value) { this.setAttribute("type", value); }
        },
        // Added scripts are async until told otherwise; parsed ones as their attribute says.
        async: {
            get: function () { return this._forceAsync || this.hasAttribute("async"); },
            set: function (value) {
                this._forceAsync = false;
                if (value) {
                    this.setAttribute("async", "");
                } else {
                    this.removeAttribute("async");
                }
            }
        },
        defer: {
            get: function () { return this.hasAttribute("defer"); },
            set: function (value) {
                if (value) {
                    this.setAttribute("defer", "");
                } else {
                    this.removeAttribute("defer");
                }
            }
        }
    });

    // Types whose text is script (as written, without parameters); other types hold data.
    var scriptTypes = /^(application\/(x-)?(ecma|java)script|text\/((x-)?(ecma|java)script|javascript1\.[0-5]|jscript|livescript))$/;
    // Without a type, a language attribute names one ("text/" and the language).
    function runsAsScript(element) {
        var type = element.getAttribute("type"), language = element.getAttribute("language");
        type = type !== null ? type : language ? "text/" + language : "";
        type = type.replace(/^[\t\n\f\r ]+|[\t\n\f\r ]+$/g, "").toLowerCase();
        return type === "" || scriptTypes.test(type);
    }

    // Added scripts that run in order: each runs once its file came and those before it ran.
    var orderedScripts = [];
    // The added scripts that run now, innermost last (document.currentScript).
    var runningScripts = [];
    // Added scripts whose files are still to come and the page's own images still loading: the
    // page's load event waits for them.
    var pendingLoads = 0, onLoadsSettled = null;

    function runScript(element, run) {
        runningScripts.push(element);
        try {
            run();
        } finally {
            runningScripts.pop();
        }
    }
    function finishScript(element, outcome) {
        try {
            if (outcome === "load") {
                runScript(element, function () { native.require(element._fetchedSrc); });
            }
            element.dispatchEvent(new Event(outcome));
        } finally {
            loadSettled();
        }
    }
    function runOrderedScripts() {
        while (orderedScripts.length && orderedScripts[0]._outcome) {
            var element = orderedScripts.shift();
            finishScript(element, element._outcome);
        }
    }
    function loadSettled() {
        if (--pendingLoads === 0 && onLoadsSettled) {
            var settled = onLoadsSettled;
            onLoadsSettled = null;
            settled();
        }
    }

    ScriptElement.prototype.start = function () {
        if (this._started || !runsAsScript(this)) {
            return;
        }
        var element = this;
        var src = element.src;
        if (!src) {
            var text = element.text;
            if (text) {
                element._started = true;
                runScript(element, function () { native.requireSource(text, location.href); });
            }
            return;
        }
        element._started = true;
        element._fetchedSrc = src;
        var ordered = !element.async;
        if (ordered) {
            orderedScripts.push(element);
        }
        ++pendingLoads;
        var status = 200;
        var done = function (outcome) {
            if (ordered) {
                element._outcome = outcome;
                runOrderedScripts();
            } else {
                finishScript(element, outcome);
            }
        };
        native.loadResource(src, "get", "", null, false, outside.entries({
            onHeader: function (headers, code) { status = code; },
            onSuccess: function () { done(status >= 200 && status < 300 ? "load" : "error"); },
            onError: function () { done("error"); },
            onTimeout: function () { done("error"); }
        }), 0);
    };

    // The page's own scripts run by the loader tell their elements here.
    native.onScriptEvent = outside.entry(function (node, type) {
        var element = wrapNode(node);
        if (element) {
            element.dispatchEvent(new Event(String(type)));
        }
    });
    function currentScript() {
        if (runningScripts.length) {
            return runningScripts[runningScripts.length - 1];
        }
        return parser && typeof parser.currentScript === "function" ? wrapNode(parser.currentScript()) : null;
    }

    // The canvas the screen shows and touches go to: the runtime's main canvas, which it tells
    // through "onBecomeMain" (the first canvas to join the page, or a page's canvas at its
    // getContext); canvases without a document follow the same rule here.
    var mainCanvas = null;

    function becomeMain(canvas) {
        mainCanvas = canvas;
        // A style given before now reaches the screen, as it would have, had it been main then.
        var style = canvas.style;
        ["left", "top", "width", "height"].forEach(function (name) {
            if (style["_" + name] !== undefined) {
                style[name] = style["_" + name];
            }
        });
    }

    function CanvasElement(node, tree) {
        Element.call(this, node, "canvas", tree);
        this._context = null;
        if (node) {
            var canvas = this;
            node.onBecomeMain = function () { becomeMain(canvas); };
        }
        // A page's <canvas width="..." height="..."> starts at that size, as in a browser.
        if (node && typeof node.getAttribute === "function") {
            ["width", "height"].forEach(function (name) {
                applySizeAttribute(node, name, node.getAttribute(name));
            });
        }
    }
    // A valid non-negative integer attribute sets that side of the canvas.
    function applySizeAttribute(node, name, value) {
        var match = /^\s*\+?(\d+)/.exec(value === null || value === undefined ? "" : String(value));
        if (match) {
            node[name] = parseInt(match[1], 10);
        }
    }
    CanvasElement.prototype = Object.create(Element.prototype);
    CanvasElement.prototype.constructor = CanvasElement;
    CanvasElement.prototype.setAttribute = function (name, value) {
        Element.prototype.setAttribute.call(this, name, value);
        var key = String(name).toLowerCase();
        if (this._node && (key === "width" || key === "height")) {
            adapter.notify("canvasUse", this);
            applySizeAttribute(this._node, key, value);
            adapter.notify("canvasResized", this);
        }
    };
    Object.defineProperties(CanvasElement.prototype, {
        width: {
            get: function () { return this._node ? this._node.width : 300; },
            set: function (value) {
                if (this._node) {
                    adapter.notify("canvasUse", this);
                    this._node.width = value;
                    adapter.notify("canvasResized", this);
                }
            }
        },
        height: {
            get: function () { return this._node ? this._node.height : 150; },
            set: function (value) {
                if (this._node) {
                    adapter.notify("canvasUse", this);
                    this._node.height = value;
                    adapter.notify("canvasResized", this);
                }
            }
        }
    });

    CanvasElement.prototype.getContext = function (type, attributes) {
        return native._openContext(adapter, this, this._node, type, attributes);
    };
    // The canvas's picture (or a part of it) written as a file under the tmp root; its path.
    CanvasElement.prototype.toTempFilePathSync = function (options) {
        options = options || {};
        if (!this._context || typeof this._context.toTempFilePathSync !== "function") {
            return "";
        }
        adapter.notify("canvasUse", this);
        var width = "width" in options ? +options.width : this.width;
        var height = "height" in options ? +options.height : this.height;
        var quality = +options.quality;
        return this._context.toTempFilePathSync(+options.x || 0, +options.y || 0, width, height,
            "destWidth" in options ? +options.destWidth : width, "destHeight" in options ? +options.destHeight : height,
            options.fileType === "jpg", quality > 0 && quality <= 1 ? quality : 1);
    };
    CanvasElement.prototype.toDataURL = function (type, quality) {
        if (!this._node) {
            return "data:,";
        }
        adapter.notify("canvasUse", this);
        return this._node.toDataURL(type === undefined ? "image/png" : String(type).toLowerCase(),
                                    typeof quality === "number" ? quality : -1);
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

    // One script node per node of the document for the node's whole life, whichever query or
    // walk found it, so what script set on it stays. The runtime's node object lives as long as
    // its script node (which holds it); the script nodes of one tree hold each other, parent and
    // children (`_up` and `_held`), and the page's root is held here: a tree that script or the
    // document can reach keeps every script node made in it, and a tree both sides dropped goes
    // as a whole (the runtime then frees its nodes).
    var wrappers = new WeakMap();
    var heldRoot = null;
    // A walk up the parents ends here, whatever the tree holds.
    var kMostSteps = 1000000;

    function hold(parent, kid) {
        kid._up = parent;
        (parent._held || (parent._held = new Set())).add(kid);
    }
    function letGo(kid) {
        if (kid._up) {
            kid._up._held.delete(kid);
            kid._up = null;
        }
    }
    function moved(kid, parent) {
        letGo(kid);
        if (parent && parent._tree) {
            hold(parent, kid);
        }
    }

    function wrapNode(node) {
        if (!node || typeof node !== "object") {
            return null;
        }
        var wrapper = wrappers.get(node);
        if (wrapper) {
            return wrapper;
        }
        // Its parents get theirs first, from the nearest one that has one (or the root) down.
        var chain = [node], above = node.parentNode;
        for (var steps = 0; above && !wrappers.has(above) && steps < kMostSteps; ++steps) {
            chain.push(above);
            above = above.parentNode;
        }
        var parent = above ? wrappers.get(above) || null : null;
        for (var i = chain.length - 1; i >= 0; --i) {
            wrapper = makeNode(chain[i]);
            wrappers.set(chain[i], wrapper);
            if (parent) {
                hold(parent, wrapper);
            } else if (parser && typeof parser.documentElement === "function" &&
                       parser.documentElement() === chain[i]) {
                heldRoot = wrapper;
            }
            parent = wrapper;
        }
        return wrapper;
    }

    function wrapNodes(list) {
        return list ? slice.call(list).map(wrapNode) : [];
    }

    function isNativeClass(node, name) {
        return typeof native[name] === "function" && node instanceof native[name];
    }

    function makeNode(node) {
        if (isNativeClass(node, "Text") || ("nodeValue" in node && node.nodeValue !== null && !node.getAttribute)) {
            return new TextNode(node);
        }
        if (isNativeClass(node, "HTMLCanvasElement") || "toDataURL" in node) {
            return new CanvasElement(node);
        }
        if (String(node.tagName || "").toLowerCase() === "img") {
            return new PageImage(node);
        }
        if (isNativeClass(node, "HTMLScriptElement") || String(node.tagName || "").toLowerCase() === "script") {
            // The loader runs (or passed by) the page's own scripts: moving one never runs it again.
            var script = new ScriptElement(node);
            script._started = true;
            return script;
        }
        var maker = adapter.elementMakers[String(node.tagName || "").toLowerCase()];
        return maker ? maker(node) : new Element(node, node.tagName || "div");
    }

    // Picture formats the native decoders do not read.
    var undecodableDataUrl = /^data:image\/(webp|avif|heic|heif|jxl|svg\+xml)[;,]/i;

    // <img> over the native image: paths and data URLs load directly; http(s) URLs download into
    // the cache first and load from the file.
    function ImageElement(width, height) {
        // It joins the document's tree only when it is put into it.
        Element.call(this, null, "img");
        this._image = native.Image ? new native.Image() : null;
        this._src = "";
        this._loads = 0;
        if (width !== undefined) {
            this.width = width;
        }
        if (height !== undefined) {
            this.height = height;
        }
        this.complete = true;
        this.onload = null;
        this.onerror = null;
    }
    ImageElement.prototype = Object.create(Element.prototype);
    ImageElement.prototype.constructor = ImageElement;
    // An image of the page: its picture loads once script first meets it (a query, or the end of
    // the parse, which meets them all), and the page's load event waits for it.
    function PageImage(node) {
        Element.call(this, node, "img");
        this._image = native.Image ? new native.Image() : null;
        this._src = "";
        this._loads = 0;
        this.complete = true;
        this.onload = null;
        this.onerror = null;
        var src = node.getAttribute("src");
        if (src !== null) {
            if (documentObject.readyState !== "complete") {
                this._blocking = true;
                ++pendingLoads;
            }
            this._load(src);
        }
    }
    PageImage.prototype = ImageElement.prototype;
    // The src attribute is the picture, however it is set; without it there is none.
    ImageElement.prototype.setAttribute = function (name, value) {
        Element.prototype.setAttribute.call(this, name, value);
        if (String(name).toLowerCase() === "src") {
            this._load(String(value));
        }
    };
    ImageElement.prototype.removeAttribute = function (name) {
        Element.prototype.removeAttribute.call(this, name);
        if (String(name).toLowerCase() === "src") {
            ++this._loads;
            this._src = "";
            this._loaded = false;
            this.complete = true;
        }
    };
    ImageElement.prototype._finish = function (load, ok) {
        try {
            // A newer src replaces an older load; only the latest one reports.
            if (load !== this._loads) {
                return;
            }
            this._loaded = ok;
            this.complete = true;
            this.dispatchEvent(new Event(ok ? "load" : "error"));
        } finally {
            if (this._blocking) {
                this._blocking = false;
                loadSettled();
            }
        }
    };
    Object.defineProperties(ImageElement.prototype, {
        src: {
            // An empty src names the page itself, as a URL resolved against it does.
            get: function () {
                return !this.hasAttribute("src") ? "" : this._src === "" ? String(location.href).replace(/#.*$/, "") :
                    resolveUrl(this._src);
            },
            set: function (url) { this.setAttribute("src", url); },
            configurable: true
        },
        _load: {
            value: function (url) {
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
                image.onload = outside.entry(function () { element._finish(load, true); });
                image.onerror = outside.entry(function () { element._finish(load, false); });
                if (/^data:/i.test(url)) {
                    if (undecodableDataUrl.test(url)) {
                        // Engines probe for these formats; the answer is "no", without a decode.
                        setTimeout(function () { element._finish(load, false); }, 0);
                    } else {
                        image.loadByBase64(url);
                    }
                    return;
                }
                if (/^blob:/i.test(url)) {
                    var blob = adapter.data && adapter.data.blobOfUrl(url);
                    if (blob) {
                        image.loadByBase64(adapter.data.dataUrlOf(blob));
                    } else {
                        setTimeout(function () { element._finish(load, false); }, 0);
                    }
                    return;
                }
                var resolved = resolveUrl(url);
                if (!/^https?:/i.test(resolved)) {
                    var path = base.localPath(resolved, url);
                    if (path === null) {
                        setTimeout(function () { element._finish(load, false); }, 0);
                    } else {
                        image.loadByPath(path);
                    }
                    return;
                }
                native.loadResource(resolved, {
                    onSuccess: function (address, path) { image.loadByPath(path); },
                    onError: function () { element._finish(load, false); },
                    // A server that never answers ends in the network's time-out: an error as well.
                    onTimeout: function () { element._finish(load, false); },
                    onAbort: function () { element._finish(load, false); }
                });
            },
            configurable: true
        },
        // The native image's id, by which the native display list's bitmap data names the picture.
        $nrImageId: { get: function () { return this._image ? this._image.imageId : undefined; }, configurable: true },
        naturalWidth: { get: function () { return this._loaded ? this._image.width : 0; }, configurable: true },
        naturalHeight: { get: function () { return this._loaded ? this._image.height : 0; }, configurable: true },
        // The width and height attributes when set, else the picture's own size, as for an image
        // that is not laid out.
        width: {
            get: function () { return dimension(this.getAttribute("width"), this.naturalWidth); },
            set: function (value) { this.setAttribute("width", value >>> 0); },
            configurable: true
        },
        height: {
            get: function () { return dimension(this.getAttribute("height"), this.naturalHeight); },
            set: function (value) { this.setAttribute("height", value >>> 0); },
            configurable: true
        },
        crossOrigin: {
            get: function () {
                var value = this.getAttribute("crossorigin");
                return value === null ? null : value.toLowerCase() === "use-credentials" ? "use-credentials" : "anonymous";
            },
            set: function (value) {
                if (value === null) {
                    this.removeAttribute("crossorigin");
                } else {
                    this.setAttribute("crossorigin", value);
                }
            },
            configurable: true
        }
    });

    function dimension(attribute, fallback) {
        var value = attribute === null ? NaN : parseInt(attribute, 10);
        return value >= 0 ? value : fallback;
    }

    function createElement(tagName) {
        var tag = checkedName(tagName, "createElement", "tag name").toLowerCase();
        if (tag === "img") {
            return new ImageElement();
        }
        var node = parser ? parser.createElement(tag) : null;
        var maker = adapter.elementMakers[tag];
        var element;
        if (tag === "canvas") {
            // Without a document the canvas still needs a runtime canvas to draw with.
            element = node ? new CanvasElement(node) : new CanvasElement(native.createCanvas(false), false);
        } else if (maker) {
            element = maker(node);
        } else if (tag === "script") {
            element = new ScriptElement(node);
            element._forceAsync = true;
        } else {
            element = new Element(node, tag);
        }
        if (element._node) {
            wrappers.set(element._node, element);
        }
        return element;
    }

    function createTextNode(text) {
        return new TextNode(null, text);
    }

    // A node made by script without a runtime node (an image, a text node) gets one when it goes
    // into the document's tree, and so do its children.
    function adopt(node) {
        if (!parser || node._tree) {
            return !!parser;
        }
        var made = node.nodeType === 3 ? parser.createTextNode(node._text) : parser.createElement(node.localName);
        if (!made) {
            return false;
        }
        var kids = node._kids.splice(0, node._kids.length);
        node._node = made;
        node._tree = true;
        wrappers.set(made, node);
        Object.keys(node._attributes || {}).forEach(function (name) {
            made.setAttribute(name, node._attributes[name]);
        });
        kids.forEach(function (kid) {
            kid._parent = null;
            node.appendChild(kid);
        });
        return true;
    }

    function firstByTag(tag) {
        var found = parser ? parser.getElementsByTagName(tag) : null;
        return found && found.length ? wrapNode(found[0]) : null;
    }

    // The page's root: the parent of its head (the root itself is not among the query results).
    // Kept once found: every walk up a tree ends by asking for it, and a query walks the page.
    var foundRoot = null;
    function pageRoot() {
        if (!foundRoot) {
            var part = firstByTag("head") || firstByTag("body");
            foundRoot = part ? wrapNode(part._node.parentNode) : null;
        }
        return foundRoot;
    }

    // Runs without a page (or before it arrives) get a small tree of their own, in the document's
    // tree when there is a document, so whatever goes into its body behaves as it would in a page.
    var standIns = null;

    function standIn(tag) {
        if (!standIns) {
            // In place before the appends, which look for the root.
            standIns = { html: createElement("html") };
            standIns.head = standIns.html.appendChild(createElement("head"));
            standIns.body = standIns.html.appendChild(createElement("body"));
        }
        return standIns[tag];
    }

    // A page's head and body are null until its parse reaches them, as in a browser.
    function structural(tag) {
        var found = tag === "html" ? pageRoot() : firstByTag(tag);
        if (found || (parser && pageRoot())) {
            return found;
        }
        return standIn(tag);
    }

    // The script part of the one main-canvas rule: a canvas joins the page when it, or a box that
    // holds it, goes into the document. Canvases of the document's tree hear it from the runtime.
    function inserted(parent, child) {
        if (child instanceof ScriptElement) {
            child.start();
        }
        if (mainCanvas || child._tree || !child.isConnected) {
            return;
        }
        var canvases = nodes.subtree(child).filter(function (node) { return node instanceof CanvasElement; });
        if (canvases.length) {
            becomeMain(canvases[0]);
        }
    }

    var documentObject = {
        nodeType: 9,
        readyState: "loading",
        hidden: false,
        visibilityState: "visible",
        createElement: createElement,
        createElementNS: function (namespace, tagName) { return createElement(tagName); },
        createEvent: function () { return new Event(""); },
        createTextNode: createTextNode,
        contains: function (node) { return node instanceof Node && nodes.isInclusiveAncestor(documentObject, node); },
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
        // Tag names go to the runtime's index; other selectors are matched element by element
        // (Element.matches), the root element included.
        querySelectorAll: function (selector) {
            selector = String(selector);
            if (/^[a-z][a-z0-9]*$/i.test(selector)) {
                return this.getElementsByTagName(selector);
            }
            var root = documentObject.documentElement;
            return root ? nodes.subtree(root).filter(function (node) {
                return node instanceof Element && node.matches(selector);
            }) : [];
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
        currentScript: { get: currentScript },
        URL: { get: function () { return location.href; } }
    });
    mixinEventTarget(documentObject);

    var hooks = nodes.hooks;
    hooks.wrap = wrapNode;
    hooks.document = documentObject;
    hooks.root = function () { return structural("html"); };
    hooks.adopt = adopt;
    hooks.inserted = inserted;
    hooks.moved = moved;

    // What the input and page part needs.
    adapter.dom = {
        document: documentObject,
        Element: Element,
        ScriptElement: ScriptElement,
        CanvasElement: CanvasElement,
        ImageElement: ImageElement,
        TextNode: TextNode,
        // The canvas the screen shows and touches go to (null before one joined the page).
        mainCanvas: function () { return mainCanvas; },
        Style: Style,
        setStyleMaker: function (maker) { makeStyle = maker; },
        // Starts the page's own images and calls `settled` once they and the added scripts whose
        // files are still to come have ended (now when there are none): the page's load event
        // waits for them.
        // A load that this file does not start (the page's async scripts) holds the load event
        // until it is released.
        holdLoad: function () {
            ++pendingLoads;
        },
        releaseLoad: loadSettled,
        whenLoadsSettled: function (settled) {
            documentObject.getElementsByTagName("img");
            if (pendingLoads === 0) {
                settled();
            } else {
                onLoadsSettled = settled;
            }
        }
    };
})(typeof tavix_native === "object" ? tavix_native : null);
