// Many small shapes and labels as a game draws its particles, tiles and scores: runs of discs,
// rectangles on fractional pixels, stars, short polylines with each join and cap, in styles that
// change every few shapes (some translucent), labels at fractional places, and between the runs
// draws of another kind (a gradient, a clip, scaled and turned text) that must stay in order with
// them.
(function () {
    "use strict";
    var ctx = makeContext();
    var seed = 77;
    function random() {
        seed = (seed * 1103515245 + 12345) % 2147483648;
        return seed / 2147483648;
    }
    var styles = ["#c0392b", "rgba(41, 128, 185, 0.6)", "#16a085", "rgba(142, 68, 173, 0.5)", "#f39c12",
                  "#2c3e50"];
    var joins = ["miter", "round", "bevel"], caps = ["butt", "round", "square"];

    function shape(kind, x, y, r) {
        switch (kind) {
        case 0:
            ctx.beginPath();
            ctx.arc(x, y, r, 0, Math.PI * 2);
            ctx.fill();
            break;
        case 1:
            ctx.fillRect(x - r, y - r * 0.6, r * 2, r * 1.2);
            break;
        case 2:
            ctx.beginPath();
            for (var i = 0; i < 5; ++i) {
                var a = i * 4 * Math.PI / 5;
                ctx[i === 0 ? "moveTo" : "lineTo"](x + r * Math.cos(a), y + r * Math.sin(a));
            }
            ctx.closePath();
            ctx.fill();
            break;
        default:
            ctx.beginPath();
            ctx.moveTo(x - r, y + r * 0.5);
            ctx.lineTo(x - r * 0.2, y - r);
            ctx.lineTo(x + r, y + r * 0.6);
            ctx.stroke();
        }
    }

    function run(count, left, top, width, height) {
        for (var s = 0; s < count; ++s) {
            if (s % 5 === 0) {
                var style = styles[(s / 5) % styles.length];
                ctx.fillStyle = style;
                ctx.strokeStyle = style;
                ctx.lineWidth = 1 + (s / 5) % 4;
                ctx.lineJoin = joins[(s / 5) % 3];
                ctx.lineCap = caps[(s / 15 | 0) % 3];
            }
            shape(s % 4, left + random() * width, top + random() * height, 3 + random() * 9);
        }
    }

    run(120, 0, 0, 240, 160);
    // A gradient band over the first run, then more small shapes over the band.
    var band = ctx.createLinearGradient(0, 0, 240, 0);
    band.addColorStop(0, "rgba(255, 255, 255, 0.8)");
    band.addColorStop(1, "rgba(0, 0, 0, 0.4)");
    ctx.fillStyle = band;
    ctx.fillRect(10, 60, 220, 40);
    run(60, 0, 50, 240, 60);

    // Inside a clip, then outside it again.
    ctx.save();
    ctx.beginPath();
    ctx.rect(250, 10, 100, 140);
    ctx.clip();
    run(80, 240, 0, 130, 160);
    ctx.restore();
    run(40, 360, 0, 120, 160);

    // Labels at fractional places in two fonts and colours, then scaled, turned and mirrored ones.
    var names = ["Gold", "Wood", "Stone", "Iron", "Score"];
    for (var t = 0; t < 40; ++t) {
        ctx.font = t % 2 ? "bold 14px sans-serif" : "12px sans-serif";
        ctx.fillStyle = t % 3 ? "#2c3e50" : "rgba(192, 57, 43, 0.7)";
        ctx.fillText(names[t % names.length] + ": " + (t * 37), 5 + random() * 200, 175 + random() * 130);
    }
    ctx.fillStyle = "#8e44ad";
    ctx.font = "16px sans-serif";
    ctx.save();
    ctx.translate(330, 230);
    ctx.rotate(0.4);
    ctx.fillText("Turned 123", 0, 0);
    ctx.restore();
    ctx.save();
    ctx.translate(250, 290);
    ctx.scale(1.5, 1.5);
    ctx.fillText("Scaled", 0, 0);
    ctx.restore();
    ctx.save();
    ctx.translate(470, 300);
    ctx.scale(-1, 1);
    ctx.fillText("Mirror", 0, 0);
    ctx.restore();
    // Small shapes over the labels, and one disc across the canvas's edge.
    run(30, 220, 170, 250, 140);
    ctx.fillStyle = "#27ae60";
    ctx.beginPath();
    ctx.arc(W - 4, 200, 10, 0, Math.PI * 2);
    ctx.fill();

    done("crowd");
})();
