// The drawing buffer between frames: cleared to transparent black after a frame is shown, whatever
// scissor, colour mask and clear colour the page left set (and those stay as set), or kept when the
// context was made with preserveDrawingBuffer (the page sets window.preserveBuffer for that).
// Logs "frame: ..." lines and "frame: done".
(function () {
    "use strict";

    var canvas = document.createElement("canvas");
    canvas.width = 64;
    canvas.height = 32;
    document.body.appendChild(canvas);
    var gl = canvas.getContext("webgl", { antialias: false, depth: false,
                                          preserveDrawingBuffer: window.preserveBuffer === true });
    if (!gl) {
        console.log("frame: no webgl");
        return;
    }
    console.log("frame: preserveDrawingBuffer " + gl.getContextAttributes().preserveDrawingBuffer);

    function read(x, y) {
        var pixel = new Uint8Array(4);
        gl.readPixels(x, y, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
        console.log("frame: pixel " + x + "," + y + " " + Array.prototype.join.call(pixel, ","));
    }

    var frame = 0;
    function step() {
        ++frame;
        if (frame === 1) {
            gl.clearColor(1, 0, 0, 1);
            gl.clear(gl.COLOR_BUFFER_BIT);
            // State the clear between frames must neither obey nor change.
            gl.enable(gl.SCISSOR_TEST);
            gl.scissor(0, 0, 1, 1);
            gl.colorMask(false, true, true, false);
            gl.clearColor(0, 1, 0, 0.5);
        }
        if (frame < 4) {
            requestAnimationFrame(step);
            return;
        }
        read(10, 10);
        read(0, 0);
        console.log("frame: scissor test " + gl.isEnabled(gl.SCISSOR_TEST) + " box " +
                    Array.prototype.join.call(gl.getParameter(gl.SCISSOR_BOX), ","));
        console.log("frame: write mask " + gl.getParameter(gl.COLOR_WRITEMASK).join(","));
        console.log("frame: clear colour " + Array.prototype.join.call(gl.getParameter(gl.COLOR_CLEAR_VALUE), ","));
        console.log("frame: done");
    }
    requestAnimationFrame(step);
})();
