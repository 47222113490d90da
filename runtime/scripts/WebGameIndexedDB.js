// The web-game adapter's indexedDB: the browser's factory, databases, transactions, requests and
// key ranges over the runtime's store (one sqlite table per object store, one column per member).
// Its object stores, indexes and cursors follow in WebGameIndexedDBStore.js.
(function (native) {
    "use strict";

    var adapter = native && native._adapter;
    var store = native && native.indexedDB;
    if (!adapter || !store || typeof store.open !== "function" || !adapter.idbValues) {
        return;
    }
    var global = native.global || Function("return this")();
    var base = adapter.base;
    var DOMException = base.DOMException, Event = base.Event, EventTarget = base.EventTarget;
    var setTimeout = base.setTimeout;
    // The store's answers and the adapter's own timers come from the event loop: each listener's
    // promise reactions run before the next listener, and the work after an event (an abort it
    // did not prevent, the requests it held back, the transaction's end) waits for its listeners.
    var outside = native._outside;
    function later(work) {
        setTimeout(outside.entry(work), 0);
    }

    // The adapter's own records in every database: the version, each store's key generator and
    // each index's definition, so they are known again when the database is opened later.
    var kMetaStore = "__tavix_meta";
    // The column of an object store whose keys are given apart from their values.
    var kOutOfLineKey = "__tavix_key";
    var kOutOfLineValue = "__tavix_value";

    function subclass(Parent, Child, name) {
        Child.prototype = Object.create(Parent.prototype);
        Child.prototype.constructor = Child;
        Object.defineProperty(Child.prototype, Symbol.toStringTag, { value: name });
        return Child;
    }

    function fail(message, name) {
        return new DOMException(message, name);
    }

    // ---- values ------------------------------------------------------------------------------

    // Numbers and texts are kept as they are (texts that start with a NUL get a marker); any other
    // value is kept as the text of its structured copy behind a marker (WebGameIndexedDBValues.js),
    // so dates, typed arrays, maps and the rest come back as they went in. Values kept as JSON by
    // earlier versions ("j") still read.
    var values = adapter.idbValues;
    var loneSurrogate = /[\ud800-\udbff](?![\udc00-\udfff])|(?:^|[^\ud800-\udbff])[\udc00-\udfff]/;
    function isWellFormed(text) {
        return typeof text.isWellFormed === "function" ? text.isWellFormed() : !loneSurrogate.test(text);
    }
    function encodeValue(value) {
        if (typeof value === "number") {
            // NaN and -0 as texts: the store keeps plain numbers, which have neither.
            return value !== value ? "\u0000nNaN" : Object.is(value, -0) ? "\u0000n-0" : value;
        }
        if (typeof value === "string") {
            // The store keeps texts as UTF-8, which has no half of a surrogate pair: such a text is
            // kept as the JSON text of it, which writes the half as an escape.
            if (!isWellFormed(value)) {
                return "\u0000c" + values.encode(value);
            }
            return value.charAt(0) === "\u0000" ? "\u0000s" + value : value;
        }
        if (value === undefined) {
            return undefined;
        }
        return "\u0000c" + values.encode(value);
    }

    function decodeValue(value) {
        if (typeof value !== "string" || value.charAt(0) !== "\u0000") {
            return value;
        }
        var rest = value.slice(2);
        switch (value.charAt(1)) {
            case "j": return JSON.parse(rest);
            case "c": return values.decode(rest);
            case "n": return Number(rest);
            default: return rest;
        }
    }

    // ---- keys --------------------------------------------------------------------------------

    // Keys: numbers (not NaN), texts, dates, bytes (an ArrayBuffer or a view of one) and arrays of
    // keys. A key's own form: dates and texts as they are, bytes as an ArrayBuffer of their own,
    // arrays of keys in their own form; null when the value is no key (a NaN, an invalid date, a
    // sparse or cyclic array, anything else).
    var kMostKeyDepth = 100;
    function ownKey(key, depth) {
        if (typeof key === "number") {
            return key === key ? key : null;
        }
        if (typeof key === "string") {
            return key;
        }
        if (key === null || typeof key !== "object" || depth > kMostKeyDepth) {
            return null;
        }
        var tag = Object.prototype.toString.call(key);
        if (tag === "[object Date]") {
            var time = key.getTime();
            return time === time ? new Date(time) : null;
        }
        if (key instanceof ArrayBuffer) {
            return key.slice(0);
        }
        if (ArrayBuffer.isView(key)) {
            return key.buffer.slice(key.byteOffset, key.byteOffset + key.byteLength);
        }
        if (Array.isArray(key)) {
            var list = [];
            for (var i = 0; i < key.length; ++i) {
                var member = i in key ? ownKey(key[i], depth + 1) : null;
                if (member === null) {
                    return null;
                }
                list.push(member);
            }
            return list;
        }
        return null;
    }
    function isValidKey(key) {
        return typeof key === "string" || (typeof key === "number" && key === key) || ownKey(key, 0) !== null;
    }

    // The key's own form, or null when the value is no key.
    function keyOf(value) {
        return typeof value === "string" ? value : typeof value === "number" ? (value === value ? value : null) :
            ownKey(value, 0);
    }

    function checkKey(key) {
        var own = typeof key === "string" || typeof key === "number" ? key : ownKey(key, 0);
        if (own === null || own !== own) {
            throw fail("The parameter is not a valid key.", "DataError");
        }
        return own;
    }

    // Keys of one kind sort before those of the next: numbers, dates, texts, bytes, arrays. Texts
    // by their UTF-16 code units, bytes and arrays member by member and then by length, as
    // browsers compare keys.
    function keyKind(key) {
        return typeof key === "number" ? 0 : typeof key === "string" ? 2 : key instanceof Date ? 1 :
            Array.isArray(key) ? 4 : 3;
    }
    function compareKeys(a, b) {
        var ta = keyKind(a), tb = keyKind(b);
        if (ta !== tb) {
            return ta < tb ? -1 : 1;
        }
        if (ta === 0 || ta === 2) {
            return a < b ? -1 : a > b ? 1 : 0;
        }
        if (ta === 1) {
            return a.getTime() < b.getTime() ? -1 : a.getTime() > b.getTime() ? 1 : 0;
        }
        var left = ta === 3 ? new Uint8Array(ArrayBuffer.isView(a) ? a.buffer.slice(a.byteOffset, a.byteOffset + a.byteLength) : a) : a;
        var right = ta === 3 ? new Uint8Array(ArrayBuffer.isView(b) ? b.buffer.slice(b.byteOffset, b.byteOffset + b.byteLength) : b) : b;
        for (var i = 0; i < left.length && i < right.length; ++i) {
            var order = ta === 3 ? left[i] - right[i] : compareKeys(left[i], right[i]);
            if (order !== 0) {
                return order < 0 ? -1 : 1;
            }
        }
        return left.length < right.length ? -1 : left.length > right.length ? 1 : 0;
    }

    // The value at a key path ("a" or "a.b"); undefined when a step is missing.
    function valueAtPath(value, path) {
        var parts = path.split(".");
        for (var i = 0; i < parts.length; ++i) {
            if (value === null || typeof value !== "object" || !(parts[i] in value)) {
                return undefined;
            }
            value = value[parts[i]];
        }
        return value;
    }

    // A key path is a text of names joined by dots (or the empty text), or a list of those.
    var pathName = /^[\p{ID_Start}$_][\p{ID_Continue}$\u200c\u200d]*$/u;
    function checkKeyPath(keyPath, mayBeNull) {
        if (keyPath === null && mayBeNull) {
            return;
        }
        var paths = Array.isArray(keyPath) ? keyPath : [keyPath];
        var valid = paths.length > 0 && paths.every(function (path) {
            path = String(path);
            return path === "" || path.split(".").every(function (part) { return pathName.test(part); });
        });
        if (!valid || (Array.isArray(keyPath) && keyPath.indexOf("") >= 0 && keyPath.length > 1)) {
            throw fail("The keyPath argument contains an invalid key path.", "SyntaxError");
        }
    }

    function IDBKeyRange(lower, upper, lowerOpen, upperOpen) {
        this.lower = lower;
        this.upper = upper;
        this.lowerOpen = !!lowerOpen;
        this.upperOpen = !!upperOpen;
    }
    IDBKeyRange.prototype.includes = function (key) {
        checkKey(key);
        if (this.lower !== undefined) {
            var low = compareKeys(key, this.lower);
            if (low < 0 || (low === 0 && this.lowerOpen)) {
                return false;
            }
        }
        if (this.upper !== undefined) {
            var high = compareKeys(key, this.upper);
            if (high > 0 || (high === 0 && this.upperOpen)) {
                return false;
            }
        }
        return true;
    };
    IDBKeyRange.only = function (key) {
        key = checkKey(key);
        return new IDBKeyRange(key, key, false, false);
    };
    IDBKeyRange.lowerBound = function (key, open) { return new IDBKeyRange(checkKey(key), undefined, open, true); };
    IDBKeyRange.upperBound = function (key, open) { return new IDBKeyRange(undefined, checkKey(key), true, open); };
    IDBKeyRange.bound = function (lower, upper, lowerOpen, upperOpen) {
        lower = checkKey(lower);
        upper = checkKey(upper);
        var order = compareKeys(lower, upper);
        if (order > 0 || (order === 0 && (lowerOpen || upperOpen))) {
            throw fail("The lower key is greater than the upper key, or they are equal and one is open.", "DataError");
        }
        return new IDBKeyRange(lower, upper, lowerOpen, upperOpen);
    };

    // A query (a key or a range) as a test of keys; no query takes every key.
    function keyTest(query) {
        if (query === undefined || query === null) {
            return function () { return true; };
        }
        var range = query instanceof IDBKeyRange ? query : IDBKeyRange.only(query);
        return function (key) { return isValidKey(key) && range.includes(key); };
    }

    // ---- events and requests ------------------------------------------------------------------

    // The events of a version change (upgradeneeded, blocked, versionchange, a deletion's success)
    // carry the old and new versions.
    function IDBVersionChangeEvent(type, init) {
        Event.call(this, type, init);
        this.oldVersion = init && init.oldVersion !== undefined ? Number(init.oldVersion) : 0;
        this.newVersion = init && init.newVersion !== undefined && init.newVersion !== null ? Number(init.newVersion) : null;
    }
    IDBVersionChangeEvent.prototype = Object.create(Event.prototype);
    IDBVersionChangeEvent.prototype.constructor = IDBVersionChangeEvent;

    // A request's error and a transaction's abort go on to the transaction and the database.
    function fire(target, type, fields) {
        var init = { bubbles: type === "error" || type === "abort", cancelable: type === "error" };
        var event = fields && "oldVersion" in fields ? new IDBVersionChangeEvent(type, init) : new Event(type, init);
        for (var name in fields) {
            event[name] = fields[name];
        }
        target.dispatchEvent(event);
        return event;
    }

    var IDBRequest = subclass(EventTarget, function IDBRequest(source, transaction) {
        this.result = undefined;
        this.error = null;
        this.source = source;
        this.transaction = transaction;
        this.readyState = "pending";
        this.onsuccess = null;
        this.onerror = null;
    }, "IDBRequest");

    var IDBOpenDBRequest = subclass(IDBRequest, function IDBOpenDBRequest() {
        IDBRequest.call(this, null, null);
        this.onupgradeneeded = null;
        this.onblocked = null;
    }, "IDBOpenDBRequest");

    // Error events go on from a request to its transaction and its database, as in a browser;
    // the adapter's dispatch follows parentNode.
    Object.defineProperty(IDBRequest.prototype, "parentNode", {
        get: function () { return this.transaction; }
    });

    function succeed(request, result) {
        request.readyState = "done";
        request.result = result;
        return fire(request, "success");
    }

    // A listener of a request's event that throws aborts its transaction, as in a browser; asked
    // once the listeners have run.
    function abortIfThrew(event, transaction) {
        if (event && event._listenerThrew && transaction && !transaction._finished) {
            abortTransaction(transaction, fail("A request's event listener threw.", "AbortError"));
        }
    }

    function failRequest(request, error) {
        request.readyState = "done";
        request.error = error;
        return fire(request, "error");
    }

    // ---- transactions ------------------------------------------------------------------------

    var IDBTransaction = subclass(EventTarget, function IDBTransaction(db, names, mode) {
        this.db = db;
        this.mode = mode;
        this.objectStoreNames = stringList(names);
        this.error = null;
        this.oncomplete = null;
        this.onerror = null;
        this.onabort = null;
        this._pending = 0;
        this._writes = 0;
        this._queue = [];
        this._answers = [];
        this._blocked = false;
        this._finished = false;
        this._aborted = false;
        this._ended = false;
        this._held = false;
        this._whenDone = [];
        // A version change runs alone (the other connections closed first); the rest wait their turn.
        this._started = mode === "versionchange";
        if (!this._started) {
            live.push(this);
            startReady();
        }
        settleLater(this);
    }, "IDBTransaction");

    Object.defineProperty(IDBTransaction.prototype, "parentNode", {
        get: function () { return this.db; }
    });
    IDBTransaction.prototype.objectStore = function (name) {
        name = String(name);
        if (this._finished) {
            throw fail("The transaction has finished.", "InvalidStateError");
        }
        if (this.mode !== "versionchange" && this.objectStoreNames.indexOf(name) < 0) {
            throw fail("The specified object store was not found.", "NotFoundError");
        }
        if (!this.db._hasStore(name)) {
            throw fail("The specified object store was not found.", "NotFoundError");
        }
        return new idb.IDBObjectStore(this, name);
    };
    IDBTransaction.prototype.abort = function () {
        if (this._finished) {
            throw fail("The transaction has finished.", "InvalidStateError");
        }
        // An abort the game asks for leaves the transaction's error null, as in a browser.
        abortTransaction(this, null);
    };
    IDBTransaction.prototype.commit = function () {
        settleLater(this);
    };

    // ---- when transactions run --------------------------------------------------------------

    // Transactions made and not yet ended, in the order they were made. One starts once no earlier
    // one of its database that shares a store with it is left, unless both only read; writers of
    // other connections to the database it waits for whole, as each connection keeps its writes in
    // one transaction of the store's own.
    var live = [];
    function sharesStore(a, b) {
        return a.objectStoreNames.some(function (name) { return b.objectStoreNames.indexOf(name) >= 0; });
    }
    function mayStart(transaction) {
        var name = transaction.db.name, writes = transaction.mode !== "readonly";
        if (writes && transaction.db._held.length) {
            return false;
        }
        for (var i = 0; i < live.length; ++i) {
            var other = live[i];
            if (other === transaction || other.db.name !== name) {
                continue;
            }
            var earlier = i < live.indexOf(transaction);
            if (earlier && (writes || other.mode !== "readonly") && sharesStore(other, transaction)) {
                return false;
            }
            if (writes && other._started && other.mode !== "readonly" && other.db !== transaction.db) {
                return false;
            }
        }
        return true;
    }
    function startReady() {
        live.slice().forEach(function (transaction) {
            if (!transaction._started && mayStart(transaction)) {
                begin(transaction);
            }
        });
    }

    // The writes of a connection's running writers share one transaction of the store, so a bulk
    // of them reaches the disk once; each writer's own undo log takes back its writes alone.
    function begin(transaction) {
        transaction._started = true;
        if (transaction.mode === "readwrite") {
            var db = transaction.db;
            if (db._writers++ === 0) {
                // Without it (the store could not begin one) each write is kept on its own.
                db._writing = !!db._handle.db_begin();
            }
            // Generated keys go back with an aborted transaction, as in a browser.
            transaction._generators = {};
            transaction.objectStoreNames.forEach(function (name) {
                if (db._meta.stores[name]) {
                    transaction._generators[name] = db._meta.stores[name].next;
                }
            });
        }
        release(transaction);
        settleLater(transaction);
    }

    function restoreGenerators(transaction) {
        var db = transaction.db, saved = transaction._generators || {};
        Object.keys(saved).forEach(function (name) {
            var meta = db._meta.stores[name];
            if (meta && meta.next !== saved[name]) {
                meta.next = saved[name];
                db._writeMeta({ id: "store:" + name, store: name, autoIncrement: meta.autoIncrement ? 1 : 0,
                                next: meta.next });
            }
        });
    }

    // A transaction ends once no request of it waits any more: it completes, or, when it was
    // aborted, its abort event follows the error events of the requests it cut short. Requests
    // made from a success handler keep it going, as in a browser.
    function settleLater(transaction) {
        outside.then(function () { later(function () { settle(transaction); }); });
    }
    function settle(transaction) {
        if (transaction._ended || transaction._held || transaction._pending !== 0 ||
            !(transaction._started || transaction._aborted)) {
            return;
        }
        if (answersDueBefore(transaction)) {
            if (waitingToEnd.indexOf(transaction) < 0) {
                waitingToEnd.push(transaction);
            }
            return;
        }
        transaction._finished = true;
        var how = transaction._aborted ? "abort" : "complete";
        if (transaction._started && transaction.mode === "versionchange") {
            // The store takes an aborted version change back whole, with the schema and the version.
            if (how === "abort" || !transaction.db._handle.db_commit()) {
                transaction.db._handle.db_rollback();
                transaction._rollBackUpgrade();
                writesLost(transaction);
            }
        } else if (transaction._started && transaction.mode === "readwrite") {
            settleWriter(transaction, how);
            return;
        }
        end(transaction);
    }

    // The writes of a connection's running writers share one transaction of the store (see
    // begin), so a writer that is done completes only with the commit that holds its writes: it
    // waits for the connection's other running writers, and no new writer of the connection starts
    // meanwhile. When that commit fails, every writer in it aborts. The wait is bounded: see
    // commitHeld.
    function settleWriter(transaction, how) {
        var db = transaction.db;
        if (how === "abort") {
            if (idb.undoWrites) {
                idb.undoWrites(transaction);
            }
            restoreGenerators(transaction);
        } else {
            transaction._held = true;
            db._held.push(transaction);
        }
        if (--db._writers === 0) {
            var held = db._held;
            db._held = [];
            commitShared(db, held);
            db._writing = false;
            endHeld(held);
        } else if (how !== "abort" && db._held.length === 1) {
            var group = ++db._heldGroup;
            setTimeout(outside.entry(function () {
                if (db._heldGroup === group) {
                    commitHeld(db);
                }
            }), kMostHeldMs);
        }
        if (how === "abort") {
            end(transaction);
        }
    }

    function commitShared(db, held) {
        if (db._writing && !db._handle.db_commit()) {
            // Nothing of the connection's writes since its last commit is kept.
            db._handle.db_rollback();
            held.slice().reverse().forEach(restoreGenerators);
            held.forEach(writesLost);
        }
    }
    function endHeld(held) {
        held.forEach(function (writer) {
            writer._held = false;
            end(writer);
        });
    }

    // How long a writer that is done waits for the others sharing its commit (a browser completes
    // each writer on its own). Writers that end close together still share one trip to the disk.
    var kMostHeldMs = 16;
    // Setting writes aside reads and writes each row twice on the main thread: running writers
    // with more writes than this are waited for instead.
    var kMostSetAside = 1000;
    // The done writers' commit without the running ones: their writes are taken out, the rest
    // committed, and theirs written again in a fresh transaction of the store, so what reaches the
    // disk is whole writers only. Their generators go back and forth with them.
    function commitHeld(db) {
        if (!db._held.length || db._writers === 0) {
            return;
        }
        var running = live.filter(function (transaction) {
            return transaction.db === db && transaction._started && transaction.mode === "readwrite" &&
                !transaction._held && !transaction._ended;
        });
        var asides = [];
        var toSetAside = running.reduce(function (sum, transaction) {
            return sum + (transaction._undo ? transaction._undo.length : 0);
        }, 0);
        if (toSetAside > kMostSetAside) {
            return;
        }
        if (db._writing) {
            for (var i = 0; i < running.length; ++i) {
                var redo = idb.setWritesAside ? idb.setWritesAside(running[i]) : null;
                if (!redo) {
                    // Rows that cannot be read cannot be set aside: the done writers wait on.
                    asides.forEach(function (aside) { aside(); });
                    return;
                }
                asides.push(redo, generatorsAside(running[i]));
            }
        }
        var held = db._held;
        db._held = [];
        ++db._heldGroup;
        commitShared(db, held);
        if (db._writing) {
            db._writing = !!db._handle.db_begin();
            asides.forEach(function (aside) { aside(); });
        }
        endHeld(held);
    }
    // Puts a running writer's generators back to where it found them; the function returned
    // moves them on again.
    function generatorsAside(transaction) {
        var meta = transaction.db._meta.stores, now = {};
        Object.keys(transaction._generators || {}).forEach(function (name) {
            if (meta[name]) {
                now[name] = meta[name].next;
            }
        });
        restoreGenerators(transaction);
        return function () {
            Object.keys(now).forEach(function (name) {
                var store = meta[name];
                if (store && store.next !== now[name]) {
                    store.next = now[name];
                    transaction.db._writeMeta({ id: "store:" + name, store: name,
                                                autoIncrement: store.autoIncrement ? 1 : 0, next: store.next });
                }
            });
        };
    }

    function writesLost(transaction) {
        if (!transaction._aborted) {
            transaction._aborted = true;
            transaction.error = fail("The transaction's writes could not be kept.", "UnknownError");
        }
    }

    function end(transaction) {
        transaction._ended = true;
        transaction._finished = true;
        if (live.indexOf(transaction) >= 0) {
            live.splice(live.indexOf(transaction), 1);
        }
        var how = transaction._aborted ? "abort" : "complete";
        fire(transaction, how);
        outside.then(function () {
            startReady();
            releaseIfIdle(transaction.db);
            var waiting = transaction._whenDone;
            transaction._whenDone = [];
            waiting.forEach(function (callback) { callback(how); });
        });
    }

    function abortTransaction(transaction, error) {
        transaction._finished = true;
        transaction._aborted = true;
        transaction.error = transaction.error || error;
        var queued = transaction._queue;
        transaction._queue = [];
        queued.forEach(function (item) { later(item.cancel); });
        settleLater(transaction);
    }

    // Requests reach the store in the order they were made. One the store cannot do in a single
    // call (it reads rows, then changes them) holds back the requests after it until it is done.
    function enqueue(transaction, item) {
        transaction._queue.push(item);
        while (transaction._started && !transaction._blocked && transaction._queue.length) {
            var next = transaction._queue.shift();
            transaction._blocked = !!next.blocking;
            next.run();
        }
    }

    function release(transaction) {
        transaction._blocked = false;
        enqueue(transaction, { run: function () {} });
    }

    // A transaction's requests hear their answers in the order they were made, whichever way each
    // comes back: the store's results and the adapter's own timers (a cursor step served from rows
    // read before) reach script by different turns of the frame, so an answer that comes early
    // waits for those before it. The place is taken when the request is made; the function
    // returned delivers the answer in its turn.
    function answerInTurn(transaction) {
        var place = { deliver: null };
        transaction._answers.push(place);
        return function (deliver) {
            place.deliver = deliver;
            deliverAnswers(transaction);
        };
    }
    // Each answer's listeners, and the work after them (an abort a listener caused), come before
    // the next answer.
    function deliverAnswers(transaction) {
        var answers = transaction._answers;
        if (!answers.length || !answers[0].deliver) {
            return;
        }
        answers.shift().deliver();
        outside.then(function () { deliverAnswers(transaction); });
    }

    // The store's answers not yet come, in the order they were asked for (the store answers in
    // that order, but a cursor step may be served by a timer). In a browser a transaction's end
    // is one more round trip to the store, so the answers asked for before its last answer came
    // (another reader's, started beside it) reach script before its complete event does.
    var asked = [], askedCount = 0, waitingToEnd = [];
    function tracked(transaction, callbacks) {
        var token = { seq: ++askedCount, answered: false };
        asked.push(token);
        function came() {
            if (token.answered) {
                return;
            }
            token.answered = true;
            transaction._lastAsked = askedCount;
            while (asked.length && asked[0].answered) {
                asked.shift();
            }
            waitingToEnd = waitingToEnd.filter(function (waiting) {
                if (answersDueBefore(waiting)) {
                    return true;
                }
                settleLater(waiting);
                return false;
            });
        }
        return outside.entries({
            onSuccess: function (value) { came(); callbacks.onSuccess(value); },
            onError: function (value) { came(); callbacks.onError(value); }
        });
    }
    // Whether an answer asked for before the transaction's last one came is still to come.
    function answersDueBefore(transaction) {
        var mark = transaction._lastAsked;
        return mark !== undefined && asked.length > 0 && asked[0].seq <= mark;
    }

    // Starts one request of the transaction. `start` gets the native callback object; its result
    // goes through `deliver` (which may throw to fail the request) before the success event.
    function request(transaction, source, start, deliver, blocking) {
        if (transaction._finished) {
            throw fail("The transaction has finished.", "TransactionInactiveError");
        }
        var req = new IDBRequest(source, transaction);
        transaction._pending++;
        var inTurn = answerInTurn(transaction);
        var callbacks = {
            onSuccess: function (value) {
                inTurn(function () {
                    answer(req, function () { return deliver ? deliver(value, req) : value; }, blocking);
                });
            },
            onError: function () {
                inTurn(function () {
                    answer(req, function () { throw fail("The operation failed in the store.", "ConstraintError"); },
                           blocking);
                });
            }
        };
        enqueue(transaction, {
            run: function () { start(tracked(transaction, callbacks)); },
            cancel: function () { inTurn(function () { answer(req, null, false); }); },
            blocking: blocking
        });
        return req;
    }

    // A request's answer from the store (or its cancel): its event, then the rest.
    function answer(req, produce, blocking) {
        var transaction = req.transaction;
        transaction._pending--;
        var event = null, error = null, heard = null;
        if (transaction._aborted) {
            failRequest(req, fail("The transaction was aborted.", "AbortError"));
        } else {
            var result;
            try {
                result = produce();
            } catch (e) {
                error = e;
            }
            if (error) {
                event = failRequest(req, error);
            } else {
                heard = succeed(req, result);
            }
        }
        outside.then(function () {
            abortIfThrew(event || heard, transaction);
            if (event && !event.defaultPrevented && !transaction._aborted) {
                abortTransaction(transaction, error);
            }
            if (blocking) {
                release(transaction);
            }
            settleLater(transaction);
        });
    }

    // ---- databases ---------------------------------------------------------------------------

    function stringList(names) {
        var list = names.slice().sort();
        list.contains = function (name) { return list.indexOf(String(name)) >= 0; };
        list.item = function (index) { return index < list.length ? list[index] : null; };
        return list;
    }

    var IDBDatabase = subclass(EventTarget, function IDBDatabase(handle, name, version, meta) {
        this.name = name;
        this.version = version;
        this.onabort = null;
        this.onclose = null;
        this.onerror = null;
        this.onversionchange = null;
        this._handle = handle;
        this._meta = meta;
        this._closed = false;
        // Closed on the store's side too: after close(), once its transactions have ended.
        this._released = false;
        this._writers = 0;
        this._writing = false;
        // Writers that are done and wait for the commit of the connection's shared writes, and the
        // number of the wait, so that a bound set for one ends no later one.
        this._held = [];
        this._heldGroup = 0;
        this._upgrade = null;
    }, "IDBDatabase");

    Object.defineProperty(IDBDatabase.prototype, "objectStoreNames", {
        get: function () {
            var db = this;
            var list = stringList(Object.keys(this._meta.stores));
            list.contains = function (name) { return db._hasStore(String(name)); };
            return list;
        }
    });
    IDBDatabase.prototype._hasStore = function (name) {
        return name !== kMetaStore && (name in this._meta.stores || !!this._handle.trans_objectStore(name));
    };
    IDBDatabase.prototype._writeMeta = function (record) {
        this._handle.store_put(kMetaStore, undefined, "id", record);
    };
    IDBDatabase.prototype._requireUpgrade = function () {
        if (!this._upgrade || this._upgrade._finished) {
            throw fail("The database is not running a version change transaction.", "InvalidStateError");
        }
    };
    IDBDatabase.prototype.createObjectStore = function (name, options) {
        this._requireUpgrade();
        name = String(name);
        options = options || {};
        var keyPath = options.keyPath === undefined ? null : options.keyPath;
        checkKeyPath(keyPath, true);
        if (name === kMetaStore || this._hasStore(name)) {
            throw fail("An object store with the specified name already exists.", "ConstraintError");
        }
        var autoIncrement = !!options.autoIncrement;
        if (autoIncrement && (keyPath === "" || Array.isArray(keyPath))) {
            throw fail("An auto-increment store cannot have an empty or a compound key path.", "InvalidAccessError");
        }
        if (keyPath !== null && typeof keyPath !== "string") {
            throw fail("Compound key paths are not supported.", "NotSupportedError");
        }
        this._handle.db_createObjectStore(name, { keyPath: keyPath === null ? kOutOfLineKey : keyPath });
        this._meta.stores[name] = { autoIncrement: autoIncrement, next: 1 };
        this._writeMeta({ id: "store:" + name, store: name, autoIncrement: autoIncrement ? 1 : 0, next: 1 });
        if (this._upgrade.objectStoreNames.indexOf(name) < 0) {
            this._upgrade.objectStoreNames.push(name);
        }
        return new idb.IDBObjectStore(this._upgrade, name);
    };
    IDBDatabase.prototype.deleteObjectStore = function (name) {
        this._requireUpgrade();
        name = String(name);
        if (!this._hasStore(name)) {
            throw fail("The specified object store was not found.", "NotFoundError");
        }
        var indexes = this._meta.indexes[name] || {};
        for (var index in indexes) {
            this._handle.store_delete(kMetaStore, undefined, "index:" + name + "/" + index);
        }
        this._handle.store_delete(kMetaStore, undefined, "store:" + name);
        delete this._meta.stores[name];
        delete this._meta.indexes[name];
        this._handle.db_deleteObjectStore(name);
    };
    IDBDatabase.prototype.transaction = function (names, mode) {
        if (this._closed) {
            throw fail("The database connection is closing.", "InvalidStateError");
        }
        if (this._upgrade && !this._upgrade._finished) {
            throw fail("A version change transaction is running.", "InvalidStateError");
        }
        names = (typeof names === "string" ? [names] : Array.prototype.slice.call(names || [])).map(String);
        if (names.length === 0) {
            throw fail("The storeNames parameter was empty.", "InvalidAccessError");
        }
        for (var i = 0; i < names.length; ++i) {
            if (!this._hasStore(names[i])) {
                throw fail("One of the specified object stores was not found.", "NotFoundError");
            }
        }
        mode = mode === undefined ? "readonly" : String(mode);
        if (mode !== "readonly" && mode !== "readwrite") {
            throw new TypeError("The transaction mode must be 'readonly' or 'readwrite'.");
        }
        return new IDBTransaction(this, names, mode);
    };
    IDBDatabase.prototype.close = function () {
        this._closed = true;
        releaseIfIdle(this);
    };
    function releaseIfIdle(db) {
        var busy = live.some(function (transaction) { return transaction.db === db; }) ||
            (db._upgrade && !db._upgrade._ended);
        if (db._closed && !db._released && !busy) {
            db._released = true;
            db._handle.db_close();
            connectionClosed(db);
        }
    }

    // The adapter's records of a database, read before its open request succeeds.
    function readMeta(handle, done) {
        var meta = { version: 0, stores: {}, indexes: {} };
        handle.store_openCursor(kMetaStore, outside.entries({
            onSuccess: function (text) {
                var rows = [];
                try {
                    rows = JSON.parse(text);
                } catch (e) {
                    rows = [];
                }
                rows.forEach(function (row) {
                    if (row.id === "version") {
                        meta.version = Number(row.value) || 0;
                    } else if (typeof row.store === "string" && typeof row.index === "string") {
                        (meta.indexes[row.store] = meta.indexes[row.store] || {})[row.index] = {
                            keyPath: row.keyPath, unique: row.unique === 1, multiEntry: row.multiEntry === 1
                        };
                    } else if (typeof row.store === "string") {
                        meta.stores[row.store] = {
                            autoIncrement: row.autoIncrement === 1, next: Number(row.next) || 1
                        };
                    }
                });
                done(meta);
            },
            onError: function () { done(meta); }
        }));
    }

    // ---- the factory -------------------------------------------------------------------------

    var openDatabases = [];
    // Version changes waiting for other connections to the database to close: {connections, run}.
    var waitingChanges = [];
    function connectionClosed(db) {
        openDatabases = openDatabases.filter(function (open) { return open !== db; });
        var ready = waitingChanges.filter(function (wait) {
            return wait.connections.every(function (connection) { return connection._released; });
        });
        waitingChanges = waitingChanges.filter(function (wait) { return ready.indexOf(wait) < 0; });
        ready.forEach(function (wait) { later(wait.run); });
    }
    // A version change (an upgrade to `version`, or a deletion when `version` is null) first tells
    // the other open connections (versionchange); any left open after their listeners ran block it
    // (blocked, on the request) until they close. So do connections closed already that still end
    // their transactions (they hear nothing): a browser counts them as open when it takes up the
    // request, even when they are done by the time its blocked event comes.
    function afterOthersClose(name, version, req, run) {
        var others = version === undefined ? [] : openDatabases.filter(function (db) {
            return db.name === name && !db._released && (version === null || db.version < version);
        });
        if (!others.length) {
            run();
            return;
        }
        var closing = others.filter(function (db) { return db._closed; });
        later(function () {
            others.forEach(function (db) {
                if (!db._closed) {
                    fire(db, "versionchange", { oldVersion: db.version, newVersion: version });
                }
            });
            outside.then(function () {
                var open = others.filter(function (db) { return !db._released; });
                var blocking = open.length ? open : closing;
                if (blocking.length) {
                    fire(req, "blocked", { oldVersion: blocking[0].version, newVersion: version });
                }
                if (open.length) {
                    waitingChanges.push({ connections: open, run: run });
                } else {
                    outside.then(run);
                }
            });
        });
    }

    // The open and delete requests of a database name take their turns in the order they were
    // made, as in a browser: an open made after a deletion waits for it, and a deletion made after
    // an open sees the connection it made. `work` gets the function that ends its turn.
    var turns = new Map();
    function inTurn(name, work) {
        var queue = turns.get(name);
        if (!queue) {
            turns.set(name, queue = []);
        }
        queue.push(work);
        if (queue.length === 1) {
            takeTurn(name, queue);
        }
    }
    function takeTurn(name, queue) {
        var ended = false;
        queue[0](function () {
            if (ended) {
                return;
            }
            ended = true;
            // The next request sees what the listeners of this one did.
            outside.then(function () {
                queue.shift();
                if (queue.length) {
                    takeTurn(name, queue);
                } else {
                    turns.delete(name);
                }
            });
        });
    }

    function IDBFactory() {
        throw new TypeError("Illegal constructor");
    }
    IDBFactory.prototype.open = function (name, version) {
        if (arguments.length < 1) {
            throw new TypeError("Failed to execute 'open' on 'IDBFactory': 1 argument required, but only 0 present.");
        }
        name = String(name);
        if (version !== undefined) {
            version = Number(version);
            if (!(version >= 1) || version !== Math.floor(version) || version > 2147483647) {
                throw new TypeError("The version provided must be a positive integer.");
            }
        }
        var req = new IDBOpenDBRequest();
        inTurn(name, function (turnEnded) {
            var upgraded = false;
            afterOthersClose(name, version, req, function () {
                store.open(name, version === undefined ? 1 : version, outside.entries({
                    onUpgradeNeeded: function () { upgraded = true; },
                    onSuccess: function (handle) {
                        readMeta(handle, function (meta) {
                            opened(req, handle, name, version, meta, upgraded);
                            if (!req.transaction) {
                                turnEnded();
                            } else {
                                req.transaction._whenDone.push(turnEnded);
                            }
                        });
                    },
                    onError: function () {
                        failRequest(req, fail("The database could not be opened.", "UnknownError"));
                        turnEnded();
                    }
                }));
            });
        });
        return req;
    };

    function opened(req, handle, name, version, meta, upgraded) {
        var oldVersion = meta.version;
        if (!upgraded && version !== undefined && version < oldVersion) {
            handle.db_close();
            failRequest(req, fail("The requested version (" + version + ") is less than the existing version (" +
                                  oldVersion + ").", "VersionError"));
            return;
        }
        var newVersion = version === undefined ? Math.max(oldVersion, 1) : version;
        var db = new IDBDatabase(handle, name, upgraded ? newVersion : Math.max(oldVersion, newVersion), meta);
        openDatabases.push(db);
        if (!upgraded) {
            succeed(req, db);
            return;
        }
        // What an aborted upgrade puts back: the store's side rolls back its own transaction.
        var before = JSON.stringify(meta);
        handle.db_createObjectStore(kMetaStore, { keyPath: "id" });
        db._writeMeta({ id: "version", value: newVersion });
        meta.version = newVersion;
        var upgrade = new IDBTransaction(db, Object.keys(meta.stores), "versionchange");
        upgrade._rollBackUpgrade = function () {
            db._meta = JSON.parse(before);
            db.version = oldVersion;
            upgrade.objectStoreNames = stringList(Object.keys(db._meta.stores));
        };
        db._upgrade = upgrade;
        req.readyState = "done";
        req.result = db;
        req.transaction = upgrade;
        upgrade._whenDone.push(function (how) {
            req.transaction = null;
            db._upgrade = null;
            if (how === "abort") {
                db.close();
                req.result = undefined;
                failRequest(req, fail("The version change transaction was aborted.", "AbortError"));
            } else {
                succeed(req, db);
            }
        });
        var upgradeEvent = fire(req, "upgradeneeded", { oldVersion: oldVersion, newVersion: newVersion });
        outside.then(function () { abortIfThrew(upgradeEvent, upgrade); });
    }

    // The version a database has in its file; 0 when there is none.
    function storedVersion(name, then) {
        store.open(name, 0, outside.entries({
            onSuccess: function (handle) {
                readMeta(handle, function (meta) {
                    handle.db_close();
                    then(meta.version);
                });
            },
            onError: function () { then(0); }
        }));
    }
    IDBFactory.prototype.deleteDatabase = function (name) {
        if (arguments.length < 1) {
            throw new TypeError("Failed to execute 'deleteDatabase' on 'IDBFactory': 1 argument required, but only 0 present.");
        }
        name = String(name);
        var req = new IDBOpenDBRequest();
        inTurn(name, function (turnEnded) {
            afterOthersClose(name, null, req, function () {
                storedVersion(name, function (oldVersion) {
                    store.deleteDatabase(name);
                    req.readyState = "done";
                    req.result = undefined;
                    fire(req, "success", { oldVersion: oldVersion, newVersion: null });
                    turnEnded();
                });
            });
        });
        return req;
    };
    IDBFactory.prototype.cmp = function (a, b) {
        return compareKeys(checkKey(a), checkKey(b));
    };
    // Every database kept on disk, also those of earlier runs and those closed since: the version of
    // an open connection, else the one in the file. A file left by an upgrade that never completed
    // holds version 0 and is no database.
    IDBFactory.prototype.databases = function () {
        var names = store.databaseNames ? JSON.parse(store.databaseNames()) : [];
        return new Promise(function (resolve) {
            var found = [], left = names.length;
            function listed(name, version) {
                if (version > 0) {
                    found.push({ name: name, version: version });
                }
                if (--left === 0) {
                    found.sort(function (a, b) { return a.name < b.name ? -1 : a.name > b.name ? 1 : 0; });
                    resolve(found);
                }
            }
            if (!left) {
                resolve(found);
            }
            names.forEach(function (name) {
                var open = openDatabases.filter(function (db) { return db.name === name && !db._closed; });
                if (open.length) {
                    listed(name, open[open.length - 1].version);
                } else {
                    storedVersion(name, function (version) { listed(name, version); });
                }
            });
        });
    };

    // Shared with the object-store part.
    var idb = adapter.idb = {
        kMetaStore: kMetaStore,
        kOutOfLineKey: kOutOfLineKey,
        kOutOfLineValue: kOutOfLineValue,
        fail: fail,
        fire: fire,
        subclass: subclass,
        encodeValue: encodeValue,
        decodeValue: decodeValue,
        isValidKey: isValidKey,
        checkKey: checkKey,
        keyOf: keyOf,
        checkKeyPath: checkKeyPath,
        compareKeys: compareKeys,
        valueAtPath: valueAtPath,
        keyTest: keyTest,
        request: request,
        answerInTurn: answerInTurn,
        enqueue: enqueue,
        tracked: tracked,
        succeed: succeed,
        abortIfThrew: abortIfThrew,
        failRequest: failRequest,
        settleLater: settleLater,
        IDBRequest: IDBRequest,
        IDBKeyRange: IDBKeyRange
    };

    var indexedDB = Object.create(IDBFactory.prototype);
    var names = {
        indexedDB: indexedDB,
        IDBFactory: IDBFactory,
        IDBDatabase: IDBDatabase,
        IDBTransaction: IDBTransaction,
        IDBRequest: IDBRequest,
        IDBOpenDBRequest: IDBOpenDBRequest,
        IDBKeyRange: IDBKeyRange,
        IDBVersionChangeEvent: IDBVersionChangeEvent
    };
    Object.keys(names).forEach(function (name) {
        Object.defineProperty(global, name, { value: names[name], writable: true, configurable: true });
    });
})(typeof tavix_native === "object" ? tavix_native : null);
