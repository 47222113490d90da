// Canvases that never set a viewport: one joins the page without a size of its own (no CSS size,
// no width or height), one stays off the page. The viewport and scissor box start as the drawing
// buffer and stay as they are when the canvas is resized; a quad over the whole clip space covers
// the drawing buffer. Logs "viewport: ..." lines and "viewport: done".
(function () {
    "use strict";

    function join(value) {
        return Array.prototype.join.call(value, ",");
    }

    function check(canvas, name) {
        var gl = canvas.getContext("webgl", { antialias: false, depth: false, preserveDrawingBuffer: true });
        if (!gl) {
            console.log("viewport: " + name + " no webgl");
            return;
        }
        function log(stage) {
            console.log("viewport: " + name + " " + stage + " buffer " + gl.drawingBufferWidth + "x" +
                        gl.drawingBufferHeight + " viewport " + join(gl.getParameter(gl.VIEWPORT)) +
                        " scissor " + join(gl.getParameter(gl.SCISSOR_BOX)));
        }
        var fill = solidQuad(gl);
        // Red pixels of the drawing buffer after the quad is drawn over a cleared buffer.
        function draw(stage) {
            var w = gl.drawingBufferWidth, h = gl.drawingBufferHeight;
            gl.clearColor(0, 0, 0, 1);
            gl.clear(gl.COLOR_BUFFER_BIT);
            fill(1, 0, 0, 1);
            var pixels = new Uint8Array(w * h * 4), red = 0;
            gl.readPixels(0, 0, w, h, gl.RGBA, gl.UNSIGNED_BYTE, pixels);
            for (var k = 0; k < pixels.length; k += 4) {
                red += pixels[k] > 128 ? 1 : 0;
            }
            console.log("viewport: " + name + " " + stage + " red " + red + " of " + w * h + " error=" + gl.getError());
        }

        log("start");
        draw("start");
        canvas.width = 64;
        canvas.height = 32;
        log("resized");
        draw("resized");
        gl.viewport(2, 3, 10, 11);
        gl.scissor(4, 5, 6, 7);
        canvas.width = 40;
        log("set and resized");
    }

    var page = document.createElement("canvas");
    document.body.appendChild(page);
    check(page, "page canvas");
    check(document.createElement("canvas"), "canvas off the page");
    console.log("viewport: done");
})();
