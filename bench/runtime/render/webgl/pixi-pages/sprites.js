// ?sprites=N bouncing PixiJS sprites (default 5,000) of the engines' test picture, drawn ?scale=S
// times its 32 pixels (default 1), on a view of ?width=W&height=H. After ?warmup=N frames (default
// 30) it measures its own frame rate over ?frames=N rendered frames and logs
// "pixi: fps=F sprites=N error=E p50=A p99=B", with the median and 99th percentile of the frame
// times in ms.
//
// A browser draws a frame after its animation callbacks, in another process, and lets the callbacks
// run ahead: their rate alone says little about drawing. So the clock starts and stops just after
// a one-pixel read-back, which waits until everything rendered before it is drawn (frames in
// between may still overlap their drawing with the next frame's script). ?sync=0 leaves the reads
// out and measures the callbacks' rate; ?sync=2 reads back after every frame, so the frame times
// are those of frames drawn.
(async function () {
    "use strict";

    function parameter(name, fallback) {
        var match = new RegExp("[?&]" + name + "=(\\d+(?:\\.\\d+)?)").exec(window.location.search || "");
        return match ? parseFloat(match[1]) : fallback;
    }
    var SPRITES = parameter("sprites", 5000), SCALE = parameter("scale", 1), FRAMES = parameter("frames", 120);
    var W = parameter("width", 800), H = parameter("height", 600), WARMUP = parameter("warmup", 30);
    var SYNC = parameter("sync", 1);

    // WebGL 1 in the browser too, as the runtime offers it.
    PIXI.settings.PREFER_ENV = PIXI.ENV.WEBGL;
    var app = new PIXI.Application({ width: W, height: H, backgroundColor: 0x000000, antialias: false, resolution: 1, hello: false });
    document.body.appendChild(app.view);
    var texture = await PIXI.Assets.load("/engines/pages/sprite.png");

    // A fixed sequence, so every renderer moves the same sprites the same way.
    var seed = 1;
    function random() {
        seed = (seed * 16807) % 2147483647;
        return (seed - 1) / 2147483646;
    }
    var sprites = [];
    for (var i = 0; i < SPRITES; ++i) {
        var sprite = new PIXI.Sprite(texture);
        sprite.anchor.set(0.5);
        sprite.scale.set(SCALE);
        sprite.x = random() * W;
        sprite.y = random() * H;
        sprite.vx = (random() - 0.5) * 8;
        sprite.vy = (random() - 0.5) * 8;
        sprite.vr = (random() - 0.5) * 0.2;
        app.stage.addChild(sprite);
        sprites.push(sprite);
    }

    function percentile(sorted, p) {
        return sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * p))];
    }

    var frame = 0, start = 0, last = 0, times = [], pixel = new Uint8Array(4);
    app.ticker.add(function () {
        for (var k = 0; k < sprites.length; ++k) {
            var s = sprites[k];
            s.x += s.vx;
            s.y += s.vy;
            s.rotation += s.vr;
            if (s.x < 0 || s.x > W) {
                s.vx = -s.vx;
            }
            if (s.y < 0 || s.y > H) {
                s.vy = -s.vy;
            }
        }
        ++frame;
    });
    // After the application's render (LOW priority): frame N's sprites are drawn.
    app.ticker.add(function () {
        if (frame < WARMUP || frame > WARMUP + FRAMES) {
            return;
        }
        var gl = app.renderer.gl;
        var edge = frame === WARMUP || frame === WARMUP + FRAMES;
        if (SYNC === 2 || (SYNC && edge)) {
            gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
        }
        var now = performance.now();
        if (frame === WARMUP) {
            start = last = now;
            return;
        }
        times.push(now - last);
        last = now;
        if (frame === WARMUP + FRAMES) {
            times.sort(function (a, b) { return a - b; });
            console.log("pixi: fps=" + (FRAMES * 1000 / (now - start)).toFixed(2) + " sprites=" + SPRITES +
                        " error=" + gl.getError() + " p50=" + percentile(times, 0.5).toFixed(2) +
                        " p99=" + percentile(times, 0.99).toFixed(2));
        }
    }, null, PIXI.UPDATE_PRIORITY.UTILITY);
})().catch(function (error) { console.log("pixi: failed " + error); });
