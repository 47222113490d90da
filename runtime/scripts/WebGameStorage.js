// The web-game adapter's localStorage and sessionStorage: the browser's Storage shape (getItem,
// setItem, removeItem, clear, key, length, and items as named properties) over the runtime's web
// storage.
(function (native) {
    "use strict";

    var adapter = native && native._adapter;
    if (!adapter || typeof native.localStorageGetItem !== "function") {
        return;
    }
    var global = native.global || Function("return this")();
    var DOMException = adapter.base.DOMException;

    // A key list is read again only after web storage changed (the runtime counts every change,
    // whichever script or adapter made it), so a loop over key(i) up to length reads it once.
    function keyCache(read) {
        var count = -1, keys = [];
        return function () {
            var now = native.webStorageChangeCount ? native.webStorageChangeCount() : -1;
            if (now < 0 || now !== count) {
                keys = read();
                count = now;
            }
            return keys;
        };
    }

    // The keys of a list the runtime gave: the JSON array itself, or its `member` when named.
    function listedKeys(text, member) {
        try {
            var parsed = text ? JSON.parse(text) : [];
            var keys = member ? parsed[member] : parsed;
            return Array.isArray(keys) ? keys : [];
        } catch (e) {
            return [];
        }
    }

    function localBackend() {
        return {
            get: function (key) { return native.localStorageGetItem(key); },
            set: function (key, value) {
                // The runtime refuses an item that would take the game past its storage quota.
                if (native.localStorageSetItem(key, value) === false) {
                    throw new DOMException("Failed to execute 'setItem' on 'Storage': Setting the value of '" + key +
                                           "' exceeded the quota.", "QuotaExceededError");
                }
            },
            remove: function (key) { native.localStorageRemoveItem(key); },
            clear: function () { native.localStorageClear(); },
            keys: keyCache(function () { return listedKeys(native.localStorageGetItemKeyList(), "keys"); })
        };
    }

    // The runtime keeps sessionStorage's keys in the order they were first set.
    function sessionBackend() {
        return {
            get: function (key) { return native.sessionStorageGetItem(key); },
            set: function (key, value) { native.sessionStorageSetItem(key, value); },
            remove: function (key) { native.sessionStorageRemoveItem(key); },
            clear: function () { native.sessionStorageClear(); },
            keys: keyCache(function () { return listedKeys(native.sessionStorageGetItemKeyList(), ""); })
        };
    }

    var backends = new WeakMap();

    function backendOf(storage) {
        var backend = backends.get(storage);
        if (!backend) {
            throw new TypeError("Illegal invocation");
        }
        return backend;
    }

    function Storage() {
        throw new TypeError("Illegal constructor");
    }
    Object.defineProperties(Storage.prototype, {
        length: {
            get: function () { return backendOf(this).keys().length; },
            configurable: true
        }
    });
    Storage.prototype.key = function (index) {
        var keys = backendOf(this).keys();
        index = Number(index) >>> 0;
        return index < keys.length ? keys[index] : null;
    };
    Storage.prototype.getItem = function (key) {
        if (arguments.length < 1) {
            throw new TypeError("Failed to execute 'getItem' on 'Storage': 1 argument required, but only 0 present.");
        }
        return backendOf(this).get(String(key));
    };
    Storage.prototype.setItem = function (key, value) {
        if (arguments.length < 2) {
            throw new TypeError("Failed to execute 'setItem' on 'Storage': 2 arguments required, but only " +
                                arguments.length + " present.");
        }
        backendOf(this).set(String(key), String(value));
    };
    Storage.prototype.removeItem = function (key) {
        if (arguments.length < 1) {
            throw new TypeError("Failed to execute 'removeItem' on 'Storage': 1 argument required, but only 0 present.");
        }
        backendOf(this).remove(String(key));
    };
    Storage.prototype.clear = function () {
        backendOf(this).clear();
    };
    Object.defineProperty(Storage.prototype, Symbol.toStringTag, { value: "Storage" });

    function isMember(name) {
        return typeof name === "symbol" || name in Storage.prototype;
    }

    // Items are also named properties (storage.best = 3, storage.best, delete storage.best,
    // Object.keys(storage)), as in a browser; the methods and symbols stay the prototype's.
    function makeStorage(backend) {
        var target = Object.create(Storage.prototype);
        backends.set(target, backend);
        if (typeof Proxy !== "function") {
            return target;
        }
        var proxy = new Proxy(target, {
            get: function (object, name) {
                if (isMember(name)) {
                    return Reflect.get(object, name, proxy);
                }
                var value = backend.get(name);
                return value === null ? undefined : value;
            },
            set: function (object, name, value) {
                if (isMember(name)) {
                    return Reflect.set(object, name, value, proxy);
                }
                backend.set(name, String(value));
                return true;
            },
            has: function (object, name) {
                return isMember(name) || backend.get(name) !== null;
            },
            deleteProperty: function (object, name) {
                if (!isMember(name)) {
                    backend.remove(name);
                }
                return true;
            },
            ownKeys: function () {
                return backend.keys();
            },
            getOwnPropertyDescriptor: function (object, name) {
                if (isMember(name)) {
                    return undefined;
                }
                var value = backend.get(name);
                return value === null ? undefined
                                      : { value: value, writable: true, enumerable: true, configurable: true };
            },
            defineProperty: function (object, name, descriptor) {
                if (isMember(name) || !("value" in descriptor)) {
                    throw new DOMException("Storage items are data properties", "TypeError");
                }
                backend.set(name, String(descriptor.value));
                return true;
            }
        });
        backends.set(proxy, backend);
        return proxy;
    }

    var localStorage = makeStorage(localBackend());
    var sessionStorage = makeStorage(sessionBackend());

    global.Storage = Storage;
    Object.defineProperty(global, "localStorage", {
        get: function () { return localStorage; },
        enumerable: true,
        configurable: true
    });
    Object.defineProperty(global, "sessionStorage", {
        get: function () { return sessionStorage; },
        enumerable: true,
        configurable: true
    });
})(typeof tavix_native === "object" ? tavix_native : null);
