// Runs one socket after another against the test's WebSocket peer and logs every event a page can
// see, prefixed with "ws:", then "ws: done". The query names the peer's port and a port where
// nothing listens: ?port=P&refused=Q.
(function () {
    "use strict";

    function param(name) {
        var match = new RegExp("[?&]" + name + "=(\\d+)").exec(location.search);
        return match ? match[1] : "";
    }
    var peer = "ws://127.0.0.1:" + param("port") + "/";
    var refused = "ws://127.0.0.1:" + param("refused") + "/";

    function log(text) {
        console.log("ws: " + text);
    }

    function describe(data) {
        if (typeof data === "string") {
            return "text '" + data + "'";
        }
        if (data instanceof ArrayBuffer) {
            return "binary [" + Array.prototype.join.call(new Uint8Array(data), ",") + "]";
        }
        return "other " + Object.prototype.toString.call(data);
    }

    // Opens a socket for `name`, logs its events, runs `onOpen` (socket) when it opens and `next`
    // after its close event.
    function run(name, url, onOpen, next) {
        var socket = new WebSocket(url);
        socket.binaryType = "arraybuffer";
        log(name + " created state=" + socket.readyState + " buffered=" + socket.bufferedAmount);
        socket.onopen = function (event) {
            log(name + " open type=" + event.type + " state=" + socket.readyState + " protocol='" +
                socket.protocol + "' extensions='" + socket.extensions + "'");
            onOpen(socket);
        };
        socket.onmessage = function (event) {
            log(name + " message " + describe(event.data) + " origin=" + event.origin + " state=" +
                socket.readyState);
            if (socket.onreply) {
                socket.onreply(event);
            }
        };
        socket.onerror = function (event) {
            log(name + " error type=" + event.type + " state=" + socket.readyState);
        };
        socket.addEventListener("close", function (event) {
            log(name + " close code=" + event.code + " reason='" + event.reason + "' clean=" + event.wasClean +
                " state=" + socket.readyState + " buffered=" + socket.bufferedAmount);
            // The next socket starts in a later task, as a page's own code would.
            setTimeout(next, 0);
        });
        return socket;
    }

    function echo(next) {
        run("echo", peer, function (socket) {
            var replies = 0;
            socket.onreply = function () {
                if (++replies < 3) {
                    return;
                }
                socket.close(1000, "bye");
                log("echo closing state=" + socket.readyState);
                socket.send("late");
                log("echo sent after close buffered=" + socket.bufferedAmount);
            };
            socket.send("hello");
            socket.send(new Uint8Array([1, 2, 250]).buffer);
            socket.send(new Uint8Array([7, 8, 9, 10]).subarray(1, 3));
        }, next);
    }

    function serverClose(next) {
        run("server-close", peer, function (socket) { socket.send("close 4001 going away"); }, next);
    }

    function serverCloseWithoutStatus(next) {
        run("no-status", peer, function (socket) { socket.send("close 0"); }, next);
    }

    function drop(next) {
        run("drop", peer, function (socket) { socket.send("drop"); }, next);
    }

    function refusedConnection(next) {
        run("refused", refused, function () {}, next);
    }

    function closeWhileConnecting(next) {
        var socket = run("early-close", peer, function () {}, next);
        socket.close();
        log("early-close closing state=" + socket.readyState);
    }

    // The peer sends six messages back to back; listeners queue promise reactions on some, which
    // run before the next message's event.
    function burst(next) {
        run("burst", peer, function (socket) {
            var seen = 0;
            socket.onreply = function (event) {
                var data = event.data;
                if (data === "b1") {
                    Promise.resolve().then(function () { log("burst reaction to " + data); });
                } else if (data === "b2") {
                    Promise.resolve().then(function () { return data; }).then(function (value) {
                        log("burst chained reaction to " + value);
                    });
                } else if (data === "b3") {
                    queueMicrotask(function () { log("burst microtask for " + data); });
                }
                if (++seen === 6) {
                    socket.close(1000, "done");
                }
            };
            socket.addEventListener("message", async function (event) {
                if (event.data === "b4") {
                    await null;
                    log("burst await in a listener for " + event.data);
                }
            });
            socket.send("burst 6");
        }, next);
    }

    var steps = [echo, burst, serverClose, serverCloseWithoutStatus, drop, refusedConnection, closeWhileConnecting];
    function step(index) {
        if (index === steps.length) {
            log("done");
            return;
        }
        steps[index](function () { step(index + 1); });
    }
    step(0);
})();
