// Blob, File and FileReader as games use them to hold and read assets and saves: what a Blob
// makes of its parts and type, slices, the promise reads, a reader's events, states and results,
// aborts and reads of object URLs. Logs "files: ..." lines and "files: done".
(function () {
    "use strict";
    var page = comparisonPage("files"), say = page.say, attempt = page.attempt, cases = page.steps;
    function bytes(buffer) { return "[" + Array.prototype.join.call(new Uint8Array(buffer), ",") + "]"; }
    function show(value) {
        if (value instanceof ArrayBuffer) {
            return "buffer " + bytes(value);
        }
        return JSON.stringify(value);
    }

    cases.push(function (done) {
        [["strings", ["ab", "\u00e9", "\ud83d\ude00"], undefined],
         ["lone surrogate", ["a\ud800b"], undefined],
         ["views", [new Uint8Array([1, 2, 3]).subarray(1), new Uint16Array([258]), new Uint8Array([9]).buffer], undefined],
         ["numbers and objects", [5, null, undefined, { a: 1 }], undefined],
         ["nested", [new Blob(["x", "y"]), "z"], undefined],
         ["type kept", ["a"], { type: "Text/Plain;Charset=UTF-8" }],
         ["type not ascii", ["a"], { type: "text/\u00e9" }],
         ["type with a control", ["a"], { type: "text/pl\u0001ain" }],
         ["no parts", undefined, undefined],
         ["empty", [], { type: "" }]].forEach(function (row) {
            attempt("blob " + row[0], function () {
                var blob = new Blob(row[1], row[2]);
                return blob.size + " " + show(blob.type) + " " + Object.prototype.toString.call(blob) + " " +
                    (blob instanceof Blob);
            });
        });
        attempt("blob from a string", function () { return new Blob("abc").size; });
        attempt("blob from null", function () { return new Blob(null).size; });
        attempt("blob from a number", function () { return new Blob(5).size; });
        attempt("blob from a set", function () { return new Blob(new Set(["ab", "c"])).size; });
        attempt("blob called", function () { return Blob(["a"]); });
        attempt("blob own keys", function () { return Object.keys(new Blob(["a"])).length; });
        done();
    });

    cases.push(function (done) {
        var blob = new Blob(["0123456789"], { type: "text/plain" });
        var reads = [];
        [[], [2], [2, 5], [-3], [-3, -1], [5, 2], [0, 100], [100], [2.7, 5.9], ["3", "6"], [NaN, Infinity],
         [-Infinity], [undefined, 4], [0, 10, "Image/PNG"], [0, 10, "\u00e9"]].forEach(function (args) {
            var part = blob.slice.apply(blob, args);
            reads.push(part.text().then(function (text) {
                return "slice " + JSON.stringify(args) + " " + part.size + " " + show(part.type) + " " + show(text);
            }));
        });
        Promise.all(reads).then(function (lines) {
            lines.forEach(say);
            done();
        });
    });

    cases.push(function (done) {
        var blob = new Blob(["h\u00e9", new Uint8Array([0xff, 0x41])]);
        var order = [];
        var text = blob.text(), buffer = blob.arrayBuffer();
        say("promise reads " + (text instanceof Promise) + " " + (buffer instanceof Promise));
        text.then(function (value) { order.push("text " + show(value)); });
        buffer.then(function (value) {
            order.push("arrayBuffer " + show(value));
            // Each read is a copy: changing it changes neither the blob nor later reads.
            new Uint8Array(value)[0] = 0;
            return blob.arrayBuffer();
        }).then(function (again) {
            order.push("again " + show(again));
            say(order.join(" | "));
            done();
        });
        Promise.resolve().then(function () { order.push("microtask"); });
    });

    cases.push(function (done) {
        attempt("file", function () {
            var file = new File(["abc"], "dir/save.json", { type: "Application/JSON", lastModified: 1234.9 });
            return [file.name, file.size, file.type, file.lastModified, file instanceof Blob, file instanceof File,
                    Object.prototype.toString.call(file), Object.keys(file).length].join(" ");
        });
        attempt("file without a name", function () { return new File(["a"]).name; });
        attempt("file name converted", function () { return new File([], 7).name; });
        attempt("file dated now", function () {
            var before = Date.now(), file = new File([], "a"), after = Date.now();
            return typeof file.lastModified + " " + (file.lastModified >= before && file.lastModified <= after);
        });
        attempt("file sliced", function () {
            var part = new File(["abcdef"], "a.txt", { type: "text/plain" }).slice(1, 3);
            return (part instanceof File) + " " + part.size + " " + show(part.type);
        });
        done();
    });

    // A reader's events with its state and result at each.
    function watch(reader, name, done) {
        var seen = [];
        ["loadstart", "progress", "load", "abort", "error", "loadend"].forEach(function (type) {
            reader.addEventListener(type, function (event) {
                seen.push(type + "@" + reader.readyState + (reader.result === null ? " null" : "") +
                          (event.lengthComputable ? " " + event.loaded + "/" + event.total : ""));
                if (type === "loadend") {
                    say(name + " events " + seen.join(", "));
                    say(name + " result " + show(reader.result) + " error " + (reader.error && reader.error.name));
                    done();
                }
            });
        });
        return seen;
    }
    function read(name, method, blob, label) {
        cases.push(function (done) {
            var reader = new FileReader();
            var seen = watch(reader, name, done);
            reader[method](blob, label);
            seen.push("called@" + reader.readyState);
        });
    }
    read("text", "readAsText", new Blob(["h\u00e9llo"]));
    read("text with a bom", "readAsText", new Blob([new Uint8Array([0xef, 0xbb, 0xbf, 0x41])]));
    read("text utf-16 bom over the label", "readAsText", new Blob([new Uint8Array([0xff, 0xfe, 0x41, 0x00])]), "utf-8");
    read("text labelled latin1", "readAsText", new Blob([new Uint8Array([0x41, 0xe9])]), "latin1");
    read("text unknown label", "readAsText", new Blob([new Uint8Array([0x41, 0xc3, 0xa9])]), "no-such-label");
    read("text from the blob's type", "readAsText", new Blob([new Uint8Array([0x41, 0xe9])], { type: "text/plain;charset=latin1" }));
    read("array buffer", "readAsArrayBuffer", new Blob([new Uint8Array([0, 128, 255])]));
    read("data url", "readAsDataURL", new Blob(["hi!"], { type: "text/plain" }));
    read("data url untyped", "readAsDataURL", new Blob(["hi"]));
    read("data url empty", "readAsDataURL", new Blob([]));
    read("binary string", "readAsBinaryString", new Blob(["\u00e9"]));
    read("empty text", "readAsText", new Blob());

    cases.push(function (done) {
        var reader = new FileReader();
        say("reader at start " + reader.readyState + " " + reader.result + " " + reader.error + " " +
            [FileReader.EMPTY, FileReader.LOADING, FileReader.DONE, reader.LOADING].join(","));
        attempt("read a string", function () { reader.readAsText("abc"); return reader.readyState; });
        reader.abort();
        say("abort while empty " + reader.readyState);
        var seen = watch(reader, "aborted", function () {
            setTimeout(function () {
                say("after abort " + seen.join(", ") + " state " + reader.readyState);
                done();
            }, 20);
        });
        reader.readAsText(new Blob(["abc"]));
        attempt("read while reading", function () { reader.readAsText(new Blob(["x"])); return reader.readyState; });
        reader.abort();
        seen.push("abort returned@" + reader.readyState);
    });

    cases.push(function (done) {
        var reader = new FileReader(), order = [];
        var restarted = false;
        reader.onload = function () {
            order.push("onload " + reader.result);
            if (reader.result !== "first") {
                return;
            }
            // A new read from a load listener.
            try {
                reader.readAsText(new Blob(["second"]));
                restarted = true;
                order.push("restarted@" + reader.readyState);
            } catch (error) {
                order.push("restart threw " + error.name);
            }
        };
        reader.onloadend = function () {
            order.push("onloadend " + reader.result + "@" + reader.readyState);
            if (reader.result === "second" || !restarted) {
                say("read again from onload " + order.join(", "));
                done();
            }
        };
        reader.readAsText(new Blob(["first"]));
    });

    cases.push(function (done) {
        var reader = new FileReader();
        reader.onload = function () {
            reader.abort();
            say("abort once done " + reader.readyState + " " + show(reader.result) + " " + (reader.error && reader.error.name));
            done();
        };
        reader.readAsText(new Blob(["kept"]));
    });

    cases.push(function (done) {
        var blob = new Blob(["{\"level\":2}"], { type: "application/json" });
        var url = URL.createObjectURL(blob), other = URL.createObjectURL(blob);
        say("object urls differ " + (url !== other) + " " + (url.indexOf("blob:" + location.origin + "/") === 0));
        fetch(url).then(function (response) {
            return Promise.all([response.status, response.headers.get("content-type"), response.headers.get("content-length"),
                                response.json()]);
        }).then(function (results) {
            say("fetched " + show(results));
            return fetch(url + "#fragment").then(function (response) { return response.text(); });
        }).then(function (text) {
            say("with a fragment " + text);
            URL.revokeObjectURL(url);
            return fetch(url).then(function () { return "fetched"; }, function (error) { return error.name; });
        }).then(function (result) {
            say("revoked " + result);
            return fetch(other).then(function (response) { return response.text(); });
        }).then(function (text) {
            say("the other url " + text);
            URL.revokeObjectURL(other);
            URL.revokeObjectURL("blob:nothing");
            URL.revokeObjectURL(42);
            attempt("object url of a string", function () { return URL.createObjectURL("abc"); });
            done();
        });
    });

    page.run();
})();
