// A 160 x 120 canvas shown at twice its size, away from the window's edges, drawn through viewports
// larger than it and past its edges: the window around it must stay the page's black, as the
// drawing buffer is a surface of its own. The game's scissor state reads back as set. readPixels
// gives the drawing buffer's own pixels at its own coordinates and leaves the bytes (7s) outside
// it as they were; a texture copy gets zeros outside it, and a sub-copy (onto yellow texels)
// leaves the texels outside it as they were. The same from a bound framebuffer object, past its
// attachment's edges. Logs "bounds:" lines, then "bounds: drawn" a few frames on, and goes on
// drawing.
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
                  "255,255,0,255": "yellow", "0,0,0,0": "zero", "7,7,7,7": "untouched" };
    function name(px, i) {
        var key = Array.prototype.slice.call(px, i * 4, i * 4 + 4).join(",");
        return names[key] || key;
    }
    function read(x, y, w, h, fill) {
        var px = new Uint8Array(w * h * 4);
        px.fill(fill || 0);
        gl.readPixels(x, y, w, h, gl.RGBA, gl.UNSIGNED_BYTE, px);
        var out = [];
        for (var i = 0; i < w * h; ++i) {
            out.push(name(px, i));
        }
        return out;
    }
    // Texels of a 4 x 4 texture after copyTexImage2D of (x, y), or, with `sub`, after
    // copyTexSubImage2D of (x, y) onto yellow texels, from the framebuffer `from` (null: the
    // canvas's own).
    function copied(x, y, sub, from) {
        var texture = gl.createTexture();
        gl.bindTexture(gl.TEXTURE_2D, texture);
        if (sub || from) {
            var yellow = new Uint8Array(4 * 4 * 4);
            for (var i = 0; i < yellow.length; i += 4) {
                yellow.set([255, 255, 0, 255], i);
            }
            gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 4, 4, 0, gl.RGBA, gl.UNSIGNED_BYTE, yellow);
        }
        if (sub) {
            gl.copyTexSubImage2D(gl.TEXTURE_2D, 0, 0, 0, x, y, 4, 4);
        } else {
            gl.copyTexImage2D(gl.TEXTURE_2D, 0, gl.RGBA, x, y, 4, 4, 0);
        }
        var framebuffer = gl.createFramebuffer();
        gl.bindFramebuffer(gl.FRAMEBUFFER, framebuffer);
        gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, texture, 0);
        var out = read(0, 0, 4, 4);
        gl.bindFramebuffer(gl.FRAMEBUFFER, from || null);
        gl.deleteFramebuffer(framebuffer);
        gl.deleteTexture(texture);
        return out.join(" ");
    }
    // A bound framebuffer object whose 6 x 6 attachment (a texture or a renderbuffer) is red.
    function redObject(kind) {
        var framebuffer = gl.createFramebuffer();
        gl.bindFramebuffer(gl.FRAMEBUFFER, framebuffer);
        if (kind === "texture") {
            var texture = gl.createTexture();
            gl.bindTexture(gl.TEXTURE_2D, texture);
            gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 6, 6, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
            gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, texture, 0);
        } else {
            var renderbuffer = gl.createRenderbuffer();
            gl.bindRenderbuffer(gl.RENDERBUFFER, renderbuffer);
            gl.renderbufferStorage(gl.RENDERBUFFER, gl.RGBA4, 6, 6);
            gl.framebufferRenderbuffer(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.RENDERBUFFER, renderbuffer);
        }
        gl.disable(gl.SCISSOR_TEST);
        gl.clearColor(1, 0, 0, 1);
        gl.clear(gl.COLOR_BUFFER_BIT);
        gl.enable(gl.SCISSOR_TEST);
        return framebuffer;
    }
    // Copies (onto yellow texels of the same size, which a copy must not keep), sub-copies and
    // reads (into 7s) of the corners of framebuffer objects.
    function reportObjects() {
        ["texture", "renderbuffer"].forEach(function (kind) {
            [[-2, -2, "lower left"], [4, 4, "upper right"], [-2, 4, "upper left"], [6, 1, "right side"]
            ].forEach(function (corner) {
                var x = corner[0], y = corner[1], framebuffer = redObject(kind);
                var where = kind + " object, " + corner[2] + ": ";
                console.log("bounds: " + where + "copy " + copied(x, y, false, framebuffer));
                console.log("bounds: " + where + "sub-copy " + copied(x, y, true, framebuffer));
                console.log("bounds: " + where + "read " + read(x, y, 4, 4, 7).join(" "));
                gl.bindFramebuffer(gl.FRAMEBUFFER, null);
                gl.deleteFramebuffer(framebuffer);
            });
        });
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
        console.log("bounds: lower left corner " + read(-2, -2, 4, 4, 7).join(" "));
        console.log("bounds: upper right corner " + read(W - 2, H - 2, 4, 4, 7).join(" "));
        console.log("bounds: copy of the lower left corner " + copied(-2, -2, false));
        console.log("bounds: copy of the upper right corner " + copied(W - 2, H - 2, false));
        console.log("bounds: sub-copy of the lower right corner " + copied(W - 2, -2, true));
        console.log("bounds: sub-copy of the upper left corner " + copied(-2, H - 2, true));
        console.log("bounds: scissor test=" + gl.isEnabled(gl.SCISSOR_TEST) + "," +
                    gl.getParameter(gl.SCISSOR_TEST) + " box=" +
                    Array.prototype.join.call(gl.getParameter(gl.SCISSOR_BOX), ",") + " viewport=" +
                    Array.prototype.join.call(gl.getParameter(gl.VIEWPORT), ","));
        reportObjects();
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
