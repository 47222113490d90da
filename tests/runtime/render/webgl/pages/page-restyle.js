// The resize sequence of page-resize, as an engine does it: at each size the viewport and scissor
// boxes are set once, then the canvas is restyled, and later frames only draw. A blue clear, a
// green quad through the left half's viewport and a yellow scissored clear in the middle must fill
// the last canvas as in a browser, where the boxes are drawing-buffer pixels whatever the style.
// Logs "restyle: drawn" a few frames after the last size, and goes on drawing.
(function () {
    "use strict";
    var canvas = document.getElementById("game");
    var gl = canvas.getContext("webgl", { antialias: false });
    if (!gl) {
        console.log("restyle: no webgl");
        return;
    }
    var fill = solidQuad(gl);
    var sizes = [[800, 600, 400, 300], [400, 300, 400, 300], [200, 150, 200, 150], [400, 300, 400, 300]];
    var step = 0, frames = 0;
    function frame() {
        if (step < sizes.length) {
            var size = sizes[step++];
            canvas.width = size[0];
            canvas.height = size[1];
            gl.viewport(0, 0, size[0] / 2, size[1]);
            gl.scissor(size[0] / 4, size[1] / 4, size[0] / 2, size[1] / 2);
            canvas.style.width = size[2] + "px";
            canvas.style.height = size[3] + "px";
        } else {
            ++frames;
        }
        gl.disable(gl.SCISSOR_TEST);
        gl.clearColor(0, 0, 1, 1);
        gl.clear(gl.COLOR_BUFFER_BIT);
        fill(0, 1, 0, 1);
        gl.enable(gl.SCISSOR_TEST);
        gl.clearColor(1, 1, 0, 1);
        gl.clear(gl.COLOR_BUFFER_BIT);
        if (frames === 3) {
            console.log("restyle: drawn " + canvas.width + "x" + canvas.height + " error=" + gl.getError());
        }
        requestAnimationFrame(frame);
    }
    requestAnimationFrame(frame);
})();
