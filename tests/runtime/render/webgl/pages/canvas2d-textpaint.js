// Text filled and stroked with gradients: linear across and down, radial, under a transform and
// at half alpha, each next to a bar of the same gradient (text once came out black).
(function () {
    "use strict";
    var ctx = makeContext();
    function linear(x0, y0, x1, y1, stops) {
        var gradient = ctx.createLinearGradient(x0, y0, x1, y1);
        stops.forEach(function (stop, index) {
            gradient.addColorStop(index / (stops.length - 1), stop);
        });
        return gradient;
    }

    ctx.font = "bold 48px sans-serif";
    ctx.fillStyle = linear(10, 0, 330, 0, ["#e74c3c", "#f1c40f", "#2980b9"]);
    ctx.fillText("Gradient", 10, 50);
    ctx.fillRect(340, 12, 130, 40);

    ctx.fillStyle = linear(0, 64, 0, 112, ["#8e44ad", "#1abc9c"]);
    ctx.fillText("Downward", 10, 108);

    var radial = ctx.createRadialGradient(120, 150, 5, 120, 150, 110);
    radial.addColorStop(0, "#f39c12");
    radial.addColorStop(1, "#2c3e50");
    ctx.fillStyle = radial;
    ctx.fillText("Radial", 10, 168);
    ctx.fillRect(340, 120, 130, 50);

    // The gradient follows the transform as a path's does.
    ctx.save();
    ctx.translate(250, 230);
    ctx.rotate(-0.15);
    ctx.scale(1.2, 1);
    ctx.fillStyle = linear(-40, 0, 40, 0, ["#c0392b", "#27ae60"]);
    ctx.fillText("Turned", -80, 10);
    ctx.restore();

    ctx.globalAlpha = 0.5;
    ctx.fillStyle = linear(10, 0, 200, 0, ["#000000", "#2980b9"]);
    ctx.fillText("Half", 10, 230);
    ctx.globalAlpha = 1;

    ctx.lineWidth = 3;
    ctx.strokeStyle = linear(10, 0, 300, 0, ["#d35400", "#2c3e50"]);
    ctx.strokeText("Outlined", 10, 300);
    ctx.strokeRect(340, 260, 130, 40);

    done("textpaint");
})();
