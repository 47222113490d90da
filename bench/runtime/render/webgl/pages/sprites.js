// ?sprites=N bouncing textured sprites a frame (default 10,000) on a canvas of ?width=W&height=H
// (default: the window). With ?calls=0 (the default) they are drawn in shared batches; with
// ?calls=K every sprite is drawn by K draw calls of its own, each a horizontal strip of it placed by
// one uniform4f, as engines that draw sprite by sprite do. After a warm-up it measures its own
// frame rate over ?frames=N animation frames (default 120) and logs "sprites: fps=F frames=N error=E".
// A one-pixel read-back opens and closes the measured window: a browser whose GL runs in another
// process can queue hundreds of frames behind the page's animation frames, so without it the rate
// counts frames issued, not frames drawn. ?sync=0 leaves the read-backs out; ?sync=2 reads back
// every frame. The line also gives the median and 99th percentile of the frame times, in ms
// ("p50=A p99=B"): with ?sync=2 those of frames drawn.
(function () {
    "use strict";

    var SIZE = 16, WARMUP = 30;
    // Batches of 1000 quads (one bufferSubData, one drawElements), as 2D engines flush a fixed vertex batch.
    var BATCH = 1000;
    function parameter(name, fallback) {
        var match = new RegExp("[?&]" + name + "=(\\d+)").exec((window.location && window.location.search) || "");
        return match ? parseInt(match[1], 10) : fallback;
    }
    var SPRITES = parameter("sprites", 10000), CALLS = parameter("calls", 0);
    var FRAMES = parameter("frames", 120), SYNC = parameter("sync", 1);
    var W = parameter("width", window.innerWidth), H = parameter("height", window.innerHeight);

    var canvas = document.createElement("canvas");
    canvas.width = W;
    canvas.height = H;
    canvas.style.width = W + "px";
    canvas.style.height = H + "px";
    document.body.appendChild(canvas);
    var gl = canvas.getContext("webgl", { antialias: false, alpha: false, depth: false });
    if (!gl) {
        console.log("sprites: no webgl");
        return;
    }

    function shader(type, source) {
        var s = gl.createShader(type);
        gl.shaderSource(s, source);
        gl.compileShader(s);
        return s;
    }
    var program = gl.createProgram();
    gl.attachShader(program, shader(gl.VERTEX_SHADER, CALLS === 0
        ? "attribute vec2 a_pos; attribute vec2 a_uv; uniform vec2 u_size; varying vec2 v_uv;\n" +
          "void main() { v_uv = a_uv; gl_Position = vec4(a_pos / u_size * vec2(2.0, -2.0) + vec2(-1.0, 1.0), 0.0, 1.0); }"
        // a_pos is the unit quad; u_strip is (x, y, top, bottom): the sprite's corner and the strip's rows.
        : "attribute vec2 a_pos; uniform vec2 u_size; uniform vec4 u_strip; varying vec2 v_uv;\n" +
          "void main() { float v = mix(u_strip.z, u_strip.w, a_pos.y); v_uv = vec2(a_pos.x, v);\n" +
          "  vec2 p = u_strip.xy + vec2(a_pos.x, v) * " + SIZE.toFixed(1) + ";\n" +
          "  gl_Position = vec4(p / u_size * vec2(2.0, -2.0) + vec2(-1.0, 1.0), 0.0, 1.0); }"));
    gl.attachShader(program, shader(gl.FRAGMENT_SHADER,
        "precision mediump float; uniform sampler2D u_tex; varying vec2 v_uv;\n" +
        "void main() { gl_FragColor = texture2D(u_tex, v_uv); }"));
    gl.bindAttribLocation(program, 0, "a_pos");
    gl.bindAttribLocation(program, 1, "a_uv");
    gl.linkProgram(program);
    gl.useProgram(program);
    gl.uniform2f(gl.getUniformLocation(program, "u_size"), W, H);
    gl.uniform1i(gl.getUniformLocation(program, "u_tex"), 0);

    // One 32x32 texture: a shaded disc on transparent ground.
    var T = 32, pixels = new Uint8Array(T * T * 4);
    for (var y = 0; y < T; ++y) {
        for (var x = 0; x < T; ++x) {
            var dx = x - 15.5, dy = y - 15.5, inside = dx * dx + dy * dy < 15.5 * 15.5;
            pixels.set(inside ? [255 - x * 4, 128 + y * 3, 200, 255] : [0, 0, 0, 0], (y * T + x) * 4);
        }
    }
    var texture = gl.createTexture();
    gl.bindTexture(gl.TEXTURE_2D, texture);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.LINEAR);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, T, T, 0, gl.RGBA, gl.UNSIGNED_BYTE, pixels);

    var strip = gl.getUniformLocation(program, "u_strip");

    // Four vertices (x, y, u, v) a sprite; the indices never change.
    var vertices = new Float32Array(SPRITES * 16);
    var indices = new Uint16Array(BATCH * 6);
    for (var i = 0; i < BATCH; ++i) {
        indices.set([i * 4, i * 4 + 1, i * 4 + 2, i * 4, i * 4 + 2, i * 4 + 3], i * 6);
    }
    var vertexBuffer = gl.createBuffer();
    gl.bindBuffer(gl.ARRAY_BUFFER, vertexBuffer);
    if (CALLS === 0) {
        gl.bufferData(gl.ARRAY_BUFFER, BATCH * 16 * 4, gl.DYNAMIC_DRAW);
        var indexBuffer = gl.createBuffer();
        gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, indexBuffer);
        gl.bufferData(gl.ELEMENT_ARRAY_BUFFER, indices, gl.STATIC_DRAW);
        gl.enableVertexAttribArray(0);
        gl.enableVertexAttribArray(1);
        gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 16, 0);
        gl.vertexAttribPointer(1, 2, gl.FLOAT, false, 16, 8);
    } else {
        gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([0, 0, 1, 0, 0, 1, 1, 1]), gl.STATIC_DRAW);
        gl.enableVertexAttribArray(0);
        gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 8, 0);
    }
    gl.enable(gl.BLEND);
    gl.blendFunc(gl.SRC_ALPHA, gl.ONE_MINUS_SRC_ALPHA);
    gl.viewport(0, 0, W, H);
    gl.clearColor(0.1, 0.1, 0.15, 1);

    // A fixed pseudo-random start, so every renderer draws the same frames.
    var seed = 12345;
    function random() {
        seed = (seed * 1103515245 + 12345) % 2147483648;
        return seed / 2147483648;
    }
    var px = new Float32Array(SPRITES), py = new Float32Array(SPRITES);
    var vx = new Float32Array(SPRITES), vy = new Float32Array(SPRITES);
    for (var s = 0; s < SPRITES; ++s) {
        px[s] = random() * (W - SIZE);
        py[s] = random() * (H - SIZE);
        vx[s] = (random() - 0.5) * 8;
        vy[s] = (random() - 0.5) * 8;
    }
    for (var q = 0; q < SPRITES; ++q) {
        vertices.set([0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 0, 1], q * 16);
    }

    function move() {
        for (var s = 0; s < SPRITES; ++s) {
            var x = px[s] + vx[s], y = py[s] + vy[s];
            if (x < 0 || x > W - SIZE) { vx[s] = -vx[s]; x = px[s]; }
            if (y < 0 || y > H - SIZE) { vy[s] = -vy[s]; y = py[s]; }
            px[s] = x;
            py[s] = y;
            var o = s * 16;
            vertices[o] = x;             vertices[o + 1] = y;
            vertices[o + 4] = x + SIZE;  vertices[o + 5] = y;
            vertices[o + 8] = x + SIZE;  vertices[o + 9] = y + SIZE;
            vertices[o + 12] = x;        vertices[o + 13] = y + SIZE;
        }
    }

    function drawSpriteBySprite() {
        var rows = 1 / CALLS;
        for (var s = 0; s < SPRITES; ++s) {
            for (var c = 0; c < CALLS; ++c) {
                gl.uniform4f(strip, px[s], py[s], c * rows, (c + 1) * rows);
                gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
            }
        }
    }

    function draw() {
        gl.clear(gl.COLOR_BUFFER_BIT);
        if (CALLS > 0) {
            drawSpriteBySprite();
            return;
        }
        for (var first = 0; first < SPRITES; first += BATCH) {
            var count = Math.min(BATCH, SPRITES - first);
            gl.bufferSubData(gl.ARRAY_BUFFER, 0, vertices.subarray(first * 16, (first + count) * 16));
            gl.drawElements(gl.TRIANGLES, count * 6, gl.UNSIGNED_SHORT, 0);
        }
    }

    var now = window.performance && window.performance.now ? function () { return window.performance.now(); }
                                                            : function () { return Date.now(); };
    // Waits until every frame drawn so far is on the canvas.
    var probe = new Uint8Array(4);
    function drawn() {
        if (SYNC) {
            gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, probe);
        }
    }

    function percentile(sorted, p) {
        return sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * p))];
    }

    var frame = 0, start = 0, last = 0, times = [];
    function tick() {
        move();
        draw();
        ++frame;
        if (SYNC === 2 && frame > WARMUP) {
            drawn();
        }
        if (frame === WARMUP) {
            drawn();
            // Tells a watcher of the process that the measured frames start (it reads CPU clocks then).
            console.log("sprites: measuring");
            start = last = now();
        } else if (frame > WARMUP && frame <= WARMUP + FRAMES) {
            var t = now();
            times.push(t - last);
            last = t;
        }
        if (frame === WARMUP + FRAMES) {
            drawn();
            var fps = FRAMES * 1000 / (now() - start);
            times.sort(function (a, b) { return a - b; });
            console.log("sprites: fps=" + fps.toFixed(1) + " frames=" + FRAMES + " error=" + gl.getError() +
                        " p50=" + percentile(times, 0.5).toFixed(2) + " p99=" + percentile(times, 0.99).toFixed(2));
        }
        window.requestAnimationFrame(tick);
    }
    window.requestAnimationFrame(tick);
})();
