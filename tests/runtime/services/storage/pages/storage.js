// Uses localStorage, sessionStorage and indexedDB as a game would and prints what it sees, one
// "storage: " line each, ending with "storage: done". The first visit stores values; the second
// (a new process with the same profile) reads them back and removes them. "?wait=MS" delays the
// last line, so a browser has written its storage before it is ended.
(function () {
    "use strict";

    var wait = Number((/[?&]wait=(\d+)/.exec(location.search) || [])[1] || 0);
    var lines = [];
    function log(text) {
        console.log("storage: " + text);
    }
    function show(value) {
        return JSON.stringify(value);
    }
    // Storage events go to the other pages of the origin, never to the page that made the change.
    var heard = 0;
    window.addEventListener("storage", function () { ++heard; });
    function done() {
        setTimeout(function () {
            log("storage events heard " + heard);
            log("done");
        }, wait);
    }
    // An error ends the visit at once with what went wrong, instead of a visit that never prints "done".
    window.addEventListener("error", function (event) {
        log("script error: " + event.message);
        log("done");
    });
    function fail(where) {
        return function (event) { log(where + " failed: " + (event.target.error && event.target.error.name)); };
    }

    // Any 16-bit string is kept exactly, in keys and values: lone surrogates (a compressed save
    // holds them), a low one before a high one, NULs.
    var samples = ["it's", 'say "hi"', "nul\u0000in", "\u00e9\u4e2d\ud83d\ude00", "", " ", "\ud800", "a\udc00c",
                   "\udc00\ud800", "x\udbff", "\u0000\udfff\u0000", "\u0000wtf8:7aCA"];

    // localStorage takes 5 Mi UTF-16 code units of keys and values; what would grow it past that
    // throws QuotaExceededError (code 22) and changes nothing.
    function quota() {
        function set(key, value) {
            try {
                localStorage.setItem(key, value);
                return "ok";
            } catch (e) {
                return e.name + " " + e.code + " " + (e instanceof DOMException);
            }
        }
        var full = 5 * 1024 * 1024, big = "x".repeat(full - 2);
        log("quota fill " + [set("a", big), set("b", ""), set("c", ""), localStorage.getItem("c")].join(", "));
        log("quota grow " + [set("b", "y"), show(localStorage.getItem("b")), set("a", big.slice(1)),
                              set("b", "\ud83d\ude00"), set("b", "y")].join(", "));
        try {
            localStorage.n = big;
            log("quota named stored");
        } catch (e) {
            log("quota named " + e.name + " " + localStorage.n);
        }
        localStorage.clear();
        log("quota cleared " + set("a", "x".repeat(full - 1)) + " " + set("b", ""));
    }

    function webStorage() {
        localStorage.clear();
        sessionStorage.clear();
        quota();
        localStorage.clear();
        samples.forEach(function (s, i) { localStorage.setItem(s, s + "|" + i); });
        log("local length " + localStorage.length);
        log("local values " + samples.map(function (s, i) { return localStorage.getItem(s) === s + "|" + i; }).join());
        log("local missing " + localStorage.getItem("missing"));
        localStorage.best = 42;
        log("named " + localStorage.best + " " + typeof localStorage.best + " " + ("best" in localStorage));
        delete localStorage.best;
        log("deleted " + localStorage.getItem("best") + " " + ("best" in localStorage));
        localStorage.setItem("n", 1.5);
        localStorage.setItem("o", { a: 1 });
        log("converted " + show(localStorage.getItem("n")) + " " + localStorage.getItem("o"));
        log("keys " + show(Object.keys(localStorage).sort()));
        var viaKey = [];
        for (var i = 0; i < localStorage.length; ++i) {
            viaKey.push(localStorage.key(i));
        }
        log("key() " + show(viaKey.sort()) + " " + localStorage.key(99));
        localStorage.removeItem(samples[0]);
        log("removed " + localStorage.getItem(samples[0]) + " " + localStorage.length);
        // Lengths and keys read between changes follow each change, in both storages.
        var follow = [];
        [localStorage, sessionStorage].forEach(function (storage) {
            var before = storage.length;
            for (var k = 0; k < 3; ++k) {
                storage.setItem("loop" + k, k);
                follow.push(storage.length - before, storage.key(storage.length), Object.keys(storage).length - before);
            }
            storage.removeItem("loop1");
            follow.push(storage.length - before, Object.keys(storage).indexOf("loop1"));
            storage.loop1 = "again";
            storage.removeItem("loop0");
            storage.removeItem("loop2");
            follow.push(storage.length - before, Object.keys(storage).filter(function (key) {
                return key.indexOf("loop") === 0;
            }).join());
            storage.removeItem("loop1");
            follow.push(storage.length - before);
        });
        log("lists follow changes " + show(follow));
        log("type " + (localStorage instanceof Storage) + " " + Object.prototype.toString.call(localStorage));
        try {
            localStorage.setItem("only a key");
        } catch (e) {
            log("setItem with one argument " + e.name);
        }
        sessionStorage.setItem("s", "session");
        log("session " + sessionStorage.getItem("s") + " " + sessionStorage.length + " " + show(Object.keys(sessionStorage)) +
            " local " + localStorage.getItem("s"));
    }

    function openFirst(next) {
        var order = [];
        var request = indexedDB.open("game", 2);
        request.onupgradeneeded = function (event) {
            order.push("upgradeneeded " + event.oldVersion + "->" + event.newVersion);
            var db = request.result;
            var saves = db.createObjectStore("saves", { keyPath: "id" });
            saves.createIndex("byScore", "score", { unique: false });
            db.createObjectStore("kv");
            db.createObjectStore("log", { autoIncrement: true });
            saves.add({ id: 1, name: "first", score: 30, nested: { a: [1, 2, { b: true }] }, flag: false, none: null });
            saves.add({ id: 2, name: "it's \"two\"", score: 10 });
            saves.put({ id: 3, name: "three", score: 20, big: 1e300, third: 1 / 3 });
            try {
                saves.add({ name: "no key" });
            } catch (e) {
                order.push("add without a key " + e.name);
            }
            request.transaction.oncomplete = function () { order.push("upgrade complete"); };
        };
        request.onsuccess = function () {
            var db = request.result;
            order.push("success " + db.version);
            log("open " + order.join(" | "));
            log("stores " + show(Array.prototype.slice.call(db.objectStoreNames)) + " " +
                db.objectStoreNames.contains("kv") + " " + db.objectStoreNames.contains("none"));
            next(db);
        };
        request.onerror = fail("open");
    }

    function readAndWrite(db, next) {
        var tx = db.transaction(["saves", "kv", "log"], "readwrite");
        var saves = tx.objectStore("saves"), kv = tx.objectStore("kv"), entries = tx.objectStore("log");
        log("key paths " + show(saves.keyPath) + " " + show(kv.keyPath) + " " + entries.autoIncrement);
        var seen = [];
        saves.get(1).onsuccess = function (e) { seen.push("get 1 " + show(e.target.result)); };
        saves.get(99).onsuccess = function (e) { seen.push("get 99 " + e.target.result); };
        saves.count().onsuccess = function (e) { seen.push("count " + e.target.result); };
        saves.index("byScore").getAll().onsuccess = function (e) {
            seen.push("by score " + e.target.result.map(function (r) { return r.name; }).join());
        };
        saves.index("byScore").get(20).onsuccess = function (e) { seen.push("score 20 " + e.target.result.id); };
        saves.getAll(IDBKeyRange.bound(2, 3)).onsuccess = function (e) {
            seen.push("range " + show(e.target.result));
        };
        kv.put({ deep: [1, "x"] }, "slot1");
        kv.put("plain text", "slot2");
        kv.put(7, 5);
        kv.get("slot1").onsuccess = function (e) { seen.push("slot1 " + show(e.target.result)); };
        kv.getAllKeys().onsuccess = function (e) { seen.push("kv keys " + show(e.target.result)); };
        entries.add("a");
        entries.add("b").onsuccess = function (e) { seen.push("auto key " + e.target.result); };
        var again = saves.add({ id: 1, name: "again" });
        again.onerror = function (e) {
            seen.push("add again " + again.error.name);
            e.preventDefault();
        };
        saves.put({ id: 2, name: "two, replaced" });
        var names = [];
        saves.openCursor(null, "prev").onsuccess = function (e) {
            var cursor = e.target.result;
            if (cursor) {
                names.push(cursor.key + ":" + cursor.value.name);
                cursor.continue();
            } else {
                seen.push("cursor " + names.join(", "));
            }
        };
        saves.delete(3);
        saves.count().onsuccess = function (e) { seen.push("count after delete " + e.target.result); };
        tx.oncomplete = function () {
            seen.forEach(log);
            log("transaction complete");
            next(db);
        };
        tx.onerror = function (e) { seen.push("transaction error " + e.target.error.name); };
        tx.onabort = fail("transaction");
    }

    function reopen(db, next) {
        try {
            db.transaction("saves").objectStore("saves").put({ id: 9 });
        } catch (e) {
            log("read-only put " + e.name);
        }
        db.close();
        var request = indexedDB.open("game");
        request.onupgradeneeded = function () { log("unexpected upgrade"); };
        request.onsuccess = function () {
            var again = request.result;
            log("reopened " + again.version);
            again.close();
            var lower = indexedDB.open("game", 1);
            lower.onsuccess = function () { log("lower version opened"); next(); };
            lower.onerror = function () {
                log("lower version " + lower.error.name);
                next();
            };
        };
        request.onerror = fail("reopen");
    }

    function phaseOne() {
        webStorage();
        openFirst(function (db) {
            readAndWrite(db, function (db) {
                reopen(db, function () {
                    localStorage.setItem("phase", "1");
                    done();
                });
            });
        });
    }

    function phaseTwo() {
        log("second visit " + localStorage.getItem('say "hi"') + " " + localStorage.length + " session " +
            sessionStorage.getItem("s"));
        log("second visit values " + samples.map(function (s, i) { return show(localStorage.getItem(s)); }).join());
        log("second visit keys " + show(Object.keys(localStorage).sort()));
        var request = indexedDB.open("game");
        request.onsuccess = function () {
            var db = request.result;
            var tx = db.transaction(["saves", "kv"]);
            var seen = [];
            tx.objectStore("saves").getAll().onsuccess = function (e) { seen.push("saves " + show(e.target.result)); };
            tx.objectStore("kv").get("slot1").onsuccess = function (e) { seen.push("slot1 " + show(e.target.result)); };
            tx.oncomplete = function () {
                log("version " + db.version);
                seen.forEach(log);
                db.close();
                indexedDB.deleteDatabase("game").onsuccess = function () {
                    log("deleted");
                    localStorage.clear();
                    done();
                };
            };
        };
        request.onerror = fail("second open");
    }

    if (localStorage.getItem("phase") === null) {
        phaseOne();
    } else {
        phaseTwo();
    }
})();
