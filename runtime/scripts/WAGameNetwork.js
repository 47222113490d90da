// The mini-game API's network: HTTP requests over the runtime's request road, and socket tasks
// over its WebSocket class (with the functions that act on the latest socket).
(function (native) {
    "use strict";

    var wa = native && native._wa;
    if (!wa) {
        return;
    }
    var WAGame = wa.WAGame;

    // ---- requests ----------------------------------------------------------------------------

    function headerValue(header, wanted) {
        for (var key in header) {
            if (key.toLowerCase() === wanted) {
                return String(header[key]);
            }
        }
        return "";
    }

    // A lone surrogate leaves as U+FFFD (%EF%BF%BD), as on every other UTF-8 road out of the
    // runtime; encodeURIComponent alone would throw URIError at it. In a "u" pattern a surrogate
    // range matches only surrogates that are not half of a pair.
    function queryComponent(value) {
        return encodeURIComponent(String(value).replace(/[\uD800-\uDFFF]/gu, "\uFFFD"));
    }

    function formEncode(data) {
        return Object.keys(data).map(function (key) {
            return queryComponent(key) + "=" + queryComponent(data[key] === undefined ? "" : data[key]);
        }).join("&");
    }

    function isBytes(value) {
        return value instanceof ArrayBuffer || ArrayBuffer.isView(value);
    }

    // A GET carries object data in its query; other methods send it as JSON, or as a form when the
    // content type says so.
    function requestParts(options, method) {
        var url = String(options.url);
        var header = options.header && typeof options.header === "object" ? options.header : {};
        var data = options.data;
        var body = null;
        if (data !== undefined && data !== null) {
            if (method === "GET" || method === "HEAD") {
                var query = typeof data === "object" && !isBytes(data) ? formEncode(data) : String(data);
                if (query) {
                    url += (url.indexOf("?") < 0 ? "?" : "&") + query;
                }
            } else if (isBytes(data) || typeof data === "string") {
                body = data;
            } else if (/application\/x-www-form-urlencoded/i.test(headerValue(header, "content-type"))) {
                body = formEncode(data);
            } else {
                body = JSON.stringify(data);
            }
        }
        if (body !== null && typeof body === "string" && !headerValue(header, "content-type")) {
            header = Object.assign({ "Content-Type": "application/json" }, header);
        }
        return { url: url, header: header, body: body };
    }

    function requestTask(id, headerListeners) {
        return {
            abort: function () {
                if (id >= 0) {
                    native.abortNetworkTask(id);
                }
            },
            onHeadersReceived: function (listener) {
                if (typeof listener === "function") {
                    headerListeners.push(listener);
                }
            },
            offHeadersReceived: function (listener) {
                var index = headerListeners.indexOf(listener);
                if (index >= 0) {
                    headerListeners.splice(index, 1);
                }
            }
        };
    }

    // Every answer of the server is a success, whatever its status; only a request that got no
    // answer fails.
    WAGame.request = function (options) {
        options = options || {};
        var method = options.method === undefined ? "GET" : String(options.method).toUpperCase();
        var binary = options.responseType === "arraybuffer";
        var parts = requestParts(options, method);
        var statusCode = 0, header = {}, headerListeners = [];
        var finish = function (ok, res) { wa.callBack(options, ok, res); };
        var id = native.httpRequest(parts.url, method, JSON.stringify(parts.header), parts.body, binary, {
            onHeader: function (text, status) {
                statusCode = status;
                var parsed = wa.parseJson(text);
                header = parsed && typeof parsed === "object" ? parsed : {};
                headerListeners.slice().forEach(function (listener) { listener({ header: header }); });
            },
            onSuccess: function (url, data) {
                if (!binary && options.dataType !== "text" && options.dataType !== "string") {
                    data = wa.parseJson(data);
                }
                finish(true, wa.success("request", { data: data, statusCode: statusCode, header: header }));
            },
            onError: function () { finish(false, wa.failure("request", "network error")); },
            onTimeout: function () { finish(false, wa.failure("request", "timeout")); },
            onAbort: function () { finish(false, wa.failure("request", "abort")); }
        }, Math.max(0, Number(options.timeout) || 0));
        return requestTask(id, headerListeners);
    };

    // ---- sockets -----------------------------------------------------------------------------

    var NativeSocket = native.WebSocket;
    var reactionWatch = native._reactionWatch;
    var outside = native._outside;
    var kConnecting = 0, kOpen = 1, kClosing = 2, kClosed = 3;
    var latest = null;

    function SocketTask(url, protocols) {
        var task = this;
        this.readyState = kConnecting;
        this._events = { open: [], message: [], error: [], close: [] };
        this._socket = new NativeSocket();
        var callbacks = {
            onOpen: function () {
                task.readyState = kOpen;
                task._emit("open", { header: {} });
            },
            onMsg: function (data) { task._emit("message", { data: data }); },
            // Messages that came in together, taken in one call; each is still its own event. The
            // promise reactions a message's listeners queue run before the next message: after each
            // listener, or (without the engine's checkpoint) the call ends there and the rest come
            // in a call of their own.
            onMsgs: function () {
                var socket = task._socket;
                for (var data = socket.nextMessage(); data !== undefined; data = socket.nextMessage()) {
                    reactionWatch.queued = false;
                    task._emit("message", { data: data });
                    if (reactionWatch.queued) {
                        return;
                    }
                }
            },
            onError: function () {
                task.readyState = kClosed;
                task._emit("error", { errMsg: "network error" });
            },
            onClose: function (code, reason) {
                task.readyState = kClosed;
                task._emit("close", { code: code === undefined ? 1006 : code, reason: reason || "" });
            }
        };
        this._socket.open(url, protocols, outside.entries(callbacks));
    }
    // The socket's events come from outside: each listener's promise reactions run before the next.
    SocketTask.prototype._emit = function (name, value) {
        wa.emitTo(this._events[name], value);
    };
    [["onOpen", "open"], ["onMessage", "message"], ["onError", "error"], ["onClose", "close"]].forEach(function (row) {
        SocketTask.prototype[row[0]] = function (listener) {
            if (typeof listener === "function") {
                this._events[row[1]].push(listener);
            }
        };
    });
    SocketTask.prototype.send = function (options) {
        options = options || {};
        if (this.readyState !== kOpen) {
            wa.answer("sendSocketMessage", options, false, "socket is not open");
            return;
        }
        var data = options.data;
        this._socket.send(data instanceof ArrayBuffer || ArrayBuffer.isView(data) ? data : String(data));
        wa.answer("sendSocketMessage", options, true);
    };
    SocketTask.prototype.close = function (options) {
        options = options || {};
        if (this.readyState === kClosing || this.readyState === kClosed) {
            wa.answer("closeSocket", options, false, "socket is closed");
            return;
        }
        this.readyState = kClosing;
        var code = options.code === undefined ? 1000 : Number(options.code) & 0xffff;
        this._socket.close(code, options.reason === undefined ? "" : String(options.reason));
        wa.answer("closeSocket", options, true);
    };

    WAGame.connectSocket = function (options) {
        options = options || {};
        var url = String(options.url);
        if (!NativeSocket || !/^wss?:\/\//i.test(url)) {
            wa.answer("connectSocket", options, false, NativeSocket ? "invalid url " + url : "no sockets");
            return null;
        }
        var protocols = Array.isArray(options.protocols) ? options.protocols.join(",") : "";
        latest = new SocketTask(url, protocols);
        wa.answer("connectSocket", options, true);
        return latest;
    };

    // The older form: functions on the latest socket.
    [["onSocketOpen", "onOpen"], ["onSocketMessage", "onMessage"], ["onSocketError", "onError"],
     ["onSocketClose", "onClose"]].forEach(function (row) {
        WAGame[row[0]] = function (listener) {
            if (latest) {
                latest[row[1]](listener);
            }
        };
    });
    WAGame.sendSocketMessage = function (options) {
        if (latest) {
            latest.send(options);
        } else {
            wa.answer("sendSocketMessage", options, false, "no socket");
        }
    };
    WAGame.closeSocket = function (options) {
        if (latest) {
            latest.close(options);
        } else {
            wa.answer("closeSocket", options, false, "no socket");
        }
    };
})(typeof tavix_native === "object" ? tavix_native : null);
