// CSS colour text to the packed colour the native 2D context takes: R<<24 | G<<16 | B<<8 | A,
// straight alpha. Hex forms, rgb()/rgba(), hsl()/hsla() (with commas or blanks, numbers or
// percentages) and the CSS colour names, "transparent" among them.
(function (native) {
    "use strict";

    var adapter = native && native._adapter;
    if (!adapter || adapter.parseColor) {
        return;
    }

    // name:RRGGBB pairs.
    var names = {};
    ("aliceblue:f0f8ff antiquewhite:faebd7 aqua:00ffff aquamarine:7fffd4 azure:f0ffff beige:f5f5dc " +
     "bisque:ffe4c4 black:000000 blanchedalmond:ffebcd blue:0000ff blueviolet:8a2be2 brown:a52a2a " +
     "burlywood:deb887 cadetblue:5f9ea0 chartreuse:7fff00 chocolate:d2691e coral:ff7f50 " +
     "cornflowerblue:6495ed cornsilk:fff8dc crimson:dc143c cyan:00ffff darkblue:00008b darkcyan:008b8b " +
     "darkgoldenrod:b8860b darkgray:a9a9a9 darkgreen:006400 darkgrey:a9a9a9 darkkhaki:bdb76b " +
     "darkmagenta:8b008b darkolivegreen:556b2f darkorange:ff8c00 darkorchid:9932cc darkred:8b0000 " +
     "darksalmon:e9967a darkseagreen:8fbc8f darkslateblue:483d8b darkslategray:2f4f4f " +
     "darkslategrey:2f4f4f darkturquoise:00ced1 darkviolet:9400d3 deeppink:ff1493 deepskyblue:00bfff " +
     "dimgray:696969 dimgrey:696969 dodgerblue:1e90ff firebrick:b22222 floralwhite:fffaf0 " +
     "forestgreen:228b22 fuchsia:ff00ff gainsboro:dcdcdc ghostwhite:f8f8ff gold:ffd700 goldenrod:daa520 " +
     "gray:808080 green:008000 greenyellow:adff2f grey:808080 honeydew:f0fff0 hotpink:ff69b4 " +
     "indianred:cd5c5c indigo:4b0082 ivory:fffff0 khaki:f0e68c lavender:e6e6fa lavenderblush:fff0f5 " +
     "lawngreen:7cfc00 lemonchiffon:fffacd lightblue:add8e6 lightcoral:f08080 lightcyan:e0ffff " +
     "lightgoldenrodyellow:fafad2 lightgray:d3d3d3 lightgreen:90ee90 lightgrey:d3d3d3 lightpink:ffb6c1 " +
     "lightsalmon:ffa07a lightseagreen:20b2aa lightskyblue:87cefa lightslategray:778899 " +
     "lightslategrey:778899 lightsteelblue:b0c4de lightyellow:ffffe0 lime:00ff00 limegreen:32cd32 " +
     "linen:faf0e6 magenta:ff00ff maroon:800000 mediumaquamarine:66cdaa mediumblue:0000cd " +
     "mediumorchid:ba55d3 mediumpurple:9370db mediumseagreen:3cb371 mediumslateblue:7b68ee " +
     "mediumspringgreen:00fa9a mediumturquoise:48d1cc mediumvioletred:c71585 midnightblue:191970 " +
     "mintcream:f5fffa mistyrose:ffe4e1 moccasin:ffe4b5 navajowhite:ffdead navy:000080 oldlace:fdf5e6 " +
     "olive:808000 olivedrab:6b8e23 orange:ffa500 orangered:ff4500 orchid:da70d6 palegoldenrod:eee8aa " +
     "palegreen:98fb98 paleturquoise:afeeee palevioletred:db7093 papayawhip:ffefd5 peachpuff:ffdab9 " +
     "peru:cd853f pink:ffc0cb plum:dda0dd powderblue:b0e0e6 purple:800080 rebeccapurple:663399 " +
     "red:ff0000 rosybrown:bc8f8f royalblue:4169e1 saddlebrown:8b4513 salmon:fa8072 sandybrown:f4a460 " +
     "seagreen:2e8b57 seashell:fff5ee sienna:a0522d silver:c0c0c0 skyblue:87ceeb slateblue:6a5acd " +
     "slategray:708090 slategrey:708090 snow:fffafa springgreen:00ff7f steelblue:4682b4 tan:d2b48c " +
     "teal:008080 thistle:d8bfd8 tomato:ff6347 turquoise:40e0d0 violet:ee82ee wheat:f5deb3 white:ffffff " +
     "whitesmoke:f5f5f5 yellow:ffff00 yellowgreen:9acd32").split(" ").forEach(function (pair) {
        var split = pair.indexOf(":");
        names[pair.slice(0, split)] = ((parseInt(pair.slice(split + 1), 16) << 8) | 255) >>> 0;
    });
    names.transparent = 0;
    // A canvas's own colour, which nothing here styles: black.
    names.currentcolor = 255;

    function clamp(value, low, high) {
        return value < low ? low : value > high ? high : value;
    }
    function pack(r, g, b, a) {
        return (((r & 255) << 24) | ((g & 255) << 16) | ((b & 255) << 8) | (a & 255)) >>> 0;
    }
    // A number, or a percentage of `whole`; NaN when the text is neither.
    function component(text, whole) {
        var percent = /%$/.test(text);
        var value = Number(percent ? text.slice(0, -1) : text);
        if (text === "" || isNaN(value)) {
            return NaN;
        }
        return percent ? value / 100 * whole : value;
    }
    function alphaByte(text) {
        if (text === undefined) {
            return 255;
        }
        var alpha = component(text, 1);
        return isNaN(alpha) ? NaN : Math.round(255 * clamp(alpha, 0, 1)) & 255;
    }
    // The arguments of "name(...)": split at commas, blanks or the slash before alpha.
    function argumentsOf(text, open) {
        if (text.charAt(text.length - 1) !== ")") {
            return null;
        }
        return text.slice(open + 1, -1).trim().split(/\s*[,\/]\s*|\s+/).filter(function (part) {
            return part !== "";
        });
    }

    function hexColour(digits) {
        if (!/^[0-9a-f]+$/.test(digits)) {
            return null;
        }
        var expand = function (text) {
            return text.split("").map(function (c) { return c + c; }).join("");
        };
        if (digits.length === 3 || digits.length === 4) {
            digits = expand(digits);
        }
        if (digits.length === 6) {
            return ((parseInt(digits, 16) << 8) | 255) >>> 0;
        }
        if (digits.length === 8) {
            return parseInt(digits, 16) >>> 0;
        }
        return null;
    }

    function rgbColour(parts) {
        if (!parts || parts.length < 3 || parts.length > 4) {
            return null;
        }
        var rgb = parts.slice(0, 3).map(function (part) { return Math.round(clamp(component(part, 255), 0, 255)); });
        var alpha = alphaByte(parts[3]);
        if (rgb.some(isNaN) || isNaN(alpha)) {
            return null;
        }
        return pack(rgb[0], rgb[1], rgb[2], alpha);
    }

    function hslColour(parts) {
        if (!parts || parts.length < 3 || parts.length > 4 || !/%$/.test(parts[1]) || !/%$/.test(parts[2])) {
            return null;
        }
        var h = (((parseFloat(parts[0]) % 360) + 360) % 360) / 360;
        var s = clamp(component(parts[1], 1), 0, 1);
        var l = clamp(component(parts[2], 1), 0, 1);
        var alpha = alphaByte(parts[3]);
        if (isNaN(h) || isNaN(s) || isNaN(l) || isNaN(alpha)) {
            return null;
        }
        var q = l < 0.5 ? l * (1 + s) : l + s - l * s;
        var p = 2 * l - q;
        var channel = function (t) {
            t = t < 0 ? t + 1 : t > 1 ? t - 1 : t;
            var value = t < 1 / 6 ? p + (q - p) * 6 * t : t < 1 / 2 ? q : t < 2 / 3 ? p + (q - p) * (2 / 3 - t) * 6 : p;
            return Math.round(255 * value);
        };
        return pack(channel(h + 1 / 3), channel(h), channel(h - 1 / 3), alpha);
    }

    // The packed colour of `value`, or null when it is no colour (a browser then keeps the
    // previous style).
    function parseColor(value) {
        if (typeof value !== "string") {
            return null;
        }
        var text = value.trim().toLowerCase();
        var result = null;
        if (text.charAt(0) === "#") {
            result = hexColour(text.slice(1));
        } else if (/^rgba?\(/.test(text)) {
            result = rgbColour(argumentsOf(text, text.indexOf("(")));
        } else if (/^hsla?\(/.test(text)) {
            result = hslColour(argumentsOf(text, text.indexOf("(")));
        } else if (Object.prototype.hasOwnProperty.call(names, text)) {
            result = names[text];
        }
        if (result === null) {
            console.warn("parseColorString failed: (", value, ")");
        }
        return result;
    }

    // A packed colour as a 2D context reads it back: "#rrggbb" when opaque, else "rgba(r, g, b, a)"
    // with the shortest alpha that gives the same byte.
    function serializeColor(packed) {
        var r = packed >>> 24, g = (packed >>> 16) & 255, b = (packed >>> 8) & 255, a = packed & 255;
        if (a === 255) {
            return "#" + (0x1000000 + (r << 16 | g << 8 | b)).toString(16).slice(1);
        }
        var alpha = Math.round(a / 255 * 100) / 100;
        if (Math.round(alpha * 255) !== a) {
            alpha = Math.round(a / 255 * 1000) / 1000;
        }
        return "rgba(" + r + ", " + g + ", " + b + ", " + alpha + ")";
    }

    adapter.parseColor = parseColor;
    adapter.serializeColor = serializeColor;
})(typeof tavix_native === "object" ? tavix_native : null);
