// Depth and stencil between frames: after a frame is shown they start cleared (depth 1, stencil 0)
// with the colour, whatever depth mask, stencil mask and clear values the page left set (and those
// stay as set), or are kept when the context was made with preserveDrawingBuffer (the page sets
// window.preserveBuffer for that). Logs "depth: ..." lines and "depth: done".
(function () {
    "use strict";

    var canvas = document.createElement("canvas");
    canvas.width = 64;
    canvas.height = 32;
    document.body.appendChild(canvas);
    var gl = canvas.getContext("webgl", { antialias: false, depth: true, stencil: true,
                                          preserveDrawingBuffer: window.preserveBuffer === true });
    if (!gl) {
        console.log("depth: no webgl");
        return;
    }
    var attributes = gl.getContextAttributes();
    console.log("depth: attributes depth " + attributes.depth + " stencil " + attributes.stencil +
                " preserveDrawingBuffer " + attributes.preserveDrawingBuffer);

    var fill = solidQuad(gl);

    function read(what) {
        var pixel = new Uint8Array(4);
        gl.readPixels(10, 10, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
        console.log("depth: " + what + " " + Array.prototype.join.call(pixel, ","));
    }

    var frame = 0;
    function step() {
        ++frame;
        if (frame === 1) {
            // Depth 0 and stencil 7 everywhere: a quad at depth 0.5 fails the depth test and a
            // stencil test for 0.
            gl.clearColor(0, 0, 1, 1);
            gl.clearDepth(0);
            gl.clearStencil(7);
            gl.clear(gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT | gl.STENCIL_BUFFER_BIT);
            // State the clear between frames must neither obey nor change.
            gl.depthMask(false);
            gl.stencilMask(0x0f);
            gl.clearDepth(0.5);
            gl.clearStencil(3);
        }
        if (frame < 4) {
            requestAnimationFrame(step);
            return;
        }
        gl.enable(gl.DEPTH_TEST);
        gl.depthFunc(gl.LESS);
        fill(1, 0, 0, 1);
        read("after a depth-tested quad");
        gl.disable(gl.DEPTH_TEST);
        gl.enable(gl.STENCIL_TEST);
        gl.stencilFunc(gl.EQUAL, 0, 0xff);
        fill(0, 1, 0, 1);
        read("after a stencil-tested quad");
        gl.disable(gl.STENCIL_TEST);
        console.log("depth: depth mask " + gl.getParameter(gl.DEPTH_WRITEMASK) + " clear " +
                    gl.getParameter(gl.DEPTH_CLEAR_VALUE) + " stencil mask " +
                    gl.getParameter(gl.STENCIL_WRITEMASK) + "," + gl.getParameter(gl.STENCIL_BACK_WRITEMASK) +
                    " clear " + gl.getParameter(gl.STENCIL_CLEAR_VALUE) + " error=" + gl.getError());
        console.log("depth: done");
    }
    requestAnimationFrame(step);
})();
