// Gradients, global alpha, every composite operation, clips (nested too), transforms with save and
// restore.
(function () {
    "use strict";
    var ctx = makeContext();

    // Linear gradients across, down and on the diagonal, and radial ones.
    var across = ctx.createLinearGradient(10, 0, 110, 0);
    across.addColorStop(0, "#e74c3c");
    across.addColorStop(0.5, "#f1c40f");
    across.addColorStop(1, "#2ecc71");
    ctx.fillStyle = across;
    ctx.fillRect(10, 10, 100, 40);
    var down = ctx.createLinearGradient(0, 60, 0, 110);
    down.addColorStop(0, "rgba(52, 152, 219, 1)");
    down.addColorStop(1, "rgba(52, 152, 219, 0)");
    ctx.fillStyle = down;
    ctx.fillRect(10, 60, 100, 50);
    var diagonal = ctx.createLinearGradient(120, 10, 220, 110);
    diagonal.addColorStop(0, "#8e44ad");
    diagonal.addColorStop(1, "#ecf0f1");
    ctx.fillStyle = diagonal;
    ctx.fillRect(120, 10, 100, 100);
    var radial = ctx.createRadialGradient(280, 60, 0, 280, 60, 50);
    radial.addColorStop(0, "#fff");
    radial.addColorStop(1, "#c0392b");
    ctx.fillStyle = radial;
    ctx.beginPath();
    ctx.arc(280, 60, 50, 0, Math.PI * 2);
    ctx.fill();
    var ring = ctx.createRadialGradient(390, 60, 20, 390, 60, 50);
    ring.addColorStop(0, "#2c3e50");
    ring.addColorStop(1, "#1abc9c");
    ctx.fillStyle = ring;
    ctx.fillRect(340, 10, 100, 100);

    // Global alpha over a stripe.
    ctx.fillStyle = "#34495e";
    ctx.fillRect(450, 10, 20, 100);
    ctx.globalAlpha = 0.5;
    ctx.fillStyle = "#e67e22";
    ctx.fillRect(440, 40, 40, 40);
    ctx.globalAlpha = 1;

    // Each composite operation in a cell of its own: a blue disc, then a red source over the
    // whole cell that fades in from the left.
    ["source-over", "source-in", "source-out", "source-atop", "destination-over", "destination-in",
     "destination-out", "destination-atop", "lighter", "copy", "xor"].forEach(function (name, index) {
        var cell = document.createElement("canvas");
        cell.width = 40;
        cell.height = 40;
        var c = cell.getContext("2d");
        c.fillStyle = "#2980b9";
        c.beginPath();
        c.arc(20, 20, 14, 0, Math.PI * 2);
        c.fill();
        c.globalCompositeOperation = name;
        var fade = c.createLinearGradient(0, 0, 40, 0);
        fade.addColorStop(0, "rgba(231, 76, 60, 0)");
        fade.addColorStop(1, "rgba(231, 76, 60, 1)");
        c.fillStyle = fade;
        c.fillRect(0, 0, 40, 40);
        ctx.drawImage(cell, 10 + index * 42, 120);
    });

    // A circular clip, nested saves inside it, and drawing after it ends.
    ctx.save();
    ctx.beginPath();
    ctx.arc(70, 230, 50, 0, Math.PI * 2);
    ctx.clip();
    for (var i = 0; i < 10; ++i) {
        ctx.save();
        ctx.fillStyle = i % 2 ? "#16a085" : "#f39c12";
        ctx.fillRect(20 + i * 10, 170, 10, 120);
        ctx.restore();
    }
    ctx.restore();
    ctx.fillStyle = "#2c3e50";
    ctx.fillRect(10, 300, 120, 10);

    // Nested clips: a rectangle, then a disc across its right edge; the stripes show only where
    // both meet, and the band drawn after the disc ends only inside the rectangle.
    ctx.save();
    ctx.beginPath();
    ctx.rect(150, 274, 160, 42);
    ctx.clip();
    ctx.save();
    ctx.beginPath();
    ctx.arc(300, 295, 40, 0, Math.PI * 2);
    ctx.clip();
    for (var j = 0; j < 14; ++j) {
        ctx.fillStyle = j % 2 ? "#27ae60" : "#d35400";
        ctx.fillRect(240 + j * 8, 250, 8, 90);
    }
    ctx.restore();
    ctx.fillStyle = "rgba(41, 128, 185, 0.6)";
    ctx.fillRect(140, 300, 200, 8);
    ctx.restore();

    // Transforms: rotated, scaled and skewed squares, each in a save of its own.
    [[200, 230, 0.3, 1, 0], [270, 230, -0.6, 1.4, 0], [350, 230, 0, 1, 0.5]].forEach(function (row) {
        ctx.save();
        ctx.translate(row[0], row[1]);
        ctx.rotate(row[2]);
        ctx.scale(row[3], row[3]);
        ctx.transform(1, 0, row[4], 1, 0, 0);
        ctx.fillStyle = "#9b59b6";
        ctx.fillRect(-20, -20, 40, 40);
        ctx.strokeStyle = "#000";
        ctx.lineWidth = 2;
        ctx.strokeRect(-20, -20, 40, 40);
        ctx.restore();
    });
    ctx.setTransform(1, 0, 0, 1, 420, 230);
    ctx.fillStyle = "#c0392b";
    ctx.fillRect(-15, -15, 30, 30);
    ctx.setTransform(1, 0, 0, 1, 0, 0);

    done("paint");
})();
