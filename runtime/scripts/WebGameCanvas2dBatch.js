// The batched 2D path. With tavix_native.nativeGLBatch on, the 2D contexts' native operations are
// written into the shared command buffer (WebGameGLBatch.js) in place of native calls; calls that
// answer, take bulk data or have no command run natively after everything written before them.
(function (native) {
    "use strict";

    var adapter = native && native._adapter;
    var canvas2d = adapter && adapter.canvas2d;
    var writer = adapter && adapter.batchWriter;
    if (!canvas2d || canvas2d.nativeCalls || !writer || native.nativeGLBatch !== true) {
        return;
    }
    var sink = canvas2d.sink;
    var u32 = writer.u32, f32 = writer.f32;
    var reserve = writer.reserve;

    // The native call of a sink entry, once the buffer has run.
    var nativeCalls = {};
    Object.keys(sink).forEach(function (name) {
        var call = sink[name];
        nativeCalls[name] = call;
        sink[name] = function (context) {
            writer.settle(context._n);
            return call.apply(null, arguments);
        };
    });

    // Writers by the words they take: [id, sink entry, float count].
    function floats(id, name, count) {
        var settled = sink[name];
        switch (count) {
        case 0:
            sink[name] = function (c) {
                if (!c._b) { return settled(c); }
                u32[reserve(c._b, 1)] = id;
            };
            break;
        case 1:
            sink[name] = function (c, a) {
                if (!c._b) { return settled(c, a); }
                var at = reserve(c._b, 2);
                u32[at] = id; f32[at + 1] = +a;
            };
            break;
        case 2:
            sink[name] = function (c, a, b) {
                if (!c._b) { return settled(c, a, b); }
                var at = reserve(c._b, 3);
                u32[at] = id; f32[at + 1] = +a; f32[at + 2] = +b;
            };
            break;
        case 4:
            sink[name] = function (c, a, b, d, e) {
                if (!c._b) { return settled(c, a, b, d, e); }
                var at = reserve(c._b, 5);
                u32[at] = id; f32[at + 1] = +a; f32[at + 2] = +b; f32[at + 3] = +d;
                f32[at + 4] = +e;
            };
            break;
        default:
            sink[name] = function (c, a, b, d, e, f, g) {
                if (!c._b) { return settled(c, a, b, d, e, f, g); }
                var at = reserve(c._b, 7);
                u32[at] = id; f32[at + 1] = +a; f32[at + 2] = +b; f32[at + 3] = +d;
                f32[at + 4] = +e; f32[at + 5] = +f; f32[at + 6] = +g;
            };
        }
    }
    [[3002, "scale", 2], [3003, "translate", 2], [3004, "transform", 6],
     [3005, "setTransform", 6], [3006, "save", 0], [3007, "restore", 0], [3011, "beginPath", 0],
     [3012, "closePath", 0], [3013, "moveTo", 2], [3014, "lineTo", 2], [3017, "stroke", 0],
     [3018, "bezierCurveTo", 6], [3019, "quadraticCurveTo", 4], [3028, "nativeSetGlobalAlpha", 1],
     [3030, "nativeSetLineWidth", 1], [3036, "fillRect", 4], [3037, "rect", 4]
    ].forEach(function (row) {
        floats(row[0], row[1], row[2]);
    });

    // A turn's angle travels in double, in two words (the low one first, as a Float64Array lays
    // them out): the context turns its matrix in double, and a quarter turn in float is 4e-8 off.
    var wide = new Float64Array(1), wideWords = new Uint32Array(wide.buffer);
    var settledRotate = sink.rotate;
    sink.rotate = function (c, angle) {
        if (!c._b) { return settledRotate(c, angle); }
        var at = reserve(c._b, 3);
        wide[0] = +angle;
        u32[at] = 3001; u32[at + 1] = wideWords[0]; u32[at + 2] = wideWords[1];
    };
    // A Path2D stands in for the current path while it is filled or clipped: the path goes aside
    // and comes back in the batch as well, so that fill(path) and clip(path) keep it.
    [[3043, "nativeSetPathAside"], [3044, "nativeBringPathBack"]].forEach(function (row) {
        var id = row[0], settled = sink[row[1]];
        if (!settled) {
            return;
        }
        sink[row[1]] = function (c) {
            if (!c._b) { return settled(c); }
            u32[reserve(c._b, 1)] = id;
        };
    });

    // fill and clip carry their rule: 1 even-odd, 0 nonzero.
    [[3015, "fill", 0], [3015, "nativeFillEvenOdd", 1], [3035, "clip", 0],
     [3035, "nativeClipEvenOdd", 1]].forEach(function (row) {
        var id = row[0], rule = row[2], settled = sink[row[1]];
        if (!settled) {
            return;
        }
        sink[row[1]] = function (c) {
            if (!c._b) { return settled(c); }
            var at = reserve(c._b, 2);
            u32[at] = id; u32[at + 1] = rule;
        };
    });

    var settledArc = sink.nativeArc;
    sink.nativeArc = function (c, x, y, radius, start, end, anticlockwise) {
        if (!c._b) { return settledArc(c, x, y, radius, start, end, anticlockwise); }
        var at = reserve(c._b, 7);
        u32[at] = 3020; f32[at + 1] = +x; f32[at + 2] = +y; f32[at + 3] = +radius;
        f32[at + 4] = +start; f32[at + 5] = +end; u32[at + 6] = anticlockwise ? 1 : 0;
    };
    // Integer words.
    [[3031, "nativeSetLineCap"]].forEach(function (row) {
        var id = row[0], settled = sink[row[1]];
        sink[row[1]] = function (c, a) {
            if (!c._b) { return settled(c, a); }
            var at = reserve(c._b, 2);
            u32[at] = id; u32[at + 1] = a;
        };
    });
    var settledClear = sink.clearRect;
    sink.clearRect = function (c, x, y, w, h) {
        if (!c._b) { return settledClear(c, x, y, w, h); }
        var at = reserve(c._b, 5);
        u32[at] = 3034; f32[at + 1] = +x; f32[at + 2] = +y; f32[at + 3] = +w; f32[at + 4] = +h;
    };
    var settledFontInfo = sink.nativeSetFontInfo;
    sink.nativeSetFontInfo = function (c, size, bold, italic) {
        if (!c._b) { return settledFontInfo(c, size, bold, italic); }
        var at = reserve(c._b, 4);
        u32[at] = 3033; f32[at + 1] = +size || 0; u32[at + 2] = bold ? 1 : 0; u32[at + 3] = italic ? 1 : 0;
    };
    // A packed colour goes into the buffer; a gradient's buffer goes natively, in its place.
    [[3029, "nativeSetFillStyle"], [3032, "nativeSetStrokeStyle"]].forEach(function (row) {
        var id = row[0], settled = sink[row[1]];
        sink[row[1]] = function (c, args) {
            if (!c._b || args.length !== 1) { return settled(c, args); }
            var at = reserve(c._b, 2);
            u32[at] = id; u32[at + 1] = args[0];
        };
    });

    // Texts: the fixed words, then the text and its terminator.
    function withText(c, id, text, before) {
        var words = 1 + before + ((writer.utf8Length(text) + 4) >> 2);
        if (words + 2 > writer.words) {
            return -1;
        }
        var at = reserve(c._b, words);
        u32[at] = id;
        writer.putText(at + 1 + before, text);
        return at;
    }
    [[3022, "nativeSetFontPath"], [3024, "nativeSetTextBaseline"], [3025, "nativeSetTextAlign"]].forEach(function (row) {
        var id = row[0], settled = sink[row[1]];
        sink[row[1]] = function (c, text) {
            if (!c._b || withText(c, id, String(text), 0) < 0) {
                return settled(c, text);
            }
        };
    });
    // The widest width travels with the text (infinite for none): the native side measures.
    [[3038, "strokeText"], [3039, "fillText"]].forEach(function (row) {
        var id = row[0], settled = sink[row[1]];
        sink[row[1]] = function (c, text, x, y, maxWidth) {
            var at = c._b ? withText(c, id, String(text), 3) : -1;
            if (at < 0) {
                return settled(c, text, x, y, maxWidth);
            }
            f32[at + 1] = +x;
            f32[at + 2] = +y;
            f32[at + 3] = +maxWidth;
        };
    });

    // Images by their native id: the form count, the id, the numbers.
    var settledImage = sink.nativeDrawImage;
    sink.nativeDrawImage = function (c, args) {
        var count = args.length, image = args[0];
        var id = image && typeof image === "object" ? image.imageId : image;
        if (!c._b || (count !== 3 && count !== 5 && count !== 9) || typeof id !== "number") {
            return settledImage(c, args);
        }
        var at = reserve(c._b, count + 2);
        u32[at] = 3027;
        u32[at + 1] = count;
        u32[at + 2] = id;
        for (var i = 1; i < count; ++i) {
            f32[at + 2 + i] = +args[i];
        }
    };

    // Each context's batch record, when it gets its face.
    sink.register = function (context) {
        Object.defineProperty(context, "_b", { value: writer.state(context._n) || null });
    };
    canvas2d.nativeCalls = nativeCalls;
})(typeof tavix_native === "object" ? tavix_native : null);
