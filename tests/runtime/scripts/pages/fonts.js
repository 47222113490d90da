// Web fonts as games load them before they draw text on a canvas: FontFace made from a url(),
// loaded, added to document.fonts and asked for by canvas fonts; document.fonts.load and check;
// a missing file, a file that holds no font and bad descriptors. The face is a monospaced font
// (served under /fonts), so the canvas's widths tell whether it was used: "iiii" and "WWWW" are
// as wide in it and not in the default font. Logs "fonts: ..." lines and "fonts: done".
(function () {
    "use strict";
    var page = comparisonPage("fonts"), say = page.say, attempt = page.attempt, steps = page.steps;
    var context = document.getElementById("stage").getContext("2d");
    var mono = "url(/fonts/DejaVuSansMono.ttf)";

    function fields(face) {
        return [face.family, face.style, face.weight, face.stretch, face.unicodeRange, face.display, face.status].join(" ");
    }
    // Whether a canvas font draws "iiii" and "WWWW" equally wide, and how wide.
    function widths(font) {
        context.font = font;
        var narrow = context.measureText("iiii").width, wide = context.measureText("WWWW").width;
        return (Math.abs(narrow - wide) < 0.5 ? "monospaced " + Math.round(wide) : "proportional");
    }
    function failed(error) { return "rejected " + error.name + " " + (error instanceof DOMException); }

    steps.push(function (done) {
        say("classes " + typeof FontFace + " " + typeof FontFaceSet + " " + (document.fonts instanceof FontFaceSet) +
            " " + (document.fonts instanceof EventTarget));
        say("set at start " + document.fonts.size + " " + document.fonts.status + " " +
            typeof document.fonts.ready.then);
        say("before loading " + widths("20px GameMono") + " " + document.fonts.check("20px GameMono"));
        var face = new FontFace("GameMono", mono);
        say("made " + fields(face) + " " + (face instanceof FontFace) + " " + (face.loaded instanceof Promise));
        var loading = face.load();
        say("loading " + face.status + " " + (loading === face.loaded) + " " + document.fonts.size);
        loading.then(function (loaded) {
            say("loaded " + (loaded === face) + " " + face.status + " unadded " + widths("20px GameMono"));
            document.fonts.add(face);
            say("added " + document.fonts.size + " " + document.fonts.has(face) + " " +
                document.fonts.check("20px GameMono") + " " + widths("20px GameMono"));
            say("in a list " + widths("bold 20px 'GameMono', sans-serif") + " " + widths("20px \"GameMono\"") +
                " after another " + widths("20px NoSuchFont, GameMono") + " other " + widths("20px serif"));
            var listed = [];
            document.fonts.forEach(function (each) { listed.push(each.family); });
            say("listed " + listed.join(","));
            done();
        }, function (error) {
            say("load " + failed(error));
            done();
        });
    });
    steps.push(function (done) {
        // Added before it loads: document.fonts.load starts it.
        var face = new FontFace("LateMono", mono, { style: "normal", weight: "400" });
        document.fonts.add(face);
        say("added unloaded " + face.status + " " + document.fonts.check("20px LateMono"));
        document.fonts.load("20px LateMono").then(function (faces) {
            say("set load " + faces.length + " " + (faces[0] === face) + " " + face.status + " " +
                widths("20px LateMono") + " " + document.fonts.check("20px LateMono"));
            return document.fonts.load("20px NoSuchFont");
        }).then(function (faces) {
            say("set load of an unknown family " + faces.length);
            return document.fonts.ready;
        }).then(function (set) {
            say("ready " + (set === document.fonts) + " " + document.fonts.status);
            document.fonts.delete(face);
            say("deleted " + document.fonts.has(face) + " " + document.fonts.size);
            done();
        }, function (error) {
            say("set load " + failed(error));
            done();
        });
    });
    steps.push(function (done) {
        var face = new FontFace("Missing", "url(/fonts/no-such-font.ttf)");
        face.load().then(function () {
            say("missing loaded " + face.status);
            done();
        }, function (error) {
            say("missing " + failed(error) + " " + face.status + " " + widths("20px Missing"));
            done();
        });
    });
    steps.push(function (done) {
        var face = new FontFace("NotAFont", "url(common.js)");
        face.load().then(function () {
            say("not a font loaded " + face.status);
            done();
        }, function (error) {
            say("not a font " + failed(error) + " " + face.status);
            done();
        });
    });
    steps.push(function (done) {
        // The second source is taken when the first fails.
        var face = new FontFace("Second", "url(/fonts/no-such-font.ttf) format('truetype'), " + mono);
        face.load().then(function () {
            say("second source " + face.status + " " + widths("20px Second"));
            done();
        }, function (error) {
            say("second source " + failed(error));
            done();
        });
    });
    steps.push(function (done) {
        attempt("bad descriptor", function () {
            var face = new FontFace("Bad", mono, { weight: "heavy-ish" });
            return face.status;
        });
        attempt("bad source", function () { return new FontFace("Bad", "nonsense").status; });
        attempt("no source", function () { return new FontFace("Bad").status; });
        var face = new FontFace("Descriptors", mono, { style: "italic", weight: "bold", stretch: "condensed",
                                                       unicodeRange: "U+0-7F", display: "swap" });
        say("descriptors " + fields(face));
        face.family = "Renamed";
        face.weight = "300";
        say("set fields " + face.family + " " + face.weight);
        new FontFace("Bad", "nonsense").loaded.then(function () {
            say("bad source loaded");
            done();
        }, function (error) {
            say("bad source " + failed(error));
            done();
        });
    });
    page.run();
})();
