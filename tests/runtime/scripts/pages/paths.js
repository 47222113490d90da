// isPointInPath and isPointInStroke as games hit-test with them: rectangles, arcs and curves, the
// transform a path was built under and the one in force when asking, both fill rules, Path2D
// arguments (which leave the current path as it was), line widths, caps and joins, and the
// arguments a browser refuses; and fill, fill of a Path2D and clip under each rule, read back
// (rings, stars, figures that cross themselves, sub-paths wound against each other). Each line
// lists the answers for its points. Logs "paths: ..." lines and "paths: done".
(function () {
    "use strict";
    var page = comparisonPage("paths"), say = page.say, attempt = page.attempt;
    var canvas = document.createElement("canvas");
    canvas.width = 100;
    canvas.height = 100;
    var ctx = canvas.getContext("2d");

    // The answers for each point, "1" inside and "0" outside.
    function inPath(points, rule) {
        return points.map(function (p) { return ctx.isPointInPath(p[0], p[1], rule) ? "1" : "0"; }).join("");
    }
    function inStroke(points) {
        return points.map(function (p) { return ctx.isPointInStroke(p[0], p[1]) ? "1" : "0"; }).join("");
    }
    function fresh() {
        ctx.setTransform(1, 0, 0, 1, 0, 0);
        ctx.lineWidth = 1;
        ctx.lineCap = "butt";
        ctx.lineJoin = "miter";
        ctx.miterLimit = 10;
        ctx.beginPath();
    }

    var fills = [
        ["empty path", function () {}, [[0, 0], [5, 5]]],
        ["rect", function () { ctx.rect(10, 10, 20, 10); },
         [[15, 15], [9.9, 15], [10, 15], [30, 15], [30.1, 15], [15, 10], [15, 20], [15, 20.1], [10, 10], [30, 20]]],
        ["rect negative size", function () { ctx.rect(30, 20, -20, -10); }, [[15, 15], [31, 15], [25, 19]]],
        ["circle", function () { ctx.arc(50, 50, 20, 0, Math.PI * 2); },
         [[50, 50], [69, 50], [71, 50], [64, 64], [65, 65], [50, 29], [50, 31]]],
        ["half circle", function () { ctx.arc(50, 50, 20, 0, Math.PI); }, [[50, 60], [50, 40], [50, 50.5]]],
        ["pie anticlockwise", function () { ctx.moveTo(50, 50); ctx.arc(50, 50, 20, 0, Math.PI / 2, true); },
         [[60, 55], [40, 55], [45, 40], [60, 40]]],
        ["bezier", function () { ctx.moveTo(10, 50); ctx.bezierCurveTo(10, 10, 90, 10, 90, 50); ctx.closePath(); },
         [[50, 45], [50, 25], [50, 15], [15, 30], [12, 45]]],
        ["quadratic", function () { ctx.moveTo(10, 50); ctx.quadraticCurveTo(50, 0, 90, 50); },
         [[50, 30], [50, 20], [20, 45], [80, 45]]],
        ["ellipse", function () { ctx.ellipse(50, 50, 30, 10, 0, 0, Math.PI * 2); },
         [[75, 50], [50, 58], [50, 62], [79, 52]]],
        ["triangle open", function () { ctx.moveTo(10, 10); ctx.lineTo(50, 10); ctx.lineTo(10, 50); },
         [[20, 20], [40, 40], [29, 29]]],
        ["two sub-paths", function () { ctx.rect(0, 0, 10, 10); ctx.rect(20, 0, 10, 10); }, [[5, 5], [15, 5], [25, 5]]],
        ["after close", function () { ctx.moveTo(10, 10); ctx.lineTo(30, 10); ctx.lineTo(30, 30); ctx.closePath();
                                      ctx.lineTo(10, 30); },
         [[25, 15], [15, 25], [12, 28]]],
        ["built translated", function () { ctx.translate(50, 0); ctx.rect(0, 0, 10, 10); },
         [[5, 5], [55, 5]]],
        ["built scaled, asked untransformed", function () { ctx.scale(2, 3); ctx.rect(0, 0, 10, 10);
                                                             ctx.setTransform(1, 0, 0, 1, 0, 0); },
         [[15, 25], [15, 35], [25, 15]]],
        ["built rotated", function () { ctx.translate(50, 50); ctx.rotate(Math.PI / 4); ctx.rect(-10, -10, 20, 20); },
         [[50, 63], [50, 65], [59, 59], [63, 50]]],
        ["transform after the path", function () { ctx.rect(0, 0, 10, 10); ctx.translate(50, 0); }, [[5, 5], [55, 5]]],
        ["singular transform", function () { ctx.rect(0, 0, 10, 10); ctx.scale(0, 1); }, [[5, 5], [0, 0]]]
    ];
    fills.forEach(function (row) {
        attempt("fill " + row[0], function () {
            fresh();
            row[1]();
            return inPath(row[2]);
        });
    });

    // Fill rules: a square inside a square, wound the same way and the other way.
    function square(x, y, size, backwards) {
        var corners = [[x, y], [x + size, y], [x + size, y + size], [x, y + size]];
        if (backwards) {
            corners.reverse();
        }
        ctx.moveTo(corners[0][0], corners[0][1]);
        corners.slice(1).forEach(function (c) { ctx.lineTo(c[0], c[1]); });
        ctx.closePath();
    }
    var holes = [[5, 5], [20, 20], [45, 45]];
    [["same way", false], ["other way", true]].forEach(function (row) {
        fresh();
        square(0, 0, 40, false);
        square(10, 10, 20, row[1]);
        say("rules " + row[0] + " nonzero " + inPath(holes) + " default " + inPath(holes, undefined) + " evenodd " +
            inPath(holes, "evenodd"));
    });
    fresh();
    ctx.arc(50, 50, 30, 0, Math.PI * 2);
    ctx.arc(50, 50, 15, 0, Math.PI * 2, true);
    say("ring by arcs nonzero " + inPath([[50, 50], [70, 50], [90, 50]]) + " evenodd " +
        inPath([[50, 50], [70, 50]], "evenodd"));
    fresh();
    ctx.rect(0, 0, 40, 40);
    ctx.rect(10, 10, 20, 20);
    say("rects inside rects nonzero " + inPath([[20, 20]]) + " evenodd " + inPath([[20, 20]], "evenodd"));

    // Filling and clipping under each rule, read back: each figure filled (opaque) on a clear
    // canvas, as the current path and as a Path2D, and as a clip painted through; at points well
    // away from every edge, "1" where the pixel is filled.
    function filledAt(points) {
        return points.map(function (p) { return ctx.getImageData(p[0], p[1], 1, 1).data[3] > 127 ? "1" : "0"; })
            .join("");
    }
    function star(c, points, step, radius) {
        for (var i = 0; i < points; ++i) {
            var a = -Math.PI / 2 + i * step * 2 * Math.PI / points;
            var x = 50 + radius * Math.cos(a), y = 50 + radius * Math.sin(a);
            if (i === 0) { c.moveTo(x, y); } else { c.lineTo(x, y); }
        }
        c.closePath();
    }
    function backwardsSquare(c, x, y, size) {
        c.moveTo(x, y);
        c.lineTo(x, y + size);
        c.lineTo(x + size, y + size);
        c.lineTo(x + size, y);
        c.closePath();
    }
    var figures = [
        ["ring of opposite arcs", function (c) {
            c.arc(50, 50, 40, 0, Math.PI * 2);
            c.moveTo(70, 50);
            c.arc(50, 50, 20, 0, Math.PI * 2, true);
        }, [[50, 50], [50, 20], [95, 95]]],
        ["ring of arcs one way", function (c) {
            c.arc(50, 50, 40, 0, Math.PI * 2);
            c.moveTo(70, 50);
            c.arc(50, 50, 20, 0, Math.PI * 2);
        }, [[50, 50], [50, 20], [95, 95]]],
        ["pentagram", function (c) { star(c, 5, 2, 45); }, [[50, 50], [50, 20], [50, 90], [5, 5]]],
        ["heptagram winding three times", function (c) { star(c, 7, 3, 45); }, [[49, 49], [59, 57], [35, 38], [0, 99]]],
        ["figure eight", function (c) {
            c.moveTo(10, 10);
            c.lineTo(90, 90);
            c.lineTo(90, 10);
            c.lineTo(10, 90);
            c.closePath();
        }, [[20, 50], [80, 50], [50, 20], [50, 80]]],
        ["rects inside rects", function (c) { c.rect(10, 10, 80, 80); c.rect(30, 30, 40, 40); },
         [[50, 50], [20, 20], [95, 95]]],
        ["square in a square wound back", function (c) { c.rect(10, 10, 80, 80); backwardsSquare(c, 30, 30, 40); },
         [[50, 50], [20, 20], [95, 95]]],
        ["overlapping squares, the middle one wound back", function (c) {
            c.rect(5, 5, 40, 40);
            backwardsSquare(c, 30, 30, 40);
            c.rect(55, 55, 40, 40);
        }, [[15, 15], [38, 38], [62, 62], [85, 85], [60, 40]]],
        ["open sub-paths closed by the fill", function (c) {
            c.moveTo(10, 10); c.lineTo(90, 10); c.lineTo(90, 90); c.lineTo(10, 90);
            c.moveTo(30, 30); c.lineTo(70, 30); c.lineTo(70, 70); c.lineTo(30, 70);
        }, [[50, 50], [20, 20], [95, 5]]]
    ];
    ctx.fillStyle = "#08f";
    figures.forEach(function (figure) {
        [undefined, "nonzero", "evenodd"].forEach(function (rule) {
            var name = figure[0] + " " + (rule || "default");
            attempt("fill " + name, function () {
                fresh();
                ctx.clearRect(0, 0, 100, 100);
                figure[1](ctx);
                ctx.fill(rule);
                var path = filledAt(figure[2]);
                ctx.clearRect(0, 0, 100, 100);
                var shape = new Path2D();
                figure[1](shape);
                if (rule === undefined) { ctx.fill(shape); } else { ctx.fill(shape, rule); }
                var path2d = filledAt(figure[2]);
                ctx.clearRect(0, 0, 100, 100);
                ctx.save();
                fresh();
                figure[1](ctx);
                ctx.clip(rule);
                ctx.fillRect(0, 0, 100, 100);
                ctx.restore();
                return path + " Path2D " + path2d + " clip " + filledAt(figure[2]);
            });
        });
    });
    attempt("fill a translucent ring evenodd", function () {
        fresh();
        ctx.clearRect(0, 0, 100, 100);
        ctx.fillStyle = "rgba(255, 0, 0, 0.5)";
        figures[1][1](ctx);
        ctx.fill("evenodd");
        ctx.fillStyle = "#08f";
        var inside = ctx.getImageData(50, 20, 1, 1).data, hole = ctx.getImageData(50, 50, 1, 1).data;
        return (Math.abs(inside[3] - 128) <= 2) + " " + hole[3];
    });
    attempt("clips of each rule nested", function () {
        fresh();
        ctx.clearRect(0, 0, 100, 100);
        ctx.save();
        figures[5][1](ctx);
        ctx.clip("evenodd");
        ctx.beginPath();
        figures[2][1](ctx);
        ctx.clip();
        ctx.fillRect(0, 0, 100, 100);
        ctx.restore();
        return filledAt([[50, 50], [50, 25], [20, 20], [50, 85], [5, 5]]);
    });
    // Where a fill crosses itself, the edges of its holes and lobes lie where the path puts them, as
    // its outer edges do. Along a row of pixels the coverage next to an edge adds up to the edge's
    // place: each edge of the row, found from the path's own lines, is measured so and compared.
    // Filled as the current path, through a gradient, inside a clip, and as a clip.
    function starPoints(points, step, radius) {
        var list = [];
        for (var i = 0; i < points; ++i) {
            var a = -Math.PI / 2 + i * step * 2 * Math.PI / points;
            list.push([50 + radius * Math.cos(a), 50 + radius * Math.sin(a)]);
        }
        return list;
    }
    var crossing = [
        ["pentagram", [starPoints(5, 2, 45)], [45, 60]],
        ["heptagram", [starPoints(7, 3, 45)], [40, 52]],
        ["figure eight", [[[10.3, 10], [90.3, 90], [90.3, 10], [10.3, 90]]], [30, 70]],
        ["square through a diamond wound back", [[[20.3, 20.3], [65.3, 20.3], [65.3, 65.3], [20.3, 65.3]],
                                                  [[62.5, 32.5], [32.5, 62.5], [62.5, 92.5], [92.5, 62.5]]], [40, 60]]
    ];
    function outline(c, polygons) {
        polygons.forEach(function (points) {
            points.forEach(function (p, i) { if (i === 0) { c.moveTo(p[0], p[1]); } else { c.lineTo(p[0], p[1]); } });
            c.closePath();
        });
    }
    // The places along the line y where the fill starts (rising) or ends, from left to right.
    function edgesAlong(polygons, y, rule) {
        var found = [], edges = [], winding = 0, filled = false;
        polygons.forEach(function (points) {
            points.forEach(function (a, i) {
                var b = points[(i + 1) % points.length];
                if ((a[1] <= y) !== (b[1] <= y)) {
                    found.push({ x: a[0] + (y - a[1]) / (b[1] - a[1]) * (b[0] - a[0]), turn: b[1] > a[1] ? 1 : -1 });
                }
            });
        });
        found.sort(function (a, b) { return a.x - b.x; });
        found.forEach(function (c) {
            winding += c.turn;
            var now = rule === "evenodd" ? (winding & 1) !== 0 : winding !== 0;
            if (now !== filled) {
                edges.push({ x: c.x, rising: now });
                filled = now;
            }
        });
        return edges;
    }
    // How far the farthest edge of row y lies from where the path puts it, in pixels; edges closer
    // than five pixels to another are left out.
    function farthestEdge(polygons, y, rule) {
        var alpha = ctx.getImageData(0, y, 100, 1).data, edges = edgesAlong(polygons, y + 0.5, rule), most = 0;
        edges.forEach(function (edge, i) {
            var start = Math.floor(edge.x) - 2, end = start + 5;
            if (start < 0 || end > 100 || (i > 0 && edge.x - edges[i - 1].x < 5) ||
                (i + 1 < edges.length && edges[i + 1].x - edge.x < 5)) {
                return;
            }
            var sum = 0;
            for (var x = start; x < end; ++x) {
                sum += alpha[x * 4 + 3] / 255;
            }
            most = Math.max(most, Math.abs((edge.rising ? end - sum : start + sum) - edge.x));
        });
        return most;
    }
    var ways = {
        "": function (draw, rule) { ctx.fillStyle = "#000"; draw(ctx); ctx.fill(rule); },
        "gradient": function (draw, rule) {
            var g = ctx.createLinearGradient(0, 0, 100, 0);
            g.addColorStop(0, "#000");
            g.addColorStop(1, "#000");
            ctx.fillStyle = g;
            draw(ctx);
            ctx.fill(rule);
        },
        "in a clip": function (draw, rule) {
            ctx.save();
            ctx.rect(0, 0, 100, 100);
            ctx.clip();
            ctx.beginPath();
            ctx.fillStyle = "#000";
            draw(ctx);
            ctx.fill(rule);
            ctx.restore();
        },
        "as a clip": function (draw, rule) {
            ctx.save();
            draw(ctx);
            ctx.clip(rule);
            ctx.fillStyle = "#000";
            ctx.fillRect(0, 0, 100, 100);
            ctx.restore();
        }
    };
    crossing.forEach(function (figure) {
        ["nonzero", "evenodd"].forEach(function (rule) {
            Object.keys(ways).forEach(function (way) {
                attempt("edges of a crossing fill " + figure[0] + " " + rule + (way ? " " + way : ""), function () {
                    var rows = figure[2].map(function (y) {
                        fresh();
                        ctx.clearRect(0, 0, 100, 100);
                        ways[way](function (c) { outline(c, figure[1]); }, rule);
                        return farthestEdge(figure[1], y, rule);
                    });
                    return "within a fifth of a pixel " + rows.map(function (off) { return off <= 0.2; }).join(" ");
                });
            });
        });
    });
    // Where edges cross, each pixel by the crossing is covered as much as the fill covers it (the
    // fringes of both edges once came out there, one over the other: a pentagram's inner corners
    // up to a quarter too dark): the alpha of every pixel within a pixel and a half of a crossing
    // against the part of it inside, counted at 8 by 8 points, within 0.15.
    function crossingsOf(polygons) {
        var edges = [], found = [];
        polygons.forEach(function (points) {
            points.forEach(function (a, i) { edges.push([a, points[(i + 1) % points.length]]); });
        });
        edges.forEach(function (a, i) {
            edges.slice(i + 1).forEach(function (b) {
                var ax = a[1][0] - a[0][0], ay = a[1][1] - a[0][1], bx = b[1][0] - b[0][0], by = b[1][1] - b[0][1];
                var d = ax * by - ay * bx, ex = b[0][0] - a[0][0], ey = b[0][1] - a[0][1];
                var ta = (ex * by - ey * bx) / d, tb = (ex * ay - ey * ax) / d;
                if (d !== 0 && ta > 1e-6 && ta < 1 - 1e-6 && tb > 1e-6 && tb < 1 - 1e-6) {
                    found.push([a[0][0] + ta * ax, a[0][1] + ta * ay]);
                }
            });
        });
        return found;
    }
    function windingAt(polygons, x, y) {
        var winding = 0;
        polygons.forEach(function (points) {
            points.forEach(function (a, i) {
                var b = points[(i + 1) % points.length], side = (b[0] - a[0]) * (y - a[1]) - (x - a[0]) * (b[1] - a[1]);
                if (a[1] <= y && b[1] > y && side > 0) { ++winding; }
                if (a[1] > y && b[1] <= y && side < 0) { --winding; }
            });
        });
        return winding;
    }
    function crossingError(polygons, rule) {
        var most = 0;
        crossingsOf(polygons).forEach(function (c) {
            var x0 = Math.floor(c[0] - 1), y0 = Math.floor(c[1] - 1);
            var alpha = ctx.getImageData(x0, y0, 3, 3).data;
            for (var k = 0; k < 9; ++k) {
                var x = x0 + k % 3, y = y0 + Math.floor(k / 3), inside = 0;
                for (var s = 0; s < 64; ++s) {
                    var w = windingAt(polygons, x + (s % 8 + 0.5) / 8, y + (Math.floor(s / 8) + 0.5) / 8);
                    inside += (rule === "evenodd" ? (w & 1) !== 0 : w !== 0) ? 1 : 0;
                }
                most = Math.max(most, Math.abs(alpha[k * 4 + 3] / 255 - inside / 64));
            }
        });
        return most;
    }
    [crossing[0], crossing[2], crossing[3]].forEach(function (figure) {
        ["nonzero", "evenodd"].forEach(function (rule) {
            attempt("pixels by the crossings of " + figure[0] + " " + rule, function () {
                return Object.keys(ways).map(function (way) {
                    fresh();
                    ctx.clearRect(0, 0, 100, 100);
                    ways[way](function (c) { outline(c, figure[1]); }, rule);
                    return (way || "plain") + " " + (crossingError(figure[1], rule) <= 0.15);
                }).join(", ");
            });
        });
    });
    ctx.fillStyle = "#08f";

    attempt("fill unknown rule", function () { fresh(); ctx.rect(0, 0, 10, 10); ctx.fill("winding"); return "drew"; });
    attempt("clip unknown rule", function () { ctx.save(); try { ctx.clip("odd"); } finally { ctx.restore(); } return "clipped"; });
    attempt("fill Path2D unknown rule", function () { ctx.fill(new Path2D(), "bogus"); return "drew"; });

    // Arguments.
    fresh();
    ctx.rect(0, 0, 10, 10);
    attempt("point NaN", function () { return ctx.isPointInPath(NaN, 5) + " " + ctx.isPointInStroke(5, Infinity); });
    attempt("point from strings", function () { return ctx.isPointInPath("5", "5"); });
    attempt("unknown rule", function () { return ctx.isPointInPath(5, 5, "winding"); });
    attempt("one argument", function () { return ctx.isPointInPath(5); });
    attempt("stroke one argument", function () { return ctx.isPointInStroke(5); });

    // Path2D: asked about in place of the current path, which stays.
    var shape = new Path2D();
    shape.rect(50, 50, 20, 20);
    attempt("Path2D", function () {
        fresh();
        ctx.rect(0, 0, 10, 10);
        return [55, 5].map(function (at) { return ctx.isPointInPath(shape, at, at) ? "1" : "0"; }).join("") +
            " current still " + inPath([[5, 5], [55, 55]]);
    });
    attempt("Path2D under a transform", function () {
        fresh();
        ctx.translate(-50, -50);
        return [ctx.isPointInPath(shape, 5, 5), ctx.isPointInPath(shape, 55, 55)].join(" ");
    });
    attempt("Path2D rule", function () {
        var nested = new Path2D();
        nested.rect(0, 0, 40, 40);
        nested.rect(10, 10, 20, 20);
        fresh();
        return [ctx.isPointInPath(nested, 20, 20), ctx.isPointInPath(nested, 20, 20, "evenodd"),
                ctx.isPointInPath(nested, 5, 5, "evenodd")].join(" ");
    });
    attempt("Path2D of svg", function () {
        var svg = new Path2D("M 10 10 L 50 10 L 50 50 Z");
        fresh();
        return [ctx.isPointInPath(svg, 40, 20), ctx.isPointInPath(svg, 20, 40)].join(" ");
    });
    attempt("Path2D stroke", function () {
        var line = new Path2D();
        line.moveTo(0, 80);
        line.lineTo(100, 80);
        fresh();
        ctx.lineWidth = 6;
        return [ctx.isPointInStroke(line, 50, 82), ctx.isPointInStroke(line, 50, 84), ctx.isPointInPath(line, 50, 80)]
            .join(" ");
    });
    attempt("Path2D not a path", function () { return ctx.isPointInPath({}, 5, 5); });
    // Filling a Path2D leaves the current path for the next fill.
    attempt("fill of a Path2D keeps the path", function () {
        fresh();
        ctx.clearRect(0, 0, 100, 100);
        ctx.rect(0, 0, 10, 10);
        ctx.fillStyle = "#f00";
        ctx.fill(shape);
        ctx.fillStyle = "#00f";
        ctx.fill();
        var a = ctx.getImageData(5, 5, 1, 1).data, b = ctx.getImageData(55, 55, 1, 1).data;
        return [a[0], a[2], b[0], b[2]].join(",") + " " + inPath([[5, 5], [55, 55]]);
    });

    // Strokes: a line from (20, 50) to (80, 50) and a corner, with each cap and join.
    function line() { ctx.moveTo(20, 50); ctx.lineTo(80, 50); }
    var across = [[50, 50], [50, 52.9], [50, 53.1], [50, 47], [18, 50], [16.5, 50], [15, 50], [18, 53], [82, 52], [84, 50]];
    ["butt", "square", "round"].forEach(function (cap) {
        fresh();
        ctx.lineWidth = 6;
        ctx.lineCap = cap;
        line();
        say("stroke cap " + cap + " " + inStroke(across));
    });
    // A right angle at (50, 20) turning down; its outer corner lies up and right.
    var corner = [[52, 18], [52.5, 17.5], [53, 17], [52.9, 17.1], [53.5, 16.5], [51, 22], [47, 20]];
    ["miter", "bevel", "round"].forEach(function (join) {
        fresh();
        ctx.lineWidth = 6;
        ctx.lineJoin = join;
        ctx.moveTo(20, 20);
        ctx.lineTo(50, 20);
        ctx.lineTo(50, 60);
        say("stroke join " + join + " " + inStroke(corner));
    });
    // A sharp corner past the miter limit is bevelled.
    [10, 1].forEach(function (limit) {
        fresh();
        ctx.lineWidth = 4;
        ctx.miterLimit = limit;
        ctx.moveTo(10, 10);
        ctx.lineTo(60, 30);
        ctx.lineTo(10, 50);
        say("stroke miter limit " + limit + " " + inStroke([[63, 30], [65, 30], [61.5, 30]]));
    });
    attempt("stroke scaled", function () {
        fresh();
        ctx.scale(2, 2);
        ctx.lineWidth = 4;
        ctx.moveTo(10, 10);
        ctx.lineTo(40, 10);
        return inStroke([[40, 23], [40, 25], [40, 15], [40, 16.5], [85, 20]]);
    });
    attempt("stroke rect", function () {
        fresh();
        ctx.lineWidth = 2;
        ctx.rect(10, 10, 20, 20);
        return inStroke([[10, 20], [11, 20], [12, 20], [20, 20], [9, 9], [8.5, 8.5], [31, 31]]);
    });
    attempt("stroke circle", function () {
        fresh();
        ctx.lineWidth = 4;
        ctx.arc(50, 50, 20, 0, Math.PI * 2);
        return inStroke([[70, 50], [71.5, 50], [73, 50], [50, 50], [64.1, 64.1]]);
    });
    attempt("stroke width zero", function () {
        fresh();
        ctx.lineWidth = 0;
        line();
        return inStroke([[50, 50]]) + " width kept " + ctx.lineWidth;
    });
    attempt("stroke of a point", function () {
        fresh();
        ctx.lineWidth = 6;
        ctx.lineCap = "round";
        ctx.moveTo(50, 50);
        ctx.lineTo(50, 50);
        return inStroke([[50, 50], [52, 50]]);
    });
    say("done");
})();
