// Prints "geometry: ..." lines of DOMMatrix, DOMPoint and DOMRect results (numbers to 6 places),
// then "geometry: done", for the comparison with a browser line by line.
(function () {
    "use strict";

    function number(value) {
        return typeof value === "number" ? (Math.round(value * 1e6) / 1e6 + 0).toString() : String(value);
    }
    function matrix(m) {
        return (m.is2D ? "2d " : "3d ") + (m.isIdentity ? "identity " : "") + [m.m11, m.m12, m.m13, m.m14, m.m21,
            m.m22, m.m23, m.m24, m.m31, m.m32, m.m33, m.m34, m.m41, m.m42, m.m43, m.m44].map(number).join(",");
    }
    function point(p) {
        return [p.x, p.y, p.z, p.w].map(number).join(",");
    }
    function show(name, make) {
        var text;
        try {
            text = make();
        } catch (error) {
            text = "throws " + error.name;
        }
        console.log("geometry: " + name + " " + text);
    }
    var m = new DOMMatrix([2, 0.5, -1, 3, 10, 20]);
    show("empty", function () { return matrix(new DOMMatrix()); });
    show("six", function () { return matrix(m) + " " + [m.a, m.b, m.c, m.d, m.e, m.f].join(","); });
    show("sixteen", function () { return matrix(new DOMMatrix([1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16])); });
    show("string", function () { return matrix(new DOMMatrix("matrix(1, 2, 3, 4, 5, 6)")); });
    show("string3d", function () { return matrix(new DOMMatrix("matrix3d(1,0,0,0,0,1,0,0,0,0,1,0,7,8,9,1)")); });
    show("none", function () { return matrix(new DOMMatrix("none")); });
    show("bad string", function () { return matrix(new DOMMatrix("matrix(1, 2)")); });
    show("five numbers", function () { return matrix(new DOMMatrix([1, 2, 3, 4, 5])); });
    show("translate", function () { return matrix(m.translate(5, -2)); });
    show("translate3d", function () { return matrix(m.translate(5, -2, 4)); });
    show("scale", function () { return matrix(m.scale(2)); });
    show("scale origin", function () { return matrix(m.scale(2, 3, 1, 10, 20)); });
    show("scale3d", function () { return matrix(m.scale3d(2, 1, 1, 1)); });
    show("scaleNonUniform", function () { return matrix(m.scaleNonUniform(2, 4)); });
    show("rotate", function () { return matrix(m.rotate(30)); });
    show("rotate xyz", function () { return matrix(new DOMMatrix().rotate(10, 20, 30)); });
    show("rotateFromVector", function () { return matrix(new DOMMatrix().rotateFromVector(1, 1)); });
    show("rotateAxisAngle", function () { return matrix(new DOMMatrix().rotateAxisAngle(1, 1, 0, 45)); });
    show("skew", function () { return matrix(m.skewX(20).skewY(-10)); });
    show("flip", function () { return matrix(m.flipX()) + " " + matrix(m.flipY()); });
    show("multiply", function () { return matrix(m.multiply(new DOMMatrix([1, 2, 3, 4, 5, 6]))); });
    show("multiply dict", function () { return matrix(m.multiply({ a: 2, d: 2, m43: 5 })); });
    show("inverse", function () { return matrix(m.inverse()); });
    show("inverse 3d", function () { return matrix(new DOMMatrix().rotate(10, 20, 30).translate(1, 2, 3).inverse()); });
    show("singular", function () { return matrix(new DOMMatrix([1, 2, 2, 4, 0, 0]).inverse()); });
    show("self", function () {
        var self = new DOMMatrix();
        var same = self.translateSelf(3, 4).scaleSelf(2).rotateSelf(90).multiplySelf(m).invertSelf() === self;
        return same + " " + matrix(self);
    });
    show("setters", function () {
        var s = new DOMMatrix();
        s.a = 3;
        s.m42 = 7;
        var two = s.is2D;
        s.m33 = 2;
        return two + " " + matrix(s);
    });
    show("setMatrixValue", function () { return matrix(new DOMMatrix().setMatrixValue("matrix(2, 0, 0, 2, 1, 1)")); });
    show("point", function () { return point(m.transformPoint(new DOMPoint(1, 2))) + " " + point(m.transformPoint({ x: 1, y: 2, z: 3, w: 2 })); });
    show("toString", function () { return m.toString() + " | " + new DOMMatrix().translate(0, 0, 1).toString(); });
    show("toString NaN", function () { return new DOMMatrix([1, 2, 2, 4, 0, 0]).inverse().toString(); });
    show("arrays", function () { return Array.from(m.toFloat32Array()).map(number).join(",") + " " + m.toFloat64Array().length; });
    show("fromMatrix", function () { return matrix(DOMMatrix.fromMatrix({ a: 2, m22: 3, f: 4 })) + " " + matrix(DOMMatrix.fromMatrix({ m33: 2 })); });
    show("fromMatrix 2d conflict", function () { return matrix(DOMMatrix.fromMatrix({ is2D: true, m33: 2 })); });
    show("fromFloat32Array", function () { return matrix(DOMMatrix.fromFloat32Array(new Float32Array([1, 0, 0, 1, 5, 6]))); });
    show("readonly", function () {
        var r = new DOMMatrixReadOnly([1, 0, 0, 1, 2, 3]);
        return (typeof r.translateSelf) + " " + (r.translate(1, 1) instanceof DOMMatrix) + " " + (m instanceof DOMMatrixReadOnly);
    });
    show("json", function () { return JSON.stringify(new DOMMatrix([1, 0, 0, 1, 2, 3]).toJSON()); });
    show("point defaults", function () { return point(new DOMPoint()) + " " + point(DOMPoint.fromPoint({ y: 4 })); });
    show("point json", function () { return JSON.stringify(new DOMPointReadOnly(1, 2, 3, 4)); });
    show("rect", function () {
        var r = new DOMRect(10, 20, -30, 40);
        return [r.x, r.y, r.width, r.height, r.top, r.right, r.bottom, r.left].join(",");
    });
    show("rect json", function () { return JSON.stringify(DOMRectReadOnly.fromRect({ x: 1, width: 2 })); });
    console.log("geometry: done");
})();
