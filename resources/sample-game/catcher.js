// Star Catcher: stars fall through the night; tap them before they fall out of the screen. A round
// lasts 30 seconds and the best score is kept. The game draws with WebGL: its sprites come from an
// atlas painted once on a 2D canvas, and its words from a 2D canvas painted whenever they change.
// The page (web) and the mini-game start-up both hand it a `platform`:
//   gl, width, height (points), ratio (device pixels per point), createCanvas(width, height),
//   playPop(), loadBest(), saveBest(score), onTap(function (x, y)), requestFrame(callback)
(function (root) {
    "use strict";

    var kRoundSeconds = 30;
    var kMaxSprites = 600;
    // Atlas cells of kCell pixels (sharp on a 2x screen): four stars, then a round spark.
    var kCell = 128, kStarKinds = 4, kSparkCell = 4;
    var starColours = ["#ffd34d", "#ff6f91", "#6fd3ff", "#9dff7a"];

    // A small seeded generator, so a run without input always looks the same.
    function random(seed) {
        return function () {
            seed = (seed + 0x6D2B79F5) | 0;
            var t = Math.imul(seed ^ (seed >>> 15), 1 | seed);
            t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
            return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
        };
    }

    // ---- drawing -----------------------------------------------------------------------------

    var vertexShader =
        "attribute vec2 aPos; attribute vec2 aUv; attribute vec4 aColor;" +
        "uniform vec2 uScale; varying vec2 vUv; varying vec4 vColor;" +
        "void main() { gl_Position = vec4(aPos * uScale + vec2(-1.0, 1.0), 0.0, 1.0); vUv = aUv; vColor = aColor; }";
    var fragmentShader =
        "precision mediump float; uniform sampler2D uTexture; varying vec2 vUv; varying vec4 vColor;" +
        "void main() { gl_FragColor = texture2D(uTexture, vUv) * vColor; }";

    function compile(gl, type, source) {
        var shader = gl.createShader(type);
        gl.shaderSource(shader, source);
        gl.compileShader(shader);
        if (!gl.getShaderParameter(shader, gl.COMPILE_STATUS)) {
            throw new Error("shader: " + gl.getShaderInfoLog(shader));
        }
        return shader;
    }

    // Quads of textured, tinted sprites, drawn in one call per texture.
    function SpriteBatch(gl, width, height) {
        this.gl = gl;
        var program = gl.createProgram();
        gl.attachShader(program, compile(gl, gl.VERTEX_SHADER, vertexShader));
        gl.attachShader(program, compile(gl, gl.FRAGMENT_SHADER, fragmentShader));
        gl.bindAttribLocation(program, 0, "aPos");
        gl.bindAttribLocation(program, 1, "aUv");
        gl.bindAttribLocation(program, 2, "aColor");
        gl.linkProgram(program);
        if (!gl.getProgramParameter(program, gl.LINK_STATUS)) {
            throw new Error("program: " + gl.getProgramInfoLog(program));
        }
        gl.useProgram(program);
        this.program = program;
        this.scaleAt = gl.getUniformLocation(program, "uScale");
        gl.uniform2f(this.scaleAt, 2 / width, -2 / height);
        gl.uniform1i(gl.getUniformLocation(program, "uTexture"), 0);
        this.vertices = new Float32Array(kMaxSprites * 4 * 8);
        var indices = new Uint16Array(kMaxSprites * 6);
        for (var i = 0, v = 0; i < indices.length; i += 6, v += 4) {
            indices.set([v, v + 1, v + 2, v, v + 2, v + 3], i);
        }
        this.vertexBuffer = gl.createBuffer();
        gl.bindBuffer(gl.ARRAY_BUFFER, this.vertexBuffer);
        gl.bufferData(gl.ARRAY_BUFFER, this.vertices.byteLength, gl.DYNAMIC_DRAW);
        gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, gl.createBuffer());
        gl.bufferData(gl.ELEMENT_ARRAY_BUFFER, indices, gl.STATIC_DRAW);
        gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 32, 0);
        gl.vertexAttribPointer(1, 2, gl.FLOAT, false, 32, 8);
        gl.vertexAttribPointer(2, 4, gl.FLOAT, false, 32, 16);
        [0, 1, 2].forEach(function (index) { gl.enableVertexAttribArray(index); });
        gl.enable(gl.BLEND);
        gl.blendFunc(gl.SRC_ALPHA, gl.ONE_MINUS_SRC_ALPHA);
        this.count = 0;
    }
    // A sprite centred on (x, y), `size` points wide, turned by `angle`, from the texture rectangle
    // (u0, v0)-(u1, v1), tinted by `colour` [r, g, b, a].
    SpriteBatch.prototype.add = function (x, y, size, angle, u0, v0, u1, v1, colour) {
        if (this.count === kMaxSprites) {
            return;
        }
        var h = size / 2, c = Math.cos(angle) * h, s = Math.sin(angle) * h;
        var corners = [
            [-c + s, -s - c, u0, v0], [c + s, s - c, u1, v0], [c - s, s + c, u1, v1], [-c - s, -s + c, u0, v1]
        ];
        var at = this.count * 32;
        for (var i = 0; i < 4; ++i, at += 8) {
            this.vertices[at] = x + corners[i][0];
            this.vertices[at + 1] = y + corners[i][1];
            this.vertices[at + 2] = corners[i][2];
            this.vertices[at + 3] = corners[i][3];
            this.vertices.set(colour, at + 4);
        }
        ++this.count;
    };
    // A rectangle of the whole texture, not turned.
    SpriteBatch.prototype.resize = function (width, height) {
        this.gl.useProgram(this.program);
        this.gl.uniform2f(this.scaleAt, 2 / width, -2 / height);
    };

    SpriteBatch.prototype.addRect = function (x, y, width, height, colour) {
        if (this.count === kMaxSprites) {
            return;
        }
        var rect = [[x, y, 0, 0], [x + width, y, 1, 0], [x + width, y + height, 1, 1], [x, y + height, 0, 1]];
        var at = this.count * 32;
        for (var i = 0; i < 4; ++i, at += 8) {
            this.vertices.set(rect[i], at);
            this.vertices.set(colour, at + 4);
        }
        ++this.count;
    };
    SpriteBatch.prototype.draw = function (texture) {
        var gl = this.gl;
        if (this.count > 0) {
            gl.bindTexture(gl.TEXTURE_2D, texture);
            gl.bufferSubData(gl.ARRAY_BUFFER, 0, this.vertices.subarray(0, this.count * 32));
            gl.drawElements(gl.TRIANGLES, this.count * 6, gl.UNSIGNED_SHORT, 0);
        }
        this.count = 0;
    };

    function makeTexture(gl, canvas) {
        var texture = gl.createTexture();
        gl.bindTexture(gl.TEXTURE_2D, texture);
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.LINEAR);
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
        gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, canvas);
        return texture;
    }

    // The atlas: four glowing stars and a spark, painted with the 2D canvas.
    function paintAtlas(platform) {
        var canvas = platform.createCanvas(kCell * (kStarKinds + 1), kCell);
        var ctx = canvas.getContext("2d");
        ctx.clearRect(0, 0, canvas.width, canvas.height);
        // Painted in cells of 64 units, at kCell pixels a cell.
        var cell = 64;
        ctx.scale(kCell / cell, kCell / cell);
        starColours.forEach(function (colour, kind) {
            var cx = kind * cell + cell / 2, cy = cell / 2;
            var glow = ctx.createRadialGradient(cx, cy, 4, cx, cy, cell / 2);
            glow.addColorStop(0, "rgba(255, 255, 255, 0.55)");
            glow.addColorStop(1, "rgba(255, 255, 255, 0)");
            ctx.fillStyle = glow;
            ctx.fillRect(kind * cell, 0, cell, cell);
            ctx.beginPath();
            for (var p = 0; p < 10; ++p) {
                var radius = p % 2 ? 11 : 26, angle = -Math.PI / 2 + p * Math.PI / 5;
                ctx[p ? "lineTo" : "moveTo"](cx + Math.cos(angle) * radius, cy + Math.sin(angle) * radius);
            }
            ctx.closePath();
            var body = ctx.createRadialGradient(cx, cy - 4, 2, cx, cy, 26);
            body.addColorStop(0, "#ffffff");
            body.addColorStop(0.35, colour);
            body.addColorStop(1, colour);
            ctx.fillStyle = body;
            ctx.fill();
        });
        var sx = kSparkCell * cell + cell / 2;
        var spark = ctx.createRadialGradient(sx, cell / 2, 0, sx, cell / 2, cell / 2);
        spark.addColorStop(0, "rgba(255, 255, 255, 1)");
        spark.addColorStop(0.3, "rgba(255, 255, 255, 0.8)");
        spark.addColorStop(1, "rgba(255, 255, 255, 0)");
        ctx.fillStyle = spark;
        ctx.fillRect(kSparkCell * cell, 0, cell, cell);
        return canvas;
    }

    function cellUv(cell) {
        var cells = kStarKinds + 1;
        return [cell / cells + 0.5 / (kCell * cells), 0, (cell + 1) / cells - 0.5 / (kCell * cells), 1];
    }

    // ---- the game ----------------------------------------------------------------------------

    function Game(platform) {
        this.platform = platform;
        this.width = platform.width;
        this.height = platform.height;
        this.random = random(20240601);
        this.state = "title";
        this.score = 0;
        this.best = Math.max(0, Number(platform.loadBest()) || 0);
        this.newBest = false;
        this.timeLeft = kRoundSeconds;
        this.stars = [];
        this.sparks = [];
        this.spawnClock = 0;
        this.lastTime = -1;
        this.clock = 0;
        this.sky = [];
        for (var i = 0; i < 60; ++i) {
            this.sky.push({ x: this.random() * this.width, y: this.random() * this.height,
                size: 3 + this.random() * 5, phase: this.random() * 6.3 });
        }
        var gl = platform.gl;
        gl.viewport(0, 0, Math.round(this.width * platform.ratio), Math.round(this.height * platform.ratio));
        this.batch = new SpriteBatch(gl, this.width, this.height);
        this.atlas = makeTexture(gl, paintAtlas(platform));
        this.words = platform.createCanvas(Math.round(this.width * platform.ratio),
            Math.round(this.height * platform.ratio));
        this.wordsTexture = null;
        this.wordsKey = "";
        // The title screen opens on a sky already full of falling stars.
        for (var warm = 0; warm < 600; ++warm) {
            this.update(1 / 60);
        }
        this.clock = 0;
        var game = this;
        platform.onTap(function (x, y) { game.tap(x, y); });
    }

    Game.prototype.spawn = function () {
        var speedUp = this.state === "play" ? 1 + (kRoundSeconds - this.timeLeft) / 20 : 0.6;
        var size = 40 + this.random() * 26;
        this.stars.push({
            x: size / 2 + this.random() * (this.width - size), y: -size / 2, size: size,
            vx: (this.random() - 0.5) * 40, vy: (80 + this.random() * 90) * speedUp,
            angle: this.random() * 6.3, spin: (this.random() - 0.5) * 3,
            kind: Math.floor(this.random() * kStarKinds)
        });
    };

    // The row of host buttons along the bottom (platform.buttons: [{label, onTap}]), in points.
    Game.prototype.buttonRects = function () {
        var buttons = this.platform.buttons || [], rects = [];
        if (!buttons.length) {
            return rects;
        }
        var gap = 10, height = Math.max(36, Math.round(this.height * 0.06));
        var width = (this.width - gap * (buttons.length + 1)) / buttons.length;
        var top = this.height - height - gap;
        for (var i = 0; i < buttons.length; ++i) {
            rects.push({ x: gap + i * (width + gap), y: top, width: width, height: height, button: buttons[i] });
        }
        return rects;
    };

    Game.prototype.tap = function (x, y) {
        var rects = this.buttonRects();
        for (var b = 0; b < rects.length; ++b) {
            var r = rects[b];
            if (x >= r.x && x <= r.x + r.width && y >= r.y && y <= r.y + r.height) {
                r.button.onTap();
                return;
            }
        }
        if (this.state !== "play") {
            if (this.state === "title" || this.clock > 0.8) {
                this.begin();
            }
            return;
        }
        for (var i = this.stars.length - 1; i >= 0; --i) {
            var star = this.stars[i];
            var dx = x - star.x, dy = y - star.y;
            if (dx * dx + dy * dy <= star.size * star.size * 0.36) {
                this.stars.splice(i, 1);
                this.score += 1;
                this.burst(star);
                this.platform.playPop();
                return;
            }
        }
    };

    Game.prototype.burst = function (star) {
        for (var i = 0; i < 12; ++i) {
            var angle = i * Math.PI / 6 + this.random() * 0.4, speed = 80 + this.random() * 120;
            this.sparks.push({ x: star.x, y: star.y, vx: Math.cos(angle) * speed, vy: Math.sin(angle) * speed,
                life: 0.6, kind: star.kind });
        }
    };

    Game.prototype.begin = function () {
        this.state = "play";
        this.score = 0;
        this.newBest = false;
        this.timeLeft = kRoundSeconds;
        this.stars.length = 0;
        this.spawnClock = 0;
        this.clock = 0;
    };

    Game.prototype.end = function () {
        this.state = "over";
        this.clock = 0;
        if (this.score > this.best) {
            this.best = this.score;
            this.newBest = true;
            this.platform.saveBest(this.best);
        }
    };

    Game.prototype.update = function (dt) {
        this.clock += dt;
        if (this.state === "play") {
            this.timeLeft -= dt;
            if (this.timeLeft <= 0) {
                this.timeLeft = 0;
                this.end();
            }
        }
        var interval = this.state === "play" ? Math.max(0.35, 1.1 - (kRoundSeconds - this.timeLeft) / 40) : 0.7;
        this.spawnClock -= dt;
        if (this.spawnClock <= 0) {
            this.spawn();
            this.spawnClock += interval;
        }
        var height = this.height;
        this.stars = this.stars.filter(function (star) {
            star.x += star.vx * dt;
            star.y += star.vy * dt;
            star.angle += star.spin * dt;
            return star.y - star.size / 2 < height;
        });
        this.sparks = this.sparks.filter(function (spark) {
            spark.x += spark.vx * dt;
            spark.y += spark.vy * dt;
            spark.vy += 200 * dt;
            spark.life -= dt;
            return spark.life > 0;
        });
    };

    // The words on screen, painted again only when they change.
    Game.prototype.paintWords = function () {
        var seconds = Math.ceil(this.timeLeft);
        var status = typeof this.platform.status === "function" ? String(this.platform.status()) : "";
        var key = [this.state, this.score, seconds, this.best, this.newBest, status].join();
        if (key === this.wordsKey) {
            return;
        }
        this.wordsKey = key;
        var ctx = this.words.getContext("2d"), ratio = this.platform.ratio;
        var w = this.width, h = this.height;
        // Type sizes follow the screen: a 540-point wide screen has a 44-point title.
        var type = function (size, bold) {
            var scaled = Math.max(10, Math.round(size * Math.min(w / 540, h / 720)));
            return (bold ? "bold " : "") + scaled + "px sans-serif";
        };
        ctx.setTransform(ratio, 0, 0, ratio, 0, 0);
        ctx.clearRect(0, 0, w, h);
        ctx.textAlign = "center";
        ctx.textBaseline = "middle";
        ctx.fillStyle = "#ffffff";
        if (this.state === "play") {
            ctx.font = type(24, true);
            ctx.textAlign = "left";
            ctx.fillText("Score " + this.score, 16, 28);
            ctx.textAlign = "right";
            ctx.fillText(seconds + " s", w - 16, 28);
        } else {
            ctx.fillStyle = "rgba(8, 10, 40, 0.55)";
            ctx.fillRect(w * 0.08, h * 0.3, w * 0.84, h * 0.34);
            ctx.fillStyle = "#ffe27a";
            ctx.font = type(44, true);
            ctx.fillText(this.state === "title" ? "Star Catcher" : "Time's up!", w / 2, h * 0.37);
            ctx.fillStyle = "#ffffff";
            ctx.font = type(26, false);
            var line = this.state === "title" ? "Tap the falling stars" : "You caught " + this.score;
            ctx.fillText(line, w / 2, h * 0.45);
            ctx.fillText(this.newBest ? "A new best!" : "Best: " + this.best, w / 2, h * 0.51);
            ctx.font = type(28, true);
            ctx.fillStyle = "#8fe3ff";
            ctx.fillText(this.state === "title" ? "Tap to start" : "Tap to play again", w / 2, h * 0.59);
        }
        this.paintButtons(ctx, type, status);
        var gl = this.platform.gl;
        if (!this.wordsTexture) {
            this.wordsTexture = makeTexture(gl, this.words);
        } else {
            gl.bindTexture(gl.TEXTURE_2D, this.wordsTexture);
            gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, this.words);
        }
    };

    // The host's buttons and its status line above them.
    Game.prototype.paintButtons = function (ctx, type, status) {
        var rects = this.buttonRects();
        ctx.textAlign = "center";
        ctx.textBaseline = "middle";
        rects.forEach(function (r) {
            ctx.fillStyle = "rgba(60, 120, 220, 0.9)";
            ctx.fillRect(r.x, r.y, r.width, r.height);
            ctx.fillStyle = "#ffffff";
            // Five buttons share a narrow screen: the label shrinks until it fits its button.
            var size = 22;
            ctx.font = type(size, true);
            while (size > 10 && ctx.measureText(r.button.label).width > r.width - 6) {
                size -= 1;
                ctx.font = type(size, true);
            }
            ctx.fillText(r.button.label, r.x + r.width / 2, r.y + r.height / 2);
        });
        if (status) {
            var above = rects.length ? rects[0].y - 18 : this.height - 18;
            ctx.fillStyle = "#ffffff";
            ctx.font = type(20, false);
            ctx.fillText(status, this.width / 2, above);
        }
    };

    Game.prototype.draw = function () {
        var gl = this.platform.gl, batch = this.batch, clock = this.clock, game = this;
        gl.clearColor(0.04, 0.05, 0.16, 1);
        gl.clear(gl.COLOR_BUFFER_BIT);
        var spark = cellUv(kSparkCell);
        this.sky.forEach(function (dot) {
            var glow = 0.35 + 0.3 * Math.sin(dot.phase + clock * 2);
            batch.add(dot.x, dot.y, dot.size, 0, spark[0], spark[1], spark[2], spark[3], [0.8, 0.85, 1, glow]);
        });
        this.stars.forEach(function (star) {
            var uv = cellUv(star.kind);
            batch.add(star.x, star.y, star.size * 1.6, star.angle, uv[0], uv[1], uv[2], uv[3], [1, 1, 1, 1]);
        });
        this.sparks.forEach(function (dot) {
            var tint = starColours[dot.kind];
            var rgb = [1, 3, 5].map(function (at) { return parseInt(tint.substr(at, 2), 16) / 255; });
            batch.add(dot.x, dot.y, 14, 0, spark[0], spark[1], spark[2], spark[3], rgb.concat([dot.life / 0.6]));
        });
        batch.draw(this.atlas);
        this.paintWords();
        batch.addRect(0, 0, game.width, game.height, [1, 1, 1, 1]);
        batch.draw(this.wordsTexture);
    };

    // A new screen size (a window resized or turned): the sky and the falling stars keep their
    // places across it, and the words and buttons are laid out for it at the next frame.
    Game.prototype.resize = function (width, height) {
        if (!(width > 0 && height > 0) || (width === this.width && height === this.height)) {
            return;
        }
        var sx = width / this.width, sy = height / this.height;
        this.sky.forEach(function (dot) { dot.x *= sx; dot.y *= sy; });
        this.stars.forEach(function (star) { star.x *= sx; });
        this.width = width;
        this.height = height;
        var ratio = this.platform.ratio;
        this.platform.gl.viewport(0, 0, Math.round(width * ratio), Math.round(height * ratio));
        this.batch.resize(width, height);
        this.words = this.platform.createCanvas(Math.round(width * ratio), Math.round(height * ratio));
        this.wordsKey = "";
    };

    Game.prototype.frame = function (time) {
        var dt = this.lastTime < 0 ? 1 / 60 : Math.min(0.05, Math.max(0, (time - this.lastTime) / 1000));
        this.lastTime = time;
        this.update(dt);
        this.draw();
    };

    function start(platform) {
        var game = new Game(platform);
        var loop = function (time) {
            game.frame(time);
            platform.requestFrame(loop);
        };
        platform.requestFrame(loop);
        return game;
    }

    var Catcher = { start: start, roundSeconds: kRoundSeconds };
    if (typeof module === "object" && module && module.exports) {
        module.exports = Catcher;
    } else {
        root.Catcher = Catcher;
    }
})(this);
