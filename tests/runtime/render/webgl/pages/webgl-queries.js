// What the object queries answer (type and value, as engines test them with === and !) and the
// errors of hostile store names, uniform arrays and a huge buffer. Logs "queries: ..." lines and
// "queries: done".
(function () {
    "use strict";

    var gl = document.createElement("canvas").getContext("webgl");
    if (!gl) {
        console.log("queries: no webgl");
        return;
    }
    function shader(type, source) {
        return compiledShader(gl, type, source);
    }
    var vsText = "attribute vec2 p; void main() { gl_Position = vec4(p, 0.0, 1.0); }";
    var fsText = "precision mediump float; uniform vec4 c; uniform mat4 m; uniform bvec3 b; uniform bool one;\n" +
                 "void main() { gl_FragColor = c + m[0] + vec4(b.y ? 1.0 : 0.0) + vec4(one ? 1.0 : 0.0); }";
    var vs = shader(gl.VERTEX_SHADER, vsText);
    var fs = shader(gl.FRAGMENT_SHADER, fsText);
    var bad = shader(gl.FRAGMENT_SHADER, "this is not GLSL");
    var late = shader(gl.FRAGMENT_SHADER, "precision mediump float;\nvarying vec2 uv;\n" +
                      "#extension GL_OES_standard_derivatives : enable\n" +
                      "void main() { gl_FragColor = vec4(fwidth(uv), 0.0, 1.0); }");
    var prog = gl.createProgram();
    gl.attachShader(prog, vs);
    gl.attachShader(prog, fs);
    gl.linkProgram(prog);
    gl.useProgram(prog);
    var buf = gl.createBuffer();
    gl.bindBuffer(gl.ARRAY_BUFFER, buf);
    gl.bufferData(gl.ARRAY_BUFFER, 12, gl.DYNAMIC_DRAW);
    var tex = gl.createTexture();
    gl.bindTexture(gl.TEXTURE_2D, tex);
    var c = gl.getUniformLocation(prog, "c"), m = gl.getUniformLocation(prog, "m");
    while (gl.getError() !== gl.NO_ERROR) {}

    function show(name, run) {
        var value = run();
        var text = typeof value === "string" ? JSON.stringify(value) : String(value);
        console.log("queries: " + name + " " + typeof value + " " + text + " error=" + gl.getError());
    }
    show("shader compiled", function () { return gl.getShaderParameter(vs, gl.COMPILE_STATUS); });
    show("shader refused", function () { return gl.getShaderParameter(bad, gl.COMPILE_STATUS); });
    show("shader deleted", function () { return gl.getShaderParameter(vs, gl.DELETE_STATUS); });
    show("shader type", function () { return gl.getShaderParameter(vs, gl.SHADER_TYPE); });
    show("shader unknown", function () { return gl.getShaderParameter(vs, gl.INFO_LOG_LENGTH); });
    show("shader source", function () { return gl.getShaderSource(vs) === vsText; });
    show("program linked", function () { return gl.getProgramParameter(prog, gl.LINK_STATUS); });
    show("program attached", function () { return gl.getProgramParameter(prog, gl.ATTACHED_SHADERS); });
    show("program uniforms", function () { return gl.getProgramParameter(prog, gl.ACTIVE_UNIFORMS); });
    show("program unknown", function () { return gl.getProgramParameter(prog, gl.INFO_LOG_LENGTH); });
    show("buffer size", function () { return gl.getBufferParameter(gl.ARRAY_BUFFER, gl.BUFFER_SIZE); });
    show("buffer usage", function () { return gl.getBufferParameter(gl.ARRAY_BUFFER, gl.BUFFER_USAGE); });
    show("texture wrap", function () { return gl.getTexParameter(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S); });
    show("texture unknown", function () { return gl.getTexParameter(gl.TEXTURE_2D, 0x1234); });
    gl.enableVertexAttribArray(1);
    gl.vertexAttribPointer(1, 3, gl.UNSIGNED_BYTE, true, 8, 4);
    gl.vertexAttrib4f(2, 0.5, 1, 2, 3);
    function attrib(index, name) { return function () { return gl.getVertexAttrib(index, name); }; }
    show("attrib enabled", attrib(1, gl.VERTEX_ATTRIB_ARRAY_ENABLED));
    show("attrib disabled", attrib(2, gl.VERTEX_ATTRIB_ARRAY_ENABLED));
    show("attrib size", attrib(1, gl.VERTEX_ATTRIB_ARRAY_SIZE));
    show("attrib stride", attrib(1, gl.VERTEX_ATTRIB_ARRAY_STRIDE));
    show("attrib type", attrib(1, gl.VERTEX_ATTRIB_ARRAY_TYPE));
    show("attrib normalized", attrib(1, gl.VERTEX_ATTRIB_ARRAY_NORMALIZED));
    show("attrib buffer", function () { return gl.getVertexAttrib(1, gl.VERTEX_ATTRIB_ARRAY_BUFFER_BINDING) === buf; });
    show("attrib no buffer", attrib(2, gl.VERTEX_ATTRIB_ARRAY_BUFFER_BINDING));
    show("attrib current", attrib(2, gl.CURRENT_VERTEX_ATTRIB));
    show("attrib current kind", function () { return attrib(0, gl.CURRENT_VERTEX_ATTRIB)() instanceof Float32Array; });
    show("attrib unknown", attrib(1, 0x1234));
    gl.uniform4f(c, 1, 0.5, 0.25, 0);
    show("uniform vec4", function () { return gl.getUniform(prog, c); });
    show("uniform vec4 kind", function () { return gl.getUniform(prog, c) instanceof Float32Array; });
    show("uniform mat4", function () { return gl.getUniform(prog, m); });
    // Locations are objects that take the page's own properties, as engines keep state on them.
    show("location object", function () {
        var location = gl.getUniformLocation(prog, "c");
        location.state = 3;
        return typeof location + " " + (location instanceof WebGLUniformLocation) + " " + location.state;
    });
    var b = gl.getUniformLocation(prog, "b"), one = gl.getUniformLocation(prog, "one");
    gl.uniform3i(b, 1, 0, 7);
    gl.uniform1i(one, 1);
    show("uniform bvec3", function () { return gl.getUniform(prog, b); });
    show("uniform bvec3 kind", function () { return Array.isArray(gl.getUniform(prog, b)); });
    show("uniform bool", function () { return gl.getUniform(prog, one); });
    // A location belongs to its program: with another in use, or asked of another, it is refused
    // even where that program has a uniform at the same place.
    var other = gl.createProgram();
    gl.attachShader(other, vs);
    gl.attachShader(other, shader(gl.FRAGMENT_SHADER, "precision mediump float; uniform vec4 d;\n" +
                                  "void main() { gl_FragColor = d; }"));
    gl.linkProgram(other);
    gl.useProgram(other);
    show("uniform4f of another program", function () { return gl.uniform4f(c, 1, 1, 1, 1); });
    show("uniform4fv of another program", function () { return gl.uniform4fv(c, new Float32Array(4)); });
    show("its own uniform4f", function () { return gl.uniform4f(gl.getUniformLocation(other, "d"), 1, 0, 1, 0); });
    show("getUniform of another program", function () { return gl.getUniform(other, c); });
    gl.useProgram(prog);
    show("its program's uniform4f", function () { return gl.uniform4f(c, 1, 0.5, 0.25, 0); });
    show("store unknown", function () { return gl.pixelStorei(0x1234, 1); });
    show("unpack alignment 3", function () { return gl.pixelStorei(gl.UNPACK_ALIGNMENT, 3); });
    show("uniform4fv of 3", function () { return gl.uniform4fv(c, new Float32Array(3)); });
    show("uniform4fv of 4", function () { return gl.uniform4fv(c, new Float32Array(4)); });
    show("uniformMatrix4fv of 15", function () { return gl.uniformMatrix4fv(m, false, new Float32Array(15)); });
    // Browsers differ in the error (INVALID_VALUE or OUT_OF_MEMORY); what matters is one at once.
    var started = Date.now();
    gl.bufferData(gl.ARRAY_BUFFER, 2147483647, gl.STATIC_DRAW);
    console.log("queries: buffer of 2^31 - 1 refused " + (gl.getError() !== gl.NO_ERROR) + " in time " +
                (Date.now() - started < 2000));
    // Not compared: this browser's compiler may refuse what others take with a warning.
    console.log("late extension compiled " + gl.getShaderParameter(late, gl.COMPILE_STATUS));
    console.log("queries: done");
})();
