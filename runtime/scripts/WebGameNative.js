// The native display list's writer. A game engine with native-render support wraps each of its
// display objects in a NativeDisplayObject, whose setters append commands to one shared word
// buffer; the buffer goes to tavix_native.nrUpdate once per frame (or when it is full), and the
// native side replays it against its node tree. This part holds the buffer, its word writers and
// the commands on nodes; WebGameNativeContent.js adds the content commands.
(function (native) {
    "use strict";

    var adapter = native && native._adapter;
    if (!adapter) {
        return;
    }
    var global = native.global || Function("return this")();
    native.nrABIVersion = 5;
    native.nrParticleABIVersion = 1;
    native.nativeRenderActive = false;
    if (global.nativeRender !== true || !native.NrNode) {
        return;
    }

    var kWords = 800000;
    var kHeaderWords = 2;
    var buffer = null, i32 = null, f32 = null, u8 = null, f64 = null;
    var commandCount = 0;
    var next = kHeaderWords;
    var initialized = false;
    var initCallbacks = [];
    // Font names the game registered, and the files they stand for.
    var customFonts = Object.create(null);

    // ---- the buffer --------------------------------------------------------------------------

    function initNativeRender() {
        if (initialized) {
            return;
        }
        initialized = true;
        native.nrInit();
        buffer = new ArrayBuffer(kWords * 4);
        i32 = new Int32Array(buffer);
        f32 = new Float32Array(buffer);
        u8 = new Uint8Array(buffer);
        f64 = new Float64Array(buffer);
        native.nativeRenderActive = true;
        var callbacks = initCallbacks;
        initCallbacks = [];
        callbacks.forEach(function (callback) { callback(); });
        var last = native.performanceNow();
        adapter.frameEnd.push(function () {
            var now = native.performanceNow();
            native.nrUpdateCallbackList(now - last);
            last = now;
        });
    }

    // Sends what the buffer holds; nothing when it holds only its header.
    function update() {
        if (next === kHeaderWords) {
            return;
        }
        i32[0] = commandCount;
        i32[1] = next;
        commandCount = 0;
        next = kHeaderWords;
        native.nrUpdate(buffer);
    }

    function updateNativeRender() {
        initNativeRender();
        update();
    }

    // Room for a command of `words` words: the buffer is sent first when they do not fit, so a
    // command never straddles two batches. A command larger than an empty buffer is dropped.
    function begin(id, words, commands) {
        if (words > kWords - kHeaderWords) {
            console.error("NativeDisplayObject: command " + id + " does not fit the buffer");
            return false;
        }
        initNativeRender();
        if (kWords < next + words) {
            update();
        }
        i32[next++] = id;
        commandCount += commands || 1;
        return true;
    }

    function int(value) {
        i32[next++] = value | 0;
    }
    function float(value) {
        f32[next++] = +value;
    }
    function flag(value) {
        i32[next++] = value ? 1 : 0;
    }

    // Float64 runs begin on an even word: one pad word first when needed (counted in `words`
    // by the caller as one spare word).
    function doubles(values) {
        if (next & 1) {
            i32[next++] = 0;
        }
        for (var k = 0; k < values.length; ++k) {
            f64[next >> 1] = +values[k];
            next += 2;
        }
    }

    // UTF-8 up to the first U+0000, surrogate pairs as four bytes.
    function utf8Length(text) {
        var bytes = 0;
        for (var k = 0; k < text.length; ++k) {
            var c = text.charCodeAt(k);
            if (c === 0) {
                break;
            }
            if (c < 0x80) {
                bytes += 1;
            } else if (c < 0x800) {
                bytes += 2;
            } else if (c >= 0xD800 && c <= 0xDBFF && (text.charCodeAt(k + 1) & 0xFC00) === 0xDC00) {
                bytes += 4;
                ++k;
            } else {
                bytes += 3;
            }
        }
        return bytes;
    }
    function stringWords(text) {
        return (utf8Length(text) + 4) >> 2;
    }
    function string(text) {
        var at = next * 4;
        for (var k = 0; k < text.length; ++k) {
            var c = text.charCodeAt(k);
            if (c === 0) {
                break;
            }
            if (c < 0x80) {
                u8[at++] = c;
            } else if (c < 0x800) {
                u8[at++] = 0xC0 | (c >> 6);
                u8[at++] = 0x80 | (c & 0x3F);
            } else if (c >= 0xD800 && c <= 0xDBFF && (text.charCodeAt(k + 1) & 0xFC00) === 0xDC00) {
                var point = 0x10000 + ((c - 0xD800) << 10) + (text.charCodeAt(++k) - 0xDC00);
                u8[at++] = 0xF0 | (point >> 18);
                u8[at++] = 0x80 | ((point >> 12) & 0x3F);
                u8[at++] = 0x80 | ((point >> 6) & 0x3F);
                u8[at++] = 0x80 | (point & 0x3F);
            } else {
                // A lone surrogate goes as U+FFFD, as text leaving a browser's script does.
                c = (c & 0xF800) === 0xD800 ? 0xFFFD : c;
                u8[at++] = 0xE0 | (c >> 12);
                u8[at++] = 0x80 | ((c >> 6) & 0x3F);
                u8[at++] = 0x80 | (c & 0x3F);
            }
        }
        u8[at] = 0;
        next += ((at - next * 4) + 4) >> 2;
    }

    // ---- ids ---------------------------------------------------------------------------------

    // A node argument: a NativeDisplayObject, a display object holding one, or an id.
    function nodeId(value) {
        if (value instanceof NativeDisplayObject) {
            return value.id;
        }
        if (value && value.$nativeDisplayObject instanceof NativeDisplayObject) {
            return value.$nativeDisplayObject.id;
        }
        return typeof value === "number" ? value | 0 : -1;
    }

    // A bitmap-data argument: a NativeBitmapData, a bitmap data holding one, or an id; 0 is none.
    function isNativeBitmapData(value) {
        return !!value && typeof value.addCompressTextureData === "function";
    }
    function bitmapDataId(value) {
        if (isNativeBitmapData(value)) {
            return value.nativeId;
        }
        if (value && isNativeBitmapData(value.$nativeBitmapData)) {
            return value.$nativeBitmapData.nativeId;
        }
        return typeof value === "number" ? value | 0 : 0;
    }

    // A rectangle given as an object or as four numbers; none gives zeros.
    function rectValues(args) {
        var r = args[0];
        if (r && typeof r === "object") {
            return [r.x, r.y, r.width, r.height];
        }
        return [args[0] || 0, args[1] || 0, args[2] || 0, args[3] || 0];
    }

    // ---- NativeDisplayObject -----------------------------------------------------------------

    function NativeDisplayObject(type) {
        initNativeRender();
        // The script object keeps the native node: when it is collected the node goes too.
        Object.defineProperty(this, "$nrNode", { value: new native.NrNode(type | 0) });
        this.id = this.$nrNode.nativeId;
    }

    // Commands of a node and fixed arguments, written from a table: "f" float, "i" int, "b" flag,
    // "n" node id, "d" bitmap-data id.
    var simple = {
        removeChild: [2, "n"],
        addChildAt: [3, "ni"],
        swapChild: [4, "ii"],
        sortChildren: [177, ""],
        setSortableChildren: [178, "b"],
        setZIndex: [176, "f"],
        setX: [101, "f"],
        setY: [102, "f"],
        setRotation: [103, "f"],
        setScaleX: [104, "f"],
        setScaleY: [105, "f"],
        setSkewX: [106, "f"],
        setSkewY: [107, "f"],
        setAlpha: [108, "f"],
        setWidth: [114, "f"],
        setHeight: [115, "f"],
        setAnchorOffsetX: [116, "f"],
        setAnchorOffsetY: [117, "f"],
        setVisible: [118, "b"],
        setBlendMode: [126, "i"],
        setCacheAsBitmap: [135, "b"],
        setTint: [179, "i"],
        setSmoothing: [180, "b"],
        setBitmapDataToMesh: [169, "d"],
        setBitmapDataToParticle: [170, "d"],
        setStopToParticle: [903, "b"],
        setIsTyping: [137, "b"],
        setEndFill: [154, ""],
        setDrawRect: [156, "ffff"],
        setDrawRoundRect: [157, "ffffff"],
        setDrawCircle: [158, "fff"],
        setDrawEllipse: [159, "ffff"],
        setMoveTo: [160, "ff"],
        setLineTo: [161, "ff"],
        setCurveTo: [162, "ffff"],
        setCubicCurveTo: [163, "ffffff"],
        setDrawArc: [164, "fffffb"],
        setGraphicsClear: [165, ""]
    };
    var writers = { f: float, i: int, b: flag, n: function (v) { int(nodeId(v)); }, d: function (v) { int(bitmapDataId(v)); } };
    // One-value setters run per node per frame (positions, alpha, visibility): written straight,
    // without walking the argument kinds.
    var oneValue = {
        f: function (id) {
            return function (value) {
                if (begin(id, 3)) {
                    i32[next] = this.id;
                    f32[next + 1] = +value;
                    next += 2;
                }
            };
        },
        i: function (id) {
            return function (value) {
                if (begin(id, 3)) {
                    i32[next] = this.id;
                    i32[next + 1] = value | 0;
                    next += 2;
                }
            };
        },
        b: function (id) {
            return function (value) {
                if (begin(id, 3)) {
                    i32[next] = this.id;
                    i32[next + 1] = value ? 1 : 0;
                    next += 2;
                }
            };
        }
    };
    Object.keys(simple).forEach(function (name) {
        var id = simple[name][0], kinds = simple[name][1];
        if (kinds.length === 1 && oneValue[kinds]) {
            NativeDisplayObject.prototype[name] = oneValue[kinds](id);
            return;
        }
        NativeDisplayObject.prototype[name] = function () {
            if (!begin(id, 2 + kinds.length)) {
                return;
            }
            int(this.id);
            for (var k = 0; k < kinds.length; ++k) {
                writers[kinds[k]](arguments[k]);
            }
        };
    });

    var proto = NativeDisplayObject.prototype;

    proto.setChildrenSortMode = function (mode) {
        if (begin(5, 3)) {
            int(this.id);
            int(mode === "increaseY" ? 1 : mode === "decreaseY" ? 2 : 0);
        }
    };
    proto.setMatrix = function (a, b, c, d, tx, ty) {
        var m = a && typeof a === "object" ? [a.a, a.b, a.c, a.d, a.tx, a.ty] : [a, b, c, d, tx, ty];
        if (begin(125, 8)) {
            int(this.id);
            m.forEach(float);
        }
    };
    function rectCommand(id) {
        return function () {
            if (begin(id, 6)) {
                int(this.id);
                rectValues(arguments).forEach(float);
            }
        };
    }
    proto.setMaskRect = rectCommand(127);
    proto.setScrollRect = rectCommand(128);
    // No grid (null) turns the grid off.
    proto.setScale9Grid = function (grid) {
        var values = grid === null || grid === undefined ? [0, 0, -1, -1] : rectValues(arguments);
        if (begin(124, 6)) {
            int(this.id);
            values.forEach(float);
        }
    };
    proto.setMask = function (mask) {
        if (begin(131, 3)) {
            int(this.id);
            int(mask === null || mask === undefined ? -1 : nodeId(mask));
        }
    };

    // A blur filter goes as its horizontal and vertical passes, each only with a non-zero amount.
    function filterIds(filters) {
        var ids = [];
        (filters || []).forEach(function (filter) {
            if (!filter) {
                return;
            }
            if (filter.blurXFilter || filter.blurYFilter) {
                var blurX = filter.blurX !== undefined ? filter.blurX : filter.$blurX;
                var blurY = filter.blurY !== undefined ? filter.blurY : filter.$blurY;
                if (blurX && filter.blurXFilter) {
                    ids.push(filter.blurXFilter.$id);
                }
                if (blurY && filter.blurYFilter) {
                    ids.push(filter.blurYFilter.$id);
                }
                return;
            }
            ids.push(filter.$id);
        });
        return ids;
    }
    proto.setFilters = function (filters) {
        var ids = filterIds(filters);
        if (begin(134, 3 + ids.length)) {
            int(this.id);
            int(ids.length);
            ids.forEach(int);
        }
    };

    proto.setBitmapFillMode = function (mode) {
        if (begin(150, 3)) {
            int(this.id);
            int(mode === "repeat" ? 1 : mode === "clip" ? 2 : 0);
        }
    };

    // The particle library on the engine's side is too old for native render.
    proto.setCustomData = function () {
        console.warn("NativeDisplayObject.setCustomData: the particle library does not support native render");
    };
    proto.addCallBack = function () {};

    // What WebGameNativeContent.js builds on.
    adapter.nativeRender = {
        NativeDisplayObject: NativeDisplayObject,
        begin: begin,
        int: int,
        float: float,
        flag: flag,
        doubles: doubles,
        string: string,
        stringWords: stringWords,
        nodeId: nodeId,
        bitmapDataId: bitmapDataId,
        rectValues: rectValues,
        update: update,
        customFonts: customFonts,
        onInit: function (callback) {
            if (initialized) {
                callback();
            } else {
                initCallbacks.push(callback);
            }
        }
    };

    NativeDisplayObject.init = initNativeRender;
    NativeDisplayObject.update = update;
    native.NativeDisplayObject = NativeDisplayObject;
    native.initNativeRender = initNativeRender;
    native.updateNativeRender = updateNativeRender;
    native.nrCreateArmatureDisplay = function () { return new NativeDisplayObject(14); };
    // A font name the game maps to a file: text nodes asking for the name get the file.
    var setCustomFont = native.nrSetCustomFont;
    native.nrSetCustomFont = function (name, path) {
        customFonts[String(name)] = String(path);
        setCustomFont.call(native, name, path);
    };
})(typeof tavix_native === "object" ? tavix_native : null);
