// Clip edges cover the pixels they cross in part, as a fill's edges do: each cell sets a clip
// whose edges fall inside pixels (rectangles at half pixels, circles, a turned square, nested
// clips) and draws across all of it (fills, clearRect, a stroke, an image, text, small shapes,
// a composite mode, after a read-back). A clip that keeps or drops whole pixels leaves jagged or
// shifted edges here.
(function () {
    "use strict";
    var ctx = makeContext();
    var CELL = 76, GAP = 4;

    // An image to draw: a small canvas of checks.
    var checks = document.createElement("canvas");
    checks.width = 16;
    checks.height = 16;
    var cc = checks.getContext("2d");
    cc.fillStyle = "#8e44ad";
    cc.fillRect(0, 0, 16, 16);
    cc.fillStyle = "#f1c40f";
    cc.fillRect(0, 0, 8, 8);
    cc.fillRect(8, 8, 8, 8);

    function origin(index) {
        return [8 + (index % 6) * (CELL + GAP), 8 + Math.floor(index / 6) * (CELL + GAP)];
    }
    function circle(x, y, r) {
        ctx.beginPath();
        ctx.arc(x, y, r, 0, Math.PI * 2);
    }
    function clipped(index, shape, draw) {
        var o = origin(index);
        ctx.save();
        shape(o[0], o[1]);
        draw(o[0], o[1]);
        ctx.restore();
    }
    function fillCell(colour) {
        return function (x, y) {
            ctx.fillStyle = colour;
            ctx.fillRect(x, y, CELL, CELL);
        };
    }
    var halfRect = function (x, y) {
        ctx.beginPath();
        ctx.rect(x + 10.5, y + 6.5, CELL - 21, CELL - 13);
        ctx.clip();
    };
    var disc = function (x, y) {
        circle(x + CELL / 2, y + CELL / 2, CELL / 2 - 5.3);
        ctx.clip();
    };

    // Fills through a rectangle at half pixels, a circle, and both nested.
    clipped(0, halfRect, fillCell("#2c3e50"));
    clipped(1, disc, fillCell("#c0392b"));
    clipped(2, function (x, y) { halfRect(x, y); disc(x, y); }, fillCell("#16a085"));
    // A turned square, then a clearRect through it.
    clipped(3, function (x, y) {
        ctx.translate(x + CELL / 2, y + CELL / 2);
        ctx.rotate(0.5);
        ctx.beginPath();
        ctx.rect(-24, -24, 48, 48);
        ctx.clip();
        ctx.setTransform(1, 0, 0, 1, 0, 0);
    }, function (x, y) {
        fillCell("#d35400")(x, y);
        ctx.clearRect(x + 10, y + 10, CELL - 20, CELL - 20);
    });
    // A thick stroke and a translucent fill through an ellipse.
    clipped(4, function (x, y) {
        ctx.beginPath();
        ctx.ellipse(x + CELL / 2, y + CELL / 2, CELL / 2 - 3, CELL / 4 + 0.4, 0.3, 0, Math.PI * 2);
        ctx.clip();
    }, function (x, y) {
        ctx.fillStyle = "rgba(39, 174, 96, 0.5)";
        ctx.fillRect(x, y, CELL, CELL);
        ctx.strokeStyle = "#2980b9";
        ctx.lineWidth = 14;
        ctx.beginPath();
        ctx.moveTo(x, y + CELL);
        ctx.lineTo(x + CELL, y);
        ctx.stroke();
    });
    // An image drawn scaled through a circle.
    clipped(5, disc, function (x, y) {
        ctx.imageSmoothingEnabled = false;
        ctx.drawImage(checks, x, y, CELL, CELL);
    });
    // Text through a rectangle at half pixels across its letters.
    clipped(6, function (x, y) {
        ctx.beginPath();
        ctx.rect(x + 0.5, y + 20.5, CELL - 1, 25);
        ctx.clip();
    }, function (x, y) {
        ctx.fillStyle = "#34495e";
        ctx.fillRect(x, y + 44, CELL, 4);
        ctx.font = "bold 40px sans-serif";
        ctx.fillStyle = "#e74c3c";
        ctx.fillText("\u25a0\u25a0", x + 2, y + 52);
    });
    // Small dots, which the runtime may draw on the CPU, through a circle.
    clipped(7, disc, function (x, y) {
        ctx.fillStyle = "#8e44ad";
        for (var i = 0; i < 8; ++i) {
            for (var j = 0; j < 8; ++j) {
                circle(x + 5 + i * 9.5, y + 5 + j * 9.5, 3.6);
                ctx.fill();
            }
        }
    });
    // destination-out through a circle cuts a soft-edged hole.
    clipped(8, disc, function (x, y) {
        ctx.fillStyle = "#27ae60";
        ctx.globalCompositeOperation = "destination-out";
        ctx.fillRect(x, y, CELL, CELL);
    });
    // Nested clips ended one by one: the inner ends with its save, the outer goes on.
    (function () {
        var o = origin(9), x = o[0], y = o[1];
        ctx.save();
        ctx.beginPath();
        ctx.rect(x + 4.5, y + 4.5, CELL - 9, CELL - 9);
        ctx.clip();
        ctx.save();
        circle(x + CELL / 2, y + CELL / 2, 20.5);
        ctx.clip();
        fillCell("#e67e22")(x, y);
        ctx.restore();
        ctx.fillStyle = "rgba(52, 73, 94, 0.6)";
        ctx.fillRect(x, y + CELL - 16, CELL, 30);
        ctx.restore();
    })();
    // A clip under a scale, with a gradient.
    clipped(10, function (x, y) {
        ctx.translate(x, y);
        ctx.scale(1.7, 1.3);
        ctx.beginPath();
        ctx.moveTo(22.3, 3.1);
        ctx.lineTo(41.7, 52.2);
        ctx.lineTo(2.2, 48.9);
        ctx.closePath();
        ctx.clip();
        ctx.setTransform(1, 0, 0, 1, 0, 0);
    }, function (x, y) {
        var fade = ctx.createLinearGradient(x, 0, x + CELL, 0);
        fade.addColorStop(0, "#2980b9");
        fade.addColorStop(1, "#c0392b");
        ctx.fillStyle = fade;
        ctx.fillRect(x, y, CELL, CELL);
    });
    // A rectangle on whole pixels stays exact.
    clipped(11, function (x, y) {
        ctx.beginPath();
        ctx.rect(x + 8, y + 8, CELL - 16, CELL - 16);
        ctx.clip();
    }, fillCell("#7f8c8d"));
    // Circles of many sizes through one tall rectangle at a quarter pixel.
    (function () {
        var y = 176;
        ctx.save();
        ctx.beginPath();
        ctx.rect(8.25, y + 10.25, 463.5, 40.5);
        ctx.clip();
        // A read-back between the clip and the drawing: the clip still holds.
        ctx.getImageData(0, 0, 1, 1);
        ctx.fillStyle = "#2c3e50";
        for (var i = 0; i < 12; ++i) {
            circle(8 + 20 + i * 39, y + 30, 14 + (i % 4) * 3.3);
            ctx.fill();
        }
        ctx.restore();
        // One clip after another, each ended before the next.
        for (var k = 0; k < 6; ++k) {
            ctx.save();
            circle(48 + k * 78, y + 100, 22.7 + k * 0.1);
            ctx.clip();
            ctx.fillStyle = k % 2 ? "#16a085" : "#f39c12";
            ctx.fillRect(0, y + 60, W, 80);
            ctx.restore();
        }
        ctx.fillStyle = "rgba(192, 57, 43, 0.8)";
        ctx.fillRect(8, y + 70, 464, 8);
    })();

    done("clipedges");
})();
