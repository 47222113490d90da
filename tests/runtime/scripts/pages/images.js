// Image loading as game loaders use it: load and error events and their order, sizes, complete,
// decode(), crossOrigin, data: and blob: URLs, a broken and a missing file, and the pixels of a
// picture with partial alpha drawn on a canvas. One case after another; logs "images: ..." lines
// and "images: done".
(function () {
    "use strict";
    var page = comparisonPage("images"), say = page.say, steps = page.steps;
    var picture = "iVBORw0KGgoAAAANSUhEUgAAAAMAAAACCAYAAACddGYaAAAAH0lEQVR4nGP4z8DwHwgbQBQDl4jcif///zNG2cj9BwB8lwoyU9DmEwAAAABJRU5ErkJggg==";
    // Blob URLs end in a fresh random UUID.
    function relative(url) {
        return url.replace(location.origin, "ORIGIN").replace(/^(blob:.*\/)[0-9a-f-]{36}$/, "$1UUID");
    }

    // An image whose events are logged, with what it reads at each.
    // `quiet`: the state right after src is set is not compared. A browser's memory cache has a
    // picture it showed before complete at once; the runtime loads every src anew, off the task.
    function load(name, src, setup, finish, quiet) {
        var image = new Image(), seen = [];
        function state() {
            return image.complete + " " + image.width + "x" + image.height + " natural " + image.naturalWidth + "x" +
                image.naturalHeight;
        }
        image.addEventListener("load", function (event) { seen.push("load listener " + (event.target === image)); });
        image.onload = function (event) {
            seen.push("onload " + (this === image) + " " + event.bubbles + " " + event.cancelable);
            report("loaded");
        };
        image.onerror = function (event) {
            seen.push("onerror " + event.type + " " + (event instanceof Event) + " " + (typeof ErrorEvent === "function" && event instanceof ErrorEvent));
            report("failed");
        };
        image.addEventListener("error", function () { seen.push("error listener"); });
        image.addEventListener("loadend", function () { seen.push("loadend"); });
        function report(how) {
            setTimeout(function () {
                say(name + " " + how + " " + seen.join(",") + " | " + state() + " | src " + relative(image.src) +
                    " current " + relative(image.currentSrc));
                finish(image);
            }, 20);
        }
        if (setup) {
            setup(image);
        }
        image.src = src;
        if (!quiet) {
            say(name + " at once " + state());
        }
        return image;
    }

    steps.push(function (done) {
        load("file", "picture.png", null, function (image) {
            var canvas = document.createElement("canvas");
            canvas.width = 3;
            canvas.height = 2;
            var ctx = canvas.getContext("2d");
            ctx.drawImage(image, 0, 0);
            say("file pixels " + Array.from(ctx.getImageData(0, 0, 3, 2).data).join(","));
            done();
        });
    });
    steps.push(function (done) {
        load("sized", "picture.png", function (image) {
            image.width = 7;
            image.setAttribute("height", "9");
        }, function () { done(); }, true);
    });
    steps.push(function (done) { load("missing", "nothing-here.png", null, function () { done(); }); });
    steps.push(function (done) { load("broken", "broken.png", null, function () { done(); }); });
    steps.push(function (done) { load("not an image", "/bytes?size=64", null, function () { done(); }); });
    steps.push(function (done) {
        load("data url", "data:image/png;base64," + picture, null, function (image) {
            done();
        });
    });
    steps.push(function (done) { load("bad data url", "data:image/png;base64,AAAA", null, function () { done(); }); });
    steps.push(function (done) {
        fetch("picture.png").then(function (response) { return response.blob(); }).then(function (blob) {
            var url = URL.createObjectURL(blob);
            load("blob url", url, null, function (image) {
                say("blob url kept " + (image.src === url));
                URL.revokeObjectURL(url);
                load("revoked blob url", url, null, function () { done(); });
            });
        });
    });
    steps.push(function (done) {
        var image = load("again", "picture.png", null, function () {
            // Each step waits for the event it brings (a busy machine may take long over one).
            var events = [], waiting = null;
            function note(type) {
                events.push(type);
                if (waiting && events.length >= waiting.count) {
                    var then = waiting.then;
                    waiting = null;
                    then();
                }
            }
            function after(count, then) {
                waiting = { count: count, then: then };
            }
            image.onload = function () { note("load"); };
            image.onerror = function () { note("error"); };
            after(1, function () {
                say("same src again " + events.join(","));
                after(2, function () {
                    say("empty src " + events.join(",") + " " + image.complete + " " + image.naturalWidth + " " +
                        JSON.stringify(image.src) + " " + image.hasAttribute("src"));
                    // No event follows this one: what came by the next tasks is all.
                    image.removeAttribute("src");
                    setTimeout(function () {
                        say("removed src " + events.join(",") + " " + image.complete + " " + image.naturalWidth);
                        done();
                    }, 30);
                });
                image.src = "";
            });
            image.src = "picture.png";
        });
    });
    steps.push(function (done) {
        var sized = new Image(5, 6), results = [sized.width + "x" + sized.height + " " + sized.naturalWidth + " " +
            sized.complete + " " + JSON.stringify(sized.src) + " " + sized.crossOrigin];
        [["anonymous"], ["use-credentials"], [""], ["nonsense"], [null]].forEach(function (row) {
            sized.crossOrigin = row[0];
            results.push(JSON.stringify(sized.crossOrigin) + "/" + JSON.stringify(sized.getAttribute("crossorigin")));
        });
        say("constructed " + results.join(" ") + " " + (sized instanceof HTMLImageElement) + " " + sized.tagName +
            " " + typeof sized.decode);
        done();
    });
    steps.push(function (done) {
        // (Whether decode() settles before or after the load event varies in a browser: not compared.)
        var image = new Image(), order = [];
        image.src = "picture.png";
        image.decode().then(function () {
            order.push("decoded " + image.naturalWidth);
            var broken = new Image();
            broken.src = "broken.png";
            return broken.decode();
        }).then(function () {
            order.push("broken decoded");
        }, function (error) {
            order.push("broken rejected " + error.name + " " + (error instanceof DOMException));
            return new Image().decode();
        }).then(function () {
            order.push("no src decoded");
        }, function (error) {
            order.push("no src rejected " + error.name);
        }).then(function () {
            say("decode " + order.join(","));
            done();
        });
    });
    steps.push(function (done) {
        var image = new Image(), order = [];
        image.onload = function () { order.push("load " + image.naturalWidth); };
        image.onerror = function () { order.push("error"); };
        image.src = "broken.png";
        image.src = "picture.png";
        setTimeout(function () {
            say("src changed while loading " + order.join(","));
            done();
        }, 200);
    });
    steps.push(function (done) {
        var image = document.createElement("img");
        image.onload = function () {
            say("element " + image.naturalWidth + " " + (image.parentNode === document.body) + " " + image.width);
            document.body.removeChild(image);
            done();
        };
        image.src = "picture.png";
        document.body.appendChild(image);
    });
    page.run();
})();
