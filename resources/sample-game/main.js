// Star Catcher's start-up in a web page: the screen's canvas, taps and clicks, a few audio
// elements for the catch sound (so catches close together each get one), and the best score in
// localStorage.
(function () {
    "use strict";

    var kBestKey = "starCatcher.best";
    var width = window.innerWidth, height = window.innerHeight;
    var ratio = window.devicePixelRatio || 1;
    var canvas = document.getElementById("game");
    function fitCanvas() {
        canvas.width = Math.round(width * ratio);
        canvas.height = Math.round(height * ratio);
        canvas.style.width = width + "px";
        canvas.style.height = height + "px";
    }
    fitCanvas();
    var gl = canvas.getContext("webgl", { alpha: false, antialias: false });

    var pops = [], nextPop = 0;
    for (var i = 0; i < 4; ++i) {
        pops.push(new Audio("pop.wav"));
    }

    // A touch also makes a click; the click that follows a touch is not a second tap.
    var lastTouch = -1e9;
    function tapsFrom(handler) {
        canvas.addEventListener("touchstart", function (event) {
            lastTouch = Date.now();
            for (var t = 0; t < event.changedTouches.length; ++t) {
                handler(event.changedTouches[t].clientX, event.changedTouches[t].clientY);
            }
            event.preventDefault();
        });
        canvas.addEventListener("mousedown", function (event) {
            if (Date.now() - lastTouch > 800) {
                handler(event.clientX, event.clientY);
            }
        });
    }

    window.starCatcher = Catcher.start({
        gl: gl,
        width: width,
        height: height,
        ratio: ratio,
        createCanvas: function (w, h) {
            var made = document.createElement("canvas");
            made.width = w;
            made.height = h;
            return made;
        },
        playPop: function () {
            var pop = pops[nextPop];
            nextPop = (nextPop + 1) % pops.length;
            pop.currentTime = 0;
            var started = pop.play();
            if (started && typeof started.catch === "function") {
                started.catch(function () {});
            }
        },
        loadBest: function () { return Number(localStorage.getItem(kBestKey)) || 0; },
        saveBest: function (score) { localStorage.setItem(kBestKey, String(score)); },
        onTap: tapsFrom,
        // A host page (the app's start page) adds its buttons and status line.
        buttons: window.hostButtons,
        status: window.hostStatus,
        requestFrame: function (callback) { window.requestAnimationFrame(callback); }
    });

    // The window resized or turned: the game fills it again.
    window.addEventListener("resize", function () {
        if (window.innerWidth === width && window.innerHeight === height) {
            return;
        }
        width = window.innerWidth;
        height = window.innerHeight;
        fitCanvas();
        window.starCatcher.resize(width, height);
    });
})();
