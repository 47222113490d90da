// What every canvas 2D comparison page shares: a 480 x 320 canvas over the window and the line
// that tells the test the page has drawn.
var W = 480, H = 320;

function makeContext() {
    var canvas = document.createElement("canvas");
    canvas.width = W;
    canvas.height = H;
    document.body.appendChild(canvas);
    var ctx = canvas.getContext("2d");
    ctx.fillStyle = "#f4f1ea";
    ctx.fillRect(0, 0, W, H);
    return ctx;
}

function done(name) {
    console.log("canvas2d: drawn " + name);
}
