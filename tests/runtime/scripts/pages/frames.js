// Where the continuations of async work a callback starts without awaiting it run: after each
// animation-frame callback (the last one's too, before the frame is shown), each timer and each
// listener of an event from outside (a request's, an image's, a posted message's, a stored
// value's, a sound's), as a browser checks its microtasks whenever a callback returns to it, and
// after a page's own dispatchEvent returns. The WebGL stage tells which frame a drawing went into:
// a drawing buffer that is not preserved reads cleared in the frame after it was shown. Not compared, as it differs by design: the frame step runs its due
// timers after the frame's animation-frame callbacks, so what a timeout set in a callback draws
// goes out with that frame (a browser runs it before the next frame's callbacks, which read its
// drawing and show it). Logs "frames: ..." lines and "frames: done".
(function () {
    "use strict";
    var page = comparisonPage("frames"), say = page.say, steps = page.steps;
    var gl = document.getElementById("stage").getContext("webgl", { preserveDrawingBuffer: false, antialias: false });

    function later(order, name) {
        // Called and not awaited: each await is a separate turn of the microtask queue.
        (async function () {
            await 0;
            order.push(name + " awaited");
            await null;
            await Promise.resolve();
            order.push(name + " awaited thrice");
        })();
    }
    function red() {
        gl.clearColor(1, 0, 0, 1);
        gl.clear(gl.COLOR_BUFFER_BIT);
    }
    function pixel() {
        var out = new Uint8Array(4);
        gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, out);
        return Array.from(out).join(",");
    }

    // Continuations of every callback of a frame, the last one's included, run before the next
    // frame's callbacks and before a timeout set in the frame.
    steps.push(function (done) {
        var order = [];
        requestAnimationFrame(function () {
            order.push("a");
            later(order, "a");
        });
        requestAnimationFrame(function () {
            order.push("b");
            later(order, "b");
            setTimeout(function () { order.push("timeout"); }, 0);
            requestAnimationFrame(function () {
                order.push("next frame");
                setTimeout(function () {
                    say("continuations " + order.join(","));
                    done();
                }, 0);
            });
        });
    });

    // A drawing made by the last callback's continuation is shown with its frame: the next frame
    // reads the buffer cleared, as after a drawing made in the callback itself.
    [["in the callback", false], ["in the last callback's continuation", true]].forEach(function (row) {
        steps.push(function (done) {
            requestAnimationFrame(function () {
                requestAnimationFrame(function () {
                    if (row[1]) {
                        (async function () {
                            await 0;
                            red();
                        })();
                    } else {
                        red();
                    }
                    requestAnimationFrame(function () {
                        say("drawn " + row[0] + ", next frame reads " + pixel());
                        done();
                    });
                });
            });
        });
    });

    // The listeners of a request's events: each one's continuations run before the next listener
    // and the next event, the handler's too; promise reactions queued in a listener as well.
    steps.push(function (done) {
        var order = [], request = new XMLHttpRequest();
        request.open("GET", "frames.html");
        request.addEventListener("readystatechange", function () {
            if (request.readyState === 4) {
                order.push("done state");
                Promise.resolve().then(function () { order.push("done state reaction"); });
            }
        });
        request.addEventListener("load", function () {
            order.push("load 1");
            later(order, "load 1");
        });
        request.onload = function () {
            order.push("onload");
            later(order, "onload");
        };
        request.addEventListener("load", function () { order.push("load 3"); });
        request.addEventListener("loadend", function () {
            order.push("loadend");
            setTimeout(function () {
                say("request events " + order.join(","));
                done();
            }, 0);
        });
        request.send();
    });

    // An image's load listeners, as the request's.
    steps.push(function (done) {
        var order = [], image = new Image();
        image.addEventListener("load", function () {
            order.push("load 1");
            later(order, "load 1");
        });
        image.addEventListener("load", function () {
            order.push("load 2");
            setTimeout(function () {
                say("image load " + order.join(","));
                done();
            }, 0);
        });
        image.src = "picture.png";
    });

    // A message posted to the window: each listener's continuations run before the next, the
    // handler's too.
    steps.push(function (done) {
        var order = [];
        function first() {
            order.push("message 1");
            later(order, "message 1");
        }
        function last() {
            order.push("message 3");
            window.removeEventListener("message", first);
            window.removeEventListener("message", last);
            window.onmessage = null;
            setTimeout(function () {
                say("window message " + order.join(","));
                done();
            }, 0);
        }
        window.addEventListener("message", first);
        window.onmessage = function () {
            order.push("onmessage");
            later(order, "onmessage");
        };
        window.addEventListener("message", last);
        window.postMessage("m", "*");
    });

    // A message through a channel's port, as the window's.
    steps.push(function (done) {
        var order = [], channel = new MessageChannel();
        channel.port2.addEventListener("message", function () {
            order.push("port 1");
            later(order, "port 1");
        });
        channel.port2.addEventListener("message", function () {
            order.push("port 2");
            later(order, "port 2");
        });
        channel.port2.onmessage = function () {
            order.push("onmessage");
            setTimeout(function () {
                say("port message " + order.join(","));
                done();
            }, 0);
        };
        channel.port2.start();
        channel.port1.postMessage("m");
    });

    // A stored value's success listeners, then its transaction's complete listeners.
    steps.push(function (done) {
        var order = [], open = indexedDB.open("frames", 1);
        open.onupgradeneeded = function () { open.result.createObjectStore("values"); };
        open.onsuccess = function () {
            var db = open.result, transaction = db.transaction("values", "readwrite");
            var request = transaction.objectStore("values").put(1, "key");
            request.addEventListener("success", function () {
                order.push("success 1");
                later(order, "success 1");
            });
            request.onsuccess = function () {
                order.push("onsuccess");
                later(order, "onsuccess");
            };
            transaction.addEventListener("complete", function () {
                order.push("complete 1");
                later(order, "complete 1");
            });
            transaction.oncomplete = function () {
                order.push("oncomplete");
                db.close();
                setTimeout(function () {
                    say("indexedDB " + order.join(","));
                    done();
                }, 0);
            };
        };
    });

    // A sound's load events: each listener's continuations run before the next listener and the
    // next event.
    steps.push(function (done) {
        var order = [], audio = new Audio(), reported = false;
        audio.addEventListener("loadedmetadata", function () {
            order.push("metadata 1");
            later(order, "metadata 1");
        });
        audio.addEventListener("loadedmetadata", function () {
            order.push("metadata 2");
            later(order, "metadata 2");
        });
        audio.addEventListener("loadeddata", function () { order.push("data"); });
        audio.addEventListener("canplaythrough", function () {
            if (reported) {
                return;
            }
            reported = true;
            setTimeout(function () {
                say("audio events " + order.join(","));
                done();
            }, 0);
        });
        audio.src = "tone.wav";
    });

    // Timers: each timer's continuations run before the next timer.
    steps.push(function (done) {
        var order = [];
        setTimeout(function () {
            order.push("t1");
            later(order, "t1");
        }, 0);
        setTimeout(function () { order.push("t2"); }, 0);
        setTimeout(function () {
            say("timers " + order.join(","));
            done();
        }, 20);
    });

    // A page's own dispatchEvent runs its listeners inside the page's call: continuations wait
    // for the page's script to return.
    steps.push(function (done) {
        var order = [], target = new EventTarget();
        target.addEventListener("x", function () {
            order.push("x 1");
            later(order, "x 1");
        });
        target.addEventListener("x", function () { order.push("x 2"); });
        target.dispatchEvent(new Event("x"));
        order.push("after dispatch");
        setTimeout(function () {
            say("own events " + order.join(","));
            done();
        }, 0);
    });
    page.run();
})();
