// Path2D for the web-game adapter's 2D contexts: a path recorded as calls, replayed into the
// context's path by fill, stroke, clip and the hit tests when they are given one, the context's
// own path kept aside meanwhile.
(function (native) {
    "use strict";

    var adapter = native && native._adapter;
    var global = native && (native.global || Function("return this")());
    if (!adapter || !global || typeof global.CanvasRenderingContext2D !== "function" || "Path2D" in global) {
        return;
    }

    var kMostPathCommands = 1000000;
    // Paths added under a matrix within paths added under a matrix, this deep at most: each level
    // is a save and a call deeper when the path is replayed.
    var kMostTransformedDepth = 64;

    // _calls: [name, arguments] each, or ["_transformed", [a..f, calls]] for a path added under a
    // matrix; _size counts the calls within those too, so that adding a path to itself again and
    // again stays bounded; _depth counts the levels of those.
    function Path2D(source) {
        Object.defineProperty(this, "_calls", { value: [] });
        Object.defineProperty(this, "_size", { value: 0, writable: true });
        Object.defineProperty(this, "_depth", { value: 0, writable: true });
        if (source instanceof Path2D) {
            this.addPath(source);
        } else if (source !== undefined) {
            parseSvgPath(this, String(source));
        }
    }
    Path2D.prototype._record = function (name, args) {
        if (this._size < kMostPathCommands) {
            this._calls.push([name, Array.prototype.slice.call(args)]);
            this._size++;
        }
    };
    ["moveTo", "lineTo", "bezierCurveTo", "quadraticCurveTo", "arc", "arcTo", "ellipse", "rect", "roundRect",
     "closePath"].forEach(function (name) {
        Path2D.prototype[name] = function () { this._record(name, arguments); };
    });
    // The six numbers of a matrix given to addPath, checked as a browser checks a DOMMatrix2DInit.
    function sixOf(matrix) {
        var Matrix = global.DOMMatrix;
        var m = typeof Matrix === "function" && !(matrix instanceof Matrix) ? Matrix.fromMatrix(matrix) : matrix;
        return [m.a, m.b, m.c, m.d, m.e, m.f].map(Number);
    }
    Path2D.prototype.addPath = function (path, transform) {
        if (!(path instanceof Path2D)) {
            throw new TypeError("Path2D.addPath: the argument is not a Path2D");
        }
        var six = transform === undefined || transform === null ? [1, 0, 0, 1, 0, 0] : sixOf(transform);
        var plain = six.every(function (value, i) { return value === [1, 0, 0, 1, 0, 0][i]; });
        var depth = plain ? path._depth : path._depth + 1;
        if (this._size + path._size > kMostPathCommands || depth > kMostTransformedDepth) {
            return;
        }
        if (plain) {
            var calls = this._calls;
            path._calls.forEach(function (call) { calls.push(call); });
        } else {
            this._calls.push(["_transformed", [six, path._calls.slice()]]);
        }
        this._size += path._size;
        this._depth = Math.max(this._depth, depth);
    };
    // A path added under a matrix is replayed under it: the context transforms the points as they
    // come, and the matrix goes again after them (the path itself is not part of what save keeps).
    function replayCalls(context, calls) {
        calls.forEach(function (call) {
            if (call[0] !== "_transformed") {
                context[call[0]].apply(context, call[1]);
                return;
            }
            context.save();
            context.transform.apply(context, call[1][0]);
            replayCalls(context, call[1][1]);
            context.restore();
        });
    }
    Path2D.prototype._replay = function (context) {
        context.beginPath();
        replayCalls(context, this._calls);
    };

    // SVG path data with M, L, H, V, C, Q and Z (absolute and relative); the path ends at the
    // first command it cannot read, as a browser's does at an error.
    function parseSvgPath(path, text) {
        var tokens = text.match(/[a-zA-Z]|[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?/g) || [];
        var x = 0, y = 0, startX = 0, startY = 0, i = 0, command = "";
        function number() {
            var value = parseFloat(tokens[i++]);
            if (isNaN(value)) {
                throw new SyntaxError("expected a number");
            }
            return value;
        }
        try {
            while (i < tokens.length) {
                if (/[a-zA-Z]/.test(tokens[i])) {
                    command = tokens[i++];
                }
                var relative = command === command.toLowerCase();
                var ox = relative ? x : 0, oy = relative ? y : 0;
                switch (command.toUpperCase()) {
                case "M":
                    x = ox + number(); y = oy + number();
                    path.moveTo(x, y);
                    startX = x; startY = y;
                    command = relative ? "l" : "L";
                    break;
                case "L": x = ox + number(); y = oy + number(); path.lineTo(x, y); break;
                case "H": x = (relative ? x : 0) + number(); path.lineTo(x, y); break;
                case "V": y = (relative ? y : 0) + number(); path.lineTo(x, y); break;
                case "C": {
                    var c = [ox + number(), oy + number(), ox + number(), oy + number(), ox + number(), oy + number()];
                    path.bezierCurveTo(c[0], c[1], c[2], c[3], c[4], c[5]);
                    x = c[4]; y = c[5];
                    break;
                }
                case "Q": {
                    var q = [ox + number(), oy + number(), ox + number(), oy + number()];
                    path.quadraticCurveTo(q[0], q[1], q[2], q[3]);
                    x = q[2]; y = q[3];
                    break;
                }
                case "Z":
                    path.closePath();
                    x = startX; y = startY;
                    if (i < tokens.length && !/[a-zA-Z]/.test(tokens[i])) {
                        return;
                    }
                    break;
                default:
                    return;
                }
            }
        } catch (error) {
            // A malformed rest is dropped; what came before it stays.
        }
    }

    // A Path2D given to a context method stands in for the current path during the call; the
    // current path is kept aside and comes back after it, as in a browser.
    var proto = global.CanvasRenderingContext2D.prototype;
    var sink = adapter.canvas2d && adapter.canvas2d.sink;
    function withPath(context, path, run) {
        var aside = sink && sink.nativeSetPathAside && sink.nativeBringPathBack;
        if (aside) {
            sink.nativeSetPathAside(context);
        }
        path._replay(context);
        try {
            return run();
        } finally {
            if (aside) {
                sink.nativeBringPathBack(context);
            }
        }
    }
    ["fill", "stroke", "clip", "isPointInPath", "isPointInStroke"].forEach(function (name) {
        var plain = proto[name];
        if (typeof plain !== "function") {
            return;
        }
        proto[name] = function (path) {
            if (!(path instanceof Path2D)) {
                return plain.apply(this, arguments);
            }
            var rest = Array.prototype.slice.call(arguments, 1), context = this;
            return withPath(this, path, function () { return plain.apply(context, rest); });
        };
    });

    global.Path2D = Path2D;
})(typeof tavix_native === "object" ? tavix_native : null);
