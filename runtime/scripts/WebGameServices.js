// Page services engines and their libraries reach for beside the DOM: crypto over the system's
// random source, and resize / intersection observers (sizes change only with the window).
(function (native) {
    "use strict";

    var adapter = native && native._adapter;
    if (!adapter || !adapter.dom || !adapter.geometry) {
        return;
    }
    var global = native.global || Function("return this")();
    var base = adapter.base, dom = adapter.dom, Event = base.Event, EventTarget = base.EventTarget;
    var Element = dom.Element;
    var DOMException = base.DOMException, DOMRectReadOnly = adapter.geometry.DOMRectReadOnly;

    function defineGetter(object, name, get, set) {
        Object.defineProperty(object, name, { get: get, set: set, configurable: true, enumerable: true });
    }
    // Adds what the object lacks, leaving what a game or an earlier part put there.
    function fill(object, fields) {
        Object.keys(fields).forEach(function (name) {
            if (!(name in object)) {
                object[name] = fields[name];
            }
        });
    }

    // ---- crypto ------------------------------------------------------------------------------

    var integerArrays = [Int8Array, Uint8Array, Uint8ClampedArray, Int16Array, Uint16Array, Int32Array,
        Uint32Array, global.BigInt64Array, global.BigUint64Array].filter(Boolean);
    function getRandomValues(array) {
        if (this !== crypto) {
            throw new TypeError("Illegal invocation");
        }
        if (!ArrayBuffer.isView(array)) {
            throw new TypeError("Failed to execute 'getRandomValues' on 'Crypto': parameter 1 is not of type " +
                "'ArrayBufferView'.");
        }
        if (!integerArrays.some(function (Type) { return array instanceof Type; })) {
            throw new DOMException("The provided ArrayBufferView is not an integer array.", "TypeMismatchError");
        }
        if (array.byteLength > 65536) {
            throw new DOMException("The ArrayBufferView's byte length (" + array.byteLength +
                ") exceeds the number of bytes of entropy available via this API (65536).", "QuotaExceededError");
        }
        if (array.byteLength === 0) {
            return array;
        }
        var hex = native.randomHex(array.byteLength);
        if (typeof hex !== "string" || hex.length !== array.byteLength * 2) {
            throw new DOMException("The system's random source failed.", "OperationError");
        }
        var bytes = new Uint8Array(array.buffer, array.byteOffset, array.byteLength);
        for (var i = 0; i < bytes.length; ++i) {
            bytes[i] = parseInt(hex.substr(i * 2, 2), 16);
        }
        return array;
    }
    function randomUUID() {
        if (this !== crypto) {
            throw new TypeError("Illegal invocation");
        }
        var bytes = crypto.getRandomValues(new Uint8Array(16));
        bytes[6] = (bytes[6] & 0x0f) | 0x40;
        bytes[8] = (bytes[8] & 0x3f) | 0x80;
        var hex = Array.prototype.map.call(bytes, function (byte) { return (byte + 256).toString(16).slice(1); }).join("");
        return hex.slice(0, 8) + "-" + hex.slice(8, 12) + "-" + hex.slice(12, 16) + "-" + hex.slice(16, 20) + "-" + hex.slice(20);
    }
    // The one Crypto object: its class makes no others.
    function Crypto() { throw new TypeError("Illegal constructor"); }
    Crypto.prototype.getRandomValues = getRandomValues;
    Crypto.prototype.randomUUID = randomUUID;
    var crypto = typeof native.randomHex === "function" ? Object.create(Crypto.prototype) : null;

    // ---- observers ---------------------------------------------------------------------------

    // Sizes and visibility change only with the window: a resize observer reports each observed
    // element once after observe and again after the window's resize; an intersection observer
    // reports it once, in view (the game's canvas fills the screen).
    function Observer(callback, kind) {
        if (typeof callback !== "function") {
            throw new TypeError("Failed to construct '" + kind + "': parameter 1 is not of type 'Function'.");
        }
        this._callback = callback;
        this._kind = kind;
        this._targets = [];
        this._pending = [];
    }
    Observer.prototype._entry = function (target) {
        var rect = target.getBoundingClientRect();
        var box = new DOMRectReadOnly(0, 0, rect.width, rect.height);
        var size = [{ inlineSize: rect.width, blockSize: rect.height }];
        if (this._kind === "ResizeObserver") {
            return { target: target, contentRect: box, borderBoxSize: size, contentBoxSize: size,
                devicePixelContentBoxSize: [{ inlineSize: rect.width * (global.devicePixelRatio || 1),
                    blockSize: rect.height * (global.devicePixelRatio || 1) }] };
        }
        var bounds = new DOMRectReadOnly(rect.x, rect.y, rect.width, rect.height);
        return { target: target, time: global.performance.now(), rootBounds: new DOMRectReadOnly(0, 0, global.innerWidth,
            global.innerHeight), boundingClientRect: bounds, intersectionRect: bounds, isIntersecting: true,
            intersectionRatio: 1 };
    };
    Observer.prototype._report = function (targets) {
        var observer = this;
        targets.forEach(function (target) {
            if (observer._pending.indexOf(target) < 0) {
                observer._pending.push(target);
            }
        });
        base.frames.request(function () {
            var due = observer._pending.filter(function (target) { return observer._targets.indexOf(target) >= 0; });
            observer._pending = [];
            if (due.length) {
                observer._callback.call(observer, due.map(function (target) { return observer._entry(target); }), observer);
            }
        });
    };
    // Resize observers watching something, told after the window's resize.
    var watching = [];
    global.addEventListener("resize", function () {
        watching.slice().forEach(function (observer) { observer._report(observer._targets); });
    });
    Observer.prototype._watch = function () {
        var at = watching.indexOf(this);
        if (this._live && this._targets.length && at < 0) {
            watching.push(this);
        } else if (!this._targets.length && at >= 0) {
            watching.splice(at, 1);
        }
    };
    Observer.prototype.observe = function (target) {
        if (!(target instanceof Element)) {
            throw new TypeError("Failed to execute 'observe' on '" + this._kind + "': parameter 1 is not of type 'Element'.");
        }
        if (this._targets.indexOf(target) < 0) {
            this._targets.push(target);
            this._watch();
            this._report([target]);
        }
    };
    Observer.prototype.unobserve = function (target) {
        this._targets = this._targets.filter(function (each) { return each !== target; });
        this._watch();
    };
    Observer.prototype.disconnect = function () {
        this._targets = [];
        this._watch();
    };
    Observer.prototype.takeRecords = function () { return []; };
    function observerClass(kind, live) {
        var Class = function (callback, options) {
            Observer.call(this, callback, kind);
            if (kind === "IntersectionObserver") {
                this.root = options && options.root || null;
                this.rootMargin = options && options.rootMargin || "0px";
                this.thresholds = [0];
            }
            this._live = live;
        };
        Class.prototype = Object.create(Observer.prototype);
        Class.prototype.constructor = Class;
        Object.defineProperty(Class, "name", { value: kind });
        return Class;
    }

    adapter.services = { crypto: crypto, defineGetter: defineGetter, fill: fill };
    var globals = {
        ResizeObserver: observerClass("ResizeObserver", true),
        IntersectionObserver: observerClass("IntersectionObserver", false)
    };
    if (crypto) {
        globals.crypto = crypto;
    }
    fill(global, globals);
})(typeof tavix_native === "object" ? tavix_native : null);
