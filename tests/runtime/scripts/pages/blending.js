// The blend modes of globalCompositeOperation, read back pixel by pixel: each mode where the new
// colour lies over the old, where only one of them is and where neither is, for translucent and
// opaque colours; with pictures, globalAlpha, clips and anti-aliased edges; draws one after the
// other each blending with what the last left. Colours are checked against the compositing rules
// browsers follow within 3 of each channel. Logs "blending: ..." lines and "blending: done".
(function () {
    "use strict";
    var page = comparisonPage("blending"), say = page.say;
    var canvas = document.createElement("canvas");
    canvas.width = 16;
    canvas.height = 16;
    var ctx = canvas.getContext("2d");

    function pixel(x, y) { return Array.from(ctx.getImageData(x, y, 1, 1).data); }
    function checked(actual, expected) {
        var near = actual.every(function (value, i) { return Math.abs(value - expected[i]) <= 3; });
        return near ? "ok" : "[" + actual.join(",") + "] not [" + expected.join(",") + "]";
    }
    function css(c) { return "rgba(" + c[0] + "," + c[1] + "," + c[2] + "," + c[3] + ")"; }

    // Mixes of straight colours in 0-1, channel by channel or (the last four) of the whole colour.
    function screen(s, d) { return s + d - s * d; }
    function hardLight(s, d) { return s <= 0.5 ? d * 2 * s : screen(2 * s - 1, d); }
    function lum(c) { return 0.3 * c[0] + 0.59 * c[1] + 0.11 * c[2]; }
    function clipColour(c) {
        var l = lum(c), n = Math.min.apply(null, c), x = Math.max.apply(null, c);
        if (n < 0) { c = c.map(function (v) { return l + (v - l) * l / (l - n); }); }
        if (x > 1) { c = c.map(function (v) { return l + (v - l) * (1 - l) / (x - l); }); }
        return c;
    }
    function setLum(c, l) { var d = l - lum(c); return clipColour(c.map(function (v) { return v + d; })); }
    function sat(c) { return Math.max.apply(null, c) - Math.min.apply(null, c); }
    function setSat(c, s) {
        var n = Math.min.apply(null, c), range = sat(c);
        return c.map(function (v) { return range > 0 ? (v - n) * s / range : 0; });
    }
    var separable = {
        multiply: function (s, d) { return s * d; },
        screen: screen,
        overlay: function (s, d) { return hardLight(d, s); },
        darken: Math.min,
        lighten: Math.max,
        "color-dodge": function (s, d) { return d === 0 ? 0 : s >= 1 ? 1 : Math.min(1, d / (1 - s)); },
        "color-burn": function (s, d) { return d >= 1 ? 1 : s <= 0 ? 0 : 1 - Math.min(1, (1 - d) / s); },
        "hard-light": hardLight,
        "soft-light": function (s, d) {
            if (s <= 0.5) { return d - (1 - 2 * s) * d * (1 - d); }
            return d + (2 * s - 1) * ((d <= 0.25 ? ((16 * d - 12) * d + 4) * d : Math.sqrt(d)) - d);
        },
        difference: function (s, d) { return Math.abs(s - d); },
        exclusion: function (s, d) { return s + d - 2 * s * d; }
    };
    var whole = {
        hue: function (s, d) { return setLum(setSat(s, sat(d)), lum(d)); },
        saturation: function (s, d) { return setLum(setSat(d, sat(s)), lum(d)); },
        color: function (s, d) { return setLum(s, lum(d)); },
        luminosity: function (s, d) { return setLum(d, lum(s)); }
    };
    var modes = Object.keys(separable).concat(Object.keys(whole));
    function mixed(mode, s, d) {
        return whole[mode] ? whole[mode](s, d) : s.map(function (v, i) { return separable[mode](v, d[i]); });
    }
    // Colours are [r, g, b] in 0-255 and alpha in 0-1; the result as getImageData gives it.
    function blend(mode, src, dst) {
        var sa = src[3], da = dst[3], s = src.slice(0, 3).map(function (v) { return v / 255; });
        var d = dst.slice(0, 3).map(function (v) { return v / 255; }), m = mixed(mode, s, d);
        var alpha = sa + da - sa * da;
        if (alpha === 0) {
            return [0, 0, 0, 0];
        }
        return [0, 1, 2].map(function (i) {
            return Math.round((sa * (1 - da) * s[i] + da * (1 - sa) * d[i] + sa * da * m[i]) / alpha * 255);
        }).concat(Math.round(alpha * 255));
    }
    var none = [0, 0, 0, 0];
    // Old colour over the top left, new over the bottom right; they meet at (5, 5).
    function drawPair(mode, dst, src) {
        ctx.globalCompositeOperation = "source-over";
        ctx.clearRect(0, 0, 16, 16);
        ctx.fillStyle = css(dst);
        ctx.fillRect(0, 0, 8, 8);
        ctx.globalCompositeOperation = mode;
        ctx.fillStyle = css(src);
        ctx.fillRect(4, 4, 8, 8);
        ctx.globalCompositeOperation = "source-over";
    }
    var pairs = [
        ["translucent", [200, 100, 50, 0.8], [30, 150, 220, 0.6]],
        ["opaque", [60, 200, 120, 1], [240, 40, 90, 1]]
    ];
    modes.forEach(function (mode) {
        pairs.forEach(function (pair) {
            drawPair(mode, pair[1], pair[2]);
            say(mode + " " + pair[0] + " both " + checked(pixel(5, 5), blend(mode, pair[2], pair[1])) +
                " old only " + checked(pixel(1, 1), blend(mode, none, pair[1])) +
                " new only " + checked(pixel(10, 10), blend(mode, pair[2], none)) +
                " neither " + checked(pixel(14, 1), none));
        });
    });

    // The property: the modes are kept, names of no mode leave the last one.
    ctx.globalCompositeOperation = "multiply";
    ctx.globalCompositeOperation = "Screen";
    var kept = ctx.globalCompositeOperation;
    ctx.globalCompositeOperation = "color";
    say("property " + kept + " " + ctx.globalCompositeOperation);
    ctx.globalCompositeOperation = "source-over";

    // Two draws one after the other: the second mixes with what the first left.
    var grey = [128, 128, 128, 1], tint = [255, 128, 64, 1];
    ctx.clearRect(0, 0, 16, 16);
    ctx.fillStyle = css(grey);
    ctx.fillRect(0, 0, 16, 16);
    ctx.globalCompositeOperation = "multiply";
    ctx.fillStyle = css(tint);
    ctx.fillRect(0, 0, 8, 8);
    ctx.fillRect(4, 4, 8, 8);
    ctx.globalCompositeOperation = "source-over";
    var once = blend("multiply", tint, grey);
    say("multiply twice once " + checked(pixel(1, 1), once) + " twice " + checked(pixel(5, 5), blend("multiply", tint, once)) +
        " untouched " + checked(pixel(14, 1), [128, 128, 128, 255]));

    // A picture and globalAlpha: the picture's colour at the alpha given.
    var tile = document.createElement("canvas");
    tile.width = 4;
    tile.height = 4;
    var tileContext = tile.getContext("2d");
    tileContext.fillStyle = "rgb(40, 200, 160)";
    tileContext.fillRect(0, 0, 4, 4);
    ["screen", "difference", "luminosity"].forEach(function (mode) {
        ctx.clearRect(0, 0, 16, 16);
        ctx.fillStyle = "rgb(220, 60, 30)";
        ctx.fillRect(0, 0, 16, 16);
        ctx.globalCompositeOperation = mode;
        ctx.globalAlpha = 0.5;
        ctx.drawImage(tile, 6, 6);
        ctx.globalAlpha = 1;
        ctx.globalCompositeOperation = "source-over";
        say("picture " + mode + " " + checked(pixel(7, 7), blend(mode, [40, 200, 160, 0.5], [220, 60, 30, 1])) +
            " beside " + checked(pixel(2, 2), [220, 60, 30, 255]));
    });

    // A clip keeps the mix inside it.
    ctx.clearRect(0, 0, 16, 16);
    ctx.fillStyle = css(grey);
    ctx.fillRect(0, 0, 16, 16);
    ctx.save();
    ctx.beginPath();
    ctx.rect(0, 0, 4, 16);
    ctx.clip();
    ctx.globalCompositeOperation = "screen";
    ctx.fillStyle = css(tint);
    ctx.fillRect(0, 0, 16, 16);
    ctx.restore();
    say("clipped screen inside " + checked(pixel(1, 1), blend("screen", tint, grey)) + " outside " +
        checked(pixel(8, 1), [128, 128, 128, 255]) + " restored " + ctx.globalCompositeOperation);

    // A circle's anti-aliased edge mixes in part: the edge pixel lies between the two colours.
    ctx.clearRect(0, 0, 16, 16);
    ctx.fillStyle = css(grey);
    ctx.fillRect(0, 0, 16, 16);
    ctx.globalCompositeOperation = "multiply";
    ctx.fillStyle = "rgb(0, 0, 255)";
    ctx.beginPath();
    ctx.arc(8, 8, 5.5, 0, Math.PI * 2);
    ctx.fill();
    ctx.globalCompositeOperation = "source-over";
    var edge = pixel(13, 8);
    say("arc multiply centre " + checked(pixel(8, 8), [0, 0, 128, 255]) + " edge between " +
        (edge[0] > 5 && edge[0] < 123 && Math.abs(edge[2] - 128) <= 2) + " outside " + checked(pixel(15, 15), [128, 128, 128, 255]));

    // Erasing with a round brush (destination-out) and painting inside what is there (source-atop).
    ctx.clearRect(0, 0, 16, 16);
    ctx.fillStyle = "rgb(0, 200, 0)";
    ctx.fillRect(0, 0, 12, 12);
    ctx.globalCompositeOperation = "destination-out";
    ctx.beginPath();
    ctx.arc(6, 6, 3, 0, Math.PI * 2);
    ctx.fill();
    ctx.globalCompositeOperation = "source-atop";
    ctx.fillStyle = "rgb(200, 0, 0)";
    ctx.fillRect(0, 0, 16, 2);
    ctx.globalCompositeOperation = "source-over";
    say("erased " + checked(pixel(6, 6), none) + " kept " + checked(pixel(1, 10), [0, 200, 0, 255]) + " atop " +
        checked(pixel(1, 1), [200, 0, 0, 255]) + " atop outside " + checked(pixel(14, 1), none));

    say("done");
})();
