// Animation frames for both adapters: callbacks asked for run once, at the next frame, in the
// order asked; those asked for during a frame wait for the one after, and a callback cancelled
// while its frame runs does not run. A callback that throws is reported and the others still run.
// The promise reactions a callback queues run before the next callback, the last one's before the
// frame ends.
// This part comes first in each adapter.
(function (native) {
    "use strict";

    if (!native || native._makeFrames) {
        return;
    }
    var global = native.global || Function("return this")();

    // The frame queue; `reportError` takes what a callback threw, and `runReactions` runs the
    // promise reactions queued so far there and then, answering false when it cannot.
    function makeFrames(reportError, runReactions) {
        if (typeof runReactions !== "function") {
            runReactions = function () { return false; };
        }
        var frames = {
            queue: [],
            running: [],
            // The frame being run: the next callback to call, its time, whether any ran, and whether
            // it is still open (its callbacks run over several calls).
            next: 0,
            time: 0,
            ran: false,
            open: false,
            lastId: 0,
            // What `run` returns when the caller is to call again to go on with the frame.
            more: -1,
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
            // Runs the callbacks queued before this frame; whether any ran, or `more`. A browser runs
            // the promise reactions a callback queues before the next callback: they run after each
            // one there and then, and where they cannot (the engine runs them only when the
            // outermost call into script returns) the call ends after the callback and the caller
            // calls again, the last time to end the frame. Whether a callback queued any cannot be
            // told (an async function it calls may await a plain value), so they run after each.
            run: function (time) {
                if (!frames.open) {
                    if (frames.queue.length === 0) {
                        return false;
                    }
                    frames.running = frames.queue;
                    frames.queue = [];
                    frames.next = 0;
                    frames.time = time;
                    frames.ran = false;
                    frames.open = true;
                }
                var due = frames.running;
                while (frames.next < due.length) {
                    var entry = due[frames.next++];
                    var callback = entry.callback;
                    if (!callback) {
                        continue;
                    }
                    frames.ran = true;
                    entry.callback = null;
                    try {
                        callback.call(global, frames.time);
                    } catch (error) {
                        reportError(error);
                    }
                    if (!runReactions()) {
                        return frames.more;
                    }
                }
                frames.open = false;
                frames.running = [];
                return frames.ran;
            }
        };
        return frames;
    }
    Object.defineProperty(native, "_makeFrames", { value: makeFrames });
})(typeof tavix_native === "object" ? tavix_native : null);
