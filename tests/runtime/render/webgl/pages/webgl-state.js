// What a new context reports of its state (getParameter of the names engines read, as type and
// value), the state after setting it, getError after refused calls (one error each, cleared by the
// read), shader precisions, the context attributes, the extensions engines look for, and a lost
// context's answers. Limits that depend on the driver are checked for their type and a floor only.
// Logs "state: ..." lines and "state: done".
// Not compared, by design: which extensions are offered (the runtime offers a few, each backed by
// the driver: engines take their fallbacks without the others), antialiasing (never), the
// premultipliedAlpha and powerPreference asked for (the drawing buffer is always premultiplied,
// and there is one GPU), and context loss (without WEBGL_lose_context a context here is never
// lost).
(function () {
    "use strict";

    function say(text) { console.log("state: " + text); }
    var canvas = document.createElement("canvas");
    canvas.width = 64;
    canvas.height = 32;
    var gl = canvas.getContext("webgl");
    if (!gl) {
        say("no webgl");
        return;
    }
    function kind(value) {
        if (value === null) {
            return "null";
        }
        if (Array.isArray(value)) {
            return "Array";
        }
        if (ArrayBuffer.isView(value)) {
            return value.constructor.name;
        }
        return typeof value;
    }
    function text(value) {
        if (value !== null && typeof value === "object" && typeof value.length === "number") {
            return "[" + Array.prototype.map.call(value, function (v) {
                return typeof v === "number" ? +v.toFixed(4) : v;
            }).join(",") + "]";
        }
        return typeof value === "number" ? String(+value.toFixed(4)) : String(value);
    }
    function param(name) {
        var value = gl.getParameter(gl[name]);
        return name + " " + kind(value) + " " + text(value) + " error=" + gl.getError();
    }

    var initial = ["ACTIVE_TEXTURE", "ARRAY_BUFFER_BINDING", "BLEND", "BLEND_COLOR", "BLEND_DST_ALPHA", "BLEND_DST_RGB",
        "BLEND_EQUATION_ALPHA", "BLEND_EQUATION_RGB", "BLEND_SRC_ALPHA", "BLEND_SRC_RGB", "COLOR_CLEAR_VALUE",
        "COLOR_WRITEMASK", "CULL_FACE", "CULL_FACE_MODE", "CURRENT_PROGRAM", "DEPTH_CLEAR_VALUE", "DEPTH_FUNC",
        "DEPTH_RANGE", "DEPTH_TEST", "DEPTH_WRITEMASK", "DITHER", "ELEMENT_ARRAY_BUFFER_BINDING", "FRAMEBUFFER_BINDING",
        "FRONT_FACE", "GENERATE_MIPMAP_HINT", "LINE_WIDTH", "PACK_ALIGNMENT", "POLYGON_OFFSET_FACTOR",
        "POLYGON_OFFSET_FILL", "POLYGON_OFFSET_UNITS", "RENDERBUFFER_BINDING", "SAMPLE_COVERAGE_INVERT",
        "SAMPLE_COVERAGE_VALUE", "SCISSOR_BOX", "SCISSOR_TEST", "STENCIL_BACK_FAIL", "STENCIL_BACK_FUNC",
        "STENCIL_BACK_PASS_DEPTH_FAIL", "STENCIL_BACK_PASS_DEPTH_PASS", "STENCIL_BACK_REF", "STENCIL_BACK_VALUE_MASK",
        "STENCIL_BACK_WRITEMASK", "STENCIL_CLEAR_VALUE", "STENCIL_FAIL", "STENCIL_FUNC", "STENCIL_PASS_DEPTH_FAIL",
        "STENCIL_PASS_DEPTH_PASS", "STENCIL_REF", "STENCIL_TEST", "STENCIL_VALUE_MASK", "STENCIL_WRITEMASK",
        "TEXTURE_BINDING_2D", "TEXTURE_BINDING_CUBE_MAP", "UNPACK_ALIGNMENT", "UNPACK_COLORSPACE_CONVERSION_WEBGL",
        "UNPACK_FLIP_Y_WEBGL", "UNPACK_PREMULTIPLY_ALPHA_WEBGL", "VIEWPORT", "RED_BITS", "GREEN_BITS", "BLUE_BITS",
        "ALPHA_BITS", "DEPTH_BITS", "STENCIL_BITS"];
    initial.forEach(function (name) { say("initial " + param(name)); });

    // Limits: their type and the least WebGL promises.
    [["MAX_TEXTURE_SIZE", 2048], ["MAX_CUBE_MAP_TEXTURE_SIZE", 2048], ["MAX_RENDERBUFFER_SIZE", 2048],
     ["MAX_VERTEX_ATTRIBS", 8], ["MAX_VERTEX_UNIFORM_VECTORS", 128], ["MAX_FRAGMENT_UNIFORM_VECTORS", 16],
     ["MAX_VARYING_VECTORS", 8], ["MAX_TEXTURE_IMAGE_UNITS", 8], ["MAX_COMBINED_TEXTURE_IMAGE_UNITS", 8],
     ["MAX_VERTEX_TEXTURE_IMAGE_UNITS", 0], ["SUBPIXEL_BITS", 4], ["MAX_VIEWPORT_DIMS", 2048],
     ["ALIASED_LINE_WIDTH_RANGE", 1], ["ALIASED_POINT_SIZE_RANGE", 1], ["SAMPLE_BUFFERS", 0], ["SAMPLES", 0]].forEach(function (row) {
        var value = gl.getParameter(gl[row[0]]);
        var least = typeof value === "number" ? value : value && value[value.length - 1];
        say("limit " + row[0] + " " + kind(value) + (value && value.length ? " of " + value.length : "") +
            " at least " + row[1] + " " + (least >= row[1]) + " error=" + gl.getError());
    });
    var format = gl.getParameter(gl.IMPLEMENTATION_COLOR_READ_FORMAT), type = gl.getParameter(gl.IMPLEMENTATION_COLOR_READ_TYPE);
    say("read format " + kind(format) + " " + kind(type) + " error=" + gl.getError());

    // Every name set away from its start, then read back.
    gl.enable(gl.BLEND);
    gl.enable(gl.CULL_FACE);
    gl.enable(gl.DEPTH_TEST);
    gl.enable(gl.SCISSOR_TEST);
    gl.enable(gl.STENCIL_TEST);
    gl.enable(gl.POLYGON_OFFSET_FILL);
    gl.disable(gl.DITHER);
    gl.blendColor(0.25, 0.5, 0.75, 1);
    gl.blendEquationSeparate(gl.FUNC_SUBTRACT, gl.FUNC_REVERSE_SUBTRACT);
    gl.blendFuncSeparate(gl.SRC_ALPHA, gl.ONE_MINUS_SRC_ALPHA, gl.ONE, gl.ONE_MINUS_SRC_ALPHA);
    gl.clearColor(0.1, 0.2, 0.3, 0.4);
    gl.clearDepth(0.5);
    gl.clearStencil(3);
    gl.colorMask(true, false, true, false);
    gl.cullFace(gl.FRONT_AND_BACK);
    gl.depthFunc(gl.GEQUAL);
    gl.depthMask(false);
    gl.depthRange(0.25, 0.75);
    gl.frontFace(gl.CW);
    gl.hint(gl.GENERATE_MIPMAP_HINT, gl.NICEST);
    gl.lineWidth(1);
    gl.pixelStorei(gl.PACK_ALIGNMENT, 2);
    gl.pixelStorei(gl.UNPACK_ALIGNMENT, 8);
    gl.pixelStorei(gl.UNPACK_FLIP_Y_WEBGL, true);
    gl.pixelStorei(gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL, 1);
    gl.pixelStorei(gl.UNPACK_COLORSPACE_CONVERSION_WEBGL, gl.NONE);
    gl.polygonOffset(1.5, 2);
    gl.sampleCoverage(0.5, true);
    gl.scissor(1, 2, 3, 4);
    gl.viewport(-5, 6, 70, 80);
    gl.stencilFuncSeparate(gl.FRONT, gl.LEQUAL, 5, 0x0f);
    gl.stencilFuncSeparate(gl.BACK, gl.NOTEQUAL, 6, 0xf0);
    gl.stencilOpSeparate(gl.FRONT, gl.INCR, gl.DECR, gl.INVERT);
    gl.stencilOpSeparate(gl.BACK, gl.ZERO, gl.REPLACE, gl.INCR_WRAP);
    gl.stencilMaskSeparate(gl.FRONT, 0x3c);
    gl.stencilMaskSeparate(gl.BACK, 0xc3);
    gl.activeTexture(gl.TEXTURE3);
    say("set error=" + gl.getError());
    initial.forEach(function (name) { say("set " + param(name)); });
    ["BLEND", "CULL_FACE", "DEPTH_TEST", "DITHER", "POLYGON_OFFSET_FILL", "SAMPLE_ALPHA_TO_COVERAGE",
     "SAMPLE_COVERAGE", "SCISSOR_TEST", "STENCIL_TEST"].forEach(function (name) {
        var value = gl.isEnabled(gl[name]);
        say("isEnabled " + name + " " + kind(value) + " " + value + " error=" + gl.getError());
    });
    var bound = gl.createTexture();
    gl.bindTexture(gl.TEXTURE_2D, bound);
    say("bound texture " + (gl.getParameter(gl.TEXTURE_BINDING_2D) === bound) + " on unit 0 " +
        (gl.activeTexture(gl.TEXTURE0), gl.getParameter(gl.TEXTURE_BINDING_2D)) + " error=" + gl.getError());

    // Refused calls: the error each leaves, and that reading it clears it.
    function refused(name, call) {
        while (gl.getError() !== gl.NO_ERROR) {}
        var result;
        try {
            result = call();
        } catch (error) {
            result = "threw " + error.name;
        }
        var first = gl.getError();
        say("refused " + name + " " + kind(result) + " " + text(result) + " error=" + first + " then=" + gl.getError());
    }
    var program = gl.createProgram(), shader = gl.createShader(gl.VERTEX_SHADER), texture = gl.createTexture();
    refused("getParameter unknown", function () { return gl.getParameter(0x1234); });
    refused("getParameter of a compressed count", function () { return gl.getParameter(0x86A2); });
    refused("enable unknown", function () { return gl.enable(0x1234); });
    refused("isEnabled unknown", function () { return gl.isEnabled(0x1234); });
    refused("blendFunc unknown", function () { return gl.blendFunc(0x1234, gl.ONE); });
    refused("blendFunc constant colour with constant alpha", function () {
        return gl.blendFunc(gl.CONSTANT_COLOR, gl.CONSTANT_ALPHA);
    });
    refused("depthFunc unknown", function () { return gl.depthFunc(0x1234); });
    refused("depthRange reversed", function () { return gl.depthRange(0.8, 0.2); });
    refused("viewport negative", function () { return gl.viewport(0, 0, -1, 10); });
    refused("scissor negative", function () { return gl.scissor(0, 0, 10, -1); });
    refused("lineWidth zero", function () { return gl.lineWidth(0); });
    refused("lineWidth NaN", function () { return gl.lineWidth(NaN); });
    refused("activeTexture past the units", function () { return gl.activeTexture(gl.TEXTURE0 + 4096); });
    refused("bindTexture other target", function () {
        gl.bindTexture(gl.TEXTURE_2D, texture);
        gl.bindTexture(gl.TEXTURE_2D, null);
        return gl.bindTexture(gl.TEXTURE_CUBE_MAP, texture);
    });
    refused("bindBuffer unknown target", function () { return gl.bindBuffer(0x1234, null); });
    refused("bufferData without a buffer", function () {
        gl.bindBuffer(gl.ARRAY_BUFFER, null);
        return gl.bufferData(gl.ARRAY_BUFFER, 4, gl.STATIC_DRAW);
    });
    refused("bufferData negative", function () {
        gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
        return gl.bufferData(gl.ARRAY_BUFFER, -1, gl.STATIC_DRAW);
    });
    refused("bufferData bad usage", function () { return gl.bufferData(gl.ARRAY_BUFFER, 4, 0x1234); });
    refused("bufferSubData past the end", function () {
        gl.bufferData(gl.ARRAY_BUFFER, 4, gl.STATIC_DRAW);
        return gl.bufferSubData(gl.ARRAY_BUFFER, 2, new Uint8Array(4));
    });
    refused("texImage2D negative size", function () {
        gl.bindTexture(gl.TEXTURE_2D, texture);
        return gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, -1, 1, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
    });
    refused("texImage2D format mismatch", function () {
        return gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 1, 1, 0, gl.RGB, gl.UNSIGNED_BYTE, null);
    });
    refused("texImage2D border", function () {
        return gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 1, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, null);
    });
    refused("texImage2D data too short", function () {
        return gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 2, 2, 0, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array(15));
    });
    refused("texImage2D wrong array type", function () {
        return gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 1, 1, 0, gl.RGBA, gl.UNSIGNED_BYTE, new Float32Array(4));
    });
    refused("texParameteri bad value", function () {
        return gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.REPEAT);
    });
    // Not compared: mipmaps of a texture whose size is not a power of two are made here (GL
    // makes them); WebGL refuses them (INVALID_OPERATION) and the texture then samples black.
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 3, 3, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
    gl.generateMipmap(gl.TEXTURE_2D);
    console.log("mipmaps of a 3x3 texture error=" + gl.getError());
    refused("drawArrays without a program", function () { return gl.drawArrays(gl.TRIANGLES, 0, 3); });
    refused("drawArrays bad mode", function () {
        solidQuad(gl);
        return gl.drawArrays(0x1234, 0, 3);
    });
    refused("drawArrays negative count", function () { return gl.drawArrays(gl.TRIANGLES, 0, -1); });
    // Not compared: a draw reading past its buffers is refused here (INVALID_OPERATION), where
    // Chromium leaves it to robust buffer access and reports nothing.
    gl.drawArrays(gl.TRIANGLES, 0, 30);
    console.log("draw past the buffer error=" + gl.getError());
    refused("drawElements without indices", function () { return gl.drawElements(gl.TRIANGLES, 3, gl.UNSIGNED_SHORT, 0); });
    gl.useProgram(null);
    refused("useProgram unlinked", function () { return gl.useProgram(program); });
    refused("attachShader twice", function () {
        gl.attachShader(program, shader);
        return gl.attachShader(program, shader);
    });
    refused("vertexAttribPointer past the attributes", function () {
        return gl.vertexAttribPointer(4096, 2, gl.FLOAT, false, 0, 0);
    });
    refused("vertexAttribPointer odd offset", function () {
        gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
        return gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 2);
    });
    refused("vertexAttribPointer without a buffer", function () {
        gl.bindBuffer(gl.ARRAY_BUFFER, null);
        return gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 4);
    });
    refused("enableVertexAttribArray past the attributes", function () { return gl.enableVertexAttribArray(4096); });
    refused("framebufferTexture2D without a framebuffer", function () {
        return gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, texture, 0);
    });
    refused("checkFramebufferStatus unknown", function () { return gl.checkFramebufferStatus(0x1234); });
    // FLOAT is taken here (float framebuffers read back); Chromium wants an extension for it.
    refused("readPixels unknown type", function () {
        return gl.readPixels(0, 0, 1, 1, gl.RGBA, 0x1234, new Uint8Array(4));
    });
    refused("readPixels too small", function () {
        return gl.readPixels(0, 0, 2, 2, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array(4));
    });
    refused("deleted texture bound", function () {
        var t = gl.createTexture();
        gl.deleteTexture(t);
        return gl.bindTexture(gl.TEXTURE_2D, t);
    });
    refused("uniform of a null location", function () { return gl.uniform1f(null, 1); });
    refused("pixelStorei unknown", function () { return gl.pixelStorei(0x1234, 1); });
    refused("two errors: the first is kept", function () {
        gl.enable(0x1234);
        gl.viewport(0, 0, -1, -1);
        return undefined;
    });

    // Precision formats as [rangeMin, rangeMax, precision] for each shader and kind.
    [["VERTEX_SHADER", "HIGH_FLOAT"], ["VERTEX_SHADER", "MEDIUM_FLOAT"], ["VERTEX_SHADER", "HIGH_INT"],
     ["FRAGMENT_SHADER", "HIGH_FLOAT"], ["FRAGMENT_SHADER", "MEDIUM_FLOAT"], ["FRAGMENT_SHADER", "LOW_FLOAT"],
     ["FRAGMENT_SHADER", "HIGH_INT"], ["FRAGMENT_SHADER", "LOW_INT"]].forEach(function (row) {
        var f = gl.getShaderPrecisionFormat(gl[row[0]], gl[row[1]]);
        say("precision " + row.join(" ") + " " + (f instanceof WebGLShaderPrecisionFormat) + " " +
            [f.rangeMin, f.rangeMax, f.precision].join(",") + " error=" + gl.getError());
    });
    refused("precision of an unknown shader", function () { return gl.getShaderPrecisionFormat(0x1234, gl.HIGH_FLOAT); });
    refused("precision of an unknown kind", function () { return gl.getShaderPrecisionFormat(gl.VERTEX_SHADER, 0x1234); });

    var attributes = gl.getContextAttributes();
    say("attributes " + Object.keys(attributes).filter(function (key) {
        return key !== "antialias" && key !== "xrCompatible";
    }).sort().map(function (key) { return key + "=" + attributes[key]; }).join(" "));
    var asked = document.createElement("canvas").getContext("webgl", {
        alpha: false, depth: false, stencil: true, preserveDrawingBuffer: true
    }).getContextAttributes();
    say("asked attributes " + ["alpha", "depth", "stencil", "preserveDrawingBuffer"].map(function (key) {
        return key + "=" + asked[key];
    }).join(" "));
    say("same attributes object " + (gl.getContextAttributes() === attributes));

    var names = gl.getSupportedExtensions();
    say("extensions " + Array.isArray(names) + " all given " + names.every(function (name) {
        return gl.getExtension(name) !== null;
    }));
    ["ANGLE_instanced_arrays", "OES_vertex_array_object", "OES_element_index_uint", "OES_standard_derivatives",
     "OES_texture_float", "OES_texture_half_float", "WEBGL_depth_texture", "EXT_blend_minmax",
     "WEBGL_lose_context"].forEach(function (name) {
        var extension = gl.getExtension(name);
        var listed = names.indexOf(name) >= 0;
        console.log("offered " + name + " " + listed);
        say("extension " + name + " given as listed " + (listed === (extension !== null)) + " same again " +
            (gl.getExtension(name) === extension) + " any case " + (gl.getExtension(name.toLowerCase()) === extension));
    });
    say("extension unknown " + gl.getExtension("NO_such_extension") + " error=" + gl.getError());
    say("lost " + gl.isContextLost() + " error=" + gl.getError());
    say("done");
})();
