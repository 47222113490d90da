// What engines read from the browser's input events, media queries and downloads; each line is
// compared with Chromium's.
(function () {
    "use strict";
    var canvas = document.getElementById("stage");
    function say(text) { console.log("adapter: " + text); }
    function attempt(name, run) {
        try {
            say(name + " " + run());
        } catch (error) {
            say(name + " threw " + error.name);
        }
    }

    say("pixel ratio " + window.devicePixelRatio);

    // Touches built by the game from a dictionary.
    var touch;
    attempt("touch from a dictionary", function () {
        touch = new Touch({ identifier: 7, target: canvas, clientX: 12, clientY: 34, pageX: 5, force: 0.5 });
        return [touch.identifier, touch.target === canvas, touch.clientX, touch.clientY, touch.pageX,
                touch.screenX, touch.radiusX, touch.force].join(" ");
    });
    attempt("touch without identifier", function () { return new Touch({ target: canvas }).identifier; });
    attempt("touch without target", function () { return new Touch({ identifier: 1 }).identifier; });
    attempt("touch event of it", function () {
        var event = new TouchEvent("touchstart", { touches: [touch], changedTouches: [touch] });
        return event.changedTouches.length + " " + event.changedTouches[0].identifier;
    });

    // A synthetic pointer event on the canvas: the offset comes from the canvas' box.
    canvas.addEventListener("pointerdown", function (event) {
        say("pointer on the canvas " + event.offsetX + "," + event.offsetY + " " + event.pointerType + " " +
            (event instanceof MouseEvent));
    });
    canvas.dispatchEvent(new PointerEvent("pointerdown", { clientX: 50, clientY: 40, pointerType: "touch",
                                                           bubbles: true }));
    canvas.addEventListener("click", function (event) {
        say("click " + event.constructor.name + " " + JSON.stringify(event.pointerType) + " " + event.offsetX);
    });
    canvas.dispatchEvent(new PointerEvent("click", { clientX: 9, clientY: 3, pointerType: "mouse" }));

    // Media queries at the page's pixel ratio.
    ["(resolution: 1dppx)", "(resolution: 1x)", "(resolution: 96dpi)", "(resolution: 2dppx)",
     "(min-resolution: 1dppx)", "(min-resolution: 2dppx)", "(max-resolution: 1.5dppx)",
     "(min-resolution: 96dpi)", "(max-resolution: 95dpi)", "(min-resolution: 2x)"].forEach(function (query) {
        say("media " + query + " " + window.matchMedia(query).matches);
    });

    // A download in five steps with its length announced: progress events, in a browser's order.
    var xhr = new XMLHttpRequest();
    var seen = [], progress = [];
    function note(type) {
        var name = type === "readystatechange" ? "state" + xhr.readyState : type;
        if (seen[seen.length - 1] !== name) {
            seen.push(name);
        }
    }
    xhr.addEventListener("readystatechange", function () { note("readystatechange"); });
    ["loadstart", "progress", "load", "loadend"].forEach(function (type) {
        xhr.addEventListener(type, function (event) {
            note(type);
            if (type === "progress") {
                progress.push(event);
            }
            if (type !== "loadend") {
                return;
            }
            var last = progress[progress.length - 1];
            say("download events " + seen.filter(function (name, index) {
                return seen.indexOf(name) === index;
            }).join(","));
            say("download progress before the end " + (seen[seen.indexOf("state4") - 1] === "progress"));
            say("download progress several " + (progress.length > 1));
            say("download last progress " + (last instanceof ProgressEvent) + " " + last.lengthComputable + " " +
                last.loaded + "/" + last.total);
            say("download end " + event.lengthComputable + " " + event.loaded + "/" + event.total);
            say("done");
        });
    });
    xhr.open("GET", "/trickle?chunks=6&interval=120");
    xhr.send();
})();
