// Page services game code and its libraries reach for beside drawing: performance marks and
// measures, crypto's random values and ids, message channels, broadcast channels and messages
// posted to the window (the quick "set immediate" of many engines) and their order against
// timers and promises, idle callbacks, and abort signals. Times and random values differ from
// run to run, so only their shape and relations are logged. Logs "services: ..." lines and
// "services: done".
(function () {
    "use strict";
    var page = comparisonPage("services"), say = page.say, attempt = page.attempt, steps = page.steps;

    function entryNames(list) { return list.map(function (entry) { return entry.entryType + ":" + entry.name; }).join(" "); }

    // ---- performance ------------------------------------------------------------------------
    attempt("now", function () {
        var first = performance.now(), second = performance.now();
        return typeof first + " " + (first >= 0) + " " + (second >= first) + " origin near " +
            (Math.abs(performance.timeOrigin + second - Date.now()) < 1000);
    });
    attempt("mark", function () {
        var mark = performance.mark("start", { detail: { level: 3 } });
        return [mark.constructor.name, mark.entryType, mark.name, mark.duration, mark.startTime >= 0,
            mark.startTime <= performance.now(), mark.detail.level, mark instanceof PerformanceEntry].join(" ");
    });
    attempt("mark at a time", function () {
        var mark = performance.mark("early", { startTime: 1.5 });
        var json = mark.toJSON();
        return mark.startTime + " " + ["name", "entryType", "startTime", "duration"].map(function (key) {
            return key + ":" + json[key];
        }).join(" ");
    });
    attempt("mark detail is copied", function () {
        var detail = { n: 1 };
        var mark = performance.mark("copied", { detail: detail });
        detail.n = 2;
        return mark.detail.n + " " + (mark.detail === detail) + " " + performance.mark("plain").detail;
    });
    attempt("mark at a negative time", function () { return performance.mark("bad", { startTime: -1 }).startTime; });
    attempt("mark of a function", function () { return performance.mark("f", { detail: function () {} }).name; });
    attempt("mark without a name", function () { return performance.mark().name; });
    attempt("measure between marks", function () {
        performance.mark("a", { startTime: 0.25 });
        performance.mark("b", { startTime: 1 });
        var measure = performance.measure("a to b", "a", "b");
        return [measure.constructor.name, measure.entryType, measure.startTime, measure.duration].join(" ");
    });
    attempt("measure of options", function () {
        var one = performance.measure("span", { start: 4, duration: 6 });
        var two = performance.measure("to a mark", { start: 5, end: "b" });
        var three = performance.measure("end and duration", { end: 20, duration: 5, detail: "d" });
        return [one.startTime, one.duration, two.startTime, two.duration, three.startTime, three.duration, three.detail].join(" ");
    });
    attempt("measure from a mark to now", function () {
        var measure = performance.measure("a to now", "a");
        return measure.startTime + " " + (measure.duration > 0);
    });
    attempt("measure from the start", function () {
        var measure = performance.measure("whole");
        return measure.startTime + " " + (measure.duration > 0);
    });
    attempt("measure of a missing mark", function () { return performance.measure("x", "no such mark").duration; });
    attempt("measure of start, end and duration", function () {
        return performance.measure("x", { start: 1, end: 2, duration: 1 }).duration;
    });
    attempt("measure of options and an end", function () { return performance.measure("x", { start: 1 }, "b").duration; });
    attempt("measure of an empty dictionary", function () { return performance.measure("empty", {}).startTime; });
    attempt("entries", function () {
        return entryNames(performance.getEntriesByType("mark")) + " | " +
            entryNames(performance.getEntriesByName("a")) + " | " + entryNames(performance.getEntriesByName("a", "measure")) +
            " | " + performance.getEntriesByType("measure").length + " " + performance.getEntriesByType("nonsense").length;
    });
    attempt("entries are in time order", function () {
        var times = performance.getEntriesByType("mark").map(function (entry) { return entry.startTime; });
        return times.every(function (time, i) { return i === 0 || time >= times[i - 1]; });
    });
    attempt("clear", function () {
        performance.clearMarks("a");
        var afterOne = performance.getEntriesByType("mark").length;
        performance.clearMarks();
        performance.clearMeasures("span");
        var measures = performance.getEntriesByType("measure").length;
        performance.clearMeasures();
        return afterOne + " " + performance.getEntriesByType("mark").length + " " + measures + " " +
            performance.getEntriesByType("measure").length;
    });
    attempt("measure after the mark is cleared", function () { return performance.measure("gone", "b").name; });
    attempt("performance json", function () { return Object.keys(performance.toJSON()).indexOf("timeOrigin") >= 0; });

    // ---- crypto -----------------------------------------------------------------------------
    function randomFill(array) {
        var returned = crypto.getRandomValues(array);
        return (returned === array) + " " + array.constructor.name;
    }
    [["bytes", function () { return new Uint8Array(16); }],
     ["clamped bytes", function () { return new Uint8ClampedArray(4); }],
     ["signed words", function () { return new Int32Array(4); }],
     ["shorts", function () { return new Uint16Array(4); }],
     ["big words", function () { return new BigUint64Array(2); }],
     ["floats", function () { return new Float32Array(4); }],
     ["doubles", function () { return new Float64Array(2); }],
     ["a data view", function () { return new DataView(new ArrayBuffer(4)); }],
     ["a plain array", function () { return [0, 0, 0]; }],
     ["64 kilobytes", function () { return new Uint8Array(65536); }],
     ["one byte more", function () { return new Uint8Array(65537); }],
     ["16k words", function () { return new Uint32Array(16384); }],
     ["16k words and one", function () { return new Uint32Array(16385); }],
     ["nothing", function () { return new Uint8Array(0); }],
     ["a view into a buffer", function () { return new Uint8Array(new ArrayBuffer(8), 2, 4); }]
    ].forEach(function (row) {
        attempt("getRandomValues " + row[0], function () { return randomFill(row[1]()); });
    });
    attempt("getRandomValues without an argument", function () { return crypto.getRandomValues(); });
    attempt("random values vary", function () {
        var first = crypto.getRandomValues(new Uint8Array(32)), second = crypto.getRandomValues(new Uint8Array(32));
        var view = crypto.getRandomValues(new Uint8Array(new ArrayBuffer(8), 2, 4)).buffer;
        var outside = new Uint8Array(view);
        return first.some(function (value, i) { return value !== second[i]; }) + " outside the view " +
            [outside[0], outside[1], outside[6], outside[7]].join(",");
    });
    attempt("randomUUID", function () {
        var one = crypto.randomUUID(), two = crypto.randomUUID();
        return typeof one + " " + /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/.test(one) + " " +
            (one !== two);
    });
    attempt("crypto kinds", function () {
        return [crypto.constructor.name, typeof Crypto, crypto instanceof Crypto, typeof crypto.getRandomValues].join(" ");
    });
    attempt("detached getRandomValues", function () {
        var take = crypto.getRandomValues;
        return take(new Uint8Array(2)).length;
    });

    // ---- messages ---------------------------------------------------------------------------
    // Message steps end once what they wait for has come (or after 10 s, and log what came); a
    // message that must not come is given a further short while after the last one that must,
    // which came after it in the same queue.
    function whenHeard(count, heard, finish) {
        var ended = false, deadline = setTimeout(end, 10000);
        function end() {
            if (!ended) {
                ended = true;
                clearTimeout(deadline);
                finish();
            }
        }
        return function () {
            if (heard.length >= count) {
                setTimeout(end, 20);
            }
        };
    }
    steps.push(function (done) {
        var order = [], channel = new MessageChannel();
        var check = whenHeard(4, order, function () {
            say("channel order " + order.join(" | "));
            done();
        });
        channel.port1.onmessage = function (event) {
            order.push("port " + event.data.n + " " + event.constructor.name + " " + (event.target === channel.port1) +
                " ports " + event.ports.length + " origin " + JSON.stringify(event.origin));
            check();
        };
        var data = { n: 1 };
        channel.port2.postMessage(data);
        data.n = 2;
        channel.port2.postMessage(data);
        Promise.resolve().then(function () { order.push("promise"); });
        order.push("sync");
    });
    steps.push(function (done) {
        // A port heard through addEventListener holds its messages until start().
        var heard = [], channel = new MessageChannel(), check = function () {};
        channel.port1.addEventListener("message", function (event) {
            heard.push(event.data);
            check();
        });
        channel.port2.postMessage("before start");
        setTimeout(function () {
            heard.push("started");
            check = whenHeard(3, heard, function () {
                channel.port1.close();
                channel.port2.postMessage("after close");
                setTimeout(function () {
                    say("channel start " + heard.join(" | "));
                    done();
                }, 30);
            });
            channel.port1.start();
            channel.port2.postMessage("after start");
        }, 30);
    });
    steps.push(function (done) {
        var channel = new MessageChannel(), results = [];
        [["a function", function () {}], ["a symbol", Symbol("s")], ["a map", new Map([[1, 2]])],
         ["a buffer", new Uint8Array([1, 2])], ["a date", new Date(0)], ["an error", new RangeError("r")]].forEach(function (row) {
            try {
                channel.port2.postMessage(row[1]);
                results.push(row[0] + " sent");
            } catch (error) {
                results.push(row[0] + " " + error.name);
            }
        });
        var got = [], check = whenHeard(4, got, function () {
            say("channel clones " + results.join(", ") + " got " + got.join(" "));
            done();
        });
        channel.port1.onmessage = function (event) {
            var data = event.data;
            got.push(data && data.constructor ? data.constructor.name + (data.size !== undefined ? data.size : "") +
                (data.length !== undefined ? data.length : "") + (data.message !== undefined ? data.message : "") : String(data));
            check();
        };
    });
    steps.push(function (done) {
        // A buffer in the transfer list moves to the other side and is empty here.
        var channel = new MessageChannel(), bytes = new Uint8Array([5, 6, 7]);
        channel.port1.onmessage = function (event) {
            say("transfer got " + Array.from(event.data).join(",") + " left " + bytes.byteLength);
            attempt("transfer twice", function () { channel.port2.postMessage(bytes, [bytes.buffer]); return "sent"; });
            done();
        };
        channel.port2.postMessage(bytes, [bytes.buffer]);
        say("transfer sent, left " + bytes.byteLength);
    });
    steps.push(function (done) {
        var order = [], check = whenHeard(4, order, function () {
            window.removeEventListener("message", heard);
            say("window messages " + order.join(" | "));
            done();
        });
        function heard(event) {
            if (event.data && event.data.tag === "services") {
                order.push("message " + event.data.n + " source " + (event.source === window) + " origin " +
                    (event.origin === location.origin) + " " + event.constructor.name);
                check();
            }
        }
        window.addEventListener("message", heard);
        window.postMessage({ tag: "services", n: 1 }, "*");
        window.postMessage({ tag: "services", n: 2 }, location.origin);
        window.postMessage({ tag: "services", n: 3 }, { targetOrigin: "/" });
        attempt("post to a bad origin", function () { window.postMessage("x", "nonsense"); return "sent"; });
        window.postMessage({ tag: "services", n: 4 }, "http://elsewhere.invalid");
        Promise.resolve().then(function () { order.push("promise"); });
    });
    steps.push(function (done) {
        if (typeof BroadcastChannel !== "function") {
            say("broadcast none");
            done();
            return;
        }
        // Three channels of one name and one of another; each hears the others of its name. The
        // lines are sorted: which channel hears a message first is not compared.
        var heard = [], one = new BroadcastChannel("services"), two = new BroadcastChannel("services"),
            three = new BroadcastChannel("services"), other = new BroadcastChannel("elsewhere");
        var check = whenHeard(2, heard, function () {
            two.close();
            attempt("broadcast from a closed channel", function () { two.postMessage("x"); return "sent"; });
            check = whenHeard(3, heard, function () {
                say("broadcast " + heard.sort().join(" | "));
                one.close();
                three.close();
                other.close();
                done();
            });
            one.postMessage("after close");
        });
        one.onmessage = function (event) { heard.push("one " + event.data); check(); };
        two.onmessage = function (event) { heard.push("two " + event.data + " " + event.constructor.name); check(); };
        three.onmessage = function (event) { heard.push("three " + event.data); check(); };
        other.onmessage = function (event) { heard.push("other " + event.data); check(); };
        one.postMessage("hello");
        say("broadcast name " + one.name);
    });

    // ---- idle callbacks and abort signals ---------------------------------------------------
    steps.push(function (done) {
        var cancelled = requestIdleCallback(function () { say("cancelled idle callback ran"); });
        cancelIdleCallback(cancelled);
        var id = requestIdleCallback(function (deadline) {
            var left = deadline.timeRemaining();
            say("idle " + typeof id + " " + (id > 0) + " " + deadline.didTimeout + " " + (left >= 0 && left <= 50) + " " +
                deadline.constructor.name);
            done();
        }, { timeout: 2000 });
    });
    attempt("idle callback of nothing", function () { return requestIdleCallback(); });
    steps.push(function (done) {
        var controller = new AbortController(), signal = controller.signal, heard = [];
        signal.addEventListener("abort", function (event) { heard.push("listener " + event.type + " " + signal.aborted); });
        signal.onabort = function () { heard.push("handler"); };
        var target = new EventTarget();
        target.addEventListener("ping", function () { heard.push("ping"); }, { signal: signal });
        target.dispatchEvent(new Event("ping"));
        controller.abort();
        controller.abort("again");
        target.dispatchEvent(new Event("ping"));
        say("abort " + heard.join(" | ") + " reason " + signal.reason.name + " " + (signal.reason instanceof DOMException));
        attempt("throwIfAborted", function () { signal.throwIfAborted(); return "no"; });
        var reasoned = new AbortController();
        reasoned.abort({ why: 1 });
        say("abort reason " + JSON.stringify(reasoned.signal.reason) + " " + AbortSignal.abort().reason.name + " " +
            AbortSignal.abort("r").reason + " " + AbortSignal.abort().aborted);
        attempt("signal kinds", function () {
            return [signal.constructor.name, signal instanceof EventTarget, typeof AbortSignal.timeout,
                typeof AbortSignal.any].join(" ");
        });
        attempt("new AbortSignal", function () { return new AbortSignal(); });
        done();
    });
    steps.push(function (done) {
        var early = AbortSignal.timeout(10), started = performance.now();
        early.onabort = function () {
            say("timeout signal " + early.aborted + " " + early.reason.name + " " + (performance.now() - started >= 5));
            var fresh = new AbortController();
            var any = AbortSignal.any([fresh.signal, AbortSignal.abort("first")]);
            var waiting = new AbortController();
            var later = AbortSignal.any([waiting.signal]);
            later.onabort = function () { say("any follows " + later.reason); };
            waiting.abort("stop");
            say("any " + any.aborted + " " + any.reason + " " + later.aborted);
            done();
        };
        say("timeout signal at first " + early.aborted);
    });
    steps.push(function (done) {
        // An aborted signal given to a listener never adds it.
        var target = new EventTarget(), heard = 0;
        target.addEventListener("x", function () { heard++; }, { signal: AbortSignal.abort() });
        target.dispatchEvent(new Event("x"));
        say("listener with an aborted signal " + heard);
        done();
    });
    page.run();
})();
