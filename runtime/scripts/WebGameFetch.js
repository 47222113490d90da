// The web-game adapter's fetch with Headers, Request and Response. Requests take the same road as
// XMLHttpRequest (tavix_native.httpRequest); data: and blob: URLs are answered here.
(function (native) {
    "use strict";

    var adapter = native && native._adapter;
    if (!adapter || !adapter.data || !adapter.url) {
        return;
    }
    var global = native.global || Function("return this")();
    var base = adapter.base, data = adapter.data;
    var DOMException = base.DOMException, Blob = data.Blob, URLSearchParams = adapter.url.URLSearchParams;

    // ---- Headers -----------------------------------------------------------------------------

    var headerName = /^[!#$%&'*+.^_`|~0-9A-Za-z\-]+$/;

    function Headers(init) {
        Object.defineProperty(this, "_map", { value: new Map() });
        var headers = this;
        if (init instanceof Headers) {
            init.forEach(function (value, name) { headers.append(name, value); });
        } else if (init && typeof init === "object" && typeof init[Symbol.iterator] === "function") {
            Array.from(init).forEach(function (pair) {
                if (!pair || pair.length !== 2) {
                    throw new TypeError("Headers: each pair needs a name and a value");
                }
                headers.append(pair[0], pair[1]);
            });
        } else if (init && typeof init === "object") {
            Object.keys(init).forEach(function (name) { headers.append(name, init[name]); });
        }
    }
    function checkedName(name) {
        name = String(name);
        if (!headerName.test(name)) {
            throw new TypeError("Headers: '" + name + "' is not a valid header name");
        }
        return name.toLowerCase();
    }
    function normalizedValue(value) {
        return String(value).replace(/^[\t\n\r ]+|[\t\n\r ]+$/g, "");
    }
    Headers.prototype.append = function (name, value) {
        var key = checkedName(name), previous = this._map.get(key);
        value = normalizedValue(value);
        this._map.set(key, previous === undefined ? value : previous + ", " + value);
    };
    Headers.prototype.set = function (name, value) {
        this._map.set(checkedName(name), normalizedValue(value));
    };
    Headers.prototype.get = function (name) {
        var value = this._map.get(checkedName(name));
        return value === undefined ? null : value;
    };
    Headers.prototype.has = function (name) { return this._map.has(checkedName(name)); };
    Headers.prototype.delete = function (name) { this._map.delete(checkedName(name)); };
    Headers.prototype.forEach = function (callback, thisArg) {
        var headers = this;
        sortedNames(this).forEach(function (name) { callback.call(thisArg, headers._map.get(name), name, headers); });
    };
    function sortedNames(headers) {
        return Array.from(headers._map.keys()).sort();
    }
    Headers.prototype.entries = function () {
        var headers = this;
        return sortedNames(this).map(function (name) { return [name, headers._map.get(name)]; })[Symbol.iterator]();
    };
    Headers.prototype.keys = function () { return sortedNames(this)[Symbol.iterator](); };
    Headers.prototype.values = function () {
        var headers = this;
        return sortedNames(this).map(function (name) { return headers._map.get(name); })[Symbol.iterator]();
    };
    Headers.prototype[Symbol.iterator] = Headers.prototype.entries;
    Headers.prototype.getSetCookie = function () { return []; };

    // ---- FormData ----------------------------------------------------------------------------

    // Named entries, each a string or a File, in the order added; sent as a multipart body.
    function FormData(form) {
        if (form !== undefined) {
            throw new TypeError("Failed to construct 'FormData': parameter 1 is not of type 'HTMLFormElement'.");
        }
        Object.defineProperty(this, "_entries", { value: [], writable: true });
    }
    function formEntry(name, value, filename, argumentCount) {
        if (argumentCount < 2) {
            throw new TypeError("FormData: 2 arguments required, but only " + argumentCount + " present.");
        }
        var File = global.File;
        if (value instanceof Blob) {
            if (!(value instanceof File) || filename !== undefined) {
                var fileName = filename !== undefined ? String(filename) : value instanceof File ? value.name : "blob";
                value = new File([value], fileName, { type: value.type });
            }
        } else {
            value = String(value);
        }
        return [String(name), value];
    }
    FormData.prototype.append = function (name, value, filename) {
        this._entries.push(formEntry(name, value, filename, arguments.length));
    };
    FormData.prototype.set = function (name, value, filename) {
        var entry = formEntry(name, value, filename, arguments.length), at = -1;
        this._entries = this._entries.filter(function (each, index) {
            if (each[0] !== entry[0]) {
                return true;
            }
            at = at < 0 ? index : at;
            return false;
        });
        this._entries.splice(at < 0 ? this._entries.length : at, 0, entry);
    };
    FormData.prototype.get = function (name) {
        var found = this._entries.filter(function (entry) { return entry[0] === String(name); })[0];
        return found ? found[1] : null;
    };
    FormData.prototype.getAll = function (name) {
        return this._entries.filter(function (entry) { return entry[0] === String(name); })
            .map(function (entry) { return entry[1]; });
    };
    FormData.prototype.has = function (name) { return this.get(name) !== null; };
    FormData.prototype.delete = function (name) {
        this._entries = this._entries.filter(function (entry) { return entry[0] !== String(name); });
    };
    FormData.prototype.forEach = function (callback, thisArg) {
        var form = this;
        this._entries.slice().forEach(function (entry) { callback.call(thisArg, entry[1], entry[0], form); });
    };
    FormData.prototype.entries = function () {
        return this._entries.map(function (entry) { return [entry[0], entry[1]]; })[Symbol.iterator]();
    };
    FormData.prototype.keys = function () { return this._entries.map(function (entry) { return entry[0]; })[Symbol.iterator](); };
    FormData.prototype.values = function () { return this._entries.map(function (entry) { return entry[1]; })[Symbol.iterator](); };
    FormData.prototype[Symbol.iterator] = FormData.prototype.entries;
    Object.defineProperty(FormData.prototype, Symbol.toStringTag, { value: "FormData" });

    // The multipart/form-data body of the entries: quotes and line breaks in names escaped.
    function multipartBody(form) {
        var boundary = "----TavixFormBoundary";
        for (var i = 0; i < 16; ++i) {
            boundary += "0123456789abcdef".charAt(Math.floor(Math.random() * 16));
        }
        function quoted(text) {
            return "\"" + text.replace(/\n/g, "%0A").replace(/\r/g, "%0D").replace(/"/g, "%22") + "\"";
        }
        var parts = [];
        form._entries.forEach(function (entry) {
            var value = entry[1], head = "--" + boundary + "\r\nContent-Disposition: form-data; name=" + quoted(entry[0]);
            if (typeof value === "string") {
                parts.push(head + "\r\n\r\n", value, "\r\n");
            } else {
                parts.push(head + "; filename=" + quoted(value.name) + "\r\nContent-Type: " +
                    (value.type || "application/octet-stream") + "\r\n\r\n", value, "\r\n");
            }
        });
        parts.push("--" + boundary + "--\r\n");
        return { bytes: new Blob(parts)._bytes, type: "multipart/form-data; boundary=" + boundary };
    }

    // ---- bodies ------------------------------------------------------------------------------

    // A body as bytes and the content type it implies (null when none).
    function extractBody(body) {
        if (body === undefined || body === null) {
            return { bytes: null, type: null };
        }
        if (body instanceof Blob) {
            return { bytes: body._bytes, type: body.type || null };
        }
        if (body instanceof FormData) {
            return multipartBody(body);
        }
        var bytes = data.bytesOf(body);
        if (bytes) {
            return { bytes: bytes.slice(), type: null };
        }
        if (body instanceof URLSearchParams) {
            return { bytes: data.utf8Encode(body.toString()), type: "application/x-www-form-urlencoded;charset=UTF-8" };
        }
        return { bytes: data.utf8Encode(String(body)), type: "text/plain;charset=UTF-8" };
    }

    // What Request and Response share: the body read once, in the forms a browser offers.
    function bodyMixin(proto) {
        proto._consume = function () {
            if (this._used) {
                return Promise.reject(new TypeError("The body has already been read"));
            }
            this._used = true;
            return Promise.resolve(this._bytes || new Uint8Array(0));
        };
        Object.defineProperty(proto, "bodyUsed", { get: function () { return !!this._used; } });
        Object.defineProperty(proto, "body", { get: function () { return null; } });
        proto.arrayBuffer = function () {
            return this._consume().then(function (bytes) { return bytes.slice().buffer; });
        };
        proto.bytes = function () {
            return this._consume().then(function (bytes) { return bytes.slice(); });
        };
        proto.text = function () {
            return this._consume().then(data.utf8Decode);
        };
        proto.json = function () {
            return this.text().then(JSON.parse);
        };
        proto.blob = function () {
            var type = this.headers.get("content-type") || "";
            return this._consume().then(function (bytes) { return new Blob([bytes], { type: type }); });
        };
    }

    // ---- Request -----------------------------------------------------------------------------

    var forbiddenBodyMethods = /^(GET|HEAD)$/;

    function Request(input, init) {
        init = init || {};
        var source = input instanceof Request ? input : null;
        this.url = source ? source.url : new adapter.url.URL(String(input), base.location.href || undefined).href;
        this.method = String(init.method || (source ? source.method : "GET")).toUpperCase();
        this.headers = new Headers(init.headers || (source ? source.headers : undefined));
        this.signal = init.signal || (source ? source.signal : null);
        this.mode = init.mode || "cors";
        this.credentials = init.credentials || "same-origin";
        this.cache = init.cache || "default";
        this.redirect = init.redirect || "follow";
        this.referrer = "about:client";
        this.integrity = init.integrity || "";
        this.keepalive = !!init.keepalive;
        var body = "body" in init ? extractBody(init.body) : { bytes: source ? source._bytes : null, type: null };
        if (body.bytes && forbiddenBodyMethods.test(this.method)) {
            throw new TypeError("Request with GET/HEAD method cannot have body.");
        }
        if (body.type && !this.headers.has("content-type")) {
            this.headers.set("content-type", body.type);
        }
        this._bytes = body.bytes;
        this._used = false;
    }
    bodyMixin(Request.prototype);
    Request.prototype.clone = function () {
        if (this._used) {
            throw new TypeError("Request.clone: the body has already been read");
        }
        return new Request(this);
    };

    // ---- Response ----------------------------------------------------------------------------

    var statusTexts = { 200: "OK", 201: "Created", 204: "No Content", 206: "Partial Content", 304: "Not Modified",
        400: "Bad Request", 401: "Unauthorized", 403: "Forbidden", 404: "Not Found", 500: "Internal Server Error",
        502: "Bad Gateway", 503: "Service Unavailable" };

    function Response(body, init) {
        init = init || {};
        var status = init.status === undefined ? 200 : Number(init.status);
        if (!(status >= 200 && status <= 599) || status !== Math.floor(status)) {
            throw new RangeError("Response: the status " + init.status + " is outside 200-599");
        }
        var extracted = extractBody(body);
        this.status = status;
        this.statusText = init.statusText === undefined ? "" : String(init.statusText);
        this.headers = new Headers(init.headers);
        if (extracted.type && !this.headers.has("content-type")) {
            this.headers.set("content-type", extracted.type);
        }
        this.type = "default";
        this.url = "";
        this.redirected = false;
        this._bytes = extracted.bytes;
        this._used = false;
    }
    bodyMixin(Response.prototype);
    Object.defineProperty(Response.prototype, "ok", {
        get: function () { return this.status >= 200 && this.status <= 299; }
    });
    Response.prototype.clone = function () {
        if (this._used) {
            throw new TypeError("Response.clone: the body has already been read");
        }
        return received(this._bytes, this.status, this.statusText, this.headers, this.url, this.type);
    };
    Response.error = function () {
        var response = new Response(null, { status: 200 });
        response.status = 0;
        response.type = "error";
        return response;
    };
    Response.json = function (value, init) {
        init = init || {};
        var headers = new Headers(init.headers);
        if (!headers.has("content-type")) {
            headers.set("content-type", "application/json");
        }
        return new Response(JSON.stringify(value), { status: init.status, statusText: init.statusText, headers: headers });
    };
    Response.redirect = function (url, status) {
        var response = new Response(null, { status: status === undefined ? 302 : status, headers: { location: String(url) } });
        return response;
    };

    // A response as it came from the network (or a data: or blob: URL); statuses outside what a
    // script may construct (0, 1xx) are allowed here.
    function received(bytes, status, statusText, headers, url, type) {
        var response = new Response(null, { headers: headers });
        response.status = status;
        response.statusText = statusText;
        response.url = url;
        response.type = type || "basic";
        response._bytes = bytes;
        return response;
    }

    // ---- fetch -------------------------------------------------------------------------------

    function abortError(signal) {
        return signal && signal.reason !== undefined ? signal.reason : new DOMException("The operation was aborted.", "AbortError");
    }

    // data: URLs: the payload as bytes with its MIME type, or null when malformed.
    function fromDataUrl(url) {
        var match = /^data:([^,]*),(.*)$/i.exec(url.replace(/#.*$/, ""));
        if (!match) {
            return null;
        }
        var meta = match[1], payload = match[2];
        var isBase64 = /;\s*base64\s*$/i.test(meta);
        var type = (isBase64 ? meta.replace(/;\s*base64\s*$/i, "") : meta).trim() || "text/plain;charset=US-ASCII";
        var bytes;
        if (isBase64) {
            var binary;
            try {
                binary = base.atob(decodeURIComponent(payload));
            } catch (error) {
                return null;
            }
            bytes = new Uint8Array(binary.length);
            for (var i = 0; i < binary.length; ++i) {
                bytes[i] = binary.charCodeAt(i);
            }
        } else {
            bytes = new Uint8Array(unescape(payload).split("").map(function (ch) { return ch.charCodeAt(0) & 0xFF; }));
        }
        return { bytes: bytes, type: type };
    }

    function fetch(input, init) {
        return new Promise(function (resolve, reject) {
            var request = new Request(input, init);
            var signal = request.signal;
            if (signal && signal.aborted) {
                reject(abortError(signal));
                return;
            }
            var local = adapter.localBody(request.url, request.method);
            if (local !== undefined) {
                if (!local) {
                    reject(new TypeError("Failed to fetch"));
                    return;
                }
                var localHeaders = { "content-type": local.type };
                if (/^blob:/i.test(request.url)) {
                    localHeaders["content-length"] = String(local.bytes.length);
                }
                resolve(received(local.bytes, 200, "OK", localHeaders, request.url));
                return;
            }
            if (!/^https?:/i.test(request.url)) {
                reject(new TypeError("Failed to fetch: the URL scheme is not supported"));
                return;
            }
            var headers = {};
            request.headers.forEach(function (value, name) { headers[name] = value; });
            var status = 200, responseHeaders = {}, task = -1, settled = false;
            function settle(action, value) {
                if (!settled) {
                    settled = true;
                    if (signal) {
                        signal.removeEventListener("abort", onAbort);
                    }
                    action(value);
                }
            }
            function onAbort() {
                if (task >= 0) {
                    native.abortNetworkTask(task);
                }
                settle(reject, abortError(signal));
            }
            var callbacks = {
                onHeader: function (text, code) {
                    status = code;
                    try {
                        responseHeaders = JSON.parse(text) || {};
                    } catch (error) {
                        responseHeaders = {};
                    }
                },
                onSuccess: function (url, body) {
                    var bytes = body instanceof ArrayBuffer ? new Uint8Array(body) : data.utf8Encode(body || "");
                    var response = received(bytes, status, statusTexts[status] || "", responseHeaders, url || request.url);
                    response.redirected = !!url && url !== request.url.replace(/#.*$/, "");
                    settle(resolve, response);
                },
                onError: function () { settle(reject, new TypeError("Failed to fetch")); },
                onTimeout: function () { settle(reject, new TypeError("Failed to fetch")); },
                onAbort: function () { settle(reject, abortError(signal)); }
            };
            if (signal) {
                signal.addEventListener("abort", onAbort);
            }
            var body = request._bytes && !forbiddenBodyMethods.test(request.method) ? request._bytes.slice().buffer : null;
            task = native.httpRequest(request.url, request.method, JSON.stringify(headers), body, true, callbacks, 0);
        });
    }

    // XMLHttpRequest reads data: and blob: URLs as fetch does: their bytes and type, null when the
    // URL names nothing (or a blob is asked for with another method than GET), undefined for
    // other URLs.
    adapter.localBody = function (url, method) {
        if (/^data:/i.test(url)) {
            return fromDataUrl(url);
        }
        if (/^blob:/i.test(url)) {
            var blob = data.blobOfUrl(url);
            return blob && method === "GET" ? { bytes: blob._bytes, type: blob.type } : null;
        }
        return undefined;
    };
    // XMLHttpRequest sends these bodies as fetch does.
    adapter.fetchBody = function (body) {
        return body instanceof Blob || body instanceof FormData || body instanceof URLSearchParams ? extractBody(body) : null;
    };
    var globals = { Headers: Headers, Request: Request, Response: Response, fetch: fetch, FormData: FormData };
    Object.keys(globals).forEach(function (name) {
        if (!(name in global)) {
            global[name] = globals[name];
        }
    });
})(typeof tavix_native === "object" ? tavix_native : null);
