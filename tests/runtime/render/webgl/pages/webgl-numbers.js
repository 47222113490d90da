// undefined, NaN and infinite numbers as WebGL arguments: float arguments take them as they are
// (read back through getUniform and getVertexAttrib), integer arguments take 0 for undefined and
// NaN. Logs "numbers: ..." lines and "numbers: done".
(function () {
    "use strict";

    var gl = document.createElement("canvas").getContext("webgl");
    if (!gl) {
        console.log("numbers: no webgl");
        return;
    }
    var vs = compiledShader(gl, gl.VERTEX_SHADER,
                            "attribute vec4 p; uniform vec2 v; uniform int k;\n" +
                            "void main() { gl_Position = p + vec4(v, float(k), 0.0); }");
    var fs = compiledShader(gl, gl.FRAGMENT_SHADER,
                            "precision mediump float; uniform float f;\n" +
                            "void main() { gl_FragColor = vec4(f); }");
    var prog = gl.createProgram();
    gl.attachShader(prog, vs);
    gl.attachShader(prog, fs);
    gl.bindAttribLocation(prog, 0, "p");
    gl.linkProgram(prog);
    gl.useProgram(prog);
    var f = gl.getUniformLocation(prog, "f");
    var v = gl.getUniformLocation(prog, "v");
    var k = gl.getUniformLocation(prog, "k");
    function say(text) { console.log("numbers: " + text); }

    [["undefined", undefined], ["NaN", NaN], ["Infinity", Infinity], ["-Infinity", -Infinity]].forEach(function (row) {
        gl.uniform1f(f, 0.5);
        gl.uniform1f(f, row[1]);
        gl.uniform2f(v, row[1], 2);
        gl.uniform1i(k, 7);
        // Integers: undefined and NaN as 0 (what infinities become is not asked here).
        if (isNaN(row[1])) {
            gl.uniform1i(k, row[1]);
        }
        gl.vertexAttrib4f(0, row[1], 1, 2, 3);
        say(row[0] + " uniform1f " + gl.getUniform(prog, f) + " uniform2f " +
            Array.prototype.join.call(gl.getUniform(prog, v), ",") + " uniform1i " + gl.getUniform(prog, k) +
            " vertexAttrib4f " +
            Array.prototype.join.call(gl.getVertexAttrib(0, gl.CURRENT_VERTEX_ATTRIB), ","));
    });
    // Plain arrays for the vector forms, of the exact size and (uniform2fv) shorter or longer.
    [["undefined", undefined], ["NaN", NaN], ["Infinity", Infinity], ["-Infinity", -Infinity]].forEach(function (row) {
        var n = row[1];
        gl.uniform1fv(f, [n]);
        gl.uniform2fv(v, [n, 2]);
        var one = gl.getUniform(prog, f);
        var two = Array.prototype.join.call(gl.getUniform(prog, v), ",");
        gl.vertexAttrib1fv(0, [n]);
        var attrib1 = Array.prototype.join.call(gl.getVertexAttrib(0, gl.CURRENT_VERTEX_ATTRIB), ",");
        gl.vertexAttrib4fv(0, [1, n, 2, 3]);
        say(row[0] + " uniform1fv " + one + " uniform2fv " + two + " vertexAttrib1fv " + attrib1 +
            " vertexAttrib4fv " + Array.prototype.join.call(gl.getVertexAttrib(0, gl.CURRENT_VERTEX_ATTRIB), ","));
    });
    // Plain arrays for the matrix forms: the floats pass through as they are, as for the vectors.
    var mp = gl.createProgram();
    gl.attachShader(mp, compiledShader(gl, gl.VERTEX_SHADER,
                                       "attribute vec4 p; uniform mat2 a; uniform mat3 b; uniform mat4 c;\n" +
                                       "void main() { gl_Position = c * p + vec4(a * p.xy, (b * p.xyz).xy); }"));
    gl.attachShader(mp, fs);
    gl.bindAttribLocation(mp, 0, "p");
    gl.linkProgram(mp);
    gl.useProgram(mp);
    var mats = [["uniformMatrix2fv", gl.getUniformLocation(mp, "a"), 4],
                ["uniformMatrix3fv", gl.getUniformLocation(mp, "b"), 9],
                ["uniformMatrix4fv", gl.getUniformLocation(mp, "c"), 16]];
    [["undefined", undefined], ["NaN", NaN], ["Infinity", Infinity], ["-Infinity", -Infinity]].forEach(function (row) {
        var text = row[0];
        mats.forEach(function (m) {
            var values = [];
            for (var i = 0; i < m[2]; ++i) {
                values.push(i === 1 || i === m[2] - 1 ? row[1] : i + 1);
            }
            gl[m[0]](m[1], false, values);
            text += " " + m[0] + " " + Array.prototype.join.call(gl.getUniform(mp, m[1]), ",");
        });
        say(text);
    });
    say("error=" + gl.getError());
    say("done");
})();
