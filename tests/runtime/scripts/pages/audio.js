// Audio elements as game sound code loads them: the events of a load and their order, what the
// element reads once it can play, a missing file, and the defaults games check. One case after
// another; logs "audio: ..." lines and "audio: done".
(function () {
    "use strict";
    var page = comparisonPage("audio"), say = page.say, steps = page.steps;
    // The load's events in order, each once (progress and suspend come as the network has it).
    function watch(audio, until, report) {
        var seen = [], finished = false;
        ["loadstart", "durationchange", "loadedmetadata", "loadeddata", "canplay", "canplaythrough", "error",
         "emptied", "abort"].forEach(function (type) {
            audio.addEventListener(type, function () {
                if (seen.indexOf(type) < 0) {
                    seen.push(type);
                }
                if (type === until || type === "error") {
                    if (!finished) {
                        finished = true;
                        setTimeout(function () { report(seen); }, 50);
                    }
                }
            });
        });
    }

    steps.push(function (done) {
        var audio = new Audio();
        say("defaults " + [audio.paused, audio.volume, audio.muted, audio.loop, audio.autoplay, audio.preload,
                           audio.readyState, audio.networkState, audio.currentTime, JSON.stringify(audio.src),
                           isNaN(audio.duration), audio.error, audio instanceof HTMLAudioElement,
                           audio instanceof HTMLMediaElement, typeof audio.play, typeof audio.canPlayType].join(" "));
        // What it can play is only compared as yes or no: browsers differ between "maybe" and "probably".
        say("can play " + ["audio/wav", "audio/mpeg", "audio/ogg", "video/nonsense", ""].map(function (type) {
            return type + "=" + (audio.canPlayType(type) !== "");
        }).join(" "));
        watch(audio, "canplaythrough", function (seen) {
            say("load events " + seen.join(","));
            say("loaded " + [audio.duration.toFixed(2), audio.readyState, audio.paused, audio.ended, audio.currentTime,
                             audio.currentSrc.replace(location.origin, "ORIGIN"), audio.error].join(" "));
            audio.currentTime = 0.1;
            say("seeked to " + audio.currentTime.toFixed(2));
            audio.volume = 0.5;
            var thrown;
            try {
                audio.volume = 2;
            } catch (error) {
                thrown = error.name;
            }
            say("volume " + audio.volume + " " + thrown);
            done();
        });
        audio.src = "tone.wav";
        say("after src " + audio.readyState + " " + isNaN(audio.duration));
    });
    steps.push(function (done) {
        var audio = new Audio("missing.wav");
        watch(audio, "canplaythrough", function (seen) {
            say("missing events " + seen.join(",") + " code " + (audio.error && audio.error.code) + " " +
                (audio.error instanceof MediaError) + " state " + audio.readyState + " " + audio.networkState);
            done();
        });
    });
    // play() is not compared: a browser refuses it without a tap (NotAllowedError), where the
    // runtime, an app's, plays at once.
    steps.push(function (done) {
        var audio = document.createElement("audio");
        say("element " + audio.tagName + " " + (audio instanceof HTMLAudioElement) + " " + audio.preload);
        done();
    });
    page.run();
})();
