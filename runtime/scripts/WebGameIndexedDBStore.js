// The web-game adapter's object stores, indexes and cursors over the runtime's store functions.
// A record is one row: an in-line store keeps the value's members (each encoded, see
// WebGameIndexedDB.js) and, for every dotted key path of the store or its indexes, a member named
// after the path holding the key found there; an out-of-line store keeps the key and the encoded
// value. Queries the store cannot answer by key alone (ranges, indexes, cursors) read the rows and
// select and order them here, in the browser's key order.
(function (native) {
    "use strict";

    var adapter = native && native._adapter;
    var idb = adapter && adapter.idb;
    if (!idb) {
        return;
    }
    var global = native.global || Function("return this")();
    var setTimeout = adapter.base.setTimeout;
    var fail = idb.fail, encodeValue = idb.encodeValue, decodeValue = idb.decodeValue;
    var checkKey = idb.checkKey, isValidKey = idb.isValidKey, compareKeys = idb.compareKeys;
    var valueAtPath = idb.valueAtPath, keyTest = idb.keyTest, request = idb.request;
    var kMemberOrder = "__tavix_order";

    function storeHandle(store) {
        return store.transaction.db._handle;
    }

    function indexesOf(store) {
        return store.transaction.db._meta.indexes[store.name] || {};
    }

    // The key paths whose keys a record carries besides its members: the store's own when dotted,
    // and every index's.
    function extraPaths(store) {
        var paths = [];
        if (store.keyPath !== null && store.keyPath.indexOf(".") >= 0) {
            paths.push(store.keyPath);
        }
        var indexes = indexesOf(store);
        for (var name in indexes) {
            paths.push(indexes[name].keyPath);
        }
        return paths;
    }

    function keyColumn(store) {
        return store.keyPath === null ? idb.kOutOfLineKey : store.keyPath;
    }

    // Every write counts, so open cursors know to read the rows again.
    function requireWrite(store) {
        if (store.transaction.mode === "readonly") {
            throw fail("The transaction is read-only.", "ReadOnlyError");
        }
        store.transaction._writes++;
    }

    // ---- undoing an aborted transaction's writes ----------------------------------------------

    // Before a write changes rows, they are read as they are; an aborted transaction puts them
    // back, last write first. A version change needs none: the store takes it back whole.
    function remember(store, entry, text) {
        var transaction = store.transaction;
        if (transaction.mode === "versionchange") {
            return;
        }
        entry.handle = storeHandle(store);
        entry.store = store.name;
        entry.column = keyColumn(store);
        entry.text = text;
        (transaction._undo = transaction._undo || []).push(entry);
    }
    function rememberRow(store, key) {
        var encoded = encodeValue(key);
        remember(store, { key: encoded }, storeHandle(store).store_rowNow(store.name, keyColumn(store), encoded));
    }
    function rememberAllRows(store) {
        remember(store, { all: true }, storeHandle(store).store_rowsNow(store.name));
    }
    // Rows as they were read: every row of the store for an entry of all rows (the store cleared
    // first), else the entry's one row, or none.
    function putRows(entry, text) {
        var rows = text ? [].concat(JSON.parse(text)) : [];
        if (entry.all) {
            entry.handle.store_clear(entry.store, undefined);
        } else if (!rows.length) {
            entry.handle.store_delete(entry.store, undefined, entry.key);
        }
        rows.forEach(function (row) { entry.handle.store_put(entry.store, undefined, entry.column, row); });
    }
    // Takes a running transaction's writes out for a while: the rows they touched are read as they
    // are now, the rows from before put back (last write first). The function returned writes the
    // rows read again; null (and nothing changed) when they cannot be read.
    idb.setWritesAside = function (transaction) {
        var log = (transaction._undo || []).slice(), now = [];
        for (var i = 0; i < log.length; ++i) {
            var entry = log[i];
            var text = entry.all ? entry.handle.store_rowsNow(entry.store) :
                entry.handle.store_rowNow(entry.store, entry.column, entry.key);
            if (typeof text !== "string") {
                return null;
            }
            now.push(text);
        }
        log.slice().reverse().forEach(function (entry) { putRows(entry, entry.text); });
        return function () {
            log.forEach(function (entry, i) { putRows(entry, now[i]); });
        };
    };
    idb.undoWrites = function (transaction) {
        var log = transaction._undo || [];
        transaction._undo = [];
        log.reverse().forEach(function (entry) {
            var rows = entry.text ? [].concat(JSON.parse(entry.text)) : [];
            if (!entry.all && !rows.length) {
                entry.handle.store_delete(entry.store, undefined, entry.key);
            }
            rows.forEach(function (row) { entry.handle.store_put(entry.store, undefined, entry.column, row); });
        });
    };

    // The key a write stores under: the given one, or in an auto-increment store without one, the
    // generator's next.
    function keyFor(store, explicit) {
        var meta = store.transaction.db._meta.stores[store.name];
        return explicit === undefined && meta && meta.autoIncrement ? meta.next : explicit;
    }
    // Once a write is taken, a number at or above the generator's next (generated or given) moves
    // it past, as in a browser; a write refused before then moves nothing.
    function advanceGenerator(store, key) {
        var db = store.transaction.db, meta = db._meta.stores[store.name];
        if (meta && meta.autoIncrement && typeof key === "number" && key >= meta.next) {
            meta.next = Math.floor(key) + 1;
            db._writeMeta({ id: "store:" + store.name, store: store.name, autoIncrement: 1, next: meta.next });
        }
    }

    // A generated key goes into the stored value at a dotted key path: the objects along the path
    // are copied (the game's own value stays as it was) and the missing ones made.
    function withKeyAt(value, parts, key) {
        var copy = Object.assign({}, value), at = copy;
        for (var i = 0; i < parts.length - 1; ++i) {
            var next = at[parts[i]];
            if (next !== undefined && (next === null || typeof next !== "object" || Array.isArray(next))) {
                throw fail("A generated key could not be inserted into the value.", "DataError");
            }
            at = at[parts[i]] = Object.assign({}, next);
        }
        at[parts[parts.length - 1]] = key;
        return copy;
    }

    // The row of a write, made when it is asked for: a key the generator gives is the one it would
    // give now, and the write takes the generator's next when it runs (see generatedAt).
    function recordOf(store, value, key) {
        var record = {}, given = key;
        if (store.keyPath === null) {
            key = checkKey(keyFor(store, key));
            record[idb.kOutOfLineKey] = encodeValue(key);
            var encoded = encodeValue(value);
            if (encoded !== undefined) {
                record[idb.kOutOfLineValue] = encoded;
            }
        } else {
            if (key !== undefined) {
                throw fail("The object store uses in-line keys and the key parameter was provided.", "DataError");
            }
            if (value === null || typeof value !== "object" || Array.isArray(value)) {
                throw fail("Evaluating the object store's key path did not yield a value.", "DataError");
            }
            var found = valueAtPath(value, store.keyPath);
            given = found;
            key = checkKey(keyFor(store, found));
            if (found === undefined && store.keyPath.indexOf(".") >= 0) {
                value = withKeyAt(value, store.keyPath.split("."), key);
            }
            var order = [];
            Object.keys(value).forEach(function (name) {
                var member = encodeValue(value[name]);
                if (member !== undefined) {
                    record[name] = member;
                    order.push(name);
                }
            });
            if (order.indexOf(store.keyPath) < 0 && store.keyPath.indexOf(".") < 0) {
                order.push(store.keyPath);
            }
            record[store.keyPath] = encodeValue(key);
            // Columns come in the order the store first saw them; the value keeps its own.
            record[kMemberOrder] = encodeValue(order);
        }
        extraPaths(store).forEach(function (path) {
            var found = valueAtPath(value, path);
            if (path.indexOf(".") >= 0 && isValidKey(found)) {
                record[path] = encodeValue(idb.keyOf(found));
            }
        });
        return { record: record, key: key, value: value, generated: given === undefined && key !== undefined };
    }

    // A generated key is the generator's next when the write runs: writers of a store run one after
    // another, and an aborted one gives its keys back.
    function generatedAt(store, made) {
        var key = keyFor(store, undefined);
        if (key === made.key) {
            return;
        }
        made.key = key;
        if (store.keyPath === null) {
            made.record[idb.kOutOfLineKey] = encodeValue(key);
            return;
        }
        made.record[store.keyPath] = encodeValue(key);
        var parts = store.keyPath.split(".");
        if (parts.length > 1) {
            // The objects along the path are the write's own copies (withKeyAt).
            var at = made.value;
            for (var i = 0; i < parts.length - 1; ++i) {
                at = at[parts[i]];
            }
            at[parts[parts.length - 1]] = key;
            made.record[parts[0]] = encodeValue(made.value[parts[0]]);
        }
    }

    // One row as {key, value}; the members that only carry a dotted path's key are left out.
    function entryOf(store, row) {
        if (store.keyPath === null) {
            var stored = idb.kOutOfLineValue in row ? decodeValue(row[idb.kOutOfLineValue]) : undefined;
            return { key: decodeValue(row[idb.kOutOfLineKey]), value: stored };
        }
        var carried = extraPaths(store).filter(function (path) { return path.indexOf(".") >= 0; });
        var order = kMemberOrder in row ? decodeValue(row[kMemberOrder]) : [];
        var names = order.concat(Object.keys(row).filter(function (name) { return order.indexOf(name) < 0; }));
        var value = {};
        names.forEach(function (name) {
            if (name in row && name !== kMemberOrder && carried.indexOf(name) < 0) {
                value[name] = decodeValue(row[name]);
            }
        });
        return { key: decodeValue(row[store.keyPath]), value: value };
    }

    // The store's rows as cursor entries ({key, primaryKey, value}) in the direction's order;
    // `indexPath` keys them by an index: its key path, or {path, multiEntry: true} for an index
    // that keys a row by each distinct member of the array found there.
    function entriesOf(store, text, query, direction, indexPath) {
        var rows = JSON.parse(text), test = keyTest(query), entries = [];
        rows.forEach(function (row) {
            var entry = entryOf(store, row);
            var keys = [entry.key];
            if (indexPath !== undefined) {
                var found = valueAtPath(entry.value, typeof indexPath === "string" ? indexPath : indexPath.path);
                keys = [found];
                if (typeof indexPath !== "string" && Array.isArray(found)) {
                    var own = found.map(idb.keyOf).filter(function (key) { return key !== null; }).sort(compareKeys);
                    keys = own.filter(function (key, i) { return i === 0 || compareKeys(own[i - 1], key) !== 0; });
                }
            }
            keys.forEach(function (found) {
                var key = idb.keyOf(found);
                if (key !== null && test(key)) {
                    entries.push({ key: key, primaryKey: entry.key, value: entry.value });
                }
            });
        });
        entries.sort(function (a, b) { return compareKeys(a.key, b.key) || compareKeys(a.primaryKey, b.primaryKey); });
        if (direction === "nextunique" || direction === "prevunique") {
            entries = entries.filter(function (entry, i) { return i === 0 || compareKeys(entries[i - 1].key, entry.key) !== 0; });
        }
        if (direction === "prev" || direction === "prevunique") {
            entries.reverse();
        }
        return entries;
    }

    function checkDirection(direction) {
        direction = direction === undefined ? "next" : String(direction);
        if (["next", "nextunique", "prev", "prevunique"].indexOf(direction) < 0) {
            throw new TypeError("The direction is not a valid cursor direction.");
        }
        return direction;
    }

    // A request answered from every row: `pick` turns the entries into the result.
    // `blocking`: the result changes the rows, so later requests wait for it.
    function readRows(source, store, query, direction, indexPath, pick, blocking) {
        if (query !== undefined && query !== null && !(query instanceof idb.IDBKeyRange)) {
            checkKey(query);
        }
        return request(store.transaction, source, function (callback) {
            storeHandle(store).store_openCursor(store.name, callback);
        }, function (text, req) {
            return pick(entriesOf(store, text, query, direction, indexPath), req);
        }, blocking);
    }

    function limited(entries, count) {
        count = count === undefined ? 0 : Number(count) >>> 0;
        return count > 0 ? entries.slice(0, count) : entries;
    }

    // ---- cursors -----------------------------------------------------------------------------

    var IDBCursor = idb.subclass(Object, function IDBCursor(req, source, store, reading, entries) {
        this.request = req;
        this.source = source;
        this.direction = reading.direction;
        this._store = store;
        this._reading = reading;
        this._entries = entries;
        this._writes = reading.writes;
        this._current = null;
        this._waiting = false;
    }, "IDBCursor");
    var IDBCursorWithValue = idb.subclass(IDBCursor, function IDBCursorWithValue() {
        IDBCursor.apply(this, arguments);
    }, "IDBCursorWithValue");

    // Whether `entry` comes after the cursor's current one in its direction (a unique direction
    // skips the rest of the current key).
    function comesAfter(cursor, entry) {
        var current = cursor._current;
        if (!current) {
            return true;
        }
        var order = compareKeys(entry.key, current.key);
        if (order === 0 && cursor.direction.indexOf("unique") < 0) {
            order = compareKeys(entry.primaryKey, current.primaryKey);
        }
        return cursor.direction.indexOf("next") === 0 ? order > 0 : order < 0;
    }

    // Moves to the `count`-th entry after the current one that `accept` takes; the cursor, or
    // null past the end.
    function moveCursor(cursor, accept, count) {
        var entries = cursor._entries;
        for (var p = 0; p < entries.length; ++p) {
            if (comesAfter(cursor, entries[p]) && accept(entries[p]) && --count === 0) {
                cursor._current = entries[p];
                cursor.key = entries[p].key;
                cursor.primaryKey = entries[p].primaryKey;
                if (cursor instanceof IDBCursorWithValue) {
                    cursor.value = entries[p].value;
                }
                return cursor;
            }
        }
        cursor._entries = [];
        return null;
    }

    // The next step comes as the cursor's request's success, after the requests made before it.
    // The rows read when the cursor opened serve while the transaction has written nothing since;
    // after a write they are read again, so the cursor sees what was added or removed.
    function step(cursor, accept, count) {
        var store = cursor._store, transaction = store.transaction;
        if (transaction._finished) {
            throw fail("The transaction has finished.", "TransactionInactiveError");
        }
        if (cursor._waiting || !cursor._current) {
            throw fail("The cursor is being iterated or has iterated past its end.", "InvalidStateError");
        }
        cursor._waiting = true;
        transaction._pending++;
        var inTurn = idb.answerInTurn(transaction);
        function move() {
            transaction._pending--;
            cursor._waiting = false;
            if (transaction._aborted) {
                idb.failRequest(cursor.request, fail("The transaction was aborted.", "AbortError"));
            } else {
                var heard = idb.succeed(cursor.request, moveCursor(cursor, accept, count));
                native._outside.then(function () { idb.abortIfThrew(heard, transaction); });
            }
            idb.settleLater(transaction);
        }
        if (cursor._writes === transaction._writes) {
            setTimeout(native._outside.entry(function () { inTurn(move); }), 0);
            return;
        }
        // The rows read for this step hold the writes made before it and none made after it (they
        // wait behind it): a later step reads again for those.
        var reading = cursor._reading, writes = transaction._writes;
        idb.enqueue(transaction, {
            run: function () {
                storeHandle(store).store_openCursor(store.name, idb.tracked(transaction, {
                    onSuccess: function (text) {
                        inTurn(function () {
                            cursor._entries = entriesOf(store, text, reading.query, reading.direction,
                                                        reading.indexPath);
                            cursor._writes = writes;
                            move();
                        });
                    },
                    onError: function () {
                        inTurn(function () {
                            cursor._entries = [];
                            move();
                        });
                    }
                }));
            },
            cancel: function () { inTurn(move); }
        });
    }

    IDBCursor.prototype.continue = function (key) {
        var forward = this.direction.indexOf("next") === 0;
        if (key !== undefined) {
            checkKey(key);
            // The key must lie ahead of the cursor in its direction.
            var order = compareKeys(key, this.key);
            if (this._current && (forward ? order <= 0 : order >= 0)) {
                throw fail("The parameter is less than or equal to this cursor's position.", "DataError");
            }
        }
        step(this, function (entry) {
            return key === undefined || (forward ? compareKeys(entry.key, key) >= 0 : compareKeys(entry.key, key) <= 0);
        }, 1);
    };
    IDBCursor.prototype.advance = function (count) {
        count = Number(count);
        if (!(count >= 1)) {
            throw new TypeError("The count must be at least 1.");
        }
        step(this, function () { return true; }, Math.floor(count));
    };
    IDBCursor.prototype.update = function (value) {
        requireWrite(this._store);
        return this._store.keyPath === null ? this._store.put(value, this.primaryKey) : this._store.put(value);
    };
    IDBCursor.prototype.delete = function () {
        requireWrite(this._store);
        return this._store.delete(this.primaryKey);
    };

    function openCursor(source, store, query, direction, indexPath, withValue) {
        // The rows are read now, so they are as fresh as the transaction's writes so far.
        var reading = { query: query, direction: checkDirection(direction), indexPath: indexPath,
                        writes: store.transaction._writes };
        return readRows(source, store, query, reading.direction, indexPath, function (entries, req) {
            var Cursor = withValue ? IDBCursorWithValue : IDBCursor;
            return moveCursor(new Cursor(req, source, store, reading, entries), function () { return true; }, 1);
        });
    }

    // ---- object stores -----------------------------------------------------------------------

    var IDBObjectStore = idb.subclass(Object, function IDBObjectStore(transaction, name) {
        var db = transaction.db;
        var column = db._handle.store_getKeyPath(name);
        this.name = name;
        this.transaction = transaction;
        this.keyPath = column === idb.kOutOfLineKey ? null : column;
        this.autoIncrement = !!(db._meta.stores[name] && db._meta.stores[name].autoIncrement);
    }, "IDBObjectStore");

    Object.defineProperty(IDBObjectStore.prototype, "indexNames", {
        get: function () {
            var names = Object.keys(indexesOf(this)).sort();
            names.contains = function (name) { return names.indexOf(String(name)) >= 0; };
            names.item = function (i) { return i < names.length ? names[i] : null; };
            return names;
        }
    });

    function write(store, method, value, key) {
        requireWrite(store);
        var made = recordOf(store, value, key);
        return request(store.transaction, store, function (callback) {
            var handle = storeHandle(store);
            if (made.generated) {
                generatedAt(store, made);
            }
            advanceGenerator(store, made.key);
            rememberRow(store, made.key);
            if (method === "add") {
                handle.store_add(store.name, callback, made.record);
            } else {
                handle.store_put(store.name, callback, keyColumn(store), made.record);
            }
        }, function () { return made.key; });
    }

    IDBObjectStore.prototype.add = function (value, key) { return write(this, "add", value, key); };
    IDBObjectStore.prototype.put = function (value, key) { return write(this, "put", value, key); };

    IDBObjectStore.prototype.get = function (query) {
        var store = this;
        if (query instanceof idb.IDBKeyRange) {
            return readRows(this, this, query, "next", undefined, function (entries) {
                return entries.length ? entries[0].value : undefined;
            });
        }
        var key = checkKey(query);
        return request(this.transaction, this, function (callback) {
            storeHandle(store).store_get(store.name, callback, keyColumn(store), encodeValue(key));
        }, function (text) {
            return text ? entryOf(store, JSON.parse(text)).value : undefined;
        });
    };
    IDBObjectStore.prototype.getKey = function (query) {
        return readRows(this, this, query, "next", undefined, function (entries) {
            return entries.length ? entries[0].key : undefined;
        });
    };
    IDBObjectStore.prototype.getAll = function (query, count) {
        return readRows(this, this, query, "next", undefined, function (entries) {
            return limited(entries, count).map(function (entry) { return entry.value; });
        });
    };
    IDBObjectStore.prototype.getAllKeys = function (query, count) {
        return readRows(this, this, query, "next", undefined, function (entries) {
            return limited(entries, count).map(function (entry) { return entry.key; });
        });
    };
    IDBObjectStore.prototype.count = function (query) {
        var store = this;
        if (query === undefined || query === null) {
            return request(this.transaction, this, function (callback) {
                storeHandle(store).store_count(store.name, callback);
            });
        }
        return readRows(this, this, query, "next", undefined, function (entries) { return entries.length; });
    };
    IDBObjectStore.prototype.delete = function (query) {
        requireWrite(this);
        var store = this;
        if (query instanceof idb.IDBKeyRange) {
            return readRows(this, this, query, "next", undefined, function (entries) {
                entries.forEach(function (entry) {
                    rememberRow(store, entry.key);
                    storeHandle(store).store_delete(store.name, undefined, encodeValue(entry.key));
                });
                return undefined;
            }, true);
        }
        var key = checkKey(query);
        return request(this.transaction, this, function (callback) {
            rememberRow(store, key);
            storeHandle(store).store_delete(store.name, callback, encodeValue(key));
        }, function () { return undefined; });
    };
    IDBObjectStore.prototype.clear = function () {
        requireWrite(this);
        var store = this;
        return request(this.transaction, this, function (callback) {
            rememberAllRows(store);
            storeHandle(store).store_clear(store.name, callback);
        }, function () { return undefined; });
    };
    IDBObjectStore.prototype.openCursor = function (query, direction) {
        return openCursor(this, this, query, direction, undefined, true);
    };
    IDBObjectStore.prototype.openKeyCursor = function (query, direction) {
        return openCursor(this, this, query, direction, undefined, false);
    };

    IDBObjectStore.prototype.createIndex = function (name, keyPath, options) {
        var db = this.transaction.db;
        db._requireUpgrade();
        name = String(name);
        idb.checkKeyPath(keyPath, false);
        if (name in indexesOf(this)) {
            throw fail("An index with the specified name already exists.", "ConstraintError");
        }
        if (options && options.multiEntry && Array.isArray(keyPath)) {
            throw fail("The keyPath argument was an array and the multiEntry option is true.", "InvalidAccessError");
        }
        if (typeof keyPath !== "string") {
            throw fail("Compound key paths are not supported.", "NotSupportedError");
        }
        var unique = !!(options && options.unique), multiEntry = !!(options && options.multiEntry);
        (db._meta.indexes[this.name] = db._meta.indexes[this.name] || {})[name] = { keyPath: keyPath, unique: unique,
                                                                                    multiEntry: multiEntry };
        db._writeMeta({ id: "index:" + this.name + "/" + name, store: this.name, index: name, keyPath: keyPath,
                        unique: unique ? 1 : 0, multiEntry: multiEntry ? 1 : 0 });
        db._handle.store_createIndex(this.name, this.name + "/" + name, keyPath, unique);
        return new IDBIndex(this, name);
    };
    IDBObjectStore.prototype.deleteIndex = function (name) {
        var db = this.transaction.db;
        db._requireUpgrade();
        name = String(name);
        if (!(name in indexesOf(this))) {
            throw fail("The specified index was not found.", "NotFoundError");
        }
        delete db._meta.indexes[this.name][name];
        db._handle.store_delete(idb.kMetaStore, undefined, "index:" + this.name + "/" + name);
        db._handle.store_deleteIndex(this.name, this.name + "/" + name);
    };
    IDBObjectStore.prototype.index = function (name) {
        name = String(name);
        if (!(name in indexesOf(this))) {
            throw fail("The specified index was not found.", "NotFoundError");
        }
        return new IDBIndex(this, name);
    };

    // ---- indexes -----------------------------------------------------------------------------

    var IDBIndex = idb.subclass(Object, function IDBIndex(store, name) {
        var definition = indexesOf(store)[name];
        this.objectStore = store;
        this.name = name;
        this.keyPath = definition.keyPath;
        this.unique = definition.unique;
        this.multiEntry = !!definition.multiEntry;
        this._path = this.multiEntry ? { path: definition.keyPath, multiEntry: true } : definition.keyPath;
    }, "IDBIndex");

    function indexRead(index, query, count, pick) {
        return readRows(index, index.objectStore, query, "next", index._path, function (entries) {
            return pick(limited(entries, count));
        });
    }

    IDBIndex.prototype.get = function (query) {
        return indexRead(this, checkQuery(query), 1, function (entries) {
            return entries.length ? entries[0].value : undefined;
        });
    };
    IDBIndex.prototype.getKey = function (query) {
        return indexRead(this, checkQuery(query), 1, function (entries) {
            return entries.length ? entries[0].primaryKey : undefined;
        });
    };
    IDBIndex.prototype.getAll = function (query, count) {
        return indexRead(this, query, count, function (entries) {
            return entries.map(function (entry) { return entry.value; });
        });
    };
    IDBIndex.prototype.getAllKeys = function (query, count) {
        return indexRead(this, query, count, function (entries) {
            return entries.map(function (entry) { return entry.primaryKey; });
        });
    };
    IDBIndex.prototype.count = function (query) {
        return indexRead(this, query, 0, function (entries) { return entries.length; });
    };
    IDBIndex.prototype.openCursor = function (query, direction) {
        return openCursor(this, this.objectStore, query, direction, this._path, true);
    };
    IDBIndex.prototype.openKeyCursor = function (query, direction) {
        return openCursor(this, this.objectStore, query, direction, this._path, false);
    };

    function checkQuery(query) {
        if (query === undefined || query === null) {
            throw fail("No key or key range specified.", "DataError");
        }
        return query;
    }

    idb.IDBObjectStore = IDBObjectStore;
    var names = {
        IDBObjectStore: IDBObjectStore,
        IDBIndex: IDBIndex,
        IDBCursor: IDBCursor,
        IDBCursorWithValue: IDBCursorWithValue
    };
    Object.keys(names).forEach(function (name) {
        Object.defineProperty(global, name, { value: names[name], writable: true, configurable: true });
    });
})(typeof tavix_native === "object" ? tavix_native : null);
