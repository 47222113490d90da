// The mini-game API: the global WAGame object that games of the mini-game run mode play against.
// This first part holds what the others build on: the success/fail/complete convention, listener
// lists, timers and animation frames, the hooks the runtime calls and the system information.
// The parts joined after it (canvas, input, network, media, device, files, launch) hang their
// functions on WAGame. In the local-page mode the web adapter ran first and owns the frame, the
// timers and the window; this part then adds to its hooks instead of replacing them.
(function (native) {
    "use strict";

    if (!native) {
        return;
    }
    var global = native.global || Function("return this")();
    var slice = Array.prototype.slice;
    var WAGame = global.WAGame = global.WAGame || {};
    var web = native._adapter || null;
    var outside = native._outside;

    // ---- the callback convention -------------------------------------------------------------

    // A result: "name:ok" and the fields, or "name:fail" with a reason.
    function success(name, fields) {
        var res = { errMsg: name + ":ok" };
        for (var key in fields) {
            res[key] = fields[key];
        }
        return res;
    }
    function failure(name, reason) {
        return { errMsg: name + ":fail" + (reason ? " " + reason : "") };
    }

    // Calls the options' success or fail, then complete, whatever the first one did.
    function callBack(options, ok, res) {
        options = options || {};
        var handler = ok ? options.success : options.fail;
        try {
            if (typeof handler === "function") {
                handler(res);
            }
        } finally {
            if (typeof options.complete === "function") {
                options.complete(res);
            }
        }
    }

    // Callbacks of a call that has its answer at once still come after the call returns.
    function later(fn) {
        return native.addTimer(function () {
            try {
                fn();
            } catch (error) {
                reportError(error);
            }
        }, 0, false);
    }
    function answer(name, options, ok, fieldsOrReason) {
        var res = ok ? success(name, fieldsOrReason) : failure(name, fieldsOrReason);
        later(function () { callBack(options, ok, res); });
        return res;
    }

    // The engine reports it at once, while the caller carries on.
    function reportError(error) {
        outside.call(native._reportError, native, error);
    }

    // Calls the listeners of `list` with `value`, a listener at a time: for events from outside,
    // each one's promise reactions run before the next listener.
    var reactionWatch = native._reactionWatch;
    function emitTo(list, value) {
        outside.each(list, function (listener) {
            try {
                reactionWatch.noteResult(outside.call(listener, null, value));
            } catch (error) {
                reportError(error);
            }
        });
    }

    // WAGame.onX / WAGame.offX over one list; returns the function that calls the listeners.
    // off without a listener removes them all.
    function listenerList(onName, offName) {
        var list = [];
        if (onName) {
            WAGame[onName] = function (listener) {
                if (typeof listener === "function" && list.indexOf(listener) < 0) {
                    list.push(listener);
                }
            };
        }
        if (offName) {
            WAGame[offName] = function (listener) {
                if (listener === undefined) {
                    list.length = 0;
                    return;
                }
                var index = list.indexOf(listener);
                if (index >= 0) {
                    list.splice(index, 1);
                }
            };
        }
        var emit = function (value) { emitTo(list, value); };
        emit.count = function () { return list.length; };
        return emit;
    }

    // ---- timers and animation frames ---------------------------------------------------------

    // The native side takes an unsigned delay; negative and NaN mean "as soon as possible".
    function addTimer(repeat) {
        return function (handler, delay) {
            if (typeof handler !== "function") {
                handler = Function(String(handler));
            }
            var args = slice.call(arguments, 2);
            delay = Number(delay);
            return native.addTimer(function () { handler.apply(global, args); },
                delay > 0 ? Math.min(delay, 2147483647) : 0, repeat);
        };
    }
    function clearTimer(id) {
        id = Number(id);
        if (id > 0) {
            native.removeTimer(id);
        }
    }

    var frames = native._makeFrames(reportError, outside.checkpoint);

    // ---- the parts' meeting point ------------------------------------------------------------

    // The adapter lists the shared canvas parts (WebGL, 2D, the batch) hook into; the web
    // adapter's own when it ran, else a list of the same shape.
    var adapter = web || {
        contextMade: [],
        frameEnd: [],
        canvasUse: [],
        canvasResized: [],
        contextFaces: {},
        elementMakers: {},
        notify: function (name) {
            var list = adapter[name], args = slice.call(arguments, 1);
            for (var i = 0; i < list.length; ++i) {
                list[i].apply(null, args);
            }
        }
    };
    if (!web) {
        Object.defineProperty(native, "_adapter", { value: adapter });
    }

    // Hooks the runtime calls: each runs after the one already there (the web adapter's, or another
    // part's), whose result it keeps.
    function hook(name, fn) {
        var earlier = typeof native[name] === "function" ? native[name] : null;
        native[name] = earlier ? function () {
            var result = earlier.apply(native, arguments);
            fn.apply(native, arguments);
            return result;
        } : fn;
    }

    // Global events ("RTGlobalEvent": sensors, audio interruptions) by their command.
    var globalEvents = Object.create(null);
    function onGlobalEvent(command, fn) {
        (globalEvents[command] || (globalEvents[command] = [])).push(fn);
    }
    function dispatchGlobalEvent(event) {
        var list = event && globalEvents[event.cmd];
        for (var i = 0; list && i < list.length; ++i) {
            try {
                list[i](event.data);
            } catch (error) {
                reportError(error);
            }
        }
    }
    function parseJson(text) {
        try {
            return JSON.parse(text);
        } catch (error) {
            return text;
        }
    }
    if (web) {
        web.globalEvents.push(dispatchGlobalEvent);
    }

    var onShow = listenerList("onShow", "offShow");
    var onHide = listenerList("onHide", "offHide");
    var onErrorListeners = listenerList("onError", "offError");
    var onResize = listenerList("onWindowResize", "offWindowResize");

    // The window's changes come from outside: each listener's promise reactions run before the next.
    hook("onPause", outside.entry(function () { onHide({}); }));
    hook("onResume", outside.entry(function () { onShow({ query: {}, scene: 0 }); }));
    hook("onResize", outside.entry(function () {
        onResize({ windowWidth: native.getWindowInnerWidth(), windowHeight: native.getWindowInnerHeight() });
    }));
    hook("onError", function (error) {
        var message = String(error && error.message !== undefined ? error.message : error);
        onErrorListeners({ message: message, stack: error && error.stack ? String(error.stack) : "" });
    });
    if (!web) {
        hook("onTick", function (time) {
            var ran = frames.run(time);
            if (ran !== frames.more) {
                adapter.notify("frameEnd");
            }
            return ran;
        });
        // The host's messages: global events go to their listeners, any other name to the global
        // function of that name.
        hook("invokeCallback", outside.entry(function (json) {
            var message = typeof json === "string" ? parseJson(json) : json;
            if (!message || typeof message !== "object") {
                return;
            }
            var name = String(message.functionName);
            var value = message.value;
            if (name === "RTGlobalEvent") {
                dispatchGlobalEvent(typeof value === "string" ? parseJson(value) : value);
            } else if (typeof global[name] === "function") {
                outside.call(global[name], global, value);
            }
        }));
        hook("tickPendingReject", function () {});
        [["setTimeout", addTimer(false)], ["setInterval", addTimer(true)], ["clearTimeout", clearTimer],
         ["clearInterval", clearTimer], ["requestAnimationFrame", frames.request],
         ["cancelAnimationFrame", frames.cancel]].forEach(function (row) {
            if (typeof global[row[0]] !== "function") {
                global[row[0]] = row[1];
            }
        });
    }

    // ---- system information ------------------------------------------------------------------

    function systemInfo() {
        var device = parseJson(native.getSystemInfo());
        if (!device || typeof device !== "object") {
            device = {};
        }
        var ratio = native.getDevicePixelRatio() || 1;
        var width = native.getWindowInnerWidth(), height = native.getWindowInnerHeight();
        var screen = device.physicalScreen || {};
        var info = {
            brand: device.brand || "",
            model: device.model || "",
            platform: device.platform || "",
            system: device.system || "",
            language: device.language || "",
            version: native.getVersion(),
            SDKVersion: native.getVersion(),
            pixelRatio: ratio,
            screenWidth: screen.width || width,
            screenHeight: screen.height || height,
            windowWidth: width,
            windowHeight: height,
            statusBarHeight: 0,
            deviceOrientation: width > height ? "landscape" : "portrait",
            benchmarkLevel: -1
        };
        // The notch takes the top of the screen in portrait.
        var cutout = device.cutout && device.cutout.height > 0 ? device.cutout.height : 0;
        info.safeArea = {
            left: 0, top: cutout, right: width, bottom: height,
            width: width, height: height - cutout
        };
        return info;
    }
    WAGame.getSystemInfoSync = systemInfo;
    WAGame.getSystemInfo = function (options) {
        answer("getSystemInfo", options, true, systemInfo());
    };
    WAGame.getPerformance = function () {
        return { now: function () { return native.performanceNow(); } };
    };
    WAGame.triggerGC = function () { native.gc(); };
    WAGame.setPreferredFramesPerSecond = function (fps) {
        fps = Number(fps);
        if (fps > 0) {
            native.setFrameRate(Math.max(1, Math.min(60, Math.round(fps))));
        }
    };

    // What the later parts use; not a property games come across.
    Object.defineProperty(native, "_wa", {
        value: {
            WAGame: WAGame,
            adapter: adapter,
            web: web,
            success: success,
            failure: failure,
            callBack: callBack,
            answer: answer,
            later: later,
            reportError: reportError,
            listenerList: listenerList,
            emitTo: emitTo,
            hook: hook,
            onGlobalEvent: onGlobalEvent,
            parseJson: parseJson
        }
    });
})(typeof tavix_native === "object" ? tavix_native : null);
