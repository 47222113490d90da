// The mini game's start: its package's scripts run as modules (require, module, exports), and the
// runtime's "launch" hook runs the package's game.js. This part comes last in the adapter.
(function (native) {
    "use strict";

    var wa = native && native._wa;
    if (!wa) {
        return;
    }
    var WAGame = wa.WAGame;

    // Module paths are package paths: "/" separated, no leading "/", "." and ".." resolved
    // within the package.
    function resolve(from, name) {
        name = String(name);
        var parts = name.charAt(0) === "/" ? [] : from.split("/").slice(0, -1);
        name.split("/").forEach(function (segment) {
            if (segment === "..") {
                parts.pop();
            } else if (segment !== "." && segment !== "") {
                parts.push(segment);
            }
        });
        var path = parts.join("/");
        return /\.js$/.test(path) ? path : path + ".js";
    }

    // The package file's text, or null when there is none.
    function readText(path) {
        var text = null;
        native.fs.readFile(path, { onSuccess: function (value) { text = String(value); } }, 0, false);
        return text;
    }

    var modules = Object.create(null);

    // A module that is still running when it is required again (a cycle) gives the exports it
    // has so far, as CommonJS does.
    function load(path) {
        var known = modules[path];
        if (known) {
            return known.exports;
        }
        var source = readText(path);
        if (source === null) {
            throw new Error("module \"" + path + "\" is not defined");
        }
        var module = { id: path, exports: {}, loaded: false };
        modules[path] = module;
        // The wrapper keeps the module's first line at line 1 of its own URL.
        var body = native.requireSource("(function (require, module, exports) {" + source + "\n})", path);
        if (typeof body !== "function") {
            delete modules[path];
            throw new Error("module \"" + path + "\" did not load");
        }
        body.call(module.exports, function (name) { return load(resolve(path, name)); }, module, module.exports);
        module.loaded = true;
        return module.exports;
    }

    WAGame.require = function (name) { return load(resolve("", name)); };

    // ---- sub-packages ------------------------------------------------------------------------

    // A sub-package "name" is the package file "name.zip": found in the game's package or the
    // sub-packages folder, else downloaded from the sub-package host. Once mounted, its
    // "name/game.js" runs, when it has one.
    function subpackageUrl(name) {
        var host = native.getOption("wx.packHost");
        return (host ? String(host).replace(/\/?$/, "/") : "./") + name + ".zip";
    }

    WAGame.loadSubpackage = function (options) {
        options = options || {};
        var name = String(options.name === undefined ? "" : options.name).replace(/^\/+|\/+$/g, "");
        var progress = [];
        var task = {
            onProgressUpdate: function (listener) {
                if (typeof listener === "function") {
                    progress.push(listener);
                }
            }
        };
        if (!/^[A-Za-z0-9_\-][A-Za-z0-9_.\-\/]*$/.test(name) || /(^|\/)\.\.(\/|$)/.test(name)) {
            wa.answer("loadSubpackage", options, false, "invalid name " + name);
            return task;
        }
        var finish = function (ok, reason) {
            wa.callBack(options, ok, ok ? wa.success("loadSubpackage") : wa.failure("loadSubpackage", reason));
        };
        native.fs.downloadSubpack(subpackageUrl(name), {
            onProgress: function (loaded, total) {
                var update = {
                    progress: total > 0 ? Math.floor(loaded * 100 / total) : 0,
                    totalBytesWritten: loaded,
                    totalBytesExpectedToWrite: total
                };
                progress.slice().forEach(function (listener) { listener(update); });
            },
            onSuccess: function (path) {
                if (!native.loadArchive(String(path))) {
                    finish(false, "not a package " + name);
                    return;
                }
                var entry = name + "/game.js";
                if (readText(entry) !== null) {
                    load(entry);
                }
                finish(true);
            },
            onError: function () { finish(false, "download failed " + name); }
        });
        return task;
    };

    // Run mode 1 launches without arguments; a page's launch (local-page mode) carries its URL and
    // its scripts are the game.
    wa.hook("launch", function () {
        if (arguments.length === 0 && !wa.web) {
            load("game.js");
        }
    });
})(typeof tavix_native === "object" ? tavix_native : null);
