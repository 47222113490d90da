// A fixed WebGL scene that a browser and the runtime must draw alike. Shapes are large, edges sit
// on pixel boundaries (or a quarter pixel off them for slanted edges) and textures are sampled
// nearest at whole-number scales, so that no pixel depends on one renderer's rasterisation rules.
(function () {
    "use strict";

    var W = 480, H = 320;
    // Sized before it joins the page, at half size: the context must follow the later resize.
    var canvas = document.createElement("canvas");
    canvas.width = W / 2;
    canvas.height = H / 2;
    canvas.style.width = W + "px";
    canvas.style.height = H + "px";
    document.body.appendChild(canvas);

    var gl = canvas.getContext("webgl", { antialias: false, alpha: false, depth: false, stencil: true,
                                          preserveDrawingBuffer: true });
    if (!gl) {
        console.log("scene: no webgl");
        return;
    }
    // Resized after the context exists: the drawing buffer follows the canvas.
    canvas.width = W;
    canvas.height = H;

    var supported = gl.getSupportedExtensions() || [];
    var floatTextures = gl.getExtension("OES_texture_float");
    var derivatives = gl.getExtension("OES_standard_derivatives");

    function shader(type, source) {
        var s = gl.createShader(type);
        gl.shaderSource(s, source);
        gl.compileShader(s);
        if (!gl.getShaderParameter(s, gl.COMPILE_STATUS)) {
            console.log("scene: shader error " + gl.getShaderInfoLog(s));
        }
        return s;
    }

    // Attributes bound to fixed slots so one vertex layout serves every program.
    function program(vertex, fragment) {
        var p = gl.createProgram();
        gl.attachShader(p, shader(gl.VERTEX_SHADER, vertex));
        gl.attachShader(p, shader(gl.FRAGMENT_SHADER, fragment));
        gl.bindAttribLocation(p, 0, "a_pos");
        gl.bindAttribLocation(p, 1, "a_extra");
        gl.linkProgram(p);
        if (!gl.getProgramParameter(p, gl.LINK_STATUS)) {
            console.log("scene: link error " + gl.getProgramInfoLog(p));
        }
        return p;
    }

    // Positions are in pixels of the target, origin bottom-left as GL has it.
    var vertexTextured =
        "attribute vec2 a_pos; attribute vec2 a_extra; uniform vec2 u_size; varying vec2 v_uv;\n" +
        "void main() { v_uv = a_extra; gl_Position = vec4(a_pos / u_size * 2.0 - 1.0, 0.0, 1.0); }";
    var vertexColoured =
        "attribute vec2 a_pos; attribute vec4 a_extra; uniform vec2 u_size;\n" +
        "varying vec4 v_color; varying vec2 v_px;\n" +
        "void main() { v_color = a_extra; v_px = a_pos;\n" +
        "  gl_Position = vec4(a_pos / u_size * 2.0 - 1.0, 0.0, 1.0); }";

    var textured = program(vertexTextured,
        "precision mediump float; uniform sampler2D u_tex; uniform vec4 u_tint; varying vec2 v_uv;\n" +
        "void main() { gl_FragColor = texture2D(u_tex, v_uv) * u_tint; }");
    // Shows the framebuffer's texture opaque: its alpha took part in the blending there.
    var opaque = program(vertexTextured,
        "precision mediump float; uniform sampler2D u_tex; varying vec2 v_uv;\n" +
        "void main() { gl_FragColor = vec4(texture2D(u_tex, v_uv).rgb, 1.0); }");
    // Float texels above 1 and below 0 survive the upload only in a float texture.
    var floats = program(vertexTextured,
        "precision highp float; uniform sampler2D u_tex; varying vec2 v_uv;\n" +
        "void main() { vec4 t = texture2D(u_tex, v_uv);\n" +
        "  gl_FragColor = vec4(t.r * 0.5, t.g + 0.75, t.b * 0.25, 1.0); }");
    var coloured = program(vertexColoured,
        "precision mediump float; varying vec4 v_color;\n" +
        "void main() { gl_FragColor = v_color; }");
    var slopes = derivatives ? program(vertexColoured,
        "#extension GL_OES_standard_derivatives : enable\n" +
        "precision highp float; varying vec4 v_color; varying vec2 v_px;\n" +
        "void main() { vec2 w = fwidth(v_px * v_px / 1024.0);\n" +
        "  gl_FragColor = vec4(w.x, w.y * 4.0, v_color.a * 0.5, 1.0); }") : null;

    // Unit-square shapes placed by a matrix, coloured from a uniform array by a constant attribute.
    var placed = program(
        "attribute vec2 a_pos; attribute vec4 a_extra; uniform vec2 u_size; uniform mat3 u_matrix;\n" +
        "uniform vec4 u_colors[3]; uniform float u_depth; varying vec4 v_color;\n" +
        "void main() { v_color = u_colors[int(a_extra.x)]; vec3 p = u_matrix * vec3(a_pos, 1.0);\n" +
        "  gl_Position = vec4(p.xy / u_size * 2.0 - 1.0, u_depth, 1.0); }",
        "precision mediump float; varying vec4 v_color;\n" +
        "void main() { gl_FragColor = v_color; }");

    function use(p, width, height) {
        gl.useProgram(p);
        gl.uniform2f(gl.getUniformLocation(p, "u_size"), width, height);
        var sampler = gl.getUniformLocation(p, "u_tex");
        if (sampler) {
            gl.uniform1i(sampler, 0);
        }
        return p;
    }

    function texture(width, height, format, type, pixels) {
        var t = gl.createTexture();
        gl.bindTexture(gl.TEXTURE_2D, t);
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
        gl.texImage2D(gl.TEXTURE_2D, 0, format, width, height, 0, format, type, pixels);
        return t;
    }

    // An 8x8 checker of four colours, then a 2x2 white block written over one corner.
    var checkerPixels = new Uint8Array(8 * 8 * 4);
    var palette = [[230, 60, 40, 255], [40, 200, 90, 255], [50, 90, 230, 255], [240, 220, 50, 255]];
    for (var y = 0; y < 8; ++y) {
        for (var x = 0; x < 8; ++x) {
            var c = palette[((x >> 1) + (y >> 1) * 3 + (x & 1)) % 4];
            checkerPixels.set(c, (y * 8 + x) * 4);
        }
    }
    var checker = texture(8, 8, gl.RGBA, gl.UNSIGNED_BYTE, checkerPixels);
    gl.texSubImage2D(gl.TEXTURE_2D, 0, 6, 0, 2, 2, gl.RGBA, gl.UNSIGNED_BYTE,
                     new Uint8Array([255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
                                     255, 255, 255, 255]));

    // Three RGB texels a row: rows of 9 bytes only line up with an unpack alignment of 1.
    gl.pixelStorei(gl.UNPACK_ALIGNMENT, 1);
    var stripe = texture(3, 2, gl.RGB, gl.UNSIGNED_BYTE,
                         new Uint8Array([255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0, 0, 255, 255, 255, 0, 255]));
    gl.pixelStorei(gl.UNPACK_ALIGNMENT, 4);

    var floatTexture = floatTextures ? texture(2, 2, gl.RGBA, gl.FLOAT, new Float32Array([
        1.6, -0.5, 2.0, 1, 0.2, 0.1, 3.2, 1,
        0.0, 0.2, 0.8, 1, 1.9, -1.0, 0.4, 1])) : null;

    // Given bottom row last and straight alpha; both unpack flags apply to typed arrays as well.
    gl.pixelStorei(gl.UNPACK_FLIP_Y_WEBGL, true);
    gl.pixelStorei(gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL, true);
    var flipped = texture(2, 2, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array([
        250, 40, 40, 255, 40, 250, 40, 128, 60, 60, 250, 64, 250, 250, 250, 192]));
    gl.pixelStorei(gl.UNPACK_FLIP_Y_WEBGL, false);
    gl.pixelStorei(gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL, false);

    var packed565 = texture(2, 1, gl.RGB, gl.UNSIGNED_SHORT_5_6_5, new Uint16Array([0xF810, 0x07FF]));
    var packed4444 = texture(2, 1, gl.RGBA, gl.UNSIGNED_SHORT_4_4_4_4, new Uint16Array([0xF80F, 0x4C8F]));

    // 4x4 blocks of one colour, so every mipmap level down to 4x4 holds exact block colours.
    var blockPixels = new Uint8Array(16 * 16 * 4);
    for (var by = 0; by < 16; ++by) {
        for (var bx = 0; bx < 16; ++bx) {
            blockPixels.set(palette[((bx >> 2) + (by >> 2)) % 4], (by * 16 + bx) * 4);
        }
    }
    var mipmapped = texture(16, 16, gl.RGBA, gl.UNSIGNED_BYTE, blockPixels);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST_MIPMAP_NEAREST);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.REPEAT);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.REPEAT);
    gl.generateMipmap(gl.TEXTURE_2D);

    // Typed arrays that start inside their buffer: only the viewed bytes may be read.
    var offsetPixels = new Uint8Array(32);
    offsetPixels.fill(255, 0, 16);
    offsetPixels.set([20, 20, 20, 255, 200, 120, 40, 255, 40, 120, 200, 255, 230, 230, 230, 255], 16);
    var offsetTexture = texture(2, 2, gl.RGBA, gl.UNSIGNED_BYTE, offsetPixels.subarray(16));
    var offsetColours = new Float32Array([1, 0, 0, 1, 0.2, 0.8, 0.4, 1, 0.6, 0.2, 0.8, 1, 0.9, 0.9, 0.2, 1]);

    // Short positions and normalised byte colours in one interleaved buffer, drawn by byte indices.
    var packedData = new DataView(new ArrayBuffer(4 * 8));
    [[96, 248, 255, 0, 0], [160, 248, 0, 255, 0], [160, 312, 0, 0, 255], [96, 312, 255, 255, 0]].forEach(
        function (v, i) {
            packedData.setInt16(i * 8, v[0], true);
            packedData.setInt16(i * 8 + 2, v[1], true);
            packedData.setUint32(i * 8 + 4, (v[2] | v[3] << 8 | v[4] << 16 | 255 << 24) >>> 0, true);
        });
    var packedVertices = gl.createBuffer();
    gl.bindBuffer(gl.ARRAY_BUFFER, packedVertices);
    gl.bufferData(gl.ARRAY_BUFFER, packedData.buffer, gl.STATIC_DRAW);
    var byteIndices = gl.createBuffer();
    gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, byteIndices);
    gl.bufferData(gl.ELEMENT_ARRAY_BUFFER, new Uint8Array([7, 0, 1, 2, 0, 2, 3]).subarray(1), gl.STATIC_DRAW);

    // Filled each frame: from the screen by copyTexImage2D, from the framebuffer by readPixels.
    var copied = texture(64, 64, gl.RGB, gl.UNSIGNED_BYTE, null);
    var readBack = texture(16, 16, gl.RGBA, gl.UNSIGNED_BYTE, null);
    var readPixels = new Uint8Array(16 * 16 * 4);

    // The offscreen target: a 64x64 texture behind a framebuffer, with a depth renderbuffer.
    var target = texture(64, 64, gl.RGBA, gl.UNSIGNED_BYTE, null);
    var depth = gl.createRenderbuffer();
    gl.bindRenderbuffer(gl.RENDERBUFFER, depth);
    gl.renderbufferStorage(gl.RENDERBUFFER, gl.DEPTH_COMPONENT16, 64, 64);
    var framebuffer = gl.createFramebuffer();
    gl.bindFramebuffer(gl.FRAMEBUFFER, framebuffer);
    gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, target, 0);
    gl.framebufferRenderbuffer(gl.FRAMEBUFFER, gl.DEPTH_ATTACHMENT, gl.RENDERBUFFER, depth);
    var status = gl.checkFramebufferStatus(gl.FRAMEBUFFER);
    gl.bindFramebuffer(gl.FRAMEBUFFER, null);

    // Interleaved position + texture coordinate quads, two triangles each.
    function quad(x0, y0, x1, y1) {
        return [x0, y0, 0, 0, x1, y0, 1, 0, x0, y1, 0, 1, x1, y0, 1, 0, x1, y1, 1, 1, x0, y1, 0, 1];
    }
    var quadData = [].concat(
        quad(8, 8, 56, 56),        // 0: checker into the framebuffer, 6 pixels a texel
        quad(16, 16, 208, 208),    // 6: framebuffer texture on screen, 3 pixels a texel
        quad(224, 16, 304, 96),    // 12: float texture, 40 pixels a texel
        quad(224, 112, 304, 144),  // 18: derivative slopes
        quad(16, 216, 136, 236),   // 24: RGB stripe texture, 40 x 10 pixels a texel
        quad(0, 0, W, H),          // 30: the whole screen
        quad(328, 248, 392, 312),  // 36: flipped, premultiplied texture, 32 pixels a texel
        quad(400, 280, 472, 312),  // 42: 5-6-5 texture
        quad(400, 248, 472, 280),  // 48: 4-4-4-4 texture
        quad(328, 96, 392, 160),   // 54: the copy of the screen, 1:1
        quad(400, 96, 464, 160),   // 60: pixels read back, 4 pixels a texel
        quad(336, 176, 464, 240),  // 66: checker through the stencil
        [400, 16, 0, 0, 464, 16, 16, 0, 400, 80, 0, 16,  // 72: mipmapped, 4 texels a pixel
         464, 16, 16, 0, 464, 80, 16, 16, 400, 80, 0, 16],
        quad(16, 248, 80, 312));   // 78: texture from an offset view, 32 pixels a texel
    // The unit square as a strip (0) and a fan (4), and a diamond fan around its centre (8).
    var unit = gl.createBuffer();
    gl.bindBuffer(gl.ARRAY_BUFFER, unit);
    gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([
        0, 0, 1, 0, 0, 1, 1, 1,
        0, 0, 1, 0, 1, 1, 0, 1,
        0.5, 0.5, 0.5, 0, 1, 0.5, 0.5, 1, 0, 0.5, 0.5, 0]), gl.STATIC_DRAW);
    var quads = gl.createBuffer();
    gl.bindBuffer(gl.ARRAY_BUFFER, quads);
    gl.bufferData(gl.ARRAY_BUFFER, new Float32Array(quadData), gl.STATIC_DRAW);

    // Indexed shapes with one colour per vertex: position (2) + RGBA (4) per vertex.
    var shapeVertices = new Float32Array([
        4.25, 30.25, 1, 1, 1, 0.5,   // 0  translucent band across the framebuffer
        60.25, 30.25, 1, 1, 1, 0.5,
        60.25, 44.25, 1, 0, 1, 0.5,
        4.25, 44.25, 1, 0, 1, 0.5,
        20.25, 4.25, 0, 1, 1, 0.75,  // 4  a triangle over the lower part
        44.25, 4.25, 0, 1, 1, 0.75,
        32.25, 26.25, 0, 0, 0, 0.75,
        140.25, 60.25, 1, 0.5, 0, 0.6,  // 7  a screen-space band across the picture and the side
        316.25, 60.25, 1, 0.5, 0, 0.6,
        316.25, 100.25, 1, 1, 0, 0.6,
        140.25, 100.25, 1, 1, 0, 0.6
    ]);
    var shapeIndices = new Uint16Array([0, 1, 2, 0, 2, 3, 4, 5, 6, 7, 8, 9, 7, 9, 10]);
    var shapes = gl.createBuffer();
    gl.bindBuffer(gl.ARRAY_BUFFER, shapes);
    gl.bufferData(gl.ARRAY_BUFFER, shapeVertices.byteLength, gl.STATIC_DRAW);
    gl.bufferSubData(gl.ARRAY_BUFFER, 0, shapeVertices);
    var indices = gl.createBuffer();
    gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, indices);
    gl.bufferData(gl.ELEMENT_ARRAY_BUFFER, shapeIndices, gl.STATIC_DRAW);

    gl.enableVertexAttribArray(0);
    gl.enableVertexAttribArray(1);

    function quadLayout() {
        gl.bindBuffer(gl.ARRAY_BUFFER, quads);
        gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 16, 0);
        gl.vertexAttribPointer(1, 2, gl.FLOAT, false, 16, 8);
    }
    function shapeLayout() {
        gl.bindBuffer(gl.ARRAY_BUFFER, shapes);
        gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 24, 0);
        gl.vertexAttribPointer(1, 4, gl.FLOAT, false, 24, 8);
    }
    // (x, y) -> (a x + c y + tx, b x + d y + ty), as GL's column-major mat3.
    function drawUnit(mode, first, count, a, b, c, d, tx, ty, colour, z) {
        gl.uniformMatrix3fv(gl.getUniformLocation(placed, "u_matrix"), false,
                            new Float32Array([a, b, 0, c, d, 0, tx, ty, 1]));
        gl.uniform1f(gl.getUniformLocation(placed, "u_depth"), z || 0);
        gl.vertexAttrib4f(1, colour, 0, 0, 1);
        gl.drawArrays(mode, first, count);
    }
    function usePlaced(width, height) {
        use(placed, width, height);
        gl.uniform4fv(gl.getUniformLocation(placed, "u_colors"), new Float32Array([
            0.9, 0.5, 0.1, 1, 0.3, 0.1, 0.6, 1, 0.1, 0.7, 0.7, 1]));
        gl.bindBuffer(gl.ARRAY_BUFFER, unit);
        gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 8, 0);
        gl.disableVertexAttribArray(1);
    }
    function drawTextured(p, tex, first) {
        gl.bindTexture(gl.TEXTURE_2D, tex);
        gl.drawArrays(gl.TRIANGLES, first, 6);
        return p;
    }

    function drawOffscreen() {
        gl.bindFramebuffer(gl.FRAMEBUFFER, framebuffer);
        gl.viewport(0, 0, 64, 64);
        gl.disable(gl.BLEND);
        gl.clearColor(0.1, 0.2, 0.3, 1);
        gl.clear(gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT);

        quadLayout();
        gl.activeTexture(gl.TEXTURE0);
        use(textured, 64, 64);
        gl.uniform4f(gl.getUniformLocation(textured, "u_tint"), 1, 1, 1, 1);
        drawTextured(textured, checker, 0);

        gl.enable(gl.BLEND);
        gl.blendFunc(gl.SRC_ALPHA, gl.ONE_MINUS_SRC_ALPHA);
        shapeLayout();
        use(coloured, 64, 64);
        gl.drawElements(gl.TRIANGLES, 9, gl.UNSIGNED_SHORT, 0);
        gl.disable(gl.BLEND);

        // The nearer square, drawn first, stays in front of the one drawn after it.
        gl.enable(gl.DEPTH_TEST);
        gl.depthFunc(gl.LESS);
        usePlaced(64, 64);
        drawUnit(gl.TRIANGLE_STRIP, 0, 4, 20, 0, 0, 14, 2, 2, 0, 0.2);
        drawUnit(gl.TRIANGLE_STRIP, 0, 4, 18, 0, 0, 14, 10, 8, 2, 0.6);
        gl.disable(gl.DEPTH_TEST);
        gl.enableVertexAttribArray(1);

        // A scissored clear cuts a box out of the corner.
        gl.enable(gl.SCISSOR_TEST);
        gl.scissor(44, 48, 20, 16);
        gl.clearColor(0.9, 0.1, 0.8, 1);
        gl.clear(gl.COLOR_BUFFER_BIT);
        gl.disable(gl.SCISSOR_TEST);

        gl.readPixels(0, 0, 16, 16, gl.RGBA, gl.UNSIGNED_BYTE, readPixels);
        gl.bindTexture(gl.TEXTURE_2D, readBack);
        gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, 16, 16, gl.RGBA, gl.UNSIGNED_BYTE, readPixels);
        gl.bindFramebuffer(gl.FRAMEBUFFER, null);
    }

    function drawScreen() {
        gl.viewport(0, 0, W, H);
        gl.disable(gl.BLEND);
        gl.clearColor(0.05, 0.05, 0.08, 1);
        gl.clearStencil(0);
        gl.clear(gl.COLOR_BUFFER_BIT | gl.STENCIL_BUFFER_BIT);

        quadLayout();
        drawTextured(use(opaque, W, H), target, 6);
        // The picture's lower-left corner, copied from the screen, then a corner of it overwritten.
        gl.bindTexture(gl.TEXTURE_2D, copied);
        gl.copyTexImage2D(gl.TEXTURE_2D, 0, gl.RGB, 16, 16, 64, 64, 0);
        gl.copyTexSubImage2D(gl.TEXTURE_2D, 0, 48, 48, 24, 24, 16, 16);
        drawTextured(opaque, copied, 54);
        drawTextured(opaque, readBack, 60);
        drawTextured(opaque, packed565, 42);
        drawTextured(opaque, packed4444, 48);
        drawTextured(opaque, mipmapped, 72);
        if (floatTexture) {
            drawTextured(use(floats, W, H), floatTexture, 12);
        }
        drawTextured(use(textured, W, H), stripe, 24);
        gl.uniform4f(gl.getUniformLocation(textured, "u_tint"), 1, 1, 1, 1);
        gl.enable(gl.BLEND);
        gl.blendFunc(gl.ONE, gl.ONE_MINUS_SRC_ALPHA);  // the texture is premultiplied
        drawTextured(textured, flipped, 36);
        gl.disable(gl.BLEND);

        // A diamond drawn only into the stencil lets the checker through.
        usePlaced(W, H);
        gl.enable(gl.STENCIL_TEST);
        gl.stencilFunc(gl.ALWAYS, 1, 0xFF);
        gl.stencilOp(gl.KEEP, gl.KEEP, gl.REPLACE);
        gl.colorMask(false, false, false, false);
        drawUnit(gl.TRIANGLE_FAN, 8, 6, 128, 0, 0, 64, 336.25, 176.25, 0);
        gl.colorMask(true, true, true, true);
        gl.stencilFunc(gl.EQUAL, 1, 0xFF);
        gl.enableVertexAttribArray(1);
        quadLayout();
        drawTextured(use(textured, W, H), checker, 66);
        gl.disable(gl.STENCIL_TEST);

        // A square turned a quarter by its matrix, and a smaller fan on it.
        usePlaced(W, H);
        drawUnit(gl.TRIANGLE_STRIP, 0, 4, 0, 64, -64, 0, 392, 16, 2);
        drawUnit(gl.TRIANGLE_FAN, 4, 4, 32, 0, 0, 16, 336, 24, 1);
        // Colours from a view one colour into its array.
        gl.uniform4fv(gl.getUniformLocation(placed, "u_colors"), offsetColours.subarray(4));
        drawUnit(gl.TRIANGLE_STRIP, 0, 4, 64, 0, 0, 64, 176, 248, 0);
        drawUnit(gl.TRIANGLE_STRIP, 0, 4, 32, 0, 0, 32, 192, 264, 2);
        gl.enableVertexAttribArray(1);

        use(coloured, W, H);
        gl.bindBuffer(gl.ARRAY_BUFFER, packedVertices);
        gl.vertexAttribPointer(0, 2, gl.SHORT, false, 8, 0);
        gl.vertexAttribPointer(1, 4, gl.UNSIGNED_BYTE, true, 8, 4);
        gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, byteIndices);
        gl.drawElements(gl.TRIANGLES, 6, gl.UNSIGNED_BYTE, 0);
        gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, indices);

        quadLayout();
        drawTextured(use(textured, W, H), offsetTexture, 78);

        // Colour blends in while the screen's alpha stays opaque.
        gl.enable(gl.BLEND);
        gl.blendFuncSeparate(gl.SRC_ALPHA, gl.ONE_MINUS_SRC_ALPHA, gl.ZERO, gl.ONE);
        shapeLayout();
        use(coloured, W, H);
        gl.drawElements(gl.TRIANGLES, 6, gl.UNSIGNED_SHORT, 9 * 2);

        quadLayout();
        if (slopes) {
            gl.disable(gl.BLEND);
            drawTextured(use(slopes, W, H), null, 18);
            gl.enable(gl.BLEND);
        }
        // A full-screen tinted quad that only the scissor box lets through.
        gl.enable(gl.SCISSOR_TEST);
        gl.scissor(224, 160, 80, 64);
        use(textured, W, H);
        gl.uniform4f(gl.getUniformLocation(textured, "u_tint"), 0.2, 0.9, 0.6, 0.7);
        drawTextured(textured, checker, 30);
        gl.disable(gl.SCISSOR_TEST);
        gl.uniform4f(gl.getUniformLocation(textured, "u_tint"), 1, 1, 1, 1);
    }

    var reported = false;
    function frame() {
        drawOffscreen();
        drawScreen();
        if (!reported) {
            reported = true;
            // The runtime's flag tells whether its batched GL path drew the scene.
            var batched = typeof tavix_native !== "undefined" && tavix_native.nativeGLBatch === true;
            console.log("scene: drawn error=" + gl.getError() + " framebuffer=" + status +
                        " buffer=" + gl.drawingBufferWidth + "x" + gl.drawingBufferHeight + " batched=" + batched +
                        " extensions=" + supported.join(","));
        }
        window.requestAnimationFrame(frame);
    }
    // Drawn at once as well, so a screenshot taken right after loading already shows it.
    frame();
})();
