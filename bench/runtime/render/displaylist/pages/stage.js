// A stage of ?sprites=N bouncing bitmaps of ?bitmap=S pixels square (default 10,000 of 16), or of ?texts=N moving text labels,
// drawn every animation frame either through the native display list (?mode=native: one node per
// sprite or label, moved by its setters, then nrRender) or through WebGL (?mode=webgl: vertices
// written in script and drawn in batches of 1,000 quads, labels from a text atlas made once with
// canvas 2D). After a warm-up it measures its own frame rate over ?frames=N frames (default 120)
// and logs "stage: fps=F frames=N error=E" (E is "blank" when the last frame drew nothing), after
// "stage: warm" where the measured frames begin.
// ?grid=1 places every item on whole pixels (both ways), as games that snap their sprites do.
(function () {
    "use strict";

    // Frames before the measured ones: the script engine compiles the per-frame loops well into
    // them (the WebGL way ran its first 200 frames of 10,000 sprites at half its later speed).
    var WARMUP = 300, BATCH = 1000, LABEL_W = 64, LABEL_H = 16;
    function parameter(name, fallback) {
        var match = new RegExp("[?&]" + name + "=(\\w+)").exec((window.location && window.location.search) || "");
        return match ? match[1] : fallback;
    }
    var NATIVE = parameter("mode", "native") === "native";
    var TEXTS = parseInt(parameter("texts", "0"), 10);
    var COUNT = TEXTS > 0 ? TEXTS : parseInt(parameter("sprites", "10000"), 10);
    var FRAMES = parseInt(parameter("frames", "120"), 10);
    var GRID = parameter("grid", "0") === "1";
    var SIZE = parseInt(parameter("bitmap", "16"), 10);
    var W = parseInt(parameter("width", String(window.innerWidth)), 10);
    var H = parseInt(parameter("height", String(window.innerHeight)), 10);
    var ITEM_W = TEXTS > 0 ? LABEL_W : SIZE, ITEM_H = TEXTS > 0 ? LABEL_H : SIZE;

    // A fixed pseudo-random start, so both ways draw the same frames.
    var seed = 12345;
    function random() {
        seed = (seed * 1103515245 + 12345) % 2147483648;
        return seed / 2147483648;
    }
    var px = new Float32Array(COUNT), py = new Float32Array(COUNT);
    var vx = new Float32Array(COUNT), vy = new Float32Array(COUNT);
    for (var s = 0; s < COUNT; ++s) {
        px[s] = random() * (W - ITEM_W);
        py[s] = random() * (H - ITEM_H);
        vx[s] = (random() - 0.5) * 8;
        vy[s] = (random() - 0.5) * 8;
    }
    function move(place) {
        for (var s = 0; s < COUNT; ++s) {
            var x = px[s] + vx[s], y = py[s] + vy[s];
            if (x < 0 || x > W - ITEM_W) { vx[s] = -vx[s]; x = px[s]; }
            if (y < 0 || y > H - ITEM_H) { vy[s] = -vy[s]; y = py[s]; }
            px[s] = x;
            py[s] = y;
            place(s, GRID ? Math.round(x) : x, GRID ? Math.round(y) : y);
        }
    }
    function label(s) {
        return "label " + s;
    }

    var errors = function () { return 0; };
    // Reads the frame just drawn into `pixels` (W x H RGBA).
    var readFrame = function (pixels) {};
    var draw;
    // Whether the last frame drew anything: a way that draws nothing reports "error=blank".
    function drewSomething() {
        var pixels = new Uint8Array(W * H * 4);
        readFrame(pixels);
        for (var k = 0; k < pixels.length; ++k) {
            if (pixels[k] !== 0) {
                return true;
            }
        }
        return false;
    }

    function startNative(done) {
        var N = tavix_native.NativeDisplayObject;
        if (!N) {
            console.log("stage: no native display list");
            return;
        }
        var stage = new N(13), nodes = [];
        tavix_native.nrResize(W, H);
        readFrame = function (pixels) { tavix_native.nrGetPixels(0, 0, W, H, pixels); };
        function build(texture) {
            for (var s = 0; s < COUNT; ++s) {
                var node;
                if (TEXTS > 0) {
                    node = new N(7);
                    node.setFontSize(12);
                    node.setTextColor(0xFFFFFF);
                    node.setText(label(s));
                } else {
                    node = new N(1);
                    node.setTexture(texture);
                    node.setWidth(SIZE);
                    node.setHeight(SIZE);
                }
                stage.addChildAt(node, -1);
                nodes.push(node);
            }
            draw = function () {
                move(function (s, x, y) {
                    nodes[s].setX(x);
                    nodes[s].setY(y);
                });
                tavix_native.updateNativeRender();
                tavix_native.nrRender();
            };
            done();
        }
        if (TEXTS > 0) {
            build(null);
            return;
        }
        nativeDiscTexture(build);
    }

    function startWebGL(done) {
        var canvas = document.createElement("canvas");
        canvas.width = W;
        canvas.height = H;
        canvas.style.width = W + "px";
        canvas.style.height = H + "px";
        document.body.appendChild(canvas);
        var gl = canvas.getContext("webgl", { antialias: false, alpha: false, depth: false });
        if (!gl) {
            console.log("stage: no webgl");
            return;
        }
        errors = function () { return gl.getError(); };
        readFrame = function (pixels) { gl.readPixels(0, 0, W, H, gl.RGBA, gl.UNSIGNED_BYTE, pixels); };
        function shader(type, source) {
            var s = gl.createShader(type);
            gl.shaderSource(s, source);
            gl.compileShader(s);
            return s;
        }
        var program = gl.createProgram();
        gl.attachShader(program, shader(gl.VERTEX_SHADER,
            "attribute vec2 a_pos; attribute vec2 a_uv; uniform vec2 u_size; varying vec2 v_uv;\n" +
            "void main() { v_uv = a_uv; gl_Position = vec4(a_pos / u_size * vec2(2.0, -2.0) + vec2(-1.0, 1.0), 0.0, 1.0); }"));
        gl.attachShader(program, shader(gl.FRAGMENT_SHADER,
            "precision mediump float; uniform sampler2D u_tex; varying vec2 v_uv;\n" +
            "void main() { gl_FragColor = texture2D(u_tex, v_uv); }"));
        gl.bindAttribLocation(program, 0, "a_pos");
        gl.bindAttribLocation(program, 1, "a_uv");
        gl.linkProgram(program);
        gl.useProgram(program);
        gl.uniform2f(gl.getUniformLocation(program, "u_size"), W, H);
        gl.uniform1i(gl.getUniformLocation(program, "u_tex"), 0);

        // Sprites sample the whole disc; labels their row of a text atlas made once.
        var source, rows = 1;
        if (TEXTS > 0) {
            var columns = 16;
            rows = Math.ceil(COUNT / columns);
            source = document.createElement("canvas");
            source.width = columns * LABEL_W;
            source.height = rows * LABEL_H;
            var ctx = source.getContext("2d");
            ctx.font = "12px Arial";
            ctx.fillStyle = "#ffffff";
            ctx.textBaseline = "middle";
            for (var t = 0; t < COUNT; ++t) {
                ctx.fillText(label(t), (t % columns) * LABEL_W + 2, Math.floor(t / columns) * LABEL_H + LABEL_H / 2);
            }
        } else {
            source = discCanvas();
        }
        var texture = gl.createTexture();
        gl.bindTexture(gl.TEXTURE_2D, texture);
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.LINEAR);
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
        gl.pixelStorei(gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL, true);
        gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, source);

        var vertices = new Float32Array(COUNT * 16);
        for (var q = 0; q < COUNT; ++q) {
            var u0 = 0, v0 = 0, u1 = 1, v1 = 1;
            if (TEXTS > 0) {
                u0 = (q % 16) / 16;
                u1 = u0 + 1 / 16;
                v0 = Math.floor(q / 16) / rows;
                v1 = v0 + 1 / rows;
            }
            vertices.set([0, 0, u0, v0, 0, 0, u1, v0, 0, 0, u1, v1, 0, 0, u0, v1], q * 16);
        }
        var indices = new Uint16Array(BATCH * 6);
        for (var i = 0; i < BATCH; ++i) {
            indices.set([i * 4, i * 4 + 1, i * 4 + 2, i * 4, i * 4 + 2, i * 4 + 3], i * 6);
        }
        gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
        gl.bufferData(gl.ARRAY_BUFFER, BATCH * 16 * 4, gl.DYNAMIC_DRAW);
        gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, gl.createBuffer());
        gl.bufferData(gl.ELEMENT_ARRAY_BUFFER, indices, gl.STATIC_DRAW);
        gl.enableVertexAttribArray(0);
        gl.enableVertexAttribArray(1);
        gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 16, 0);
        gl.vertexAttribPointer(1, 2, gl.FLOAT, false, 16, 8);
        gl.enable(gl.BLEND);
        gl.blendFunc(gl.ONE, gl.ONE_MINUS_SRC_ALPHA);
        gl.viewport(0, 0, W, H);
        gl.clearColor(0, 0, 0, 0);
        draw = function () {
            move(function (s, x, y) {
                var o = s * 16;
                vertices[o] = x;             vertices[o + 1] = y;
                vertices[o + 4] = x + ITEM_W; vertices[o + 5] = y;
                vertices[o + 8] = x + ITEM_W; vertices[o + 9] = y + ITEM_H;
                vertices[o + 12] = x;        vertices[o + 13] = y + ITEM_H;
            });
            gl.clear(gl.COLOR_BUFFER_BIT);
            for (var first = 0; first < COUNT; first += BATCH) {
                var count = Math.min(BATCH, COUNT - first);
                gl.bufferSubData(gl.ARRAY_BUFFER, 0, vertices.subarray(first * 16, (first + count) * 16));
                gl.drawElements(gl.TRIANGLES, count * 6, gl.UNSIGNED_SHORT, 0);
            }
        };
        done();
    }

    var now = window.performance && window.performance.now ? function () { return window.performance.now(); }
                                                            : function () { return Date.now(); };
    var frame = 0, start = 0;
    function tick() {
        draw();
        ++frame;
        if (frame === WARMUP) {
            // The benchmark reads the threads' CPU times here and at the result line.
            console.log("stage: warm");
            start = now();
        } else if (frame === WARMUP + FRAMES) {
            var fps = FRAMES * 1000 / (now() - start);
            var error = drewSomething() ? errors() : "blank";
            console.log("stage: fps=" + fps.toFixed(1) + " frames=" + FRAMES + " error=" + error);
        }
        window.requestAnimationFrame(tick);
    }
    (NATIVE ? startNative : startWebGL)(function () { window.requestAnimationFrame(tick); });
})();
