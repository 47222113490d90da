// The mini-game API's canvases, images and fonts. The first canvas a game makes is the screen's;
// later ones draw off screen. Their WebGL and 2D contexts get the same script layers as the web
// adapter's canvases (the shared parts joined after this one).
(function (native) {
    "use strict";

    var wa = native && native._wa;
    if (!wa) {
        return;
    }
    var WAGame = wa.WAGame, adapter = wa.adapter;

    function Canvas(node) {
        Object.defineProperty(this, "_node", { value: node });
        Object.defineProperty(this, "_context", { value: null, writable: true });
    }
    function sizeProperty(name) {
        return {
            get: function () { return this._node[name]; },
            set: function (value) {
                adapter.notify("canvasUse", this);
                this._node[name] = value;
                adapter.notify("canvasResized", this);
            },
            enumerable: true
        };
    }
    Object.defineProperties(Canvas.prototype, { width: sizeProperty("width"), height: sizeProperty("height") });

    Canvas.prototype.getContext = function (type, attributes) {
        return native._openContext(adapter, this, this._node, type, attributes);
    };
    Canvas.prototype.toDataURL = function () {
        adapter.notify("canvasUse", this);
        return this._node.toDataURL();
    };

    // The picture (or a part of it) as a file under the tmp root: its "user://" path, or "".
    function tempFile(canvas, options) {
        options = options || {};
        var context = canvas._context;
        if (!context || typeof context.toTempFilePathSync !== "function") {
            return "";
        }
        adapter.notify("canvasUse", canvas);
        var width = "width" in options ? +options.width : canvas.width;
        var height = "height" in options ? +options.height : canvas.height;
        var quality = +options.quality;
        return context.toTempFilePathSync(+options.x || 0, +options.y || 0, width, height,
            "destWidth" in options ? +options.destWidth : width, "destHeight" in options ? +options.destHeight : height,
            options.fileType === "jpg", quality > 0 && quality <= 1 ? quality : 1) || "";
    }
    Canvas.prototype.toTempFilePathSync = function (options) {
        var path = tempFile(this, options);
        if (!path) {
            throw new Error("toTempFilePathSync:fail");
        }
        return path;
    };
    Canvas.prototype.toTempFilePath = function (options) {
        var path = tempFile(this, options);
        wa.answer("toTempFilePath", options, !!path, path ? { tempFilePath: path } : "");
    };

    var screenCanvas = null;
    // The screen canvas covers the window: its picture fills the window whatever its size, which
    // starts at the window's size in device pixels.
    function coverWindow() {
        native.setCanvasStyleLeft(0);
        native.setCanvasStyleTop(0);
        native.setCanvasStyleWidth(native.getWindowInnerWidth());
        native.setCanvasStyleHeight(native.getWindowInnerHeight());
    }
    WAGame.createCanvas = function () {
        if (screenCanvas) {
            return new Canvas(native.createCanvas(false));
        }
        screenCanvas = new Canvas(native.createCanvas(true));
        var ratio = native.getDevicePixelRatio() || 1;
        screenCanvas.width = Math.round(native.getWindowInnerWidth() * ratio);
        screenCanvas.height = Math.round(native.getWindowInnerHeight() * ratio);
        coverWindow();
        return screenCanvas;
    };
    wa.hook("onResize", function () {
        if (screenCanvas) {
            coverWindow();
        }
    });

    // ---- images ------------------------------------------------------------------------------

    // A picture from a package or user path, a data URL or an http(s) URL; onload or onerror
    // after it loaded. A new src loads into a new native image (one keeps its first picture).
    function GameImage() {
        Object.defineProperty(this, "_image", { value: null, writable: true });
        Object.defineProperty(this, "_loads", { value: 0, writable: true });
        Object.defineProperty(this, "_src", { value: "", writable: true });
        Object.defineProperty(this, "_loaded", { value: false, writable: true });
        this.complete = true;
        this.onload = null;
        this.onerror = null;
    }
    GameImage.prototype._finish = function (load, ok) {
        if (load !== this._loads) {
            return;
        }
        this._loaded = ok;
        this.complete = true;
        var handler = ok ? this.onload : this.onerror;
        if (typeof handler === "function") {
            handler.call(this, { type: ok ? "load" : "error", target: this });
        }
    };
    Object.defineProperties(GameImage.prototype, {
        src: {
            get: function () { return this._src; },
            set: function (url) {
                url = String(url);
                this._src = url;
                var load = ++this._loads, element = this;
                var image = this._image = native.Image ? new native.Image() : null;
                this._loaded = false;
                this.complete = false;
                if (!image || !url) {
                    wa.later(function () { element._finish(load, false); });
                    return;
                }
                image.onload = function () { element._finish(load, true); };
                image.onerror = function () { element._finish(load, false); };
                if (/^data:/i.test(url)) {
                    image.loadByBase64(url);
                } else if (/^https?:/i.test(url)) {
                    native.loadResource(url, {
                        onSuccess: function (address, path) { image.loadByPath(path); },
                        onError: function () { element._finish(load, false); },
                        // A server that never answers ends in the network's time-out: an error as well.
                        onTimeout: function () { element._finish(load, false); },
                        onAbort: function () { element._finish(load, false); }
                    });
                } else {
                    image.loadByPath(localPath(url));
                }
            },
            enumerable: true
        },
        width: { get: function () { return this._loaded ? this._image.width : 0; }, enumerable: true },
        height: { get: function () { return this._loaded ? this._image.height : 0; }, enumerable: true }
    });

    // A user path is read from its file on disk; a package path as it is.
    function localPath(path) {
        if (/^user:\/\//.test(path) && native.fs) {
            return native.fs.toDiskPath(path);
        }
        return path.replace(/^\.?\//, "");
    }

    WAGame.createImage = function () { return new GameImage(); };

    // ---- fonts -------------------------------------------------------------------------------

    // The family name of a font file of the package, for the canvases' font text; null when it
    // does not load.
    WAGame.loadFont = function (path) {
        var loaded = wa.parseJson(native.gameLoadFont(localPath(String(path))));
        return loaded && loaded.name ? String(loaded.name) : null;
    };

    wa.Canvas = Canvas;
    wa.localPath = localPath;
})(typeof tavix_native === "object" ? tavix_native : null);
