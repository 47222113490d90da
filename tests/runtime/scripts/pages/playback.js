// Audio elements played as game sound code plays them (the browser runs without the tap it would
// otherwise want first): play() and its promise, the events of a start, a pause, an end and a
// loop, played again after the end, pause() before the sound has loaded, volume, muted and rate
// changes and their events, seeks, a start past the end and a seek past it while playing, a
// clone, and more sounds at once than there are voices. tone.wav lasts 0.25 s. Logs "playback:
// ..." lines and "playback: done".
(function () {
    "use strict";
    var page = comparisonPage("playback"), say = page.say, steps = page.steps;
    var kinds = ["loadstart", "durationchange", "loadedmetadata", "loadeddata", "canplay", "canplaythrough", "play",
                 "playing", "pause", "ended", "seeking", "seeked", "volumechange", "ratechange", "emptied", "abort",
                 "error"];
    // The element's events in order; repeats of one event in a row fold into one. Left out, as
    // they follow how much of the sound the browser's decoder holds at the time: time updates,
    // waiting, and canplay and canplaythrough after the first canplaythrough.
    function watch(audio) {
        var seen = [], ready = false;
        kinds.forEach(function (type) {
            audio.addEventListener(type, function () {
                if (ready && (type === "canplay" || type === "canplaythrough")) {
                    return;
                }
                ready = ready || type === "canplaythrough";
                if (seen[seen.length - 1] !== type) {
                    seen.push(type);
                }
            });
        });
        return {
            take: function () { return seen.splice(0, seen.length).join(","); }
        };
    }
    function state(audio) {
        return "paused " + audio.paused + " ended " + audio.ended + " at " + audio.currentTime.toFixed(2);
    }
    function loaded(audio, then) {
        if (audio.readyState >= 4) {
            then();
            return;
        }
        audio.addEventListener("canplaythrough", function once() {
            audio.removeEventListener("canplaythrough", once);
            setTimeout(then, 0);
        });
    }
    // Waits for `type` on the element, then a little for the events that follow it.
    function after(audio, type, then) {
        audio.addEventListener(type, function once() {
            audio.removeEventListener(type, once);
            setTimeout(then, 100);
        });
    }
    // Plays the sound and calls `then` once it is under way: on a loaded machine the sound may
    // take well over 100 ms to start moving (its position stays 0 until the audio device takes it).
    function playUntilUnderWay(audio, then) {
        audio.play();
        var looks = 0;
        setTimeout(function underWay() {
            if (audio.currentTime === 0 && ++looks < 200) {
                setTimeout(underWay, 20);
                return;
            }
            then();
        }, 100);
    }

    steps.push(function (done) {
        var audio = new Audio("tone.wav"), events = watch(audio);
        loaded(audio, function () {
            say("loaded " + events.take() + " " + state(audio));
            var started = audio.play();
            say("play called " + (started instanceof Promise) + " " + state(audio) + " events " + events.take());
            started.then(function (value) {
                say("play resolved " + value + " paused " + audio.paused + " events " + events.take());
            }, function (error) {
                say("play rejected " + error.name);
            });
            after(audio, "ended", function () {
                say("ended " + events.take() + " " + state(audio) + " of " + audio.duration.toFixed(2));
                audio.play().then(function () {
                    say("again " + events.take() + " paused " + audio.paused + " ended " + audio.ended);
                    after(audio, "ended", function () {
                        say("again ended " + events.take() + " " + state(audio));
                        done();
                    });
                });
            });
        });
    });
    steps.push(function (done) {
        // The long tone (1.2 s), paused once it is under way; the pause may come late, but it must
        // still come before the end.
        var audio = new Audio("tone-long.wav"), events = watch(audio);
        loaded(audio, function () {
            events.take();
            playUntilUnderWay(audio, function () {
                audio.pause();
                say("paused " + audio.paused + " " + (audio.currentTime > 0 && audio.currentTime < 1.2));
                setTimeout(function () {
                    say("pause events " + events.take());
                    audio.pause();
                    setTimeout(function () {
                        say("pause again " + events.take());
                        done();
                    }, 50);
                }, 50);
            });
        });
    });
    steps.push(function (done) {
        // A pause() before the sound has loaded takes back the play() it called. Only the play
        // and pause events are compared: a browser starts the load a task later than the runtime,
        // so loadstart comes after them there and before them here.
        var audio = new Audio("tone.wav"), events = watch(audio);
        var outcome = audio.play().then(function () { return "resolved"; }, function (error) { return error.name; });
        audio.pause();
        outcome.then(function (result) {
            say("pause before load " + result + " paused " + audio.paused);
            loaded(audio, function () {
                setTimeout(function () {
                    say("pause before load events " + events.take().split(",").filter(function (type) {
                        return type === "play" || type === "pause";
                    }).join(",") + " " + state(audio));
                    done();
                }, 300);
            });
        });
    });
    steps.push(function (done) {
        var audio = new Audio("tone.wav"), events = watch(audio);
        audio.loop = true;
        var seeks = 0;
        audio.addEventListener("seeked", function () { seeks++; });
        loaded(audio, function () {
            events.take();
            audio.play();
            setTimeout(function () {
                say("looping " + audio.paused + " " + audio.ended + " looped " + (seeks > 0) + " events " +
                    events.take().replace(/(,seeking,seeked,playing)+/, ",seeking,seeked,playing"));
                audio.loop = false;
                after(audio, "ended", function () {
                    // A wrap already under way when loop was turned off still ends with its own
                    // events: how many come before the end depends on timing, not on behaviour.
                    say("loop ended " + events.take().replace(/^(seeking,seeked,playing,)+/, "") + " " +
                        state(audio));
                    done();
                });
            }, 700);
        });
    });
    steps.push(function (done) {
        var audio = new Audio("tone.wav"), events = watch(audio);
        loaded(audio, function () {
            events.take();
            audio.volume = 0.5;
            audio.volume = 0.5;
            audio.muted = true;
            audio.muted = true;
            say("volume set " + audio.volume + " " + audio.muted + " events now " + JSON.stringify(events.take()));
            audio.playbackRate = 2;
            say("rate " + audio.playbackRate + " " + audio.defaultPlaybackRate);
            // Each seek is waited for by its seeked event (a busy machine may take long over one).
            audio.addEventListener("seeked", function first() {
                audio.removeEventListener("seeked", first);
                setTimeout(function () {
                    say("changes " + events.take() + " seeking " + audio.seeking + " at " + audio.currentTime.toFixed(2));
                    audio.addEventListener("seeked", function () {
                        setTimeout(function () {
                            // The browser's ended turns true once its decoder is at the end as
                            // well, which on a loaded machine came after the seeked event's task:
                            // looked at again until then (a few seconds at most).
                            var seen = events.take(), looks = 0;
                            (function atTheEnd() {
                                if (!audio.ended && ++looks < 200) {
                                    setTimeout(atTheEnd, 20);
                                    return;
                                }
                                say("seek past the end " + seen + " " + state(audio));
                                done();
                            })();
                        }, 0);
                    }, { once: true });
                    audio.currentTime = 5;
                }, 0);
            });
            audio.currentTime = 0.1;
            say("seek set " + audio.currentTime.toFixed(2) + " seeking " + audio.seeking);
        });
    });
    // Started with nothing left to play, or put past its end while playing, a sound still ends (a
    // game waiting for its end goes on). Only the play, pause and end events are compared: the
    // seek's events follow how far each decoder is at the time.
    function endEvents(events) {
        return events.take().split(",").filter(function (type) {
            return type === "play" || type === "pause" || type === "ended";
        }).join(",");
    }
    function endsOrTimesOut(audio, name, events, done) {
        var timer = setTimeout(function () {
            say(name + " never ended " + state(audio));
            done();
        }, 10000);
        after(audio, "ended", function () {
            clearTimeout(timer);
            say(name + " " + endEvents(events) + " " + state(audio));
            done();
        });
    }
    steps.push(function (done) {
        var audio = new Audio("tone.wav"), events = watch(audio);
        audio.currentTime = 5;
        audio.play();
        endsOrTimesOut(audio, "start past the end", events, done);
    });
    steps.push(function (done) {
        var audio = new Audio("tone-long.wav"), events = watch(audio);
        loaded(audio, function () {
            playUntilUnderWay(audio, function () {
                events.take();
                audio.currentTime = 5;
                endsOrTimesOut(audio, "seek past the end while playing", events, done);
            });
        });
    });
    steps.push(function (done) {
        var audio = new Audio("tone.wav");
        audio.volume = 0.3;
        audio.loop = true;
        var copy = audio.cloneNode(true);
        say("clone " + (copy instanceof HTMLAudioElement) + " " + (copy !== audio) + " " +
            copy.src.replace(location.origin, "ORIGIN") + " loop " + copy.loop + " volume " + copy.volume);
        var events = watch(copy);
        loaded(copy, function () {
            say("clone loaded " + events.take());
            done();
        });
    });
    steps.push(function (done) {
        // More sounds at once than the runtime has voices for: every one plays and ends, none
        // before its length (1.2 s) has gone by, those without a voice silently on the clock.
        var count = 30, ended = 0, early = 0, started = Date.now();
        var timer = setTimeout(finish, 15000);
        function finish() {
            clearTimeout(timer);
            say(count + " at once ended " + ended + " early " + early);
            done();
        }
        for (var i = 0; i < count; ++i) {
            var audio = new Audio("tone-long.wav");
            audio.addEventListener("ended", function () {
                early += Date.now() - started < 1100 ? 1 : 0;
                if (++ended === count) {
                    setTimeout(finish, 0);
                }
            });
            audio.play();
        }
    });
    steps.push(function (done) {
        var audio = new Audio("missing.wav"), events = watch(audio);
        audio.play().then(function () {
            say("missing played");
            done();
        }, function (error) {
            // Without loadstart, for the reason given above.
            say("missing play " + error.name + " " + events.take().replace("loadstart,", "") + " " + audio.paused);
            done();
        });
    });
    page.run();
})();
