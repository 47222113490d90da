// Contexts made with {alpha: false}: their drawing buffer has no alpha, so every pixel read back
// from it is opaque, whatever alpha a clear or a draw gave; a framebuffer of the same context keeps
// the alpha written. Blending by the destination's alpha and the canvas uploaded as a texture see
// that alpha too, and the colour mask reads back as set. The page's own canvas and a canvas off the page alike. Logs one "opaque: ..."
// line per read and "opaque: done".
(function () {
    "use strict";

    function read(gl, name) {
        var pixel = new Uint8Array(4);
        gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
        console.log("opaque: " + name + " " + Array.prototype.join.call(pixel, ",") + " error=" + gl.getError());
    }

    function check(canvas, name) {
        var gl = canvas.getContext("webgl", { alpha: false, antialias: false, depth: false,
                                              preserveDrawingBuffer: true });
        if (!gl) {
            console.log("opaque: " + name + " no webgl");
            return;
        }
        console.log("opaque: " + name + " alpha attribute " + gl.getContextAttributes().alpha);
        gl.clearColor(0, 0, 0, 0);
        gl.clear(gl.COLOR_BUFFER_BIT);
        read(gl, name + " cleared to 0,0,0,0");
        gl.clearColor(0.2, 0.4, 0.6, 0.5);
        gl.clear(gl.COLOR_BUFFER_BIT);
        read(gl, name + " cleared to half alpha");

        // A draw with a quarter alpha and no blending.
        var fill = solidQuad(gl);
        gl.viewport(0, 0, canvas.width, canvas.height);
        fill(1, 0.5, 0, 0.25);
        read(gl, name + " drawn with quarter alpha");

        // Blending reads the destination's alpha: one, whatever was drawn or cleared.
        gl.enable(gl.BLEND);
        gl.blendFunc(gl.DST_ALPHA, gl.ZERO);
        fill(1, 0.5, 0, 0.25);
        gl.disable(gl.BLEND);
        read(gl, name + " blended by destination alpha");

        // The colour mask reads back as set although alpha writes never reach this buffer.
        gl.colorMask(true, false, true, true);
        console.log("opaque: " + name + " write mask " + gl.getParameter(gl.COLOR_WRITEMASK).join(","));
        gl.colorMask(true, true, true, true);
        console.log("opaque: " + name + " write mask " + gl.getParameter(gl.COLOR_WRITEMASK).join(","));

        // The canvas as a texture source is opaque too.
        var copy = gl.createTexture();
        gl.bindTexture(gl.TEXTURE_2D, copy);
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
        gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, canvas);
        var copyFramebuffer = gl.createFramebuffer();
        gl.bindFramebuffer(gl.FRAMEBUFFER, copyFramebuffer);
        gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, copy, 0);
        read(gl, name + " canvas uploaded as a texture");
        gl.bindFramebuffer(gl.FRAMEBUFFER, null);

        // A texture's framebuffer has its own alpha.
        var texture = gl.createTexture();
        gl.bindTexture(gl.TEXTURE_2D, texture);
        gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 4, 4, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
        var framebuffer = gl.createFramebuffer();
        gl.bindFramebuffer(gl.FRAMEBUFFER, framebuffer);
        gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, texture, 0);
        gl.clearColor(0, 0, 0, 0);
        gl.clear(gl.COLOR_BUFFER_BIT);
        read(gl, name + " framebuffer cleared to 0,0,0,0");
        gl.bindFramebuffer(gl.FRAMEBUFFER, null);
        read(gl, name + " back on the drawing buffer");
    }

    var page = document.createElement("canvas");
    page.width = 64;
    page.height = 32;
    document.body.appendChild(page);
    check(page, "page canvas");
    var off = document.createElement("canvas");
    off.width = 16;
    off.height = 16;
    check(off, "canvas off the page");
    console.log("opaque: done");
})();
