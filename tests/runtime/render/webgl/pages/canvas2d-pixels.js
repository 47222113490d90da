// Images drawn whole, scaled and cropped, a canvas drawn into another, pixels read, changed and
// written back, and a data URL of a canvas drawn as an image.
(function () {
    "use strict";
    var ctx = makeContext();

    // Pixels: a drawn block read back, its colours inverted and written beside it.
    ctx.fillStyle = "#2980b9";
    ctx.fillRect(10, 10, 60, 60);
    ctx.fillStyle = "#f1c40f";
    ctx.fillRect(30, 30, 20, 20);
    var data = ctx.getImageData(10, 10, 60, 60);
    for (var i = 0; i < data.data.length; i += 4) {
        data.data[i] = 255 - data.data[i];
        data.data[i + 1] = 255 - data.data[i + 1];
        data.data[i + 2] = 255 - data.data[i + 2];
    }
    ctx.putImageData(data, 80, 10);
    // Only a dirty part of it, and a made-up image with translucent pixels.
    ctx.putImageData(data, 150, 10, 20, 20, 30, 30);
    var made = ctx.createImageData(40, 40);
    for (var p = 0; p < 40 * 40; ++p) {
        made.data[p * 4] = (p % 40) * 6;
        made.data[p * 4 + 1] = Math.floor(p / 40) * 6;
        made.data[p * 4 + 2] = 128;
        made.data[p * 4 + 3] = p % 40 < 20 ? 255 : 128;
    }
    ctx.putImageData(made, 220, 20);

    // Another canvas drawn in whole and scaled.
    var other = document.createElement("canvas");
    other.width = 40;
    other.height = 40;
    var o = other.getContext("2d");
    o.fillStyle = "#27ae60";
    o.fillRect(0, 0, 40, 20);
    o.fillStyle = "#c0392b";
    o.fillRect(0, 20, 40, 20);
    ctx.drawImage(other, 280, 20);
    ctx.drawImage(other, 340, 10, 80, 80);

    var pending = 2;
    function finished() {
        if (--pending === 0) {
            done("pixels");
        }
    }

    // An image file: whole, scaled by two, and a cropped part scaled.
    var picture = new Image();
    picture.onload = function () {
        ctx.drawImage(picture, 10, 120);
        ctx.drawImage(picture, 60, 120, 64, 64);
        ctx.drawImage(picture, 8, 8, 16, 16, 140, 120, 64, 64);
        ctx.save();
        ctx.globalAlpha = 0.5;
        ctx.translate(250, 150);
        ctx.rotate(0.4);
        ctx.drawImage(picture, -16, -16);
        ctx.restore();
        finished();
    };
    picture.src = "canvas2d-picture.png";

    // A canvas's data URL loaded as an image.
    var copy = new Image();
    copy.onload = function () {
        ctx.drawImage(copy, 300, 200);
        finished();
    };
    copy.src = other.toDataURL();
})();
