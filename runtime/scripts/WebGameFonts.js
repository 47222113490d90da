// The web-game adapter's web fonts: FontFace, whose url() sources are downloaded into the cache
// (or read from the game's files) and registered with the runtime's fonts, and the document's
// FontFaceSet. A canvas font names a family; a loaded face of that family in document.fonts is
// what the canvas then draws with, as in a browser.
(function (native) {
    "use strict";

    var adapter = native && native._adapter;
    if (!adapter || adapter.fonts || !adapter.parseCanvasFont) {
        return;
    }
    var base = adapter.base;
    var EventTarget = base.EventTarget, DOMException = base.DOMException, resolveUrl = base.resolveUrl;
    var Event = base.Event;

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

    // The file of font bytes (kept by the runtime, one per content); null when they hold no font.
    function fileOfBytes(bytes) {
        return typeof native.webLoadFontData === "function" ? native.webLoadFontData(bytes) || null : null;
    }

    // The file of a font source, as media elements fetch theirs (http(s) sources through the
    // download cache, others from the game's files; what data: and blob: URLs hold, on a later
    // task as a download's answer). `done(path)` gets null when there is none.
    function fetchFontFile(url, done) {
        var resolved = resolveUrl(url);
        if (/^(data|blob):/i.test(resolved)) {
            var body = adapter.localBody ? adapter.localBody(resolved, "GET") : null;
            base.setTimeout(native._outside.entry(function () { done(body ? fileOfBytes(body.bytes) : null); }), 0);
            return;
        }
        if (!adapter.fetchSource) {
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
        var binary = source instanceof ArrayBuffer || ArrayBuffer.isView(source);
        face._sources = typeof source === "string" || source instanceof String ? parseSources(source) : binary ? [] : null;
        if (bad || !face._sources) {
            face._fail(new DOMException("Failed to construct 'FontFace': The source provided ('" + String(source) +
                                        "') could not be parsed as a value list.", "SyntaxError"));
        } else if (binary) {
            // Bytes given at once are the face at once, as in a browser: loaded, or an error.
            var bytes = source instanceof ArrayBuffer ? new Uint8Array(source) :
                new Uint8Array(source.buffer, source.byteOffset, source.byteLength);
            var path = bytes.length ? fileOfBytes(bytes) : null;
            if (path) {
                face._path = path;
                face._status = LOADED;
                face._settle(null);
            } else {
                face._fail(new DOMException("Failed to construct 'FontFace': The font data could not be parsed.",
                                            "SyntaxError"));
            }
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
        fontSet._loadStarted(face);
        loadFirstFont(face._sources, function (path) {
            if (!path) {
                face._fail(new DOMException("A network error occurred.", "NetworkError"));
            } else {
                face._path = path;
                face._status = LOADED;
                face._settle(null);
                fontSet._changed();
            }
            fontSet._loadEnded(face);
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


    function FontFaceSet() {
        EventTarget.call(this);
        this._faces = new Set();
        this._loading = 0;
        // Counts changes of the set and its faces, so canvases know to look up their family again.
        this._version = 0;
        this._run = null;
        this.ready = Promise.resolve(this);
        this.onloading = this.onloadingdone = this.onloadingerror = null;
    }
    FontFaceSet.prototype = Object.create(EventTarget.prototype);
    FontFaceSet.prototype.constructor = FontFaceSet;
    FontFaceSet.prototype._changed = function () { this._version++; };
    // A face of the set starting to load makes the set fire "loading" (once for a run of loads);
    // when the last of the run ends, "loadingdone" with the faces that loaded and, if any failed,
    // "loadingerror" with those, each on a task of its own as in a browser.
    FontFaceSet.prototype._fireLater = function (type, faces) {
        var set = this;
        base.setTimeout(native._outside.entry(function () {
            set.dispatchEvent(new FontFaceSetLoadEvent(type, { fontfaces: faces }));
        }), 0);
    };
    FontFaceSet.prototype._loadStarted = function (face) {
        var set = this;
        if (set._loading++ === 0) {
            set.ready = new Promise(function (resolve) { set._ready = resolve; });
        }
        if (set._faces.has(face)) {
            if (!set._run) {
                set._run = { loaded: [], failed: [], pending: 0 };
                set._fireLater("loading", []);
            }
            set._run.pending++;
            face._run = set._run;
        }
    };
    FontFaceSet.prototype._loadEnded = function (face) {
        var run = face._run;
        if (run) {
            face._run = null;
            (face._status === LOADED ? run.loaded : run.failed).push(face);
            if (--run.pending === 0 && run === this._run) {
                this._run = null;
                this._fireLater("loadingdone", run.loaded);
                if (run.failed.length) {
                    this._fireLater("loadingerror", run.failed);
                }
            }
        }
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
    FontFaceSet.prototype.has = function (face) {
        sheetFaces();
        return this._faces.has(face);
    };
    FontFaceSet.prototype.clear = function () {
        this._faces.clear();
        this._changed();
    };
    FontFaceSet.prototype.forEach = function (callback, thisArg) {
        sheetFaces();
        var set = this;
        set._faces.forEach(function (face) { callback.call(thisArg, face, face, set); });
    };
    FontFaceSet.prototype.values = FontFaceSet.prototype.keys = function () {
        sheetFaces();
        return this._faces.values();
    };
    FontFaceSet.prototype.entries = function () {
        sheetFaces();
        return this._faces.entries();
    };
    FontFaceSet.prototype[Symbol.iterator] = FontFaceSet.prototype.values;
    // The faces of the set whose family the font names.
    FontFaceSet.prototype._matching = function (font) {
        sheetFaces();
        // Read as a canvas reads its font.
        var parsed = adapter.parseCanvasFont(String(font), 16);
        if (!parsed) {
            throw new DOMException("Failed to execute 'check' on 'FontFaceSet': Could not resolve '" + font +
                                   "' as a font.", "SyntaxError");
        }
        var families = parsed.names.map(familyKey), weight = parsed.weight, italic = parsed.style !== "";
        // Of each family, the faces nearest the weight and style the font asks for.
        var found = [];
        families.forEach(function (key) {
            var nearest = Infinity, faces = [];
            this._faces.forEach(function (face) {
                if (familyKey(face.family) !== key) {
                    return;
                }
                var d = distance(face, weight, italic);
                if (d < nearest) {
                    nearest = d;
                    faces = [face];
                } else if (d === nearest) {
                    faces.push(face);
                }
            });
            found = found.concat(faces);
        }, this);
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
        get: function () {
            sheetFaces();
            return this._faces.size;
        },
        configurable: true
    });
    Object.defineProperty(FontFaceSet.prototype, "status", {
        get: function () { return this._loading ? "loading" : "loaded"; }, configurable: true
    });

    function FontFaceSetLoadEvent(type, init) {
        if (!(this instanceof FontFaceSetLoadEvent)) {
            throw new TypeError("Failed to construct 'FontFaceSetLoadEvent': Please use the 'new' operator.");
        }
        Event.call(this, type, init);
        var faces = init && init.fontfaces ? Array.prototype.slice.call(init.fontfaces) : [];
        Object.defineProperty(this, "fontfaces", { value: Object.freeze(faces), enumerable: true });
    }
    FontFaceSetLoadEvent.prototype = Object.create(Event.prototype);
    FontFaceSetLoadEvent.prototype.constructor = FontFaceSetLoadEvent;

    var fontSet = new FontFaceSet();

    // A face's weight as the numbers it covers ([least, most]).
    function weightRange(face) {
        var parts = face._weight.split(" ").map(function (part) {
            return part === "bold" ? 700 : part === "normal" ? 400 : Number(part);
        });
        return [Math.min.apply(null, parts), Math.max.apply(null, parts)];
    }
    // How far a face is from the weight and style asked for, as CSS font matching ranks faces
    // (lower is nearer): the style first, then the weight in the order CSS tries them.
    function distance(face, weight, italic) {
        var style = face._style === "normal" ? 0 : face._style === "italic" ? 1 : 2;
        var styleRank = italic ? [2, 0, 1][style] : [0, 2, 1][style];
        var range = weightRange(face), weightRank;
        if (weight >= range[0] && weight <= range[1]) {
            weightRank = 0;
        } else {
            var below = range[1] < weight, gap = below ? weight - range[1] : range[0] - weight;
            // Asked 400-500: heavier up to 500 first, then lighter, then heavier past 500. Asked
            // under 400: lighter first; over 500: heavier first.
            var first = weight >= 400 && weight <= 500 ? !below && range[0] <= 500 : weight < 400 ? below : !below;
            var second = weight >= 400 && weight <= 500 ? below : !first;
            weightRank = first ? gap : second ? 1000 + gap : 2000 + gap;
        }
        return styleRank * 10000 + weightRank;
    }

    // What a canvas font's families (keys, in order) stand for: the file of the face of the set
    // nearest the weight and style asked for, in the first family whose nearest face has loaded,
    // and whether the runtime is to embolden or slant it (the face is lighter or upright); null
    // when none is before the first generic family.
    function faceOfFamilies(families, weight, style) {
        sheetFaces();
        var italic = style === "italic" || style === "oblique";
        for (var i = 0; i < families.length; ++i) {
            var key = familyKey(families[i]), best = null, bestDistance = Infinity;
            fontSet._faces.forEach(function (face) {
                var d = familyKey(face.family) === key && face._status !== ERROR ? distance(face, weight, italic) : Infinity;
                if (d < bestDistance) {
                    best = face;
                    bestDistance = d;
                }
            });
            // The face asked for is still to come: it starts loading, and the text meanwhile
            // takes the fonts after it, as in a browser.
            if (best && best._status === UNLOADED) {
                best.load();
            }
            if (best && best._status === LOADED) {
                return {
                    path: best._path,
                    bold: weight >= 600 && weightRange(best)[1] < 600,
                    italic: italic && best._style === "normal"
                };
            }
            if (genericFamilies.test(key)) {
                return null;
            }
        }
        return null;
    }
    function fileOfFamilies(families) {
        var face = faceOfFamilies(families, 400, "");
        return face ? face.path : null;
    }

    // ---- faces of the page's style sheets --------------------------------------------------

    // The @font-face rules of the page's <style> elements become faces of document.fonts (read once
    // per element, when the set or a canvas font is first asked about after it), which load when a
    // canvas font or document.fonts.load asks for their family, as in a browser.
    var cssDescriptors = { "font-style": "style", "font-weight": "weight", "font-stretch": "stretch",
                           "unicode-range": "unicodeRange", "font-display": "display" };
    // The elements already read (an element stays the same object for as long as it lives).
    var readStyles = new WeakSet();
    function sheetFaces() {
        var documentObject = adapter.dom && adapter.dom.document;
        if (!documentObject || typeof documentObject.getElementsByTagName !== "function") {
            return;
        }
        var styles = documentObject.getElementsByTagName("style");
        for (var i = 0; i < styles.length && i < 256; ++i) {
            var element = styles[i];
            if (readStyles.has(element)) {
                continue;
            }
            readStyles.add(element);
            var text = String(element.textContent || "").replace(/\/\*[\s\S]*?\*\//g, "");
            var rule = /@font-face\s*\{([^}]*)\}/gi, match;
            for (var count = 0; (match = rule.exec(text)) && count < 256; ++count) {
                addSheetFace(match[1]);
            }
        }
    }
    function addSheetFace(body) {
        var family = null, source = null, descriptors = {};
        body.split(";").forEach(function (declaration) {
            var colon = declaration.indexOf(":");
            if (colon < 0) {
                return;
            }
            var name = declaration.slice(0, colon).trim().toLowerCase(), value = declaration.slice(colon + 1).trim();
            if (name === "font-family") {
                var quoted = /^(["'])(.*)\1$/.exec(value);
                family = quoted ? quoted[2] : value;
            } else if (name === "src") {
                source = value;
            } else if (cssDescriptors[name]) {
                descriptors[cssDescriptors[name]] = value;
            }
        });
        if (!family || !source) {
            return;
        }
        var face = new FontFace(family, source, descriptors);
        if (face._status !== ERROR) {
            face._fromSheet = true;
            fontSet._faces.add(face);
            fontSet._changed();
        }
    }

    adapter.fonts = {
        FontFace: FontFace,
        FontFaceSet: FontFaceSet,
        FontFaceSetLoadEvent: FontFaceSetLoadEvent,
        set: fontSet,
        version: function () { return fontSet._version; },
        fileOfFamilies: fileOfFamilies,
        faceOfFamilies: faceOfFamilies
    };
})(typeof tavix_native === "object" ? tavix_native : null);
