// The web-game adapter's URL and URLSearchParams: parsing and resolving as a browser does for the
// URLs games use (http(s), ws(s), file, and opaque ones such as data:, blob: and about:), with
// object URLs for Blobs.
(function (native) {
    "use strict";

    var adapter = native && native._adapter;
    if (!adapter || !adapter.data) {
        return;
    }
    var global = native.global || Function("return this")();
    var data = adapter.data;

    var defaultPorts = { "http:": "80", "https:": "443", "ws:": "80", "wss:": "443", "ftp:": "21", "file:": "" };

    function isSpecial(protocol) {
        return Object.prototype.hasOwnProperty.call(defaultPorts, protocol);
    }

    // Characters a browser percent-encodes in each part (beyond controls, space and non-ASCII).
    var encodeSets = {
        path: /[\u0000-\u0020"#<>?`{}\u007f-\uffff]/g,
        query: /[\u0000-\u0020"#<>\u007f-\uffff]/g,
        specialQuery: /[\u0000-\u0020"#<>'\u007f-\uffff]/g,
        fragment: /[\u0000-\u0020"<>`\u007f-\uffff]/g,
        // The path of a URL without a hierarchy (data:, blob:): only controls and non-ASCII.
        opaquePath: /[\u0000-\u001f\u007f-\uffff]/g,
        userinfo: /[\u0000-\u0020"#<>?`{}\/:;=@\[\\\]^|\u007f-\uffff]/g
    };
    function percentEncode(text, set) {
        return text.replace(/[\ud800-\udbff][\udc00-\udfff]|[\s\S]/g, function (ch) {
            if (ch.length === 1) {
                encodeSets[set].lastIndex = 0;
                if (!encodeSets[set].test(ch)) {
                    return ch;
                }
            }
            var bytes = data.utf8Encode(ch), out = "";
            for (var i = 0; i < bytes.length; ++i) {
                out += "%" + (bytes[i] < 16 ? "0" : "") + bytes[i].toString(16).toUpperCase();
            }
            return out;
        });
    }

    function invalid(input) {
        return new TypeError("Failed to construct 'URL': Invalid URL" + (input === undefined ? "" : " '" + input + "'"));
    }

    // Removes "." and ".." segments of a path that starts with "/".
    function normalizePath(path, special) {
        var segments = path.split("/").slice(1);
        var out = [];
        segments.forEach(function (segment, index) {
            var last = index === segments.length - 1;
            var lower = segment.toLowerCase();
            if (segment === ".." || lower === ".%2e" || lower === "%2e." || lower === "%2e%2e") {
                out.pop();
                if (last) {
                    out.push("");
                }
            } else if (segment === "." || lower === "%2e") {
                if (last) {
                    out.push("");
                }
            } else {
                out.push(segment);
            }
        });
        return "/" + out.join("/");
    }

    function parseHost(host, special) {
        if (!special) {
            return percentEncode(host, "path");
        }
        host = decodeURIComponentSafe(host).toLowerCase();
        if (host === "" || /[\u0000\t\n\r #\/:<>?@\[\\\]^|%]/.test(host.replace(/^\[[0-9a-f:.]+\]$/, "h"))) {
            return null;
        }
        return host;
    }

    function decodeURIComponentSafe(text) {
        try {
            return decodeURIComponent(text);
        } catch (error) {
            return text;
        }
    }

    // The parts of an absolute URL, or null when `input` is not one.
    function parseAbsolute(input) {
        var scheme = /^([a-zA-Z][a-zA-Z0-9+.\-]*):/.exec(input);
        if (!scheme) {
            return null;
        }
        var protocol = scheme[1].toLowerCase() + ":";
        var rest = input.slice(scheme[0].length);
        var special = isSpecial(protocol);
        if (special) {
            rest = rest.replace(/\\/g, "/");
        }
        var parts = { protocol: protocol, username: "", password: "", hostname: "", port: "", pathname: "",
            search: "", hash: "", opaque: false };
        var hashAt = rest.indexOf("#");
        if (hashAt >= 0) {
            parts.hash = rest.slice(hashAt);
            rest = rest.slice(0, hashAt);
        }
        var queryAt = rest.indexOf("?");
        if (queryAt >= 0) {
            parts.search = rest.slice(queryAt);
            rest = rest.slice(0, queryAt);
        }
        if (special || rest.slice(0, 2) === "//") {
            if (special) {
                rest = rest.replace(/^\/*/, "//");
            }
            if (rest.slice(0, 2) === "//") {
                rest = rest.slice(2);
                var pathAt = rest.indexOf("/");
                var authority = pathAt >= 0 ? rest.slice(0, pathAt) : rest;
                rest = pathAt >= 0 ? rest.slice(pathAt) : "";
                var at = authority.lastIndexOf("@");
                if (at >= 0) {
                    var credentials = authority.slice(0, at), colon = credentials.indexOf(":");
                    parts.username = percentEncode(colon >= 0 ? credentials.slice(0, colon) : credentials, "userinfo");
                    parts.password = colon >= 0 ? percentEncode(credentials.slice(colon + 1), "userinfo") : "";
                    authority = authority.slice(at + 1);
                }
                var port = /:(\d*)$/.exec(authority);
                if (port) {
                    authority = authority.slice(0, port.index);
                    var number = port[1] === "" ? "" : String(parseInt(port[1], 10));
                    if (number !== "" && Number(number) > 65535) {
                        return null;
                    }
                    parts.port = number === defaultPorts[protocol] ? "" : number;
                }
                var host = parseHost(authority, special && protocol !== "file:");
                if (host === null) {
                    if (!(protocol === "file:" && authority === "")) {
                        return null;
                    }
                    host = "";
                }
                parts.hostname = host;
            }
            parts.pathname = normalizePath(percentEncode(rest === "" ? "/" : rest.charAt(0) === "/" ? rest : "/" + rest, "path"));
        } else if (rest.charAt(0) === "/") {
            parts.pathname = normalizePath(percentEncode(rest, "path"));
        } else {
            parts.opaque = true;
            parts.pathname = percentEncode(rest, "opaquePath");
        }
        return finishParts(parts, special);
    }

    function finishParts(parts, special) {
        parts.search = parts.search === "" ? "" : percentEncode(parts.search, special ? "specialQuery" : "query");
        parts.hash = parts.hash === "" ? "" : percentEncode(parts.hash, "fragment");
        return parts;
    }

    // `input` resolved against the parsed `base`.
    function parseRelative(input, base) {
        var special = isSpecial(base.protocol);
        if (special) {
            input = input.replace(/\\/g, "/");
        }
        if (base.opaque) {
            if (input.charAt(0) !== "#") {
                return null;
            }
            var opaque = copyParts(base);
            opaque.hash = percentEncode(input, "fragment");
            return opaque;
        }
        if (input.slice(0, 2) === "//") {
            return parseAbsolute(base.protocol + input);
        }
        var parts = copyParts(base);
        var hashAt = input.indexOf("#");
        var hash = hashAt >= 0 ? input.slice(hashAt) : "";
        var beforeHash = hashAt >= 0 ? input.slice(0, hashAt) : input;
        var queryAt = beforeHash.indexOf("?");
        var search = queryAt >= 0 ? beforeHash.slice(queryAt) : null;
        var path = queryAt >= 0 ? beforeHash.slice(0, queryAt) : beforeHash;
        parts.hash = hash;
        if (path === "") {
            if (search !== null) {
                parts.search = search;
            }
        } else {
            var directory = path.charAt(0) === "/" ? "" : base.pathname.replace(/[^\/]*$/, "");
            parts.pathname = normalizePath(percentEncode(directory + path, "path"));
            if (parts.pathname.charAt(0) !== "/") {
                parts.pathname = "/" + parts.pathname;
            }
            parts.search = search === null ? "" : search;
        }
        return finishParts(parts, special);
    }

    function copyParts(parts) {
        var copy = {};
        Object.keys(parts).forEach(function (key) { copy[key] = parts[key]; });
        return copy;
    }

    function parse(input, base) {
        input = String(input).replace(/^[\u0000-\u0020]+|[\u0000-\u0020]+$/g, "").replace(/[\t\n\r]/g, "");
        var scheme = /^([a-zA-Z][a-zA-Z0-9+.\-]*):/.exec(input);
        var protocol = scheme ? scheme[1].toLowerCase() + ":" : "";
        // "http:foo" with a base of the same special scheme is relative to it.
        if (base && scheme && isSpecial(protocol) && protocol === base.protocol &&
            !/^[a-zA-Z][a-zA-Z0-9+.\-]*:[\/\\]/.test(input)) {
            return parseRelative(input.slice(scheme[0].length), base);
        }
        // With a scheme of its own, an input that does not parse ("ws://" without a host) fails:
        // it is no path relative to the base.
        if (scheme) {
            return parseAbsolute(input);
        }
        return base ? parseRelative(input, base) : null;
    }

    function serialize(parts) {
        var authority = "";
        if (!parts.opaque && (parts.hostname !== "" || isSpecial(parts.protocol))) {
            var credentials = parts.username + (parts.password ? ":" + parts.password : "");
            authority = "//" + (credentials ? credentials + "@" : "") + parts.hostname + (parts.port ? ":" + parts.port : "");
        }
        return parts.protocol + authority + parts.pathname + parts.search + parts.hash;
    }

    // ---- URLSearchParams ---------------------------------------------------------------------

    // application/x-www-form-urlencoded: letters, digits and *-._ stay, a space is "+".
    function formEncode(text) {
        var bytes = data.utf8Encode(String(text)), out = "";
        for (var i = 0; i < bytes.length; ++i) {
            var b = bytes[i];
            if ((b >= 0x30 && b <= 0x39) || (b >= 0x41 && b <= 0x5A) || (b >= 0x61 && b <= 0x7A) ||
                b === 0x2A || b === 0x2D || b === 0x2E || b === 0x5F) {
                out += String.fromCharCode(b);
            } else {
                out += b === 0x20 ? "+" : "%" + (b < 16 ? "0" : "") + b.toString(16).toUpperCase();
            }
        }
        return out;
    }
    function formDecode(text) {
        return decodeURIComponentSafe(text.replace(/\+/g, " "));
    }

    function URLSearchParams(init) {
        Object.defineProperty(this, "_list", { value: [], writable: true });
        Object.defineProperty(this, "_url", { value: null, writable: true });
        if (init instanceof URLSearchParams) {
            this._list = init._list.map(function (pair) { return pair.slice(); });
        } else if (init && typeof init === "object") {
            var list = this._list;
            if (typeof init[Symbol.iterator] === "function") {
                Array.from(init).forEach(function (pair) {
                    if (!pair || pair.length !== 2) {
                        throw new TypeError("URLSearchParams: each pair needs a name and a value");
                    }
                    list.push([String(pair[0]), String(pair[1])]);
                });
            } else {
                Object.keys(init).forEach(function (key) { list.push([key, String(init[key])]); });
            }
        } else if (init !== undefined && init !== null) {
            this._parse(String(init));
        }
    }
    URLSearchParams.prototype._parse = function (text) {
        this._list = [];
        var list = this._list;
        text.replace(/^\?/, "").split("&").forEach(function (piece) {
            if (piece === "") {
                return;
            }
            var equals = piece.indexOf("=");
            list.push(equals >= 0 ? [formDecode(piece.slice(0, equals)), formDecode(piece.slice(equals + 1))] :
                [formDecode(piece), ""]);
        });
    };
    URLSearchParams.prototype._changed = function () {
        if (this._url) {
            var text = this.toString();
            this._url._parts.search = text ? "?" + text : "";
        }
    };
    URLSearchParams.prototype.append = function (name, value) {
        this._list.push([String(name), String(value)]);
        this._changed();
    };
    URLSearchParams.prototype.delete = function (name, value) {
        name = String(name);
        this._list = this._list.filter(function (pair) {
            return pair[0] !== name || (value !== undefined && pair[1] !== String(value));
        });
        this._changed();
    };
    URLSearchParams.prototype.get = function (name) {
        name = String(name);
        for (var i = 0; i < this._list.length; ++i) {
            if (this._list[i][0] === name) {
                return this._list[i][1];
            }
        }
        return null;
    };
    URLSearchParams.prototype.getAll = function (name) {
        name = String(name);
        return this._list.filter(function (pair) { return pair[0] === name; }).map(function (pair) { return pair[1]; });
    };
    URLSearchParams.prototype.has = function (name, value) {
        name = String(name);
        return this._list.some(function (pair) {
            return pair[0] === name && (value === undefined || pair[1] === String(value));
        });
    };
    URLSearchParams.prototype.set = function (name, value) {
        name = String(name);
        var found = false;
        this._list = this._list.filter(function (pair) {
            if (pair[0] !== name) {
                return true;
            }
            if (found) {
                return false;
            }
            found = true;
            pair[1] = String(value);
            return true;
        });
        if (!found) {
            this._list.push([name, String(value)]);
        }
        this._changed();
    };
    URLSearchParams.prototype.sort = function () {
        // A stable sort by code units of the names.
        this._list = this._list.map(function (pair, index) { return [pair, index]; }).sort(function (a, b) {
            return a[0][0] < b[0][0] ? -1 : a[0][0] > b[0][0] ? 1 : a[1] - b[1];
        }).map(function (entry) { return entry[0]; });
        this._changed();
    };
    URLSearchParams.prototype.forEach = function (callback, thisArg) {
        this._list.slice().forEach(function (pair) { callback.call(thisArg, pair[1], pair[0], this); }, this);
    };
    URLSearchParams.prototype.toString = function () {
        return this._list.map(function (pair) { return formEncode(pair[0]) + "=" + formEncode(pair[1]); }).join("&");
    };
    URLSearchParams.prototype.entries = function () {
        return this._list.map(function (pair) { return pair.slice(); })[Symbol.iterator]();
    };
    URLSearchParams.prototype.keys = function () {
        return this._list.map(function (pair) { return pair[0]; })[Symbol.iterator]();
    };
    URLSearchParams.prototype.values = function () {
        return this._list.map(function (pair) { return pair[1]; })[Symbol.iterator]();
    };
    URLSearchParams.prototype[Symbol.iterator] = URLSearchParams.prototype.entries;
    Object.defineProperty(URLSearchParams.prototype, "size", { get: function () { return this._list.length; } });

    // ---- URL ---------------------------------------------------------------------------------

    function URL(input, baseUrl) {
        var base = null;
        if (baseUrl !== undefined) {
            base = baseUrl instanceof URL ? baseUrl._parts : parse(String(baseUrl), null);
            if (!base) {
                throw invalid(baseUrl);
            }
        }
        var parts = parse(input instanceof URL ? input.href : String(input), base);
        if (!parts) {
            throw invalid(input);
        }
        Object.defineProperty(this, "_parts", { value: parts, writable: true });
        var params = new URLSearchParams(parts.search);
        params._url = this;
        Object.defineProperty(this, "searchParams", { value: params, enumerable: true });
    }
    URL.prototype._replace = function (href) {
        var parts = parse(href, null);
        if (parts) {
            this._parts = parts;
            this.searchParams._parse(parts.search);
        }
    };
    URL.prototype.toString = URL.prototype.toJSON = function () { return serialize(this._parts); };

    function accessor(name, get, set) {
        Object.defineProperty(URL.prototype, name, { get: get, set: set, enumerable: true, configurable: true });
    }
    accessor("href", function () { return serialize(this._parts); }, function (value) {
        var parts = parse(String(value), null);
        if (!parts) {
            throw invalid(value);
        }
        this._replace(String(value));
    });
    accessor("origin", function () {
        var parts = this._parts;
        if (parts.protocol === "blob:") {
            try {
                return new URL(parts.pathname).origin;
            } catch (error) {
                return "null";
            }
        }
        if (!isSpecial(parts.protocol) || parts.protocol === "file:") {
            return "null";
        }
        return parts.protocol + "//" + parts.hostname + (parts.port ? ":" + parts.port : "");
    });
    accessor("protocol", function () { return this._parts.protocol; }, function (value) {
        var protocol = String(value).replace(/:.*$/, "").toLowerCase() + ":";
        if (/^[a-z][a-z0-9+.\-]*:$/.test(protocol) && isSpecial(protocol) === isSpecial(this._parts.protocol)) {
            var parts = copyParts(this._parts);
            parts.protocol = protocol;
            if (parts.port === defaultPorts[protocol]) {
                parts.port = "";
            }
            this._parts = parts;
        }
    });
    accessor("username", function () { return this._parts.username; }, function (value) {
        this._parts.username = percentEncode(String(value), "userinfo");
    });
    accessor("password", function () { return this._parts.password; }, function (value) {
        this._parts.password = percentEncode(String(value), "userinfo");
    });
    accessor("host", function () {
        return this._parts.hostname + (this._parts.port ? ":" + this._parts.port : "");
    }, function (value) {
        this._replace(this.protocol + "//" + String(value) + this.pathname + this.search + this.hash);
    });
    accessor("hostname", function () { return this._parts.hostname; }, function (value) {
        var host = parseHost(String(value), isSpecial(this._parts.protocol));
        if (host !== null && !this._parts.opaque) {
            this._parts.hostname = host;
        }
    });
    accessor("port", function () { return this._parts.port; }, function (value) {
        var match = /^\d*/.exec(String(value))[0];
        if (match === "" || Number(match) <= 65535) {
            var port = match === "" ? "" : String(Number(match));
            this._parts.port = port === defaultPorts[this._parts.protocol] ? "" : port;
        }
    });
    accessor("pathname", function () { return this._parts.pathname; }, function (value) {
        if (!this._parts.opaque) {
            var path = String(value);
            this._parts.pathname = normalizePath(percentEncode(path.charAt(0) === "/" ? path : "/" + path, "path"));
        }
    });
    accessor("search", function () {
        return this._parts.search === "?" ? "" : this._parts.search;
    }, function (value) {
        var text = String(value).replace(/^\?/, "");
        this._parts.search = text === "" ? "" : percentEncode("?" + text, isSpecial(this._parts.protocol) ? "specialQuery" : "query");
        this.searchParams._parse(text);
    });
    accessor("hash", function () {
        return this._parts.hash === "#" ? "" : this._parts.hash;
    }, function (value) {
        var text = String(value).replace(/^#/, "");
        this._parts.hash = text === "" ? "" : percentEncode("#" + text, "fragment");
    });

    URL.canParse = function (input, baseUrl) {
        try {
            new URL(input, baseUrl);
            return true;
        } catch (error) {
            return false;
        }
    };
    URL.parse = function (input, baseUrl) {
        try {
            return new URL(input, baseUrl);
        } catch (error) {
            return null;
        }
    };
    URL.createObjectURL = data.createObjectURL;
    URL.revokeObjectURL = data.revokeObjectURL;

    adapter.url = { URL: URL, URLSearchParams: URLSearchParams };

    if (!("URL" in global)) {
        global.URL = URL;
        global.webkitURL = URL;
    }
    if (!("URLSearchParams" in global)) {
        global.URLSearchParams = URLSearchParams;
    }
})(typeof tavix_native === "object" ? tavix_native : null);
