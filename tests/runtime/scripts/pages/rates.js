// Audio playbackRate as games use it for faster or slower sound: the rates a browser takes and
// refuses, what a load does to the rate, and whether a sound played faster really ends sooner: two
// copies of a 1.2 s tone started together, one at 4 times the speed (set before the start, or once
// it plays), the other as recorded; the faster must end first by most of a second. Logs
// "rates: ..." lines and "rates: done".
(function () {
    "use strict";
    var page = comparisonPage("rates"), say = page.say, attempt = page.attempt, steps = page.steps;

    // `then` once the sound can play through (in the listener, as games start sounds there).
    function loaded(audio, then) {
        if (audio.readyState >= 4) {
            then();
        } else {
            audio.addEventListener("canplaythrough", then, { once: true });
        }
    }

    steps.push(function (done) {
        var audio = new Audio();
        var changes = 0;
        audio.addEventListener("ratechange", function () { ++changes; });
        [2, 0, 0.5, 16, 0.0625, 0.06, 17, -1, NaN, "3", Infinity].forEach(function (rate) {
            attempt("playbackRate " + rate, function () {
                audio.playbackRate = rate;
                return "is " + audio.playbackRate;
            });
        });
        [0.25, -2, 40].forEach(function (rate) {
            attempt("defaultPlaybackRate " + rate, function () {
                audio.defaultPlaybackRate = rate;
                return "is " + audio.defaultPlaybackRate;
            });
        });
        setTimeout(function () {
            say("ratechange events " + changes);
            done();
        }, 0);
    });

    // A load puts the rate back to the default rate.
    steps.push(function (done) {
        var audio = new Audio();
        audio.defaultPlaybackRate = 0.5;
        audio.playbackRate = 2;
        var events = [];
        ["ratechange", "loadstart"].forEach(function (type) {
            audio.addEventListener(type, function () { events.push(type + " " + audio.playbackRate); });
        });
        audio.src = "tone.wav";
        say("after src " + audio.playbackRate + " " + audio.defaultPlaybackRate);
        loaded(audio, function () {
            say("loaded " + audio.playbackRate + " events " + events.join(","));
            done();
        });
    });

    // play() queues its "play" event as a task: a promise reaction queued after the call runs first.
    steps.push(function (done) {
        var audio = new Audio("tone.wav"), order = [];
        loaded(audio, function () {
            audio.addEventListener("play", function () { order.push("play"); });
            audio.addEventListener("playing", function () {
                order.push("playing");
                audio.pause();
                say("after play() " + order.join(","));
                done();
            });
            audio.play().then(function () { order.push("resolved"); });
            Promise.resolve().then(function () { order.push("reaction"); });
            order.push("sync");
        });
    });

    // Which of two copies ends first: `fast` plays at 4 times the speed, set `when`.
    function race(when, done) {
        var fast = new Audio("tone-long.wav"), slow = new Audio("tone-long.wav");
        loaded(fast, function () {
            loaded(slow, function () {
                var order = [];
                [["fast", fast], ["slow", slow]].forEach(function (row) {
                    row[1].addEventListener("ended", function () {
                        order.push(row[0]);
                        if (order.length === 2) {
                            say("race " + when + " ends " + order.join(" then ") + " rate " + fast.playbackRate +
                                " at the end " + fast.currentTime.toFixed(1) + " " + slow.currentTime.toFixed(1));
                            done();
                        }
                    });
                });
                if (when === "before the start") {
                    fast.playbackRate = 4;
                } else {
                    fast.addEventListener("playing", function () { fast.playbackRate = 4; });
                }
                fast.play();
                slow.play();
            });
        });
    }
    steps.push(function (done) { race("before the start", done); });
    steps.push(function (done) { race("once playing", done); });

    page.run();
})();
