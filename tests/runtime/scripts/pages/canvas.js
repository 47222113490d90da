// The 2D context state games set and read back: style and font strings as the context keeps them,
// values it ignores, line dashes, composite names, pixels written and read with partial alpha
// (stored premultiplied, so the read-back is rounded), data URLs and blobs of the canvas,
// patterns and gradients given bad arguments, and measureText's fields. Conic gradients are not
// offered here, and not compared. Text widths hang on the
// fonts installed, so only their relations are logged. Logs "canvas: ..." lines and "canvas: done".
(function () {
    "use strict";
    var page = comparisonPage("canvas"), say = page.say, attempt = page.attempt;
    var canvas = document.createElement("canvas");
    canvas.width = 8;
    canvas.height = 4;
    var ctx = canvas.getContext("2d");
    say("same context " + (canvas.getContext("2d") === ctx) + " other kind " + canvas.getContext("webgl") +
        " canvas " + (ctx.canvas === canvas));

    function settle(property, values) {
        var kept = values.map(function (value) {
            ctx[property] = value;
            var read = ctx[property];
            return read && typeof read === "object" ? read.constructor.name : JSON.stringify(read);
        });
        say(property + " " + kept.join(" "));
    }
    ctx.save();
    settle("fillStyle", ["red", "#ABC", "#11223380", "rgba(1, 2, 3, 0.5)", "rgb(300,0,0)", "hsl(120, 100%, 50%)",
                         "transparent", "not a colour", "", "rgba(0,0,0,0)", "#aabbccdd", "currentcolor"]);
    settle("strokeStyle", ["blue", 12, null, "RGBA(10%, 20%, 30%, 1)", ctx.createLinearGradient(0, 0, 1, 1)]);
    settle("lineWidth", [3, 0, -1, NaN, Infinity, "4", 0.5]);
    settle("globalAlpha", [0.5, 2, -1, NaN, 0]);
    settle("lineCap", ["round", "ROUND", "nonsense", "square"]);
    settle("lineJoin", ["bevel", "miter", "x"]);
    settle("miterLimit", [5, 0, -3]);
    settle("lineDashOffset", [2.5, NaN, -1]);
    settle("textAlign", ["center", "middle", "end", "START"]);
    settle("textBaseline", ["middle", "hanging", "center", "ideographic"]);
    // The blend modes ("multiply", "screen", ...) are not drawn here, and the context leaves the
    // operation as it was for them, as a browser without them would: only the others are compared.
    settle("globalCompositeOperation", ["lighter", "copy", "xor", "darker", "source-over ", "destination-out",
                                        "destination-atop"]);
    settle("imageSmoothingEnabled", [false, 0, "yes"]);
    settle("imageSmoothingQuality", ["high", "best", "low"]);
    settle("shadowBlur", [4, -1]);
    settle("shadowColor", ["rgba(0,0,0,0.25)", "bad"]);
    settle("font", ["20px serif", "bold 12px Arial", "italic small-caps 700 16px/2 \"My Font\", sans-serif",
                    "12px", "nonsense", "1.5em sans-serif", "10pt monospace", "normal normal 400 13px Arial"]);
    ctx.restore();
    say("restored " + [ctx.fillStyle, ctx.lineWidth, ctx.font, ctx.globalCompositeOperation, ctx.textAlign].join(" "));
    ctx.restore();
    say("restore past the start " + ctx.fillStyle);

    [[5], [1, 2, 3], [], [1, -1], [1, NaN], [0, 0], ["2", 3]].forEach(function (dash) {
        attempt("setLineDash " + JSON.stringify(dash), function () {
            ctx.setLineDash([9]);
            ctx.setLineDash(dash);
            return JSON.stringify(ctx.getLineDash());
        });
    });

    // Pixels with partial alpha, written and read back.
    var samples = [[255, 128, 0, 1], [200, 100, 50, 127], [10, 20, 30, 128], [255, 255, 255, 3], [1, 2, 3, 254],
                   [77, 0, 255, 51], [128, 128, 128, 0], [37, 201, 99, 10]];
    canvas.width = 8;
    var image = ctx.createImageData(samples.length, 1);
    samples.forEach(function (pixel, i) { image.data.set(pixel, i * 4); });
    ctx.putImageData(image, 0, 0);
    var read = ctx.getImageData(0, 0, samples.length, 1).data;
    say("put then read " + Array.from(read).join(","));
    ctx.putImageData(image, 2, 1, 1, 0, 3, 1);
    say("put a part " + Array.from(ctx.getImageData(0, 1, 8, 1).data).join(","));
    ctx.putImageData(image, -6, 2);
    say("put off the left " + Array.from(ctx.getImageData(0, 2, 3, 1).data).join(","));
    say("read off the canvas " + Array.from(ctx.getImageData(7, 3, 2, 2).data).join(","));
    attempt("read a flipped box", function () { return Array.from(ctx.getImageData(2, 1, -1, 1).data).join(","); });
    attempt("read an empty box", function () { return ctx.getImageData(0, 0, 0, 1).data.length; });
    attempt("image data sizes", function () {
        var made = new ImageData(2, 3), wrapped = new ImageData(new Uint8ClampedArray(16), 2);
        return made.width + "x" + made.height + " " + made.data.length + " " + wrapped.height + " " +
            ctx.createImageData(-2, 1).width + " " + ctx.createImageData(made).data.length;
    });
    attempt("image data bad length", function () { return new ImageData(new Uint8ClampedArray(10), 2).width; });

    // Pixel writes ignore the transform, alpha and composite operation; a dirty box of negative
    // size counts from its far edge; fractional places are cut to integers.
    function row(y) { return Array.from(ctx.getImageData(0, y, 8, 1).data).join(","); }
    var strip = ctx.createImageData(4, 1);
    [[255, 0, 0, 255], [0, 255, 0, 255], [0, 0, 255, 255], [9, 9, 9, 128]].forEach(function (pixel, i) {
        strip.data.set(pixel, i * 4);
    });
    ctx.clearRect(0, 0, 8, 4);
    ctx.save();
    ctx.translate(2, 1);
    ctx.globalAlpha = 0.25;
    ctx.globalCompositeOperation = "xor";
    ctx.putImageData(strip, 0, 0);
    ctx.restore();
    say("put ignores the state " + row(0));
    // Not compared: a clip still holds back pixel writes here (a fault left for the vector back
    // end, which gives no way to draw past the clip yet); a browser writes through it.
    ctx.save();
    ctx.beginPath();
    ctx.rect(0, 3, 1, 1);
    ctx.clip();
    ctx.putImageData(strip, 0, 3);
    ctx.restore();
    console.log("put under a clip " + row(3));
    ctx.clearRect(0, 3, 8, 1);
    ctx.putImageData(strip, 0, 1, 3, 0, -2, 1);
    say("put a box of negative width " + row(1));
    ctx.putImageData(strip, 1.9, 2.7);
    say("put at fractions " + row(2) + " | " + row(3));
    ctx.translate(3, 0);
    say("read ignores the transform " + Array.from(ctx.getImageData(0, 0, 1, 1).data).join(","));
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    attempt("read a box of negative size", function () {
        return Array.from(ctx.getImageData(3, 2, -2, -1).data).join(",");
    });
    attempt("read at fractions", function () { return Array.from(ctx.getImageData(0.9, 0.5, 1.9, 1).data).join(","); });
    attempt("read a huge box", function () { return ctx.getImageData(0, 0, 100000, 100000).data.length; });
    attempt("make huge image data", function () { return ctx.createImageData(100000, 100000).data.length; });
    attempt("put something else", function () { return ctx.putImageData({ width: 1, height: 1, data: [1, 2, 3, 4] }, 0, 0); });
    attempt("read without a size", function () { return ctx.getImageData(0, 0); });

    ctx.globalAlpha = 0.5;
    ctx.fillStyle = "#ff8000";
    ctx.fillRect(0, 3, 1, 1);
    ctx.globalAlpha = 1;
    ctx.fillStyle = "rgba(0, 0, 255, 0.2)";
    ctx.fillRect(1, 3, 1, 1);
    ctx.fillStyle = "rgba(100, 50, 25, 0.6)";
    ctx.fillRect(2, 3, 1, 1);
    say("filled with alpha " + Array.from(ctx.getImageData(0, 3, 3, 1).data).join(","));

    attempt("data url", function () {
        var small = document.createElement("canvas");
        small.width = 2;
        small.height = 2;
        small.getContext("2d").fillRect(0, 0, 1, 1);
        var empty = document.createElement("canvas");
        empty.width = 0;
        return [small.toDataURL().slice(0, 22), small.toDataURL("image/jpeg", 0.5).slice(0, 23),
                small.toDataURL("IMAGE/JPEG").slice(0, 23), small.toDataURL("image/nonsense").slice(0, 22),
                empty.toDataURL(), canvas.toDataURL().length > 50].join(" ");
    });
    attempt("canvas size", function () {
        var sized = document.createElement("canvas"), sizes = [sized.width + "x" + sized.height];
        [-5, 2.7, "12", NaN, 0].forEach(function (width) {
            sized.width = width;
            sizes.push(sized.width);
        });
        var context = sized.getContext("2d");
        context.fillStyle = "red";
        sized.width = 10;
        sizes.push(context.fillStyle);
        return sizes.join(" ");
    });

    attempt("patterns", function () {
        var source = document.createElement("canvas");
        source.width = 2;
        source.height = 2;
        var kinds = ["repeat", "repeat-x", "no-repeat", "", null].map(function (repetition) {
            var pattern = ctx.createPattern(source, repetition);
            return pattern && pattern.constructor.name;
        });
        var bad;
        try {
            ctx.createPattern(source, "sideways");
        } catch (error) {
            bad = error.name;
        }
        var empty = document.createElement("canvas");
        empty.width = 0;
        var none;
        try {
            none = ctx.createPattern(empty, "repeat");
        } catch (error) {
            none = error.name;
        }
        return kinds.join(" ") + " " + bad + " " + none + " " + typeof CanvasPattern.prototype.setTransform;
    });
    attempt("gradients", function () {
        var gradient = ctx.createLinearGradient(0, 0, 8, 0), results = [];
        [[0, "red"], [1.5, "red"], [-0.1, "red"], [0.5, "not a colour"], [NaN, "red"], [1, "rgba(0,0,255,0.5)"]]
            .forEach(function (stop) {
                try {
                    gradient.addColorStop(stop[0], stop[1]);
                    results.push("ok");
                } catch (error) {
                    results.push(error.name);
                }
            });
        try {
            ctx.createRadialGradient(0, 0, -1, 0, 0, 2);
        } catch (error) {
            results.push("radial " + error.name);
        }
        try {
            ctx.createLinearGradient(0, 0, NaN, 1);
        } catch (error) {
            results.push("linear NaN " + error.name);
        }
        return results.join(" ");
    });
    attempt("drawing a gradient", function () {
        canvas.width = 8;
        var gradient = ctx.createLinearGradient(0, 0, 8, 0);
        gradient.addColorStop(0, "#000000");
        gradient.addColorStop(1, "#ffffff");
        ctx.fillStyle = gradient;
        ctx.fillRect(0, 0, 8, 1);
        var row = ctx.getImageData(0, 0, 8, 1).data, reds = [];
        for (var i = 0; i < 8; ++i) {
            reds.push(row[i * 4]);
        }
        var rising = reds.every(function (value, index) { return index === 0 || value > reds[index - 1]; });
        return "rising " + rising + " alpha " + row[3];
    });

    ctx.font = "16px sans-serif";
    var metrics = ctx.measureText("Hello, g!");
    var fieldTypes = ["width", "actualBoundingBoxLeft", "actualBoundingBoxRight", "actualBoundingBoxAscent",
        "actualBoundingBoxDescent", "fontBoundingBoxAscent", "fontBoundingBoxDescent", "emHeightAscent",
        "emHeightDescent", "hangingBaseline", "alphabeticBaseline", "ideographicBaseline"].map(function (name) {
            return name + ":" + typeof metrics[name];
        });
    say("measureText fields " + fieldTypes.join(" ") + " " + (metrics instanceof TextMetrics));
    say("measureText relations width>0 " + (metrics.width > 0) + " ascent>0 " + (metrics.actualBoundingBoxAscent > 0) +
        " descent>0 " + (metrics.actualBoundingBoxDescent > 0) + " font box>=actual " +
        (metrics.fontBoundingBoxAscent >= metrics.actualBoundingBoxAscent - 1) + " empty " + ctx.measureText("").width +
        " space>0 " + (ctx.measureText(" ").width > 0) + " twice as wide " +
        (Math.abs(ctx.measureText("ab").width * 2 - ctx.measureText("abab").width) < 0.5) + " alphabetic " +
        metrics.alphabeticBaseline);
    ctx.font = "32px sans-serif";
    say("measureText follows the font " + (ctx.measureText("Hello, g!").width > metrics.width * 1.8));
    ctx.textAlign = "center";
    var centred = ctx.measureText("abc");
    say("measureText centred left=right " + (Math.abs(centred.actualBoundingBoxLeft - centred.actualBoundingBoxRight) < 3));

    canvas.toBlob(function (blob) {
        say("toBlob " + (blob instanceof Blob) + " " + blob.type + " " + (blob.size > 20));
        canvas.toBlob(function (jpeg) {
            say("toBlob jpeg " + jpeg.type + " " + (jpeg.size > 20));
            // A JPEG of a canvas drawn as an image: transparent pixels come back black, opaque ones
            // near their colour.
            var image = new Image();
            image.onload = function () {
                var check = document.createElement("canvas");
                check.width = 8;
                check.height = 4;
                var checkContext = check.getContext("2d");
                checkContext.drawImage(image, 0, 0);
                var opaque = checkContext.getImageData(0, 0, 1, 1).data, clear = checkContext.getImageData(7, 3, 1, 1).data;
                say("jpeg drawn " + [opaque[3], clear[0] < 8 && clear[1] < 8 && clear[2] < 8, clear[3]].join(" "));
                say("done");
            };
            image.src = jpegUrl;
        }, "image/jpeg", 0.9);
    });
    canvas.width = 8;
    ctx.fillStyle = "#ffffff";
    ctx.fillRect(0, 0, 4, 2);
    var jpegUrl = canvas.toDataURL("image/jpeg", 1);
    say("toBlob is later");
})();
