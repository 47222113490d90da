// Transforms as games map pointers and sprites with them, beyond the plain DOMMatrix calls of the
// WebGL tests' geometry page: matrices made from CSS transform lists, typed arrays, other
// matrices and dictionaries whose names disagree, changes given NaN or left-out arguments, points
// carried through matrices (matrixTransform), DOMPoint, DOMRect and DOMQuad, the 2D context's
// getTransform / setTransform round trip that turns a click into world co-ordinates, and Path2D's
// addPath under a matrix. Numbers are rounded to 6 places. Logs "transforms: ..." lines and
// "transforms: done".
(function () {
    "use strict";
    var page = comparisonPage("transforms"), say = page.say, attempt = page.attempt;

    function round(value) {
        var rounded = Math.round(value * 1e6) / 1e6;
        return Object.is(rounded, -0) ? 0 : rounded;
    }
    function two(m) { return [m.a, m.b, m.c, m.d, m.e, m.f].map(round).join(","); }
    function all(m) {
        var values = [];
        for (var c = 1; c <= 4; ++c) {
            for (var r = 1; r <= 4; ++r) {
                values.push(round(m["m" + c + r]));
            }
        }
        return values.join(",") + " 2d " + m.is2D + " identity " + m.isIdentity;
    }
    function point(p) { return [p.x, p.y, p.z, p.w].map(round).join(","); }

    [["sixteen flat", function () { return new DOMMatrix([1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 0, 1]); }],
     ["typed", function () { return new DOMMatrix(new Float32Array([1, 2, 3, 4, 5, 6])); }],
     ["strings in a list", function () { return new DOMMatrix(["1", "0", "0", "1", "4", "5"]); }],
     ["empty text", function () { return new DOMMatrix(""); }],
     ["translate text", function () { return new DOMMatrix("translate(10px, 5px)"); }],
     ["transform list", function () { return new DOMMatrix("translate(10px, 5px) scale(2) rotate(90deg)"); }],
     ["rotate turn", function () { return new DOMMatrix("rotate(0.25turn)"); }],
     ["skew and units", function () { return new DOMMatrix("skewX(45deg) translateY(3px)"); }],
     ["3d text", function () { return new DOMMatrix("translate3d(1px, 2px, 3px)"); }],
     ["bad text", function () { return new DOMMatrix("wobble(3)"); }],
     ["a name every object has", function () { return new DOMMatrix("constructor(1) toString(2)"); }],
     ["a list without spaces", function () { return new DOMMatrix("scale(2)translate(1px,2px)"); }],
     ["upper case", function () { return new DOMMatrix("SCALE(2) Rotate(90DEG)"); }],
     ["a comma between", function () { return new DOMMatrix("scale(2), translate(1px)"); }],
     ["unitless translate", function () { return new DOMMatrix("translate(10, 5)"); }],
     ["a NaN", function () { return new DOMMatrix([NaN, 0, 0, 1, 0, 0]); }],
     ["a number", function () { return new DOMMatrix(5); }],
     ["from a matrix", function () { return new DOMMatrix(new DOMMatrix([1, 2, 3, 4, 5, 6])); }],
     ["read-only", function () { return new DOMMatrixReadOnly([1, 0, 0, 1, 3, 4]); }]
    ].forEach(function (row) {
        attempt("make " + row[0], function () {
            var m = row[1]();
            return m.constructor.name + " " + all(m);
        });
    });

    [["fromMatrix long names", { m11: 2, m22: 3, m41: 4, m42: 5 }],
     ["fromMatrix both agree", { a: 2, m11: 2 }],
     ["fromMatrix both differ", { a: 2, m11: 3 }],
     ["fromMatrix is2D false", { is2D: false, a: 1 }],
     ["fromMatrix nothing", undefined]
    ].forEach(function (row) {
        attempt(row[0], function () { return all(DOMMatrix.fromMatrix(row[1])); });
    });
    attempt("fromFloat32Array", function () { return all(DOMMatrix.fromFloat32Array(new Float32Array([1, 0, 0, 1, 2, 3]))); });
    attempt("fromFloat64Array of 5", function () { return all(DOMMatrix.fromFloat64Array(new Float64Array(5))); });

    var base = new DOMMatrix([1, 0, 0, 1, 10, 20]);
    [["scale z", function (m) { return m.scale(1, 1, 2); }],
     ["rotate about x", function (m) { return m.rotate(30, 0, 0); }],
     ["rotate two", function (m) { return m.rotate(0, 30); }],
     ["rotate NaN", function (m) { return m.rotate(NaN); }],
     ["skewX of nothing", function (m) { return m.skewX(); }],
     ["rotateFromVector zero", function (m) { return m.rotateFromVector(0, 0); }],
     ["rotateAxisAngle x", function (m) { return m.rotateAxisAngle(1, 0, 0, 90); }],
     ["multiply nothing", function (m) { return m.multiply(); }],
     ["translate NaN", function (m) { return m.translate(NaN, 1); }]
    ].forEach(function (row) {
        attempt("change " + row[0], function () {
            var changed = row[1](base);
            return (changed === base) + " " + all(changed) + " base " + two(base);
        });
    });
    attempt("self changes return the matrix", function () {
        var m = new DOMMatrix();
        var same = [m.translateSelf(1, 2), m.scaleSelf(2), m.rotateSelf(90), m.skewXSelf(10), m.multiplySelf(new DOMMatrix()),
            m.preMultiplySelf(new DOMMatrix([1, 0, 0, 1, 5, 5])), m.invertSelf()].every(function (r) { return r === m; });
        return same + " " + two(m);
    });
    attempt("invertSelf of singular", function () {
        var m = new DOMMatrix([0, 0, 0, 0, 0, 0]);
        m.invertSelf();
        return all(m);
    });
    attempt("setMatrixValue", function () {
        var m = new DOMMatrix([2, 0, 0, 2, 0, 0]);
        return all(m.setMatrixValue("translate(4px, 6px) scale(3)"));
    });
    attempt("setters", function () {
        var m = new DOMMatrix();
        m.a = 3;
        m.m41 = 7;
        m.f = "8";
        var flat = m.is2D;
        m.m33 = 1;
        var stillFlat = m.is2D;
        m.m34 = 0.5;
        return two(m) + " " + flat + " " + stillFlat + " " + m.is2D;
    });
    attempt("to strings", function () {
        return [String(new DOMMatrix([1, 0, 0, 1, 0.5, -2])), String(new DOMMatrix().translate(0, 0, 1)),
            String(new DOMMatrix([1e21, 0, 0, 1, 1e-7, 0]))].join(" | ");
    });

    // Points through matrices.
    var turned = new DOMMatrix().translate(100, 50).rotate(90).scale(2);
    [["transformPoint", function () { return turned.transformPoint(new DOMPoint(3, 4)); }],
     ["transformPoint of a dictionary", function () { return turned.transformPoint({ x: 1, y: 1 }); }],
     ["transformPoint of nothing", function () { return turned.transformPoint(); }],
     ["matrixTransform", function () { return new DOMPoint(3, 4).matrixTransform(turned); }],
     ["matrixTransform back", function () { return turned.transformPoint(new DOMPoint(3, 4)).matrixTransform(turned.inverse()); }],
     ["matrixTransform of a dictionary", function () { return new DOMPoint(1, 2).matrixTransform({ e: 5, f: 6 }); }],
     ["matrixTransform of nothing", function () { return new DOMPoint(1, 2).matrixTransform(); }],
     ["perspective", function () { return new DOMMatrix([1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, -0.1, 0, 0, 0, 1]).transformPoint(new DOMPoint(2, 3, 5)); }],
     ["read-only point", function () { return new DOMPointReadOnly(1, 2).matrixTransform(new DOMMatrix([1, 0, 0, 1, 1, 1])); }]
    ].forEach(function (row) {
        attempt(row[0], function () {
            var p = row[1]();
            return p.constructor.name + " " + point(p);
        });
    });
    attempt("points", function () {
        var p = new DOMPoint(), q = new DOMPoint(1, "2", undefined, 0.5), r = DOMPoint.fromPoint({ y: 7 });
        p.x = "4";
        p.w = undefined;
        return [point(p), point(q), point(r), JSON.stringify(q), DOMPointReadOnly.fromPoint({ x: 1 }).constructor.name,
            new DOMPoint(NaN, Infinity).x, new DOMPoint(NaN, Infinity).y].join(" ");
    });
    attempt("rects", function () {
        var r = new DOMRect(10, 20, -4, 6);
        var parts = [r.left, r.right, r.top, r.bottom];
        r.width = 8;
        r.x = "2";
        parts.push(r.left, r.right, JSON.stringify(r), DOMRect.fromRect({ width: 3 }).right,
            new DOMRectReadOnly(1, 2, 3, 4).constructor.name, DOMRectReadOnly.fromRect().constructor.name,
            new DOMRect(NaN, 1, Infinity, 1).right, new DOMRect().toJSON().constructor === Object);
        return parts.join(" ");
    });
    // Read-only kinds have no setters: a strict page's assignment throws.
    [["rect", function () { new DOMRectReadOnly(1, 2, 3, 4).x = 10; }],
     ["point", function () { new DOMPointReadOnly(1, 2).y = 10; }],
     ["matrix", function () { new DOMMatrixReadOnly().e = 10; }]].forEach(function (row) {
        attempt("read-only " + row[0] + " setter", function () { row[1](); return "set"; });
    });
    attempt("kinds", function () {
        return [new DOMRect() instanceof DOMRectReadOnly, new DOMPoint() instanceof DOMPointReadOnly,
            new DOMMatrix() instanceof DOMMatrixReadOnly, typeof DOMMatrixReadOnly.prototype.translateSelf,
            typeof DOMPointReadOnly.prototype.matrixTransform].join(" ");
    });
    attempt("quads", function () {
        if (typeof DOMQuad !== "function") {
            return "none";
        }
        var quad = DOMQuad.fromRect({ x: 1, y: 2, width: 3, height: 4 });
        return [point(quad.p1), point(quad.p3), JSON.stringify(quad.getBounds())].join(" ");
    });

    // The context's transform as a matrix, and back.
    var canvas = document.createElement("canvas");
    canvas.width = 16;
    canvas.height = 16;
    var ctx = canvas.getContext("2d");
    attempt("getTransform at the start", function () {
        var m = ctx.getTransform();
        return m.constructor.name + " " + all(m);
    });
    attempt("getTransform after changes", function () {
        ctx.translate(5, 6);
        ctx.rotate(Math.PI / 2);
        ctx.scale(2, 3);
        var m = ctx.getTransform();
        return two(m) + " " + m.is2D;
    });
    attempt("getTransform is a copy", function () {
        var m = ctx.getTransform();
        m.a = 100;
        ctx.translate(1, 0);
        return two(m) + " " + two(ctx.getTransform()) + " " + (ctx.getTransform() === ctx.getTransform());
    });
    attempt("setTransform of a DOMMatrix", function () {
        ctx.setTransform(new DOMMatrix().translate(3, 4).scale(2));
        return two(ctx.getTransform());
    });
    attempt("setTransform of nothing", function () {
        ctx.setTransform();
        return two(ctx.getTransform());
    });
    attempt("setTransform of a 3d matrix", function () {
        ctx.setTransform(new DOMMatrix().translate(1, 2, 3));
        return two(ctx.getTransform());
    });
    attempt("setTransform of NaN in a matrix", function () {
        ctx.setTransform(1, 0, 0, 1, 2, 2);
        ctx.setTransform({ a: NaN });
        return two(ctx.getTransform());
    });
    attempt("setTransform of a bad dictionary", function () {
        ctx.setTransform({ a: 2, m11: 3 });
        return two(ctx.getTransform());
    });
    attempt("restore brings back the transform", function () {
        ctx.setTransform(1, 0, 0, 1, 0, 0);
        ctx.save();
        ctx.translate(7, 7);
        ctx.restore();
        return two(ctx.getTransform());
    });
    attempt("resetTransform", function () {
        ctx.translate(3, 3);
        ctx.resetTransform();
        return all(ctx.getTransform());
    });
    // The transform as scripts read it is kept in double: a quarter turn's cosine is the double's,
    // not a float's -4e-8, and long chains do not drift; the numbers of the other changes are taken
    // in float.
    function exact(m) { return [m.a, m.b, m.c, m.d, m.e, m.f].map(String).join(","); }
    // Long chains in 9 significant digits, anything below 1e-9 as 0: a float matrix drifts in the
    // 5th or 6th digit after a few hundred calls.
    function digits(m) {
        return [m.a, m.b, m.c, m.d, m.e, m.f].map(function (value) {
            return Math.abs(value) < 1e-9 ? "0" : value.toPrecision(9);
        }).join(",");
    }
    [["quarter turn", function () { ctx.rotate(Math.PI / 2); }, exact],
     ["turn, move and scale", function () { ctx.rotate(Math.PI / 6); ctx.translate(0.1, 0.2); ctx.scale(1 / 3, 3); },
      exact],
     ["setTransform of thirds", function () { ctx.setTransform(1 / 3, 0.1, 0.2, 2 / 3, 1e-7, 123456.789); }, exact],
     ["transform of thirds", function () {
         ctx.translate(10, 20);
         ctx.transform(1 / 3, 0.1, 0.2, 2 / 3, 1e-7, 0.3);
     }, exact],
     ["a DOMMatrix of thirds", function () { ctx.setTransform(new DOMMatrix([1 / 3, 0, 0, 1 / 7, 0.1, 0.7])); }, exact],
     ["a full turn in 3600 steps", function () {
         ctx.translate(1000, 1000);
         for (var i = 0; i < 3600; ++i) {
             ctx.rotate(Math.PI / 1800);
         }
     }, digits],
     ["a thousand small moves", function () {
         for (var i = 0; i < 1000; ++i) {
             ctx.translate(0.1, 0.01);
             ctx.scale(1.001, 0.999);
         }
     }, digits],
     ["saved and restored in a chain", function () {
         for (var i = 0; i < 100; ++i) {
             ctx.save();
             ctx.rotate(0.1);
             ctx.translate(1 / 3, 1 / 7);
         }
         var deep = digits(ctx.getTransform());
         for (var j = 0; j < 100; ++j) {
             ctx.restore();
         }
         return deep;
     }, digits]
    ].forEach(function (row) {
        attempt("precise " + row[0], function () {
            ctx.resetTransform();
            var extra = row[1]();
            var seen = row[2](ctx.getTransform());
            ctx.resetTransform();
            return extra === undefined ? seen : extra + " then " + seen;
        });
    });
    // Hit tests under a transform: the point goes back through the matrix in double.
    attempt("isPointInPath under transforms", function () {
        var answers = [];
        [[function () { ctx.rotate(Math.PI / 2); }, [[-5, 5], [5, 5], [-0.01, 9.99], [-9.99, 0.01], [0.01, 5]]],
         [function () { ctx.translate(3, 4); ctx.scale(1 / 3, 1 / 3); }, [[3.01, 4.01], [6.32, 7.3], [6.34, 5], [2.99, 5]]],
         [function () { ctx.setTransform(2, 0.5, -0.5, 2, 8, 1); }, [[8.1, 1.5], [20, 20], [17, 6], [3.5, 20.5], [7.9, 1]]],
         [function () {
             for (var i = 0; i < 3600; ++i) {
                 ctx.rotate(Math.PI / 1800);
             }
             ctx.translate(1e4, 1e4);
         }, [[10000.01, 10000.01], [9999.99, 10005], [10009.99, 10009.99], [10010.01, 10005]]]
        ].forEach(function (row) {
            ctx.resetTransform();
            row[0]();
            ctx.beginPath();
            ctx.rect(0, 0, 10, 10);
            answers.push(row[1].map(function (p) { return ctx.isPointInPath(p[0], p[1]) ? 1 : 0; }).join(""));
        });
        ctx.resetTransform();
        return answers.join(" ");
    });
    attempt("isPointInStroke under a turn", function () {
        ctx.resetTransform();
        ctx.translate(8, 8);
        ctx.rotate(Math.PI / 4);
        ctx.lineWidth = 2;
        ctx.beginPath();
        ctx.moveTo(0, 0);
        ctx.lineTo(5, 0);
        var answers = [[9, 8.5], [10, 10], [11.4, 11.4], [12, 12], [9.2, 7.2], [8, 10]].map(function (p) {
            return ctx.isPointInStroke(p[0], p[1]) ? 1 : 0;
        });
        ctx.resetTransform();
        ctx.lineWidth = 1;
        return answers.join("");
    });
    // A click at (12.5, 9.5) on a canvas drawn turned and scaled: the inverse gives the world
    // place, and a square drawn there lands under the click.
    attempt("click into the world", function () {
        ctx.setTransform(1, 0, 0, 1, 0, 0);
        ctx.clearRect(0, 0, 16, 16);
        ctx.translate(8, 2);
        ctx.rotate(Math.PI / 2);
        ctx.scale(2, 2);
        var world = new DOMPoint(12.5, 9.5).matrixTransform(ctx.getTransform().invertSelf());
        ctx.fillRect(Math.floor(world.x), Math.floor(world.y), 0.5, 0.5);
        var data = ctx.getImageData(0, 0, 16, 16).data, hit = [];
        for (var i = 0; i < 256; ++i) {
            if (data[i * 4 + 3] > 128) {
                hit.push((i % 16) + "," + Math.floor(i / 16));
            }
        }
        return point(world) + " drawn " + hit.join(" ");
    });
    attempt("the transform of a Path2D", function () {
        var path = new Path2D();
        path.rect(0, 0, 2, 2);
        var moved = new Path2D();
        moved.addPath(path, new DOMMatrix().translate(10, 10));
        moved.addPath(path, { e: 4, f: 0 });
        ctx.setTransform(1, 0, 0, 1, 0, 0);
        return [ctx.isPointInPath(moved, 11, 11), ctx.isPointInPath(moved, 5, 1), ctx.isPointInPath(moved, 1, 1)].join(" ");
    });
    attempt("addPath of a bad matrix", function () {
        var path = new Path2D();
        path.rect(0, 0, 2, 2);
        var moved = new Path2D();
        moved.addPath(path, { a: 2, m11: 3 });
        return ctx.isPointInPath(moved, 1, 1);
    });
    page.say("done");
})();
