// The depth and stencil buffers of new contexts, as the page asked for them: on the page's canvas
// (made with window.pageAttributes) and off the page with each pair of depth and stencil flags,
// before and after a resize. For each it logs the attributes the context reports, DEPTH_BITS and
// STENCIL_BITS, and the pixel a depth-tested and a stencil-tested quad leave (blue where the test
// held the quad back, so where the buffer exists); and the page's renderbuffer binding through the
// resize. Logs "ds: ..." lines and "ds: done".
(function () {
    "use strict";

    function probe(gl, label) {
        var attributes = gl.getContextAttributes();
        var line = "ds: " + label + " attributes depth=" + attributes.depth + " stencil=" + attributes.stencil +
                   " bits depth=" + gl.getParameter(gl.DEPTH_BITS) + " stencil=" + gl.getParameter(gl.STENCIL_BITS);
        var fill = solidQuad(gl);
        var width = gl.drawingBufferWidth;
        var height = gl.drawingBufferHeight;
        gl.viewport(0, 0, width, height);
        var pixel = new Uint8Array(4);
        function read() {
            gl.readPixels(width >> 1, height >> 1, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
            return Array.prototype.join.call(pixel, ",");
        }
        // The quad lies at depth 0.5, behind the cleared 0.25.
        gl.clearColor(0, 0, 1, 1);
        gl.clearDepth(0.25);
        gl.clear(gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT);
        gl.enable(gl.DEPTH_TEST);
        gl.depthFunc(gl.LESS);
        fill(1, 0, 0, 1);
        line += " depth-tested " + read() + " enabled=" + gl.isEnabled(gl.DEPTH_TEST);
        gl.disable(gl.DEPTH_TEST);
        // The stencil holds 1; the test passes 0 only.
        gl.clearStencil(1);
        gl.clear(gl.COLOR_BUFFER_BIT | gl.STENCIL_BUFFER_BIT);
        gl.enable(gl.STENCIL_TEST);
        gl.stencilFunc(gl.EQUAL, 0, 0xff);
        fill(0, 1, 0, 1);
        line += " stencil-tested " + read() + " enabled=" + gl.getParameter(gl.STENCIL_TEST);
        gl.disable(gl.STENCIL_TEST);
        console.log(line + " error=" + gl.getError());
    }

    // A framebuffer of the page's own with a depth attachment and none for stencil: its bits.
    function probeFramebuffer(gl, label) {
        var framebuffer = gl.createFramebuffer();
        gl.bindFramebuffer(gl.FRAMEBUFFER, framebuffer);
        var texture = gl.createTexture();
        gl.bindTexture(gl.TEXTURE_2D, texture);
        gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 8, 8, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
        gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, texture, 0);
        var depth = gl.createRenderbuffer();
        gl.bindRenderbuffer(gl.RENDERBUFFER, depth);
        gl.renderbufferStorage(gl.RENDERBUFFER, gl.DEPTH_COMPONENT16, 8, 8);
        gl.framebufferRenderbuffer(gl.FRAMEBUFFER, gl.DEPTH_ATTACHMENT, gl.RENDERBUFFER, depth);
        console.log("ds: " + label + " own framebuffer bits depth=" + gl.getParameter(gl.DEPTH_BITS) +
                    " stencil=" + gl.getParameter(gl.STENCIL_BITS) + " error=" + gl.getError());
        gl.bindFramebuffer(gl.FRAMEBUFFER, null);
    }

    function context(canvas, attributes) {
        canvas.width = 64;
        canvas.height = 32;
        var settings = { antialias: false };
        for (var key in attributes) {
            settings[key] = attributes[key];
        }
        return canvas.getContext("webgl", settings);
    }

    function run(canvas, label, attributes) {
        var gl = context(canvas, attributes);
        if (!gl) {
            console.log("ds: " + label + " no webgl");
            return;
        }
        probe(gl, label);
        // The page's renderbuffer stays bound through the resize and takes the page's storage.
        var kept = gl.createRenderbuffer();
        gl.bindRenderbuffer(gl.RENDERBUFFER, kept);
        canvas.width = 40;
        canvas.height = 24;
        gl.renderbufferStorage(gl.RENDERBUFFER, gl.RGBA4, 5, 7);
        console.log("ds: " + label + " renderbuffer after the resize bound=" +
                    (gl.getParameter(gl.RENDERBUFFER_BINDING) === kept) + " width=" +
                    gl.getRenderbufferParameter(gl.RENDERBUFFER, gl.RENDERBUFFER_WIDTH) + " error=" + gl.getError());
        probe(gl, label + " resized");
        probeFramebuffer(gl, label);
    }

    var page = document.createElement("canvas");
    document.body.appendChild(page);
    run(page, "page canvas", window.pageAttributes || {});
    [{}, { stencil: true }, { depth: false }, { depth: false, stencil: true }].forEach(function (attributes) {
        var asked = Object.keys(attributes).map(function (key) { return key + ":" + attributes[key]; });
        run(document.createElement("canvas"), "off the page " + (asked.join(",") || "default"), attributes);
    });
    console.log("ds: done");
})();
