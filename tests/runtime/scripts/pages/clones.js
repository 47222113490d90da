// structuredClone as games copy their state with it: which values come through and how (types,
// shared and cyclic references, holes, getters, buffers and their views), and what it refuses.
// Logs "clones: ..." lines and "clones: done".
(function () {
    "use strict";
    var page = comparisonPage("clones"), say = page.say, attempt = page.attempt, steps = page.steps;
    function type(value) {
        return value === null ? "null" : typeof value === "object" ? Object.prototype.toString.call(value).slice(8, -1) :
            typeof value;
    }
    function bytes(view) { return Array.prototype.join.call(new Uint8Array(view.buffer || view), ","); }

    steps.push(function (done) {
        [["number", -0], ["nan", NaN], ["bigint", BigInt(2) ** BigInt(70)], ["string", "\ud83d\ude00\u0000"],
         ["undefined", undefined], ["null", null], ["boolean object", Object(false)], ["string object", Object("s")],
         ["date", new Date(86400000)], ["invalid date", new Date(NaN)], ["regexp", /a+b/gimsuy],
         ["error", new RangeError("out")], ["plain error", new Error("e")]].forEach(function (row) {
            attempt("value " + row[0], function () {
                var copy = structuredClone(row[1]);
                var shown = copy instanceof Date ? copy.getTime() : copy instanceof RegExp ? copy.source + "/" + copy.flags :
                    copy instanceof Error ? copy.name + ":" + copy.message + ":" + (copy instanceof RangeError) :
                    Object.is(copy, -0) ? "-0" : typeof copy === "bigint" ? copy.toString() :
                    typeof copy === "object" && copy !== null ? String(copy.valueOf()) : JSON.stringify(copy);
                return type(copy) + " " + shown + " " + (copy !== row[1] || typeof copy !== "object" || copy === null);
            });
        });
        done();
    });

    steps.push(function (done) {
        var shared = { n: 1 };
        var state = { a: shared, b: shared, list: [1, , 3], nested: { deep: { deeper: [shared] } } };
        state.self = state;
        state.list.extra = "kept";
        var copy = structuredClone(state);
        say("graph " + [copy.a === copy.b, copy.a !== shared, copy.self === copy, copy.nested.deep.deeper[0] === copy.a,
                        copy.list.length, 1 in copy.list, copy.list.extra, JSON.stringify(copy.list)].join(" "));

        function Player(name) { this.name = name; }
        Player.prototype.greet = function () { return "hi"; };
        var player = new Player("ann");
        Object.defineProperty(player, "hidden", { value: 1, enumerable: false });
        player[Symbol("s")] = 2;
        var got = structuredClone(player);
        say("instance " + [type(got), Object.getPrototypeOf(got) === Object.prototype, got.name, "hidden" in got,
                           Object.getOwnPropertySymbols(got).length, typeof got.greet].join(" "));

        var reads = 0;
        var withGetter = { get value() { ++reads; return reads * 10; }, after: 1 };
        var cloned = structuredClone(withGetter);
        say("getter " + reads + " " + JSON.stringify(Object.getOwnPropertyDescriptor(cloned, "value")) + " " +
            Object.keys(cloned).join(","));

        var map = new Map([[shared, "x"], ["k", shared]]), set = new Set([shared, 2]);
        var both = structuredClone({ map: map, set: set });
        var key = Array.from(both.map.keys())[0];
        say("collections " + [both.map.size, both.map.get("k") === key, both.set.has(key), both.set.size,
                              type(both.map), type(both.set)].join(" "));
        done();
    });

    steps.push(function (done) {
        var buffer = new Uint8Array([1, 2, 3, 4, 5, 6, 7, 8]).buffer;
        var a = new Uint8Array(buffer, 2, 3), b = new Float32Array(buffer, 4, 1), view = new DataView(buffer, 1, 2);
        var copy = structuredClone({ a: a, b: b, view: view, buffer: buffer });
        say("views " + [copy.a.buffer === copy.buffer, copy.b.buffer === copy.buffer, copy.view.buffer === copy.buffer,
                        copy.buffer !== buffer, bytes(copy.a), copy.a.byteOffset, copy.b.length, copy.view.byteOffset,
                        copy.view.byteLength, type(copy.b), type(copy.view)].join(" "));
        new Uint8Array(buffer)[2] = 99;
        say("views copied " + copy.a[0]);
        var blob = new Blob(["abc"], { type: "text/x-save" });
        var again = structuredClone(blob);
        again.text().then(function (text) {
            say("blob " + (again !== blob) + " " + (again instanceof Blob) + " " + again.size + " " + again.type + " " + text);
            done();
        });
    });

    steps.push(function (done) {
        [["function", function () {}], ["symbol", Symbol("x")], ["object with a function", { f: function () {} }],
         ["weak map", new WeakMap()], ["promise", Promise.resolve()], ["element", document.createElement("div")],
         ["window", window], ["proxy of a function", new Proxy(function () {}, {})]].forEach(function (row) {
            attempt("refused " + row[0], function () {
                try {
                    structuredClone(row[1]);
                    return "cloned";
                } catch (error) {
                    return error.name + " " + error.code + " " + (error instanceof DOMException);
                }
            });
        });
        attempt("no argument", function () { return structuredClone(); });
        attempt("undefined argument", function () { return structuredClone(undefined); });
        done();
    });
    page.run();
})();
