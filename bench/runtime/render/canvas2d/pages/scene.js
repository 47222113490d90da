// ?paths=N filled and stroked paths and ?texts=M text runs a frame (defaults 5,000 and 2,000) on a
// 2D canvas of ?width=W&height=H (default: the window), moving every frame. Paths come in groups of
// one style, as a game draws its particles, tiles and outlines; half are filled (circles, stars,
// rectangles), half stroked (polylines). Text runs are labels and changing numbers in two fonts.
// After a warm-up it measures its own frame rate over ?frames=N animation frames (default 120) and
// logs "canvas2d: fps=F frames=N". A one-pixel getImageData opens and closes the measured window:
// a browser that draws its canvas on another thread or process can run frames behind the page's
// animation frames, so without it the rate counts frames issued, not frames drawn. ?sync=0 leaves
// the read-backs out. ?clips=N draws each of the first N groups inside a clip of its own, moving
// with the frame: a disc (edges through pixels) for even groups, a rectangle on whole pixels for
// odd ones. ?blends=N draws N small squares with "multiply" over the paths, as a game tints its
// sprites.
(function () {
    "use strict";

    var WARMUP = 30, GROUP = 100;
    function parameter(name, fallback) {
        var match = new RegExp("[?&]" + name + "=(\\d+)").exec((window.location && window.location.search) || "");
        return match ? parseInt(match[1], 10) : fallback;
    }
    var PATHS = parameter("paths", 5000), TEXTS = parameter("texts", 2000), FRAMES = parameter("frames", 120);
    var SYNC = parameter("sync", 1), CLIPS = parameter("clips", 0), BLENDS = parameter("blends", 0);
    var W = parameter("width", window.innerWidth), H = parameter("height", window.innerHeight);

    var canvas = document.createElement("canvas");
    canvas.width = W;
    canvas.height = H;
    document.body.appendChild(canvas);
    var ctx = canvas.getContext("2d");

    // A fixed pseudo-random start, so both renderers draw the same frames.
    var seed = 4321;
    function random() {
        seed = (seed * 1103515245 + 12345) % 2147483648;
        return seed / 2147483648;
    }
    var colours = [];
    for (var c = 0; c < 64; ++c) {
        colours.push("hsl(" + (c * 47 % 360) + ", 70%, " + (40 + c % 3 * 10) + "%)");
    }
    var shapes = [];
    for (var s = 0; s < PATHS; ++s) {
        shapes.push({ x: random() * W, y: random() * H, vx: (random() - 0.5) * 4, vy: (random() - 0.5) * 4,
                      size: 4 + random() * 12, kind: s % 8 });
    }
    var sprites = [];
    for (var b = 0; b < BLENDS; ++b) {
        sprites.push({ x: random() * W, y: random() * H, vx: (random() - 0.5) * 4, vy: (random() - 0.5) * 4 });
    }
    var labels = [];
    for (var t = 0; t < TEXTS; ++t) {
        labels.push({ x: random() * (W - 60), y: 12 + random() * (H - 12), kind: t % 4 });
    }
    var names = ["Gold", "Wood", "Stone", "Iron", "Food", "Level", "Score", "Hero"];

    function move(p) {
        p.x += p.vx;
        p.y += p.vy;
        if (p.x < 0 || p.x > W) { p.vx = -p.vx; }
        if (p.y < 0 || p.y > H) { p.vy = -p.vy; }
    }

    function drawShape(p) {
        var r = p.size;
        switch (p.kind) {
        case 0: case 1:
            ctx.beginPath();
            ctx.arc(p.x, p.y, r, 0, Math.PI * 2);
            ctx.fill();
            break;
        case 2:
            ctx.fillRect(p.x - r, p.y - r * 0.6, r * 2, r * 1.2);
            break;
        case 3:
            ctx.beginPath();
            for (var i = 0; i < 5; ++i) {
                var a = i * 4 * Math.PI / 5;
                ctx[i === 0 ? "moveTo" : "lineTo"](p.x + r * Math.cos(a), p.y + r * Math.sin(a));
            }
            ctx.closePath();
            ctx.fill();
            break;
        default:
            ctx.beginPath();
            ctx.moveTo(p.x - r, p.y);
            ctx.lineTo(p.x, p.y - r);
            ctx.lineTo(p.x + r, p.y + r * 0.5);
            ctx.stroke();
        }
    }

    function clipGroup(group) {
        var x = (group * 97 + frame * 2) % W, y = (group * 53 + frame) % H, r = Math.min(W, H) / 4;
        ctx.save();
        ctx.beginPath();
        if (group % 2 === 0) {
            ctx.arc(x, y, r, 0, Math.PI * 2);
        } else {
            ctx.rect(Math.floor(x - r), Math.floor(y - r), Math.floor(2 * r), Math.floor(2 * r));
        }
        ctx.clip();
    }

    // Waits until every frame drawn so far is on the canvas.
    function drawn() {
        if (SYNC) {
            ctx.getImageData(0, 0, 1, 1);
        }
    }

    var frame = 0, start = 0;
    function draw() {
        ctx.fillStyle = "#1e272e";
        ctx.fillRect(0, 0, W, H);
        ctx.lineWidth = 2;
        for (var s = 0; s < PATHS; ++s) {
            var group = s / GROUP;
            if (s % GROUP === 0) {
                if (group > 0 && group <= CLIPS) {
                    ctx.restore();
                }
                if (group < CLIPS) {
                    clipGroup(group);
                }
                var colour = colours[group % colours.length];
                ctx.fillStyle = colour;
                ctx.strokeStyle = colour;
            }
            move(shapes[s]);
            drawShape(shapes[s]);
        }
        if (CLIPS > 0 && Math.ceil(PATHS / GROUP) <= CLIPS) {
            ctx.restore();
        }
        if (BLENDS > 0) {
            ctx.globalCompositeOperation = "multiply";
            for (var b = 0; b < BLENDS; ++b) {
                move(sprites[b]);
                ctx.fillStyle = colours[b % colours.length];
                ctx.fillRect(sprites[b].x - 8, sprites[b].y - 8, 16, 16);
            }
            ctx.globalCompositeOperation = "source-over";
        }
        for (var t = 0; t < TEXTS; ++t) {
            var label = labels[t];
            if (t % GROUP === 0) {
                ctx.font = t % (2 * GROUP) === 0 ? "12px sans-serif" : "bold 14px sans-serif";
                ctx.fillStyle = t % (2 * GROUP) === 0 ? "#ecf0f1" : "#f1c40f";
            }
            var text = label.kind === 0 ? names[t % names.length] + ": " + ((frame + t) % 1000)
                                        : names[t % names.length];
            ctx.fillText(text, label.x, label.y);
        }
    }

    var now = window.performance && window.performance.now ? function () { return window.performance.now(); }
                                                            : function () { return Date.now(); };
    function tick() {
        draw();
        ++frame;
        if (frame === WARMUP) {
            drawn();
            start = now();
        } else if (frame === WARMUP + FRAMES) {
            drawn();
            var fps = FRAMES * 1000 / (now() - start);
            console.log("canvas2d: fps=" + fps.toFixed(1) + " frames=" + FRAMES);
        }
        window.requestAnimationFrame(tick);
    }
    window.requestAnimationFrame(tick);
})();
