// Timers, animation frames and clocks as game loops use them: the order timeouts fire in, their
// arguments and ids, intervals, the place of promise reactions, and what animation frame callbacks
// are given. Times themselves differ from run to run, so only their relations are logged (where
// continuations run around frames and timers is frames.js's). Logs "timers: ..." lines and
// "timers: done".
(function () {
    "use strict";
    var page = comparisonPage("timers"), say = page.say, steps = page.steps;

    steps.push(function (done) {
        var order = [];
        setTimeout(function () { order.push("t20"); }, 20);
        setTimeout(function () { order.push("t0a"); }, 0);
        setTimeout(function () { order.push("t5"); }, 5);
        setTimeout(function () { order.push("tneg"); }, -10);
        setTimeout(function () { order.push("tnan"); }, NaN);
        setTimeout(function () { order.push("tstr"); }, "1");
        setTimeout(function () { order.push("t0b"); });
        var cancelled = setTimeout(function () { order.push("cancelled"); }, 1);
        setTimeout(function () {
            order.push("t2");
            clearTimeout(later);
        }, 2);
        var later = setTimeout(function () { order.push("later"); }, 15);
        clearTimeout(cancelled);
        clearTimeout(undefined);
        clearTimeout("nonsense");
        clearTimeout(123456);
        Promise.resolve().then(function () { order.push("promise"); });
        queueMicrotask(function () { order.push("microtask"); });
        order.push("sync");
        setTimeout(function () {
            say("timeout order " + order.join(","));
            done();
        }, 40);
    });

    steps.push(function (done) {
        var ids = [setTimeout(function () {}, 0), setTimeout(function () {}, 0), setInterval(function () {}, 1000)];
        clearInterval(ids[2]);
        say("ids " + ids.every(function (id) { return typeof id === "number" && id > 0 && id === Math.floor(id); }) +
            " distinct " + (ids[0] !== ids[1] && ids[1] !== ids[2]) + " rising " + (ids[0] < ids[1] && ids[1] < ids[2]));
        setTimeout(function (a, b) {
            say("arguments " + a + " " + b + " " + arguments.length + " this " + (this === window || this === undefined));
            done();
        }, 0, "x", 2);
    });

    steps.push(function (done) {
        var ticks = 0, id = setInterval(function (tag) {
            ticks++;
            if (ticks === 3) {
                clearInterval(id);
                setTimeout(function () {
                    say("interval ticks " + ticks + " " + tag);
                    done();
                }, 30);
            }
        }, 4, "tag");
    });

    // A listener that throws leaves the other timers alone.
    steps.push(function (done) {
        var ran = [];
        window.addEventListener("error", function onError(event) {
            window.removeEventListener("error", onError);
            ran.push("error event " + (event.error && event.error.message));
            event.preventDefault();
        });
        setTimeout(function () { ran.push("first"); throw new Error("boom"); }, 0);
        setTimeout(function () { ran.push("second"); }, 0);
        setTimeout(function () {
            say("after a throw " + ran.join(","));
            done();
        }, 10);
    });

    // Nested timeouts: the order of work scheduled from inside a callback.
    steps.push(function (done) {
        var order = [];
        setTimeout(function () {
            order.push("outer");
            setTimeout(function () { order.push("inner0"); }, 0);
            Promise.resolve().then(function () { order.push("outer reaction"); });
        }, 0);
        setTimeout(function () { order.push("sibling"); }, 0);
        // Reported once all four ran (or after a second): on a loaded machine the outer callback can
        // run later than a fixed 20 ms report, which then rightly falls due first.
        var tries = 0;
        function report() {
            if (order.length < 4 && ++tries < 50) {
                setTimeout(report, 20);
                return;
            }
            say("nested " + order.join(","));
            done();
        }
        setTimeout(report, 20);
    });

    steps.push(function (done) {
        var stamps = [], order = [];
        var first = requestAnimationFrame(function (time) {
            stamps.push(time);
            order.push("a");
            requestAnimationFrame(function (time2) {
                stamps.push(time2);
                order.push("next frame");
            });
        });
        var cancelled = requestAnimationFrame(function () { order.push("cancelled"); });
        requestAnimationFrame(function (time) {
            stamps.push(time);
            order.push("b");
            // (A browser's frame time is when the frame began, which may come before the request.)
            say("frame callback time " + typeof time + " same in one frame " + (stamps[0] === stamps[1]) +
                " not after now " + (time <= performance.now()));
        });
        cancelAnimationFrame(cancelled);
        cancelAnimationFrame(0);
        say("frame ids " + (typeof first === "number" && first > 0) + " " + (cancelled > first));
        setTimeout(function wait() {
            if (stamps.length < 3) {
                setTimeout(wait, 10);
                return;
            }
            say("frame order " + order.join(",") + " later frame later " + (stamps[2] > stamps[1]));
            done();
        }, 10);
    });

    // The promise reactions an animation-frame callback queues run before the next callback, the
    // last callback's too before the frame's timers; an await of a plain value counts as well.
    steps.push(function (done) {
        var order = [];
        requestAnimationFrame(function () {
            order.push("a");
            Promise.resolve().then(function () {
                order.push("a then");
            }).then(function () {
                order.push("a chained");
            });
            queueMicrotask(function () { order.push("a microtask"); });
        });
        requestAnimationFrame(async function () {
            order.push("b");
            await 0;
            order.push("b awaited");
        });
        requestAnimationFrame(function () {
            order.push("c");
            (async function () {
                await 0;
                order.push("c awaited");
            })();
            setTimeout(function () {
                say("frame reactions " + order.join(","));
                done();
            }, 0);
        });
    });

    steps.push(function (done) {
        var a = performance.now(), b = performance.now();
        say("performance.now " + typeof a + " " + (b >= a) + " " + (a > 0) + " origin " + typeof performance.timeOrigin +
            " near Date.now " + (Math.abs(performance.timeOrigin + performance.now() - Date.now()) < 1000));
        var marked = typeof performance.mark === "function" ? typeof performance.mark("m") : "none";
        say("performance.mark " + marked + " getEntriesByName " + typeof performance.getEntriesByName);
        var before = performance.now();
        setTimeout(function () {
            var waited = performance.now() - before;
            say("a 30 ms timeout waited at least 29 ms " + (waited >= 29));
            done();
        }, 30);
    });
    page.run();
})();
