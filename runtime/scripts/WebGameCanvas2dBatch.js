// The batched 2D path. With tavix_native.nativeGLBatch on, the native operations of 2D contexts are
// written into the shared command buffer (WebGameGLBatch.js) between the 2D script layer and the
// native class; calls that answer, take bulk data or have no command run natively after everything
// written before them.
(function (native) {
    "use strict";

    var adapter = native && native._adapter;
    var canvas2d = adapter && adapter.canvas2d;
    var writer = adapter && adapter.batchWriter;
    if (!canvas2d || !writer || native.nativeGLBatch !== true) {
        return;
    }
    var nativeProto = canvas2d.lower;
    var batched = Object.create(nativeProto);

    // A writer per command: [id, native method, argument kinds].
    [[3001, "rotate", "f"], [3002, "scale", "ff"], [3003, "translate", "ff"], [3004, "transform", "ffffff"],
     [3005, "setTransform", "ffffff"], [3006, "save", ""], [3007, "restore", ""], [3011, "beginPath", ""],
     [3012, "closePath", ""], [3013, "moveTo", "ff"], [3014, "lineTo", "ff"], [3015, "fill", ""],
     [3017, "stroke", ""], [3018, "bezierCurveTo", "ffffff"], [3019, "quadraticCurveTo", "ffff"],
     [3020, "nativeArc", "fffffz"], [3022, "nativeSetFontPath", "s"], [3024, "nativeSetTextBaseline", "s"],
     [3025, "nativeSetTextAlign", "s"], [3028, "nativeSetGlobalAlpha", "f"], [3030, "nativeSetLineWidth", "f"],
     [3031, "nativeSetLineCap", "u"], [3033, "nativeSetFontInfo", "fzz"], [3034, "clearRect", "uuuu"],
     [3035, "clip", ""], [3036, "fillRect", "ffff"], [3037, "rect", "ffff"]].forEach(function (row) {
        var id = row[0], name = row[1], kinds = row[2];
        var call = nativeProto[name];
        batched[name] = function () {
            var values = Array.prototype.slice.call(arguments, 0, kinds.length);
            if (kinds === "s") {
                values = [arguments.length > 0 ? String(arguments[0]) : "undefined"];
            }
            if (!writer.command(this, id, kinds, values)) {
                writer.settle(this);
                return call.apply(this, arguments);
            }
            return undefined;
        };
    });

    // Text: the words are the position, then the text.
    [[3038, "strokeText"], [3039, "fillText"]].forEach(function (row) {
        var id = row[0], name = row[1], call = nativeProto[name];
        batched[name] = function (text, x, y) {
            if (!writer.command(this, id, "ffs", [x, y, String(text)])) {
                writer.settle(this);
                return call.apply(this, arguments);
            }
            return undefined;
        };
    });

    // A packed colour goes into the buffer; a gradient's buffer goes natively, in its place.
    [[3029, "nativeSetFillStyle"], [3032, "nativeSetStrokeStyle"]].forEach(function (row) {
        var id = row[0], name = row[1], call = nativeProto[name];
        batched[name] = function (first) {
            if (arguments.length !== 1 || !writer.command(this, id, "u", [first])) {
                writer.settle(this);
                return call.apply(this, arguments);
            }
            return undefined;
        };
    });

    // Images by their native id: [form count, id, the numbers].
    batched.nativeDrawImage = function (image) {
        var count = arguments.length;
        var id = image && typeof image === "object" ? image.imageId : image;
        if ((count === 3 || count === 5 || count === 9) && typeof id === "number") {
            var kinds = "uu" + new Array(count).join("f");
            var values = [count, id].concat(Array.prototype.slice.call(arguments, 1));
            if (writer.command(this, 3027, kinds, values)) {
                return undefined;
            }
        }
        writer.settle(this);
        return nativeProto.nativeDrawImage.apply(this, arguments);
    };

    // Everything else of the native class runs natively once the buffer has.
    Object.getOwnPropertyNames(nativeProto).forEach(function (name) {
        if (typeof nativeProto[name] !== "function" || name === "constructor" || batched.hasOwnProperty(name)) {
            return;
        }
        var call = nativeProto[name];
        batched[name] = function () {
            writer.settle(this);
            return call.apply(this, arguments);
        };
    });

    canvas2d.lower = batched;
    Object.setPrototypeOf(canvas2d.proto, batched);
    // Every 2D context gets its id when it is made, as the executor expects.
    adapter.contextMade.push(function (context, canvas, kind) {
        if (kind === 0) {
            writer.register(context);
        }
    });
})(typeof tavix_native === "object" ? tavix_native : null);
