// The web-game adapter's WebSocket: the browser's class over the runtime's tavix_native.WebSocket.
(function (native) {
    "use strict";

    var adapter = native && native._adapter;
    if (!adapter || !native.WebSocket) {
        return;
    }
    var global = native.global || Function("return this")();
    var base = adapter.base, Event = base.Event, EventTarget = base.EventTarget, DOMException = base.DOMException;
    var NativeSocket = native.WebSocket;
    var reactionWatch = native._reactionWatch;
    var outside = native._outside;

    var kConnecting = 0, kOpen = 1, kClosing = 2, kClosed = 3;
    var kMaxReasonBytes = 123;
    // Text goes out as UTF-8 with U+FFFD for each lone surrogate (the native side writes it so).
    var utf8Length = adapter.data.utf8Length;

    function MessageEvent(type, init) {
        Event.call(this, type, init);
        init = init || {};
        this.data = "data" in init ? init.data : null;
        this.origin = init.origin || "";
        this.lastEventId = "";
        this.source = null;
        this.ports = [];
    }
    MessageEvent.prototype = Object.create(Event.prototype);
    MessageEvent.prototype.constructor = MessageEvent;

    function CloseEvent(type, init) {
        Event.call(this, type, init);
        init = init || {};
        this.code = init.code || 0;
        this.reason = init.reason || "";
        this.wasClean = !!init.wasClean;
    }
    CloseEvent.prototype = Object.create(Event.prototype);
    CloseEvent.prototype.constructor = CloseEvent;

    function byteSize(data) {
        if (typeof data === "string") {
            return utf8Length(data);
        }
        return data && typeof data.byteLength === "number" ? data.byteLength : utf8Length(String(data));
    }

    // The socket URL's origin, in its own scheme (what a browser's MessageEvent carries).
    function origin(url) {
        var match = /^(wss?):\/\/([^\/?#]*)/i.exec(url);
        return match ? match[1].toLowerCase() + "://" + match[2] : "";
    }

    function syntaxError(text) {
        return new DOMException("Failed to construct 'WebSocket': " + text, "SyntaxError");
    }

    // The socket's URL as a browser keeps it: resolved against the page, http(s) as ws(s), and
    // refused without a ws scheme or with a fragment.
    function socketUrl(text) {
        var URL = adapter.url && adapter.url.URL;
        var parsed;
        try {
            parsed = URL ? new URL(text, base.location && base.location.href || undefined) : null;
        } catch (invalid) {
            throw syntaxError("The URL '" + text + "' is invalid.");
        }
        if (!parsed) {
            return text;
        }
        var scheme = { "ws:": "ws:", "wss:": "wss:", "http:": "ws:", "https:": "wss:" }[parsed.protocol];
        if (!scheme) {
            throw syntaxError("The URL's scheme must be either 'http', 'https', 'ws', or 'wss'. '" + parsed.href +
                "' is not allowed.");
        }
        if (parsed.hash || /#/.test(parsed.href)) {
            throw syntaxError("The URL contains a fragment identifier ('" + parsed.hash + "'). Fragment " +
                "identifiers are not allowed in WebSocket URLs.");
        }
        parsed.protocol = scheme;
        return parsed.href;
    }

    // The protocols asked for: tokens, each once.
    function protocolList(protocols) {
        if (protocols === undefined) {
            return [];
        }
        var list = typeof protocols === "string" || !protocols || typeof protocols[Symbol.iterator] !== "function"
            ? [String(protocols)] : Array.from(protocols, String);
        list.forEach(function (name, i) {
            if (!/^[!#$%&'*+\-.^_`|~0-9A-Za-z]+$/.test(name)) {
                throw syntaxError("The subprotocol '" + name + "' is invalid.");
            }
            if (list.indexOf(name) !== i) {
                throw syntaxError("The subprotocol '" + name + "' is duplicated.");
            }
        });
        return list;
    }

    function WebSocket(url, protocols) {
        if (!(this instanceof WebSocket)) {
            throw new TypeError("Failed to construct 'WebSocket': Please use the 'new' operator.");
        }
        url = socketUrl(String(url));
        protocols = protocolList(protocols);
        var self = this;
        this.url = url;
        this.readyState = kConnecting;
        this.bufferedAmount = 0;
        this.extensions = "";
        this.protocol = "";
        Object.defineProperty(this, "_binaryType", { value: "blob", writable: true });
        // Bytes the writer has taken and bufferedAmount still counts.
        Object.defineProperty(this, "_taken", { value: 0, writable: true });
        this.onopen = this.onmessage = this.onerror = this.onclose = null;
        var socket = new NativeSocket();
        Object.defineProperty(this, "_socket", { value: socket });
        function receive(data) {
            if (typeof data !== "string" && self.binaryType === "blob" && typeof global.Blob === "function") {
                data = new global.Blob([data]);
            }
            self.dispatchEvent(new MessageEvent("message", { data: data, origin: origin(self.url) }));
        }
        // The socket's events come from outside: each listener's promise reactions run before the next.
        socket.open(url, protocols.join(","), outside.entries({
            onOpen: function () {
                self.readyState = kOpen;
                self.dispatchEvent(new Event("open"));
            },
            onMsg: receive,
            // Messages that came in together, taken in one call; each is still its own event. The
            // promise reactions a message's listeners queue run before the next message, as in a
            // browser: after each listener, or (without the engine's checkpoint) the call ends
            // there and the rest come in a call of their own.
            onMsgs: function () {
                for (var data = socket.nextMessage(); data !== undefined; data = socket.nextMessage()) {
                    reactionWatch.queued = false;
                    receive(data);
                    if (reactionWatch.queued) {
                        return;
                    }
                }
            },
            onError: function () {
                // An error is the end of the connection: a browser is closed when it fires.
                self._uncountTaken();
                self.readyState = kClosed;
                self.dispatchEvent(new Event("error"));
            },
            onClose: function (code, reason, wasClean) {
                self._uncountTaken();
                self.readyState = kClosed;
                self.dispatchEvent(new CloseEvent("close", {
                    code: code === undefined ? 1006 : code, reason: reason || "", wasClean: !!wasClean
                }));
            }
        }));
    }
    WebSocket.prototype = Object.create(EventTarget.prototype);
    WebSocket.prototype.constructor = WebSocket;
    // A value other than the two is ignored, as in a browser.
    Object.defineProperty(WebSocket.prototype, "binaryType", {
        get: function () { return this._binaryType; },
        set: function (value) {
            value = String(value);
            if (value === "blob" || value === "arraybuffer") {
                this._binaryType = value;
            }
        },
        configurable: true
    });

    WebSocket.prototype.send = function (data) {
        if (this.readyState === kConnecting) {
            throw new DOMException("Failed to execute 'send' on 'WebSocket': Still in CONNECTING state.",
                "InvalidStateError");
        }
        var Blob = global.Blob;
        var blob = typeof Blob === "function" && data instanceof Blob;
        var size = blob ? data.size : byteSize(data);
        // Counted until the connection's writer has it, on a later task; a browser counts what is
        // sent after the close for good, without sending it.
        this.bufferedAmount += size;
        if (this.readyState !== kOpen) {
            return;
        }
        if (blob) {
            this._socket.send(data._bytes);
        } else if (data instanceof ArrayBuffer || ArrayBuffer.isView(data)) {
            this._socket.send(data);
        } else {
            this._socket.send(String(data));
        }
        this._taken += size;
        var self = this;
        base.setTimeout(function () {
            if (self._taken >= size) {
                self._taken -= size;
                self.bufferedAmount -= size;
            }
        }, 0);
    };

    // The end of the connection comes after the writer is done with what it took: a close the peer
    // sent in answer can be heard before the task that uncounts the bytes runs, yet a browser has
    // uncounted them by then.
    Object.defineProperty(WebSocket.prototype, "_uncountTaken", {
        value: function () {
            this.bufferedAmount -= this._taken;
            this._taken = 0;
        }
    });

    WebSocket.prototype.close = function (code, reason) {
        if (code !== undefined) {
            code = base.clampInteger(code, 0, 65535);
            if (code !== 1000 && (code < 3000 || code > 4999)) {
                throw new DOMException("Failed to execute 'close' on 'WebSocket': The code must be either 1000, or " +
                    "between 3000 and 4999. " + code + " is neither.", "InvalidAccessError");
            }
        }
        reason = reason === undefined ? "" : String(reason);
        if (utf8Length(reason) > kMaxReasonBytes) {
            throw new DOMException("Failed to execute 'close' on 'WebSocket': The message must not be greater than " +
                kMaxReasonBytes + " bytes.", "SyntaxError");
        }
        if (this.readyState === kClosing || this.readyState === kClosed) {
            return;
        }
        this.readyState = kClosing;
        if (code === undefined) {
            this._socket.close();
        } else {
            this._socket.close(code, reason);
        }
    };

    [WebSocket, WebSocket.prototype].forEach(function (target) {
        target.CONNECTING = kConnecting;
        target.OPEN = kOpen;
        target.CLOSING = kClosing;
        target.CLOSED = kClosed;
    });

    global.WebSocket = WebSocket;
    if (!("MessageEvent" in global)) {
        global.MessageEvent = MessageEvent;
    }
    if (!("CloseEvent" in global)) {
        global.CloseEvent = CloseEvent;
    }
})(typeof tavix_native === "object" ? tavix_native : null);
