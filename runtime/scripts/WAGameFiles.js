// The mini-game adapter's files and storage: the file-system manager and the download and upload
// functions over tavix_native.fs, and the key-value storage over the runtime's localStorage. They
// follow the mini-game convention: an options object with success, fail and complete callbacks,
// results carrying "errMsg" ("name:ok" or "name:fail " + reason), and a Sync twin that returns
// the result or throws an Error with that text.
(function (native) {
    "use strict";

    var fs = native && native.fs;
    var wa = native && native._wa;
    if (!wa || !fs || typeof fs.access !== "function") {
        return;
    }
    var WAGame = wa.WAGame;
    var callBack = wa.callBack, result = wa.success;

    // The adapter's text for each code the fs tasks report.
    var kErrors = [
        "ok",
        "fail no such file or directory ",
        "fail file not exist ",
        "fail not a directory ",
        "fail directory not empty ",
        "fail illegal operation on a directory ",
        "fail permission denied ",
        "fail file already exists ",
        "fail operation not permitted "
    ];

    function errorText(code) {
        return kErrors[code] || "fail " + code + " ";
    }

    // ---- byte encodings ----------------------------------------------------------------------

    function textEncoding(encoding) {
        return encoding === undefined || encoding === null ? null : String(encoding).toLowerCase();
    }

    function bytesToText(buffer, encoding) {
        var bytes = new Uint8Array(buffer), text = "";
        switch (encoding) {
            case "base64":
                for (var i = 0; i < bytes.length; ++i) {
                    text += String.fromCharCode(bytes[i]);
                }
                return native.btoa_atob(text, true);
            case "hex":
                for (var h = 0; h < bytes.length; ++h) {
                    text += (bytes[h] < 16 ? "0" : "") + bytes[h].toString(16);
                }
                return text;
            case "binary":
            case "latin1":
            case "ascii":
                for (var b = 0; b < bytes.length; ++b) {
                    text += String.fromCharCode(encoding === "ascii" ? bytes[b] & 0x7f : bytes[b]);
                }
                return text;
            default:
                return null;
        }
    }

    function textToBytes(text, encoding) {
        var source = text, bytes;
        switch (encoding) {
            case "base64":
                source = native.btoa_atob(text, false);
                break;
            case "hex":
                bytes = new Uint8Array(text.length >> 1);
                for (var h = 0; h < bytes.length; ++h) {
                    bytes[h] = parseInt(text.substr(h * 2, 2), 16) || 0;
                }
                return bytes;
            case "binary":
            case "latin1":
            case "ascii":
                break;
            default:
                return null;
        }
        bytes = new Uint8Array(source.length);
        for (var i = 0; i < source.length; ++i) {
            bytes[i] = source.charCodeAt(i) & 0xff;
        }
        return bytes;
    }

    function isUtf8(encoding) {
        return encoding === "utf8" || encoding === "utf-8";
    }

    // ---- the file-system manager -------------------------------------------------------------

    function Stats(record) {
        this.mode = record.mode;
        this.size = record.size;
        this.lastAccessedTime = record.lastAccessedTime;
        this.lastModifiedTime = record.lastModifiedTime;
    }
    // The type bits of the mode word.
    Stats.prototype.isDirectory = function () { return (this.mode & 0xF000) === 0x4000; };
    Stats.prototype.isFile = function () { return (this.mode & 0xF000) === 0x8000; };

    function statResult(text, isList) {
        var parsed = JSON.parse(text);
        if (!isList) {
            return new Stats(parsed);
        }
        var list = [];
        for (var i = 0; i + 1 < parsed.length; i += 2) {
            list.push({ path: parsed[i] === "/" ? "/" : "/" + parsed[i], stats: new Stats(parsed[i + 1]) });
        }
        return list;
    }

    // One manager function: `start` calls the native function with the callback object and the
    // async flag; `success` turns the native success arguments into the result's fields. The sync
    // twin runs the same call at once and returns the fields (or the whole result).
    function operation(name, pathOf, start, success) {
        function run(options, async, done) {
            var path = pathOf(options);
            var settled = false;
            var outcome = null;
            var callback = {
                onSuccess: function () {
                    settled = true;
                    try {
                        outcome = { ok: true, res: result(name, success ? success.apply(null, arguments) : {}) };
                    } catch (e) {
                        outcome = { ok: false, res: { errMsg: name + ":fail " + e.message } };
                    }
                    done(outcome);
                },
                onError: function (code) {
                    settled = true;
                    outcome = { ok: false, res: { errMsg: name + ":" + errorText(code) + path } };
                    done(outcome);
                }
            };
            var early = start(options, callback, async);
            if (early && !settled) {
                outcome = { ok: false, res: { errMsg: name + ":fail " + early } };
                done(outcome);
            }
            return outcome;
        }
        var manager = {};
        manager[name] = function (options) {
            options = options || {};
            run(options, true, function (outcome) { callBack(options, outcome.ok, outcome.res); });
        };
        manager[name + "Sync"] = function () {
            var options = syncOptions(name, arguments);
            var outcome = run(options, false, function () {});
            if (!outcome || !outcome.ok) {
                throw new Error(outcome ? outcome.res.errMsg : name + ":fail");
            }
            return syncValue(name, outcome.res);
        };
        return manager;
    }

    // The Sync twins take positional arguments.
    var kSyncArguments = {
        access: ["path"],
        appendFile: ["filePath", "data", "encoding"],
        copyFile: ["srcPath", "destPath"],
        mkdir: ["dirPath", "recursive"],
        readFile: ["filePath", "encoding"],
        readdir: ["dirPath"],
        rename: ["oldPath", "newPath"],
        rmdir: ["dirPath", "recursive"],
        saveFile: ["tempFilePath", "filePath"],
        stat: ["path", "recursive"],
        unlink: ["filePath"],
        writeFile: ["filePath", "data", "encoding"]
    };

    function syncOptions(name, args) {
        var options = {}, names = kSyncArguments[name] || [];
        for (var i = 0; i < names.length; ++i) {
            options[names[i]] = args[i];
        }
        return options;
    }

    function syncValue(name, res) {
        switch (name) {
            case "readFile": return res.data;
            case "readdir": return res.files;
            case "saveFile": return res.savedFilePath;
            case "stat": return res.stats;
            default: return undefined;
        }
    }

    function data(options, binary, text) {
        var encoding = textEncoding(options.encoding) || "utf8";
        var value = options.data;
        if (value instanceof ArrayBuffer || ArrayBuffer.isView(value)) {
            return binary(value);
        }
        value = value === undefined ? "" : String(value);
        if (isUtf8(encoding)) {
            return text(value);
        }
        var bytes = textToBytes(value, encoding);
        return bytes ? binary(bytes) : "invalid encoding " + encoding;
    }

    var operations = [
        operation("access", function (o) { return o.path; }, function (o, cb, async) {
            fs.access(String(o.path), cb, async);
        }),
        operation("appendFile", function (o) { return o.filePath; }, function (o, cb, async) {
            var path = String(o.filePath);
            return data(o, function (bytes) { fs.appendFileBin(path, bytes, cb, async); },
                        function (text) { fs.appendFileString(path, text, cb, async); });
        }),
        operation("writeFile", function (o) { return o.filePath; }, function (o, cb, async) {
            var path = String(o.filePath);
            return data(o, function (bytes) { fs.writeFileBin(path, bytes, cb, async); },
                        function (text) { fs.writeFileString(path, text, cb, async); });
        }),
        operation("copyFile", function (o) { return o.srcPath; }, function (o, cb, async) {
            fs.copyFile(String(o.srcPath), String(o.destPath), cb, async);
        }),
        operation("mkdir", function (o) { return o.dirPath; }, function (o, cb, async) {
            fs.mkdir(String(o.dirPath), !!o.recursive, cb, async);
        }),
        operation("rmdir", function (o) { return o.dirPath; }, function (o, cb, async) {
            fs.rmdir(String(o.dirPath), !!o.recursive, cb, async);
        }),
        operation("rename", function (o) { return o.oldPath; }, function (o, cb, async) {
            fs.renameFile(String(o.oldPath), String(o.newPath), cb, async);
        }),
        operation("unlink", function (o) { return o.filePath; }, function (o, cb, async) {
            fs.unlink(String(o.filePath), cb, async);
        }),
        operation("readdir", function (o) { return o.dirPath; }, function (o, cb, async) {
            fs.readDir(String(o.dirPath), cb, async);
        }, function (text) { return { files: JSON.parse(text) }; }),
        operation("readFile", function (o) { return o.filePath; }, function (o, cb, async) {
            var encoding = textEncoding(o.encoding);
            if (encoding !== null && !isUtf8(encoding) && bytesToText(new ArrayBuffer(0), encoding) === null) {
                return "invalid encoding " + encoding;
            }
            fs.readFile(String(o.filePath), cb, encoding !== null && isUtf8(encoding) ? 0 : 1, async);
        }, function (value) {
            return { data: value };
        }),
        operation("stat", function (o) { return o.path; }, function (o, cb, async) {
            fs.statFile(String(o.path), !!o.recursive, cb, async);
        }, function (text, isList) { return { stats: statResult(text, isList) }; }),
        operation("saveFile", function (o) { return o.tempFilePath; }, function (o, cb, async) {
            fs.saveFile(String(o.tempFilePath), o.filePath === undefined ? "" : String(o.filePath), cb, async);
        }, function (path) { return { savedFilePath: path }; })
    ];

    // readFile's text encodings other than UTF-8 are made from the bytes here.
    function readWithEncoding(readFile) {
        return function (options) {
            options = options || {};
            var encoding = textEncoding(options.encoding);
            if (encoding === null || isUtf8(encoding)) {
                return readFile.call(this, options);
            }
            var wrapped = {};
            Object.keys(options).forEach(function (key) { wrapped[key] = options[key]; });
            wrapped.success = function (res) {
                res.data = bytesToText(res.data, encoding);
                if (typeof options.success === "function") {
                    options.success(res);
                }
            };
            return readFile.call(this, wrapped);
        };
    }

    var FileSystemManager = {};
    operations.forEach(function (manager) {
        Object.keys(manager).forEach(function (name) { FileSystemManager[name] = manager[name]; });
    });
    FileSystemManager.readFile = readWithEncoding(FileSystemManager.readFile);
    var readFileSync = FileSystemManager.readFileSync;
    FileSystemManager.readFileSync = function (filePath, encoding) {
        var value = readFileSync(filePath, encoding);
        encoding = textEncoding(encoding);
        return encoding === null || isUtf8(encoding) ? value : bytesToText(value, encoding);
    };

    // The tasks that always run on the workers have no Sync twin.
    function workerTask(name, start, success) {
        return function (options) {
            options = options || {};
            start(options, {
                onSuccess: function (value) { callBack(options, true, result(name, success(value))); },
                onError: function (code) {
                    callBack(options, false, { errMsg: name + ":" + errorText(code) + (options.filePath || options.zipFilePath || "") });
                }
            });
        };
    }
    FileSystemManager.getSavedFileList = workerTask("getSavedFileList", function (o, cb) {
        fs.getSavedFileList(cb);
    }, function (text) { return { fileList: JSON.parse(text) }; });
    FileSystemManager.removeSavedFile = workerTask("removeSavedFile", function (o, cb) {
        fs.removeSavedFile(String(o.filePath), cb);
    }, function () { return {}; });
    FileSystemManager.unzip = workerTask("unzip", function (o, cb) {
        fs.unzipFile(String(o.zipFilePath), String(o.targetPath), cb);
    }, function () { return {}; });

    WAGame.getFileSystemManager = function () { return FileSystemManager; };
    WAGame.env = { USER_DATA_PATH: "user://user" };

    // ---- downloads and uploads ---------------------------------------------------------------

    function headerText(header) {
        return header && typeof header === "object" ? JSON.stringify(header) : "";
    }

    function transferTask(id, listeners) {
        return {
            abort: function () {
                if (id >= 0) {
                    native.abortNetworkTask(id);
                }
            },
            onProgressUpdate: function (callback) { listeners.progress.push(callback); },
            offProgressUpdate: function (callback) {
                listeners.progress = listeners.progress.filter(function (c) { return c !== callback; });
            },
            onHeadersReceived: function (callback) { listeners.headers.push(callback); },
            offHeadersReceived: function (callback) {
                listeners.headers = listeners.headers.filter(function (c) { return c !== callback; });
            }
        };
    }

    function notify(list, value) {
        list.slice().forEach(function (callback) { callback(value); });
    }

    function progressOf(loaded, total) {
        return {
            progress: total > 0 ? Math.floor(loaded * 100 / total) : 0,
            totalBytesWritten: loaded,
            totalBytesSent: loaded,
            totalBytesExpectedToWrite: total,
            totalBytesExpectedToSend: total
        };
    }

    function parseHeaders(text) {
        try {
            return text ? JSON.parse(text) : {};
        } catch (e) {
            return {};
        }
    }

    WAGame.downloadFile = function (options) {
        options = options || {};
        var listeners = { progress: [], headers: [] };
        var statusCode = 0;
        var id = fs.downloadFile(String(options.url), options.filePath ? String(options.filePath) : "",
                                 headerText(options.header), {
            onHeader: function (headers, status) {
                statusCode = status;
                notify(listeners.headers, { header: parseHeaders(headers) });
            },
            onProgress: function (loaded, total) { notify(listeners.progress, progressOf(loaded, total)); },
            onSuccess: function (localPath, scriptPath) {
                var res = result("downloadFile", { statusCode: statusCode });
                res[options.filePath ? "filePath" : "tempFilePath"] = scriptPath;
                callBack(options, true, res);
            },
            onError: function (reason) { callBack(options, false, { errMsg: "downloadFile:fail " + reason }); },
            onAbort: function () { callBack(options, false, { errMsg: "downloadFile:fail abort" }); }
        });
        return transferTask(id, listeners);
    };

    WAGame.uploadFile = function (options) {
        options = options || {};
        var listeners = { progress: [], headers: [] };
        var formData = options.formData && typeof options.formData === "object" ? JSON.stringify(options.formData) : "{}";
        var id = fs.uploadFile(String(options.url), String(options.filePath), String(options.name),
                               headerText(options.header), formData, {
            onHeader: function (headers) { notify(listeners.headers, { header: parseHeaders(headers) }); },
            onProgress: function (loaded, total) { notify(listeners.progress, progressOf(loaded, total)); },
            onSuccess: function (body) { callBack(options, true, result("uploadFile", { data: body })); },
            onError: function (reason) { callBack(options, false, { errMsg: "uploadFile:fail " + reason }); },
            onAbort: function () { callBack(options, false, { errMsg: "uploadFile:fail abort" }); }
        });
        return transferTask(id, listeners);
    };

    // ---- key-value storage -------------------------------------------------------------------

    // Each value is kept as JSON text, so numbers, booleans and objects come back as they were
    // stored; a key that was never set reads as the empty text.
    function storageGet(key) {
        var text = native.localStorageGetItem(String(key));
        if (text === null) {
            return "";
        }
        try {
            return JSON.parse(text);
        } catch (e) {
            return text;
        }
    }

    function storageInfo() {
        var text = native.localStorageGetItemKeyList();
        var info = text ? JSON.parse(text) : null;
        if (!info) {
            throw new Error("getStorageInfo:fail");
        }
        return { keys: info.keys, currentSize: info.currentSize, limitSize: info.limitSize };
    }

    var storageCalls = {
        setStorage: function (o) {
            var text = JSON.stringify(o.data);
            if (native.localStorageSetItem(String(o.key), text === undefined ? "null" : text) === false) {
                throw new Error("exceed storage max size 10MB");
            }
            return {};
        },
        getStorage: function (o) { return { data: storageGet(o.key) }; },
        removeStorage: function (o) {
            native.localStorageRemoveItem(String(o.key));
            return {};
        },
        clearStorage: function () {
            native.localStorageClear();
            return {};
        },
        getStorageInfo: function () { return storageInfo(); }
    };
    Object.keys(storageCalls).forEach(function (name) {
        WAGame[name] = function (options) {
            options = options || {};
            var res;
            try {
                res = result(name, storageCalls[name](options));
            } catch (e) {
                callBack(options, false, { errMsg: name + ":fail " + e.message });
                return;
            }
            callBack(options, true, res);
        };
    });
    WAGame.setStorageSync = function (key, value) { storageCalls.setStorage({ key: key, data: value }); };
    WAGame.getStorageSync = function (key) { return storageGet(key); };
    WAGame.removeStorageSync = function (key) { storageCalls.removeStorage({ key: key }); };
    WAGame.clearStorageSync = function () { storageCalls.clearStorage(); };
    WAGame.getStorageInfoSync = storageInfo;
})(typeof tavix_native === "object" ? tavix_native : null);
