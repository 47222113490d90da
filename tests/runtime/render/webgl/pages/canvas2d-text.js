// Text in Latin and Chinese: alignments around a guide, every baseline along a guide, bold and
// italic, stroked text and widths from measureText.
(function () {
    "use strict";
    var ctx = makeContext();
    var guide = function (x0, y0, x1, y1) {
        ctx.strokeStyle = "#e74c3c";
        ctx.lineWidth = 1;
        ctx.beginPath();
        ctx.moveTo(x0, y0);
        ctx.lineTo(x1, y1);
        ctx.stroke();
    };

    ctx.fillStyle = "#2c3e50";
    ctx.font = "20px sans-serif";
    guide(120.5, 5, 120.5, 95);
    ["left", "center", "right"].forEach(function (align, index) {
        ctx.textAlign = align;
        ctx.fillText("Align " + align, 120, 25 + index * 30);
    });
    ctx.textAlign = "left";

    ctx.font = "18px sans-serif";
    guide(240, 40.5, 475, 40.5);
    ["top", "hanging", "middle", "alphabetic", "ideographic", "bottom"].forEach(function (baseline, index) {
        ctx.textBaseline = baseline;
        ctx.fillText("Hg", 245 + index * 38, 40);
    });
    ctx.textBaseline = "alphabetic";

    ctx.font = "bold 24px sans-serif";
    ctx.fillStyle = "#8e44ad";
    ctx.fillText("Bold text", 10, 130);
    ctx.font = "italic 24px sans-serif";
    ctx.fillStyle = "#16a085";
    ctx.fillText("Italic text", 180, 130);

    ctx.font = "28px sans-serif";
    ctx.fillStyle = "#c0392b";
    ctx.fillText("中文文字 汉字", 10, 180);
    ctx.font = "bold 22px sans-serif";
    ctx.fillStyle = "#2980b9";
    ctx.textAlign = "right";
    ctx.fillText("混合 Mixed 文本", 470, 180);
    ctx.textAlign = "left";

    ctx.font = "36px sans-serif";
    ctx.strokeStyle = "#d35400";
    ctx.lineWidth = 1.5;
    ctx.strokeText("Stroked", 10, 235);

    // Bars as wide as measureText says, under their text.
    ctx.font = "16px sans-serif";
    ["Measured", "更长的一段文字", "W"].forEach(function (text, index) {
        var y = 265 + index * 18;
        var width = ctx.measureText(text).width;
        ctx.fillStyle = "rgba(52, 152, 219, 0.5)";
        ctx.fillRect(250, y - 13, width, 16);
        ctx.fillStyle = "#000";
        ctx.fillText(text, 250, y);
    });

    ctx.globalAlpha = 0.5;
    ctx.font = "30px sans-serif";
    ctx.fillStyle = "#000";
    ctx.fillText("Half alpha", 10, 300);
    ctx.globalAlpha = 1;

    done("text");
})();
