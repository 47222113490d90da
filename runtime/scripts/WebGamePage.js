// The web-game adapter's input and page life: touches, host messages, XMLHttpRequest, the hooks
// the runtime calls each frame, and last the window's globals.
(function (native) {
    "use strict";

    var adapter = native && native._adapter;
    if (!adapter) {
        return;
    }
    var global = native.global || Function("return this")();
    var base = adapter.base, dom = adapter.dom;
    var DOMException = base.DOMException, Event = base.Event, CustomEvent = base.CustomEvent;
    var ErrorEvent = base.ErrorEvent, TouchEvent = base.TouchEvent, MouseEvent = base.MouseEvent;
    var EventTarget = base.EventTarget, mixinEventTarget = base.mixinEventTarget, frames = base.frames;
    var location = base.location, resolveUrl = base.resolveUrl;
    var documentObject = dom.document;
    var outside = native._outside;

    // ---- touches -----------------------------------------------------------------------------

    var touchTypes = ["touchstart", "touchend", "touchmove", "touchcancel"];
    var kTouchTap = 4;

    // Games build their own touches from a dictionary, as browsers take them; `identifier` and
    // `target` are required there.
    function Touch(init) {
        if (arguments.length === 0) {
            throw new TypeError("Failed to construct 'Touch': 1 argument required, but only 0 present.");
        }
        if (init === null || typeof init !== "object") {
            throw new TypeError("Failed to construct 'Touch': The provided value is not of type 'TouchInit'.");
        }
        ["identifier", "target"].forEach(function (name) {
            if (init[name] === undefined) {
                throw new TypeError("Failed to construct 'Touch': Failed to read the '" + name +
                                    "' property from 'TouchInit': Required member is undefined.");
            }
        });
        if (!(init.target instanceof EventTarget) && typeof init.target.dispatchEvent !== "function") {
            throw new TypeError("Failed to construct 'Touch': Failed to read the 'target' property from " +
                                "'TouchInit': Failed to convert value to 'EventTarget'.");
        }
        this.identifier = Math.trunc(Number(init.identifier)) || 0;
        this.target = init.target;
        var self = this;
        ["clientX", "clientY", "screenX", "screenY", "pageX", "pageY", "radiusX", "radiusY", "rotationAngle",
         "force"].forEach(function (name) {
            self[name] = init[name] === undefined ? 0 : Number(init[name]);
        });
    }

    // A finger of the screen: every coordinate is the view's.
    function screenTouch(identifier, target, x, y) {
        return new Touch({ identifier: identifier, target: target, clientX: x, clientY: y, pageX: x, pageY: y,
                           screenX: x, screenY: y, radiusX: 1, radiusY: 1, force: 1 });
    }

    function touchList(touches) {
        touches.item = function (index) { return touches[index] || null; };
        return touches;
    }

    var touches = {
        // Fingers down, in the order they went down.
        active: new Map(),
        target: function () { return dom.mainCanvas() || documentObject; },
        dispatch: function (type, ids, xs, ys) {
            var count = Math.min(ids.length, xs.length, ys.length);
            if (type === kTouchTap) {
                for (var t = 0; t < count; ++t) {
                    callEach(adapter.touchEvents.tap, [xs[t], ys[t]]);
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
                var touch = screenTouch(ids[i], previous ? previous.target : touches.target(), xs[i], ys[i]);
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
            callEach(adapter.touchEvents.before, [name, changed]);
            target.dispatchEvent(event);
            // After the touch's listeners, however many calls they take.
            outside.then(function () {
                callEach(adapter.touchEvents.after, [name, changed, event.defaultPrevented]);
            });
        }
    };

    // Later parts add the pointer and mouse events a browser sends around touches.
    adapter.touchEvents = { before: [], after: [], tap: [] };
    function callEach(list, args) {
        for (var i = 0; i < list.length; ++i) {
            list[i].apply(null, args);
        }
    }

    // ---- host messages -----------------------------------------------------------------------

    function parseJson(text) {
        try {
            return JSON.parse(text);
        } catch (error) {
            return text;
        }
    }

    // The adapter's own readers of the host's global events (sensors, the mini-game API), called
    // with the event's data before the page's listeners: what they dispatch comes from outside.
    adapter.globalEvents = [];

    // The host sends {"functionName", "value"}; global events carry their own JSON as the value.
    var invokeCallback = outside.entry(function (json) {
        var message = typeof json === "string" ? parseJson(json) : json;
        if (!message || typeof message !== "object") {
            return;
        }
        var name = String(message.functionName);
        var value = message.value;
        if (name === "RTGlobalEvent" || name === "RTObjMsg") {
            var data = typeof value === "string" ? parseJson(value) : value;
            if (name === "RTGlobalEvent") {
                adapter.globalEvents.forEach(function (read) {
                    try {
                        read(data);
                    } catch (error) {
                        base.reportError(error);
                    }
                });
            }
            global.dispatchEvent(new CustomEvent(name, { detail: data }));
            return;
        }
        var handler = global[name];
        if (typeof handler === "function") {
            outside.call(handler, global, value);
        }
    });

    // ---- XMLHttpRequest ----------------------------------------------------------------------

    var kUnsent = 0, kOpened = 1, kHeadersReceived = 2, kLoading = 3, kDone = 4;

    var statusTexts = { 200: "OK", 201: "Created", 204: "No Content", 206: "Partial Content",
        301: "Moved Permanently", 302: "Found", 304: "Not Modified", 400: "Bad Request", 401: "Unauthorized",
        403: "Forbidden", 404: "Not Found", 500: "Internal Server Error", 502: "Bad Gateway",
        503: "Service Unavailable" };

    var responseTypes = ["", "arraybuffer", "blob", "document", "json", "text"];

    function XMLHttpRequest() {
        this.readyState = kUnsent;
        this.status = 0;
        this.statusText = "";
        this.responseURL = "";
        this.timeout = 0;
        this.withCredentials = false;
        this.upload = new EventTarget();
        this._responseType = "";
        this._text = "";
        this._response = null;
        this._requestHeaders = {};
        this._responseHeaders = null;
        this._task = -1;
        this._sent = false;
        // Bumped by each open(), send() and abort(): callbacks of an earlier request are dropped.
        this._generation = 0;
    }
    XMLHttpRequest.prototype = Object.create(EventTarget.prototype);
    XMLHttpRequest.prototype.constructor = XMLHttpRequest;
    [["UNSENT", kUnsent], ["OPENED", kOpened], ["HEADERS_RECEIVED", kHeadersReceived], ["LOADING", kLoading],
     ["DONE", kDone]].forEach(function (row) {
        XMLHttpRequest[row[0]] = XMLHttpRequest.prototype[row[0]] = row[1];
    });
    function isTextType(request) {
        return request._responseType === "" || request._responseType === "text";
    }
    Object.defineProperties(XMLHttpRequest.prototype, {
        // Values browsers do not know are ignored; once the body arrives the type is fixed.
        responseType: {
            get: function () { return this._responseType; },
            set: function (value) {
                if (this.readyState === kLoading || this.readyState === kDone) {
                    throw new DOMException("Failed to set the 'responseType' property on 'XMLHttpRequest': The " +
                                           "response type cannot be set if the object's state is LOADING or DONE.",
                                           "InvalidStateError");
                }
                value = String(value);
                if (responseTypes.indexOf(value) >= 0) {
                    this._responseType = value;
                }
            },
            configurable: true
        },
        responseText: {
            get: function () {
                if (!isTextType(this)) {
                    throw new DOMException("Failed to read the 'responseText' property from 'XMLHttpRequest': The " +
                                           "value is only accessible if the object's 'responseType' is '' or 'text' " +
                                           "(was '" + this._responseType + "').", "InvalidStateError");
                }
                return this._text;
            },
            configurable: true
        },
        response: {
            get: function () {
                if (isTextType(this)) {
                    return this._text;
                }
                return this.readyState === kDone ? this._response : null;
            },
            configurable: true
        }
    });

    XMLHttpRequest.prototype._setState = function (state) {
        this.readyState = state;
        // As in browsers, a synchronous request reports only the opened and done states.
        if (!this._async && this._sent && state !== kDone) {
            return;
        }
        this.dispatchEvent(new Event("readystatechange"));
    };
    // `total` is what the response's Content-Length announced (0 when it did not).
    XMLHttpRequest.prototype._fire = function (type, loaded, total) {
        var ProgressEvent = adapter.data && adapter.data.ProgressEvent;
        var init = { lengthComputable: total > 0, loaded: loaded || 0, total: total > 0 ? total : 0 };
        var event = ProgressEvent ? new ProgressEvent(type, init) : new Event(type);
        if (!ProgressEvent) {
            event.lengthComputable = init.lengthComputable;
            event.loaded = init.loaded;
            event.total = init.total;
        }
        this.dispatchEvent(event);
    };
    XMLHttpRequest.prototype._announcedLength = function () {
        // A compressed body's length says nothing about the bytes the page gets.
        var coding = this.getResponseHeader("content-encoding");
        if (coding && !/^\s*identity\s*$/i.test(coding)) {
            return 0;
        }
        var length = Number(this.getResponseHeader("content-length"));
        return length > 0 && isFinite(length) ? length : 0;
    };
    // Bytes arrived so far, during an asynchronous download.
    XMLHttpRequest.prototype._progress = function (loaded, total) {
        if (this.readyState !== kHeadersReceived && this.readyState !== kLoading) {
            return;
        }
        // As in browsers, each piece of the body is announced with the loading state again.
        var generation = this._generation;
        this._setState(kLoading);
        if (generation !== this._generation) {
            return;
        }
        this._loaded = Math.max(this._loaded || 0, loaded);
        this._fire("progress", this._loaded, total);
    };
    XMLHttpRequest.prototype.open = function (method, url, async) {
        this._stopTask();
        this._method = String(method).toUpperCase();
        this._url = resolveUrl(url);
        this._async = async !== false;
        this._requestHeaders = {};
        this._responseHeaders = null;
        this._sent = false;
        this._clearResponse();
        // Opening an open request again changes nothing a listener would see.
        if (this.readyState === kOpened) {
            return;
        }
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

    function requestBody(request, body) {
        var method = request._method;
        if (method === "GET" || method === "HEAD" || body === undefined || body === null) {
            return null;
        }
        if (body instanceof ArrayBuffer || ArrayBuffer.isView(body)) {
            return body;
        }
        // Blobs, forms and search parameters as bytes, with their type unless the game set one.
        var extracted = adapter.fetchBody ? adapter.fetchBody(body) : null;
        if (extracted) {
            var typed = Object.keys(request._requestHeaders).some(function (name) {
                return name.toLowerCase() === "content-type";
            });
            if (extracted.type && !typed) {
                request._requestHeaders["Content-Type"] = extracted.type;
            }
            return extracted.bytes;
        }
        var text = typeof body === "object" ? JSON.stringify(body) : String(body);
        // A string body is text unless the game says what it is, as in browsers.
        var typed = Object.keys(request._requestHeaders).some(function (name) {
            return name.toLowerCase() === "content-type";
        });
        if (!typed) {
            request._requestHeaders["Content-Type"] = "text/plain;charset=UTF-8";
        }
        return text;
    }

    XMLHttpRequest.prototype.send = function (body) {
        if (this.readyState !== kOpened || this._sent) {
            throw new DOMException("send: the request is not open", "InvalidStateError");
        }
        this._sent = true;
        var request = this, generation = ++this._generation;
        var binary = request.responseType === "arraybuffer" || request.responseType === "blob";
        // What the native side reports for a request the game has aborted or opened again is dropped.
        function current(run) {
            return outside.entry(function (a, b) {
                if (request._generation === generation) {
                    run(a, b);
                }
            });
        }
        var callbacks = {
            onHeader: current(function (headers, status) { request._receiveHeaders(headers, status); }),
            onSuccess: current(function (url, data) { request._receiveBody(url, data); }),
            onProgress: current(function (loaded, total) { request._progress(loaded, total); }),
            onError: current(function () { request._fail("error"); }),
            onTimeout: current(function () { request._fail("timeout"); }),
            onAbort: current(function () { request._fail("abort"); })
        };
        var sent = requestBody(this, body);
        var local = adapter.localBody ? adapter.localBody(this._url, this._method) : undefined;
        if (local !== undefined) {
            this._answerLocally(local, binary, generation);
            return;
        }
        var args = [this._url, this._method, JSON.stringify(this._requestHeaders), sent,
            binary, callbacks, Math.max(0, Number(this.timeout) || 0)];
        if (!this._async) {
            // A synchronous GET lands in the download cache and reports the file's path, not the
            // body; read the file back before reporting.
            var fromCache = this._method === "GET";
            // As in browsers, a synchronous request that fails throws from send() and fires no
            // events; a failure reported after send() returned (none should be) still ends it.
            var failed = "", returned = false;
            var fail = function (type) {
                if (returned) {
                    request._fail(type);
                } else {
                    failed = type;
                }
            };
            callbacks.onError = function () { fail("error"); };
            callbacks.onTimeout = function () { fail("timeout"); };
            callbacks.onAbort = function () { fail("abort"); };
            callbacks.onSuccess = function (url, data) {
                if (!fromCache) {
                    request._receiveBody(url, data);
                    return;
                }
                native.readResource(url, {
                    onSuccess: function (body) { request._receiveBody(url, body); },
                    onError: function () { fail("error"); }
                }, binary ? 1 : 0, false);
            };
            native.loadResourceSync.apply(native, args);
            returned = true;
            if (failed) {
                this._clearResponse();
                this.readyState = kDone;
                this._sent = false;
                if (failed === "timeout") {
                    throw new DOMException("Failed to execute 'send' on 'XMLHttpRequest': The request timed out.",
                                           "TimeoutError");
                }
                throw new DOMException("Failed to execute 'send' on 'XMLHttpRequest': Failed to load '" +
                                       this._url + "'.", "NetworkError");
            }
            return;
        }
        this._loaded = 0;
        this._fire("loadstart", 0, 0);
        // A loadstart listener that aborted (or opened and sent again) wants no transfer of this send.
        if (this._generation !== generation) {
            return;
        }
        this._task = native.httpRequest.apply(native, args);
    };
    // Ends a running request without events.
    XMLHttpRequest.prototype._stopTask = function () {
        ++this._generation;
        if (this._task >= 0) {
            native.abortNetworkTask(this._task);
            this._task = -1;
        }
    };
    XMLHttpRequest.prototype._clearResponse = function () {
        this.status = 0;
        this.statusText = "";
        this._text = "";
        this._response = null;
    };
    // As in browsers, abort() ends the request at once: the done state, "abort" and "loadend" are
    // dispatched before it returns, and the request is then unsent.
    XMLHttpRequest.prototype.abort = function () {
        this._stopTask();
        var state = this.readyState;
        if ((state === kOpened && this._sent) || state === kHeadersReceived || state === kLoading) {
            this._fail("abort");
        }
        if (this.readyState === kDone) {
            this.readyState = kUnsent;
            this._clearResponse();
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
    // A data: or blob: URL, answered here as a download of its bytes would be; `local` is null when
    // the URL names nothing.
    XMLHttpRequest.prototype._answerLocally = function (local, binary, generation) {
        var request = this;
        function deliver() {
            if (request._generation !== generation) {
                return;
            }
            if (!local) {
                request._fail("error");
                return;
            }
            request._receiveHeaders(JSON.stringify({ "Content-Type": local.type, "Content-Length": String(local.bytes.length) }),
                                    200);
            var bytes = local.bytes;
            var body = binary ? bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength) :
                adapter.data.utf8Decode(bytes);
            request._receiveBody(request._url, body);
        }
        if (!this._async) {
            deliver();
            if (!local) {
                throw new DOMException("Failed to execute 'send' on 'XMLHttpRequest': Failed to load '" + this._url +
                                       "'.", "NetworkError");
            }
            return;
        }
        this._loaded = 0;
        this._fire("loadstart", 0, 0);
        setTimeout(deliver, 0);
    };
    XMLHttpRequest.prototype._receiveBody = function (url, data) {
        // A listener may abort or open the request again; what this body would still report is
        // then dropped.
        var generation = this._generation;
        if (!this._responseHeaders) {
            this._receiveHeaders("{}", 200);
        }
        this._task = -1;
        this.responseURL = url;
        if (this.readyState !== kLoading && generation === this._generation) {
            this._setState(kLoading);
        }
        if (generation !== this._generation) {
            return;
        }
        var loaded = 0;
        if (data instanceof ArrayBuffer) {
            this._response = this.responseType === "blob" && adapter.data ?
                new adapter.data.Blob([data], { type: this.getResponseHeader("content-type") || "" }) : data;
            loaded = data.byteLength;
        } else {
            this._text = data === undefined || data === null ? "" : String(data);
            // Bytes, as the wire carried them; the scan in script only for text beyond ASCII.
            loaded = /[^\u0000-\u007f]/.test(this._text) ? adapter.data.utf8Length(this._text) : this._text.length;
            if (this.responseType === "json") {
                this._response = parseJson(this._text);
                if (typeof this._response === "string") {
                    this._response = null;
                }
                this._text = "";
            } else if (this.responseType === "document") {
                // The text stays for the document made of it (responseText itself is closed then).
                this._response = null;
            } else if (!isTextType(this)) {
                this._response = this._text;
                this._text = "";
            }
        }
        // As in browsers, the last progress event comes before the done state, and the counts are
        // bytes received against the announced length.
        var total = this._announcedLength();
        if (this._async) {
            this._fire("progress", loaded, total);
        }
        if (generation !== this._generation) {
            return;
        }
        this._setState(kDone);
        if (generation === this._generation) {
            this._fire("load", loaded, total);
            this._fire("loadend", loaded, total);
        }
    };
    XMLHttpRequest.prototype._fail = function (type) {
        this._task = -1;
        this._clearResponse();
        this._setState(kDone);
        this._fire(type, 0, 0);
        this._fire("loadend", 0, 0);
    };

    // ---- hooks the runtime calls -------------------------------------------------------------

    var reportingError = false;

    var hooks = {
        onTick: function (time) {
            var ran = frames.run(time);
            if (ran !== frames.more) {
                adapter.notify("frameEnd");
            }
            return ran;
        },
        onTouch: outside.entry(function (type, ids, xs, ys) { touches.dispatch(type, ids, xs, ys); }),
        onPause: outside.entry(function () { setVisible(false); }),
        onResume: outside.entry(function () { setVisible(true); }),
        onResize: outside.entry(function () { global.dispatchEvent(new Event("resize")); }),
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
        // The parse ended and the page's deferred scripts run next.
        onHtmlParsed: function () {
            documentObject.readyState = "interactive";
            documentObject.dispatchEvent(new Event("readystatechange"));
        },
        // The page's scripts ran: DOMContentLoaded now, the load event once its images, the
        // scripts it added meanwhile and its async scripts (`asyncPending`) have ended too.
        onHtmlLoaded: function (asyncPending) {
            if (asyncPending) {
                adapter.dom.holdLoad();
            }
            if (documentObject.readyState === "loading") {
                hooks.onHtmlParsed();
            }
            documentObject.dispatchEvent(new Event("DOMContentLoaded", { bubbles: true }));
            adapter.dom.whenLoadsSettled(function () {
                documentObject.readyState = "complete";
                documentObject.dispatchEvent(new Event("readystatechange"));
                // The window's load event names the document as its target.
                var load = new Event("load");
                load._shownTarget = documentObject;
                global.dispatchEvent(load);
            });
        },
        // The page's async scripts have all run or failed.
        onAsyncScriptsDone: function () {
            adapter.dom.releaseLoad();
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
        setTimeout: base.setTimeout,
        setInterval: base.setInterval,
        clearTimeout: base.clearTimer,
        clearInterval: base.clearTimer,
        requestAnimationFrame: frames.request,
        cancelAnimationFrame: frames.cancel,
        atob: base.atob,
        btoa: base.btoa,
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
        Node: adapter.nodes.Node,
        Element: dom.Element,
        Text: dom.TextNode,
        HTMLElement: dom.Element,
        HTMLCanvasElement: dom.CanvasElement,
        HTMLScriptElement: dom.ScriptElement,
        HTMLImageElement: dom.ImageElement,
        Image: dom.ImageElement,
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
