// The console view's text of a console call's arguments, for both adapters: texts as they are,
// errors with their message, anything else as JSON (cycles and what JSON cannot hold shown by
// kind), each cut short, at most a few dozen. The runtime calls it as tavix_native.encodeArgs.
(function (native) {
    "use strict";

    if (!native) {
        return;
    }
    var kMostConsoleArgs = 32, kMostConsoleText = 2000;

    function encodeConsoleArg(value) {
        var text;
        if (typeof value === "string") {
            text = value;
        } else if (value instanceof Error) {
            text = String(value);
        } else if (typeof value === "function") {
            text = "function " + (value.name || "") + "()";
        } else if (value === undefined || typeof value === "symbol" || typeof value === "bigint") {
            text = String(value);
        } else {
            try {
                text = JSON.stringify(value);
            } catch (e) {
                text = Object.prototype.toString.call(value);
            }
            if (text === undefined) {
                text = String(value);
            }
        }
        return text.length > kMostConsoleText ? text.slice(0, kMostConsoleText) + "\u2026" : text;
    }

    native.encodeArgs = function () {
        var args = [];
        for (var i = 0; i < arguments.length && i < kMostConsoleArgs; ++i) {
            args.push(encodeConsoleArg(arguments[i]));
        }
        return args;
    };
})(typeof tavix_native === "object" ? tavix_native : null);
