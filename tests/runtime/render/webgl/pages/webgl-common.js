// What WebGL comparison pages share: a shader compiled from its source, and a quad over the whole
// clip space painted in one colour.
function compiledShader(gl, type, source) {
    "use strict";
    var s = gl.createShader(type);
    gl.shaderSource(s, source);
    gl.compileShader(s);
    return s;
}

// solidQuad(gl) sets up its program and buffer (attribute 0) and gives fill(r, g, b, a), which
// draws the quad in that colour under whatever state the page set.
function solidQuad(gl) {
    "use strict";
    function shader(type, source) {
        return compiledShader(gl, type, source);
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
    return function (r, g, b, a) {
        gl.useProgram(program);
        gl.uniform4f(colour, r, g, b, a);
        gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
    };
}
