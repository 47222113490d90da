// 4 x 4 matrices as the page's geometry keeps them (16 values, column by column: m11, m12, ...
// m44), the elementary ones, and transform lists as CSS writes them ("translate(10px, 5px)
// rotate(45deg)"), which DOMMatrix takes as text. Pure script.
(function (native) {
    "use strict";

    var adapter = native && native._adapter;
    if (!adapter || !adapter.base || adapter.matrices) {
        return;
    }
    var DOMException = adapter.base.DOMException;

    var identity = [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1];

    function product(left, right) {
        var out = new Array(16);
        for (var column = 0; column < 4; ++column) {
            for (var row = 0; row < 4; ++row) {
                var sum = 0;
                for (var k = 0; k < 4; ++k) {
                    sum += left[k * 4 + row] * right[column * 4 + k];
                }
                out[column * 4 + row] = sum;
            }
        }
        return out;
    }
    function radians(degrees) {
        return Number(degrees) * Math.PI / 180;
    }
    // A rotation about the axis (x, y, z) by `degrees`, as CSS transforms define it. About one of
    // the three axes only the plane turned is touched, so an angle of NaN spoils that plane alone.
    function rotation(x, y, z, degrees) {
        var length = Math.sqrt(x * x + y * y + z * z);
        if (!length) {
            return identity.slice();
        }
        x /= length;
        y /= length;
        z /= length;
        var angle = radians(degrees), s = Math.sin(angle), c = Math.cos(angle), t = 1 - c;
        if (x === 0 && y === 0) {
            return [c, s * z, 0, 0, -s * z, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1];
        }
        if (y === 0 && z === 0) {
            return [1, 0, 0, 0, 0, c, s * x, 0, 0, -s * x, c, 0, 0, 0, 0, 1];
        }
        if (x === 0 && z === 0) {
            return [c, 0, -s * y, 0, 0, 1, 0, 0, s * y, 0, c, 0, 0, 0, 0, 1];
        }
        return [t * x * x + c, t * x * y + s * z, t * x * z - s * y, 0,
            t * x * y - s * z, t * y * y + c, t * y * z + s * x, 0,
            t * x * z + s * y, t * y * z - s * x, t * z * z + c, 0,
            0, 0, 0, 1];
    }
    function translation(x, y, z) {
        var m = identity.slice();
        m[12] = x;
        m[13] = y;
        m[14] = z;
        return m;
    }
    function scaling(x, y, z) {
        var m = identity.slice();
        m[0] = x;
        m[5] = y;
        m[10] = z;
        return m;
    }
    function skewing(xDegrees, yDegrees) {
        var m = identity.slice();
        m[4] = Math.tan(radians(xDegrees));
        m[1] = Math.tan(radians(yDegrees));
        return m;
    }
    // a..f into the 16 values.
    function fromSix(values) {
        var m = identity.slice();
        [0, 1, 4, 5, 12, 13].forEach(function (index, i) { m[index] = Number(values[i]); });
        return m;
    }

    // ---- transform lists ---------------------------------------------------------------------

    // Lengths in absolute units only: a matrix made from text has no element for em or %.
    var lengthUnits = { px: 1, in: 96, cm: 96 / 2.54, mm: 96 / 25.4, q: 96 / 101.6, pt: 4 / 3, pc: 16 };
    var angleUnits = { deg: 1, rad: 180 / Math.PI, grad: 0.9, turn: 360 };
    var numberPattern = /^([-+]?(?:\d+\.?\d*|\.\d+)(?:e[-+]?\d+)?)([a-z]*)$/;

    // The arguments' kinds: n a number, l a length, a an angle; "?" follows the optional ones.
    // Each makes its matrix from the values; a 3D function makes the whole list 3D.
    var functions = {
        matrix: { args: "nnnnnn", make: fromSix },
        matrix3d: { args: "nnnnnnnnnnnnnnnn", make: function (v) { return v; }, is3d: true },
        translate: { args: "ll?", make: function (v) { return translation(v[0], v[1] || 0, 0); } },
        translatex: { args: "l", make: function (v) { return translation(v[0], 0, 0); } },
        translatey: { args: "l", make: function (v) { return translation(0, v[0], 0); } },
        translatez: { args: "l", make: function (v) { return translation(0, 0, v[0]); }, is3d: true },
        translate3d: { args: "lll", make: function (v) { return translation(v[0], v[1], v[2]); }, is3d: true },
        scale: { args: "nn?", make: function (v) { return scaling(v[0], v.length > 1 ? v[1] : v[0], 1); } },
        scalex: { args: "n", make: function (v) { return scaling(v[0], 1, 1); } },
        scaley: { args: "n", make: function (v) { return scaling(1, v[0], 1); } },
        scalez: { args: "n", make: function (v) { return scaling(1, 1, v[0]); }, is3d: true },
        scale3d: { args: "nnn", make: function (v) { return scaling(v[0], v[1], v[2]); }, is3d: true },
        rotate: { args: "a", make: function (v) { return rotation(0, 0, 1, v[0]); } },
        rotatez: { args: "a", make: function (v) { return rotation(0, 0, 1, v[0]); }, is3d: true },
        rotatex: { args: "a", make: function (v) { return rotation(1, 0, 0, v[0]); }, is3d: true },
        rotatey: { args: "a", make: function (v) { return rotation(0, 1, 0, v[0]); }, is3d: true },
        rotate3d: { args: "nnna", make: function (v) { return rotation(v[0], v[1], v[2], v[3]); }, is3d: true },
        skew: { args: "aa?", make: function (v) { return skewing(v[0], v[1] || 0); } },
        skewx: { args: "a", make: function (v) { return skewing(v[0], 0); } },
        skewy: { args: "a", make: function (v) { return skewing(0, v[0]); } },
        perspective: {
            args: "l",
            make: function (v) {
                var m = identity.slice();
                m[11] = v[0] > 0 ? -1 / v[0] : 0;
                return m;
            },
            is3d: true
        }
    };

    // One argument's value, or undefined when it is not of its kind.
    function argument(text, kind) {
        var match = numberPattern.exec(text.trim().toLowerCase());
        if (!match) {
            return undefined;
        }
        var value = Number(match[1]), unit = match[2];
        if (kind === "n") {
            return unit ? undefined : value;
        }
        if (!unit) {
            return value === 0 ? 0 : undefined;
        }
        var scale = (kind === "l" ? lengthUnits : angleUnits)[unit];
        return scale === undefined ? undefined : value * scale;
    }

    // The matrix of a transform list, or null when the text is not one.
    function parse(text) {
        var rest = String(text).trim();
        if (rest === "" || rest.toLowerCase() === "none") {
            return { values: identity.slice(), is2D: true };
        }
        var values = identity.slice(), is2D = true;
        // One function after another from where the last ended (no copies of the rest of a long
        // text); each takes at least three characters, so the count is bounded by the text.
        var functionCall = /([a-zA-Z0-9]+)\(([^()]*)\)\s*/y;
        while (functionCall.lastIndex < rest.length) {
            var call = functionCall.exec(rest);
            var named = call && Object.prototype.hasOwnProperty.call(functions, call[1].toLowerCase()) ?
                functions[call[1].toLowerCase()] : null;
            if (!named) {
                return null;
            }
            var parts = call[2].split(","), kinds = named.args;
            var needed = kinds.replace(/.\?/g, "").length, most = kinds.replace(/\?/g, "").length;
            if (parts.length < needed || parts.length > most) {
                return null;
            }
            var args = [];
            for (var i = 0; i < parts.length; ++i) {
                var value = argument(parts[i], kinds.replace(/\?/g, "")[i]);
                if (value === undefined) {
                    return null;
                }
                args.push(value);
            }
            values = product(values, named.make(args));
            is2D = is2D && !named.is3d;
        }
        return { values: values, is2D: is2D };
    }
    function parseOrThrow(text) {
        var made = parse(text);
        if (!made) {
            throw new DOMException("Failed to parse '" + text + "'.", "SyntaxError");
        }
        return made;
    }

    adapter.matrices = {
        identity: identity, product: product, radians: radians, rotation: rotation, translation: translation,
        scaling: scaling, skewing: skewing, fromSix: fromSix, parse: parseOrThrow
    };
})(typeof tavix_native === "object" ? tavix_native : null);
