// Fills (rectangles, a concave shape, a star filled by the nonzero rule), strokes with each join
// and cap, arcs, curves and a hairline.
(function () {
    "use strict";
    var ctx = makeContext();

    // Rectangles, one of them on half pixels.
    ctx.fillStyle = "#c0392b";
    ctx.fillRect(10, 10, 60, 40);
    ctx.fillStyle = "rgba(41, 128, 185, 0.6)";
    ctx.fillRect(40.5, 30.5, 60, 40);

    // A concave L and a star that crosses itself.
    ctx.fillStyle = "#16a085";
    ctx.beginPath();
    ctx.moveTo(120, 10);
    ctx.lineTo(180, 10);
    ctx.lineTo(180, 30);
    ctx.lineTo(140, 30);
    ctx.lineTo(140, 70);
    ctx.lineTo(120, 70);
    ctx.closePath();
    ctx.fill();
    ctx.fillStyle = "rgba(142, 68, 173, 0.7)";
    ctx.beginPath();
    for (var i = 0; i < 5; ++i) {
        var a = -Math.PI / 2 + i * 4 * Math.PI / 5;
        ctx[i === 0 ? "moveTo" : "lineTo"](240 + 38 * Math.cos(a), 45 + 38 * Math.sin(a));
    }
    ctx.closePath();
    ctx.fill();

    // Joins: one polyline each.
    ctx.lineWidth = 12;
    ctx.strokeStyle = "#2c3e50";
    [["miter", 300], ["round", 360], ["bevel", 420]].forEach(function (row) {
        ctx.lineJoin = row[0];
        ctx.beginPath();
        ctx.moveTo(row[1], 70);
        ctx.lineTo(row[1] + 20, 20);
        ctx.lineTo(row[1] + 40, 70);
        ctx.stroke();
    });
    ctx.lineJoin = "miter";

    // Caps on thick lines, with a guide where each line ends.
    ctx.lineWidth = 14;
    ctx.strokeStyle = "#d35400";
    [["butt", 100], ["round", 125], ["square", 150]].forEach(function (row) {
        ctx.lineCap = row[0];
        ctx.beginPath();
        ctx.moveTo(30, row[1]);
        ctx.lineTo(150, row[1]);
        ctx.stroke();
    });
    ctx.lineCap = "butt";
    ctx.lineWidth = 1;
    ctx.strokeStyle = "#000";
    ctx.beginPath();
    ctx.moveTo(30.5, 85);
    ctx.lineTo(30.5, 165);
    ctx.moveTo(150.5, 85);
    ctx.lineTo(150.5, 165);
    ctx.stroke();

    // Arcs: a circle, a pie slice, an anticlockwise arc and an ellipse.
    ctx.fillStyle = "#27ae60";
    ctx.beginPath();
    ctx.arc(210, 130, 30, 0, Math.PI * 2);
    ctx.fill();
    ctx.fillStyle = "#f39c12";
    ctx.beginPath();
    ctx.moveTo(290, 130);
    ctx.arc(290, 130, 32, -Math.PI / 4, Math.PI);
    ctx.closePath();
    ctx.fill();
    ctx.strokeStyle = "#8e44ad";
    ctx.lineWidth = 6;
    ctx.beginPath();
    ctx.arc(370, 130, 28, 0, Math.PI / 2, true);
    ctx.stroke();
    ctx.fillStyle = "#2980b9";
    ctx.beginPath();
    ctx.ellipse(440, 130, 30, 16, Math.PI / 6, 0, Math.PI * 2);
    ctx.fill();

    // Curves and a rounded rectangle.
    ctx.strokeStyle = "#c0392b";
    ctx.lineWidth = 4;
    ctx.beginPath();
    ctx.moveTo(20, 260);
    ctx.quadraticCurveTo(80, 180, 140, 260);
    ctx.bezierCurveTo(170, 300, 200, 190, 240, 250);
    ctx.stroke();
    ctx.fillStyle = "#1abc9c";
    ctx.beginPath();
    ctx.moveTo(290, 200);
    ctx.arcTo(380, 200, 380, 290, 20);
    ctx.arcTo(380, 290, 270, 290, 20);
    ctx.arcTo(270, 290, 270, 200, 20);
    ctx.arcTo(270, 200, 380, 200, 20);
    ctx.closePath();
    ctx.fill();

    // A hairline and a fractional width.
    ctx.strokeStyle = "#000";
    ctx.lineWidth = 0.5;
    ctx.beginPath();
    ctx.moveTo(400, 200);
    ctx.lineTo(470, 300);
    ctx.stroke();
    ctx.lineWidth = 2.5;
    ctx.strokeRect(400.5, 220.5, 40, 30);

    done("shapes");
})();
