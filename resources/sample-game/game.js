// The player's sample game: the screen fades between two colours over time.
var gl = tavix_native.createWebGLContext();
tavix_native.onTick = function (ms) {
    var t = (Math.sin(ms / 1000) + 1) / 2;
    gl.clearColor(0.29 * (1 - t) + 0.95 * t, 0.56 * (1 - t) + 0.61 * t, 0.89 * (1 - t) + 0.2 * t, 1.0);
    gl.clear(gl.COLOR_BUFFER_BIT);
    return true;
};
