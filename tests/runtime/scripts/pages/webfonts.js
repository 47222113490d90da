// Web fonts from the places games keep them besides a url(): the bytes of an ArrayBuffer or typed
// array, data: and blob: URLs; the faces of one family told apart by weight and style; the
// @font-face rules of the page's style sheet; and the events and promises of document.fonts while
// faces load. The monospaced faces show in a canvas's widths: "iiii" and "WWWW" are as wide in
// them and not in the others. Logs "webfonts: ..." lines and "webfonts: done".
(function () {
    "use strict";
    var page = comparisonPage("webfonts"), say = page.say, attempt = page.attempt, steps = page.steps;
    var context = document.getElementById("stage").getContext("2d");
    var monoBytes = null;

    function widths(font) {
        context.font = font;
        var narrow = context.measureText("iiii").width, wide = context.measureText("WWWW").width;
        return Math.abs(narrow - wide) < 0.5 ? "monospaced" : "proportional";
    }
    function failed(error) { return "rejected " + error.name; }
    // The set's events from now on; `then` runs once one of type `last` came.
    function setEvents(last, then) {
        var seen = [];
        ["loading", "loadingdone", "loadingerror"].forEach(function (type) {
            document.fonts.addEventListener(type, function (event) {
                seen.push(type + " " + event.fontfaces.map(function (face) { return face.family; }).join("+") +
                          " " + (event instanceof FontFaceSetLoadEvent));
                if (type === last) {
                    then();
                }
            });
        });
        return seen;
    }

    steps.push(function (done) {
        fetch("/fonts/DejaVuSansMono.ttf").then(function (response) { return response.arrayBuffer(); }).then(function (bytes) {
            monoBytes = bytes;
            done();
        }, function (error) {
            say("fetch " + error.name);
            done();
        });
    });

    // Bytes given at once.
    steps.push(function (done) {
        var face = new FontFace("BufferMono", monoBytes);
        say("buffer made " + face.status);
        document.fonts.add(face);
        say("buffer added " + widths("20px BufferMono") + " " + document.fonts.check("20px BufferMono"));
        var view = new FontFace("ViewMono", new Uint8Array(monoBytes));
        document.fonts.add(view);
        say("typed array " + view.status + " " + widths("20px ViewMono"));
        var junk = new FontFace("Junk", new Uint8Array([1, 2, 3, 4]));
        say("junk bytes " + junk.status);
        var empty = new FontFace("Empty", new ArrayBuffer(0));
        say("no bytes " + empty.status);
        Promise.all([face.loaded, junk.loaded.then(function () { return "loaded"; }, failed)]).then(function (results) {
            say("buffer loaded " + (results[0] === face) + " junk " + results[1]);
            done();
        });
    });

    // data: and blob: URLs load as url() sources do.
    steps.push(function (done) {
        var binary = "", bytes = new Uint8Array(monoBytes);
        for (var i = 0; i < bytes.length; ++i) {
            binary += String.fromCharCode(bytes[i]);
        }
        var dataFace = new FontFace("DataMono", "url(data:font/ttf;base64," + btoa(binary) + ")");
        var blobUrl = URL.createObjectURL(new Blob([monoBytes], { type: "font/ttf" }));
        var blobFace = new FontFace("BlobMono", "url(" + blobUrl + ")");
        var badData = new FontFace("BadData", "url(data:font/ttf;base64,AAAA)");
        var loads = [dataFace, blobFace, badData].map(function (face) {
            document.fonts.add(face);
            return face.load().then(function () { return face.status; }, failed);
        });
        say("data and blob loading " + dataFace.status + " " + blobFace.status);
        Promise.all(loads).then(function (results) {
            say("data " + results[0] + " " + widths("20px DataMono") + " blob " + results[1] + " " +
                widths("20px BlobMono") + " bad " + results[2]);
            done();
        });
    });

    // One family, two faces: the weight asked for picks the face.
    steps.push(function (done) {
        var regular = new FontFace("PairFace", "url(/fonts/DejaVuSans.ttf)");
        var bold = new FontFace("PairFace", "url(/fonts/DejaVuSansMono-Bold.ttf)", { weight: "700" });
        var italic = new FontFace("StyleFace", "url(/fonts/DejaVuSansMono-Oblique.ttf)", { style: "italic" });
        var upright = new FontFace("StyleFace", "url(/fonts/DejaVuSans.ttf)");
        [regular, bold, italic, upright].forEach(function (face) { document.fonts.add(face); });
        Promise.all([regular.load(), bold.load(), italic.load(), upright.load()]).then(function () {
            say("weights regular " + widths("20px PairFace") + " bold " + widths("bold 20px PairFace") +
                " 900 " + widths("900 20px PairFace") + " 300 " + widths("300 20px PairFace"));
            say("styles normal " + widths("20px StyleFace") + " italic " + widths("italic 20px StyleFace") +
                " oblique " + widths("oblique 20px StyleFace"));
            done();
        }, function (error) {
            say("weights " + failed(error));
            done();
        });
    });

    // The style sheet's faces are in the set, unloaded until something asks for their family.
    steps.push(function (done) {
        var sheet = [];
        document.fonts.forEach(function (face) {
            if (/^Sheet/.test(face.family)) {
                sheet.push(face.family + " " + face.weight + " " + face.status);
            }
        });
        say("sheet faces " + sheet.join(", "));
        say("sheet check " + document.fonts.check("20px SheetMono"));
        document.fonts.load("20px SheetMono").then(function (faces) {
            say("sheet load " + faces.length + " " + faces[0].family + " " + faces[0].status + " " +
                widths("20px SheetMono"));
            return document.fonts.load("bold 20px SheetPair");
        }).then(function (faces) {
            say("sheet pair load " + faces.length + " regular " + widths("20px SheetPair") + " bold " +
                widths("bold 20px SheetPair"));
            done();
        }, function (error) {
            say("sheet " + failed(error));
            done();
        });
    });

    // Events of the set while its faces load, and ready.
    steps.push(function (done) {
        var readyAt = -1, endAt = -1;
        function report() {
            if (readyAt >= 0 && endAt >= 0) {
                var doneEvents = seen.filter(function (line) { return /^loadingdone .*EventMono/.test(line); }).length;
                var errors = seen.filter(function (line) { return /^loadingerror .*EventMissing/.test(line); }).length;
                say("events done names the face " + (doneEvents === 1) + " error names the missing one " + (errors === 1) +
                    " ready " + (readyAt >= 0) + " " + document.fonts.status);
                done();
            }
        }
        // (Which faces of earlier loads a browser's events list too depends on when it last
        // signalled ready: only whether the events name these faces is compared.)
        var seen = setEvents("loadingerror", function () {
            endAt = seen.length;
            report();
        });
        var good = new FontFace("EventMono", "url(/fonts/DejaVuSansMono.ttf)");
        var bad = new FontFace("EventMissing", "url(/fonts/missing.ttf)");
        var outside = new FontFace("Outside", "url(/fonts/DejaVuSans.ttf)");
        document.fonts.add(good);
        document.fonts.add(bad);
        good.load();
        bad.load().catch(function () {});
        outside.load();
        say("events status " + document.fonts.status + " seen now " + seen.length);
        document.fonts.ready.then(function (set) {
            readyAt = seen.length;
            say("ready is the set " + (set === document.fonts));
            report();
        });
    });

    steps.push(function (done) {
        attempt("event class", function () {
            var event = new FontFaceSetLoadEvent("loadingdone", { fontfaces: [] });
            return event.type + " " + event.fontfaces.length + " " + (event instanceof Event);
        });
        done();
    });
    page.run();
})();
