// Promise reactions for both adapters: whether script may have queued any since a point. A browser
// runs the reactions an event's listeners queue before its next event; the engine runs them only
// when the outermost call into script returns and does not say whether it holds any, so a caller
// that delivers several events in one call watches the operations that queue or register them:
// `then` (which catch, finally, the combinators and queueMicrotask go through), an await of a
// promise (it reads the promise's constructor) and a listener that is an async function (it
// returns a promise). An await of a plain value inside a function the listener calls, or a
// resolve function called on a promise awaited before, is not seen: no operation script can
// watch takes part in either. Deliveries from outside therefore run the reactions after each
// listener through the native side where it can (below), and use the watch only where it cannot.
(function (native) {
    "use strict";

    if (!native || native._reactionWatch) {
        return;
    }
    var NativePromise = Promise;
    var proto = NativePromise.prototype;
    var nativeThen = proto.then;
    // `queued`: whether a reaction may have been queued since a caller last set it false (a plain
    // field, so a loop over many events pays no call to look).
    var watch = {
        queued: false,
        // A listener's result: a promise means an async function, which may have queued reactions.
        noteResult: function (result) {
            if (result instanceof NativePromise) {
                watch.queued = true;
            }
        }
    };

    Object.defineProperty(proto, "then", {
        value: function then(onFulfilled, onRejected) {
            watch.queued = true;
            return nativeThen.call(this, onFulfilled, onRejected);
        },
        writable: true,
        configurable: true
    });
    Object.defineProperty(proto, "constructor", {
        get: function () {
            watch.queued = true;
            return NativePromise;
        },
        // As the plain property it replaces: an assignment gives the object its own.
        set: function (value) {
            Object.defineProperty(this, "constructor", { value: value, writable: true, configurable: true });
        },
        configurable: true
    });

    // Events from outside (input, network, sockets, media, storage, the host's messages, the
    // window's changes) reach a browser's page with nothing of the page's on the stack, so the
    // reactions each listener queues run before the next listener. A delivery here is one call
    // into script: after each listener the native side runs the reactions waiting there and then
    // (`_runReactions`). Where it cannot, and a listener may have queued some, the rest of the
    // delivery is handed to the native side, which calls it again once they have run; further
    // deliveries of the same call wait behind it, in order. Nothing changes for a page's own
    // dispatches, and a delivery inside another call into script (a synchronous request) runs
    // through, as the native side then declines both.
    var afterReactions = native._afterReactions;
    var runReactions = native._runReactions;
    var entryTurn = native._entryTurn;
    var outside = {
        // The adapter is delivering an event from outside: no page code runs between it and the
        // native call (a listener clears it while it runs).
        active: false,
        // A delivery (or the rest of one) is under way, in the outermost call into script `turn`.
        entered: false,
        turn: 0,
        // The rest of a delivery waits for the native side to call it, within the same call.
        handedOver: false,
        // Work waiting for the reactions of a listener, in order; the first is the one stopped.
        // Each job calls one listener per call and answers whether it called one.
        waiting: [],
        // Wraps a function the native side calls to deliver events from outside.
        entry: function (work) {
            return function () {
                var turn = entryTurn();
                if (outside.entered) {
                    if (outside.turn === turn) {
                        return work.apply(this, arguments);
                    }
                    // Left set by an earlier call stopped at the time limit: the engine ends such a
                    // call without running its finally blocks. Its work was cut short.
                    outside.handedOver = false;
                }
                // Work handed over is called before any other call into script, so what is still
                // here was cut short (a listener stopped for running too long) and is dropped.
                // Another hook of the same call (the adapters chain theirs) queues behind it.
                if (!outside.handedOver) {
                    outside.waiting.length = 0;
                }
                outside.turn = turn;
                outside.entered = outside.active = true;
                try {
                    return work.apply(this, arguments);
                } finally {
                    outside.entered = outside.active = false;
                }
            };
        },
        // The same for each function of a native callback object, which it returns.
        entries: function (callbacks) {
            Object.keys(callbacks).forEach(function (name) {
                if (typeof callbacks[name] === "function") {
                    callbacks[name] = outside.entry(callbacks[name]);
                }
            });
            return callbacks;
        },
        // Runs a job (see `waiting`) now, or behind the work already waiting.
        run: function (job) {
            if (outside.waiting.length) {
                outside.waiting.push(job);
                return;
            }
            outside.waiting.push(job);
            drain();
        },
        // Runs adapter work that comes after an event (it may read what the listeners did, and
        // the reactions it queues run before what follows): behind the event's listeners when
        // they are delivered from outside, else at once.
        then: function (work) {
            if (!outside.active) {
                work();
                return;
            }
            var done = false;
            outside.run(function () {
                if (done) {
                    return false;
                }
                done = true;
                work();
                return true;
            });
        },
        // Calls `callOne` with each entry of a copy of `list`: a listener at a time when the
        // adapter is delivering from outside.
        each: function (list, callOne) {
            var copy = list.slice(), next = 0;
            var step = function () {
                if (next >= copy.length) {
                    return false;
                }
                callOne(copy[next++]);
                return true;
            };
            if (outside.active) {
                outside.run(step);
                return;
            }
            while (step()) {}
        },
        // Runs the promise reactions queued so far there and then, as page code; false when the
        // native side cannot (the caller then ends its call to have them run).
        checkpoint: function () {
            return checkpoint();
        },
        // Calls a listener as page code.
        call: function (listener, self, event) {
            var was = outside.active;
            outside.active = false;
            try {
                return listener.call(self, event);
            } finally {
                outside.active = was;
            }
        }
    };
    function drain() {
        var waiting = outside.waiting;
        while (waiting.length) {
            watch.queued = false;
            var more;
            try {
                more = waiting[0]();
            } catch (error) {
                // The adapter's own fault: that job is dropped, the others still run.
                more = false;
                reportError(error);
            }
            if (!more) {
                waiting.shift();
            } else if (checkpoint()) {
                watch.queued = false;
            } else if (watch.queued && afterReactions(resume)) {
                outside.handedOver = true;
                return;
            }
        }
    }
    // The reactions run as page code: a dispatch they make runs through.
    function checkpoint() {
        var was = outside.active;
        outside.active = false;
        try {
            return runReactions();
        } finally {
            outside.active = was;
        }
    }
    function reportError(error) {
        if (typeof native._reportError === "function") {
            native._reportError(error);
        }
    }
    // `givenUp`: the native side stopped a delivery that handed over without end; what waits
    // behind it is dropped, as work cut short is.
    function resume(givenUp) {
        outside.handedOver = false;
        if (givenUp === true) {
            outside.waiting.length = 0;
            return;
        }
        outside.turn = entryTurn();
        outside.entered = outside.active = true;
        try {
            drain();
        } finally {
            outside.entered = outside.active = false;
        }
    }
    if (typeof entryTurn !== "function") {
        entryTurn = function () { return 0; };
    }
    if (typeof afterReactions !== "function") {
        afterReactions = function () { return false; };
    }
    // A host may turn the checkpoint off, to run the hand-over path.
    if (typeof runReactions !== "function" ||
            (typeof native.getOption === "function" && native.getOption("reactionCheckpoint") === "NO")) {
        runReactions = function () { return false; };
    }

    native._reactionWatch = watch;
    Object.defineProperty(native, "_outside", { value: outside });
})(typeof tavix_native === "object" ? tavix_native : null);
