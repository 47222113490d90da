// Geometry of the page's script interfaces: DOMRect, DOMPoint and DOMMatrix (4 x 4, with its 2D
// form a..f), with their read-only bases, as a browser gives them. Pure script.
(function (native) {
    "use strict";

    var adapter = native && native._adapter;
    if (!adapter || !adapter.base || adapter.geometry) {
        return;
    }
    var global = native.global || Function("return this")();
    var DOMException = adapter.base.DOMException;

    function defineGetter(object, name, get, set) {
        Object.defineProperty(object, name, { get: get, set: set, configurable: true, enumerable: true });
    }

    // ---- rectangles and points ---------------------------------------------------------------

    function DOMRectReadOnly(x, y, width, height) {
        this._x = Number(x) || 0;
        this._y = Number(y) || 0;
        this._width = Number(width) || 0;
        this._height = Number(height) || 0;
    }
    [["x", "_x"], ["y", "_y"], ["width", "_width"], ["height", "_height"]].forEach(function (row) {
        defineGetter(DOMRectReadOnly.prototype, row[0], function () { return this[row[1]]; });
    });
    defineGetter(DOMRectReadOnly.prototype, "left", function () { return Math.min(this._x, this._x + this._width); });
    defineGetter(DOMRectReadOnly.prototype, "right", function () { return Math.max(this._x, this._x + this._width); });
    defineGetter(DOMRectReadOnly.prototype, "top", function () { return Math.min(this._y, this._y + this._height); });
    defineGetter(DOMRectReadOnly.prototype, "bottom", function () { return Math.max(this._y, this._y + this._height); });
    DOMRectReadOnly.prototype.toJSON = function () {
        var rect = this;
        var json = {};
        ["x", "y", "width", "height", "top", "right", "bottom", "left"].forEach(function (key) { json[key] = rect[key]; });
        return json;
    };
    DOMRectReadOnly.fromRect = function (other) {
        other = other || {};
        return new this(other.x, other.y, other.width, other.height);
    };
    function DOMRect(x, y, width, height) {
        DOMRectReadOnly.call(this, x, y, width, height);
    }
    DOMRect.prototype = Object.create(DOMRectReadOnly.prototype);
    DOMRect.prototype.constructor = DOMRect;
    DOMRect.fromRect = DOMRectReadOnly.fromRect;
    [["x", "_x"], ["y", "_y"], ["width", "_width"], ["height", "_height"]].forEach(function (row) {
        defineGetter(DOMRect.prototype, row[0], function () { return this[row[1]]; },
            function (value) { this[row[1]] = Number(value); });
    });

    function DOMPointReadOnly(x, y, z, w) {
        this._p = [Number(x) || 0, Number(y) || 0, Number(z) || 0, w === undefined ? 1 : Number(w)];
    }
    DOMPointReadOnly.fromPoint = function (other) {
        other = other || {};
        return new this(other.x, other.y, other.z, other.w);
    };
    DOMPointReadOnly.prototype.toJSON = function () { return { x: this.x, y: this.y, z: this.z, w: this.w }; };
    function DOMPoint(x, y, z, w) {
        DOMPointReadOnly.call(this, x, y, z, w);
    }
    DOMPoint.prototype = Object.create(DOMPointReadOnly.prototype);
    DOMPoint.prototype.constructor = DOMPoint;
    DOMPoint.fromPoint = DOMPointReadOnly.fromPoint;
    ["x", "y", "z", "w"].forEach(function (key, index) {
        defineGetter(DOMPointReadOnly.prototype, key, function () { return this._p[index]; });
        defineGetter(DOMPoint.prototype, key, function () { return this._p[index]; },
            function (value) { this._p[index] = Number(value); });
    });

    // ---- matrices ----------------------------------------------------------------------------

    // The 16 values m11..m44 column by column, as the matrix's names run (m41, m42 translate).
    var identity = [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1];
    var names2d = { a: 0, b: 1, c: 4, d: 5, e: 12, f: 13 };
    var longNames = { a: "m11", b: "m12", c: "m21", d: "m22", e: "m41", f: "m42" };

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
    function inverseOf(m) {
        var inv = [
            m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] + m[13] * m[6] * m[11] - m[13] * m[7] * m[10],
            -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] - m[13] * m[2] * m[11] + m[13] * m[3] * m[10],
            m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] + m[13] * m[2] * m[7] - m[13] * m[3] * m[6],
            -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] - m[9] * m[2] * m[7] + m[9] * m[3] * m[6],
            -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] - m[12] * m[6] * m[11] + m[12] * m[7] * m[10],
            m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] + m[12] * m[2] * m[11] - m[12] * m[3] * m[10],
            -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] - m[12] * m[2] * m[7] + m[12] * m[3] * m[6],
            m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] + m[8] * m[2] * m[7] - m[8] * m[3] * m[6],
            m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] + m[12] * m[5] * m[11] - m[12] * m[7] * m[9],
            -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] - m[12] * m[1] * m[11] + m[12] * m[3] * m[9],
            m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] + m[12] * m[1] * m[7] - m[12] * m[3] * m[5],
            -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] - m[8] * m[1] * m[7] + m[8] * m[3] * m[5],
            -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] - m[12] * m[5] * m[10] + m[12] * m[6] * m[9],
            m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] + m[12] * m[1] * m[10] - m[12] * m[2] * m[9],
            -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] - m[12] * m[1] * m[6] + m[12] * m[2] * m[5],
            m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] + m[8] * m[1] * m[6] - m[8] * m[2] * m[5]
        ];
        var determinant = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
        if (!determinant || !isFinite(determinant)) {
            return null;
        }
        return inv.map(function (value) { return value / determinant; });
    }
    function radians(degrees) {
        return (Number(degrees) || 0) * Math.PI / 180;
    }
    // A rotation about the axis (x, y, z) by `degrees`, as CSS transforms define it.
    function rotation(x, y, z, degrees) {
        var length = Math.sqrt(x * x + y * y + z * z);
        if (!length) {
            return identity.slice();
        }
        x /= length;
        y /= length;
        z /= length;
        var angle = radians(degrees), s = Math.sin(angle), c = Math.cos(angle), t = 1 - c;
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

    // "matrix(a, b, c, d, e, f)", "matrix3d(16 values)" or "none"; other transform lists need
    // style sheets, which are not read here.
    function parseTransform(text) {
        var trimmed = String(text).trim();
        if (trimmed === "" || trimmed === "none") {
            return { values: identity.slice(), is2D: true };
        }
        var match = /^matrix(3d)?\(([^)]*)\)$/.exec(trimmed);
        var values = match ? match[2].split(",").map(function (part) { return Number(part.trim()); }) : [];
        if (!match || values.length !== (match[1] ? 16 : 6) || values.some(function (v) { return !isFinite(v); })) {
            throw new DOMException("Failed to parse '" + text + "'.", "SyntaxError");
        }
        return match[1] ? { values: values, is2D: false } : fromSix(values);
    }
    function fromSix(values) {
        var m = identity.slice();
        Object.keys(names2d).forEach(function (name, index) { m[names2d[name]] = Number(values[index]); });
        return { values: m, is2D: true };
    }
    function fromInit(init) {
        if (init === undefined) {
            return { values: identity.slice(), is2D: true };
        }
        if (typeof init === "string") {
            return parseTransform(init);
        }
        if (init && typeof init.length === "number") {
            var list = Array.prototype.map.call(init, Number);
            if (list.length === 6) {
                return fromSix(list);
            }
            if (list.length === 16) {
                return { values: list, is2D: false };
            }
        }
        throw new TypeError("Failed to construct 'DOMMatrix': The sequence must contain 6 elements for a 2D matrix or " +
            "16 elements for a 3D matrix.");
    }

    function DOMMatrixReadOnly(init) {
        var made = fromInit(init);
        this._m = made.values;
        this._is2D = made.is2D;
    }
    function DOMMatrix(init) {
        DOMMatrixReadOnly.call(this, init);
    }
    DOMMatrix.prototype = Object.create(DOMMatrixReadOnly.prototype);
    DOMMatrix.prototype.constructor = DOMMatrix;

    for (var column = 1; column <= 4; ++column) {
        for (var row = 1; row <= 4; ++row) {
            (function (name, index) {
                defineGetter(DOMMatrixReadOnly.prototype, name, function () { return this._m[index]; });
                defineGetter(DOMMatrix.prototype, name, function () { return this._m[index]; }, function (value) {
                    this._m[index] = Number(value);
                    // Setting a value outside the 2D part to anything but its identity value makes it 3D.
                    if (this._is2D && [0, 1, 4, 5, 12, 13].indexOf(index) < 0 && this._m[index] !== identity[index]) {
                        this._is2D = false;
                    }
                });
            })("m" + column + row, (column - 1) * 4 + (row - 1));
        }
    }
    Object.keys(names2d).forEach(function (name) {
        var index = names2d[name];
        defineGetter(DOMMatrixReadOnly.prototype, name, function () { return this._m[index]; });
        defineGetter(DOMMatrix.prototype, name, function () { return this._m[index]; },
            function (value) { this._m[index] = Number(value); });
    });
    defineGetter(DOMMatrixReadOnly.prototype, "is2D", function () { return this._is2D; });
    defineGetter(DOMMatrixReadOnly.prototype, "isIdentity", function () {
        var m = this._m;
        return identity.every(function (value, index) { return m[index] === value; });
    });

    // The changes, each as the DOMMatrix method "<name>Self" that post-multiplies in place; the
    // read-only form returns a changed copy.
    var changes = {
        multiply: function (other) {
            var right = other instanceof DOMMatrixReadOnly ? other : DOMMatrix.fromMatrix(other);
            this._m = product(this._m, right._m);
            this._is2D = this._is2D && right._is2D;
        },
        translate: function (x, y, z) {
            z = Number(z) || 0;
            this._m = product(this._m, translation(Number(x) || 0, Number(y) || 0, z));
            this._is2D = this._is2D && z === 0;
        },
        scale: function (x, y, z, originX, originY, originZ) {
            x = x === undefined ? 1 : Number(x);
            y = y === undefined ? x : Number(y);
            z = z === undefined ? 1 : Number(z);
            var ox = Number(originX) || 0, oy = Number(originY) || 0, oz = Number(originZ) || 0;
            this._m = product(product(product(this._m, translation(ox, oy, oz)), scaling(x, y, z)),
                translation(-ox, -oy, -oz));
            this._is2D = this._is2D && z === 1 && oz === 0;
        },
        scale3d: function (s, originX, originY, originZ) {
            s = s === undefined ? 1 : Number(s);
            changes.scale.call(this, s, s, s, originX, originY, originZ);
        },
        rotate: function (x, y, z) {
            if (y === undefined && z === undefined) {
                z = x;
                x = y = 0;
            }
            x = Number(x) || 0;
            y = Number(y) || 0;
            z = Number(z) || 0;
            this._m = product(product(product(this._m, rotation(0, 0, 1, z)), rotation(0, 1, 0, y)), rotation(1, 0, 0, x));
            this._is2D = this._is2D && x === 0 && y === 0;
        },
        rotateFromVector: function (x, y) {
            x = Number(x) || 0;
            y = Number(y) || 0;
            this._m = product(this._m, rotation(0, 0, 1, x || y ? Math.atan2(y, x) * 180 / Math.PI : 0));
        },
        rotateAxisAngle: function (x, y, z, angle) {
            x = Number(x) || 0;
            y = Number(y) || 0;
            z = Number(z) || 0;
            this._m = product(this._m, rotation(x, y, z, angle));
            this._is2D = this._is2D && x === 0 && y === 0;
        },
        skewX: function (degrees) {
            var m = identity.slice();
            m[4] = Math.tan(radians(degrees));
            this._m = product(this._m, m);
        },
        skewY: function (degrees) {
            var m = identity.slice();
            m[1] = Math.tan(radians(degrees));
            this._m = product(this._m, m);
        },
        invert: function () {
            var inverse = inverseOf(this._m);
            if (!inverse) {
                this._m = identity.map(function () { return NaN; });
                this._is2D = false;
            } else {
                this._m = inverse;
            }
        }
    };
    Object.keys(changes).forEach(function (name) {
        var change = changes[name];
        DOMMatrix.prototype[name + "Self"] = function () {
            change.apply(this, arguments);
            return this;
        };
        var readOnlyName = name === "invert" ? "inverse" : name;
        DOMMatrixReadOnly.prototype[readOnlyName] = function () {
            var copy = new DOMMatrix(this._m);
            copy._is2D = this._is2D;
            change.apply(copy, arguments);
            return copy;
        };
    });
    DOMMatrixReadOnly.prototype.scaleNonUniform = function (x, y) {
        return this.scale(x === undefined ? 1 : x, y === undefined ? 1 : y, 1);
    };
    DOMMatrixReadOnly.prototype.flipX = function () { return this.multiply(new DOMMatrix([-1, 0, 0, 1, 0, 0])); };
    DOMMatrixReadOnly.prototype.flipY = function () { return this.multiply(new DOMMatrix([1, 0, 0, -1, 0, 0])); };
    DOMMatrixReadOnly.prototype.transformPoint = function (point) {
        point = point || {};
        var x = point.x === undefined ? 0 : Number(point.x), y = point.y === undefined ? 0 : Number(point.y);
        var z = point.z === undefined ? 0 : Number(point.z), w = point.w === undefined ? 1 : Number(point.w);
        var m = this._m;
        return new DOMPoint(m[0] * x + m[4] * y + m[8] * z + m[12] * w, m[1] * x + m[5] * y + m[9] * z + m[13] * w,
            m[2] * x + m[6] * y + m[10] * z + m[14] * w, m[3] * x + m[7] * y + m[11] * z + m[15] * w);
    };
    DOMMatrixReadOnly.prototype.toFloat32Array = function () { return new Float32Array(this._m); };
    DOMMatrixReadOnly.prototype.toFloat64Array = function () { return new Float64Array(this._m); };
    DOMMatrixReadOnly.prototype.toString = function () {
        if (this._m.some(function (value) { return !isFinite(value); })) {
            throw new DOMException("Cannot be serialized with NaN or Infinity values.", "InvalidStateError");
        }
        var m = this._m;
        return this._is2D ? "matrix(" + [m[0], m[1], m[4], m[5], m[12], m[13]].join(", ") + ")" :
            "matrix3d(" + m.join(", ") + ")";
    };
    DOMMatrixReadOnly.prototype.toJSON = function () {
        var matrix = this, json = {};
        Object.keys(names2d).forEach(function (name) { json[name] = matrix[name]; });
        for (var c = 1; c <= 4; ++c) {
            for (var r = 1; r <= 4; ++r) {
                json["m" + c + r] = matrix["m" + c + r];
            }
        }
        json.is2D = this._is2D;
        json.isIdentity = this.isIdentity;
        return json;
    };
    DOMMatrix.prototype.setMatrixValue = function (text) {
        var made = parseTransform(text);
        this._m = made.values;
        this._is2D = made.is2D;
        return this;
    };
    // From a dictionary of a..f and/or m11..m44, as browsers read one.
    function fromDictionary(Class, other) {
        other = other || {};
        var hasThird = ["m13", "m14", "m23", "m24", "m31", "m32", "m33", "m34", "m43", "m44"].some(function (name) {
            return other[name] !== undefined && other[name] !== (name === "m33" || name === "m44" ? 1 : 0);
        });
        if (other.is2D === true && hasThird) {
            throw new TypeError("Failed to execute 'fromMatrix': The 'is2D' member is set to true but the input " +
                "matrix is a 3D matrix.");
        }
        var matrix = new Class();
        Object.keys(names2d).forEach(function (name) {
            var value = other[longNames[name]] !== undefined ? other[longNames[name]] : other[name];
            if (value !== undefined) {
                matrix._m[names2d[name]] = Number(value);
            }
        });
        for (var c = 1; c <= 4; ++c) {
            for (var r = 1; r <= 4; ++r) {
                var index = (c - 1) * 4 + r - 1;
                if ([0, 1, 4, 5, 12, 13].indexOf(index) < 0 && other["m" + c + r] !== undefined) {
                    matrix._m[index] = Number(other["m" + c + r]);
                }
            }
        }
        matrix._is2D = other.is2D === undefined ? !hasThird : !!other.is2D;
        return matrix;
    }
    [DOMMatrixReadOnly, DOMMatrix].forEach(function (Class) {
        Class.fromMatrix = function (other) { return fromDictionary(Class, other); };
        Class.fromFloat32Array = Class.fromFloat64Array = function (array) { return new Class(array); };
    });

    adapter.geometry = { DOMRectReadOnly: DOMRectReadOnly, DOMMatrix: DOMMatrix };
    var globals = {
        DOMRect: DOMRect, DOMRectReadOnly: DOMRectReadOnly, DOMPoint: DOMPoint, DOMPointReadOnly: DOMPointReadOnly,
        DOMMatrix: DOMMatrix, DOMMatrixReadOnly: DOMMatrixReadOnly
    };
    Object.keys(globals).forEach(function (name) {
        if (!(name in global)) {
            global[name] = globals[name];
        }
    });
})(typeof tavix_native === "object" ? tavix_native : null);
