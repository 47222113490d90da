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

    function attempt(name, run) {
        var result;
        try {
            result = run();
        } catch (error) {
            result = "threw " + error.name;
        }
        log(name + " " + result);
    }

    // What the constructor makes of URLs and protocols, before any connection: the URL as the
    // socket keeps it, or the error. A socket that was made is closed at once.
    function construction(next) {
        var port = param("port");
        function made(url, protocols) {
            var socket = new WebSocket(url, protocols);
            var text = socket.url.replace(":" + port + "/", ":PORT/").replace(location.host, "PAGE");
            socket.close();
            return text;
        }
        [["no path", "ws://127.0.0.1:" + port],
         ["upper case", "WS://127.0.0.1:" + port + "/A?b=1"],
         ["http scheme", "http://127.0.0.1:" + port + "/"],
         ["relative", "/socket"],
         ["fragment", "ws://127.0.0.1:" + port + "/#part"],
         ["other scheme", "ftp://127.0.0.1/"],
         ["not a url", "ws://"]].forEach(function (row) {
            attempt("construct " + row[0], function () { return made(row[1]); });
        });
        [["one", "chat"], ["two", ["chat", "json"]], ["repeated", ["chat", "chat"]], ["with a space", ["a b"]],
         ["empty", ""], ["empty list", []]].forEach(function (row) {
            attempt("protocols " + row[0], function () { return made(peer, row[1]); });
        });
        attempt("called", function () { return WebSocket(peer); });
        attempt("constants", function () {
            return [WebSocket.CONNECTING, WebSocket.OPEN, WebSocket.CLOSING, WebSocket.CLOSED,
                    WebSocket.prototype.OPEN].join(",");
        });
        setTimeout(next, 50);
    }

    // Calls refused while connecting and in close(), and what binaryType takes.
    function refusals(next) {
        var socket = run("refusals", peer, function () {
            ["999", "1001", "2999", "5000", "66536", "NaN"].forEach(function (code) {
                attempt("refusals close(" + code + ")", function () { return socket.close(Number(code)); });
            });
            attempt("refusals long reason", function () { return socket.close(1000, "x".repeat(124)); });
            attempt("refusals long reason in bytes", function () { return socket.close(1000, "\u00e9".repeat(62)); });
            log("refusals still open state=" + socket.readyState);
            socket.close(3000, "\u00e9".repeat(61) + "x");
        }, next);
        attempt("refusals send while connecting", function () { return socket.send("early"); });
        log("refusals binaryType " + socket.binaryType);
        socket.binaryType = "text";
        log("refusals binaryType after an unknown one " + socket.binaryType);
        socket.binaryType = "blob";
        log("refusals binaryType " + socket.binaryType);
    }

    // Binary messages as Blobs (the default binaryType), a Blob sent, and bufferedAmount in the
    // task that sent.
    function blobs(next) {
        var socket = run("blobs", peer, function () {
            socket.binaryType = "blob";
            var seen = [], arrived = 0, read = 0;
            socket.onreply = function (event) {
                var data = event.data, index = arrived++;
                if (typeof data === "string") {
                    finish(index, "text '" + data + "'");
                    return;
                }
                var line = (data instanceof Blob) + " " + data.size + " type='" + data.type + "' event " +
                    (event instanceof MessageEvent) + " " + (event.target === socket);
                data.arrayBuffer().then(function (buffer) { finish(index, line + " " + describe(buffer)); });
            };
            // Blob reads end in their own time: the lines go out in the order the messages came.
            function finish(index, line) {
                seen[index] = line;
                if (++read === 3) {
                    seen.forEach(function (text) { log("blobs message " + text); });
                    socket.close();
                }
            }
            socket.send(new Blob([new Uint8Array([5, 6]), "z"], { type: "text/plain" }));
            socket.send("big 4");
            log("blobs buffered after sending " + socket.bufferedAmount);
            socket.send("\u00e9");
            log("blobs buffered after more " + socket.bufferedAmount);
        }, next);
        // run() asked for array buffers; this case wants what a page gets without asking.
        socket.binaryType = "blob";
    }

    // Not compared: subprotocols are not negotiated here. A socket asking for one the peer does not
    // take opens without it (protocol ''), where a browser fails the handshake (error, close 1006).
    function unansweredProtocol(next) {
        var socket = new WebSocket(peer, ["game.v1"]);
        socket.onopen = function () {
            console.log("protocol open '" + socket.protocol + "'");
            socket.close();
        };
        socket.onerror = function () { console.log("protocol error state=" + socket.readyState); };
        socket.onclose = function (event) {
            console.log("protocol close code=" + event.code + " clean=" + event.wasClean);
            log("protocol closed " + (event instanceof CloseEvent));
            setTimeout(next, 0);
        };
    }

    var steps = [echo, burst, serverClose, serverCloseWithoutStatus, drop, refusedConnection, closeWhileConnecting,
                 construction, refusals, blobs, unansweredProtocol];
    function step(index) {
        if (index === steps.length) {
            log("done");
            return;
        }
        steps[index](function () { step(index + 1); });
    }
    step(0);
})();
