// Shapes under two pixels across in translucent paint: their edges on both sides cross the same
// pixels, and each pixel must take the part of it the shape covers once. One row per kind of
// shape (rect() paths upright and turned, turned fillRect, sliver triangles, thin polygons, thin
// strokes, thin strokes over themselves), one column per paint and operation: a colour, the colour with "source-atop" (the same
// over the opaque page), a linear and a radial gradient, and in small canvases of their own "copy"
// and "destination-out" over stripes, drawn onto the page.
(function () {
    "use strict";
    var ctx = makeContext();
    var CELL_W = 80, CELL_H = 45;
    var COLOUR = "rgba(20, 60, 160, 0.6)";

    var rows = [
        function (c) {  // rect() paths 0.5, 1 and 1.5 wide at whole, quarter and half pixels
            var widths = [0.5, 1, 1.5], offsets = [0, 0.25, 0.5];
            for (var i = 0; i < 9; ++i) {
                c.beginPath();
                c.rect(6 + i * 7.5 + offsets[i % 3], 6 + (i % 3), widths[Math.floor(i / 3)], 33);
                c.fill();
            }
        },
        function (c) {  // rect() paths turned
            for (var i = 0; i < 4; ++i) {
                c.save();
                c.translate(8 + i * 4, 6 + i * 7);
                c.rotate(0.12 + i * 0.08);
                c.beginPath();
                c.rect(0, 0, 40, 0.6 + i * 0.4);
                c.fill();
                c.restore();
            }
        },
        function (c) {  // fillRect turned
            for (var i = 0; i < 4; ++i) {
                c.save();
                c.translate(10 + i * 15, 6);
                c.rotate(1.2 - i * 0.1);
                c.fillRect(0, 0, 36, 0.7 + i * 0.35);
                c.restore();
            }
        },
        function (c) {  // sliver triangles
            for (var i = 0; i < 5; ++i) {
                c.beginPath();
                c.moveTo(5 + i * 2, 5 + i * 8);
                c.lineTo(74, 9 + i * 8.4);
                c.lineTo(5.3 + i * 2, 6.2 + i * 8 + i * 0.1);
                c.closePath();
                c.fill();
            }
        },
        function (c) {  // thin trapezoids and hexagons
            for (var i = 0; i < 3; ++i) {
                var y = 6 + i * 12.5;
                c.beginPath();
                c.moveTo(5, y);
                c.lineTo(36, y + 0.7);
                c.lineTo(36, y + 1.9);
                c.lineTo(5, y + 0.8 + i * 0.3);
                c.closePath();
                c.fill();
                c.beginPath();
                c.moveTo(40, y + 6);
                c.lineTo(43, y + 5.3 - i * 0.1);
                c.lineTo(71, y + 5.3 - i * 0.1);
                c.lineTo(74, y + 6);
                c.lineTo(71, y + 6.7 + i * 0.2);
                c.lineTo(43, y + 6.7 + i * 0.2);
                c.closePath();
                c.fill();
            }
        },
        function (c) {  // thin strokes, straight and with gentle joins
            c.lineWidth = 1;
            c.beginPath();
            c.moveTo(5, 8.5);
            c.lineTo(74, 14.2);
            c.stroke();
            c.lineWidth = 1.5;
            c.beginPath();
            c.moveTo(5, 20);
            c.lineTo(40, 26.3);
            c.lineTo(74, 22.1);
            c.stroke();
            c.lineWidth = 1.25;
            c.beginPath();
            c.moveTo(5, 40);
            c.lineTo(30, 32.4);
            c.lineTo(74, 37.7);
            c.stroke();
        },
        function (c) {  // thin strokes over themselves: small boxes, a crossing, a sharp zigzag
            c.lineWidth = 1;
            for (var i = 0; i < 4; ++i) {
                c.strokeRect(5.5 + i * 6.3, 6 + i * 0.25, 1.2 + i * 0.3, 1.1 + i * 0.2);
            }
            c.lineWidth = 1.5;
            c.beginPath();
            c.moveTo(34, 4);
            c.lineTo(46.3, 18.2);
            c.moveTo(34.2, 18.5);
            c.lineTo(46, 4.4);
            c.stroke();
            c.lineWidth = 1.2;
            c.beginPath();
            c.moveTo(5, 24);
            for (var k = 0; k < 6; ++k) {
                c.lineTo(12 + k * 11, k % 2 ? 24.5 : 41);
            }
            c.stroke();
        },
    ];

    function stripes(c) {
        var colours = ["#27ae60", "rgba(192, 57, 43, 0.5)", "#f39c12", "#ecf0f1"];
        for (var i = 0; i < 8; ++i) {
            c.fillStyle = colours[i % 4];
            c.fillRect(0, i * CELL_H / 8, CELL_W, CELL_H / 8);
        }
    }

    var columns = [
        function (c) { c.fillStyle = c.strokeStyle = COLOUR; },
        function (c) {
            c.globalCompositeOperation = "source-atop";
            c.fillStyle = c.strokeStyle = COLOUR;
        },
        function (c) {
            var g = c.createLinearGradient(0, 0, CELL_W, CELL_H);
            g.addColorStop(0, "rgba(200, 30, 40, 0.55)");
            g.addColorStop(1, "rgba(30, 90, 200, 0.7)");
            c.fillStyle = c.strokeStyle = g;
        },
        function (c) {
            var g = c.createRadialGradient(40, 26, 4, 40, 26, 45);
            g.addColorStop(0, "rgba(120, 30, 150, 0.5)");
            g.addColorStop(1, "rgba(20, 120, 90, 0.75)");
            c.fillStyle = c.strokeStyle = g;
        },
        function (c) {
            c.globalCompositeOperation = "copy";
            c.fillStyle = c.strokeStyle = COLOUR;
        },
        function (c) {
            c.globalCompositeOperation = "destination-out";
            c.fillStyle = c.strokeStyle = "rgba(0, 0, 0, 0.6)";
        },
    ];
    var OWN_CANVAS = 4;  // columns from here draw in a striped canvas of their own

    rows.forEach(function (draw, row) {
        columns.forEach(function (paint, column) {
            var x = column * CELL_W, y = row * CELL_H;
            if (column < OWN_CANVAS) {
                ctx.save();
                ctx.translate(x, y);
                paint(ctx);
                draw(ctx);
                ctx.restore();
                return;
            }
            var cell = document.createElement("canvas");
            cell.width = CELL_W;
            cell.height = CELL_H;
            var c = cell.getContext("2d");
            stripes(c);
            paint(c);
            draw(c);
            ctx.drawImage(cell, x, y);
        });
    });
    done("thin");
})();
