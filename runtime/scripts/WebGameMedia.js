// The web-game adapter's media elements: Audio and <audio> over the native NativeAudio, <video>
// over NativeVideo, in the shape of the browser's HTMLMediaElement. There is no Web Audio API, so
// engines that look for it fall back to these elements.
(function (native) {
    "use strict";

    var adapter = native && native._adapter;
    if (!adapter || !native.NativeAudio) {
        return;
    }
    var global = native.global || Function("return this")();
    var base = adapter.base, dom = adapter.dom;
    var Event = base.Event, DOMException = base.DOMException, resolveUrl = base.resolveUrl;
    var Element = dom.Element;
    // The media's own events (loaded, ended, failed, a download's answer) come from outside: each
    // listener's promise reactions run before the next listener and the next event.
    var outside = native._outside, reactionWatch = native._reactionWatch;

    var HAVE_NOTHING = 0, HAVE_METADATA = 1, HAVE_ENOUGH_DATA = 4;
    var NETWORK_EMPTY = 0, NETWORK_IDLE = 1, NETWORK_LOADING = 2, NETWORK_NO_SOURCE = 3;
    var MEDIA_ERR_NETWORK = 2, MEDIA_ERR_SRC_NOT_SUPPORTED = 4;

    function MediaError(code) {
        this.code = code;
        this.message = code === MEDIA_ERR_NETWORK ? "The media could not be downloaded" :
            "The media could not be decoded";
    }
    [["MEDIA_ERR_ABORTED", 1], ["MEDIA_ERR_NETWORK", 2], ["MEDIA_ERR_DECODE", 3],
     ["MEDIA_ERR_SRC_NOT_SUPPORTED", 4]].forEach(function (row) { MediaError[row[0]] = row[1]; });

    // What the native readers decode, by MIME type; codecs parameters only lower the answer.
    var playableTypes = /^(audio\/(mpeg|mp3|mp4|aac|x-m4a|m4a|ogg|vorbis|wav|wave|x-wav|flac|webm)|video\/(mp4|webm|ogg|quicktime|x-matroska))$/;

    function canPlayType(type) {
        var parts = String(type).toLowerCase().split(";");
        if (!playableTypes.test(parts[0].trim())) {
            return "";
        }
        return parts.length > 1 ? "maybe" : "probably";
    }

    function emptyTimeRanges() {
        return {
            length: 0,
            start: function () { throw new DOMException("The index is out of range", "IndexSizeError"); },
            end: function () { throw new DOMException("The index is out of range", "IndexSizeError"); }
        };
    }

    function fire(element, type) {
        element.dispatchEvent(new Event(type));
    }
    // What a call of the game's starts comes on a later task, as in a browser (the event, or the
    // function run then): promise reactions queued after the call run first. `later`: a task
    // after that, for what completes it (a seek's end, the start of playing), so that it follows
    // the events of the call. A load drops what the element queued before it (`_epoch` counts
    // loads), as in a browser.
    function queue(element, what, later) {
        var epoch = element._epoch;
        var run = function () {
            if (element._epoch !== epoch) {
                return;
            }
            if (typeof what === "function") {
                what();
            } else {
                fire(element, what);
            }
        };
        // Delivered from the event loop: each listener's promise reactions run before the next.
        var task = outside.entry(run);
        base.setTimeout(later ? function () { base.setTimeout(task, 0); } : task, 0);
    }

    // Downloads an http(s) source into the cache and hands the file's path on; local sources go as
    // their file's path and data: URLs as they are (the native side decodes them). `done(path)`
    // gets null when the download failed or did not answer 200.
    function fetchSource(url, done) {
        if (/^data:/i.test(url)) {
            done(url);
            return;
        }
        var resolved = resolveUrl(url);
        if (!/^https?:/i.test(resolved)) {
            done(base.localPath(resolved, url));
            return;
        }
        var status = 200;
        native.loadResource(resolved, "get", "", null, false, outside.entries({
            onHeader: function (headers, code) { status = code; },
            onSuccess: function (address, path) { done(status === 200 && path ? path : null); },
            onError: function () { done(null); },
            onTimeout: function () { done(null); },
            onAbort: function () { done(null); }
        }), 0);
    }

    // Web fonts fetch their files the same way.
    adapter.fetchSource = fetchSource;

    // ---- the shared element ------------------------------------------------------------------

    function MediaElement(node, tag) {
        Element.call(this, node, tag);
        this._src = "";
        this._loads = 0;
        this._pendingPlays = [];
        this.autoplay = false;
        // As in browsers: "metadata" for an element, "auto" for one made by new Audio().
        this.preload = "metadata";
        this.readyState = HAVE_NOTHING;
        this.networkState = NETWORK_EMPTY;
        this.error = null;
        this.ended = false;
        this.seeking = false;
        this._playbackRate = this._defaultPlaybackRate = 1;
        this.crossOrigin = null;
        this._paused = true;
    }
    MediaElement.prototype = Object.create(Element.prototype);
    MediaElement.prototype.constructor = MediaElement;
    [["HAVE_NOTHING", 0], ["HAVE_METADATA", 1], ["HAVE_CURRENT_DATA", 2], ["HAVE_FUTURE_DATA", 3],
     ["HAVE_ENOUGH_DATA", 4], ["NETWORK_EMPTY", 0], ["NETWORK_IDLE", 1], ["NETWORK_LOADING", 2],
     ["NETWORK_NO_SOURCE", 3]].forEach(function (row) {
        MediaElement[row[0]] = MediaElement.prototype[row[0]] = row[1];
    });
    MediaElement.prototype.canPlayType = canPlayType;
    MediaElement.prototype.load = function () {
        this._startLoad(this._src);
    };
    MediaElement.prototype._startLoad = function (url) {
        var element = this;
        var load = ++element._loads;
        element._epoch = (element._epoch || 0) + 1;
        element._setRate("_playbackRate", element._defaultPlaybackRate);
        element.readyState = HAVE_NOTHING;
        element.error = null;
        element.ended = false;
        if (!url) {
            element.networkState = NETWORK_EMPTY;
            return;
        }
        element.networkState = NETWORK_LOADING;
        // As in browsers the event comes on a task after the script that set src, so that
        // `new Audio(src)` can still be listened to, and the fetch begins there.
        queue(element, function () {
            fire(element, "loadstart");
            fetchSource(url, function (path) {
                // A newer src replaces an older load; only the latest one goes on.
                if (load !== element._loads) {
                    return;
                }
                if (path === null) {
                    element._nativeLoadFailed();
                    return;
                }
                element._nativeLoad(path);
            });
        });
    };
    // The plays waiting now are settled once the listeners of the events before have run.
    MediaElement.prototype._settlePlays = function (error) {
        var plays = this._pendingPlays;
        this._pendingPlays = [];
        if (!plays.length) {
            return;
        }
        outside.then(function () {
            // What awaits them goes on: a resolve function is not seen by the watch.
            reactionWatch.queued = true;
            plays.forEach(function (entry) {
                if (error) {
                    entry.reject(error);
                } else {
                    entry.resolve();
                }
            });
        });
    };
    MediaElement.prototype._loaded = function () {
        var first = this.readyState < HAVE_ENOUGH_DATA;
        this.readyState = HAVE_ENOUGH_DATA;
        this.networkState = NETWORK_IDLE;
        if (first) {
            ["durationchange", "loadedmetadata", "loadeddata"].forEach(fire.bind(null, this));
        }
        fire(this, "canplay");
        if (first) {
            fire(this, "canplaythrough");
        }
    };
    MediaElement.prototype._failed = function (code) {
        // A failed source leaves paused as it was, as in a browser.
        this.error = new MediaError(code);
        this.networkState = NETWORK_NO_SOURCE;
        fire(this, "error");
        this._settlePlays(new DOMException("The element has no supported sources.", "NotSupportedError"));
    };
    // The sound or film started; play() fired "play" already.
    MediaElement.prototype._started = function () {
        var element = this;
        element.ended = false;
        queue(element, function () {
            fire(element, "playing");
            element._settlePlays(null);
        }, true);
    };
    MediaElement.prototype.play = function () {
        var element = this;
        var promise = new Promise(function (resolve, reject) {
            element._pendingPlays.push({ resolve: resolve, reject: reject });
        });
        if (element.error) {
            element._settlePlays(new DOMException("The element has no supported sources.", "NotSupportedError"));
            return promise;
        }
        // Played again after its end, it goes back to the start first.
        if (element.ended) {
            element.currentTime = 0;
        }
        if (element._paused) {
            element._paused = false;
            queue(element, "play");
        }
        element._nativePlay();
        return promise;
    };
    MediaElement.prototype.pause = function () {
        var wasPaused = this._paused;
        this._paused = true;
        this._nativePause(wasPaused);
        if (!wasPaused) {
            queue(this, "pause");
            this._settlePlays(new DOMException("The play() request was interrupted by a call to pause().",
                "AbortError"));
        }
    };
    [["playbackRate", "_playbackRate"], ["defaultPlaybackRate", "_defaultPlaybackRate"]].forEach(function (row) {
        Object.defineProperty(MediaElement.prototype, row[0], {
            get: function () { return this[row[1]]; },
            set: function (value) {
                value = Number(value);
                if (!isFinite(value)) {
                    throw new TypeError("Failed to set the '" + row[0] + "' property on 'HTMLMediaElement': " +
                                        "The provided double value is non-finite.");
                }
                // Browsers play from 1/16 to 16 times as fast, or not at all; a default rate
                // outside that is ignored.
                if (value !== 0 && (value < 0.0625 || value > 16)) {
                    if (row[0] === "defaultPlaybackRate") {
                        return;
                    }
                    throw new DOMException("The provided playback rate (" + value + ") is not in the supported " +
                                           "playback range.", "NotSupportedError");
                }
                this._setRate(row[1], value);
            },
            configurable: true
        });
    });
    MediaElement.prototype._setRate = function (field, value) {
        if (value !== this[field]) {
            this[field] = value;
            if (field === "_playbackRate" && this._native && "playbackRate" in this._native) {
                this._native.playbackRate = value;
            }
            queue(this, "ratechange");
        }
    };
    // A copy has the element's source and the settings kept as attributes (loop, autoplay,
    // preload); volume and muted start afresh, as in a browser.
    MediaElement.prototype.cloneNode = function (deep) {
        var copy = Object.getPrototypeOf(MediaElement.prototype).cloneNode.call(this, deep);
        copy.preload = this.preload;
        copy.autoplay = this.autoplay;
        copy.loop = this.loop;
        if (this._src && !copy._src) {
            copy.src = this._src;
        }
        return copy;
    };
    Object.defineProperties(MediaElement.prototype, {
        src: {
            get: function () { return this._src ? resolveUrl(this._src) : ""; },
            set: function (url) {
                this._src = String(url);
                this._startLoad(this._src);
            },
            configurable: true
        },
        currentSrc: { get: function () { return this.src; }, configurable: true },
        paused: { get: function () { return this._paused; }, configurable: true },
        buffered: { get: emptyTimeRanges, configurable: true },
        played: { get: emptyTimeRanges, configurable: true },
        seekable: { get: emptyTimeRanges, configurable: true }
    });

    // ---- audio -------------------------------------------------------------------------------

    // Elements that are playing, for the time updates a browser sends about every 250 ms.
    var playingAudios = new Set();
    var lastTimeUpdate = 0;
    adapter.frameEnd.push(function () {
        var now = native.performanceNow();
        if (now - lastTimeUpdate < 250 || !playingAudios.size) {
            return;
        }
        lastTimeUpdate = now;
        timeUpdates();
    });
    var timeUpdates = outside.entry(function () {
        playingAudios.forEach(function (element) { fire(element, "timeupdate"); });
    });

    function AudioElement(node) {
        MediaElement.call(this, node || null, "audio");
        var element = this;
        var audio = this._native = new native.NativeAudio();
        this._volume = 1;
        this._muted = false;
        this._loop = false;
        this._duration = 0;
        audio.setCallbackObject(outside.entries({
            onCanplay: function () {
                // Kept: the native sound no longer tells it once it has ended.
                element._duration = audio.duration || element._duration;
                element._loaded();
            },
            // The end comes behind what the element queued before it (the start's "playing" and
            // the play() promise), as a browser's end cannot come before them however short the
            // sound and however slow the frames.
            onEnd: function () {
                queue(element, function () {
                    if (element._loop) {
                        fire(element, "seeking");
                        fire(element, "seeked");
                        fire(element, "playing");
                        return;
                    }
                    element._paused = true;
                    element.ended = true;
                    element._playing(false);
                    fire(element, "pause");
                    fire(element, "ended");
                }, true);
            },
            onError: function () { element._failed(MEDIA_ERR_SRC_NOT_SUPPORTED); },
            onPlay: function () {
                // An autoplay start unpauses the element as a play() would.
                if (element._paused) {
                    element._paused = false;
                    queue(element, "play");
                }
                element._endStartOnLoad();
                element._playing(true);
            },
            onPause: function () {
                // A pause the game did not call (pause() fired its own event).
                element._playing(false);
                if (!element._paused) {
                    element._paused = true;
                    fire(element, "pause");
                }
            },
            onWaiting: function () { fire(element, "waiting"); },
            onSeeking: function () {
                element.seeking = true;
                queue(element, "seeking");
            },
            onSeeked: function () {
                var playing = playingAudios.has(element);
                queue(element, function () {
                    element.seeking = false;
                    fire(element, "timeupdate");
                    fire(element, "seeked");
                    if (playing && !element._paused) {
                        fire(element, "playing");
                    }
                }, true);
            }
        }));
    }
    AudioElement.prototype = Object.create(MediaElement.prototype);
    AudioElement.prototype.constructor = AudioElement;
    AudioElement.prototype._playing = function (playing) {
        if (playing) {
            playingAudios.add(this);
            this._started();
        } else {
            playingAudios.delete(this);
        }
    };
    // A play() before the sound is loaded is carried out by the native autoplay, which starts the
    // sound with an onPlay as soon as it is loaded (a pause() before then takes it back).
    AudioElement.prototype._startOnLoad = function () {
        this._waitingForLoad = true;
        this._native.autoplay = true;
    };
    AudioElement.prototype._endStartOnLoad = function () {
        this._waitingForLoad = false;
        this._native.autoplay = this.autoplay;
    };
    AudioElement.prototype._nativeLoad = function (path) {
        var audio = this._native;
        audio.loop = this._loop;
        audio.autoplay = this.autoplay || !this._paused;
        this._waitingForLoad = !this._paused;
        audio.load(path);
        audio.volume = this._muted ? 0 : this._volume;
    };
    // A source that cannot be fetched is one the element cannot use, as browsers report it.
    AudioElement.prototype._nativeLoadFailed = function () {
        this._native.onLoadError();
        this._failed(MEDIA_ERR_SRC_NOT_SUPPORTED);
    };
    AudioElement.prototype._nativePlay = function () {
        if (this.readyState < HAVE_ENOUGH_DATA) {
            this._startOnLoad();
            return;
        }
        this._native.play();
    };
    AudioElement.prototype._nativePause = function () {
        if (this._waitingForLoad) {
            this._endStartOnLoad();
        }
        this._native.pause();
        playingAudios.delete(this);
    };
    Object.defineProperties(AudioElement.prototype, {
        // At the end it reads the duration; a seek past the end of a paused sound ends it there.
        currentTime: {
            get: function () { return this.ended && this._duration ? this._duration : this._native.currentTime; },
            set: function (seconds) {
                seconds = Math.max(Number(seconds) || 0, 0);
                var atEnd = this._duration > 0 && seconds >= this._duration;
                if (atEnd) {
                    seconds = this._duration;
                }
                this.ended = false;
                this._native.currentTime = seconds;
                this.ended = atEnd && !this._loop && this._paused;
            },
            configurable: true
        },
        duration: {
            get: function () {
                return this.readyState >= HAVE_METADATA ? this._duration || this._native.duration : NaN;
            },
            configurable: true
        },
        volume: {
            get: function () { return this._volume; },
            set: function (value) {
                value = Number(value);
                if (!(value >= 0 && value <= 1)) {
                    throw new DOMException("The volume provided is outside the range [0, 1].", "IndexSizeError");
                }
                if (value !== this._volume) {
                    this._volume = value;
                    this._native.volume = this._muted ? 0 : value;
                    queue(this, "volumechange");
                }
            },
            configurable: true
        },
        muted: {
            get: function () { return this._muted; },
            set: function (value) {
                if (!!value !== this._muted) {
                    this._muted = !!value;
                    this._native.volume = this._muted ? 0 : this._volume;
                    queue(this, "volumechange");
                }
            },
            configurable: true
        },
        loop: {
            get: function () { return this._loop; },
            set: function (value) {
                this._loop = !!value;
                this._native.loop = this._loop;
            },
            configurable: true
        }
    });

    function Audio(src) {
        var element = new AudioElement(null);
        element.preload = "auto";
        if (src !== undefined) {
            element.src = src;
        }
        return element;
    }
    Audio.prototype = AudioElement.prototype;

    // ---- video -------------------------------------------------------------------------------

    function VideoElement(node) {
        MediaElement.call(this, node || null, "video");
        var element = this;
        var video = this._native = native.NativeVideo ? new native.NativeVideo() : null;
        this.poster = "";
        if (!video) {
            return;
        }
        video.addEventListener("canplay", outside.entry(function () {
            element._loaded();
            if (!element._paused) {
                element._nativePlay();
            }
        }));
        video.addEventListener("ended", outside.entry(function () {
            element._paused = true;
            element.ended = true;
            fire(element, "pause");
            fire(element, "ended");
        }));
        video.addEventListener("error", outside.entry(function () { element._failed(MEDIA_ERR_SRC_NOT_SUPPORTED); }));
    }
    VideoElement.prototype = Object.create(MediaElement.prototype);
    VideoElement.prototype.constructor = VideoElement;
    VideoElement.prototype._nativeLoad = function (path) {
        if (this._native) {
            this._native.src = path;
            this._native.load();
        }
    };
    VideoElement.prototype._nativeLoadFailed = function () {
        this._failed(MEDIA_ERR_SRC_NOT_SUPPORTED);
    };
    VideoElement.prototype._nativePlay = function () {
        // The native player shows and starts only once its file is ready; canplay comes back here.
        if (this._native && this.readyState === HAVE_ENOUGH_DATA) {
            this._native.play();
            this._started();
        }
    };
    VideoElement.prototype._nativePause = function () {
        if (this._native) {
            this._native.pause();
        }
    };
    [["currentTime", 0], ["volume", 1], ["width", 0], ["height", 0]].forEach(function (row) {
        Object.defineProperty(VideoElement.prototype, row[0], {
            get: function () { return this._native ? this._native[row[0]] : row[1]; },
            set: function (value) {
                if (this._native) {
                    this._native[row[0]] = value;
                }
            },
            configurable: true
        });
    });
    Object.defineProperty(VideoElement.prototype, "duration", {
        get: function () { return this.readyState >= HAVE_METADATA && this._native ? this._native.duration : NaN; },
        configurable: true
    });
    ["videoWidth", "videoHeight"].forEach(function (name) {
        Object.defineProperty(VideoElement.prototype, name, {
            get: function () { return 0; },
            configurable: true
        });
    });

    // ---- publishing --------------------------------------------------------------------------

    // Elements made by the document, or found in the page, of these tags.
    adapter.elementMakers.audio = function (node) {
        var element = new AudioElement(node);
        element._adoptAttributes();
        return element;
    };
    adapter.elementMakers.video = function (node) {
        var element = new VideoElement(node);
        element._adoptAttributes();
        return element;
    };
    MediaElement.prototype._adoptAttributes = function () {
        if (!this._node) {
            return;
        }
        this.autoplay = this.hasAttribute("autoplay");
        if (this.hasAttribute("loop")) {
            this.loop = true;
        }
        if (this.hasAttribute("muted")) {
            this.muted = true;
        }
        var src = this.getAttribute("src");
        if (src) {
            this.src = src;
            if (this.autoplay) {
                this.play().catch(function () {});
            }
        }
    };

    var globals = {
        Audio: Audio,
        HTMLMediaElement: MediaElement,
        HTMLAudioElement: AudioElement,
        HTMLVideoElement: VideoElement,
        MediaError: MediaError
    };
    Object.keys(globals).forEach(function (name) {
        if (!(name in global)) {
            global[name] = globals[name];
        }
    });
})(typeof tavix_native === "object" ? tavix_native : null);
