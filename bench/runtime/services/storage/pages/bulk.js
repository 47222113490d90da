// Puts ?records=N records (a save-like object each) into a fresh database in one transaction,
// then reads them all back in one getAll, and again one get each; logs
// "idb: put=MS getAll=MS get=MS count=N" (wall time from the first request to the transaction's
// end) and "idb: failed ..." when something went wrong.
(function () {
    "use strict";
    var records = Number((/[?&]records=(\d+)/.exec(location.search) || [])[1] || 10000);
    var name = "bulk-bench";
    function failed(what) { console.log("idb: failed " + what); }
    function timed(db, mode, work, then) {
        var transaction = db.transaction("saves", mode), start = performance.now(), result = {};
        work(transaction.objectStore("saves"), result);
        transaction.oncomplete = function () { then(performance.now() - start, result); };
        transaction.onabort = function () { failed(mode + " " + (transaction.error && transaction.error.name)); };
    }
    indexedDB.deleteDatabase(name).onsuccess = function () {
        var open = indexedDB.open(name, 1);
        open.onupgradeneeded = function () { open.result.createObjectStore("saves", { keyPath: "id" }); };
        open.onerror = function () { failed("open"); };
        open.onsuccess = function () {
            var db = open.result;
            timed(db, "readwrite", function (saves) {
                for (var i = 0; i < records; ++i) {
                    saves.put({ id: i, name: "player " + i, level: i % 50, gold: i * 3, items: [i % 7, "sword"] });
                }
            }, function (put) {
                timed(db, "readonly", function (saves, result) {
                    saves.getAll().onsuccess = function (event) { result.count = event.target.result.length; };
                }, function (getAll, all) {
                    timed(db, "readonly", function (saves, result) {
                        result.found = 0;
                        for (var i = 0; i < records; ++i) {
                            saves.get(i).onsuccess = function (event) { result.found += event.target.result ? 1 : 0; };
                        }
                    }, function (get, each) {
                        if (all.count !== records || each.found !== records) {
                            failed("read " + all.count + " and " + each.found + " of " + records);
                            return;
                        }
                        console.log("idb: put=" + put.toFixed(1) + " getAll=" + getAll.toFixed(1) + " get=" +
                                    get.toFixed(1) + " count=" + records);
                    });
                });
            });
        };
    };
})();
