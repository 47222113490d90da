// Calls with undefined, NaN and infinite numbers: a browser ignores them (paths, rectangles,
// transforms, images) or keeps the property as it was. Each case draws on a fresh 40 x 40 canvas
// and logs, for a few points well inside or outside the shapes, whether they were painted.
// Logs "numbers: ..." lines and "numbers: done".
(function () {
    "use strict";

    var bad = [["undefined", undefined], ["NaN", NaN], ["Infinity", Infinity]];

    function fresh() {
        var canvas = document.createElement("canvas");
        canvas.width = 40;
        canvas.height = 40;
        var ctx = canvas.getContext("2d");
        ctx.fillStyle = "#ff0000";
        ctx.strokeStyle = "#0000ff";
        ctx.lineWidth = 4;
        return ctx;
    }
    function painted(ctx, points) {
        var data = ctx.getImageData(0, 0, 40, 40).data;
        return points.map(function (p) { return data[(p[1] * 40 + p[0]) * 4 + 3] > 127 ? 1 : 0; }).join("");
    }
    function check(name, draw, points) {
        bad.forEach(function (row) {
            var ctx = fresh();
            draw(ctx, row[1]);
            console.log("numbers: " + name + " " + row[0] + " " + painted(ctx, points));
        });
    }
    function drawShapes() {
        var line = [[4, 5], [20, 30], [10, 20], [30, 20], [20, 20], [3, 20], [15, 5]];
        check("lineTo", function (c, n) {
            c.moveTo(20, 5); c.lineTo(n, 5); c.lineTo(20, 35); c.stroke();
        }, line);
        check("moveTo", function (c, n) {
            c.moveTo(n, 20); c.lineTo(35, 20); c.stroke();
        }, line);
        check("quadraticCurveTo", function (c, n) {
            c.moveTo(5, 20); c.quadraticCurveTo(n, 20, 35, 20); c.stroke();
        }, line);
        check("bezierCurveTo", function (c, n) {
            c.moveTo(5, 20); c.bezierCurveTo(10, 20, 30, 20, 35, n); c.stroke();
        }, line);
        check("arc", function (c, n) {
            c.arc(n, 20, 10, 0, 7); c.fill();
        }, line);
        check("arc radius", function (c, n) {
            c.arc(20, 20, n, 0, 7); c.fill();
        }, line);
        check("rect", function (c, n) {
            c.rect(n, 5, 30, 30); c.fill();
        }, line);
        check("fillRect", function (c, n) {
            c.fillRect(0, 0, n, 40);
        }, line);
        check("strokeRect", function (c, n) {
            c.strokeRect(n, 5, 30, 30);
        }, line);

        // clearRect takes doubles: a NaN or infinite one leaves the canvas; fractions clear the
        // pixels they cover, and partly covered ones lose part of their alpha.
        var filled = function (c) { c.fillRect(0, 0, 40, 40); };
        var cleared = [[5, 5], [15, 15], [25, 25], [35, 35], [10, 10], [9, 9], [30, 30]];
        check("clearRect", function (c, n) { filled(c); c.clearRect(n, 10, 20, 20); }, cleared);
        check("clearRect height", function (c, n) { filled(c); c.clearRect(10, 10, 20, n); }, cleared);
        [[10.5, 10.5, 19, 19], [9.6, 9.6, 20.8, 20.8], [-0.5, -0.5, 10.9, 10.9], [30.2, 30.2, -20.4, -20.4]]
            .forEach(function (r) {
                var ctx = fresh();
                filled(ctx);
                ctx.clearRect(r[0], r[1], r[2], r[3]);
                var data = ctx.getImageData(0, 0, 40, 40).data;
                var alphas = [[9, 9], [10, 10], [11, 11], [20, 20], [29, 29], [30, 30], [31, 31], [0, 0],
                              [10, 0]].map(function (p) {
                    var alpha = data[(p[1] * 40 + p[0]) * 4 + 3];
                    return alpha === 0 ? "clear" : alpha === 255 ? "kept" : "part";
                });
                console.log("numbers: clearRect " + r.join(",") + " alphas " + alphas.join(","));
            });

        // clearRect leaves the composite mode, alpha and shadow aside and clears to transparent
        // black, but only inside the clip.
        var around = [[5, 5], [15, 15], [25, 25], [35, 35], [12, 28], [28, 12]];
        ["source-over", "lighter", "copy", "destination-over", "destination-out", "xor", "source-in",
         "multiply"].forEach(function (mode) {
            var ctx = fresh();
            filled(ctx);
            ctx.globalCompositeOperation = mode;
            ctx.globalAlpha = 0.5;
            ctx.shadowColor = "#00ff00";
            ctx.shadowBlur = 2;
            ctx.shadowOffsetX = 5;
            ctx.clearRect(10, 10, 20, 20);
            var data = ctx.getImageData(0, 0, 40, 40).data;
            console.log("numbers: clearRect " + mode + " " + around.map(function (p) {
                return Array.prototype.slice.call(data, (p[1] * 40 + p[0]) * 4, (p[1] * 40 + p[0]) * 4 + 4).join(".");
            }).join(" "));
        });
        [["rect", function (c) { c.rect(0, 0, 20, 40); }],
         ["circle", function (c) { c.arc(20, 20, 8, 0, 7); }]].forEach(function (row) {
            ["source-over", "copy"].forEach(function (mode) {
                var ctx = fresh();
                filled(ctx);
                row[1](ctx);
                ctx.clip();
                ctx.globalCompositeOperation = mode;
                ctx.clearRect(10, 10, 20, 20);
                console.log("numbers: clearRect clipped to " + row[0] + " " + mode + " " +
                            painted(ctx, around.concat([[20, 20], [11, 11], [29, 29], [25, 20], [15, 20]])));
            });
        });

        // fillText's widest width: a NaN, infinite, 0 or negative one draws nothing; undefined is
        // no width at all.
        [["undefined", undefined], ["NaN", NaN], ["Infinity", Infinity], ["-Infinity", -Infinity], ["0", 0],
         ["-5", -5], ["null", null], ["20", 20], ["100", 100]].forEach(function (row) {
            ["fillText", "strokeText"].forEach(function (name) {
                var ctx = fresh();
                ctx.font = "bold 20px sans-serif";
                ctx.lineWidth = 3;
                ctx.textBaseline = "middle";
                ctx[name]("HHH", 4, 20, row[1]);
                var data = ctx.getImageData(0, 0, 40, 40).data, count = 0, right = -1;
                for (var i = 3; i < data.length; i += 4) {
                    if (data[i] > 127) {
                        count += 1;
                        right = Math.max(right, ((i - 3) / 4) % 40);
                    }
                }
                // A narrower width squeezes the text into it.
                console.log("numbers: " + name + " maxWidth " + row[0] + (count > 20 ? " drawn" : " none") +
                            (right > 26 ? " wide" : " narrow"));
            });
        });

        // A path keeps its end when a call with a bad number is ignored: arcTo starts from there.
        check("arcTo after lineTo", function (c, n) {
            c.moveTo(5, 5); c.lineTo(n, 30); c.arcTo(35, 5, 35, 35, 5); c.stroke();
        }, [[20, 5], [30, 5], [35, 20], [12, 12], [5, 30]]);
        check("arcTo after moveTo", function (c, n) {
            c.moveTo(5, 5); c.moveTo(n, 35); c.arcTo(35, 5, 35, 35, 5); c.stroke();
        }, [[20, 5], [30, 5], [35, 20], [12, 12], [5, 30]]);
        check("arcTo after rect", function (c, n) {
            c.moveTo(5, 5); c.rect(n, 30, 5, 5); c.arcTo(35, 5, 35, 35, 5); c.stroke();
        }, [[20, 5], [30, 5], [35, 20], [12, 12], [5, 30]]);
        check("arcTo after arc", function (c, n) {
            c.moveTo(5, 5); c.arc(20, 30, n, 0, 1); c.arcTo(35, 5, 35, 35, 5); c.stroke();
        }, [[20, 5], [30, 5], [35, 20], [12, 12], [5, 30]]);

        check("arcTo", function (c, n) {
            c.moveTo(5, 5); c.arcTo(35, 5, 35, 35, n); c.stroke();
        }, [[20, 5], [30, 5], [35, 20], [12, 12], [5, 30]]);
        check("ellipse", function (c, n) {
            c.ellipse(20, 20, 10, 5, n, 0, 7); c.fill();
        }, line);

        var grid = [[5, 5], [5, 15], [15, 5], [15, 15], [25, 25]];
        var square = function (c) { c.fillRect(0, 0, 10, 10); };
        check("translate", function (c, n) { c.translate(n, 10); square(c); }, grid);
        check("scale", function (c, n) { c.scale(n, 2); square(c); }, grid);
        check("rotate", function (c, n) { c.rotate(n); square(c); }, grid);
        check("transform", function (c, n) { c.transform(1, 0, 0, 1, n, 10); square(c); }, grid);
        check("setTransform", function (c, n) {
            c.translate(10, 10); c.setTransform(2, 0, 0, 2, 0, n); square(c);
        }, grid);
    }
    function drawImages(picture) {
        var source = document.createElement("canvas");
        source.width = 10;
        source.height = 10;
        source.getContext("2d").fillRect(0, 0, 10, 10);
        var grid = [[5, 5], [5, 15], [15, 15], [25, 25]];
        [["canvas", source], ["image", picture]].forEach(function (row) {
            var from = row[1];
            check("drawImage " + row[0] + " 3", function (c, n) { c.drawImage(from, n, 10); }, grid);
            check("drawImage " + row[0] + " 5", function (c, n) { c.drawImage(from, 10, 10, n, 10); }, grid);
            check("drawImage " + row[0] + " 9", function (c, n) {
                c.drawImage(from, 0, 0, 10, 10, 10, 10, 10, n);
            }, grid);
        });
    }
    function properties() {
        var names = ["lineWidth", "globalAlpha", "miterLimit", "shadowBlur", "shadowOffsetX", "shadowOffsetY",
                     "lineDashOffset"];
        names.forEach(function (name) {
            bad.concat([["-1", -1]]).forEach(function (row) {
                var ctx = fresh();
                ctx[name] = row[1];
                console.log("numbers: " + name + " = " + row[0] + " reads " + ctx[name]);
            });
        });
        // The width kept is the one drawn with.
        var ctx = fresh();
        ctx.lineWidth = 10;
        ctx.lineWidth = undefined;
        ctx.moveTo(0, 20); ctx.lineTo(40, 20); ctx.stroke();
        console.log("numbers: line kept its width " + painted(ctx, [[20, 17], [20, 23], [20, 28]]));
    }

    drawShapes();
    properties();
    var picture = new Image();
    picture.onload = function () {
        drawImages(picture);
        console.log("numbers: done");
    };
    picture.onerror = function () { console.log("numbers: picture failed"); };
    picture.src = "canvas2d-picture.png";
})();
