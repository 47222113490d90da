// Animation frames for both adapters: callbacks asked for run once, at the next frame, in the
// order asked; those asked for during a frame wait for the one after, and a callback cancelled
// while its frame runs does not run. A callback that throws is reported and the others still run.
// This part comes first in each adapter.
(function (native) {
    "use strict";

    if (!native || native._makeFrames) {
        return;
    }
    var global = native.global || Function("return this")();

    // The frame queue; `reportError` takes what a callback threw.
    function makeFrames(reportError) {
        var frames = {
            queue: [],
            running: [],
            lastId: 0,
            request: function (callback) {
                if (typeof callback !== "function") {
                    throw new TypeError("requestAnimationFrame: the argument is not a function");
                }
                var id = ++frames.lastId;
                frames.queue.push({ id: id, callback: callback });
                return id;
            },
            cancel: function (id) {
                [frames.queue, frames.running].forEach(function (list) {
                    for (var i = 0; i < list.length; ++i) {
                        if (list[i].id === id) {
                            list[i].callback = null;
                        }
                    }
                });
            },
            // Runs the callbacks queued before this frame; whether any ran.
            run: function (time) {
                var due = frames.running = frames.queue;
                frames.queue = [];
                var ran = false;
                for (var i = 0; i < due.length; ++i) {
                    var callback = due[i].callback;
                    if (callback) {
                        ran = true;
                        due[i].callback = null;
                        try {
                            callback.call(global, time);
                        } catch (error) {
                            reportError(error);
                        }
                    }
                }
                frames.running = [];
                return ran;
            }
        };
        return frames;
    }
    Object.defineProperty(native, "_makeFrames", { value: makeFrames });
})(typeof tavix_native === "object" ? tavix_native : null);
