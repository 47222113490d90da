// A canvas given the size it starts with (300 x 150, set explicitly, as a stage of that size does),
// drawn the way a sprite batcher draws: a grid of quads written into a dynamic buffer with
// bufferSubData and drawn with drawElements, every frame. The screen must learn the canvas's height
// although it never changed: else the viewport is mapped with a wrong scale and nothing shows.
// Logs "size: drawn viewport=... lit=N error=E" after each of the first frames (lit: pixels read
// back that are not black), then "size: done".
(function () {
    "use strict";

    var W = 300, H = 150, QUADS = 60, SIDE = 16, GAP = 4, FRAMES = 3;
    var canvas = document.createElement("canvas");
    canvas.width = W;
    canvas.height = H;
    canvas.style.width = W + "px";
    canvas.style.height = H + "px";
    document.body.appendChild(canvas);
    var gl = canvas.getContext("webgl", { antialias: false, alpha: false, depth: false,
                                          preserveDrawingBuffer: true });
    if (!gl) {
        console.log("size: no webgl");
        return;
    }
    function shader(type, source) {
        var s = gl.createShader(type);
        gl.shaderSource(s, source);
        gl.compileShader(s);
        return s;
    }
    var program = gl.createProgram();
    gl.attachShader(program, shader(gl.VERTEX_SHADER,
        "attribute vec2 a_pos; attribute vec2 a_colour; uniform vec2 u_size; varying vec2 v_colour;\n" +
        "void main() { v_colour = a_colour;\n" +
        "  gl_Position = vec4(a_pos / u_size * vec2(2.0, -2.0) + vec2(-1.0, 1.0), 0.0, 1.0); }"));
    gl.attachShader(program, shader(gl.FRAGMENT_SHADER,
        "precision mediump float; varying vec2 v_colour;\n" +
        "void main() { gl_FragColor = vec4(v_colour, 0.75, 1.0); }"));
    gl.bindAttribLocation(program, 0, "a_pos");
    gl.bindAttribLocation(program, 1, "a_colour");
    gl.linkProgram(program);
    gl.useProgram(program);
    gl.uniform2f(gl.getUniformLocation(program, "u_size"), W, H);

    // Four vertices per quad (x, y, r, g), in a buffer with room for 1,000 quads.
    var vertices = new Float32Array(QUADS * 16);
    var indices = new Uint16Array(6000);
    for (var i = 0; i < 1000; ++i) {
        indices.set([i * 4, i * 4 + 1, i * 4 + 2, i * 4, i * 4 + 2, i * 4 + 3], i * 6);
    }
    gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
    gl.bufferData(gl.ARRAY_BUFFER, 64000, gl.DYNAMIC_DRAW);
    gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, gl.createBuffer());
    gl.bufferData(gl.ELEMENT_ARRAY_BUFFER, indices, gl.STATIC_DRAW);
    gl.enableVertexAttribArray(0);
    gl.enableVertexAttribArray(1);
    gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 16, 0);
    gl.vertexAttribPointer(1, 2, gl.FLOAT, false, 16, 8);
    gl.viewport(0, 0, W, H);
    gl.clearColor(0, 0, 0, 1);

    var columns = Math.floor(W / (SIDE + GAP));
    function place(frame) {
        for (var q = 0; q < QUADS; ++q) {
            var x = GAP + (q % columns) * (SIDE + GAP) + frame, y = GAP + Math.floor(q / columns) * (SIDE + GAP);
            var r = (q % columns) / columns, g = Math.floor(q / columns) / 4;
            vertices.set([x, y, r, g, x + SIDE, y, r, g, x + SIDE, y + SIDE, r, g, x, y + SIDE, r, g], q * 16);
        }
    }

    var frame = 0;
    // The player counts the frames that draw: every frame draws, the last placement once moved.
    function tick() {
        place(Math.min(frame, FRAMES - 1));
        gl.clear(gl.COLOR_BUFFER_BIT);
        gl.bufferSubData(gl.ARRAY_BUFFER, 0, vertices);
        gl.drawElements(gl.TRIANGLES, QUADS * 6, gl.UNSIGNED_SHORT, 0);
        if (frame < FRAMES) {
            var pixels = new Uint8Array(W * H * 4), lit = 0;
            gl.readPixels(0, 0, W, H, gl.RGBA, gl.UNSIGNED_BYTE, pixels);
            for (var k = 0; k < pixels.length; k += 4) {
                lit += pixels[k] || pixels[k + 1] || pixels[k + 2] ? 1 : 0;
            }
            console.log("size: drawn viewport=" + Array.prototype.join.call(gl.getParameter(gl.VIEWPORT), ",") +
                        " lit=" + lit + " error=" + gl.getError());
        } else if (frame === FRAMES) {
            console.log("size: done");
        }
        ++frame;
        window.requestAnimationFrame(tick);
    }
    window.requestAnimationFrame(tick);
})();
