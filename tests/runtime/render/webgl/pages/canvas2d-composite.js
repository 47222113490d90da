// Composite operations act on the whole canvas: where a draw puts nothing its source is
// transparent, so "copy", "source-in", "source-out", "destination-in" and "destination-atop" clear
// the canvas there (inside a clip, up to the clip's edge). Each cell is a small canvas of its own
// with striped content (opaque, translucent and empty stripes) and one draw with one operation:
// a star, a stroke, an image, text, a fill inside a disc clip, and an image that lies wholly
// outside the cell (so draws nothing, and still clears), one row each. The main canvas
// then takes a copy and a source-in inside clips, a destination-in over all of it, and a
// destination-over that fills what was cleared.
(function () {
    "use strict";
    var ctx = makeContext();
    var operations = ["source-over", "source-in", "source-out", "source-atop", "destination-over",
                      "destination-in", "destination-out", "destination-atop", "lighter", "copy", "xor"];
    var SIZE = 40;

    function stripes(c, x, y, w, h) {
        var colours = ["#27ae60", "rgba(41, 128, 185, 0.6)", null, "#f39c12"];
        for (var i = 0; i < 8; ++i) {
            if (colours[i % 4]) {
                c.fillStyle = colours[i % 4];
                c.fillRect(x + i * w / 8, y, w / 8, h);
            }
        }
    }

    function star(c, cx, cy, outer, inner) {
        c.beginPath();
        for (var i = 0; i < 10; ++i) {
            var r = i % 2 ? inner : outer, a = -Math.PI / 2 + i * Math.PI / 5;
            c.lineTo(cx + r * Math.cos(a), cy + r * Math.sin(a));
        }
        c.closePath();
    }

    var rows = [
        function (c) {
            c.fillStyle = "rgba(231, 76, 60, 0.85)";
            star(c, 20, 21, 17, 7);
            c.fill();
        },
        function (c) {
            c.strokeStyle = "rgba(142, 68, 173, 0.8)";
            c.lineWidth = 7;
            c.lineCap = "round";
            c.beginPath();
            c.arc(20, 20, 11, 0.3, Math.PI * 1.7);
            c.stroke();
        },
        function (c, picture) {
            c.globalAlpha = 0.7;
            c.drawImage(picture, 7, 7, 26, 26);
        },
        function (c) {
            c.fillStyle = "#c0392b";
            c.font = "bold 24px sans-serif";
            c.fillText("Ag", 4, 29);
        },
        function (c) {
            c.beginPath();
            c.arc(20, 20, 17, 0, Math.PI * 2);
            c.clip();
            var fade = c.createLinearGradient(10, 0, 30, 0);
            fade.addColorStop(0, "rgba(231, 76, 60, 0.2)");
            fade.addColorStop(1, "rgba(231, 76, 60, 1)");
            c.fillStyle = fade;
            c.fillRect(10, 6, 20, 28);
        },
        function (c, picture) {
            c.drawImage(picture, 50, 10, 20, 20);
        },
    ];

    function cells(picture) {
        rows.forEach(function (draw, row) {
            operations.forEach(function (name, column) {
                var cell = document.createElement("canvas");
                cell.width = SIZE;
                cell.height = SIZE;
                var c = cell.getContext("2d");
                stripes(c, 0, 0, SIZE, SIZE);
                c.save();
                c.globalCompositeOperation = name;
                draw(c, picture);
                c.restore();
                ctx.drawImage(cell, 4 + column * 43, 4 + row * 43);
            });
        });
    }

    function mainCanvas(picture) {
        stripes(ctx, 0, 262, W, H - 262);
        // Inside clips on the main canvas: the rest of each clip is cleared, outside it nothing changes.
        ctx.save();
        ctx.beginPath();
        ctx.rect(12, 266, 210, 50);
        ctx.clip();
        ctx.globalCompositeOperation = "copy";
        ctx.fillStyle = "rgba(192, 57, 43, 0.9)";
        ctx.font = "bold 30px sans-serif";
        ctx.fillText("Copy", 40, 302);
        ctx.restore();
        ctx.save();
        ctx.beginPath();
        ctx.arc(350, 291, 26, 0, Math.PI * 2);
        ctx.rect(250, 266, 40, 50);
        ctx.clip();
        ctx.globalCompositeOperation = "source-in";
        ctx.drawImage(picture, 300, 264, 54, 54);
        ctx.restore();
        // Everything outside the top part and an ellipse in the band goes; then what went is filled
        // from behind.
        ctx.globalCompositeOperation = "destination-in";
        ctx.beginPath();
        ctx.rect(0, 0, W, 260);
        ctx.moveTo(472, 291);
        ctx.ellipse(240, 291, 232, 27, 0, 0, Math.PI * 2);
        ctx.fillStyle = "#000";
        ctx.fill();
        ctx.globalCompositeOperation = "destination-over";
        ctx.fillStyle = "#34495e";
        ctx.fillRect(0, 0, W, H);
        ctx.globalCompositeOperation = "source-over";
    }

    var picture = new Image();
    picture.onload = function () {
        cells(picture);
        mainCanvas(picture);
        done("composite");
    };
    picture.src = "canvas2d-picture.png";
})();
