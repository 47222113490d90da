// IndexedDB as games keep their saves in it: opening and upgrading (the events and their order),
// object stores with key paths and generated keys, indexes, the order of keys of each kind,
// key ranges, cursors in each direction, what a write refuses, how a refused write or an abort
// ends its transaction and undoes its writes, values of many types stored and read back (an
// engine's file system keeps dates and typed arrays), an upgrade that an open connection blocks
// until it closes, an upgrade that aborts, writers taking turns, a bulk of records, deleting the
// database, deletions and upgrades that open connections block until they close, and the list of
// databases. Logs "indexeddb: ..." lines and "indexeddb: done".
(function () {
    "use strict";
    var page = comparisonPage("indexeddb"), say = page.say, attempt = page.attempt, steps = page.steps;
    var name = "indexeddb-page", db;

    function keyText(key) {
        if (key instanceof Date) {
            return "date " + key.getTime();
        }
        if (Array.isArray(key)) {
            return "[" + key.map(keyText).join(",") + "]";
        }
        if (key instanceof ArrayBuffer || ArrayBuffer.isView(key)) {
            return "bytes " + Array.from(new Uint8Array(key.buffer || key)).join(".");
        }
        return typeof key + " " + String(key);
    }
    function listText(list) { return Array.from(list).join(","); }
    function errorName(target) { return target.error ? target.error.name : "no error"; }
    // Runs `work` in a transaction of `stores`, logging each request's end and the transaction's.
    function inTransaction(label, stores, mode, work, done) {
        var events = [], transaction, tell = say;
        try {
            transaction = db.transaction(stores, mode);
        } catch (error) {
            tell(label + " threw " + error.name);
            done();
            return;
        }
        function track(what, request) {
            request.onsuccess = function () { events.push(what + " ok " + resultText(request.result)); };
            request.onerror = function (event) {
                events.push(what + " " + errorName(request));
                if (what.indexOf("kept") >= 0) {
                    event.preventDefault();
                }
            };
            return request;
        }
        transaction.oncomplete = function () {
            tell(label + " " + events.join(" | ") + " | complete");
            done();
        };
        transaction.onabort = function () {
            tell(label + " " + events.join(" | ") + " | abort " + errorName(transaction));
            done();
        };
        transaction.onerror = function (event) { events.push("transaction heard " + event.target.constructor.name); };
        try {
            work(transaction, track, events);
        } catch (error) {
            events.push("threw " + error.name);
        }
    }
    function resultText(result) {
        if (result === undefined) {
            return "undefined";
        }
        if (Array.isArray(result)) {
            return "[" + result.map(resultText).join(";") + "]";
        }
        if (result && typeof result === "object" && !(result instanceof Date) && !ArrayBuffer.isView(result) &&
            !(result instanceof ArrayBuffer)) {
            return result.constructor && result.constructor.name === "IDBCursorWithValue" ? "cursor" : JSON.stringify(result);
        }
        return keyText(result);
    }

    steps.push(function (done) {
        var request = indexedDB.deleteDatabase(name);
        request.onsuccess = function () { done(); };
        request.onerror = function () { done(); };
    });
    steps.push(function (done) {
        var events = [], request = indexedDB.open(name, 2);
        events.push("ready " + request.readyState);
        request.onupgradeneeded = function (event) {
            db = request.result;
            events.push("upgrade " + event.oldVersion + "->" + event.newVersion + " " + event.constructor.name + " " +
                request.transaction.mode + " " + request.readyState);
            var saves = db.createObjectStore("saves", { keyPath: "id" });
            saves.createIndex("byLevel", "level");
            saves.createIndex("byName", "name", { unique: true });
            saves.createIndex("byTag", "tags", { multiEntry: true });
            db.createObjectStore("auto", { autoIncrement: true });
            db.createObjectStore("nested", { keyPath: "where.slot", autoIncrement: true });
            db.createObjectStore("plain");
            [["a second saves", function () { db.createObjectStore("saves"); }],
             ["a bad key path", function () { db.createObjectStore("bad", { keyPath: "a b" }); }],
             ["generated keys with an empty path", function () { db.createObjectStore("bad", { keyPath: "", autoIncrement: true }); }],
             ["generated keys with a list path", function () { db.createObjectStore("bad", { keyPath: ["a", "b"], autoIncrement: true }); }],
             ["a second index", function () { saves.createIndex("byLevel", "level"); }],
             ["a multi-entry list path", function () { saves.createIndex("bad", ["a", "b"], { multiEntry: true }); }]
            ].forEach(function (row) {
                try {
                    row[1]();
                    events.push(row[0] + " made");
                } catch (error) {
                    events.push(row[0] + " " + error.name);
                }
            });
            events.push("stores " + listText(db.objectStoreNames) + " indexes " + listText(saves.indexNames) + " key path " +
                JSON.stringify(saves.keyPath) + " " + saves.autoIncrement + " " + JSON.stringify(db.objectStore ? "x" : null));
            request.transaction.oncomplete = function () { events.push("upgrade complete"); };
        };
        request.onsuccess = function () {
            events.push("success " + db.name + " " + db.version + " " + request.readyState + " " + listText(db.objectStoreNames));
            say("open " + events.join(" | "));
            done();
        };
        request.onerror = function () {
            say("open " + events.join(" | ") + " | error " + errorName(request));
            done();
        };
    });
    steps.push(function (done) {
        inTransaction("write saves", "saves", "readwrite", function (transaction, track) {
            var saves = transaction.objectStore("saves");
            track("add 1", saves.add({ id: 1, name: "ann", level: 3, tags: ["a", "b"] }));
            track("add 2", saves.add({ id: 2, name: "bob", level: 1, tags: ["b"] }));
            track("add 3", saves.put({ id: 3, name: "cat", level: 3, tags: [] }));
            track("kept add 1 again", saves.add({ id: 1, name: "dan" }));
            track("put 2 again", saves.put({ id: 2, name: "bob", level: 5, tags: ["c", "c"] }));
            track("kept a taken name", saves.put({ id: 4, name: "ann", level: 0 }));
            track("get 2", saves.get(2));
            track("get 9", saves.get(9));
            track("count", saves.count());
        }, done);
    });
    steps.push(function (done) {
        inTransaction("refused writes", ["saves", "plain"], "readwrite", function (transaction, track, events) {
            var saves = transaction.objectStore("saves"), plain = transaction.objectStore("plain");
            [["no key", function () { saves.add({ name: "x" }); }],
             ["a key beside a key path", function () { saves.put({ id: 7 }, 7); }],
             ["no key for a plain store", function () { plain.put("v"); }],
             ["a bad key", function () { plain.put("v", {}); }],
             ["a NaN key", function () { plain.put("v", NaN); }],
             ["a function", function () { plain.put(function () {}, 1); }],
             ["a missing store", function () { transaction.objectStore("nowhere"); }]
            ].forEach(function (row) {
                try {
                    row[1]();
                    events.push(row[0] + " taken");
                } catch (error) {
                    events.push(row[0] + " " + error.name);
                }
            });
        }, done);
    });
    steps.push(function (done) {
        inTransaction("generated keys", ["auto", "nested"], "readwrite", function (transaction, track, events) {
            var auto = transaction.objectStore("auto"), nested = transaction.objectStore("nested");
            track("first", auto.add("a"));
            track("second", auto.add("b"));
            track("given 10", auto.add("c", 10));
            track("after 10", auto.add("d"));
            track("given 4.5", auto.put("e", 4.5));
            track("after that", auto.add("f"));
            track("given a string", auto.put("g", "key"));
            track("next", auto.add("h"));
            var value = { where: {} };
            track("nested", nested.add(value));
            track("nested given", nested.add({ where: { slot: 50 } }));
            track("nested read", nested.get(1));
            track("nested into nothing", nested.add({ name: "no where" }));
            try {
                nested.add({ where: 5 });
                events.push("nested into a number taken");
            } catch (error) {
                events.push("nested into a number " + error.name);
            }
            track("nested kept", nested.getAll());
            events.push("value untouched " + JSON.stringify(value));
            track("all keys", auto.getAllKeys());
        }, done);
    });
    steps.push(function (done) {
        inTransaction("key order", "plain", "readwrite", function (transaction, track) {
            var plain = transaction.objectStore("plain");
            [3, -1, Infinity, -Infinity, 0, 1e-300, "b", "a", "", "B", "\u00e9", "10", "9"].forEach(function (key, i) {
                plain.put(i, key);
            });
            track("keys", plain.getAllKeys());
        }, function () {
            inTransaction("other key kinds", "plain", "readwrite", function (transaction, track) {
                var plain = transaction.objectStore("plain");
                [new Date(5), new Date(-1), [1, 2], [1], [], ["a"], [[1]], new Uint8Array([2, 1]), new Uint8Array([2]),
                 new Uint8Array(0)].forEach(function (key, i) {
                    plain.put(i, key);
                });
                track("keys", plain.getAllKeys(IDBKeyRange.lowerBound(new Date(-10))));
            }, done);
        });
    });
    steps.push(function (done) {
        attempt("cmp", function () {
            return [indexedDB.cmp(1, "a"), indexedDB.cmp("a", 1), indexedDB.cmp(2, 2), indexedDB.cmp(-Infinity, -1e308),
                indexedDB.cmp("a", "B"), indexedDB.cmp("", "a")].join(",");
        });
        attempt("cmp of other kinds", function () {
            return [indexedDB.cmp([1], [1]), indexedDB.cmp(new Date(1), 99), indexedDB.cmp([1, 2], [1]),
                indexedDB.cmp(new Uint8Array([1]), new Uint8Array([1]).buffer), indexedDB.cmp(new Uint8Array([2]), "z"),
                indexedDB.cmp([], new Uint8Array(0)), indexedDB.cmp(new Date(2), new Date(1)), indexedDB.cmp([[1]], ["a"])].join(",");
        });
        [["a sparse array", [1, , 3]], ["an invalid date", new Date(NaN)], ["an array holding a NaN", [NaN]],
         ["an object", { a: 1 }], ["a boolean", true]].forEach(function (row) {
            attempt("cmp of " + row[0], function () { return indexedDB.cmp(row[1], 1); });
        });
        attempt("cyclic array key", function () {
            var cycle = [1];
            cycle.push(cycle);
            return indexedDB.cmp(cycle, 1);
        });
        attempt("cmp of a bad key", function () { return indexedDB.cmp(NaN, 1); });
        [["bound", function () { return IDBKeyRange.bound(1, 5, true, false); }],
         ["only", function () { return IDBKeyRange.only("x"); }],
         ["lower", function () { return IDBKeyRange.lowerBound(2); }],
         ["upper open", function () { return IDBKeyRange.upperBound(2, true); }],
         ["backwards", function () { return IDBKeyRange.bound(5, 1); }],
         ["empty open", function () { return IDBKeyRange.bound(1, 1, true, false); }],
         ["bad", function () { return IDBKeyRange.only({}); }]
        ].forEach(function (row) {
            attempt("range " + row[0], function () {
                var range = row[1]();
                return [keyText(range.lower), keyText(range.upper), range.lowerOpen, range.upperOpen,
                    range.includes(1), range.includes(2), range.includes(5), range.includes("x")].join(" ");
            });
        });
        attempt("range includes a bad key", function () { return IDBKeyRange.only(1).includes({}); });
        done();
    });
    steps.push(function (done) {
        inTransaction("reads", ["saves", "plain", "auto"], "readonly", function (transaction, track) {
            var saves = transaction.objectStore("saves"), plain = transaction.objectStore("plain");
            var auto = transaction.objectStore("auto");
            track("range", auto.getAll(IDBKeyRange.bound(2, 10, false, true)));
            track("first two", auto.getAll(null, 2));
            track("a key", auto.getAll(10));
            track("count of a range", plain.count(IDBKeyRange.bound("B", "b")));
            track("getKey", plain.getKey(IDBKeyRange.lowerBound(0, true)));
            track("by level", saves.index("byLevel").getAll(3));
            track("by level keys", saves.index("byLevel").getAllKeys());
            track("by name", saves.index("byName").get("bob"));
            track("by name key", saves.index("byName").getKey("cat"));
            track("by tag", saves.index("byTag").getAllKeys("b"));
            track("tag count", saves.index("byTag").count());
            track("tag c", saves.index("byTag").getAll("c"));
            track("level count", saves.index("byLevel").count(IDBKeyRange.upperBound(3)));
        }, done);
    });
    // Each walk in a transaction of its own, one after another: requests of one transaction
    // interleave by rules of their own.
    var refusals = [];
    function walkStep(label, open, step) {
        steps.push(function (done) {
            inTransaction("cursor " + label, ["saves", "auto"], "readwrite", function (transaction, track, events) {
                var seen = [], request = open(transaction.objectStore("saves"), transaction.objectStore("auto"));
                request.onsuccess = function () {
                    var cursor = request.result;
                    if (!cursor) {
                        events.push(seen.join(","));
                        return;
                    }
                    seen.push(keyText(cursor.key).replace(/^number /, "") + "/" + keyText(cursor.primaryKey).replace(/^number /, "") +
                        (cursor.value !== undefined && typeof cursor.value !== "object" ? "=" + cursor.value : ""));
                    step(cursor);
                };
                request.onerror = function () { events.push(errorName(request)); };
            }, done);
        });
    }
    function onward(c) { c.continue(); }
    walkStep("next", function (saves, auto) { return auto.openCursor(); }, onward);
    walkStep("prev", function (saves, auto) { return auto.openCursor(null, "prev"); }, onward);
    walkStep("by level prev", function (saves) { return saves.index("byLevel").openCursor(null, "prev"); }, onward);
    walkStep("by level nextunique", function (saves) { return saves.index("byLevel").openKeyCursor(null, "nextunique"); }, onward);
    walkStep("by level prevunique", function (saves) { return saves.index("byLevel").openCursor(null, "prevunique"); }, onward);
    walkStep("by tag", function (saves) { return saves.index("byTag").openKeyCursor(); }, onward);
    walkStep("by tag prevunique", function (saves) { return saves.index("byTag").openKeyCursor(null, "prevunique"); }, onward);
    walkStep("jump", function (saves, auto) { return auto.openCursor(); }, function (c) {
        if (c.key === 1) {
            c.continue(10);
        } else {
            c.continue();
        }
    });
    walkStep("advance", function (saves, auto) { return auto.openCursor(); }, function (c) { c.advance(2); });
    walkStep("update and delete", function (saves, auto) { return auto.openCursor(IDBKeyRange.upperBound(3)); }, function (c) {
        if (c.key === 1) {
            c.update(c.value + "!");
        } else {
            c.delete();
        }
        c.continue();
    });
    walkStep("after", function (saves, auto) { return auto.openCursor(IDBKeyRange.upperBound(4.5)); }, onward);
    // A step sees the writes made before it and none made after it, which the next step sees.
    walkStep("writes between steps", function (saves, auto) {
        var request = auto.openCursor(IDBKeyRange.upperBound(3));
        auto.put("early", 1.25);
        return request;
    }, function (c) {
        if (c.key === 1.75) {
            c.source.delete(1.25);
            c.delete();
        }
        c.continue();
        if (c.key === 1) {
            c.source.put("late", 1.75);
        }
    });
    walkStep("continue twice", function (saves, auto) { return auto.openCursor(IDBKeyRange.upperBound(1)); }, function (c) {
        c.continue();
        try {
            c.continue();
        } catch (error) {
            refusals.push("twice " + error.name);
        }
    });
    walkStep("to the same key", function (saves, auto) { return auto.openCursor(IDBKeyRange.upperBound(1)); }, function (c) {
        try {
            c.continue(c.key);
        } catch (error) {
            refusals.push("same key " + error.name);
            c.continue();
        }
    });
    steps.push(function (done) {
        inTransaction("sideways cursor", "auto", "readonly", function (transaction) {
            transaction.objectStore("auto").openCursor(null, "sideways");
        }, function () {
            say("cursor refusals " + refusals.join(" | "));
            done();
        });
    });
    steps.push(function (done) {
        inTransaction("read-only write", "plain", "readonly", function (transaction, track) {
            transaction.objectStore("plain").put(1, 1);
        }, done);
    });
    steps.push(function (done) {
        inTransaction("aborted", "plain", "readwrite", function (transaction, track) {
            var plain = transaction.objectStore("plain");
            track("put", plain.put("gone", "abort-key"));
            track("get", plain.get("abort-key"));
            plain.get("abort-key").onsuccess = function () { transaction.abort(); };
        }, function () {
            inTransaction("after the abort", "plain", "readonly", function (transaction, track) {
                track("get", transaction.objectStore("plain").get("abort-key"));
            }, done);
        });
    });
    steps.push(function (done) {
        // Changes, a deletion and a clear, aborted at once: the store is as it was before.
        var before;
        inTransaction("before the undone writes", "plain", "readonly", function (transaction) {
            transaction.objectStore("plain").getAll().onsuccess = function (event) { before = JSON.stringify(event.target.result); };
        }, function () {
            inTransaction("undone writes", "plain", "readwrite", function (transaction, track) {
                var plain = transaction.objectStore("plain");
                track("change", plain.put("changed", -1));
                track("delete", plain.delete(3));
                track("clear", plain.clear());
                track("add", plain.add("new", "fresh"));
                transaction.abort();
            }, function () {
                inTransaction("after the undone writes", "plain", "readonly", function (transaction) {
                    transaction.objectStore("plain").getAll().onsuccess = function (event) {
                        // (How many there are hangs on the key kinds not compared.)
                        say("as before " + (JSON.stringify(event.target.result) === before) + " many " +
                            (JSON.parse(before).length >= 10));
                    };
                }, done);
            });
        });
    });
    steps.push(function (done) {
        inTransaction("refused write ends it", "saves", "readwrite", function (transaction, track) {
            var saves = transaction.objectStore("saves");
            track("add 1 again", saves.add({ id: 1, name: "zed" }));
            track("add 8", saves.add({ id: 8, name: "eve" }));
        }, function () {
            inTransaction("not kept", "saves", "readonly", function (transaction, track) {
                track("get 8", transaction.objectStore("saves").get(8));
            }, done);
        });
    });
    steps.push(function (done) {
        // Writers that share a store run one after another in the order they were made, and readers
        // made after a writer wait for it. A writer of another store may go on meanwhile: when its
        // events come among the others' is up to the browser, so they are logged apart.
        var events = [], aside = [], ended = 0, made = [
            db.transaction("plain", "readwrite"), db.transaction("plain", "readwrite"), db.transaction("plain"),
            db.transaction("nested", "readwrite"), db.transaction("plain"), db.transaction(["plain", "nested"])];
        function store(i) { return made[i].objectStore(i === 3 ? "nested" : "plain"); }
        store(0).put(1, "turn").onsuccess = function () {
            events.push("1 put");
            store(0).put(2, "turn").onsuccess = function () { events.push("1 put again"); };
        };
        store(1).get("turn").onsuccess = function (event) {
            events.push("2 read " + event.target.result);
            store(1).put(3, "turn");
        };
        store(2).get("turn").onsuccess = function (event) { events.push("3 read " + event.target.result); };
        store(3).count().onsuccess = function () { aside.push("4 count"); };
        store(4).get("turn").onsuccess = function (event) { events.push("5 read " + event.target.result); };
        store(5).get("turn").onsuccess = function (event) { aside.push("6 read " + event.target.result); };
        made.forEach(function (transaction, i) {
            transaction.oncomplete = function () {
                (i === 3 || i === 5 ? aside : events).push((i + 1) + " complete");
                if (++ended === made.length) {
                    say("in turn " + events.join(" | ") + " || " + aside.join(" | "));
                    done();
                }
            };
        });
    });
    steps.push(function (done) {
        // Keys an aborted transaction generated (or moved the generator past) are generated again.
        var events = [];
        function next(label, then) {
            inTransaction(label, "auto", "readwrite", function (transaction, track) {
                track("add", transaction.objectStore("auto").add(label));
            }, then);
        }
        inTransaction("generated then aborted", "auto", "readwrite", function (transaction, track) {
            var auto = transaction.objectStore("auto");
            track("add", auto.add("x"));
            track("given 500", auto.add("y", 500));
            auto.add("z").onsuccess = function () { transaction.abort(); };
        }, function () {
            next("after an abort", function () {
                inTransaction("generated then refused", "auto", "readwrite", function (transaction, track) {
                    var auto = transaction.objectStore("auto");
                    track("add", auto.add("x"));
                    track("add 1 again", auto.add("again", 1));
                }, function () { next("after a refusal", done); });
            });
        });
    });
    steps.push(function (done) {
        // Two thousand records in one transaction, read back (how fast: bench_indexeddb).
        inTransaction("many", "plain", "readwrite", function (transaction, track) {
            var plain = transaction.objectStore("plain");
            for (var i = 0; i < 2000; ++i) {
                plain.put({ n: i, name: "record " + i, tags: ["a", i % 7] }, "many " + i);
            }
            track("count", plain.count(IDBKeyRange.bound("many ", "many z")));
            plain.get("many 1999").onsuccess = function (event) { say("many last " + JSON.stringify(event.target.result)); };
        }, function () {
            inTransaction("many read", "plain", "readwrite", function (transaction, track) {
                var plain = transaction.objectStore("plain"), range = IDBKeyRange.bound("many ", "many z");
                plain.getAll(range).onsuccess = function (event) {
                    var sum = 0;
                    event.target.result.forEach(function (value) { sum += value.n; });
                    say("many read " + event.target.result.length + " " + sum);
                };
                track("delete", plain.delete(range));
                track("count", plain.count(range));
            }, done);
        });
    });
    steps.push(function (done) {
        // A listener that throws aborts the transaction of its request, an upgrade's too.
        inTransaction("listener threw", "plain", "readwrite", function (transaction, track, events) {
            var plain = transaction.objectStore("plain");
            plain.put("thrown", "throw key").onsuccess = function () {
                events.push("put");
                throw new Error("a game's fault");
            };
            track("put after", plain.put("after", "throw key 2"));
        }, function () {
            var events = [], fresh = name + "-throw", request = indexedDB.open(fresh, 2);
            request.onupgradeneeded = function () {
                request.result.createObjectStore("s");
                events.push("upgrade");
                throw new Error("a game's fault");
            };
            function then() {
                indexedDB.deleteDatabase(fresh).onsuccess = function () {
                    inTransaction("after a listener threw " + events.join(" | "), "plain", "readonly", function (transaction, track) {
                        track("get", transaction.objectStore("plain").get("throw key"));
                    }, done);
                };
            }
            request.onsuccess = function () {
                events.push("success");
                request.result.close();
                then();
            };
            request.onerror = function () {
                events.push("error " + errorName(request));
                then();
            };
        });
    });
    steps.push(function (done) {
        var transaction = db.transaction("plain", "readonly"), store = transaction.objectStore("plain");
        setTimeout(function () {
            attempt("a finished transaction", function () { store.get(1); return "taken"; });
            attempt("transaction of nothing", function () { return db.transaction([]); });
            attempt("transaction of a bad mode", function () { return db.transaction("plain", "writeonly"); });
            attempt("transaction of a missing store", function () { return db.transaction("nowhere"); });
            done();
        }, 50);
    });
    steps.push(function (done) {
        var blob = new Blob(["blob text"], { type: "text/plain" });
        var values = ["half \ud800 of a pair", { text: "\udc00 alone" }, new Date(1234), new Map([[1, "one"]]), new Set(["s"]), new Uint16Array([1, 2]), /re/g, -0,
            [1, , 3], { nested: { deep: [true, null] } }, 12345678901234567890n, blob];
        // The blob's text is read after the transaction: when a read ends is up to the engine.
        var blobText = Promise.resolve("no blob");
        inTransaction("values", "plain", "readwrite", function (transaction, track) {
            var plain = transaction.objectStore("plain");
            values.forEach(function (value, i) { plain.put(value, "value " + i); });
            plain.put(1, "key \ud800 half");
            plain.getAllKeys(IDBKeyRange.bound("key ", "key \uffff")).onsuccess = function (event) {
                say("keys with half a pair " + JSON.stringify(event.target.result));
            };
            var request = plain.getAll(IDBKeyRange.bound("value ", "value z"));
            request.onsuccess = function () {
                var read = request.result;
                say("values read " + read.map(function (value) {
                    if (value === null || typeof value !== "object") {
                        return typeof value + ":" + (Object.is(value, -0) ? "-0" :
                            typeof value === "string" ? JSON.stringify(value) : String(value));
                    }
                    var kind = Object.prototype.toString.call(value).slice(8, -1);
                    return kind + ":" + (value instanceof Map ? value.get(1) : value instanceof Set ? value.has("s") :
                        value instanceof Date ? value.getTime() : value instanceof RegExp ? value.flags :
                        value instanceof Blob ? value.size + " " + value.type : Array.isArray(value) ? (1 in value) + " " + value.length :
                        ArrayBuffer.isView(value) ? Array.from(value).join(".") : JSON.stringify(value));
                }).join(" "));
                var blobRead = read[read.length - 1];
                if (blobRead instanceof Blob) {
                    blobText = blobRead.text();
                }
            };
            try {
                plain.put(Symbol("s"), "symbol");
            } catch (error) {
                say("a symbol " + error.name);
            }
        }, function () {
            blobText.then(function (text) {
                say("blob read " + text);
                done();
            });
        });
    });
    steps.push(function (done) {
        // A connection closed while its writer runs lets it finish, and what it wrote is kept.
        var events = [], transaction = db.transaction("plain", "readwrite"), plain = transaction.objectStore("plain");
        plain.put("closing", "close key").onsuccess = function () {
            events.push("put");
            plain.get("close key").onsuccess = function (event) { events.push("read " + event.target.result); };
        };
        transaction.oncomplete = function () { events.push("complete"); };
        transaction.onabort = function () { events.push("abort " + errorName(transaction)); };
        db.close();
        attempt("transaction of a closing connection", function () { return db.transaction("plain"); });
        var again = indexedDB.open(name);
        again.onsuccess = function () {
            db = again.result;
            db.transaction("plain").objectStore("plain").get("close key").onsuccess = function (event) {
                say("closed while writing " + events.join(" | ") + " | kept " + event.target.result);
                done();
            };
        };
        again.onerror = function () { say("reopen " + errorName(again)); done(); };
    });
    steps.push(function (done) {
        // A second connection at version 3 while this one stays open: this one hears versionchange;
        // closing it then lets the upgrade go on.
        var events = [];
        db.onversionchange = function (event) {
            events.push("versionchange " + event.oldVersion + "->" + event.newVersion);
            setTimeout(function () {
                db.close();
                events.push("closed");
            }, 10);
        };
        var request = indexedDB.open(name, 3);
        request.onblocked = function (event) { events.push("blocked " + event.oldVersion + "->" + event.newVersion); };
        request.onupgradeneeded = function (event) {
            events.push("upgrade " + event.oldVersion + "->" + event.newVersion);
            request.result.deleteObjectStore("auto");
        };
        request.onsuccess = function () {
            var next = request.result;
            events.push("success " + next.version + " " + listText(next.objectStoreNames));
            attempt("closed connection", function () { return db.transaction("plain"); });
            db = next;
            say("second connection " + events.join(" | "));
            done();
        };
        request.onerror = function () {
            say("second connection " + events.join(" | ") + " | error " + errorName(request));
            done();
        };
    });
    steps.push(function (done) {
        // A connection that closes as soon as it hears of the upgrade does not block it.
        var events = [], old = db;
        old.onversionchange = function (event) {
            events.push("versionchange " + event.oldVersion + "->" + event.newVersion);
            old.close();
        };
        var request = indexedDB.open(name, 4);
        request.onblocked = function () { events.push("blocked"); };
        request.onupgradeneeded = function (event) { events.push("upgrade " + event.oldVersion + "->" + event.newVersion); };
        request.onsuccess = function () {
            db = request.result;
            say("third connection " + events.join(" | ") + " | success " + db.version);
            done();
        };
        request.onerror = function () {
            say("third connection " + events.join(" | ") + " | error " + errorName(request));
            done();
        };
    });
    // An upgrade that aborts (asked to, or by a refused write) leaves the database as it was: its
    // stores, indexes, records, generated keys and version; the open request fails.
    function abortedUpgrade(label, change) {
        steps.push(function (done) {
            var events = [], old = db, request = indexedDB.open(name, 5);
            old.onversionchange = function () { old.close(); };
            request.onupgradeneeded = function (event) {
                var upgrading = request.result, transaction = request.transaction;
                var saves = transaction.objectStore("saves");
                upgrading.createObjectStore("temp");
                upgrading.deleteObjectStore("plain");
                saves.createIndex("byExtra", "extra");
                saves.deleteIndex("byTag");
                saves.put({ id: 77, name: "upgrade", extra: 1 });
                transaction.objectStore("nested").add({ where: {} }).onsuccess = function (event) {
                    events.push("generated " + event.target.result);
                };
                attempt("a transaction in an upgrade", function () { return upgrading.transaction("saves"); });
                events.push("upgrading " + event.oldVersion + "->" + event.newVersion + " " + upgrading.version + " " +
                    listText(upgrading.objectStoreNames) + " indexes " + listText(saves.indexNames));
                transaction.onabort = function () {
                    events.push("abort " + errorName(transaction) + " version " + upgrading.version + " stores " +
                        listText(upgrading.objectStoreNames) + " indexes " + listText(saves.indexNames) + " request " +
                        request.readyState + " " + (request.result && request.result.constructor.name));
                };
                transaction.oncomplete = function () { events.push("complete"); };
                change(transaction, saves, events);
            };
            request.onsuccess = function () {
                say(label + " " + events.join(" | ") + " | success");
                db = request.result;
                done();
            };
            request.onerror = function (event) {
                events.push("error " + errorName(request) + " " + request.result + " " + request.transaction + " " +
                    request.readyState + " " + event.defaultPrevented);
                var again = indexedDB.open(name);
                again.onsuccess = function () {
                    db = again.result;
                    events.push("reopened " + db.version + " " + listText(db.objectStoreNames));
                    var saves = db.transaction("saves").objectStore("saves");
                    events.push("indexes " + listText(saves.indexNames));
                    inTransaction(label + " " + events.join(" | "), ["saves", "nested", "plain"], "readwrite",
                                  function (transaction, track) {
                        var saves = transaction.objectStore("saves");
                        track("get 77", saves.get(77));
                        track("generated", transaction.objectStore("nested").add({ where: {} }));
                        track("by tag", saves.index("byTag").getAllKeys("b"));
                        track("plain count", transaction.objectStore("plain").count());
                    }, done);
                };
                again.onerror = function () { say(label + " reopen " + errorName(again)); done(); };
            };
        });
    }
    abortedUpgrade("upgrade aborted", function (transaction) { transaction.abort(); });
    abortedUpgrade("upgrade refused", function (transaction, saves) { saves.add({ id: 1, name: "clash" }); });
    steps.push(function (done) {
        // A new database whose first upgrade aborts is still new.
        var events = [], fresh = name + "-new", request = indexedDB.open(fresh, 3);
        request.onupgradeneeded = function (event) {
            events.push("upgrade " + event.oldVersion + "->" + event.newVersion);
            request.result.createObjectStore("s");
            request.transaction.abort();
        };
        request.onerror = function () {
            events.push("error " + errorName(request));
            var again = indexedDB.open(fresh);
            again.onupgradeneeded = function (event) {
                events.push("upgrade " + event.oldVersion + "->" + event.newVersion + " " + listText(again.result.objectStoreNames));
            };
            again.onsuccess = function () {
                events.push("opened " + again.result.version);
                again.result.close();
                indexedDB.deleteDatabase(fresh).onsuccess = function () {
                    say("new database " + events.join(" | "));
                    done();
                };
            };
        };
        request.onsuccess = function () { say("new database " + events.join(" | ") + " | success"); done(); };
    });
    steps.push(function (done) {
        var older = indexedDB.open(name, 1);
        older.onsuccess = function () { say("older version opened"); done(); };
        older.onerror = function (event) {
            say("older version " + errorName(older) + " " + event.type);
            event.preventDefault();
            done();
        };
    });
    steps.push(function (done) {
        attempt("version 0", function () { return indexedDB.open(name, 0); });
        attempt("version -1", function () { return indexedDB.open(name, -1); });
        var current = indexedDB.open(name);
        current.onsuccess = function () {
            say("no version opens " + current.result.version);
            current.result.close();
            db.close();
            var removal = indexedDB.deleteDatabase(name);
            removal.onsuccess = function (event) {
                say("deleted " + event.oldVersion + " " + String(event.newVersion) + " " + removal.result);
                done();
            };
            removal.onerror = function () { say("delete " + errorName(removal)); done(); };
        };
        current.onerror = function () { say("no version " + errorName(current)); done(); };
    });
    // Two connections to the database `doomed`, made at `version` (`made` fills it in the upgrade).
    function twoConnections(label, doomed, version, made, then, done) {
        var first = indexedDB.open(doomed, version);
        first.onupgradeneeded = function () { made(first.result); };
        first.onerror = function () { say(label + " open " + errorName(first)); done(); };
        first.onsuccess = function () {
            var second = indexedDB.open(doomed);
            second.onsuccess = function () { then(first.result, second.result); };
            second.onerror = first.onerror;
        };
    }
    // Deleting a database tells its open connections first (versionchange): one closes at once,
    // the other stays open and blocks the deletion (its transactions still run) until it closes;
    // an open made after the deletion waits for it and finds a new database.
    steps.push(function (done) {
        var events = [], doomed = name + "-doomed";
        twoConnections("deletion blocked", doomed, 3, function (made) {
            made.createObjectStore("s").put("v", 1);
        }, function (one, two) {
            one.onversionchange = function (event) {
                events.push("one heard " + event.oldVersion + "->" + event.newVersion + " " + event.constructor.name);
                one.close();
            };
            two.onversionchange = function (event) { events.push("two heard " + event.oldVersion + "->" + event.newVersion); };
            var removal = indexedDB.deleteDatabase(doomed);
            events.push("asked " + removal.readyState);
            removal.onblocked = function (event) {
                events.push("blocked " + event.oldVersion + "->" + event.newVersion + " " + removal.readyState);
                var read = two.transaction("s").objectStore("s").get(1);
                read.onsuccess = function () {
                    events.push("two still reads " + read.result);
                    two.close();
                };
            };
            removal.onsuccess = function (event) {
                events.push("deleted " + event.oldVersion + "->" + event.newVersion + " " + removal.result + " " +
                    removal.readyState);
            };
            var after = indexedDB.open(doomed, 2);
            after.onupgradeneeded = function (event) {
                events.push("reopened " + event.oldVersion + "->" + event.newVersion + " stores " +
                    listText(after.result.objectStoreNames));
            };
            after.onsuccess = function () {
                after.result.close();
                say("deletion blocked " + events.join(" | "));
                indexedDB.deleteDatabase(doomed).onsuccess = function () { done(); };
            };
            after.onerror = function () { say("deletion blocked " + events.join(" | ") + " | " + errorName(after)); done(); };
        }, done);
    });
    // A connection closed while its writer runs hears nothing of a deletion or an upgrade but
    // holds it until the writer ends. Whether a blocked event comes, and when, depends on how far
    // the writer got when the browser took the request up: only its versions are printed.
    [["deletion", function (doomed) { return indexedDB.deleteDatabase(doomed); }],
     ["upgrade", function (doomed) { return indexedDB.open(doomed, 2); }]
    ].forEach(function (row) {
        steps.push(function (done) {
            var events = [], blocked = 0, doomed = name + "-closing-" + row[0], first = indexedDB.open(doomed, 1);
            first.onupgradeneeded = function () { first.result.createObjectStore("s"); };
            first.onerror = function () { say(row[0] + " after a closing writer open " + errorName(first)); done(); };
            first.onsuccess = function () {
                var connection = first.result, transaction = connection.transaction("s", "readwrite");
                var s = transaction.objectStore("s");
                connection.onversionchange = function () { events.push("versionchange"); };
                // A chain of puts keeps the writer running while the request below is taken up.
                var chain = function (key) {
                    s.put("v" + key, key).onsuccess = function () {
                        if (key === 1) {
                            events.push("put");
                        }
                        if (key < 40) {
                            chain(key + 1);
                        } else {
                            events.push("put again");
                        }
                    };
                };
                chain(1);
                transaction.oncomplete = function () { events.push("complete"); };
                connection.close();
                var change = row[1](doomed);
                change.onblocked = function (event) {
                    blocked = event.oldVersion === 1 && event.newVersion === (row[0] === "upgrade" ? 2 : null)
                        ? 0 : event.oldVersion + "->" + event.newVersion;
                };
                change.onupgradeneeded = function (event) { events.push("upgrade " + event.oldVersion + "->" + event.newVersion); };
                change.onsuccess = function (event) {
                    events.push("success " + (row[0] === "upgrade" ? change.result.version : event.oldVersion));
                    if (change.result) {
                        change.result.close();
                    }
                    say(row[0] + " after a closing writer " + events.join(" | ") + " | blocked " + blocked);
                    indexedDB.deleteDatabase(doomed).onsuccess = function () { done(); };
                };
            };
        });
    });
    // An upgrade blocked by a connection that stays open goes on once it closes; a deletion asked
    // for meanwhile waits its turn, then tells the upgraded connection.
    steps.push(function (done) {
        var events = [], doomed = name + "-queued";
        twoConnections("requests in turn", doomed, 1, function () {}, function (a, b) {
            a.onversionchange = function (event) {
                events.push("a heard " + event.oldVersion + "->" + event.newVersion);
                a.close();
            };
            b.onversionchange = function (event) { events.push("b heard " + event.oldVersion + "->" + event.newVersion); };
            var upgrade = indexedDB.open(doomed, 2);
            upgrade.onblocked = function (event) {
                events.push("blocked " + event.oldVersion + "->" + event.newVersion);
                b.close();
            };
            upgrade.onupgradeneeded = function (event) { events.push("upgrade " + event.oldVersion + "->" + event.newVersion); };
            upgrade.onsuccess = function () {
                var upgraded = upgrade.result;
                events.push("upgraded " + upgraded.version);
                upgraded.onversionchange = function (event) {
                    events.push("upgraded heard " + event.oldVersion + "->" + event.newVersion);
                    upgraded.close();
                };
            };
            upgrade.onerror = function () { events.push("upgrade " + errorName(upgrade)); };
            var removal = indexedDB.deleteDatabase(doomed);
            removal.onblocked = function () { events.push("deletion blocked"); };
            removal.onsuccess = function (event) {
                say("requests in turn " + events.join(" | ") + " | deleted " + event.oldVersion + "->" + event.newVersion);
                done();
            };
        }, done);
    });
    // A transaction's abort goes on to its database, as a request's error does; complete does not.
    steps.push(function (done) {
        var heard = [], bubbles = name + "-bubbles", open = indexedDB.open(bubbles, 1);
        open.onupgradeneeded = function () { open.result.createObjectStore("s"); };
        open.onerror = function () { say("bubbling open " + errorName(open)); done(); };
        open.onsuccess = function () {
            var connection = open.result;
            ["error", "abort", "complete"].forEach(function (type) {
                connection.addEventListener(type, function (event) {
                    heard.push("database heard " + type + " of " + event.target.constructor.name + " " + event.bubbles + " " +
                        event.cancelable);
                });
            });
            var failing = connection.transaction("s", "readwrite"), s = failing.objectStore("s");
            s.add(1, 1);
            s.add(2, 1);
            failing.onabort = function () {
                heard.push("abort " + errorName(failing));
                var fine = connection.transaction("s", "readwrite");
                fine.objectStore("s").put(3, 3);
                fine.oncomplete = function () {
                    say("bubbling " + heard.join(" | ") + " | complete");
                    connection.close();
                    indexedDB.deleteDatabase(bubbles).onsuccess = function () { done(); };
                };
            };
        };
    });
    // The database list holds every database with a file, open or closed, and loses a deleted one.
    steps.push(function (done) {
        var listed = name + "-listed", first = indexedDB.open(listed + "-a", 3);
        function list(then) {
            indexedDB.databases().then(function (all) {
                then(all.filter(function (entry) { return entry.name.indexOf(listed) === 0; })
                    .map(function (entry) { return entry.name.slice(listed.length) + " v" + entry.version; })
                    .sort().join(","));
            }, function (error) { then("failed " + error.name); });
        }
        first.onerror = function () { say("databases open " + errorName(first)); done(); };
        first.onsuccess = function () {
            var second = indexedDB.open(listed + "-b", 1);
            second.onerror = function () { say("databases open " + errorName(second)); done(); };
            second.onsuccess = function () {
                first.result.close();
                list(function (both) {
                    second.result.close();
                    indexedDB.deleteDatabase(listed + "-a").onsuccess = function () {
                        list(function (after) {
                            say("databases " + both + " | after deleting one " + after);
                            indexedDB.deleteDatabase(listed + "-b").onsuccess = function () { done(); };
                        });
                    };
                });
            };
        };
    });
    page.run();
})();
