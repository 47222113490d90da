// Star Catcher's start-up as a mini game: the screen's canvas, touches, inner audio contexts for
// the catch sound and the best score in the game's storage. The game itself (catcher.js) is the
// web sample's, packed beside this file.
var Catcher = require("./catcher");

var kBestKey = "starCatcher.best";
var info = WAGame.getSystemInfoSync();
var canvas = WAGame.createCanvas();
var gl = canvas.getContext("webgl", { alpha: false, antialias: false });

var pops = [], nextPop = 0;
for (var i = 0; i < 4; ++i) {
    var pop = WAGame.createInnerAudioContext();
    pop.src = "pop.wav";
    pops.push(pop);
}

WAGame.starCatcher = Catcher.start({
    gl: gl,
    width: info.windowWidth,
    height: info.windowHeight,
    ratio: canvas.width / info.windowWidth,
    createCanvas: function (width, height) {
        var made = WAGame.createCanvas();
        made.width = width;
        made.height = height;
        return made;
    },
    playPop: function () {
        var sound = pops[nextPop];
        nextPop = (nextPop + 1) % pops.length;
        sound.stop();
        sound.play();
    },
    loadBest: function () { return Number(WAGame.getStorageSync(kBestKey)) || 0; },
    saveBest: function (score) { WAGame.setStorageSync(kBestKey, score); },
    onTap: function (handler) {
        WAGame.onTouchStart(function (event) {
            event.changedTouches.forEach(function (touch) { handler(touch.clientX, touch.clientY); });
        });
    },
    requestFrame: function (callback) { requestAnimationFrame(callback); }
});
