// The browser a web game expects, built over tavix_native. This first part holds what the rest
// builds on: errors, events, timers, animation frames, Base64 and the page's location.
(function (native) {
    "use strict";

    if (!native) {
        return;
    }

    // Function bodies are sloppy code, so this finds the global object even from strict code.
    var global = native.global || Function("return this")();
    var slice = Array.prototype.slice;
    var reactionWatch = native._reactionWatch;
    var outside = native._outside;

    // The adapter's other files, joined after this one, hook in here. It is reachable only as a
    // non-enumerable property of tavix_native, so games do not come across it.
    var adapter = {
        // (context, canvas element, kind) once per getContext that gave a context.
        contextMade: [],
        // () after each frame's animation callbacks.
        frameEnd: [],
        // (canvas element) before a canvas is resized or read back.
        canvasUse: [],
        // Tag name -> function (native node or null) making the element, for tags a later part
        // builds (audio, video).
        elementMakers: {},
        // (canvas element) after the game set its width or height.
        canvasResized: [],
        // Context kind -> function (native context, canvas element) giving the object the game
        // gets for it, when that is not the native context itself.
        contextFaces: {},
        notify: function (name) {
            var list = adapter[name], args = slice.call(arguments, 1);
            for (var i = 0; i < list.length; ++i) {
                list[i].apply(null, args);
            }
        }
    };
    Object.defineProperty(native, "_adapter", { value: adapter });

    // ---- errors ------------------------------------------------------------------------------

    // The engine's uncaught-exception path reports it at once (the window's error event among
    // it), while the caller (a frame callback, an event listener) carries on as a browser would.
    function reportError(error) {
        outside.call(native._reportError, native, error);
    }

    var DOMException = global.DOMException;
    if (typeof DOMException !== "function") {
        DOMException = function DOMException(message, name) {
            this.message = message === undefined ? "" : String(message);
            this.name = name === undefined ? "Error" : String(name);
        };
        DOMException.prototype = Object.create(Error.prototype);
        DOMException.prototype.constructor = DOMException;
        // The legacy numbers pages still test (e.code === 22 for a full storage); 0 for newer names.
        var legacyCodes = {
            IndexSizeError: 1, HierarchyRequestError: 3, WrongDocumentError: 4, InvalidCharacterError: 5,
            NoModificationAllowedError: 7, NotFoundError: 8, NotSupportedError: 9, InvalidStateError: 11,
            SyntaxError: 12, InvalidModificationError: 13, NamespaceError: 14, InvalidAccessError: 15,
            TypeMismatchError: 17, SecurityError: 18, NetworkError: 19, AbortError: 20, URLMismatchError: 21,
            QuotaExceededError: 22, TimeoutError: 23, InvalidNodeTypeError: 24, DataCloneError: 25
        };
        Object.defineProperty(DOMException.prototype, "code", {
            get: function () {
                return Object.prototype.hasOwnProperty.call(legacyCodes, this.name) ? legacyCodes[this.name] : 0;
            },
            configurable: true
        });
    }

    // ---- events ------------------------------------------------------------------------------

    function Event(type, init) {
        if (arguments.length === 0) {
            throw new TypeError("Failed to construct 'Event': 1 argument required, but only 0 present.");
        }
        init = init || {};
        this.type = String(type);
        this.bubbles = !!init.bubbles;
        this.cancelable = !!init.cancelable;
        this.composed = !!init.composed;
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
        // A passive listener promised not to cancel: its call is ignored, as in browsers.
        if (this.cancelable && !this._inPassive) {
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
    // The lists a game gives are copied into lists with item(), as a browser's touch lists have.
    TouchEvent = (function (Base) {
        var Wrapped = function (type, init) {
            Base.call(this, type, init);
            ["touches", "targetTouches", "changedTouches"].forEach(function (name) {
                var list = Array.prototype.slice.call(this[name] || []);
                list.item = function (index) { return list[index] || null; };
                this[name] = list;
            }, this);
        };
        Wrapped.prototype = Base.prototype;
        Base.prototype.constructor = Wrapped;
        Object.defineProperty(Wrapped, "name", { value: "TouchEvent" });
        return Wrapped;
    })(TouchEvent);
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
        var passive = !!(options && typeof options === "object" && options.passive);
        // A listener given an abort signal is not added once the signal has aborted, and goes when it does.
        var signal = options && typeof options === "object" ? options.signal : undefined;
        if (signal && signal.aborted) {
            return;
        }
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
        // An "on..." handler runs in the place it was set among the listeners: one already set
        // runs before the listeners added after it (a handler set later runs after them all).
        if (!list.handlerPlaced && typeof this["on" + type] === "function") {
            list.handlerPlaced = true;
            list.push({ handler: true, capture: false, once: false });
        }
        list.push({ listener: listener, capture: capture, once: once, passive: passive });
        if (signal && typeof signal.addEventListener === "function") {
            var target = this;
            signal.addEventListener("abort", function () { target.removeEventListener(type, listener, capture); });
        }
    };
    EventTarget.prototype.removeEventListener = function (type, listener, options) {
        if (!listener) {
            return;
        }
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
        if (!(event instanceof Event)) {
            throw new TypeError("Failed to execute 'dispatchEvent' on 'EventTarget': parameter 1 is not of type 'Event'.");
        }
        if (event._dispatching) {
            throw new DOMException("Failed to execute 'dispatchEvent' on 'EventTarget': The event is already being " +
                                   "dispatched.", "InvalidStateError");
        }
        var dispatch = new Dispatch(this, event);
        if (outside.active) {
            outside.run(function () { return dispatch.step(); });
            return !event.defaultPrevented;
        }
        try {
            while (dispatch.step()) {}
        } finally {
            dispatch.end();
        }
        return !event.defaultPrevented;
    };

    // Elements bubble to the document and the document to the window. Both come from the
    // adapter's document part, which is in place before anything is dispatched.
    function eventParent(target) {
        if (target === global) {
            return null;
        }
        var dom = adapter.dom;
        if (target === dom.document) {
            return global;
        }
        return target.parentNode || (target instanceof dom.Element ? dom.document : null);
    }

    // One dispatch, a listener at a time, so that a delivery from outside can stop between two.
    // Its stages: capturing from the window down to the target's parent, the target's capturing
    // then its other listeners (capturing first at the target, as in browsers), then bubbling up.
    // Each stage calls the listeners it had when it began; the "on..." handler goes with the
    // bubbling ones.
    function Dispatch(target, event) {
        event._dispatching = true;
        event.target = event._shownTarget || target;
        var path = [];
        for (var node = target; node; node = eventParent(node)) {
            path.push(node);
        }
        event._path = path;
        this.event = event;
        this.path = path;
        this.stage = 0;
        this.list = null;
        this.index = 0;
        this.target = null;
        this.capture = false;
        this.handlerRan = false;
    }
    // Calls the next listener and answers true; false once none is left, the dispatch then over.
    Dispatch.prototype.step = function () {
        var event = this.event, path = this.path, last = path.length - 1;
        for (;;) {
            if (!this.list) {
                var stage = this.stage;
                if (event._stop || stage >= last + 2 + (event.bubbles ? last : 0)) {
                    this.end();
                    return false;
                }
                var target = stage < last ? path[last - stage] : stage <= last + 1 ? path[0] : path[stage - last - 1];
                event.eventPhase = stage < last ? Event.CAPTURING_PHASE :
                    stage <= last + 1 ? Event.AT_TARGET : Event.BUBBLING_PHASE;
                event.currentTarget = target;
                var table = listenersOf.get(target);
                this.list = table && table[event.type] ? table[event.type].slice() : [];
                this.index = 0;
                this.target = target;
                this.capture = stage <= last;
                this.handlerRan = false;
            }
            var list = this.list;
            while (this.index < list.length && !event._stopNow) {
                var entry = list[this.index++];
                if (entry.removed || entry.capture !== this.capture) {
                    continue;
                }
                if (entry.handler) {
                    this.handlerRan = true;
                    callHandler(this.target, event);
                    return true;
                }
                if (entry.once) {
                    this.target.removeEventListener(event.type, entry.listener, entry.capture);
                }
                event._inPassive = entry.passive;
                callListener(this.target, entry.listener, event);
                event._inPassive = false;
                return true;
            }
            this.list = null;
            ++this.stage;
            if (!this.capture && !this.handlerRan && !event._stopNow && callHandler(this.target, event)) {
                return true;
            }
        }
    };
    Dispatch.prototype.end = function () {
        var event = this.event;
        event._dispatching = false;
        event._path = null;
        event.eventPhase = Event.NONE;
        event.currentTarget = null;
    };

    // A handler that returns false cancels the event (the window's onerror cancels with true).
    // Whether there was a handler to call.
    function callHandler(target, event) {
        var handler = target["on" + event.type];
        if (typeof handler !== "function") {
            handler = attributeHandler(target, event.type);
            if (!handler) {
                return false;
            }
        }
        var result = callListener(target, handler, event);
        if (event.type === "error" && target === global ? result === true : result === false) {
            event.preventDefault();
        }
        return true;
    }

    // Handlers written as attributes of the page ("onload" on a script or image, the body's for
    // the window's events), made into functions of `event` when first needed; the text is kept
    // with the function, so a changed attribute makes a new one.
    var attributeHandlers = new WeakMap();
    var bodyForwarded = /^(load|resize|focus|blur|online|offline|popstate|hashchange|pageshow|pagehide|message|storage)$/;
    function attributeHandler(target, type) {
        var owner = target;
        if (target === global) {
            var document = adapter.dom && adapter.dom.document;
            owner = bodyForwarded.test(type) && document ? document.body : null;
        }
        if (!owner || typeof owner.getAttribute !== "function" || !(adapter.dom && owner instanceof adapter.dom.Element)) {
            return null;
        }
        var text = owner.getAttribute("on" + type);
        if (text === null) {
            return null;
        }
        var made = attributeHandlers.get(owner) || {};
        attributeHandlers.set(owner, made);
        if (!made[type] || made[type].text !== text) {
            var compiled;
            try {
                compiled = Function("event", text);
            } catch (error) {
                reportError(error);
                compiled = null;
            }
            made[type] = { text: text, handler: compiled };
        }
        return made[type].handler;
    }

    function callListener(target, listener, event) {
        try {
            var result;
            if (typeof listener === "function") {
                result = outside.call(listener, target, event);
            } else if (typeof listener.handleEvent === "function") {
                result = outside.call(listener.handleEvent, listener, event);
            }
            reactionWatch.noteResult(result);
            return result;
        } catch (error) {
            // Marked for whoever dispatched it: IndexedDB aborts the transaction of such a request.
            event._listenerThrew = true;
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

    var frames = native._makeFrames(reportError, outside.checkpoint);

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

    // Relative URLs resolve against the page; the network layer does the same for its requests. A
    // game started from a local folder has a file: page; one without any page resolves nothing.
    function resolveUrl(url) {
        url = String(url);
        if (/^[a-z][a-z0-9+.\-]*:/i.test(url) || (!location.host && location.protocol !== "file:")) {
            return url;
        }
        var origin = location.protocol + "//" + location.host;
        if (url.indexOf("//") === 0) {
            return location.protocol + url;
        }
        if (url.charAt(0) === "/") {
            return origin + url;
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
        return origin + out.join("/") + (tail ? tail[0] : "");
    }

    // Where a source whose resolved URL is no http(s) one is read from: the file of a file: URL
    // (null when it names none), else the source as given, a name in the game's packages or the
    // runtime's resources.
    function localPath(resolved, source) {
        if (!/^file:/i.test(resolved)) {
            return source;
        }
        var parts = /^file:\/\/(?:localhost)?(\/[^?#]*)/i.exec(resolved);
        var path = null;
        try {
            path = parts ? decodeURIComponent(parts[1]) : null;
        } catch (error) {
            path = null;
        }
        return path && path.indexOf("\0") < 0 ? path : null;
    }

    // A number as a browser takes it for an integer argument it clamps: NaN as 0, clamped to
    // least..most, halves rounded to even (2.5 to 2, 2.7 to 3).
    function clampInteger(value, least, most) {
        var n = Number(value);
        if (isNaN(n)) {
            return 0;
        }
        n = Math.min(Math.max(n, least), most);
        var rounded = Math.round(n);
        return Math.abs(n % 1) === 0.5 && rounded % 2 !== 0 ? rounded - 1 : rounded;
    }

    var location = new Location("");
    // What the adapter's later parts build on.
    adapter.base = {
        reportError: reportError,
        DOMException: DOMException,
        Event: Event,
        CustomEvent: CustomEvent,
        ErrorEvent: ErrorEvent,
        TouchEvent: TouchEvent,
        MouseEvent: MouseEvent,
        EventTarget: EventTarget,
        mixinEventTarget: mixinEventTarget,
        setTimeout: setTimeout,
        setInterval: setInterval,
        clearTimer: clearTimer,
        frames: frames,
        atob: atob,
        btoa: btoa,
        location: location,
        resolveUrl: resolveUrl,
        localPath: localPath,
        clampInteger: clampInteger
    };
})(typeof tavix_native === "object" ? tavix_native : null);
