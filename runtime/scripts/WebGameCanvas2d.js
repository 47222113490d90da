// 2D contexts of canvas elements as browsers give them. The game gets a plain script object (plain
// objects are what engines make property access fast for) over the native CanvasRenderingContext2D;
// it keeps the style properties (sent to native code when they change), gradients, fonts, image
// data, drawImage and the path helpers the native class leaves to script, and reaches the native
// operations through a sink: the native calls themselves, or the batched command buffer's writers.
// Features the runtime does not draw (shadows, dashes, patterns) keep their values and draw
// nothing, as a browser that cannot do them would.
(function (native) {
    "use strict";

    var adapter = native && native._adapter;
    var Context = native && native.CanvasRenderingContext2D;
    if (!adapter || !Context || !Context.prototype || !adapter.parseColor || !adapter.parseCanvasFont ||
        adapter.canvas2d) {
        return;
    }
    var global = native.global || Function("return this")();
    var nativeProto = Context.prototype;
    var parseColor = adapter.parseColor, serializeColor = adapter.serializeColor;
    // (The mini-game adapter has no page part; the engine's own class, or a named Error, there.)
    var DOMException = (adapter.base && adapter.base.DOMException) || global.DOMException || function (message, name) {
        var error = new Error(message);
        error.name = name;
        return error;
    };

    var composites = {
        "source-over": 1, "source-in": 2, "source-out": 3, "source-atop": 4, "destination-over": 5,
        "destination-in": 6, "destination-out": 7, "destination-atop": 8, "lighter": 9, "copy": 10, "xor": 11,
        "multiply": 12, "screen": 13, "overlay": 14, "darken": 15, "lighten": 16, "color-dodge": 17,
        "color-burn": 18, "hard-light": 19, "soft-light": 20, "difference": 21, "exclusion": 22, "hue": 23,
        "saturation": 24, "color": 25, "luminosity": 26
    };
    var lineCaps = { butt: 0, round: 1, square: 2 };
    var lineJoins = { round: 1, bevel: 3, miter: 4 };

    // What a fresh context reports; every value a property reads back comes from here.
    function defaults() {
        return {
            fillStyle: "#000000", strokeStyle: "#000000", font: "10px sans-serif", fontName: "",
            fontSynthetic: { bold: false, italic: false },
            fontSource: "", fontsVersion: 0,
            globalAlpha: 1, globalCompositeOperation: "source-over", lineCap: "butt", lineJoin: "miter",
            lineWidth: 1, miterLimit: 10, textAlign: "start", textBaseline: "alphabetic",
            direction: "ltr", shadowBlur: 0, shadowColor: "rgba(0, 0, 0, 0)", shadowOffsetX: 0,
            shadowOffsetY: 0, lineDashOffset: 0, lineDash: [], imageSmoothingEnabled: true,
            imageSmoothingQuality: "low", filter: "none"
        };
    }
    // current: the properties; saved: their copies by save(); lastX, lastY: the path's end, when
    // hasLast (arcTo starts there).
    function freshState() {
        return { current: defaults(), saved: [], lastX: 0, lastY: 0, hasLast: false };
    }

    // ---- gradients and patterns --------------------------------------------------------------

    function CanvasGradient(kind, header) {
        this._kind = kind;
        this._header = header;
        this._stops = [];
    }
    CanvasGradient.prototype.addColorStop = function (offset, colour) {
        offset = +offset;
        if (!isFinite(offset)) {
            throw new TypeError("Failed to execute 'addColorStop' on 'CanvasGradient': The provided double value is non-finite.");
        }
        if (offset < 0 || offset > 1) {
            throw new DOMException("Failed to execute 'addColorStop' on 'CanvasGradient': The provided value (" + offset +
                                   ") is outside the range (0.0, 1.0).", "IndexSizeError");
        }
        var packed = parseColor(String(colour));
        if (packed === null) {
            throw new DOMException("Failed to execute 'addColorStop' on 'CanvasGradient': The value provided ('" + colour +
                                   "') could not be parsed as a color.", "SyntaxError");
        }
        this._stops.push([offset, packed]);
    };
    // The buffer the native side reads: header floats, then (offset, packed colour) per stop.
    CanvasGradient.prototype._buffer = function () {
        var words = this._header.length + this._stops.length * 2;
        var bytes = new ArrayBuffer(words * 4);
        var floats = new Float32Array(bytes), ints = new Uint32Array(bytes);
        for (var i = 0; i < this._header.length; ++i) {
            floats[i] = this._header[i];
        }
        for (var s = 0; s < this._stops.length; ++s) {
            floats[this._header.length + s * 2] = this._stops[s][0];
            ints[this._header.length + s * 2 + 1] = this._stops[s][1];
        }
        return bytes;
    };
    function CanvasPattern() {}
    CanvasPattern.prototype.setTransform = function () {};
    if (!("CanvasGradient" in global)) {
        global.CanvasGradient = CanvasGradient;
    }
    if (!("CanvasPattern" in global)) {
        global.CanvasPattern = CanvasPattern;
    }

    // ---- image data --------------------------------------------------------------------------

    function ImageData(first, second, third) {
        if (first && typeof first === "object" && "length" in first) {
            var pixels = first.length / 4, across = second >>> 0;
            if (first.length === 0 || pixels !== Math.floor(pixels)) {
                throw new DOMException("Failed to construct 'ImageData': The input data length is not a multiple of 4.",
                                       "InvalidStateError");
            }
            if (across === 0 || pixels % across !== 0 || (third !== undefined && pixels / across !== third >>> 0)) {
                throw new DOMException("Failed to construct 'ImageData': The input data length is not a multiple of " +
                                       "(4 * width) or does not match (4 * width * height).", "IndexSizeError");
            }
            this.data = first instanceof Uint8ClampedArray ? first : new Uint8ClampedArray(first);
            this.width = second >>> 0;
            this.height = third === undefined ? (this.data.length / 4 / this.width) >>> 0 : third >>> 0;
        } else {
            this.width = first >>> 0;
            this.height = second >>> 0;
            this.data = new Uint8ClampedArray(this.width * this.height * 4);
        }
    }
    if (typeof global.ImageData !== "function") {
        global.ImageData = ImageData;
    }
    var ImageDataClass = global.ImageData;

    function sizeOf(value) {
        var size = +value;
        return size === 0 || isNaN(size) ? 1 : Math.abs(Math.floor(size));
    }

    // ---- the sink: native operations by name, the context first -------------------------------

    // Native functions with a fixed argument count are called with exactly that many; the ones
    // that read their count (images, canvases, styles) take an argument array.
    var arities = {
        scale: 2, rotate: 1, translate: 2, transform: 6, setTransform: 6, save: 0, restore: 0,
        nativeSetComposite: 1, nativeSetGlobalAlpha: 1, nativeSetLineWidth: 1, nativeSetLineCap: 1,
        nativeSetFontInfo: 3, clearRect: 4, beginPath: 0, closePath: 0, clip: 0, fill: 0, fillRect: 4,
        stroke: 0, rect: 4, moveTo: 2, lineTo: 2, quadraticCurveTo: 4, bezierCurveTo: 6, nativeArc: 6,
        nativeSetFontPath: 1, nativeGetTextWidth: 1, nativeMeasureText: 2, nativeSetTextBaseline: 1, nativeSetTextAlign: 1,
        strokeText: 4, fillText: 4, nativeGetImageData: 5, nativePutImageData: 9, nativeGetTransform: 1, toTempFilePathSync: 8,
        nativeSetLineJoin: 1, nativeSetMiterLimit: 1, nativeSetImageSmoothing: 1, reset: 0, strokeRect: 4,
        nativeDrawImage: -1, nativeDrawCanvas: -1, nativeSetFillStyle: -1, nativeSetStrokeStyle: -1,
        nativeIsPointInPath: 3, nativeIsPointInStroke: 2, nativeSetPathAside: 0, nativeBringPathBack: 0,
        nativeFillEvenOdd: 0, nativeClipEvenOdd: 0
    };
    // Path segments change no pixels until the path is filled, stroked or clipped, and a native
    // call costs many times what writing its numbers does: the segments of one context at a time
    // are gathered here as words (an operation code, then its numbers) and go to the native side
    // in one call, before any other native operation runs; fill, stroke and clip take them along.
    var runPath = nativeProto.nativeRunPath;
    var PATH_WORDS = 4096;
    // The native side reads its own arrays quicker than any other.
    var pathWords = (typeof nativeProto.nativeMakePathBuffer === "function" &&
                     nativeProto.nativeMakePathBuffer(PATH_WORDS)) || new Float64Array(PATH_WORDS);
    var pathLength = 0, pathOwner = null;
    // then: 0 nothing, 1 fill, 2 stroke, 3 clip, 4 fill even-odd, 5 clip even-odd after the segments.
    function sendPath(then) {
        var owner = pathOwner, length = pathLength;
        // Nothing keeps a context alive once its segments went.
        pathOwner = null;
        pathLength = 0;
        runPath.call(owner._n, pathWords, length, then);
    }
    // The index of `count` free words for context c's segments.
    function reservePath(c, count) {
        if (pathOwner !== c || pathLength + count > PATH_WORDS) {
            if (pathLength) {
                sendPath(0);
            }
            pathOwner = c;
        }
        var at = pathLength;
        pathLength += count;
        return at;
    }
    // Each native call first sends the path segments gathered so far.
    function caller(call, arity) {
        switch (arity) {
        case 0: return function (c) { if (pathLength) { sendPath(0); } return call.call(c._n); };
        case 1: return function (c, a) { if (pathLength) { sendPath(0); } return call.call(c._n, a); };
        case 2: return function (c, a, b) { if (pathLength) { sendPath(0); } return call.call(c._n, a, b); };
        case 3: return function (c, a, b, d) { if (pathLength) { sendPath(0); } return call.call(c._n, a, b, d); };
        case 4:
            return function (c, a, b, d, e) { if (pathLength) { sendPath(0); } return call.call(c._n, a, b, d, e); };
        case 6:
            return function (c, a, b, d, e, f, g) {
                if (pathLength) { sendPath(0); }
                return call.call(c._n, a, b, d, e, f, g);
            };
        default: return function (c, args) { if (pathLength) { sendPath(0); } return call.apply(c._n, args); };
        }
    }
    var sink = {};
    Object.keys(arities).forEach(function (name) {
        if (typeof nativeProto[name] === "function") {
            sink[name] = caller(nativeProto[name], arities[name]);
        }
    });

    if (typeof runPath === "function") {
        sink.beginPath = function (c) {
            pathWords[reservePath(c, 1)] = 1;
        };
        sink.closePath = function (c) {
            pathWords[reservePath(c, 1)] = 2;
        };
        sink.moveTo = function (c, x, y) {
            var at = reservePath(c, 3);
            pathWords[at] = 3; pathWords[at + 1] = x; pathWords[at + 2] = y;
        };
        sink.lineTo = function (c, x, y) {
            var at = reservePath(c, 3);
            pathWords[at] = 4; pathWords[at + 1] = x; pathWords[at + 2] = y;
        };
        sink.quadraticCurveTo = function (c, a, b, x, y) {
            var at = reservePath(c, 5);
            pathWords[at] = 5; pathWords[at + 1] = a; pathWords[at + 2] = b; pathWords[at + 3] = x;
            pathWords[at + 4] = y;
        };
        sink.bezierCurveTo = function (c, a, b, d, e, x, y) {
            var at = reservePath(c, 7);
            pathWords[at] = 6; pathWords[at + 1] = a; pathWords[at + 2] = b; pathWords[at + 3] = d;
            pathWords[at + 4] = e; pathWords[at + 5] = x; pathWords[at + 6] = y;
        };
        sink.rect = function (c, x, y, w, h) {
            var at = reservePath(c, 5);
            pathWords[at] = 7; pathWords[at + 1] = x; pathWords[at + 2] = y; pathWords[at + 3] = w;
            pathWords[at + 4] = h;
        };
        sink.nativeArc = function (c, x, y, radius, start, end, anticlockwise) {
            var at = reservePath(c, 6);
            pathWords[at] = anticlockwise ? 9 : 8; pathWords[at + 1] = x; pathWords[at + 2] = y;
            pathWords[at + 3] = radius; pathWords[at + 4] = start; pathWords[at + 5] = end;
        };
        [["fill", 1], ["stroke", 2], ["clip", 3], ["nativeFillEvenOdd", 4], ["nativeClipEvenOdd", 5]].forEach(function (row) {
            var then = row[1], alone = sink[row[0]];
            if (!alone) {
                return;
            }
            sink[row[0]] = function (c) {
                if (pathOwner === c && pathLength) {
                    return sendPath(then);
                }
                return alone(c);
            };
        });
    }
    // What the native side is asked first when a context is made (the batched sink enters it).
    sink.register = function () {};

    // ---- the prototype every 2D context gets -------------------------------------------------

    function CanvasRenderingContext2D() {
        throw new TypeError("Illegal constructor");
    }
    var proto = CanvasRenderingContext2D.prototype;

    function define(name, get, set) {
        Object.defineProperty(proto, name, { get: get, set: set, enumerable: true, configurable: true });
    }
    // A property the runtime keeps but does not draw with.
    function plain(name) {
        define(name, function () { return this._s.current[name]; },
               function (value) { this._s.current[name] = value; });
    }

    function styleSetter(key, fill) {
        return function (value) {
            var packed;
            if (value instanceof CanvasGradient) {
                sink[fill ? "nativeSetFillStyle" : "nativeSetStrokeStyle"](this, [value._kind, value._buffer()]);
            } else if (typeof value === "string" && (packed = parseColor(value)) !== null) {
                sink[fill ? "nativeSetFillStyle" : "nativeSetStrokeStyle"](this, [packed]);
                // Read back as a browser writes it: "#rrggbb" or "rgba(...)".
                value = serializeColor(packed);
            } else {
                // Patterns and anything else leave the style as it was.
                return;
            }
            this._s.current[key] = value;
        };
    }
    define("fillStyle", function () { return this._s.current.fillStyle; }, styleSetter("fillStyle", true));
    define("strokeStyle", function () { return this._s.current.strokeStyle; }, styleSetter("strokeStyle", false));

    define("lineWidth", function () { return this._s.current.lineWidth; }, function (value) {
        var width = typeof value === "number" ? value
            : typeof value === "string" || Array.isArray(value) ? Number(value) : NaN;
        if (!(width > 0) || !isFinite(width)) {
            return;
        }
        this._s.current.lineWidth = width;
        sink.nativeSetLineWidth(this, width);
    });
    define("lineCap", function () { return this._s.current.lineCap; }, function (value) {
        var text = String(value);
        if (text in lineCaps) {
            this._s.current.lineCap = text;
            sink.nativeSetLineCap(this, lineCaps[text]);
        }
    });
    define("lineJoin", function () { return this._s.current.lineJoin; }, function (value) {
        var text = String(value);
        if (text in lineJoins && this._s.current.lineJoin !== text) {
            this._s.current.lineJoin = text;
            sink.nativeSetLineJoin(this, lineJoins[text]);
        }
    });
    define("miterLimit", function () { return this._s.current.miterLimit; }, function (value) {
        var limit = +value;
        if (limit > 0 && isFinite(limit) && this._s.current.miterLimit !== limit) {
            this._s.current.miterLimit = limit;
            sink.nativeSetMiterLimit(this, limit);
        }
    });
    define("globalAlpha", function () { return this._s.current.globalAlpha; }, function (value) {
        var alpha = +value;
        if (alpha >= 0 && alpha <= 1 && this._s.current.globalAlpha !== alpha) {
            this._s.current.globalAlpha = alpha;
            sink.nativeSetGlobalAlpha(this, alpha);
        }
    });
    define("globalCompositeOperation", function () { return this._s.current.globalCompositeOperation; },
        function (value) {
            var name = String(value);
            if (Object.prototype.hasOwnProperty.call(composites, name) &&
                this._s.current.globalCompositeOperation !== name) {
                this._s.current.globalCompositeOperation = name;
                sink.nativeSetComposite(this, composites[name]);
            }
        });
    // Names a browser does not know leave these as they were.
    var textBaselines = ["top", "hanging", "middle", "alphabetic", "ideographic", "bottom"];
    var textAligns = ["start", "end", "left", "right", "center"];
    define("textBaseline", function () { return this._s.current.textBaseline; }, function (value) {
        var name = String(value);
        if (textBaselines.indexOf(name) >= 0 && this._s.current.textBaseline !== name) {
            this._s.current.textBaseline = name;
            sink.nativeSetTextBaseline(this, name);
        }
    });
    define("textAlign", function () { return this._s.current.textAlign; }, function (value) {
        var name = String(value);
        if (textAligns.indexOf(name) >= 0 && this._s.current.textAlign !== name) {
            this._s.current.textAlign = name;
            sink.nativeSetTextAlign(this, name);
        }
    });

    // Font names the game maps onto font files (tavix.registerFontMapping).
    var fontMapping = {};
    var tavix = global.tavix || (global.tavix = {});
    tavix.registerFontMapping = function (name, path) {
        fontMapping[String(name)] = String(path);
        if (typeof native.nrSetCustomFont === "function") {
            native.nrSetCustomFont(String(name), String(path));
        }
    };

    // What the native side is given for a font's families: a file the game mapped the name onto, the
    // file of a loaded web font (FontFace) of the first family that has one, or the names as written.
    // A web font's face is the one nearest the weight and style asked for; the runtime makes it
    // bolder or slanted only where that face is not (`synthetic`).
    function fontSource(font, synthetic) {
        if (Object.prototype.hasOwnProperty.call(fontMapping, font.name)) {
            return fontMapping[font.name];
        }
        var face = adapter.fonts ? adapter.fonts.faceOfFamilies(font.names, font.weight, font.style) : null;
        if (face) {
            synthetic.bold = face.bold;
            synthetic.italic = face.italic;
        }
        return face ? face.path : font.name;
    }
    function fontsVersion() {
        return adapter.fonts ? adapter.fonts.version() : 0;
    }
    define("font", function () { return this._s.current.font; }, function (value) {
        var text = String(value);
        var cache = this._s.current;
        // A web font loaded or added since may change what the same text draws with.
        var version = fontsVersion();
        if (text === cache.font && version === cache.fontsVersion) {
            return;
        }
        // em and % are of the canvas's font: a browser's default in a page, the context's own apart.
        var canvas = this._canvas;
        var font = adapter.parseCanvasFont(text, canvas && canvas.isConnected === true ? 16 : 10);
        if (!font) {
            return;
        }
        cache.font = font.text;
        var key = font.name + "|" + font.weight + "|" + font.style;
        if (key !== cache.fontName || version !== cache.fontsVersion) {
            var synthetic = { bold: font.weight >= 600, italic: font.style !== "" };
            var source = fontSource(font, synthetic);
            cache.fontName = key;
            cache.fontsVersion = version;
            cache.fontSynthetic = synthetic;
            if (source !== cache.fontSource) {
                cache.fontSource = source;
                sink.nativeSetFontPath(this, source);
            }
        }
        sink.nativeSetFontInfo(this, font.size, cache.fontSynthetic.bold, cache.fontSynthetic.italic);
    });

    ["direction", "filter"].forEach(plain);
    define("imageSmoothingQuality", function () { return this._s.current.imageSmoothingQuality; }, function (value) {
        var name = String(value);
        if (name === "low" || name === "medium" || name === "high") {
            this._s.current.imageSmoothingQuality = name;
        }
    });
    define("shadowColor", function () { return this._s.current.shadowColor; }, function (value) {
        var packed = parseColor(String(value));
        if (packed !== null) {
            this._s.current.shadowColor = serializeColor(packed);
        }
    });
    // Number properties the runtime keeps but does not draw with: a NaN, infinite (or undefined)
    // value, or a blur below 0, leaves them as they were, as in a browser.
    [["shadowBlur", 0], ["shadowOffsetX", -Infinity], ["shadowOffsetY", -Infinity],
     ["lineDashOffset", -Infinity]].forEach(function (row) {
        var name = row[0], least = row[1];
        define(name, function () { return this._s.current[name]; }, function (value) {
            var number = +value;
            if (isFinite(number) && number >= least) {
                this._s.current[name] = number;
            }
        });
    });
    define("imageSmoothingEnabled", function () { return this._s.current.imageSmoothingEnabled; },
        function (value) {
            var enabled = !!value;
            if (this._s.current.imageSmoothingEnabled !== enabled) {
                this._s.current.imageSmoothingEnabled = enabled;
                sink.nativeSetImageSmoothing(this, enabled);
            }
        });

    define("canvas", function () { return this._canvas; });

    // Drawing and transforms straight to the sink.
    [["scale", 2], ["rotate", 1], ["translate", 2], ["transform", 6], ["setTransform", 6], ["closePath", 0],
     ["stroke", 0], ["fillRect", 4], ["strokeRect", 4], ["clearRect", 4]
    ].forEach(function (row) {
        var name = row[0];
        switch (row[1]) {
        case 0: proto[name] = function () { return sink[name](this); }; break;
        case 1: proto[name] = function (a) { return sink[name](this, a); }; break;
        case 2: proto[name] = function (a, b) { return sink[name](this, a, b); }; break;
        case 4: proto[name] = function (a, b, c, d) { return sink[name](this, a, b, c, d); }; break;
        default: proto[name] = function (a, b, c, d, e, f) { return sink[name](this, a, b, c, d, e, f); };
        }
    });

    // A matrix given as one object (a DOMMatrix or its a..f / m11..m42 fields), or none for the
    // identity, as well as six numbers.
    proto.setTransform = function (a, b, c, d, e, f) {
        if (arguments.length > 1) {
            return sink.setTransform(this, a, b, c, d, e, f);
        }
        var m = a === undefined || a === null ? {} : a;
        if (typeof m !== "object") {
            throw new TypeError("Failed to execute 'setTransform' on 'CanvasRenderingContext2D': The provided value " +
                                "is not of type 'DOMMatrix2DInit'.");
        }
        function field(short, long, initial) {
            var value = m[short] !== undefined ? +m[short] : m[long] !== undefined ? +m[long] : initial;
            // Both names given must agree (NaN agrees with NaN).
            var other = +m[long];
            if (m[short] !== undefined && m[long] !== undefined && value !== other && (value === value || other === other)) {
                throw new TypeError("Failed to execute 'setTransform' on 'CanvasRenderingContext2D': Property " +
                                    "mismatch on matrix initialization.");
            }
            return value;
        }
        return sink.setTransform(this, field("a", "m11", 1), field("b", "m12", 0), field("c", "m21", 0),
                                 field("d", "m22", 1), field("e", "m41", 0), field("f", "m42", 0));
    };

    // The current transform as a new DOMMatrix (its six numbers where the page has no DOMMatrix).
    var transformOut = new Float64Array(6);
    proto.getTransform = function () {
        transformOut.set([1, 0, 0, 1, 0, 0]);
        if (sink.nativeGetTransform) {
            sink.nativeGetTransform(this, transformOut);
        }
        var values = Array.from(transformOut);
        return typeof global.DOMMatrix === "function" ? new global.DOMMatrix(values) :
            { a: values[0], b: values[1], c: values[2], d: values[3], e: values[4], f: values[5] };
    };

    // A widest width that is not a number above 0 (NaN, an infinity, 0, below 0, null) draws
    // nothing; undefined is the same as no width. Wider text is squeezed across into the width,
    // about its anchor, on the native side (measuring here would run every batched call first).
    ["fillText", "strokeText"].forEach(function (name) {
        proto[name] = function (text, x, y, maxWidth) {
            if (maxWidth === undefined) {
                return sink[name](this, text, x, y, Infinity);
            }
            maxWidth = +maxWidth;
            if (!(maxWidth > 0 && isFinite(maxWidth)) || !isFinite(x) || !isFinite(y)) {
                return;
            }
            return sink[name](this, String(text), x, y, maxWidth);
        };
    });

    // Path calls keep the path's end, where arcTo starts; a call with a NaN or infinite number
    // is ignored and leaves it. The frequent calls test their numbers one by one (an array per
    // call would be garbage on the busiest path); allFinite serves the rare ones.
    function allFinite(numbers) {
        for (var i = 0; i < numbers.length; ++i) {
            if (!isFinite(numbers[i])) {
                return false;
            }
        }
        return true;
    }
    function keepEnd(ctx, x, y) {
        var s = ctx._s;
        s.lastX = x;
        s.lastY = y;
        s.hasLast = true;
    }
    proto.beginPath = function () {
        this._s.hasLast = false;
        return sink.beginPath(this);
    };
    proto.moveTo = function (x, y) {
        if (isFinite(x) && isFinite(y)) {
            keepEnd(this, +x, +y);
        }
        return sink.moveTo(this, x, y);
    };
    proto.lineTo = function (x, y) {
        if (isFinite(x) && isFinite(y)) {
            keepEnd(this, +x, +y);
        }
        return sink.lineTo(this, x, y);
    };
    proto.quadraticCurveTo = function (cpx, cpy, x, y) {
        if (isFinite(cpx) && isFinite(cpy) && isFinite(x) && isFinite(y)) {
            keepEnd(this, +x, +y);
        }
        return sink.quadraticCurveTo(this, cpx, cpy, x, y);
    };
    proto.bezierCurveTo = function (cp1x, cp1y, cp2x, cp2y, x, y) {
        if (isFinite(cp1x) && isFinite(cp1y) && isFinite(cp2x) && isFinite(cp2y) && isFinite(x) &&
            isFinite(y)) {
            keepEnd(this, +x, +y);
        }
        return sink.bezierCurveTo(this, cp1x, cp1y, cp2x, cp2y, x, y);
    };
    proto.rect = function (x, y, w, h) {
        if (isFinite(x) && isFinite(y) && isFinite(w) && isFinite(h)) {
            keepEnd(this, +x, +y);
        }
        return sink.rect(this, x, y, w, h);
    };
    proto.arc = function (x, y, radius, startAngle, endAngle, anticlockwise) {
        if (radius >= 0 && isFinite(x) && isFinite(y) && isFinite(radius) && isFinite(startAngle) &&
            isFinite(endAngle)) {
            keepEnd(this, x + radius * Math.cos(endAngle), y + radius * Math.sin(endAngle));
        }
        return sink.nativeArc(this, x, y, radius, startAngle, endAngle, !!anticlockwise);
    };
    proto.ellipse = function (x, y, radiusX, radiusY, rotation, startAngle, endAngle, anticlockwise) {
        if (!(radiusX >= 0) || !(radiusY >= 0) ||
            !allFinite([x, y, radiusX, radiusY, rotation, startAngle, endAngle])) {
            return;
        }
        // The unit circle's arc through a transform: path points are placed as they are added.
        sink.save(this);
        sink.translate(this, x, y);
        sink.rotate(this, rotation || 0);
        sink.scale(this, radiusX || 1e-6, radiusY || 1e-6);
        sink.nativeArc(this, 0, 0, 1, startAngle, endAngle, !!anticlockwise);
        sink.restore(this);
        var c = Math.cos(endAngle) * radiusX, d = Math.sin(endAngle) * radiusY, r = rotation || 0;
        this._s.lastX = x + c * Math.cos(r) - d * Math.sin(r);
        this._s.lastY = y + c * Math.sin(r) + d * Math.cos(r);
        this._s.hasLast = true;
    };
    // A line towards (x1, y1) that turns into a circle of `radius` touching both lines.
    proto.arcTo = function (x1, y1, x2, y2, radius) {
        var s = this._s;
        x1 = +x1; y1 = +y1; x2 = +x2; y2 = +y2; radius = +radius;
        if (!allFinite([x1, y1, x2, y2, radius])) {
            return;
        }
        if (!s.hasLast || !(radius >= 0)) {
            this.lineTo(x1, y1);
            return;
        }
        var ux = s.lastX - x1, uy = s.lastY - y1, vx = x2 - x1, vy = y2 - y1;
        var lu = Math.sqrt(ux * ux + uy * uy), lv = Math.sqrt(vx * vx + vy * vy);
        if (lu === 0 || lv === 0 || radius === 0 || Math.abs(ux * vy - uy * vx) < 1e-9 * lu * lv) {
            this.lineTo(x1, y1);
            return;
        }
        ux /= lu; uy /= lu; vx /= lv; vy /= lv;
        var half = Math.acos(Math.max(-1, Math.min(1, ux * vx + uy * vy))) / 2;
        var along = radius / Math.tan(half), out = radius / Math.sin(half);
        // The tangent points on both lines and the centre on the bisector between them.
        var t0x = x1 + ux * along, t0y = y1 + uy * along, t1x = x1 + vx * along, t1y = y1 + vy * along;
        var bx = ux + vx, by = uy + vy, lb = Math.sqrt(bx * bx + by * by);
        var cx = x1 + bx / lb * out, cy = y1 + by / lb * out;
        var a0x = t0x - cx, a0y = t0y - cy, a1x = t1x - cx, a1y = t1y - cy;
        sink.lineTo(this, t0x, t0y);
        sink.nativeArc(this, cx, cy, radius, Math.atan2(a0y, a0x), Math.atan2(a1y, a1x), a0x * a1y - a0y * a1x < 0);
        s.lastX = t1x;
        s.lastY = t1y;
    };
    proto.roundRect = function (x, y, w, h, radii) {
        var r = +(Array.isArray(radii) ? radii[0] : radii) || 0;
        r = Math.max(0, Math.min(r, Math.abs(w) / 2, Math.abs(h) / 2));
        if (r === 0) {
            return this.rect(x, y, w, h);
        }
        this.moveTo(x + r, y);
        this.arcTo(x + w, y, x + w, y + h, r);
        this.arcTo(x + w, y + h, x, y + h, r);
        this.arcTo(x, y + h, x, y, r);
        this.arcTo(x, y, x + w, y, r);
        this.closePath();
    };

    // save and restore keep the properties' values with the native state.
    proto.save = function () {
        var state = this._s;
        var copy = {};
        for (var key in state.current) {
            copy[key] = state.current[key];
        }
        state.saved.push(copy);
        return sink.save(this);
    };
    proto.restore = function () {
        var state = this._s;
        if (state.saved.length > 0) {
            state.current = state.saved.pop();
        }
        return sink.restore(this);
    };
    // Back to a fresh context: cleared, every property and the state stack at its start.
    proto.reset = function () {
        this._s = freshState();
        return sink.reset(this);
    };
    proto.resetTransform = function () {
        return sink.setTransform(this, 1, 0, 0, 1, 0, 0);
    };

    // A list with a negative or non-finite length is ignored; an odd one is repeated, as in browsers.
    proto.setLineDash = function (segments) {
        if (!segments || typeof segments.length !== "number") {
            throw new TypeError("Failed to execute 'setLineDash' on 'CanvasRenderingContext2D': The provided value " +
                                "cannot be converted to a sequence.");
        }
        var dash = Array.prototype.map.call(segments, Number);
        if (dash.some(function (length) { return !(length >= 0) || !isFinite(length); })) {
            return;
        }
        this._s.current.lineDash = dash.length % 2 ? dash.concat(dash) : dash;
    };
    proto.getLineDash = function () { return this._s.current.lineDash.slice(); };
    function finiteNumbers(values, method) {
        var numbers = Array.prototype.map.call(values, Number);
        if (numbers.some(function (value) { return !isFinite(value); })) {
            throw new TypeError("Failed to execute '" + method + "' on 'CanvasRenderingContext2D': The provided double " +
                                "value is non-finite.");
        }
        return numbers;
    }
    proto.createLinearGradient = function (x0, y0, x1, y1) {
        return new CanvasGradient(0, finiteNumbers([x0, y0, x1, y1], "createLinearGradient"));
    };
    proto.createRadialGradient = function (x0, y0, r0, x1, y1, r1) {
        var numbers = finiteNumbers([x0, y0, r0, x1, y1, r1], "createRadialGradient");
        if (numbers[2] < 0 || numbers[5] < 0) {
            throw new DOMException("Failed to execute 'createRadialGradient' on 'CanvasRenderingContext2D': The " +
                                   "radius provided is negative.", "IndexSizeError");
        }
        return new CanvasGradient(1, numbers);
    };
    // Patterns draw nothing here; the arguments are checked as a browser checks them.
    var repetitions = ["repeat", "repeat-x", "repeat-y", "no-repeat", ""];
    proto.createPattern = function (image, repetition) {
        var kind = repetition === null || repetition === undefined ? "" : String(repetition);
        if (repetitions.indexOf(kind) < 0) {
            throw new DOMException("Failed to execute 'createPattern' on 'CanvasRenderingContext2D': The provided " +
                                   "type ('" + kind + "') is not one of 'repeat', 'no-repeat', 'repeat-x', or 'repeat-y'.",
                                   "SyntaxError");
        }
        if (image && (image.width === 0 || image.height === 0) && "getContext" in image) {
            throw new DOMException("Failed to execute 'createPattern' on 'CanvasRenderingContext2D': The image " +
                                   "argument is a canvas element with a width or height of 0.", "InvalidStateError");
        }
        return new CanvasPattern();
    };
    // The text's box as a browser's TextMetrics gives it, from the point the text is drawn at.
    function TextMetrics() {}
    var metricNames = ["width", "actualBoundingBoxLeft", "actualBoundingBoxRight", "actualBoundingBoxAscent",
        "actualBoundingBoxDescent", "fontBoundingBoxAscent", "fontBoundingBoxDescent", "alphabeticBaseline",
        "hangingBaseline", "ideographicBaseline"];
    var measured = new Float64Array(metricNames.length);
    if (!("TextMetrics" in global)) {
        global.TextMetrics = TextMetrics;
    }
    proto.measureText = function (text) {
        var metrics = Object.create(global.TextMetrics.prototype);
        if (!sink.nativeMeasureText) {
            metrics.width = sink.nativeGetTextWidth(this, String(text));
            return metrics;
        }
        measured.fill(0);
        sink.nativeMeasureText(this, String(text), measured);
        metricNames.forEach(function (name, index) { metrics[name] = measured[index]; });
        return metrics;
    };
    // The fill rule's name as evenodd (true) or nonzero; another name throws as in a browser.
    function evenOddOf(rule, method) {
        if (rule === undefined || rule === "nonzero") {
            return false;
        }
        if (rule === "evenodd") {
            return true;
        }
        var name = String(rule);
        if (name === "nonzero" || name === "evenodd") {
            return name === "evenodd";
        }
        throw new TypeError("Failed to execute '" + method + "' on 'CanvasRenderingContext2D': The provided value '" +
                            name + "' is not a valid enum value of type CanvasFillRule.");
    }
    function needArguments(count, least, method) {
        if (count < least) {
            throw new TypeError("Failed to execute '" + method + "' on 'CanvasRenderingContext2D': " + least +
                                " arguments required, but only " + count + " present.");
        }
    }
    // fill and clip with a rule (a Path2D first is WebGamePath2d.js's).
    [["fill", "nativeFillEvenOdd"], ["clip", "nativeClipEvenOdd"]].forEach(function (row) {
        var name = row[0], evenOddName = row[1];
        proto[name] = function (rule) {
            if (evenOddOf(rule, name) && sink[evenOddName]) {
                return sink[evenOddName](this);
            }
            return sink[name](this);
        };
    });
    proto.isPointInPath = function (x, y, rule) {
        needArguments(arguments.length, 2, "isPointInPath");
        var evenOdd = evenOddOf(rule, "isPointInPath");
        return sink.nativeIsPointInPath ? !!sink.nativeIsPointInPath(this, +x, +y, evenOdd) : false;
    };
    proto.isPointInStroke = function (x, y) {
        needArguments(arguments.length, 2, "isPointInStroke");
        return sink.nativeIsPointInStroke ? !!sink.nativeIsPointInStroke(this, +x, +y) : false;
    };
    proto.getContextAttributes = function () {
        return { alpha: true };
    };
    proto.toTempFilePathSync = function (x, y, width, height, destWidth, destHeight, jpeg, quality) {
        return sink.toTempFilePathSync(this, [x, y, width, height, destWidth, destHeight, jpeg, quality]);
    };

    proto.createImageData = function (width, height) {
        if (width && typeof width === "object") {
            return new ImageDataClass(sizeOf(width.width), sizeOf(width.height));
        }
        return new ImageDataClass(sizeOf(width), sizeOf(height));
    };
    proto.getImageData = function (x, y, width, height) {
        if (arguments.length < 4) {
            throw new TypeError("Failed to execute 'getImageData': 4 arguments required, but only " +
                arguments.length + " present.");
        }
        x = Math.floor(+x) || 0;
        y = Math.floor(+y) || 0;
        width = Math.floor(+width) || 0;
        height = Math.floor(+height) || 0;
        if (width === 0 || height === 0) {
            throw new (global.DOMException || Error)("The source width or height is 0.", "IndexSizeError");
        }
        if (width < 0) {
            x += width;
            width = -width;
        }
        if (height < 0) {
            y += height;
            height = -height;
        }
        var image = new ImageDataClass(width, height);
        sink.nativeGetImageData(this, [x, y, width, height, image.data]);
        return image;
    };
    proto.putImageData = function (image, dx, dy, dirtyX, dirtyY, dirtyWidth, dirtyHeight) {
        if (!(image instanceof ImageDataClass) || arguments.length < 3) {
            throw new TypeError("Failed to execute 'putImageData': parameter 1 is not of type 'ImageData', " +
                "or fewer than 3 arguments.");
        }
        sink.nativePutImageData(this, [image.data, image.width, image.height, dirtyX | 0, dirtyY | 0, dx | 0,
            dy | 0, dirtyWidth === undefined ? image.width : dirtyWidth | 0,
            dirtyHeight === undefined ? image.height : dirtyHeight | 0]);
    };

    if (!("CanvasRenderingContext2D" in global)) {
        global.CanvasRenderingContext2D = CanvasRenderingContext2D;
    }

    // The one script object of each native 2D context.
    var faces = new WeakMap();
    adapter.contextFaces[0] = function (made, canvas) {
        var face = faces.get(made);
        if (!face) {
            face = Object.create(proto, {
                _n: { value: made },
                _canvas: { value: canvas },
                _s: { value: freshState(), writable: true }
            });
            faces.set(made, face);
            sink.register(face);
        }
        return face;
    };
    // Setting a canvas's width or height, even to the size it has, clears it and resets its
    // context, as in a browser.
    adapter.canvasResized.push(function (canvas) {
        var context = canvas._context;
        if (context && Object.getPrototypeOf(context) === proto) {
            context.reset();
        }
    });

    // The batched layer replaces the sink's entries with its writers; tests may look at both.
    adapter.canvas2d = {
        sink: sink,
        proto: proto,
        DOMException: DOMException,
        nativeOf: function (context) { return context && context._n; }
    };
})(typeof tavix_native === "object" ? tavix_native : null);
