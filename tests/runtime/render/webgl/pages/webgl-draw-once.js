// A page that fills its canvas green once, in its first animation frame (or, with
// window.drawAtLoad, while the script loads, without any animation frame; with window.drawInTimer,
// in a timer, without any animation frame), then draws nothing more and logs "once: done" a few
// frames later: the screen still shows the green. With window.idleFrames animation frames that draw
// nothing run all along.
(function () {
    "use strict";

    var canvas = document.createElement("canvas");
    canvas.width = 64;
    canvas.height = 64;
    document.body.appendChild(canvas);
    var gl = canvas.getContext("webgl", { antialias: false });
    if (!gl) {
        console.log("once: no webgl");
        return;
    }
    function draw() {
        gl.clearColor(0, 1, 0, 1);
        gl.clear(gl.COLOR_BUFFER_BIT);
        console.log("once: drawn");
        setTimeout(function () { console.log("once: done"); }, 300);
    }
    if (window.idleFrames === true) {
        requestAnimationFrame(function idle() { requestAnimationFrame(idle); });
    }
    if (window.drawAtLoad === true) {
        draw();
    } else if (window.drawInTimer === true) {
        setTimeout(draw, 100);
    } else {
        requestAnimationFrame(draw);
    }
})();
