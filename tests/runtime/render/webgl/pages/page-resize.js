// The page's canvas resized as a game's scale manager does it, one size a frame: 800 x 600 shown
// at 400 x 300, then 400 x 300, 200 x 150 and 400 x 300. Each frame draws four quadrants over the
// whole drawing buffer; the last picture must fill the canvas. Logs "resize-seq: drawn" once the
// last size has drawn a few frames, and goes on drawing as games do.
(function () {
    "use strict";
    var canvas = document.getElementById("game");
    var gl = canvas.getContext("webgl", { antialias: false });
    if (!gl) {
        console.log("resize-seq: no webgl");
        return;
    }
    var sizes = [[800, 600, 400, 300], [400, 300, 400, 300], [200, 150, 200, 150], [400, 300, 400, 300]];
    var step = 0, frames = 0;
    function quadrants() {
        var w = canvas.width, h = canvas.height;
        gl.viewport(0, 0, w, h);
        gl.enable(gl.SCISSOR_TEST);
        [[0, 0, 1, 0, 0], [1, 0, 0, 1, 0], [0, 1, 0, 0, 1], [1, 1, 1, 1, 0]].forEach(function (q) {
            gl.scissor(q[0] * w / 2, q[1] * h / 2, w / 2, h / 2);
            gl.clearColor(q[2], q[3], q[4], 1);
            gl.clear(gl.COLOR_BUFFER_BIT);
        });
        gl.disable(gl.SCISSOR_TEST);
    }
    function frame() {
        if (step < sizes.length) {
            var size = sizes[step++];
            canvas.width = size[0];
            canvas.height = size[1];
            canvas.style.width = size[2] + "px";
            canvas.style.height = size[3] + "px";
        } else {
            ++frames;
        }
        quadrants();
        if (frames === 3) {
            console.log("resize-seq: drawn " + canvas.width + "x" + canvas.height + " error=" + gl.getError());
        }
        requestAnimationFrame(frame);
    }
    requestAnimationFrame(frame);
})();
