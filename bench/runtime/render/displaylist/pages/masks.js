// A native display-list stage of ?groups=G containers of ?sprites=S moving bitmaps each, every
// container clipped by a rectangle: ?clip=whole (scroll rectangles on whole pixels), ?clip=turned
// (mask rectangles of containers that turn a little every frame) or ?clip=fraction (mask
// rectangles of containers scaled by 1.3 at fractional places). After a warm-up it measures its
// frame rate over ?frames=N frames and logs "masks: fps=F frames=N error=E" (E is "blank" when
// the last frame drew nothing).
(function () {
    "use strict";

    var WARMUP = 200, BOX = 96, SIZE = 16;
    function parameter(name, fallback) {
        var match = new RegExp("[?&]" + name + "=(\\w+)").exec((window.location && window.location.search) || "");
        return match ? match[1] : fallback;
    }
    var GROUPS = parseInt(parameter("groups", "60"), 10);
    var SPRITES = parseInt(parameter("sprites", "20"), 10);
    var FRAMES = parseInt(parameter("frames", "120"), 10);
    var CLIP = parameter("clip", "turned");
    var W = parseInt(parameter("width", String(window.innerWidth)), 10);
    var H = parseInt(parameter("height", String(window.innerHeight)), 10);

    var seed = 12345;
    function random() {
        seed = (seed * 1103515245 + 12345) % 2147483648;
        return seed / 2147483648;
    }
    var N = tavix_native.NativeDisplayObject;
    if (!N) {
        console.log("masks: no native display list");
        return;
    }
    var stage = new N(13), groups = [], sprites = [];
    var px = [], py = [], vx = [], vy = [];
    tavix_native.nrResize(W, H);
    function build(texture) {
        var columns = Math.max(1, Math.floor(W / BOX));
        for (var g = 0; g < GROUPS; ++g) {
            var group = new N(0);
            var gx = (g % columns) * BOX, gy = (Math.floor(g / columns) * BOX) % Math.max(BOX, H - BOX);
            if (CLIP === "whole") {
                group.setX(gx);
                group.setY(gy);
                group.setScrollRect(4, 4, BOX - 8, BOX - 8);
            } else if (CLIP === "fraction") {
                group.setX(gx + 0.37);
                group.setY(gy + 0.61);
                group.setScaleX(1.3);
                group.setScaleY(1.3);
                group.setMaskRect(4.25, 4.5, BOX / 1.3 - 8, BOX / 1.3 - 8);
            } else {
                group.setX(gx + BOX / 2);
                group.setY(gy + BOX / 2);
                group.setAnchorOffsetX(BOX / 2);
                group.setAnchorOffsetY(BOX / 2);
                group.setMaskRect(8, 8, BOX - 16, BOX - 16);
            }
            stage.addChildAt(group, -1);
            groups.push(group);
            for (var s = 0; s < SPRITES; ++s) {
                var node = new N(1);
                node.setTexture(texture);
                node.setWidth(SIZE);
                node.setHeight(SIZE);
                group.addChildAt(node, -1);
                sprites.push(node);
                px.push(random() * (BOX - SIZE));
                py.push(random() * (BOX - SIZE));
                vx.push((random() - 0.5) * 4);
                vy.push((random() - 0.5) * 4);
            }
        }
        window.requestAnimationFrame(tick);
    }
    var frame = 0, start = 0;
    function draw() {
        for (var s = 0; s < sprites.length; ++s) {
            var x = px[s] + vx[s], y = py[s] + vy[s];
            if (x < 0 || x > BOX - SIZE) { vx[s] = -vx[s]; x = px[s]; }
            if (y < 0 || y > BOX - SIZE) { vy[s] = -vy[s]; y = py[s]; }
            px[s] = x;
            py[s] = y;
            sprites[s].setX(x);
            sprites[s].setY(y);
        }
        if (CLIP === "turned") {
            for (var g = 0; g < groups.length; ++g) {
                groups[g].setRotation((frame + g * 7) % 360);
            }
        }
        tavix_native.updateNativeRender();
        tavix_native.nrRender();
    }
    var now = window.performance && window.performance.now ? function () { return window.performance.now(); }
                                                            : function () { return Date.now(); };
    function tick() {
        draw();
        ++frame;
        if (frame === WARMUP) {
            start = now();
        } else if (frame === WARMUP + FRAMES) {
            var fps = FRAMES * 1000 / (now() - start);
            var pixels = new Uint8Array(W * H * 4), drew = false;
            tavix_native.nrGetPixels(0, 0, W, H, pixels);
            for (var k = 0; k < pixels.length && !drew; ++k) {
                drew = pixels[k] !== 0;
            }
            console.log("masks: fps=" + fps.toFixed(1) + " frames=" + FRAMES + " error=" + (drew ? 0 : "blank"));
        }
        window.requestAnimationFrame(tick);
    }
    nativeDiscTexture(build);
})();
