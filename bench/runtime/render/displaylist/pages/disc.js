// The stage pages' sprite picture: a shaded disc on transparent ground, 32 x 32, as a canvas and
// as the texture object an engine hands the native display list.
function discCanvas() {
    "use strict";
    var canvas = document.createElement("canvas");
    canvas.width = 32;
    canvas.height = 32;
    var ctx = canvas.getContext("2d");
    var image = ctx.createImageData(32, 32);
    for (var y = 0; y < 32; ++y) {
        for (var x = 0; x < 32; ++x) {
            var dx = x - 15.5, dy = y - 15.5, inside = dx * dx + dy * dy < 15.5 * 15.5;
            image.data.set(inside ? [255 - x * 4, 128 + y * 3, 200, 255] : [0, 0, 0, 0], (y * 32 + x) * 4);
        }
    }
    ctx.putImageData(image, 0, 0);
    return canvas;
}

// Calls done(texture) once the disc is loaded as an image with native bitmap data.
function nativeDiscTexture(done) {
    "use strict";
    var image = new Image();
    image.onload = function () {
        // A bitmap data as an engine makes it: the native object and the picture it shows.
        var data = { $nativeBitmapData: new tavix_native.NativeBitmapData(), source: image };
        tavix_native.NativeDisplayObject.setSourceToNativeBitmapData(data, image);
        done({ $bitmapData: data, $bitmapX: 0, $bitmapY: 0, $bitmapWidth: 32, $bitmapHeight: 32,
               $offsetX: 0, $offsetY: 0, $textureWidth: 32, $textureHeight: 32, $sourceWidth: 32,
               $sourceHeight: 32, $rotated: false });
    };
    image.src = discCanvas().toDataURL();
}
