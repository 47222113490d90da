// What engines draw and a browser places so: bold 40px Arial at y = 30 on each baseline (labels
// and scores), two dots joined by a line of no area (a rope of circles), and a pattern given as
// fill style, which the runtime does not take and which must leave the style before it (the
// pattern here is of that same colour, so both draw alike).
(function () {
    "use strict";
    var ctx = makeContext();
    ctx.font = "bold 40px Arial";
    ctx.fillStyle = "#1d3557";
    ["top", "hanging", "middle", "alphabetic", "ideographic", "bottom"].forEach(function (baseline, index) {
        ctx.textBaseline = baseline;
        ctx.fillText("Hd", 10 + index * 78, 30);
    });
    ctx.textBaseline = "alphabetic";
    // Where the ink of each baseline's text starts: a row a player must match to a pixel or two.
    var pixels = ctx.getImageData(0, 0, W, 120).data;
    ["top", "hanging", "middle", "alphabetic", "ideographic", "bottom"].forEach(function (baseline, index) {
        for (var row = 0; row < 120; ++row) {
            for (var x = 10 + index * 78; x < 70 + index * 78; ++x) {
                if (pixels[(row * W + x) * 4] < 128) {
                    console.log("canvas2d: ink " + baseline + " row=" + row);
                    return;
                }
            }
        }
    });

    ctx.fillStyle = "#e63946";
    for (var k = 0; k < 4; ++k) {
        ctx.beginPath();
        ctx.arc(30 + k * 40, 140, 3, 0, Math.PI * 2);
        ctx.arc(30 + k * 40, 190, 3, 0, Math.PI * 2);
        ctx.closePath();
        ctx.fill();
    }

    var tile = document.createElement("canvas");
    tile.width = tile.height = 8;
    var tileContext = tile.getContext("2d");
    tileContext.fillStyle = "#457b9d";
    tileContext.fillRect(0, 0, 8, 8);
    ctx.fillStyle = "#457b9d";
    ctx.fillStyle = ctx.createPattern(tile, "repeat");
    ctx.fillRect(20, 230, 200, 60);
    done("placement");
})();
