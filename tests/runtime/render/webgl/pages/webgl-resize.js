// A canvas resized while the page has its own texture and framebuffer bound: both stay bound, the
// framebuffer keeps its texture, and the drawing buffer starts cleared at the new size; the size it
// has, set again, keeps the picture. The page's own canvas and a canvas off the page alike. Logs
// "resize: ..." lines and "resize: done".
(function () {
    "use strict";

    function check(canvas, name) {
        var gl = canvas.getContext("webgl", { antialias: false, depth: false, preserveDrawingBuffer: true });
        if (!gl) {
            console.log("resize: " + name + " no webgl");
            return;
        }
        function read() {
            var pixel = new Uint8Array(4);
            gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
            return Array.prototype.join.call(pixel, ",");
        }
        gl.clearColor(1, 0, 0, 1);
        gl.clear(gl.COLOR_BUFFER_BIT);
        var texture = gl.createTexture();
        gl.bindTexture(gl.TEXTURE_2D, texture);
        gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 4, 4, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
        var framebuffer = gl.createFramebuffer();
        gl.bindFramebuffer(gl.FRAMEBUFFER, framebuffer);
        gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, texture, 0);

        canvas.width = 24;
        console.log("resize: " + name + " bindings kept " + (gl.getParameter(gl.TEXTURE_BINDING_2D) === texture) + "," +
                    (gl.getParameter(gl.FRAMEBUFFER_BINDING) === framebuffer) + " size " +
                    gl.drawingBufferWidth + "x" + gl.drawingBufferHeight);
        gl.clearColor(0, 1, 0, 1);
        gl.clear(gl.COLOR_BUFFER_BIT);
        console.log("resize: " + name + " framebuffer " + read());
        gl.bindFramebuffer(gl.FRAMEBUFFER, null);
        console.log("resize: " + name + " drawing buffer " + read() + " error=" + gl.getError());
        // The size it has, set again, keeps the picture (unlike a 2D canvas's).
        gl.clearColor(0, 0, 1, 1);
        gl.clear(gl.COLOR_BUFFER_BIT);
        canvas.height = canvas.height;
        console.log("resize: " + name + " same size " + gl.drawingBufferWidth + "x" + gl.drawingBufferHeight +
                    " drawing buffer " + read() + " error=" + gl.getError());
    }

    var page = document.createElement("canvas");
    page.width = 16;
    page.height = 16;
    document.body.appendChild(page);
    check(page, "page canvas");
    var off = document.createElement("canvas");
    off.width = 16;
    off.height = 16;
    check(off, "canvas off the page");
    console.log("resize: done");
})();
