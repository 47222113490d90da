// The rest of the window a browser game engine looks at when it starts: media queries, computed
// styles, class lists and data sets, the document's title and cookies, history, more of
// navigator and screen, idle callbacks, and the DOM constructors engines test with
// instanceof. Where nothing native stands behind an API it gives a browser's neutral answer.
(function (native) {
    "use strict";

    var adapter = native && native._adapter;
    if (!adapter || !adapter.dom || !adapter.nodes) {
        return;
    }
    var global = native.global || Function("return this")();
    var base = adapter.base, dom = adapter.dom, Event = base.Event, EventTarget = base.EventTarget;
    var documentObject = dom.document, Element = dom.Element, Node = adapter.nodes.Node;

    function defineGetter(object, name, get, set) {
        Object.defineProperty(object, name, { get: get, set: set, configurable: true, enumerable: true });
    }

    // ---- media queries -----------------------------------------------------------------------

    function viewport() {
        return { width: global.innerWidth, height: global.innerHeight, ratio: global.devicePixelRatio || 1 };
    }

    // One feature test such as "(min-width: 600px)" or "(orientation: landscape)".
    function featureMatches(feature) {
        var match = /^\(\s*([a-z\-]+)\s*(?::\s*([^)]*?)\s*)?\)$/i.exec(feature);
        if (!match) {
            return false;
        }
        var name = match[1].toLowerCase(), value = (match[2] || "").toLowerCase();
        var view = viewport();
        var number = parseFloat(value);
        var px = /em$/.test(value) ? number * 16 : number;
        switch (name) {
        case "orientation": return value === (view.height >= view.width ? "portrait" : "landscape");
        case "width": return view.width === px;
        case "min-width": return view.width >= px;
        case "max-width": return view.width <= px;
        case "height": return view.height === px;
        case "min-height": return view.height >= px;
        case "max-height": return view.height <= px;
        case "-webkit-min-device-pixel-ratio":
        case "min-device-pixel-ratio": return view.ratio >= number;
        case "-webkit-max-device-pixel-ratio":
        case "max-device-pixel-ratio": return view.ratio <= number;
        case "resolution": return Math.abs(view.ratio - dppx(value)) < 1e-6;
        case "min-resolution": return view.ratio >= dppx(value) - 1e-6;
        case "max-resolution": return view.ratio <= dppx(value) + 1e-6;
        // A touch screen with no hover, in light colours, with motion allowed.
        case "pointer":
        case "any-pointer": return value === "" || value === "coarse";
        case "hover":
        case "any-hover": return value === "none";
        case "prefers-color-scheme": return value === "light";
        case "prefers-reduced-motion": return value === "no-preference";
        case "display-mode": return value === "fullscreen";
        case "color": return true;
        default: return false;
        }
    }

    // A resolution ("2dppx", "2x", "192dpi", "75.6dpcm") in dots per CSS pixel; NaN matches nothing.
    function dppx(value) {
        var match = /^([0-9]*\.?[0-9]+)(dppx|x|dpi|dpcm)$/.exec(value);
        if (!match) {
            return NaN;
        }
        var number = parseFloat(match[1]);
        return match[2] === "dpi" ? number / 96 : match[2] === "dpcm" ? number * 2.54 / 96 : number;
    }

    function queryMatches(query) {
        return query.split(",").some(function (part) {
            part = part.trim().toLowerCase();
            var negate = /^not\s+/.test(part);
            part = part.replace(/^(not|only)\s+/, "");
            var terms = part.split(/\s+and\s+/);
            var result = terms.every(function (term) {
                term = term.trim();
                if (term === "all" || term === "screen") {
                    return true;
                }
                return term.charAt(0) === "(" && featureMatches(term);
            });
            return negate ? !result : result;
        });
    }

    function MediaQueryList(media) {
        EventTarget.call(this);
        this.media = media;
        this.onchange = null;
        this._matches = queryMatches(media);
        lists.push(this);
    }
    MediaQueryList.prototype = Object.create(EventTarget.prototype);
    MediaQueryList.prototype.constructor = MediaQueryList;
    defineGetter(MediaQueryList.prototype, "matches", function () { return queryMatches(this.media); });
    MediaQueryList.prototype.addListener = function (listener) { this.addEventListener("change", listener); };
    MediaQueryList.prototype.removeListener = function (listener) { this.removeEventListener("change", listener); };

    // Lists whose answer may change when the view is resized (kept while the game holds them).
    var lists = [];
    global.addEventListener("resize", function () {
        lists.forEach(function (list) {
            var now = queryMatches(list.media);
            if (now !== list._matches) {
                list._matches = now;
                var event = new Event("change");
                event.matches = now;
                event.media = list.media;
                list.dispatchEvent(event);
            }
        });
    });

    function matchMedia(query) {
        return new MediaQueryList(String(query));
    }

    // ---- styles ------------------------------------------------------------------------------

    function cssName(name) {
        return String(name).replace(/-([a-z])/g, function (all, letter) { return letter.toUpperCase(); });
    }
    function dashName(name) {
        return String(name).replace(/[A-Z]/g, function (letter) { return "-" + letter.toLowerCase(); });
    }

    // An element's inline style: its declarations in the order they were first set, written back
    // to the element's style attribute and read from it. Values are kept as given, but for plain
    // numbers: only properties without units take them (a length of 0 becomes "0px"); on others
    // a browser ignores them, and so does this.
    var styleProto = dom.Style.prototype;
    var unitless = /^(zIndex|opacity|order|flex|flexGrow|flexShrink|fontWeight|lineHeight|zoom|orphans|widows|columnCount|animationIterationCount|tabSize|fillOpacity|strokeOpacity|strokeMiterlimit)$/;
    // Lengths a page in quirks mode may give as plain numbers (pixels).
    var quirkyLength = /^(width|height|left|top|right|bottom|minWidth|minHeight|maxWidth|maxHeight|fontSize|lineHeight|letterSpacing|wordSpacing|textIndent|verticalAlign|(margin|padding)(Top|Right|Bottom|Left)?|border(Top|Right|Bottom|Left)?Width|borderSpacing|backgroundPosition|clip)$/;
    function compatModeOf() {
        return documentObject.compatMode;
    }
    var notDeclarations = /^(cssText|length|parentRule|setProperty|getPropertyValue|removeProperty|getPropertyPriority|item|constructor)$/;
    function isDeclaration(key) {
        return typeof key === "string" && /^[a-zA-Z][a-zA-Z0-9]*$/.test(key) && !notDeclarations.test(key);
    }
    // The text a declaration keeps for `value`, or null when a browser would ignore it.
    function declared(name, value) {
        if (value === null || value === undefined) {
            return "";
        }
        var text = String(value).trim();
        if (/^[+-]?(\d+\.?\d*|\.\d+)(e[+-]?\d+)?$/i.test(text) && !unitless.test(name)) {
            if (quirkyLength.test(name) && compatModeOf() === "BackCompat") {
                return Number(text) + "px";
            }
            return Number(text) === 0 ? "0px" : null;
        }
        return text;
    }
    // Sets one declaration through the element's style (its accessors included); "" removes it.
    function declare(style, target, name, value) {
        var text = declared(name, value);
        if (text === null) {
            return;
        }
        var order = target._order || (target._order = []);
        var at = order.indexOf(name);
        if (text === "" && at >= 0) {
            order.splice(at, 1);
        } else if (text !== "" && at < 0) {
            order.push(name);
        }
        Reflect.set(target, name, text, style);
    }
    function cssTextOf(style, target) {
        return (target._order || []).map(function (name) {
            return dashName(name) + ": " + style[name] + ";";
        }).join(" ");
    }
    function writeAttribute(target) {
        var element = target._element;
        if (element && !target._reading) {
            target._writing = true;
            try {
                element.setAttribute("style", cssTextOf(target._proxy, target));
            } finally {
                target._writing = false;
            }
        }
    }
    // Replaces every declaration with those of `text` ("name: value; ...").
    function readDeclarations(style, target, text) {
        (target._order || []).slice().forEach(function (name) { Reflect.set(target, name, "", style); });
        target._order = [];
        String(text).split(";").forEach(function (declaration) {
            var colon = declaration.indexOf(":");
            if (colon > 0) {
                declare(style, target, cssName(declaration.slice(0, colon).trim().toLowerCase()), declaration.slice(colon + 1));
            }
        });
    }
    dom.setStyleMaker(function (element) {
        var target = new dom.Style(element);
        var style = new Proxy(target, {
            set: function (object, key, value, receiver) {
                if (!isDeclaration(key)) {
                    return Reflect.set(object, key, value, receiver);
                }
                declare(receiver, object, key, value);
                writeAttribute(object);
                return true;
            }
        });
        target._proxy = style;
        target._self = target;
        target._attributeSet = function (text) {
            if (target._writing) {
                return;
            }
            target._reading = true;
            try {
                readDeclarations(style, target, text);
            } finally {
                target._reading = false;
            }
        };
        return style;
    });
    styleProto.setProperty = function (name, value) {
        this[cssName(String(name).toLowerCase())] = value === null || value === undefined ? "" : String(value);
    };
    styleProto.getPropertyValue = function (name) {
        var value = this[cssName(name)];
        return value === undefined || value === null ? "" : String(value);
    };
    styleProto.removeProperty = function (name) {
        var previous = this.getPropertyValue(name);
        this[cssName(name)] = "";
        return previous;
    };
    styleProto.getPropertyPriority = function () { return ""; };
    // Called on the style (the proxy); the declarations live on its target.
    defineGetter(styleProto, "cssText", function () {
        var target = this._self;
        return target ? cssTextOf(target._proxy, target) : "";
    }, function (text) {
        var target = this._self;
        if (target) {
            readDeclarations(target._proxy, target, text);
            writeAttribute(target);
        }
    });
    defineGetter(styleProto, "length", function () { return ((this._self || this)._order || []).length; });
    styleProto.item = function (index) {
        var name = ((this._self || this)._order || [])[index];
        return name ? dashName(name) : "";
    };

    // What a page without style sheets computes: the element's own style over the defaults.
    var computedDefaults = {
        display: "block", position: "static", visibility: "visible", opacity: "1", overflow: "visible",
        boxSizing: "content-box", transform: "none", zIndex: "auto", cursor: "auto", touchAction: "auto",
        fontFamily: "sans-serif", fontSize: "16px", fontWeight: "400", fontStyle: "normal", lineHeight: "normal",
        color: "rgb(0, 0, 0)", backgroundColor: "rgba(0, 0, 0, 0)", direction: "ltr"
    };
    ["padding", "margin", "border"].forEach(function (box) {
        ["Top", "Right", "Bottom", "Left"].forEach(function (side) {
            computedDefaults[box + side + (box === "border" ? "Width" : "")] = "0px";
        });
    });

    function getComputedStyle(element) {
        var own = element && element.style ? element.style : {};
        var computed = {};
        Object.keys(computedDefaults).forEach(function (key) {
            var value = own[key];
            computed[key] = typeof value === "string" && value !== "" ? value : computedDefaults[key];
        });
        if (element && element.localName === "canvas" && !own.display) {
            computed.display = "inline";
        }
        var box = element && typeof element.getBoundingClientRect === "function" ? element.getBoundingClientRect() : null;
        computed.width = own.width || (box ? box.width + "px" : "auto");
        computed.height = own.height || (box ? box.height + "px" : "auto");
        computed.getPropertyValue = function (name) {
            var value = computed[cssName(name)];
            return typeof value === "string" ? value : "";
        };
        computed.getPropertyPriority = function () { return ""; };
        return computed;
    }

    // ---- class lists and data sets -----------------------------------------------------------

    function DOMTokenList(element) {
        this._element = element;
    }
    DOMTokenList.prototype._tokens = function () {
        var text = this._element.getAttribute("class");
        // An ordered set: a repeated class counts once.
        var tokens = text ? text.split(/[\t\n\f\r ]+/) : [];
        return tokens.filter(function (token, index) { return token !== "" && tokens.indexOf(token) === index; });
    };
    DOMTokenList.prototype._write = function (tokens) {
        var unique = tokens.filter(function (token, index) { return tokens.indexOf(token) === index; });
        this._element.setAttribute("class", unique.join(" "));
    };
    function checkedToken(token) {
        token = String(token);
        if (token === "") {
            throw new base.DOMException("The token provided must not be empty.", "SyntaxError");
        }
        if (/[\t\n\f\r ]/.test(token)) {
            throw new base.DOMException("The token provided ('" + token + "') contains HTML space characters.",
                                        "InvalidCharacterError");
        }
        return token;
    }
    DOMTokenList.prototype.add = function () {
        var tokens = this._tokens();
        Array.prototype.forEach.call(arguments, function (token) { tokens.push(checkedToken(token)); });
        this._write(tokens);
    };
    DOMTokenList.prototype.remove = function () {
        var removed = Array.prototype.map.call(arguments, checkedToken);
        this._write(this._tokens().filter(function (token) { return removed.indexOf(token) < 0; }));
    };
    DOMTokenList.prototype.contains = function (token) { return this._tokens().indexOf(String(token)) >= 0; };
    DOMTokenList.prototype.toggle = function (token, force) {
        var has = this.contains(checkedToken(token));
        var want = force === undefined ? !has : !!force;
        if (want !== has) {
            (want ? this.add : this.remove).call(this, token);
        }
        return want;
    };
    DOMTokenList.prototype.replace = function (oldToken, newToken) {
        var tokens = this._tokens(), at = tokens.indexOf(checkedToken(oldToken));
        if (at < 0) {
            return false;
        }
        tokens[at] = checkedToken(newToken);
        this._write(tokens);
        return true;
    };
    DOMTokenList.prototype.item = function (index) { return this._tokens()[index] || null; };
    DOMTokenList.prototype.forEach = function (callback, thisArg) {
        this._tokens().forEach(function (token, index) { callback.call(thisArg, token, index, this); }, this);
    };
    DOMTokenList.prototype.toString = function () { return this._element.getAttribute("class") || ""; };
    DOMTokenList.prototype[Symbol.iterator] = function () { return this._tokens()[Symbol.iterator](); };
    defineGetter(DOMTokenList.prototype, "length", function () { return this._tokens().length; });
    defineGetter(DOMTokenList.prototype, "value", function () { return this.toString(); },
                 function (value) { this._element.setAttribute("class", value); });

    var classLists = new WeakMap(), dataSets = new WeakMap();
    defineGetter(Element.prototype, "classList", function () {
        var list = classLists.get(this);
        if (!list) {
            list = new DOMTokenList(this);
            classLists.set(this, list);
        }
        return list;
    }, function (value) { this.setAttribute("class", value); });

    // element.dataset: data-* attributes by their camel-case names.
    defineGetter(Element.prototype, "dataset", function () {
        var element = this, set = dataSets.get(this);
        if (!set) {
            var attribute = function (key) { return "data-" + dashName(key); };
            set = new Proxy({}, {
                get: function (target, key) {
                    return typeof key === "string" && element.hasAttribute(attribute(key)) ?
                        element.getAttribute(attribute(key)) : undefined;
                },
                set: function (target, key, value) {
                    element.setAttribute(attribute(key), value);
                    return true;
                },
                has: function (target, key) { return element.hasAttribute(attribute(key)); },
                // The data-* attributes whose names turn into camel case (no capital after "data-").
                ownKeys: function () {
                    return element.getAttributeNames().filter(function (name) {
                        return /^data-[^A-Z]*$/.test(name);
                    }).map(function (name) {
                        return cssName(name.slice(5));
                    });
                },
                getOwnPropertyDescriptor: function (target, key) {
                    if (typeof key !== "string" || !element.hasAttribute(attribute(key))) {
                        return undefined;
                    }
                    return { value: element.getAttribute(attribute(key)), writable: true, enumerable: true,
                             configurable: true };
                },
                deleteProperty: function (target, key) {
                    element.removeAttribute(attribute(key));
                    return true;
                }
            });
            dataSets.set(this, set);
        }
        return set;
    });

    // Layout numbers: the element's box, without scrolling.
    [["offsetWidth", "width"], ["offsetHeight", "height"], ["offsetLeft", "left"], ["offsetTop", "top"],
     ["scrollWidth", "width"], ["scrollHeight", "height"]].forEach(function (row) {
        if (!(row[0] in Element.prototype)) {
            defineGetter(Element.prototype, row[0], function () {
                return Math.round(this.getBoundingClientRect()[row[1]] || 0);
            });
        }
    });
    ["scrollTop", "scrollLeft", "clientTop", "clientLeft"].forEach(function (name) {
        if (!(name in Element.prototype)) {
            defineGetter(Element.prototype, name, function () { return 0; }, function () {});
        }
    });
    defineGetter(Element.prototype, "offsetParent", function () { return this.isConnected ? documentObject.body : null; });

    // Pointer capture, full screen and pointer lock: the game view already is all of these.
    var captures = new WeakMap();
    var elementMethods = {
        setPointerCapture: function (id) { captures.set(this, id); },
        releasePointerCapture: function () { captures.delete(this); },
        hasPointerCapture: function (id) { return captures.get(this) === id; },
        requestFullscreen: function () { return Promise.resolve(); },
        webkitRequestFullscreen: function () {},
        requestPointerLock: function () { return Promise.resolve(); },
        getClientRects: function () { return [this.getBoundingClientRect()]; },
        scrollIntoView: function () {},
        matches: function (selector) { return simpleSelectorMatches(this, String(selector)); },
        closest: function (selector) {
            for (var node = this; node instanceof Element; node = node.parentNode) {
                if (simpleSelectorMatches(node, String(selector))) {
                    return node;
                }
            }
            return null;
        },
        attachShadow: undefined
    };
    Object.keys(elementMethods).forEach(function (name) {
        if (!(name in Element.prototype) && elementMethods[name]) {
            Element.prototype[name] = elementMethods[name];
        }
    });

    // "tag", "#id", ".class" and their joins ("div.box#main"), chained by descendant (" ") and
    // child (">") combinators, in comma lists.
    function simpleSelectorMatches(element, selector) {
        return selector.split(",").some(function (part) {
            var pieces = part.trim().replace(/\s*>\s*/g, " > ").split(/\s+/);
            return chainMatches(element, pieces, pieces.length - 1);
        });
    }
    // Whether `element` matches pieces[index] and its ancestors the pieces before it.
    function chainMatches(element, pieces, index) {
        if (!compoundMatches(element, pieces[index])) {
            return false;
        }
        if (index === 0) {
            return true;
        }
        var child = pieces[index - 1] === ">", next = child ? index - 2 : index - 1;
        if (next < 0 || pieces[next] === ">") {
            return false;
        }
        for (var up = element.parentNode; up instanceof Element; up = up.parentNode) {
            if (chainMatches(up, pieces, next)) {
                return true;
            }
            if (child) {
                return false;
            }
        }
        return false;
    }
    function compoundMatches(element, compound) {
        var pieces = /^([a-z0-9*\-]*)((?:[#.][\w\-]+)*)$/i.exec(compound);
        if (!pieces || compound === "") {
            return false;
        }
        if (pieces[1] && pieces[1] !== "*" && pieces[1].toLowerCase() !== element.localName) {
            return false;
        }
        return (pieces[2].match(/[#.][\w\-]+/g) || []).every(function (piece) {
            return piece.charAt(0) === "#" ? element.id === piece.slice(1) : element.classList.contains(piece.slice(1));
        });
    }

    // Node kinds as browsers number them.
    [["ELEMENT_NODE", 1], ["ATTRIBUTE_NODE", 2], ["TEXT_NODE", 3], ["CDATA_SECTION_NODE", 4],
     ["PROCESSING_INSTRUCTION_NODE", 7], ["COMMENT_NODE", 8], ["DOCUMENT_NODE", 9], ["DOCUMENT_TYPE_NODE", 10],
     ["DOCUMENT_FRAGMENT_NODE", 11]].forEach(function (row) {
        Node[row[0]] = Node.prototype[row[0]] = row[1];
    });

    // ---- the document ------------------------------------------------------------------------

    var title = null;
    defineGetter(documentObject, "title", function () {
        if (title === null) {
            var element = documentObject.getElementsByTagName("title")[0];
            return element ? String(element.textContent).replace(/\s+/g, " ").trim() : "";
        }
        return title;
    }, function (value) { title = String(value); });

    // Cookies live for the run, in the page's jar: "name=value" pairs set one at a time.
    var cookies = new Map();
    defineGetter(documentObject, "cookie", function () {
        var now = Date.now(), pairs = [];
        cookies.forEach(function (cookie, name) {
            if (cookie.expires !== null && cookie.expires <= now) {
                cookies.delete(name);
            } else {
                pairs.push(name ? name + "=" + cookie.value : cookie.value);
            }
        });
        return pairs.join("; ");
    }, function (text) {
        var parts = String(text).split(";");
        var pair = parts[0], equals = pair.indexOf("=");
        var name = equals >= 0 ? pair.slice(0, equals).trim() : "";
        var value = equals >= 0 ? pair.slice(equals + 1).trim() : pair.trim();
        var expires = null;
        parts.slice(1).forEach(function (attribute) {
            var match = /^\s*(max-age|expires)\s*=\s*(.*)$/i.exec(attribute);
            if (match && match[1].toLowerCase() === "max-age") {
                expires = Date.now() + Number(match[2]) * 1000;
            } else if (match && expires === null) {
                expires = Date.parse(match[2]);
            }
        });
        if (expires !== null && !(expires > Date.now())) {
            cookies.delete(name);
        } else {
            cookies.set(name, { value: value, expires: expires });
        }
    });

    // A page without a doctype (or with an old one) is in quirks mode, as in a browser.
    var parser = native.DomParser && typeof native.DomParser.compatMode === "function" ? native.DomParser : null;
    function compatMode() {
        return parser ? parser.compatMode() : "CSS1Compat";
    }
    defineGetter(documentObject, "compatMode", compatMode);

    var documentFields = {
        fonts: adapter.fonts.set,
        characterSet: "UTF-8",
        charset: "UTF-8",
        inputEncoding: "UTF-8",
        contentType: "text/html",
        referrer: "",
        designMode: "off",
        dir: "",
        fullscreenEnabled: false,
        fullscreenElement: null,
        webkitFullscreenElement: null,
        pointerLockElement: null,
        scrollingElement: null,
        nodeName: "#document",
        exitFullscreen: function () { return Promise.resolve(); },
        exitPointerLock: function () {},
        elementFromPoint: function () { return dom.mainCanvas() || documentObject.body; },
        createDocumentFragment: function () { return documentObject.createElement("div"); },
        createComment: function () { return documentObject.createTextNode(""); }
    };
    Object.keys(documentFields).forEach(function (name) {
        if (!(name in documentObject)) {
            documentObject[name] = documentFields[name];
        }
    });
    defineGetter(documentObject, "defaultView", function () { return global; });
    defineGetter(documentObject, "domain", function () { return base.location.hostname; });
    defineGetter(documentObject, "baseURI", function () { return base.location.href; });

    // ---- history -----------------------------------------------------------------------------

    // One page, whose entry the game may rename (same origin only) and give a state.
    var history = {
        length: 1,
        state: null,
        scrollRestoration: "auto",
        pushState: function (state, unused, url) { changeEntry(state, url); this.length++; },
        replaceState: function (state, unused, url) { changeEntry(state, url); },
        back: function () {},
        forward: function () {},
        go: function () {}
    };
    function changeEntry(state, url) {
        history.state = state === undefined ? null : structuredCloneOf(state);
        if (url !== undefined && url !== null && adapter.url) {
            var next = new adapter.url.URL(String(url), base.location.href || undefined);
            if (next.origin !== base.location.origin) {
                throw new base.DOMException("A history entry cannot be moved to another origin.", "SecurityError");
            }
            base.location.assignHref(next.href);
        }
    }
    function structuredCloneOf(value) {
        return typeof global.structuredClone === "function" ? global.structuredClone(value) : value;
    }

    // ---- navigator and screen ----------------------------------------------------------------

    var navigator = global.navigator;
    var navigatorFields = {
        // The runtime's task workers: what a game may use for workers of its own.
        hardwareConcurrency: 4,
        vendor: "",
        product: "Gecko",
        pdfViewer: false,
        webdriver: false,
        doNotTrack: null,
        getGamepads: function () { return []; },
        sendBeacon: function () { return false; },
        javaEnabled: function () { return false; }
    };
    Object.keys(navigatorFields).forEach(function (name) {
        if (!(name in navigator)) {
            navigator[name] = navigatorFields[name];
        }
    });
    navigator.cookieEnabled = true;

    var screen = global.screen;
    var orientation = new EventTarget();
    defineGetter(orientation, "type", function () {
        var view = viewport();
        return view.height >= view.width ? "portrait-primary" : "landscape-primary";
    });
    defineGetter(orientation, "angle", function () { return 0; });
    orientation.onchange = null;
    orientation.lock = function () { return Promise.resolve(); };
    orientation.unlock = function () {};
    base.mixinEventTarget(orientation);
    screen.orientation = orientation;
    screen.colorDepth = screen.pixelDepth = 24;

    // ---- idle callbacks ----------------------------------------------------------------------

    // A deadline of 50 ms from the callback's start: the frame step leaves the main thread idle
    // between frames, so an idle callback runs on the next task.
    function IdleDeadline() { throw new TypeError("Illegal constructor"); }
    IdleDeadline.prototype.timeRemaining = function () {
        return Math.max(0, 50 - (native.performanceNow() - this._start));
    };
    var idle = new Map(), lastIdle = 0;
    function requestIdleCallback(callback, options) {
        if (typeof callback !== "function") {
            throw new TypeError("Failed to execute 'requestIdleCallback' on 'Window': parameter 1 is not of type " +
                "'IdleRequestCallback'.");
        }
        var id = ++lastIdle;
        var timeout = options && options.timeout > 0 ? options.timeout : 1;
        idle.set(id, base.setTimeout(function () {
            idle.delete(id);
            var deadline = Object.create(IdleDeadline.prototype);
            Object.defineProperty(deadline, "_start", { value: native.performanceNow() });
            Object.defineProperty(deadline, "didTimeout", { value: false, enumerable: true });
            callback(deadline);
        }, Math.min(timeout, 1)));
        return id;
    }
    function cancelIdleCallback(id) {
        if (idle.has(id)) {
            base.clearTimer(idle.get(id));
            idle.delete(id);
        }
    }

    // ---- DOM constructors for instanceof -----------------------------------------------------

    // Classes games test elements against: the adapter's elements carry their tag, so each class
    // answers instanceof by the tag.
    function tagClass(name, tags) {
        var Class = function () { throw new TypeError("Illegal constructor"); };
        Object.defineProperty(Class, "name", { value: name });
        Class.prototype = Object.create(Element.prototype);
        Object.defineProperty(Class, Symbol.hasInstance, {
            value: function (value) { return value instanceof Element && tags.indexOf(value.localName) >= 0; }
        });
        return Class;
    }
    function identityClass(name, object) {
        var Class = function () { throw new TypeError("Illegal constructor"); };
        Object.defineProperty(Class, "name", { value: name });
        Object.defineProperty(Class, Symbol.hasInstance, {
            value: function (value) { return value === object; }, configurable: true
        });
        return Class;
    }
    var tagClasses = {
        HTMLDivElement: ["div"], HTMLSpanElement: ["span"], HTMLBodyElement: ["body"], HTMLHeadElement: ["head"],
        HTMLHtmlElement: ["html"], HTMLParagraphElement: ["p"], HTMLAnchorElement: ["a"], HTMLButtonElement: ["button"],
        HTMLStyleElement: ["style"], HTMLLinkElement: ["link"], HTMLMetaElement: ["meta"], HTMLTitleElement: ["title"],
        HTMLIFrameElement: ["iframe"], HTMLUnknownElement: []
    };
    var windowClasses = {};
    Object.keys(tagClasses).forEach(function (name) {
        windowClasses[name] = tagClass(name, tagClasses[name]);
    });
    windowClasses.Document = identityClass("Document", documentObject);
    windowClasses.HTMLDocument = identityClass("HTMLDocument", documentObject);
    windowClasses.Window = identityClass("Window", global);
    windowClasses.CharacterData = dom.TextNode;
    windowClasses.MediaQueryList = MediaQueryList;
    windowClasses.DOMTokenList = DOMTokenList;
    windowClasses.FontFaceSet = adapter.fonts.FontFaceSet;
    windowClasses.FontFace = adapter.fonts.FontFace;
    windowClasses.FontFaceSetLoadEvent = adapter.fonts.FontFaceSetLoadEvent;
    windowClasses.CSSStyleDeclaration = styleProto.constructor;
    if (!("HTMLInputElement" in global) && adapter.elementMakers.input) {
        windowClasses.HTMLInputElement = tagClass("HTMLInputElement", ["input"]);
        windowClasses.HTMLTextAreaElement = tagClass("HTMLTextAreaElement", ["textarea"]);
    }

    var globals = {
        matchMedia: matchMedia,
        getComputedStyle: getComputedStyle,
        history: history,
        requestIdleCallback: requestIdleCallback,
        cancelIdleCallback: cancelIdleCallback,
        IdleDeadline: IdleDeadline,
        scrollTo: function () {},
        scrollBy: function () {},
        scroll: function () {},
        focus: function () {},
        blur: function () {},
        open: function () { return null; },
        close: function () {},
        print: function () {},
        confirm: function () { return false; },
        prompt: function () { return null; },
        name: "",
        closed: false,
        length: 0,
        opener: null,
        frameElement: null,
        isSecureContext: true,
        screenX: 0, screenY: 0, screenLeft: 0, screenTop: 0,
        scrollX: 0, scrollY: 0, pageXOffset: 0, pageYOffset: 0,
        onkeydown: null, onkeyup: null, onkeypress: null, onpointerdown: null, onpointermove: null,
        onpointerup: null, onpointercancel: null, onmousedown: null, onmousemove: null, onmouseup: null,
        onwheel: null, onfocus: null, onblur: null, onmessage: null, onpagehide: null, onpageshow: null,
        onbeforeunload: null, onunload: null, onvisibilitychange: null, onorientationchange: null
    };
    Object.keys(windowClasses).forEach(function (name) { globals[name] = windowClasses[name]; });
    Object.keys(globals).forEach(function (name) {
        if (!(name in global)) {
            global[name] = globals[name];
        }
    });
    // Replaceable, as in a browser: a game's own `var frames` or `origin = ...` takes the name over.
    function replaceable(name, get) {
        defineGetter(global, name, get, function (value) {
            Object.defineProperty(global, name, { value: value, writable: true, configurable: true, enumerable: true });
        });
    }
    replaceable("frames", function () { return global; });
    replaceable("origin", function () { return base.location.origin; });
    replaceable("outerWidth", function () { return global.innerWidth; });
    replaceable("outerHeight", function () { return global.innerHeight; });
    adapter.windowClasses = { tagClass: tagClass, identityClass: identityClass, replaceable: replaceable };
})(typeof tavix_native === "object" ? tavix_native : null);
