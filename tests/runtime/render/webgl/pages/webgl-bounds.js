// A 160 x 120 canvas shown at twice its size, away from the window's edges, drawn through viewports
// larger than it and past its edges: the window around it must stay the page's black, as the
// drawing buffer is a surface of its own. The game's scissor state reads back as set. readPixels
// gives the drawing buffer's own pixels at its own coordinates, zeros outside it. Logs "bounds:"
// lines, then "bounds: drawn" a few frames on, and goes on drawing.
(function () {
    "use strict";
    var W = 160, H = 120;
    var canvas = document.getElementById("game");
    canvas.width = W;
    canvas.height = H;
    canvas.style.position = "absolute";
    canvas.style.left = "40px";
    canvas.style.top = "20px";
    canvas.style.width = 2 * W + "px";
    canvas.style.height = 2 * H + "px";
    var gl = canvas.getContext("webgl", { antialias: false });
    if (!gl) {
        console.log("bounds: no webgl");
        return;
    }
    var fill = solidQuad(gl);
    var names = { "0,0,255,255": "blue", "255,0,0,255": "red", "0,255,0,255": "green",
                  "255,255,0,255": "yellow", "0,0,0,0": "zero" };
    function name(px, i) {
        var key = Array.prototype.slice.call(px, i * 4, i * 4 + 4).join(",");
        return names[key] || key;
    }
    function read(x, y, w, h) {
        var px = new Uint8Array(w * h * 4);
        gl.readPixels(x, y, w, h, gl.RGBA, gl.UNSIGNED_BYTE, px);
        var out = [];
        for (var i = 0; i < w * h; ++i) {
            out.push(name(px, i));
        }
        return out;
    }
    function report() {
        var points = [[0, 0], [79, 59], [80, 59], [79, 60], [80, 60], [159, 119], [159, 0], [0, 119]];
        console.log("bounds: points " + points.map(function (p) {
            return p.join(",") + "=" + read(p[0], p[1], 1, 1)[0];
        }).join(" "));
        var counts = {};
        read(0, 0, W, H).forEach(function (n) {
            counts[n] = (counts[n] || 0) + 1;
        });
        console.log("bounds: whole " + Object.keys(counts).sort().map(function (k) {
            return k + "=" + counts[k];
        }).join(" "));
        console.log("bounds: lower left corner " + read(-2, -2, 4, 4).join(" "));
        console.log("bounds: upper right corner " + read(W - 2, H - 2, 4, 4).join(" "));
        console.log("bounds: scissor test=" + gl.isEnabled(gl.SCISSOR_TEST) + "," +
                    gl.getParameter(gl.SCISSOR_TEST) + " box=" +
                    Array.prototype.join.call(gl.getParameter(gl.SCISSOR_BOX), ",") + " viewport=" +
                    Array.prototype.join.call(gl.getParameter(gl.VIEWPORT), ","));
    }
    var frames = 0;
    function frame() {
        gl.disable(gl.SCISSOR_TEST);
        gl.viewport(0, 0, W, H);
        gl.clearColor(0, 0, 1, 1);
        gl.clear(gl.COLOR_BUFFER_BIT);
        // Past every edge, then past the right and top ones only.
        gl.viewport(-50, -50, 2 * W, 2 * H);
        fill(1, 0, 0, 1);
        gl.viewport(W / 2, H / 2, W, H);
        fill(0, 1, 0, 1);
        // The game's own scissor box reaches past the lower left corner: the draw is held to where
        // the box and the canvas meet.
        gl.enable(gl.SCISSOR_TEST);
        gl.scissor(-10, -10, W / 2 + 10, H / 2 + 10);
        gl.viewport(-W, -H, 2 * W, 2 * H);
        fill(1, 1, 0, 1);
        if (++frames === 3) {
            report();
            console.log("bounds: drawn error=" + gl.getError());
        }
        requestAnimationFrame(frame);
    }
    requestAnimationFrame(frame);
})();
