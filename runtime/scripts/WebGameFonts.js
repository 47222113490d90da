// The web-game adapter's web fonts: FontFace, whose url() sources are downloaded into the cache
// (or read from the game's files) and registered with the runtime's fonts, and the document's
// FontFaceSet. A canvas font names a family; a loaded face of that family in document.fonts is
// what the canvas then draws with, as in a browser.
(function (native) {
    "use strict";

    var adapter = native && native._adapter;
    if (!adapter || adapter.fonts) {
        return;
    }
    var base = adapter.base;
    var EventTarget = base.EventTarget, DOMException = base.DOMException, resolveUrl = base.resolveUrl;

    // ---- descriptors -------------------------------------------------------------------------

    // Each descriptor's default and the values it takes (as CSS writes them, lower case); a value
    // it does not take makes the face fail with a SyntaxError, as in a browser.
    var weightValue = /^(normal|bold|[1-9]\d{0,2}(\.\d+)?|1000)$/;
    var descriptorRules = {
        style: { initial: "normal", valid: /^(normal|italic|oblique( -?\d+(\.\d+)?deg)?)$/ },
        weight: {
            initial: "normal",
            valid: function (text) {
                var parts = text.split(" ");
                return parts.length <= 2 && parts.every(function (part) {
                    return weightValue.test(part) && !(Number(part) > 1000);
                });
            }
        },
        stretch: { initial: "normal", valid: /^(normal|(ultra-|extra-|semi-)?(condensed|expanded)|\d+(\.\d+)?%)$/ },
        unicodeRange: {
            initial: "U+0-10FFFF",
            valid: /^u\+[0-9a-f?]{1,6}(-[0-9a-f]{1,6})?(\s*,\s*u\+[0-9a-f?]{1,6}(-[0-9a-f]{1,6})?)*$/i
        },
        variant: { initial: "normal", valid: /^[a-z-]+( [a-z-]+)*$/ },
        featureSettings: { initial: "normal", valid: /^(normal|"[a-z0-9 ]{4}"( (on|off|\d+))?(\s*,\s*"[a-z0-9 ]{4}"( (on|off|\d+))?)*)$/ },
        display: { initial: "auto", valid: /^(auto|block|swap|fallback|optional)$/ }
    };
    function validDescriptor(name, text) {
        var valid = descriptorRules[name].valid;
        return typeof valid === "function" ? valid(text) : valid.test(text);
    }
    function descriptorText(name, value) {
        var text = String(value).trim().replace(/\s+/g, " ");
        return name === "unicodeRange" ? text.toUpperCase().replace(/\s*,\s*/g, ", ") : text.toLowerCase();
    }

    // The sources of a `src` text: url(...) entries in order (format() and tech() hints are not
    // needed to load them); local() faces and anything else are none. Null when the text is no
    // source list at all.
    function parseSources(text) {
        var sources = [], rest = String(text).trim();
        var entry = /^(url\(\s*(?:"([^"]*)"|'([^']*)'|([^)"'\s]*))\s*\)|local\(\s*(?:"[^"]*"|'[^']*'|[^)]*)\s*\))((?:\s*(?:format|tech)\([^)]*\))*)\s*(,\s*|$)/i;
        for (var guard = 0; rest && guard < 64; ++guard) {
            var match = entry.exec(rest);
            if (!match) {
                return null;
            }
            if (/^url/i.test(match[1])) {
                sources.push(match[2] !== undefined ? match[2] : match[3] !== undefined ? match[3] : match[4]);
            }
            rest = rest.slice(match[0].length);
        }
        return rest ? null : sources;
    }

    // ---- loading -----------------------------------------------------------------------------

    // The file of a font source, as media elements fetch theirs (http(s) sources through the
    // download cache, others from the game's files); data: and blob: URLs have none here.
    // `done(path)` gets null when there is none.
    function fetchFontFile(url, done) {
        if (/^(data|blob):/i.test(resolveUrl(url)) || !adapter.fetchSource) {
            done(null);
            return;
        }
        adapter.fetchSource(url, done);
    }

    // The first source that downloads and holds a font: `done(path)`, or null when none does.
    function loadFirstFont(sources, done) {
        var next = 0;
        (function tryNext() {
            if (next >= sources.length || typeof native.webLoadFont !== "function") {
                done(null);
                return;
            }
            fetchFontFile(sources[next++], function (path) {
                if (path && native.webLoadFont(String(path))) {
                    done(String(path));
                } else {
                    tryNext();
                }
            });
        })();
    }

    // ---- FontFace ----------------------------------------------------------------------------

    var UNLOADED = "unloaded", LOADING = "loading", LOADED = "loaded", ERROR = "error";

    function FontFace(family, source, descriptors) {
        if (!(this instanceof FontFace)) {
            throw new TypeError("Failed to construct 'FontFace': Please use the 'new' operator.");
        }
        if (arguments.length < 2) {
            throw new TypeError("Failed to construct 'FontFace': 2 arguments required, but only " +
                                arguments.length + " present.");
        }
        var face = this;
        descriptors = descriptors || {};
        face._family = String(family);
        face._status = UNLOADED;
        face._path = null;
        face.loaded = new Promise(function (resolve, reject) {
            face._settle = function (error) {
                if (error) {
                    reject(error);
                } else {
                    resolve(face);
                }
            };
        });
        // A face that failed is often never asked about: its rejection is no unhandled one.
        face.loaded.catch(function () {});
        var bad = false;
        Object.keys(descriptorRules).forEach(function (name) {
            var given = descriptors[name];
            var text = given === undefined ? descriptorRules[name].initial : descriptorText(name, given);
            if (!validDescriptor(name, text)) {
                bad = true;
                text = descriptorRules[name].initial;
            }
            face["_" + name] = text;
        });
        face._sources = typeof source === "string" || source instanceof String ? parseSources(source) : null;
        if (bad || !face._sources) {
            face._fail(new DOMException("Failed to construct 'FontFace': The source provided ('" + String(source) +
                                        "') could not be parsed as a value list.", "SyntaxError"));
        }
    }
    FontFace.prototype._fail = function (error) {
        this._status = ERROR;
        this._settle(error);
        fontSet._changed();
    };
    FontFace.prototype.load = function () {
        var face = this;
        if (face._status !== UNLOADED) {
            return face.loaded;
        }
        face._status = LOADING;
        fontSet._loadStarted();
        loadFirstFont(face._sources, function (path) {
            if (!path) {
                face._fail(new DOMException("A network error occurred.", "NetworkError"));
            } else {
                face._path = path;
                face._status = LOADED;
                face._settle(null);
                fontSet._changed();
            }
            fontSet._loadEnded();
        });
        return face.loaded;
    };
    Object.defineProperty(FontFace.prototype, "status", {
        get: function () { return this._status; }, configurable: true
    });
    Object.defineProperty(FontFace.prototype, "family", {
        get: function () { return this._family; },
        set: function (value) {
            this._family = String(value);
            fontSet._changed();
        },
        configurable: true
    });
    Object.keys(descriptorRules).forEach(function (name) {
        Object.defineProperty(FontFace.prototype, name, {
            get: function () { return this["_" + name]; },
            set: function (value) {
                var text = descriptorText(name, value);
                if (!validDescriptor(name, text)) {
                    throw new DOMException("Failed to set the '" + name + "' property on 'FontFace': The provided value ('" +
                                           String(value) + "') could not be parsed.", "SyntaxError");
                }
                this["_" + name] = text;
            },
            configurable: true
        });
    });

    // ---- FontFaceSet -------------------------------------------------------------------------

    // A family as CSS compares it: without its quotes, in lower case.
    function familyKey(name) {
        var text = String(name).trim(), quoted = /^(["'])(.*)\1$/.exec(text);
        return (quoted ? quoted[2] : text.replace(/\s+/g, " ")).toLowerCase();
    }
    var genericFamilies = /^(serif|sans-serif|monospace|cursive|fantasy|system-ui|ui-[a-z-]+|math|emoji)$/;

    // The families of a CSS font shorthand ("bold 20px A, 'B'"); null when it is none.
    function familiesOfFont(text) {
        var size = /(^|\s)[+]?(?:\d+\.?\d*|\.\d+)(?:e[+-]?\d+)?(?:px|pt|pc|in|cm|mm|q|em|rem|%)(?:\s*\/\s*[^\s,]+)?\s+/i
            .exec(String(text));
        return size ? String(text).slice(size.index + size[0].length).split(",").map(familyKey) : null;
    }

    function FontFaceSet() {
        EventTarget.call(this);
        this._faces = new Set();
        this._loading = 0;
        // Counts changes of the set and its faces, so canvases know to look up their family again.
        this._version = 0;
        this.ready = Promise.resolve(this);
    }
    FontFaceSet.prototype = Object.create(EventTarget.prototype);
    FontFaceSet.prototype.constructor = FontFaceSet;
    FontFaceSet.prototype._changed = function () { this._version++; };
    FontFaceSet.prototype._loadStarted = function () {
        var set = this;
        if (set._loading++ === 0) {
            set.ready = new Promise(function (resolve) { set._ready = resolve; });
        }
    };
    FontFaceSet.prototype._loadEnded = function () {
        if (--this._loading === 0 && this._ready) {
            var resolve = this._ready;
            this._ready = null;
            resolve(this);
        }
    };
    FontFaceSet.prototype.add = function (face) {
        if (!(face instanceof FontFace)) {
            throw new TypeError("Failed to execute 'add' on 'FontFaceSet': parameter 1 is not of type 'FontFace'.");
        }
        this._faces.add(face);
        this._changed();
        return this;
    };
    FontFaceSet.prototype.delete = function (face) {
        var had = this._faces.delete(face);
        this._changed();
        return had;
    };
    FontFaceSet.prototype.has = function (face) { return this._faces.has(face); };
    FontFaceSet.prototype.clear = function () {
        this._faces.clear();
        this._changed();
    };
    FontFaceSet.prototype.forEach = function (callback, thisArg) {
        var set = this;
        set._faces.forEach(function (face) { callback.call(thisArg, face, face, set); });
    };
    FontFaceSet.prototype.values = FontFaceSet.prototype.keys = function () { return this._faces.values(); };
    FontFaceSet.prototype.entries = function () { return this._faces.entries(); };
    FontFaceSet.prototype[Symbol.iterator] = function () { return this._faces.values(); };
    // The faces of the set whose family the font names.
    FontFaceSet.prototype._matching = function (font) {
        var families = familiesOfFont(font);
        if (!families) {
            throw new DOMException("Failed to execute 'check' on 'FontFaceSet': Could not resolve '" + font +
                                   "' as a font.", "SyntaxError");
        }
        var found = [];
        this._faces.forEach(function (face) {
            if (families.indexOf(familyKey(face.family)) >= 0) {
                found.push(face);
            }
        });
        return found;
    };
    FontFaceSet.prototype.check = function (font) {
        return this._matching(font).every(function (face) { return face.status === LOADED; });
    };
    FontFaceSet.prototype.load = function (font) {
        var faces;
        try {
            faces = this._matching(font);
        } catch (error) {
            return Promise.reject(error);
        }
        return Promise.all(faces.map(function (face) { return face.load(); }));
    };
    Object.defineProperty(FontFaceSet.prototype, "size", {
        get: function () { return this._faces.size; }, configurable: true
    });
    Object.defineProperty(FontFaceSet.prototype, "status", {
        get: function () { return this._loading ? "loading" : "loaded"; }, configurable: true
    });

    var fontSet = new FontFaceSet();

    // The file a canvas font's families (keys, in order) stand for: that of the first one a loaded
    // face of the set has, before the first generic family; null when none.
    function fileOfFamilies(families) {
        for (var i = 0; i < families.length; ++i) {
            var key = familyKey(families[i]), path = null;
            fontSet._faces.forEach(function (face) {
                if (!path && face._status === LOADED && familyKey(face.family) === key) {
                    path = face._path;
                }
            });
            if (path || genericFamilies.test(key)) {
                return path;
            }
        }
        return null;
    }

    adapter.fonts = {
        FontFace: FontFace,
        FontFaceSet: FontFaceSet,
        set: fontSet,
        version: function () { return fontSet._version; },
        fileOfFamilies: fileOfFamilies
    };
})(typeof tavix_native === "object" ? tavix_native : null);
