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

    function shader(type, source) {
        var s = gl.createShader(type);
        gl.shaderSource(s, source);
        gl.compileShader(s);
        return s;
    }
    var program = gl.createProgram();
    gl.attachShader(program, shader(gl.VERTEX_SHADER,
        "attribute vec2 a_pos; void main() { gl_Position = vec4(a_pos, 0.0, 1.0); }"));
    gl.attachShader(program, shader(gl.FRAGMENT_SHADER,
        "precision mediump float; uniform vec4 u_colour; void main() { gl_FragColor = u_colour; }"));
    gl.bindAttribLocation(program, 0, "a_pos");
    gl.linkProgram(program);
    gl.useProgram(program);
    var colour = gl.getUniformLocation(program, "u_colour");
    gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
    gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]), gl.STATIC_DRAW);
    gl.enableVertexAttribArray(0);
    gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);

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
        gl.uniform4f(colour, 1, 0, 0, 1);
        gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
        read("after a depth-tested quad");
        gl.disable(gl.DEPTH_TEST);
        gl.enable(gl.STENCIL_TEST);
        gl.stencilFunc(gl.EQUAL, 0, 0xff);
        gl.uniform4f(colour, 0, 1, 0, 1);
        gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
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
