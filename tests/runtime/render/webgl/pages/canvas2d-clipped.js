// Composite operations inside clips act on the canvas beneath: each cell holds striped content,
// then a clip (a disc, or a disc inside a rectangle) and one operation fills the whole cell with
// a red that fades in from the left (the fill covers the whole clip, so only the clip decides
// where it acts). Outside the clip the stripes stay as they were.
(function () {
    "use strict";
    var ctx = makeContext();
    var operations = ["source-over", "source-in", "source-out", "source-atop", "destination-over",
                      "destination-in", "destination-out", "destination-atop", "lighter", "copy", "xor"];
    var CELL = 76, GAP = 4;

    function stripes(x, y) {
        for (var i = 0; i < 4; ++i) {
            ctx.fillStyle = i % 2 ? "rgba(41, 128, 185, 0.6)" : "#27ae60";
            ctx.fillRect(x + i * CELL / 4, y, CELL / 4, CELL);
        }
    }

    function cell(index) {
        var x = 8 + (index % 6) * (CELL + GAP), y = 8 + Math.floor(index / 6) * (CELL + GAP);
        stripes(x, y);
        ctx.save();
        ctx.beginPath();
        ctx.arc(x + CELL / 2, y + CELL / 2, CELL / 2 - 6, 0, Math.PI * 2);
        ctx.clip();
        ctx.globalCompositeOperation = operations[index];
        var fade = ctx.createLinearGradient(x, 0, x + CELL, 0);
        fade.addColorStop(0, "rgba(231, 76, 60, 0)");
        fade.addColorStop(1, "rgba(231, 76, 60, 1)");
        ctx.fillStyle = fade;
        ctx.fillRect(x, y, CELL, CELL);
        ctx.restore();
    }

    for (var i = 0; i < operations.length; ++i) {
        cell(i);
    }
    // The same inside nested clips, for a few operations.
    [1, 6, 9].forEach(function (index, n) {
        var x = 8 + n * (CELL + GAP), y = 168;
        stripes(x, y);
        ctx.save();
        ctx.beginPath();
        ctx.rect(x + 10, y + 4, CELL - 20, CELL - 8);
        ctx.clip();
        ctx.beginPath();
        ctx.arc(x + CELL / 2, y + CELL / 2, CELL / 2 - 6, 0, Math.PI * 2);
        ctx.clip();
        ctx.globalCompositeOperation = operations[index];
        ctx.fillStyle = "rgba(231, 76, 60, 0.7)";
        ctx.fillRect(x, y, CELL, CELL);
        ctx.restore();
    });
    // Drawing after the clips ends is not clipped and is source-over again.
    ctx.fillStyle = "rgba(44, 62, 80, 0.8)";
    ctx.fillRect(8, 260, 464, 12);

    done("clipped");
})();
