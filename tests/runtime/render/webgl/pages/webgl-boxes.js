// The viewport and scissor boxes a new WebGL context starts with (the whole drawing buffer) and
// what script reads back after setting them, on the page's canvas (shown at twice its size) and on
// canvases off the page. Logged as "boxes:" lines, with pixels read back off the page; the page's
// canvas shows every frame a clear with the scissor test on and a draw through the viewport, both
// boxes never set.
(function () {
    "use strict";

    var W = 480, H = 320;
    function box(gl, name) {
        return Array.prototype.join.call(gl.getParameter(gl[name]), ",");
    }
    function report(label, gl) {
        console.log("boxes: " + label + " viewport=" + box(gl, "VIEWPORT") + " scissor=" + box(gl, "SCISSOR_BOX"));
    }
    function pixels(gl, points) {
        return points.map(function (p) {
            var out = new Uint8Array(4);
            gl.readPixels(p[0], p[1], 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, out);
            return Array.prototype.join.call(out, ",");
        }).join(" ");
    }
    // A green clear with the scissor test on, then a blue square over the middle half of clip space.
    function drawer(gl) {
        var vs = gl.createShader(gl.VERTEX_SHADER);
        gl.shaderSource(vs, "attribute vec2 p; void main() { gl_Position = vec4(p, 0.0, 1.0); }");
        gl.compileShader(vs);
        var fs = gl.createShader(gl.FRAGMENT_SHADER);
        gl.shaderSource(fs, "precision mediump float; void main() { gl_FragColor = vec4(0.0, 0.0, 1.0, 1.0); }");
        gl.compileShader(fs);
        var program = gl.createProgram();
        gl.attachShader(program, vs);
        gl.attachShader(program, fs);
        gl.bindAttribLocation(program, 0, "p");
        gl.linkProgram(program);
        var buffer = gl.createBuffer();
        gl.bindBuffer(gl.ARRAY_BUFFER, buffer);
        gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-0.5, -0.5, 0.5, -0.5, -0.5, 0.5, 0.5, 0.5]), gl.STATIC_DRAW);
        return function () {
            gl.enable(gl.SCISSOR_TEST);
            gl.clearColor(0, 1, 0, 1);
            gl.clear(gl.COLOR_BUFFER_BIT);
            gl.useProgram(program);
            gl.bindBuffer(gl.ARRAY_BUFFER, buffer);
            gl.enableVertexAttribArray(0);
            gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
            gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
        };
    }

    var view = document.createElement("canvas");
    view.width = W / 2;
    view.height = H / 2;
    view.style.width = W + "px";
    view.style.height = H + "px";
    document.body.appendChild(view);
    var gl = view.getContext("webgl", { antialias: false, alpha: false });
    report("page canvas 240x160", gl);
    var drawPage = drawer(gl);
    (function frame() {
        drawPage();
        requestAnimationFrame(frame);
    })();

    var sized = document.createElement("canvas");
    sized.width = 100;
    sized.height = 50;
    var off = sized.getContext("webgl", { antialias: false });
    report("canvas 100x50", off);
    drawer(off)();
    console.log("boxes: canvas 100x50 drawn " +
                pixels(off, [[0, 0], [99, 49], [24, 12], [25, 13], [74, 37], [75, 38]]));
    off.scissor(10, 20, 30, 15);
    off.clearColor(1, 0, 0, 1);
    off.clear(off.COLOR_BUFFER_BIT);
    off.viewport(5, 6, 70, 80);
    report("canvas 100x50 after setting", off);
    console.log("boxes: canvas 100x50 scissored " + pixels(off, [[10, 20], [39, 34], [40, 35], [9, 19]]));

    report("default canvas", document.createElement("canvas").getContext("webgl"));
    console.log("boxes: drawn");
})();
