// The text the runtime's store keeps for a value that is neither a number nor a text: the value's
// structured copy as a browser's IndexedDB keeps it (dates, regular expressions, maps, sets,
// array buffers and their views, blobs, big integers, errors, NaN, -0, undefined members, holes
// and objects met twice), written as tagged JSON. Functions and symbols cannot be kept: a
// DataCloneError, as in a browser. Pure script.
(function (native) {
    "use strict";

    var adapter = native && native._adapter;
    var global = native && (native.global || Function("return this")());
    if (!adapter || !adapter.base || !global || adapter.idbValues) {
        return;
    }
    var DOMException = adapter.base.DOMException;
    var kMostDepth = 2000;
    var viewTypes = ["Int8Array", "Uint8Array", "Uint8ClampedArray", "Int16Array", "Uint16Array", "Int32Array",
        "Uint32Array", "Float32Array", "Float64Array", "BigInt64Array", "BigUint64Array", "DataView"];

    function cloneError(what) {
        return new DOMException("Failed to store the value: " + what + " could not be cloned.", "DataCloneError");
    }
    function bytesToText(bytes) {
        var text = "";
        for (var at = 0; at < bytes.length; at += 8192) {
            text += String.fromCharCode.apply(null, bytes.subarray(at, at + 8192));
        }
        return global.btoa(text);
    }
    function textToBytes(text) {
        var binary = global.atob(text), bytes = new Uint8Array(binary.length);
        for (var i = 0; i < binary.length; ++i) {
            bytes[i] = binary.charCodeAt(i);
        }
        return bytes;
    }
    function ownEntries(object, encode, depth) {
        return Object.keys(object).map(function (key) { return [key, encode(object[key], depth + 1)]; });
    }

    // A tree JSON can carry: texts, finite numbers, booleans and null stand for themselves; every
    // other value is an object whose "$" names its kind. Objects are numbered as they are met, and
    // one met again is {"$": "r", "i": its number}.
    function toTree(value) {
        var seen = new Map();
        function encode(item, depth) {
            switch (typeof item) {
            case "string":
            case "boolean":
                return item;
            case "number":
                return isFinite(item) && !Object.is(item, -0) ? item : { $: "n", v: Object.is(item, -0) ? "-0" : String(item) };
            case "undefined":
                return { $: "u" };
            case "bigint":
                return { $: "b", v: String(item) };
            case "function":
            case "symbol":
                throw cloneError(typeof item === "symbol" ? "A symbol" : "A function");
            }
            if (item === null) {
                return null;
            }
            if (seen.has(item)) {
                return { $: "r", i: seen.get(item) };
            }
            if (depth > kMostDepth) {
                throw cloneError("An object nested this deeply");
            }
            seen.set(item, seen.size);
            var tag = Object.prototype.toString.call(item).slice(8, -1);
            var Blob = adapter.data && adapter.data.Blob;
            if (Blob && item instanceof Blob) {
                var file = typeof global.File === "function" && item instanceof global.File;
                return { $: "f", v: bytesToText(item._bytes), t: item.type, n: file ? item.name : null,
                    m: file ? item.lastModified : 0 };
            }
            switch (tag) {
            case "Date": return { $: "d", v: encode(item.getTime(), depth + 1) };
            case "RegExp": return { $: "x", s: item.source, f: item.flags };
            case "Boolean": case "Number": case "String": case "BigInt":
                return { $: "w", v: encode(item.valueOf(), depth + 1) };
            case "ArrayBuffer": return { $: "ab", v: bytesToText(new Uint8Array(item)) };
            case "Map":
                var pairs = [];
                item.forEach(function (v, k) { pairs.push([encode(k, depth + 1), encode(v, depth + 1)]); });
                return { $: "m", v: pairs };
            case "Set":
                var members = [];
                item.forEach(function (v) { members.push(encode(v, depth + 1)); });
                return { $: "s", v: members };
            case "Error":
                return { $: "e", n: String(item.name), m: String(item.message) };
            case "Array":
                return { $: "a", l: item.length, e: ownEntries(item, encode, depth) };
            }
            if (viewTypes.indexOf(tag) >= 0) {
                return { $: "t", t: tag, b: encode(item.buffer, depth + 1), o: item.byteOffset,
                    l: tag === "DataView" ? item.byteLength : item.length };
            }
            if (tag === "Object" || typeof item === "object") {
                if (tag === "WeakMap" || tag === "WeakSet" || tag === "Promise" || tag === "WeakRef") {
                    throw cloneError("#<" + tag + ">");
                }
                return { $: "o", e: ownEntries(item, encode, depth) };
            }
            throw cloneError("#<" + tag + ">");
        }
        return encode(value, 0);
    }

    function fromTree(tree) {
        var made = [];
        function remember(value) {
            made.push(value);
            return value;
        }
        function fill(target, entries) {
            entries.forEach(function (entry) { target[entry[0]] = decode(entry[1]); });
            return target;
        }
        function decode(node) {
            if (node === null || typeof node !== "object") {
                return node;
            }
            switch (node.$) {
            case "n": return node.v === "-0" ? -0 : Number(node.v);
            case "u": return undefined;
            case "b": return BigInt(node.v);
            case "r": return made[node.i];
            case "d": return remember(new Date(decode(node.v)));
            case "x": return remember(new RegExp(node.s, node.f));
            case "w":
                var at = made.length;
                made.push(null);
                made[at] = Object(decode(node.v));
                return made[at];
            case "ab": return remember(textToBytes(node.v).buffer);
            case "f":
                var bytes = textToBytes(node.v);
                if (node.n !== null && typeof global.File === "function") {
                    return remember(new global.File([bytes], node.n, { type: node.t, lastModified: node.m }));
                }
                return remember(new adapter.data.Blob([bytes], { type: node.t }));
            case "m":
                var map = remember(new Map());
                node.v.forEach(function (pair) { map.set(decode(pair[0]), decode(pair[1])); });
                return map;
            case "s":
                var set = remember(new Set());
                node.v.forEach(function (member) { set.add(decode(member)); });
                return set;
            case "e":
                var Kind = ["EvalError", "RangeError", "ReferenceError", "SyntaxError", "TypeError", "URIError"]
                    .indexOf(node.n) >= 0 ? global[node.n] : Error;
                var error = remember(new Kind(node.m));
                if (Kind === Error && node.n !== "Error") {
                    error.name = node.n;
                }
                return error;
            case "a":
                var array = remember(new Array(node.l));
                return fill(array, node.e);
            case "t":
                var at2 = made.length;
                made.push(null);
                var buffer = decode(node.b);
                // Only the view kinds the encoder writes.
                var View = viewTypes.indexOf(node.t) >= 0 ? global[node.t] : Uint8Array;
                made[at2] = new View(buffer, node.o, node.l);
                return made[at2];
            case "o":
                return fill(remember({}), node.e);
            }
            return undefined;
        }
        return decode(tree);
    }

    adapter.idbValues = {
        // The text kept for the value (behind the store's marker).
        encode: function (value) { return JSON.stringify(toTree(value)); },
        decode: function (text) { return fromTree(JSON.parse(text)); }
    };
})(typeof tavix_native === "object" ? tavix_native : null);
