// Promise reactions for both adapters: whether script may have queued any since a point. A browser
// runs the reactions an event's listeners queue before its next event; the engine runs them only
// when the outermost call into script returns and does not say whether it holds any, so a caller
// that delivers several events in one call watches the operations that queue or register them:
// `then` (which catch, finally, the combinators and queueMicrotask go through), an await of a
// promise (it reads the promise's constructor) and a listener that is an async function (it
// returns a promise). An await of a plain value inside a function the listener calls, or a
// resolve function called on a promise awaited before, is not seen.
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

    native._reactionWatch = watch;
})(typeof tavix_native === "object" ? tavix_native : null);
