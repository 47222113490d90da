// The web-game adapter's data types: text encoding, Blob and File with FileReader, object URLs,
// structuredClone, queueMicrotask and abort signals. Pure script: nothing native stands behind
// them.
(function (native) {
    "use strict";

    var adapter = native && native._adapter;
    if (!adapter) {
        return;
    }
    var global = native.global || Function("return this")();
    var base = adapter.base;
    var DOMException = base.DOMException, Event = base.Event, EventTarget = base.EventTarget;

    // ---- text encoding -----------------------------------------------------------------------

    // The length of utf8Encode(text), without making the bytes.
    function utf8Length(text) {
        text = String(text);
        var length = 0;
        for (var i = 0; i < text.length; ++i) {
            var c = text.charCodeAt(i);
            if (c < 0x80) {
                length += 1;
            } else if (c < 0x800) {
                length += 2;
            } else if (c <= 0xDBFF && c >= 0xD800 && (text.charCodeAt(i + 1) & 0xFC00) === 0xDC00) {
                length += 4;
                ++i;
            } else {
                // A lone surrogate is U+FFFD, three bytes like the rest of the plane.
                length += 3;
            }
        }
        return length;
    }

    // UTF-8 of a string; lone surrogates become U+FFFD, as a browser's encoder does.
    function utf8Encode(text) {
        text = String(text);
        var out = new Uint8Array(text.length * 3);
        var at = 0;
        for (var i = 0; i < text.length; ++i) {
            var c = text.charCodeAt(i);
            if (c >= 0xD800 && c <= 0xDFFF) {
                var next = text.charCodeAt(i + 1);
                if (c <= 0xDBFF && next >= 0xDC00 && next <= 0xDFFF) {
                    var point = 0x10000 + ((c - 0xD800) << 10) + (next - 0xDC00);
                    ++i;
                    out[at++] = 0xF0 | (point >> 18);
                    out[at++] = 0x80 | ((point >> 12) & 0x3F);
                    out[at++] = 0x80 | ((point >> 6) & 0x3F);
                    out[at++] = 0x80 | (point & 0x3F);
                    continue;
                }
                c = 0xFFFD;
            }
            if (c < 0x80) {
                out[at++] = c;
            } else if (c < 0x800) {
                out[at++] = 0xC0 | (c >> 6);
                out[at++] = 0x80 | (c & 0x3F);
            } else {
                out[at++] = 0xE0 | (c >> 12);
                out[at++] = 0x80 | ((c >> 6) & 0x3F);
                out[at++] = 0x80 | (c & 0x3F);
            }
        }
        return out.slice(0, at);
    }

    // Code units to a string, in slices small enough for apply's argument limit.
    function unitsToString(units, length) {
        var text = "";
        for (var start = 0; start < length; start += 8192) {
            text += String.fromCharCode.apply(null, units.subarray(start, Math.min(length, start + 8192)));
        }
        return text;
    }

    // Decodes UTF-8 from `bytes`; returns the text and how many bytes at the end begin a sequence
    // that is not complete yet (kept for the next call when streaming). Malformed sequences give
    // U+FFFD (or throw when `fatal`), one per maximal bad subpart, as the encoding standard says.
    function utf8Decode(bytes, fatal, streaming) {
        var units = new Uint16Array(bytes.length + 1);
        var n = 0, i = 0, length = bytes.length;
        function bad() {
            if (fatal) {
                throw new TypeError("The encoded data was not valid UTF-8");
            }
            units[n++] = 0xFFFD;
        }
        while (i < length) {
            var b = bytes[i];
            if (b < 0x80) {
                units[n++] = b;
                ++i;
                continue;
            }
            var need = b >= 0xC2 && b <= 0xDF ? 1 : b >= 0xE0 && b <= 0xEF ? 2 : b >= 0xF0 && b <= 0xF4 ? 3 : 0;
            if (!need) {
                bad();
                ++i;
                continue;
            }
            var lower = b === 0xE0 ? 0xA0 : b === 0xF0 ? 0x90 : 0x80;
            var upper = b === 0xED ? 0x9F : b === 0xF4 ? 0x8F : 0xBF;
            var point = b & (need === 1 ? 0x1F : need === 2 ? 0x0F : 0x07);
            var k = 1;
            for (; k <= need && i + k < length; ++k) {
                var next = bytes[i + k];
                if (next < lower || next > upper) {
                    break;
                }
                lower = 0x80;
                upper = 0xBF;
                point = (point << 6) | (next & 0x3F);
            }
            if (k <= need) {
                if (i + k >= length && streaming) {
                    return { text: unitsToString(units, n), pending: length - i };
                }
                bad();
                i += k;
                continue;
            }
            i += k;
            if (point >= 0x10000) {
                point -= 0x10000;
                units[n++] = 0xD800 + (point >> 10);
                units[n++] = 0xDC00 + (point & 0x3FF);
            } else {
                units[n++] = point;
            }
        }
        return { text: unitsToString(units, n), pending: 0 };
    }

    // ArrayBuffer, a view of one, or (for our own callers) a Blob's bytes, as a byte view.
    function bytesOf(source) {
        if (source instanceof ArrayBuffer) {
            return new Uint8Array(source);
        }
        if (ArrayBuffer.isView(source)) {
            return new Uint8Array(source.buffer, source.byteOffset, source.byteLength);
        }
        return null;
    }

    function TextEncoder() {}
    Object.defineProperty(TextEncoder.prototype, "encoding", { value: "utf-8" });
    TextEncoder.prototype.encode = function (text) {
        return utf8Encode(text === undefined ? "" : text);
    };
    TextEncoder.prototype.encodeInto = function (text, destination) {
        var encoded = utf8Encode(text);
        var written = Math.min(encoded.length, destination.length);
        // Never split a sequence: back off to the start of the last whole one.
        while (written < encoded.length && written > 0 && (encoded[written] & 0xC0) === 0x80) {
            --written;
        }
        destination.set(encoded.subarray(0, written));
        return { read: utf8Decode(encoded.subarray(0, written), false, false).text.length, written: written };
    };

    var encodingLabels = {
        "utf-8": "utf-8", "utf8": "utf-8", "unicode-1-1-utf-8": "utf-8",
        "utf-16le": "utf-16le", "utf-16": "utf-16le", "utf-16be": "utf-16be", "unicodefffe": "utf-16be",
        "latin1": "windows-1252", "iso-8859-1": "windows-1252", "ascii": "windows-1252",
        "us-ascii": "windows-1252", "windows-1252": "windows-1252",
        "gbk": "gbk", "gb2312": "gbk", "chinese": "gbk", "csgb2312": "gbk", "x-gbk": "gbk", "gb_2312": "gbk",
        "gb_2312-80": "gbk", "iso-ir-58": "gbk", "csiso58gb231280": "gbk", "gb18030": "gb18030",
        "big5": "big5", "big5-hkscs": "big5", "cn-big5": "big5", "csbig5": "big5", "x-x-big5": "big5",
        "shift_jis": "shift_jis", "sjis": "shift_jis", "ms_kanji": "shift_jis", "csshiftjis": "shift_jis",
        "ms932": "shift_jis", "windows-31j": "shift_jis", "x-sjis": "shift_jis", "euc-jp": "euc-jp",
        "cseucpkdfmtjapanese": "euc-jp", "x-euc-jp": "euc-jp", "euc-kr": "euc-kr", "korean": "euc-kr",
        "ks_c_5601-1987": "euc-kr", "windows-949": "euc-kr", "cseuckr": "euc-kr", "iso-2022-jp": "iso-2022-jp",
        "csiso2022jp": "iso-2022-jp"
    };
    // The East Asian encodings (WebGameCharsets.js), when the native side can decode them.
    var charsets = adapter.charsets, multiByte = {};
    charsets.names.forEach(function (name) { multiByte[name] = true; });

    // UTF-16 (little-endian unless `bigEndian`) from `bytes`: lone surrogates give U+FFFD (or throw
    // when `fatal`); when streaming, an odd last byte and a high surrogate that ends the chunk wait
    // for the next one.
    function utf16Decode(bytes, fatal, streaming, bigEndian) {
        var count = bytes.length >> 1, low = bigEndian ? 1 : 0;
        var units = new Uint16Array(count + 1);
        for (var i = 0; i < count; ++i) {
            units[i] = bytes[2 * i + low] | (bytes[2 * i + 1 - low] << 8);
        }
        var pending = bytes.length & 1;
        if (streaming && count > 0 && units[count - 1] >= 0xD800 && units[count - 1] < 0xDC00) {
            count -= 1;
            pending += 2;
        }
        var n = 0;
        for (var j = 0; j < count; ++j) {
            var unit = units[j];
            if (unit >= 0xD800 && unit < 0xDC00 && j + 1 < count && units[j + 1] >= 0xDC00 && units[j + 1] < 0xE000) {
                units[n++] = unit;
                units[n++] = units[++j];
            } else if (unit >= 0xD800 && unit < 0xE000) {
                if (fatal) {
                    throw new TypeError("The encoded data was not valid for encoding " + (bigEndian ? "utf-16be" : "utf-16le"));
                }
                units[n++] = 0xFFFD;
            } else {
                units[n++] = unit;
            }
        }
        if (pending && !streaming) {
            if (fatal) {
                throw new TypeError("The encoded data was not valid for encoding " + (bigEndian ? "utf-16be" : "utf-16le"));
            }
            units[n++] = 0xFFFD;
            pending = 0;
        }
        return { text: unitsToString(units, n), pending: pending };
    }

    // What windows-1252 (the encoding behind the latin1 labels) puts at 0x80..0x9F.
    var windows1252High = [
        0x20AC, 0x81, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,
        0x017D, 0x8F, 0x90, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A,
        0x0153, 0x9D, 0x017E, 0x0178
    ];

    function TextDecoder(label, options) {
        var name = encodingLabels[String(label === undefined ? "utf-8" : label).trim().toLowerCase()];
        if (!name || (multiByte[name] && !charsets.available)) {
            throw new RangeError("The encoding label provided ('" + label + "') is invalid.");
        }
        options = options || {};
        Object.defineProperties(this, {
            encoding: { value: name, enumerable: true },
            fatal: { value: !!options.fatal, enumerable: true },
            ignoreBOM: { value: !!options.ignoreBOM, enumerable: true }
        });
        this._streaming = false;
    }
    TextDecoder.prototype.decode = function (input, options) {
        var streaming = !!(options && options.stream);
        var bytes = input === undefined ? new Uint8Array(0) : bytesOf(input);
        if (!bytes) {
            throw new TypeError("TextDecoder.decode: the argument is not an ArrayBuffer or a view of one");
        }
        // A call after one that ended the stream (or threw) starts a new one.
        if (!this._streaming) {
            this._pending = new Uint8Array(0);
            this._started = false;
            this._charsetState = {};
        }
        this._streaming = streaming;
        if (this._pending.length) {
            var joined = new Uint8Array(this._pending.length + bytes.length);
            joined.set(this._pending);
            joined.set(bytes, this._pending.length);
            bytes = joined;
        }
        var text, pending = 0, unicode = true;
        if (this.encoding === "utf-8") {
            var decoded = utf8Decode(bytes, this.fatal, streaming);
            text = decoded.text;
            pending = decoded.pending;
        } else if (this.encoding === "utf-16le" || this.encoding === "utf-16be") {
            var decodedUnits = utf16Decode(bytes, this.fatal, streaming, this.encoding === "utf-16be");
            text = decodedUnits.text;
            pending = decodedUnits.pending;
        } else if (multiByte[this.encoding]) {
            text = charsets.decode(this.encoding, this._charsetState, bytes, this.fatal, streaming);
            pending = this._charsetState.pending;
            unicode = false;
        } else {
            var latin = new Uint16Array(bytes.length);
            for (var k = 0; k < bytes.length; ++k) {
                var b = bytes[k];
                latin[k] = b >= 0x80 && b < 0xA0 ? windows1252High[b - 0x80] : b;
            }
            text = unitsToString(latin, latin.length);
            unicode = false;
        }
        this._pending = pending ? bytes.slice(bytes.length - pending) : new Uint8Array(0);
        // Only the Unicode encodings have a byte order mark to drop.
        if (unicode && !this._started && !this.ignoreBOM && text.charCodeAt(0) === 0xFEFF) {
            text = text.slice(1);
        }
        this._started = this._started || text.length > 0;
        return text;
    };

    // ---- Blob, File, FileReader --------------------------------------------------------------

    function Blob(parts, options) {
        var chunks = [], total = 0;
        if (parts !== undefined) {
            // Any iterable object (an array, a Set), as a browser takes a sequence.
            if (parts === null || typeof parts !== "object" || typeof parts[Symbol.iterator] !== "function") {
                throw new TypeError("Blob: the parts are not a sequence");
            }
            parts = Array.from(parts);
            for (var i = 0; i < parts.length; ++i) {
                var part = parts[i];
                var bytes = part instanceof Blob ? part._bytes : bytesOf(part) || utf8Encode(part);
                chunks.push(bytes);
                total += bytes.length;
            }
        }
        var all = new Uint8Array(total), at = 0;
        chunks.forEach(function (chunk) {
            all.set(chunk, at);
            at += chunk.length;
        });
        var type = options && options.type !== undefined ? String(options.type) : "";
        Object.defineProperty(this, "_bytes", { value: all });
        Object.defineProperty(this, "_type", { value: /[^\u0020-\u007e]/.test(type) ? "" : type.toLowerCase() });
    }
    Object.defineProperties(Blob.prototype, {
        size: { get: function () { return this._bytes.length; }, configurable: true },
        type: { get: function () { return this._type; }, configurable: true }
    });
    function clampIndex(value, size, fallback) {
        value = value === undefined ? fallback : base.clampInteger(value, -Number.MAX_SAFE_INTEGER, Number.MAX_SAFE_INTEGER) || 0;
        return value < 0 ? Math.max(size + value, 0) : Math.min(value, size);
    }
    Blob.prototype.slice = function (start, end, type) {
        var size = this._bytes.length;
        var from = clampIndex(start, size, 0), to = clampIndex(end, size, size);
        return new Blob([this._bytes.subarray(from, Math.max(from, to))], { type: type === undefined ? "" : type });
    };
    // Reads end on a later task, as a browser's do: reactions queued before them run first.
    function later(read) {
        return new Promise(function (resolve) {
            base.setTimeout(function () { resolve(read()); }, 0);
        });
    }
    Blob.prototype.arrayBuffer = function () {
        var bytes = this._bytes;
        return later(function () { return bytes.slice().buffer; });
    };
    Blob.prototype.text = function () {
        var bytes = this._bytes;
        return later(function () { return utf8Decode(bytes, false, false).text; });
    };
    Blob.prototype.bytes = function () {
        var bytes = this._bytes;
        return later(function () { return bytes.slice(); });
    };
    Object.defineProperty(Blob.prototype, Symbol.toStringTag, { value: "Blob" });

    function File(parts, name, options) {
        if (arguments.length < 2) {
            throw new TypeError("File: a name is required");
        }
        Blob.call(this, parts, options);
        // Read-only, as a browser's are; the date is a whole number of milliseconds.
        var date = options && options.lastModified !== undefined ? Math.trunc(Number(options.lastModified)) || 0 : Date.now();
        Object.defineProperty(this, "_name", { value: String(name) });
        Object.defineProperty(this, "_lastModified", { value: date });
    }
    File.prototype = Object.create(Blob.prototype);
    File.prototype.constructor = File;
    Object.defineProperties(File.prototype, {
        name: { get: function () { return this._name; }, configurable: true },
        lastModified: { get: function () { return this._lastModified; }, configurable: true }
    });
    Object.defineProperty(File.prototype, Symbol.toStringTag, { value: "File" });

    // Latin-1 text of bytes (one character per byte), the form btoa takes.
    function binaryString(bytes) {
        return unitsToString(bytes, bytes.length);
    }

    function dataUrlOf(blob) {
        return "data:" + (blob.type || "application/octet-stream") + ";base64," + native.btoa_atob(binaryString(blob._bytes), true);
    }

    function FileReader() {
        EventTarget.call(this);
        this.readyState = FileReader.EMPTY;
        this.result = null;
        this.error = null;
        this._read = 0;
    }
    FileReader.prototype = Object.create(EventTarget.prototype);
    FileReader.prototype.constructor = FileReader;
    [FileReader, FileReader.prototype].forEach(function (target) {
        target.EMPTY = 0;
        target.LOADING = 1;
        target.DONE = 2;
    });
    FileReader.prototype._start = function (blob, convert) {
        if (!(blob instanceof Blob)) {
            throw new TypeError("FileReader: the argument is not a Blob");
        }
        if (this.readyState === FileReader.LOADING) {
            throw new DOMException("The reader is already reading", "InvalidStateError");
        }
        var reader = this, read = ++this._read;
        this.readyState = FileReader.LOADING;
        this.result = null;
        this.error = null;
        // The result comes on a later task, as in a browser: the reader is still loading, with no
        // result, through loadstart and progress (none for an empty blob). A listener that starts
        // another read ends this one's events.
        base.setTimeout(function () {
            var size = blob.size;
            var events = ["loadstart", "progress"].filter(function (type) { return type !== "progress" || size > 0; });
            for (var i = 0; i < events.length; ++i) {
                if (read !== reader._read) {
                    return;
                }
                reader.dispatchEvent(progressEvent(events[i], events[i] === "loadstart" ? 0 : size, size));
            }
            if (read !== reader._read) {
                return;
            }
            reader.result = convert(blob);
            reader.readyState = FileReader.DONE;
            reader.dispatchEvent(progressEvent("load", size, size));
            if (read === reader._read && reader.readyState !== FileReader.LOADING) {
                reader.dispatchEvent(progressEvent("loadend", size, size));
            }
        }, 0);
    };
    FileReader.prototype.readAsArrayBuffer = function (blob) {
        this._start(blob, function (b) { return b._bytes.slice().buffer; });
    };
    // What readAsText decodes with: a byte order mark first, then a label the decoder knows, then
    // UTF-8 (an unknown label is no error; a browser does not look at the blob's type).
    function readerEncoding(bytes, label) {
        if (bytes[0] === 0xEF && bytes[1] === 0xBB && bytes[2] === 0xBF) {
            return "utf-8";
        }
        if ((bytes[0] === 0xFE && bytes[1] === 0xFF) || (bytes[0] === 0xFF && bytes[1] === 0xFE)) {
            return bytes[0] === 0xFE ? "utf-16be" : "utf-16le";
        }
        if (label !== undefined) {
            try {
                return new TextDecoder(label).encoding;
            } catch (unknown) {
                // UTF-8 then
            }
        }
        return "utf-8";
    }
    FileReader.prototype.readAsText = function (blob, label) {
        this._start(blob, function (b) { return new TextDecoder(readerEncoding(b._bytes, label)).decode(b._bytes); });
    };
    FileReader.prototype.readAsDataURL = function (blob) {
        this._start(blob, dataUrlOf);
    };
    FileReader.prototype.readAsBinaryString = function (blob) {
        this._start(blob, function (b) { return binaryString(b._bytes); });
    };
    FileReader.prototype.abort = function () {
        if (this.readyState !== FileReader.LOADING) {
            return;
        }
        ++this._read;
        this.readyState = FileReader.DONE;
        this.result = null;
        this.error = new DOMException("The read was aborted", "AbortError");
        this.dispatchEvent(new ProgressEvent("abort"));
        this.dispatchEvent(new ProgressEvent("loadend"));
    };

    function ProgressEvent(type, init) {
        Event.call(this, type, init);
        init = init || {};
        this.lengthComputable = !!init.lengthComputable;
        this.loaded = Number(init.loaded) || 0;
        this.total = Number(init.total) || 0;
    }
    ProgressEvent.prototype = Object.create(Event.prototype);
    ProgressEvent.prototype.constructor = ProgressEvent;
    function progressEvent(type, loaded, total) {
        return new ProgressEvent(type, { lengthComputable: true, loaded: loaded, total: total });
    }

    // ---- object URLs -------------------------------------------------------------------------

    var objectUrls = new Map();
    var lastObjectUrl = 0;

    function createObjectURL(blob) {
        if (!(blob instanceof Blob)) {
            throw new TypeError("URL.createObjectURL: the argument is not a Blob");
        }
        var origin = base.location.origin && base.location.origin !== "//" ? base.location.origin : "null";
        var id = (++lastObjectUrl).toString(16);
        var url = "blob:" + origin + "/" + "00000000-0000-4000-8000-000000000000".slice(0, 36 - id.length) + id;
        objectUrls.set(url, blob);
        return url;
    }
    function revokeObjectURL(url) {
        objectUrls.delete(String(url));
    }
    // The Blob an object URL stands for (a fragment does not count), or null.
    function blobOfUrl(url) {
        return objectUrls.get(String(url).replace(/#.*$/, "")) || null;
    }

    // ---- structuredClone ---------------------------------------------------------------------

    // Deep enough for any real data, and well within the script engine's stack.
    var kMostCloneDepth = 1000;

    function cloneError(what) {
        return new DOMException(what + " could not be cloned.", "DataCloneError");
    }

    function structuredClone(value) {
        var seen = new Map();
        function clone(item, depth) {
            if (item === null || (typeof item !== "object" && typeof item !== "function")) {
                if (typeof item === "symbol") {
                    throw cloneError("Symbol()");
                }
                return item;
            }
            if (typeof item === "function") {
                throw cloneError(String(item).slice(0, 40));
            }
            if (seen.has(item)) {
                return seen.get(item);
            }
            if (depth > kMostCloneDepth) {
                throw cloneError("An object nested this deeply");
            }
            var copy;
            var tag = Object.prototype.toString.call(item);
            if (tag === "[object Date]") {
                copy = new Date(item.getTime());
            } else if (tag === "[object RegExp]") {
                copy = new RegExp(item.source, item.flags);
            } else if (tag === "[object Boolean]" || tag === "[object Number]" || tag === "[object String]") {
                copy = Object(item.valueOf());
            } else if (item instanceof ArrayBuffer) {
                copy = item.slice(0);
            } else if (ArrayBuffer.isView(item)) {
                var buffer = clone(item.buffer, depth + 1);
                copy = item instanceof DataView ? new DataView(buffer, item.byteOffset, item.byteLength) :
                    new item.constructor(buffer, item.byteOffset, item.length);
            } else if (item instanceof Blob) {
                copy = item instanceof File ? new File([item], item.name, { type: item.type, lastModified: item.lastModified }) :
                    new Blob([item], { type: item.type });
            } else if (item instanceof Map) {
                copy = new Map();
                seen.set(item, copy);
                item.forEach(function (v, k) { copy.set(clone(k, depth + 1), clone(v, depth + 1)); });
                return copy;
            } else if (item instanceof Set) {
                copy = new Set();
                seen.set(item, copy);
                item.forEach(function (v) { copy.add(clone(v, depth + 1)); });
                return copy;
            } else if (item instanceof Error) {
                copy = new (global[item.name] && global[item.name].prototype instanceof Error ? global[item.name] : Error)(item.message);
            } else if (Array.isArray(item) || tag === "[object Object]") {
                copy = Array.isArray(item) ? new Array(item.length) : {};
                seen.set(item, copy);
                Object.keys(item).forEach(function (key) { copy[key] = clone(item[key], depth + 1); });
                return copy;
            } else {
                throw cloneError(tag);
            }
            seen.set(item, copy);
            return copy;
        }
        if (arguments.length === 0) {
            throw new TypeError("structuredClone: 1 argument required, but only 0 present.");
        }
        return clone(value, 0);
    }

    // ---- microtasks --------------------------------------------------------------------------

    var resolved = Promise.resolve();
    function queueMicrotask(callback) {
        if (typeof callback !== "function") {
            throw new TypeError("queueMicrotask: the argument is not a function");
        }
        resolved.then(function () {
            try {
                callback();
            } catch (error) {
                base.reportError(error);
            }
        });
    }

    // ---- abort signals -----------------------------------------------------------------------

    // Signals come from their controller and the static makers only.
    var signalKey = {};
    function AbortSignal(key) {
        if (key !== signalKey) {
            throw new TypeError("Illegal constructor");
        }
        EventTarget.call(this);
        this.aborted = false;
        this.reason = undefined;
        this.onabort = null;
    }
    AbortSignal.prototype = Object.create(EventTarget.prototype);
    AbortSignal.prototype.constructor = AbortSignal;
    AbortSignal.prototype.throwIfAborted = function () {
        if (this.aborted) {
            throw this.reason;
        }
    };
    AbortSignal.prototype._abort = function (reason) {
        if (this.aborted) {
            return;
        }
        this.aborted = true;
        this.reason = reason === undefined ? new DOMException("signal is aborted without reason", "AbortError") : reason;
        this.dispatchEvent(new Event("abort"));
    };
    AbortSignal.abort = function (reason) {
        var signal = new AbortSignal(signalKey);
        signal._abort(reason);
        return signal;
    };
    AbortSignal.timeout = function (milliseconds) {
        var signal = new AbortSignal(signalKey);
        base.setTimeout(function () {
            signal._abort(new DOMException("signal timed out", "TimeoutError"));
        }, milliseconds);
        return signal;
    };
    AbortSignal.any = function (signals) {
        var signal = new AbortSignal(signalKey);
        Array.prototype.forEach.call(signals, function (source) {
            if (source.aborted) {
                signal._abort(source.reason);
            } else {
                source.addEventListener("abort", function () { signal._abort(source.reason); });
            }
        });
        return signal;
    };

    function AbortController() {
        Object.defineProperty(this, "signal", { value: new AbortSignal(signalKey), enumerable: true });
    }
    AbortController.prototype.abort = function (reason) {
        this.signal._abort(reason);
    };

    // What the network, URL and window parts build on.
    adapter.data = {
        utf8Encode: utf8Encode,
        utf8Length: utf8Length,
        utf8Decode: function (bytes) { return utf8Decode(bytes, false, false).text; },
        bytesOf: bytesOf,
        binaryString: binaryString,
        Blob: Blob,
        createObjectURL: createObjectURL,
        revokeObjectURL: revokeObjectURL,
        blobOfUrl: blobOfUrl,
        dataUrlOf: dataUrlOf,
        ProgressEvent: ProgressEvent
    };

    var globals = {
        TextEncoder: TextEncoder,
        TextDecoder: TextDecoder,
        Blob: Blob,
        File: File,
        FileReader: FileReader,
        ProgressEvent: ProgressEvent,
        structuredClone: structuredClone,
        queueMicrotask: queueMicrotask,
        AbortSignal: AbortSignal,
        AbortController: AbortController
    };
    Object.keys(globals).forEach(function (name) {
        if (!(name in global)) {
            global[name] = globals[name];
        }
    });
})(typeof tavix_native === "object" ? tavix_native : null);
