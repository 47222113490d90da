// Geometry of the page's script interfaces: DOMRect, DOMPoint, DOMQuad and DOMMatrix (4 x 4, with its 2D
// form a..f), with their read-only bases, as a browser gives them. Pure script.
(function (native) {
    "use strict";

    var adapter = native && native._adapter;
    if (!adapter || !adapter.base || !adapter.matrices || adapter.geometry) {
        return;
    }
    var global = native.global || Function("return this")();
    var DOMException = adapter.base.DOMException, matrices = adapter.matrices;

    function defineGetter(object, name, get, set) {
        Object.defineProperty(object, name, { get: get, set: set, configurable: true, enumerable: true });
    }
    // An argument left out takes its default; anything given is a number, NaN and infinities kept.
    function numberOr(value, fallback) {
        return value === undefined ? fallback : Number(value);
    }

    // ---- rectangles and points ---------------------------------------------------------------

    function DOMRectReadOnly(x, y, width, height) {
        this._x = numberOr(x, 0);
        this._y = numberOr(y, 0);
        this._width = numberOr(width, 0);
        this._height = numberOr(height, 0);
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
        this._p = [numberOr(x, 0), numberOr(y, 0), numberOr(z, 0), numberOr(w, 1)];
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
    // The point through a matrix (or a dictionary of one): a new DOMPoint, this one unchanged.
    DOMPointReadOnly.prototype.matrixTransform = function (matrix) {
        var m = matrix instanceof DOMMatrixReadOnly ? matrix : DOMMatrix.fromMatrix(matrix);
        return m.transformPoint(this);
    };
    ["x", "y", "z", "w"].forEach(function (key, index) {
        defineGetter(DOMPointReadOnly.prototype, key, function () { return this._p[index]; });
        defineGetter(DOMPoint.prototype, key, function () { return this._p[index]; },
            function (value) { this._p[index] = Number(value); });
    });

    // ---- matrices ----------------------------------------------------------------------------

    // The 16 values m11..m44 column by column, as the matrix's names run (m41, m42 translate).
    var identity = matrices.identity, product = matrices.product, radians = matrices.radians;
    var rotation = matrices.rotation, translation = matrices.translation, scaling = matrices.scaling;
    var names2d = { a: 0, b: 1, c: 4, d: 5, e: 12, f: 13 };
    var longNames = { a: "m11", b: "m12", c: "m21", d: "m22", e: "m41", f: "m42" };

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
    function fromSix(values) {
        return { values: matrices.fromSix(values), is2D: true };
    }
    // Text is a transform list; an iterable, 6 or 16 numbers; anything else is read as text, as a
    // browser's binding converts it (a DOMMatrix reads as its "matrix(...)" text).
    function fromInit(init) {
        if (init === undefined) {
            return { values: identity.slice(), is2D: true };
        }
        if (!init || (typeof init !== "object" && typeof init !== "function") ||
            typeof init[Symbol.iterator] !== "function") {
            return matrices.parse(String(init));
        }
        if (init) {
            var list = Array.from(init, Number);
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
            z = numberOr(z, 0);
            this._m = product(this._m, translation(numberOr(x, 0), numberOr(y, 0), z));
            this._is2D = this._is2D && z === 0;
        },
        scale: function (x, y, z, originX, originY, originZ) {
            x = numberOr(x, 1);
            y = numberOr(y, x);
            z = numberOr(z, 1);
            var ox = numberOr(originX, 0), oy = numberOr(originY, 0), oz = numberOr(originZ, 0);
            this._m = product(product(product(this._m, translation(ox, oy, oz)), scaling(x, y, z)),
                translation(-ox, -oy, -oz));
            this._is2D = this._is2D && z === 1 && oz === 0;
        },
        scale3d: function (s, originX, originY, originZ) {
            s = numberOr(s, 1);
            changes.scale.call(this, s, s, s, originX, originY, originZ);
        },
        rotate: function (x, y, z) {
            if (y === undefined && z === undefined) {
                z = x;
                x = y = 0;
            }
            x = numberOr(x, 0);
            y = numberOr(y, 0);
            z = numberOr(z, 0);
            // A turn of 0 about an axis is left out (a NaN elsewhere would spread through it).
            [[0, 0, 1, z], [0, 1, 0, y], [1, 0, 0, x]].forEach(function (turn) {
                if (turn[3] !== 0) {
                    this._m = product(this._m, rotation(turn[0], turn[1], turn[2], turn[3]));
                }
            }, this);
            this._is2D = this._is2D && x === 0 && y === 0;
        },
        rotateFromVector: function (x, y) {
            x = numberOr(x, 0);
            y = numberOr(y, 0);
            this._m = product(this._m, rotation(0, 0, 1, x || y ? Math.atan2(y, x) * 180 / Math.PI : 0));
        },
        rotateAxisAngle: function (x, y, z, angle) {
            x = numberOr(x, 0);
            y = numberOr(y, 0);
            z = numberOr(z, 0);
            this._m = product(this._m, rotation(x, y, z, numberOr(angle, 0)));
            this._is2D = this._is2D && x === 0 && y === 0;
        },
        skewX: function (degrees) {
            this._m = product(this._m, matrices.skewing(numberOr(degrees, 0), 0));
        },
        skewY: function (degrees) {
            this._m = product(this._m, matrices.skewing(0, numberOr(degrees, 0)));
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
    // The other matrix first, then this one: only in place.
    DOMMatrix.prototype.preMultiplySelf = function (other) {
        var left = other instanceof DOMMatrixReadOnly ? other : DOMMatrix.fromMatrix(other);
        this._m = product(left._m, this._m);
        this._is2D = this._is2D && left._is2D;
        return this;
    };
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
        var made = matrices.parse(text);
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
        Object.keys(names2d).forEach(function (name) {
            var short = other[name], long = other[longNames[name]];
            if (short !== undefined && long !== undefined) {
                short = Number(short);
                long = Number(long);
                if (short !== long && !(short !== short && long !== long)) {
                    throw new TypeError("Failed to execute 'fromMatrix': Property mismatch on matrix initialization.");
                }
            }
        });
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

    // ---- quadrilaterals ----------------------------------------------------------------------

    function DOMQuad(p1, p2, p3, p4) {
        var points = [p1, p2, p3, p4].map(function (p) { return DOMPoint.fromPoint(p); });
        ["p1", "p2", "p3", "p4"].forEach(function (name, i) {
            Object.defineProperty(this, name, { value: points[i], enumerable: true });
        }, this);
    }
    DOMQuad.fromRect = function (rect) {
        rect = rect || {};
        var x = numberOr(rect.x, 0), y = numberOr(rect.y, 0);
        var right = x + numberOr(rect.width, 0), bottom = y + numberOr(rect.height, 0);
        return new DOMQuad({ x: x, y: y }, { x: right, y: y }, { x: right, y: bottom }, { x: x, y: bottom });
    };
    DOMQuad.fromQuad = function (quad) {
        quad = quad || {};
        return new DOMQuad(quad.p1, quad.p2, quad.p3, quad.p4);
    };
    DOMQuad.prototype.getBounds = function () {
        var points = [this.p1, this.p2, this.p3, this.p4];
        function least(key) { return Math.min.apply(null, points.map(function (p) { return p[key]; })); }
        function most(key) { return Math.max.apply(null, points.map(function (p) { return p[key]; })); }
        return new DOMRect(least("x"), least("y"), most("x") - least("x"), most("y") - least("y"));
    };
    DOMQuad.prototype.toJSON = function () { return { p1: this.p1, p2: this.p2, p3: this.p3, p4: this.p4 }; };

    adapter.geometry = { DOMRectReadOnly: DOMRectReadOnly, DOMMatrix: DOMMatrix };
    var globals = {
        DOMRect: DOMRect, DOMRectReadOnly: DOMRectReadOnly, DOMPoint: DOMPoint, DOMPointReadOnly: DOMPointReadOnly,
        DOMMatrix: DOMMatrix, DOMMatrixReadOnly: DOMMatrixReadOnly, DOMQuad: DOMQuad
    };
    Object.keys(globals).forEach(function (name) {
        if (!(name in global)) {
            global[name] = globals[name];
        }
    });
})(typeof tavix_native === "object" ? tavix_native : null);
