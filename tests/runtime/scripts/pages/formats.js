// The picture formats and odd files games ship, loaded as images: which load and which fail, the
// events and sizes, and the pixels a canvas draws of each (its first frame for an animated GIF).
// Logs "formats: ..." lines and "formats: done".
// Not compared, by design: WebP and AVIF. The runtime decodes PNG, JPEG, GIF, BMP and the other
// formats of its decoders; games that ship WebP pictures for browsers keep PNG or JPEG ones for
// the runtime, and a WebP file gets the error event. And a picture cut short:
// a browser fires load and shows the rows it got, the runtime fires error (a load decodes the whole
// picture once to check it), so a game's loader retries or reports it instead of showing a part.
(function () {
    "use strict";
    var page = comparisonPage("formats"), say = page.say, steps = page.steps;

    function pixels(image) {
        var canvas = document.createElement("canvas");
        canvas.width = 3;
        canvas.height = 2;
        var context = canvas.getContext("2d");
        context.drawImage(image, 0, 0);
        var data = context.getImageData(0, 0, 3, 2).data, groups = [];
        for (var i = 0; i < data.length; i += 4) {
            groups.push(Array.prototype.slice.call(data, i, i + 4).join(","));
        }
        return groups.join(" ");
    }

    ["format-still.gif", "format-animated.gif", "format-interlaced.png", "format-grey2.png", "format-rgb.bmp",
     "format-badcrc.png"].forEach(function (file) {
        steps.push(function (done) {
            var image = new Image(), seen = [];
            image.onload = function () {
                seen.push("load");
                say(file + " " + seen.join(",") + " " + image.complete + " " + image.naturalWidth + "x" +
                    image.naturalHeight + " " + pixels(image));
                done();
            };
            image.onerror = function () {
                seen.push("error");
                say(file + " " + seen.join(",") + " " + image.complete + " " + image.naturalWidth + "x" +
                    image.naturalHeight);
                done();
            };
            image.src = file;
        });
    });
    page.run();
})();
