// What a 2D canvas draws, read back pixel by pixel: every composite operation over what is there
// (inside the source, where only the old picture is, where neither is), the transform calls and
// what save and restore bring back, clips, drawImage's source boxes that reach past the picture
// or run backwards, strokes' caps, and where text lands for each baseline and alignment. Edges
// lie on whole pixels, so nothing is anti-aliased; colours are checked against what the operation
// gives within 2 of each channel, so rounding does not count. Text lines only give the sides of
// the ink. Logs "drawing: ..." lines and "drawing: done".
(function () {
    "use strict";
    var page = comparisonPage("drawing"), say = page.say, attempt = page.attempt;
    var canvas = document.createElement("canvas");
    canvas.width = 16;
    canvas.height = 16;
    var ctx = canvas.getContext("2d");

    function pixel(x, y) { return Array.from(ctx.getImageData(x, y, 1, 1).data); }
    function near(actual, expected) {
        return actual.every(function (value, i) { return Math.abs(value - expected[i]) <= 2; });
    }
    function checked(actual, expected) {
        return near(actual, expected) ? "ok" : "[" + actual.join(",") + "] not [" + expected.join(",") + "]";
    }
    // The pixels drawn, as "x,y" of each one with alpha, row by row.
    function drawn(width, height) {
        var data = ctx.getImageData(0, 0, width, height).data, found = [];
        for (var i = 0; i < width * height; ++i) {
            if (data[i * 4 + 3] > 0) {
                found.push((i % width) + "," + Math.floor(i / width));
            }
        }
        return found.join(" ") || "none";
    }

    // Porter-Duff over premultiplied colours: the old picture is red at 0.8, the source blue at 0.6.
    var dst = [1, 0, 0, 0.8], src = [0, 0, 1, 0.6];
    var operations = {
        "source-over": [1, function (a) { return 1 - a.s; }],
        "source-in": [function (a) { return a.d; }, 0],
        "source-out": [function (a) { return 1 - a.d; }, 0],
        "source-atop": [function (a) { return a.d; }, function (a) { return 1 - a.s; }],
        "destination-over": [function (a) { return 1 - a.d; }, 1],
        "destination-in": [0, function (a) { return a.s; }],
        "destination-out": [0, function (a) { return 1 - a.s; }],
        "destination-atop": [function (a) { return 1 - a.d; }, function (a) { return a.s; }],
        "lighter": [1, 1],
        "copy": [1, 0],
        "xor": [function (a) { return 1 - a.d; }, function (a) { return 1 - a.s; }]
    };
    function factor(f, alphas) { return typeof f === "function" ? f(alphas) : f; }
    function composite(name, s, d) {
        var fs = factor(operations[name][0], { s: s[3], d: d[3] }), fd = factor(operations[name][1], { s: s[3], d: d[3] });
        var alpha = Math.min(1, s[3] * fs + d[3] * fd);
        var colour = [0, 1, 2].map(function (c) {
            var premultiplied = Math.min(1, s[c] * s[3] * fs + d[c] * d[3] * fd);
            return alpha > 0 ? Math.round(premultiplied / alpha * 255) : 0;
        });
        return alpha > 0 ? colour.concat(Math.round(alpha * 255)) : [0, 0, 0, 0];
    }
    Object.keys(operations).forEach(function (name) {
        ctx.clearRect(0, 0, 16, 16);
        ctx.globalCompositeOperation = "source-over";
        ctx.fillStyle = "rgba(255, 0, 0, 0.8)";
        ctx.fillRect(0, 0, 8, 8);
        ctx.globalCompositeOperation = name;
        ctx.fillStyle = "rgba(0, 0, 255, 0.6)";
        ctx.fillRect(4, 4, 8, 8);
        var none = [0, 0, 0, 0];
        say("composite " + name + " both " + checked(pixel(5, 5), composite(name, src, dst)) +
            " old only " + checked(pixel(1, 1), composite(name, none, dst)) +
            " new only " + checked(pixel(10, 10), composite(name, src, none)) +
            " neither " + checked(pixel(14, 1), [0, 0, 0, 0]));
    });
    ctx.globalCompositeOperation = "source-over";

    // Composite operations with a picture and with globalAlpha.
    var tile = document.createElement("canvas");
    tile.width = 4;
    tile.height = 4;
    var tileContext = tile.getContext("2d");
    tileContext.fillStyle = "rgba(0, 255, 0, 0.5)";
    tileContext.fillRect(0, 0, 4, 4);
    ["source-in", "destination-in", "copy", "xor"].forEach(function (name) {
        ctx.clearRect(0, 0, 16, 16);
        ctx.fillStyle = "rgb(255, 0, 0)";
        ctx.fillRect(0, 0, 8, 8);
        ctx.globalCompositeOperation = name;
        ctx.globalAlpha = 0.5;
        ctx.drawImage(tile, 6, 6);
        ctx.globalAlpha = 1;
        ctx.globalCompositeOperation = "source-over";
        var none = [0, 0, 0, 0], green = [0, 1, 0, 0.25], red = [1, 0, 0, 1];
        say("composite image " + name + " both " + checked(pixel(7, 7), composite(name, green, red)) +
            " old only " + checked(pixel(1, 1), composite(name, none, red)) +
            " new only " + checked(pixel(9, 9), composite(name, green, none)));
    });

    // Transforms: a 1x1 square at (1, 2) and where it lands.
    var transforms = [
        ["translate", function () { ctx.translate(3, 4); }],
        ["scale", function () { ctx.scale(2, 3); }],
        ["rotate a quarter", function () { ctx.translate(8, 0); ctx.rotate(Math.PI / 2); }],
        ["transform", function () { ctx.transform(1, 0, 0, 1, 2, 0); ctx.transform(2, 0, 0, 1, 0, 0); }],
        ["setTransform", function () { ctx.translate(5, 5); ctx.setTransform(1, 0, 0, 1, 4, 0); }],
        ["setTransform of a matrix", function () { ctx.setTransform({ a: 1, b: 0, c: 0, d: 1, e: 0, f: 5 }); }],
        ["resetTransform", function () { ctx.scale(4, 4); ctx.resetTransform(); }],
        ["restored", function () { ctx.save(); ctx.translate(6, 6); ctx.restore(); }],
        ["flipped", function () { ctx.translate(8, 8); ctx.scale(-1, -1); }],
        ["not finite", function () { ctx.translate(2, 0); ctx.translate(NaN, 3); ctx.scale(Infinity, 1); }],
        ["singular", function () { ctx.scale(0, 1); }]
    ];
    transforms.forEach(function (row) {
        attempt("transform " + row[0], function () {
            ctx.setTransform(1, 0, 0, 1, 0, 0);
            ctx.clearRect(0, 0, 16, 16);
            row[1]();
            ctx.fillStyle = "#000";
            ctx.fillRect(1, 2, 1, 1);
            ctx.setTransform(1, 0, 0, 1, 0, 0);
            return drawn(16, 16);
        });
    });

    // What save and restore bring back.
    ctx.clearRect(0, 0, 16, 16);
    ctx.fillStyle = "#00f";
    ctx.globalAlpha = 1;
    ctx.save();
    ctx.fillStyle = "#f00";
    ctx.globalAlpha = 0.5;
    ctx.beginPath();
    ctx.rect(0, 0, 2, 2);
    ctx.clip();
    ctx.translate(1, 1);
    ctx.restore();
    ctx.fillRect(4, 4, 1, 1);
    say("restore brings back " + checked(pixel(4, 4), [0, 0, 255, 255]) + " no clip " + (pixel(4, 4)[3] > 0));
    // A path outlives save and restore.
    ctx.clearRect(0, 0, 16, 16);
    ctx.beginPath();
    ctx.rect(2, 2, 1, 1);
    ctx.save();
    ctx.rect(5, 5, 1, 1);
    ctx.restore();
    ctx.fill();
    say("path through restore " + drawn(16, 16));
    // Clips add up; a clip of nothing hides everything.
    ctx.clearRect(0, 0, 16, 16);
    ctx.save();
    ctx.beginPath();
    ctx.rect(0, 0, 6, 6);
    ctx.clip();
    ctx.beginPath();
    ctx.rect(4, 4, 6, 6);
    ctx.clip();
    ctx.fillRect(0, 0, 16, 16);
    ctx.restore();
    say("two clips " + drawn(16, 16));
    ctx.clearRect(0, 0, 16, 16);
    ctx.save();
    ctx.beginPath();
    ctx.clip();
    ctx.fillRect(0, 0, 16, 16);
    ctx.restore();
    say("empty clip " + drawn(16, 16));
    // A clip set under a transform stays where it was drawn.
    ctx.clearRect(0, 0, 16, 16);
    ctx.save();
    ctx.translate(3, 3);
    ctx.beginPath();
    ctx.rect(0, 0, 2, 1);
    ctx.clip();
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.fillRect(0, 0, 16, 16);
    ctx.restore();
    say("clip under a transform " + drawn(16, 16));
    // clearRect follows the transform and the clip.
    ctx.fillStyle = "#000";
    ctx.fillRect(0, 0, 16, 16);
    ctx.save();
    ctx.beginPath();
    ctx.rect(0, 0, 3, 16);
    ctx.clip();
    ctx.translate(1, 1);
    ctx.clearRect(0, 0, 4, 1);
    ctx.restore();
    var cleared = [];
    for (var x = 0; x < 6; ++x) {
        cleared.push(pixel(x, 1)[3]);
    }
    say("clearRect under a clip and transform " + cleared.join(","));

    // drawImage's source boxes: a 4x4 picture of four coloured 2x2 quarters.
    var quarters = document.createElement("canvas");
    quarters.width = 4;
    quarters.height = 4;
    var q = quarters.getContext("2d");
    [["#f00", 0, 0], ["#0f0", 2, 0], ["#00f", 0, 2], ["#ff0", 2, 2]].forEach(function (row) {
        q.fillStyle = row[0];
        q.fillRect(row[1], row[2], 2, 2);
    });
    function colours(y, width) {
        var data = ctx.getImageData(0, y, width, 1).data, names = [];
        for (var i = 0; i < width; ++i) {
            var p = [data[i * 4], data[i * 4 + 1], data[i * 4 + 2], data[i * 4 + 3]];
            names.push(p[3] === 0 ? "." : p[0] > 200 && p[1] > 200 ? "y" : p[0] > 200 ? "r" : p[1] > 200 ? "g" :
                       p[2] > 200 ? "b" : "?");
        }
        return names.join("");
    }
    var sources = [
        ["whole", [0, 0]],
        ["scaled", [0, 0, 8, 2]],
        ["a quarter", [2, 2, 2, 2, 0, 0, 2, 2]],
        ["past the right", [2, 0, 4, 2, 0, 0, 4, 2]],
        ["from the left of it", [-2, 0, 4, 2, 0, 0, 4, 2]],
        ["backwards", [4, 0, -2, 2, 0, 0, 2, 2]],
        ["to a backwards box", [0, 0, 4, 2, 4, 0, -4, 2]],
        ["no width", [0, 0, 0, 2, 0, 0, 4, 2]],
        ["wholly outside", [8, 8, 2, 2, 0, 0, 2, 2]],
        ["at fractions", [0.5, 0, 2, 2, 0, 0, 4, 2]]
    ];
    sources.forEach(function (row) {
        attempt("drawImage " + row[0], function () {
            ctx.clearRect(0, 0, 16, 16);
            ctx.imageSmoothingEnabled = false;
            ctx.drawImage.apply(ctx, [quarters].concat(row[1]));
            return colours(0, 10) + " " + colours(1, 10);
        });
    });
    attempt("drawImage of itself", function () {
        ctx.clearRect(0, 0, 16, 16);
        ctx.fillStyle = "#f00";
        ctx.fillRect(0, 0, 2, 1);
        ctx.drawImage(canvas, 0, 0, 4, 1, 1, 0, 4, 1);
        return colours(0, 8);
    });
    attempt("drawImage of an empty canvas", function () {
        var empty = document.createElement("canvas");
        empty.width = 0;
        ctx.drawImage(empty, 0, 0);
        return "drawn";
    });
    attempt("drawImage of nothing", function () { ctx.drawImage(null, 0, 0); return "drawn"; });

    // Strokes: a line from x 4 to 8 at y 2.5, 1 pixel wide, with each cap.
    ["butt", "square", "round"].forEach(function (cap) {
        ctx.clearRect(0, 0, 16, 16);
        ctx.lineWidth = 2;
        ctx.lineCap = cap;
        ctx.beginPath();
        ctx.moveTo(4, 3);
        ctx.lineTo(8, 3);
        ctx.stroke();
        say("cap " + cap + " row " + colours(2, 12).replace(/[^.]/g, "#"));
    });
    ctx.lineCap = "butt";
    ctx.lineWidth = 1;
    ctx.clearRect(0, 0, 16, 16);
    ctx.strokeRect(2.5, 2.5, 3, 3);
    say("strokeRect " + drawn(8, 8));

    // Text: the ink of "H" drawn at (20, 30) with each baseline, and of "HH" with each alignment,
    // in rows and columns against the place given.
    var text = document.createElement("canvas");
    text.width = 80;
    text.height = 60;
    var t = text.getContext("2d");
    function ink() {
        var data = t.getImageData(0, 0, 80, 60).data, box = null;
        for (var i = 0; i < 80 * 60; ++i) {
            if (data[i * 4 + 3] > 100) {
                var x = i % 80, y = Math.floor(i / 80);
                box = box ? [Math.min(box[0], x), Math.min(box[1], y), Math.max(box[2], x), Math.max(box[3], y)] :
                    [x, y, x, y];
            }
        }
        return box;
    }
    function within(value, least, most) { return value >= least && value <= most; }
    var baselines = {
        // Where the ink of a capital's top and bottom lie against the y given (in pixels, font 20px).
        // Rasterisers cover the top row of the glyph a little apart: one pixel either way is room.
        top: function (box) { return within(box[1] - 30, 0, 6) && within(box[3] - 30, 13, 20); },
        hanging: function (box) { return within(box[1] - 30, -2, 4); },
        middle: function (box) { return within((box[1] + box[3]) / 2 - 30, -3, 3); },
        alphabetic: function (box) { return within(box[3] - 30, -1, 0); },
        ideographic: function (box) { return within(box[3] - 30, -6, -2); },
        bottom: function (box) { return within(box[3] - 30, -7, -3); }
    };
    var aligns = {
        left: function (box) { return within(box[0] - 40, 0, 3); },
        start: function (box) { return within(box[0] - 40, 0, 3); },
        center: function (box) { return within((box[0] + box[2]) / 2 - 40, -2, 2); },
        right: function (box) { return within(box[2] - 40, -3, 0); },
        end: function (box) { return within(box[2] - 40, -3, 0); }
    };
    // Each value of `property` in `checks`: `text` drawn at (x, 30) with it, and its check of the ink.
    function placed(property, checks, text, x) {
        Object.keys(checks).forEach(function (value) {
            t.clearRect(0, 0, 80, 60);
            t[property] = value;
            t.fillText(text, x, 30);
            var box = ink();
            say(property + " " + value + " " + (box ? checks[value](box) : "no ink"));
        });
    }
    t.font = "20px sans-serif";
    placed("textBaseline", baselines, "H", 20);
    t.textBaseline = "alphabetic";
    placed("textAlign", aligns, "HH", 40);
    t.textAlign = "left";
    // maxWidth squeezes the text; 0 or less draws nothing.
    [[100, "as is"], [10, "squeezed"], [0, "none"], [-5, "none"]].forEach(function (row) {
        t.clearRect(0, 0, 80, 60);
        t.fillText("HHHH", 2, 30, row[0]);
        var box = ink();
        say("maxWidth " + row[0] + " " + (box ? (box[2] - box[0] <= 10 ? "within 10" : "wider") : "no ink"));
    });
    // Text follows the transform and globalAlpha.
    t.clearRect(0, 0, 80, 60);
    t.save();
    t.translate(30, 0);
    t.scale(2, 1);
    t.globalAlpha = 0.5;
    t.fillText("H", 0, 30);
    t.restore();
    var scaled = ink(), inkAlpha = 0;
    var strip = t.getImageData(0, 0, 80, 60).data;
    for (var k = 3; k < strip.length; k += 4) {
        inkAlpha = Math.max(inkAlpha, strip[k]);
    }
    say("text transformed " + (scaled ? within(scaled[0], 30, 34) + " " + (scaled[2] - scaled[0] > 16) : "no ink") +
        " alpha " + within(inkAlpha, 125, 130));
    // A line squeezed by the transform draws the same pixels the first time as the next times.
    function squeezedLine() {
        t.clearRect(0, 0, 80, 60);
        t.save();
        t.font = "bold 14px sans-serif";
        t.translate(2, 30);
        t.scale(0.5, 1);
        t.fillText("Squeezed text", 0, 0);
        t.restore();
        return t.getImageData(0, 0, 80, 60).data;
    }
    var first = squeezedLine(), again = [squeezedLine(), squeezedLine()], unlike = 0, firstInk = 0;
    for (var at = 0; at < first.length; ++at) {
        firstInk += at % 4 === 3 && first[at] > 0;
        unlike += first[at] !== again[0][at] || first[at] !== again[1][at];
    }
    say("squeezed text drawn again alike " + (firstInk > 20) + " " + unlike);
    say("done");
})();
