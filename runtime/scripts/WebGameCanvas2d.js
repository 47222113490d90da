// 2D contexts of canvas elements as browsers give them, over the native CanvasRenderingContext2D:
// the style properties (cached here, sent to native code when they change), gradients, fonts,
// image data, drawImage and the path helpers the native class leaves to script. Features the
// runtime does not draw (shadows, dashes, patterns) keep their values and draw nothing, as a
// browser that cannot do them would.
(function (native) {
    "use strict";

    var adapter = native && native._adapter;
    var Context = native && native.CanvasRenderingContext2D;
    if (!adapter || !Context || !Context.prototype || !adapter.parseColor) {
        return;
    }
    var global = native.global || Function("return this")();
    var nativeProto = Context.prototype;
    var parseColor = adapter.parseColor;

    // The native methods, before any layer of script replaces them.
    var direct = {};
    Object.getOwnPropertyNames(nativeProto).forEach(function (name) {
        if (typeof nativeProto[name] === "function" && name !== "constructor") {
            direct[name] = nativeProto[name];
        }
    });

    var composites = {
        "source-over": 1, "source-in": 2, "source-out": 3, "source-atop": 4, "destination-over": 5,
        "destination-in": 6, "destination-out": 7, "destination-atop": 8, "lighter": 9, "copy": 10, "xor": 11
    };
    var lineCaps = { butt: 0, round: 1, square: 2 };
    var lineJoins = { round: 1, bevel: 3, miter: 4 };

    // What a fresh context reports; every value a property reads back comes from here.
    function defaults() {
        return {
            fillStyle: "#000000", strokeStyle: "#000000", font: "10px sans-serif", fontName: "",
            globalAlpha: 1, globalCompositeOperation: "source-over", lineCap: "butt", lineJoin: "miter",
            lineWidth: 1, miterLimit: 10, textAlign: "start", textBaseline: "alphabetic",
            direction: "ltr", shadowBlur: 0, shadowColor: "rgba(0, 0, 0, 0)", shadowOffsetX: 0,
            shadowOffsetY: 0, lineDashOffset: 0, lineDash: [], imageSmoothingEnabled: true,
            imageSmoothingQuality: "low", filter: "none"
        };
    }
    var states = new WeakMap();
    var canvases = new WeakMap();
    function stateOf(context) {
        var state = states.get(context);
        if (!state) {
            // current: the properties; saved: their copies by save(); lastPoint: the path's end.
            state = { current: defaults(), saved: [], lastPoint: null };
            states.set(context, state);
        }
        return state;
    }
    function cacheOf(context) {
        return stateOf(context).current;
    }

    // ---- gradients and patterns --------------------------------------------------------------

    function CanvasGradient(kind, header) {
        this._kind = kind;
        this._header = header;
        this._stops = [];
    }
    CanvasGradient.prototype.addColorStop = function (offset, colour) {
        var packed = parseColor(colour);
        offset = +offset;
        if (packed !== null && offset >= 0 && offset <= 1) {
            this._stops.push([offset, packed]);
        }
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

    // ---- the prototype every 2D context gets -------------------------------------------------

    var proto = Object.create(nativeProto);

    function define(name, get, set) {
        Object.defineProperty(proto, name, { get: get, set: set, enumerable: true, configurable: true });
    }
    // A property the runtime keeps but does not draw with.
    function plain(name) {
        define(name, function () { return cacheOf(this)[name]; }, function (value) { cacheOf(this)[name] = value; });
    }

    function styleSetter(name, colourCall, key) {
        return function (value) {
            var packed;
            if (value instanceof CanvasGradient) {
                this[colourCall](value._kind, value._buffer());
            } else if (typeof value === "string" && (packed = parseColor(value)) !== null) {
                this[colourCall](packed);
            } else {
                // Patterns and anything else leave the style as it was.
                return;
            }
            cacheOf(this)[key] = value;
        };
    }
    define("fillStyle", function () { return cacheOf(this).fillStyle; },
           styleSetter("fillStyle", "nativeSetFillStyle", "fillStyle"));
    define("strokeStyle", function () { return cacheOf(this).strokeStyle; },
           styleSetter("strokeStyle", "nativeSetStrokeStyle", "strokeStyle"));

    define("lineWidth", function () { return cacheOf(this).lineWidth; }, function (value) {
        var width = typeof value === "number" ? value : typeof value === "string" || Array.isArray(value) ? Number(value) : NaN;
        if (!(width > 0) || !isFinite(width)) {
            return;
        }
        cacheOf(this).lineWidth = width;
        this.nativeSetLineWidth(width);
    });
    define("lineCap", function () { return cacheOf(this).lineCap; }, function (value) {
        var text = String(value);
        if (text in lineCaps) {
            cacheOf(this).lineCap = text;
            this.nativeSetLineCap(lineCaps[text]);
        }
    });
    define("lineJoin", function () { return cacheOf(this).lineJoin; }, function (value) {
        var text = String(value);
        if (text in lineJoins && cacheOf(this).lineJoin !== text) {
            cacheOf(this).lineJoin = text;
            this.nativeSetLineJoin(lineJoins[text]);
        }
    });
    define("miterLimit", function () { return cacheOf(this).miterLimit; }, function (value) {
        var limit = +value;
        if (limit > 0 && isFinite(limit) && cacheOf(this).miterLimit !== limit) {
            cacheOf(this).miterLimit = limit;
            this.nativeSetMiterLimit(limit);
        }
    });
    define("globalAlpha", function () { return cacheOf(this).globalAlpha; }, function (value) {
        var alpha = +value;
        if (alpha >= 0 && alpha <= 1 && cacheOf(this).globalAlpha !== alpha) {
            cacheOf(this).globalAlpha = alpha;
            this.nativeSetGlobalAlpha(alpha);
        }
    });
    define("globalCompositeOperation", function () { return cacheOf(this).globalCompositeOperation; },
        function (value) {
            var name = String(value);
            if (Object.prototype.hasOwnProperty.call(composites, name) &&
                cacheOf(this).globalCompositeOperation !== name) {
                cacheOf(this).globalCompositeOperation = name;
                this.nativeSetComposite(composites[name]);
            }
        });
    define("textBaseline", function () { return cacheOf(this).textBaseline; }, function (value) {
        var name = String(value);
        if (cacheOf(this).textBaseline !== name) {
            cacheOf(this).textBaseline = name;
            this.nativeSetTextBaseline(name);
        }
    });
    define("textAlign", function () { return cacheOf(this).textAlign; }, function (value) {
        var name = String(value);
        if (cacheOf(this).textAlign !== name) {
            cacheOf(this).textAlign = name;
            this.nativeSetTextAlign(name);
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

    // "[style] [weight] SIZEpx family, fallbacks": the size comes from the first word with "px",
    // the family list is everything after that word.
    define("font", function () { return cacheOf(this).font; }, function (value) {
        var text = String(value);
        var cache = cacheOf(this);
        var words = text.split(",")[0].split(" ");
        var size = 10, name = "";
        for (var i = 0; i < words.length; ++i) {
            var at = words[i].indexOf("px");
            if (at >= 0) {
                size = Number(words[i].slice(0, at).split("/")[0]);
                var start = text.indexOf(words[i]) + words[i].length + 1;
                name = text.slice(start).trim();
                break;
            }
        }
        if (!(size >= 0) || !name) {
            return;
        }
        cache.font = text;
        if (name !== cache.fontName) {
            cache.fontName = name;
            this.nativeSetFontPath(Object.prototype.hasOwnProperty.call(fontMapping, name) ? fontMapping[name] : name);
        }
        var bold = /\bbold(er)?\b|\b[6-9]00\b/.test(text);
        this.nativeSetFontInfo(size, bold, /\bitalic\b|\boblique\b/.test(text));
    });

    ["shadowBlur", "shadowColor", "shadowOffsetX", "shadowOffsetY", "lineDashOffset", "direction",
     "imageSmoothingEnabled", "imageSmoothingQuality", "filter"].forEach(plain);

    define("canvas", function () { return canvases.get(this) || null; });

    // save and restore keep the properties' values with the native state.
    proto.save = function () {
        var state = stateOf(this);
        var copy = {};
        for (var key in state.current) {
            copy[key] = state.current[key];
        }
        state.saved.push(copy);
        return canvas2d.lower.save.call(this);
    };
    proto.restore = function () {
        var state = stateOf(this);
        if (state.saved.length > 0) {
            state.current = state.saved.pop();
        }
        return canvas2d.lower.restore.call(this);
    };

    // Back to a fresh context: cleared, every property and the state stack at its start.
    proto.reset = function () {
        var state = stateOf(this);
        state.current = defaults();
        state.saved = [];
        state.lastPoint = null;
        return canvas2d.lower.reset.call(this);
    };

    proto.setLineDash = function (segments) {
        if (segments && typeof segments.length === "number") {
            cacheOf(this).lineDash = Array.prototype.slice.call(segments);
        }
    };
    proto.getLineDash = function () { return cacheOf(this).lineDash.slice(); };

    proto.arc = function (x, y, radius, startAngle, endAngle, anticlockwise) {
        stateOf(this).lastPoint = [x + radius * Math.cos(endAngle), y + radius * Math.sin(endAngle)];
        return this.nativeArc(x, y, radius, startAngle, endAngle, !!anticlockwise);
    };
    proto.ellipse = function (x, y, radiusX, radiusY, rotation, startAngle, endAngle, anticlockwise) {
        if (!(radiusX >= 0) || !(radiusY >= 0)) {
            return;
        }
        // The unit circle's arc through a transform: path points are placed as they are added.
        this.save();
        this.translate(x, y);
        this.rotate(rotation || 0);
        this.scale(radiusX || 1e-6, radiusY || 1e-6);
        this.nativeArc(0, 0, 1, startAngle, endAngle, !!anticlockwise);
        this.restore();
    };
    // A line towards (x1, y1) that turns into a circle of `radius` touching both lines.
    proto.arcTo = function (x1, y1, x2, y2, radius) {
        var last = stateOf(this).lastPoint;
        x1 = +x1; y1 = +y1; x2 = +x2; y2 = +y2; radius = +radius;
        if (!last || !(radius >= 0)) {
            this.lineTo(x1, y1);
            return;
        }
        var ux = last[0] - x1, uy = last[1] - y1, vx = x2 - x1, vy = y2 - y1;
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
        this.lineTo(t0x, t0y);
        this.nativeArc(cx, cy, radius, Math.atan2(a0y, a0x), Math.atan2(a1y, a1x), a0x * a1y - a0y * a1x < 0);
        stateOf(this).lastPoint = [t1x, t1y];
    };
    // arcTo needs the current point: the path calls keep it.
    [["moveTo", 0], ["lineTo", 0], ["quadraticCurveTo", 2], ["bezierCurveTo", 4]].forEach(function (row) {
        var name = row[0], at = row[1];
        proto[name] = function () {
            stateOf(this).lastPoint = [+arguments[at], +arguments[at + 1]];
            return canvas2d.lower[name].apply(this, arguments);
        };
    });
    proto.beginPath = function () {
        stateOf(this).lastPoint = null;
        return canvas2d.lower.beginPath.call(this);
    };
    proto.rect = function (x, y, w, h) {
        stateOf(this).lastPoint = [+x, +y];
        return canvas2d.lower.rect.call(this, x, y, w, h);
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
    proto.resetTransform = function () {
        return this.setTransform(1, 0, 0, 1, 0, 0);
    };
    proto.createLinearGradient = function (x0, y0, x1, y1) {
        return new CanvasGradient(0, [+x0, +y0, +x1, +y1]);
    };
    proto.createRadialGradient = function (x0, y0, r0, x1, y1, r1) {
        return new CanvasGradient(1, [+x0, +y0, +r0, +x1, +y1, +r1]);
    };
    proto.createPattern = function () {
        return new CanvasPattern();
    };
    proto.measureText = function (text) {
        return { width: this.nativeGetTextWidth(String(text)) };
    };
    proto.isPointInPath = proto.isPointInStroke = function () {
        return false;
    };
    proto.getContextAttributes = function () {
        return { alpha: true };
    };

    proto.createImageData = function (width, height) {
        if (width && typeof width === "object") {
            return new ImageDataClass(sizeOf(width.width), sizeOf(width.height));
        }
        return new ImageDataClass(sizeOf(width), sizeOf(height));
    };
    proto.getImageData = function (x, y, width, height) {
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
        this.nativeGetImageData(x, y, width, height, image.data);
        return image;
    };
    proto.putImageData = function (image, dx, dy, dirtyX, dirtyY, dirtyWidth, dirtyHeight) {
        if (!image || !image.data) {
            return;
        }
        this.nativePutImageData(image.data, image.width, image.height, dirtyX | 0, dirtyY | 0, dx | 0, dy | 0,
            dirtyWidth === undefined ? image.width : dirtyWidth | 0,
            dirtyHeight === undefined ? image.height : dirtyHeight | 0);
    };

    // The native image behind an image source: an <img> element, an object carrying one, or a
    // native image itself.
    function imageOf(source) {
        if (source._image) {
            return source._image;
        }
        if (source.nativeImage) {
            return source.nativeImage;
        }
        // A native image carries its id.
        return typeof source.imageId === "number" ? source : null;
    }
    function isCanvas(source) {
        return typeof source.getContext === "function" && "_node" in source;
    }
    proto.drawImage = function (source) {
        if (!source) {
            throw new Error("INVALID_STATE_ERR");
        }
        var count = arguments.length;
        var args = Array.prototype.slice.call(arguments, 1);
        if (isCanvas(source)) {
            if (count === 3 || count === 5 || count === 9) {
                this.nativeDrawCanvas.apply(this, [source._node].concat(args));
            }
            return;
        }
        var image = imageOf(source);
        if (!image) {
            return;
        }
        if (count !== 3 && count !== 5 && count !== 9) {
            throw new Error("ARGUMENTS_NUMBER_ERR");
        }
        this.nativeDrawImage.apply(this, [image].concat(args));
    };

    if (!("CanvasRenderingContext2D" in global)) {
        global.CanvasRenderingContext2D = Context;
    }

    // The batched layer, when it loads, puts its writers between this layer and the native class:
    // `lower` is what this layer calls the native operations through.
    var canvas2d = { direct: direct, proto: proto, lower: nativeProto, stateOf: stateOf };
    adapter.canvas2d = canvas2d;

    adapter.contextMade.push(function (context, canvas, kind) {
        if (kind !== 0 || canvases.has(context)) {
            return;
        }
        canvases.set(context, canvas);
        Object.setPrototypeOf(context, canvas2d.proto);
    });
    // Setting a canvas's width or height, even to the size it has, clears it and resets its
    // context, as in a browser.
    adapter.canvasResized.push(function (canvas) {
        var context = canvas._context;
        if (context && canvases.get(context) === canvas) {
            context.reset();
        }
    });
})(typeof tavix_native === "object" ? tavix_native : null);
