// The texts getParameter gives for VENDOR and RENDERER, and the start of VERSION and
// SHADING_LANGUAGE_VERSION that engines read (the driver's own version follows in brackets and
// differs between browsers). Logs "strings: ..." lines and "strings: done".
(function () {
    "use strict";

    var gl = document.createElement("canvas").getContext("webgl");
    if (!gl) {
        console.log("strings: no webgl");
        return;
    }
    console.log("strings: vendor " + gl.getParameter(gl.VENDOR));
    console.log("strings: renderer " + gl.getParameter(gl.RENDERER));
    [["version", gl.VERSION, /^(WebGL \d\.\d) \(.+\)$/],
     ["shading language", gl.SHADING_LANGUAGE_VERSION, /^(WebGL GLSL ES \d\.\d) \(.+\)$/]].forEach(function (row) {
        var text = gl.getParameter(row[1]);
        var match = row[2].exec(text);
        console.log("strings: " + row[0] + " " + (match ? match[1] + " (driver)" : "unlike a browser's: " + text));
    });
    // How three.js reads the GLSL version.
    var glsl = /^WebGL GLSL ES ([0-9.]+)/.exec(gl.getParameter(gl.SHADING_LANGUAGE_VERSION));
    console.log("strings: glsl " + (glsl ? parseFloat(glsl[1]) : "none") + " error=" + gl.getError());
    console.log("strings: done");
})();
