// The mini-game API's sound: inner audio contexts over the runtime's NativeAudio (their source is
// first made a local file through the fs object: a package file extracted, a URL downloaded), and
// the audio-interruption events.
(function (native) {
    "use strict";

    var wa = native && native._wa;
    if (!wa) {
        return;
    }
    var WAGame = wa.WAGame;

    ["Begin", "End"].forEach(function (edge) {
        wa.onGlobalEvent("AudioInterruption" + edge,
            wa.listenerList("onAudioInterruption" + edge, "offAudioInterruption" + edge));
    });
    WAGame.setInnerAudioOption = function (options) { wa.answer("setInnerAudioOption", options, true); };

    var NativeAudio = native.NativeAudio, fs = native.fs;
    if (!NativeAudio || !fs) {
        return;
    }

    // Error codes of the error event.
    var kNetworkError = 10002, kFileError = 10003, kFormatError = 10004;
    var errorTexts = {};
    errorTexts[kNetworkError] = "network error";
    errorTexts[kFileError] = "file error";
    errorTexts[kFormatError] = "format error";

    // Event names, with the NativeAudio callback that raises each.
    var events = [
        ["Canplay", "onCanplay"], ["Play", "onPlay"], ["Pause", "onPause"], ["Stop", "onStop"], ["Ended", "onEnd"],
        ["TimeUpdate", "onTimeUpdate"], ["Error", "onError"], ["Waiting", "onWaiting"], ["Seeking", "onSeeking"],
        ["Seeked", "onSeeked"]
    ];

    function hidden(target, name, value) {
        Object.defineProperty(target, name, { value: value, writable: true });
    }

    function InnerAudioContext() {
        var context = this;
        hidden(this, "_audio", new NativeAudio());
        hidden(this, "_src", "");
        hidden(this, "_loads", 0);
        // The error code the next error event carries (a failed download says so itself).
        hidden(this, "_errorCode", kFormatError);
        // startTime applies to a play from the beginning: after a load, a stop or the end.
        hidden(this, "_fromStart", true);
        hidden(this, "_listeners", {});
        this.startTime = 0;
        this.obeyMuteSwitch = true;
        this.playbackRate = 1;
        var callbacks = {};
        events.forEach(function (row) {
            context._listeners[row[0]] = [];
            callbacks[row[1]] = function () { context._emit(row[0]); };
        });
        // The sound's events come from outside: each listener's promise reactions run before the next.
        this._audio.setCallbackObject(native._outside.entries(callbacks));
    }
    InnerAudioContext.prototype._emit = function (name) {
        if (name === "Ended" || name === "Stop") {
            this._fromStart = true;
        }
        var value = {};
        if (name === "Error") {
            value = { errMsg: errorTexts[this._errorCode], errCode: this._errorCode };
            this._errorCode = kFormatError;
        }
        wa.emitTo(this._listeners[name], value);
    };
    events.forEach(function (row) {
        var name = row[0];
        InnerAudioContext.prototype["on" + name] = function (listener) {
            var list = this._listeners[name];
            if (typeof listener !== "function" || list.indexOf(listener) >= 0) {
                return;
            }
            list.push(listener);
            if (name === "TimeUpdate" && list.length === 1) {
                this._audio.onSetTimeCallback(true);
            }
        };
        InnerAudioContext.prototype["off" + name] = function (listener) {
            var list = this._listeners[name];
            var before = list.length;
            if (listener === undefined) {
                list.length = 0;
            } else if (list.indexOf(listener) >= 0) {
                list.splice(list.indexOf(listener), 1);
            }
            if (name === "TimeUpdate" && before > 0 && list.length === 0) {
                this._audio.onSetTimeCallback(false);
            }
        };
    });

    function passThrough(name, writable) {
        var property = {
            get: function () { return this._audio[name]; },
            enumerable: true
        };
        if (writable) {
            property.set = function (value) { this._audio[name] = value; };
        }
        return property;
    }
    Object.defineProperties(InnerAudioContext.prototype, {
        src: {
            get: function () { return this._src; },
            set: function (src) {
                src = src === undefined || src === null ? "" : String(src);
                this._src = src;
                this._fromStart = true;
                var load = ++this._loads, context = this;
                if (!src) {
                    return;
                }
                // A data: URL is the sound itself: the native side decodes it.
                if (/^data:/i.test(src)) {
                    context._audio.load(src);
                    return;
                }
                fs.loadFileWithSrc(src, {
                    onSuccess: function (path) {
                        if (load === context._loads) {
                            context._audio.load(String(path));
                        }
                    },
                    onError: function () {
                        if (load === context._loads) {
                            context._errorCode = /^https?:/i.test(src) ? kNetworkError : kFileError;
                            context._audio.onLoadError();
                        }
                    }
                }, true);
            },
            enumerable: true
        },
        autoplay: passThrough("autoplay", true),
        loop: passThrough("loop", true),
        volume: {
            get: function () { return this._audio.volume; },
            set: function (value) { this._audio.volume = Math.max(0, Math.min(1, Number(value) || 0)); },
            enumerable: true
        },
        duration: passThrough("duration", false),
        currentTime: passThrough("currentTime", false),
        paused: passThrough("paused", false),
        buffered: passThrough("buffered", false)
    });
    InnerAudioContext.prototype.play = function () {
        var start = Number(this.startTime) || 0;
        if (this._fromStart && start > 0 && this._audio.paused) {
            this._audio.currentTime = start;
        }
        this._fromStart = false;
        this._audio.play();
    };
    InnerAudioContext.prototype.pause = function () { this._audio.pause(); };
    InnerAudioContext.prototype.stop = function () { this._audio.stop(); };
    InnerAudioContext.prototype.seek = function (position) { this._audio.currentTime = Number(position) || 0; };
    InnerAudioContext.prototype.destroy = function () {
        ++this._loads;
        this._audio.destroy();
    };

    WAGame.createInnerAudioContext = function () { return new InnerAudioContext(); };
})(typeof tavix_native === "object" ? tavix_native : null);
