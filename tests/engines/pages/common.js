// Shared by the engine pages: the scene's size, a fixed-step clock, and the page's lines.
var scene = {
    width: 480,
    height: 320,
    // Frames drawn before the page calls itself ready; the scene stops changing at `stopFrame`.
    readyFrame: 45,
    stopFrame: 30,
    // Where a movement is at `frame` when it would take `frames` frames: stopped at `stopFrame`,
    // so the picture is the same however fast the renderer ran.
    progress: function (frame, frames) {
        return Math.min(frame, scene.stopFrame) / frames;
    },
    easeInOut: function (t) {
        return t < 0.5 ? 2 * t * t : 1 - Math.pow(-2 * t + 2, 2) / 2;
    },
    // A canvas of the scene's size on the page, for engines that take one.
    canvas: function () {
        var canvas = document.createElement("canvas");
        canvas.width = scene.width;
        canvas.height = scene.height;
        document.body.appendChild(canvas);
        return canvas;
    },
    ready: function (engine, details) {
        console.log("engine: ready " + engine + (details ? " " + details : ""));
    }
};
window.addEventListener("error", function (event) {
    console.log("engine: error " + event.message);
});
