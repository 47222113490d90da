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

    var kConnecting = 0, kOpen = 1, kClosing = 2, kClosed = 3;
    var kMaxReasonBytes = 123;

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

    function utf8Length(text) {
        return unescape(encodeURIComponent(text)).length;
    }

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

    function WebSocket(url, protocols) {
        if (!(this instanceof WebSocket)) {
            throw new TypeError("Failed to construct 'WebSocket': Please use the 'new' operator.");
        }
        url = String(url);
        var scheme = /^([a-z][a-z0-9+.-]*):/i.exec(url);
        if (!scheme || ["ws", "wss", "http", "https"].indexOf(scheme[1].toLowerCase()) < 0) {
            throw new DOMException("The URL's scheme must be either 'ws' or 'wss'. '" + url + "' is not allowed.",
                "SyntaxError");
        }
        url = url.replace(/^http/i, "ws");
        var self = this;
        this.url = url;
        this.readyState = kConnecting;
        this.bufferedAmount = 0;
        this.extensions = "";
        this.protocol = "";
        this.binaryType = "blob";
        this.onopen = this.onmessage = this.onerror = this.onclose = null;
        var socket = new NativeSocket();
        Object.defineProperty(this, "_socket", { value: socket });
        function receive(data) {
            if (typeof data !== "string" && self.binaryType === "blob" && typeof global.Blob === "function") {
                data = new global.Blob([data]);
            }
            self.dispatchEvent(new MessageEvent("message", { data: data, origin: origin(self.url) }));
        }
        socket.open(url, Array.isArray(protocols) ? protocols.join(",") : protocols === undefined ? "" : String(protocols), {
            onOpen: function () {
                self.readyState = kOpen;
                self.dispatchEvent(new Event("open"));
            },
            onMsg: receive,
            // Messages that came in together, taken in one call; each is still its own event. The
            // promise reactions a message's listeners queue run before the next message, as in a
            // browser: the call ends there and the rest come in a call of their own.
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
                self.readyState = kClosed;
                self.dispatchEvent(new Event("error"));
            },
            onClose: function (code, reason, wasClean) {
                self.readyState = kClosed;
                self.dispatchEvent(new CloseEvent("close", {
                    code: code === undefined ? 1006 : code, reason: reason || "", wasClean: !!wasClean
                }));
            }
        });
    }
    WebSocket.prototype = Object.create(EventTarget.prototype);
    WebSocket.prototype.constructor = WebSocket;

    WebSocket.prototype.send = function (data) {
        if (this.readyState === kConnecting) {
            throw new DOMException("Failed to execute 'send' on 'WebSocket': Still in CONNECTING state.",
                "InvalidStateError");
        }
        if (this.readyState !== kOpen) {
            // A browser counts what is sent after the close without sending it.
            this.bufferedAmount += byteSize(data);
            return;
        }
        if (data instanceof ArrayBuffer || ArrayBuffer.isView(data)) {
            this._socket.send(data);
        } else {
            this._socket.send(String(data));
        }
    };

    WebSocket.prototype.close = function (code, reason) {
        if (code !== undefined) {
            code = Number(code) & 0xffff;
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
