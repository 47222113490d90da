// The batched WebGL path. With tavix_native.nativeGLBatch on, the WebGL contexts of canvas
// elements append their calls as words to one shared command buffer, which GLBatch runs natively
// in one call: when the next command does not fit, before any call that answers from GL or takes
// bulk data, before a canvas is resized or read back, and at the end of every frame. Buffer and
// texture uploads of arrays up to 64 KiB and uniform arrays of any length travel in the buffer with
// their data, copied at the call as WebGL copies it.
(function (native) {
    "use strict";

    var adapter = native && native._adapter;
    var webgl = adapter && adapter.webgl;
    if (!webgl || webgl.batch || native.nativeGLBatch !== true || !native.GLBatch) {
        return;
    }
    var direct = webgl.direct;

    // The game gets each WebGL context as a plain script object over the native one: the engine
    // caches no property look-up on a native object, so every `gl.name` searched the prototype
    // chain anew, which cost more than writing the call. Native calls get the native context.
    var natives = new WeakMap();
    function nativeOf(context) {
        return natives.get(context) || context;
    }

    var kWords = 80000;
    var kSelectContext = 4001;
    var kDrawToDrawingBuffer = 4003;
    // Uploads and uniform arrays up to these sizes are copied into the buffer when called (WebGL
    // copies them then too); larger ones take the direct call.
    var kInlineBytes = 65536;
    var kInlineValues = 16384;
    var bytes = new ArrayBuffer(kWords * 4);
    var u32 = new Uint32Array(bytes), f32 = new Float32Array(bytes), u8 = new Uint8Array(bytes);
    var batch = new native.GLBatch();

    var position = 0;
    // The context id the buffer addresses now; -1 right after a flush.
    var addressed = -1;
    // The context the native side addresses after the last flush; queries go to it.
    var nativeAddressed = -1;
    // A create, draw or upload command is in the buffer that a direct buffer upload must not
    // overtake.
    var drawPending = false;
    // The batch objects and contexts the buffer names, kept alive (and their ids unused) until
    // it has run.
    var named = [];

    function flush() {
        var words = position;
        if (words > 0) {
            nativeAddressed = addressed;
        }
        position = 0;
        addressed = -1;
        drawPending = false;
        var keep = named;
        named = [];
        if (words > 0) {
            batch.nativeFlushCmd(bytes, words);
        }
        keep.length = 0;
    }

    // ---- contexts ----------------------------------------------------------------------------

    var states = new WeakMap();
    // The context asked about last and its state: games call thousands of times a frame on one
    // context, and a weak-map look-up per call costs more than writing the call.
    var lastGl = null, lastState = null;

    // The batch state of a WebGL context; null for anything the batch does not know as one.
    function stateOf(gl) {
        if (gl === lastGl && gl !== null) {
            return lastState;
        }
        if (!gl || typeof gl !== "object") {
            return null;
        }
        var state = states.get(gl);
        if (state === undefined) {
            var id = batch.getContextBatchId(nativeOf(gl));
            state = typeof id === "number" && id > 0 ? { nid: id, buffers: {}, gl: gl } : null;
            if (state && id === nativeAddressed) {
                // A dead context's id given again: the native side no longer addresses it.
                nativeAddressed = -1;
            }
            states.set(gl, state);
        }
        lastGl = gl;
        lastState = state;
        return state;
    }

    // Makes room for a command of `words` words addressed to `state`'s context.
    function begin(state, words) {
        var select = addressed === state.nid ? 0 : 2;
        if (position + select + words > kWords) {
            flush();
            select = 2;
        }
        if (select) {
            u32[position++] = kSelectContext;
            u32[position++] = state.nid;
            addressed = state.nid;
            // A context the game let go of must outlive its commands, or its id would be dead.
            named.push(state.gl);
        }
    }

    // Runs everything written so far, with `gl` the context the native side addresses last, so a
    // query that follows reads that context.
    function settle(gl) {
        var state = stateOf(gl);
        if (state && (position > 0 || nativeAddressed !== state.nid)) {
            begin(state, 0);
        }
        flush();
    }

    // ---- argument words ----------------------------------------------------------------------

    // What a create call returns: the batch object and its id, named as the direct objects are.
    function handle(object, id, kind) {
        var made = { _batchObject: object, _batchId: id };
        if (kind && typeof Symbol === "function" && Symbol.toStringTag) {
            made[Symbol.toStringTag] = kind;
        }
        return made;
    }
    function batchId(value) {
        if (value && typeof value === "object" && value._batchId > 0) {
            named.push(value);
            return value._batchId;
        }
        return 0;
    }
    function batchObject(value) {
        return value && typeof value === "object" && value._batchObject ? value._batchObject : null;
    }
    function location(value) {
        return value && typeof value === "object" && typeof value.id === "number" ? value.id : -1;
    }

    // Kinds: u integer, f float (NaN and the infinities kept, as the direct context converts), z
    // boolean, b batch object (0 for null), l uniform location (-1 for null).
    function put(kind, at, value) {
        switch (kind) {
        case "f": f32[at] = +value; break;
        case "z": u32[at] = value ? 1 : 0; break;
        case "b": u32[at] = batchId(value); break;
        case "l": u32[at] = location(value) >>> 0; break;
        default: u32[at] = value;
        }
    }

    // UTF-8 length of `text` up to its first NUL; lone surrogates count as U+FFFD.
    function utf8Length(text) {
        var length = 0;
        for (var i = 0; i < text.length; ++i) {
            var c = text.charCodeAt(i);
            if (c === 0) {
                break;
            }
            if (c < 0x80) {
                length += 1;
            } else if (c < 0x800) {
                length += 2;
            } else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.length &&
                       (text.charCodeAt(i + 1) & 0xFC00) === 0xDC00) {
                length += 4;
                ++i;
            } else {
                length += 3;
            }
        }
        return length;
    }
    // Writes `text` and its NUL from word `word` on.
    function putText(word, text) {
        var at = word * 4;
        for (var i = 0; i < text.length; ++i) {
            var c = text.charCodeAt(i);
            if (c === 0) {
                break;
            }
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.length && (text.charCodeAt(i + 1) & 0xFC00) === 0xDC00) {
                c = 0x10000 + ((c - 0xD800) << 10) + (text.charCodeAt(++i) - 0xDC00);
            } else if (c >= 0xD800 && c <= 0xDFFF) {
                c = 0xFFFD;
            }
            if (c < 0x80) {
                u8[at++] = c;
            } else if (c < 0x800) {
                u8[at++] = 0xC0 | (c >> 6);
                u8[at++] = 0x80 | (c & 0x3F);
            } else if (c < 0x10000) {
                u8[at++] = 0xE0 | (c >> 12);
                u8[at++] = 0x80 | ((c >> 6) & 0x3F);
                u8[at++] = 0x80 | (c & 0x3F);
            } else {
                u8[at++] = 0xF0 | (c >> 18);
                u8[at++] = 0x80 | ((c >> 12) & 0x3F);
                u8[at++] = 0x80 | ((c >> 6) & 0x3F);
                u8[at++] = 0x80 | (c & 0x3F);
            }
        }
        u8[at] = 0;
    }

    // ---- data carried in the buffer ------------------------------------------------------------

    var kUniformArray = 5006;
    var kNoPixels = 10;
    // Typed arrays as the native side numbers their kinds, the likeliest first; ArrayBuffer is 9.
    var arrayKinds = [[Float32Array, 7], [Uint16Array, 5], [Uint8Array, 3], [Int16Array, 1], [Int32Array, 2],
                      [Uint32Array, 6], [Int8Array, 0], [Uint8ClampedArray, 4], [Float64Array, 8]];

    // The kind of bytes that fit the buffer: a typed array or an ArrayBuffer of at most
    // kInlineBytes; -1 for anything else (a DataView, an object, a larger array).
    function inlineKind(data) {
        if (!data || typeof data !== "object" || !(data.byteLength <= kInlineBytes)) {
            return -1;
        }
        for (var i = 0; i < arrayKinds.length; ++i) {
            if (data instanceof arrayKinds[i][0]) {
                return arrayKinds[i][1];
            }
        }
        return data instanceof ArrayBuffer ? 9 : -1;
    }

    // Writes command `id`: its arguments, the data's kind and byte length, then the bytes.
    function writeData(state, id, args, data, kind) {
        var length = kind === kNoPixels ? 0 : data.byteLength;
        var count = args.length;
        var words = 3 + count + ((length + 3) >> 2);
        begin(state, words);
        u32[position] = id;
        for (var i = 0; i < count; ++i) {
            u32[position + 1 + i] = args[i];
        }
        u32[position + 1 + count] = kind;
        u32[position + 2 + count] = length;
        var at = position + 3 + count;
        if (kind === 7) {
            f32.set(data, at);
        } else if (kind === 3) {
            u8.set(data, at * 4);
        } else if (kind === 9) {
            u8.set(new Uint8Array(data), at * 4);
        } else if (length > 0) {
            u8.set(new Uint8Array(data.buffer, data.byteOffset, length), at * 4);
        }
        position += words;
        drawPending = true;
    }

    // An Array or a typed array (not a DataView): what the uniform calls take as a list of values.
    function isValueList(values) {
        return Array.isArray(values) || (ArrayBuffer.isView(values) && !(values instanceof DataView));
    }

    // Command 5006: any number of values, which the native call checks as the direct one does.
    function writeUniformArray(state, fn, where, transpose, values, ints) {
        var count = values.length;
        var words = 5 + count;
        begin(state, words);
        u32[position] = kUniformArray;
        u32[position + 1] = fn;
        u32[position + 2] = location(where) >>> 0;
        u32[position + 3] = transpose ? 1 : 0;
        u32[position + 4] = count;
        var at = position + 5;
        if (!ints && values instanceof Float32Array) {
            f32.set(values, at);
        } else {
            for (var i = 0; i < count; ++i) {
                if (ints) {
                    u32[at + i] = values[i];
                } else {
                    f32[at + i] = values[i];
                }
            }
        }
        position += words;
    }

    // ---- the batched prototype ---------------------------------------------------------------

    var below = webgl.proto;
    var proto = Object.create(below);
    webgl.proto = proto;

    // Calls that answer from GL or take bulk data run as the layer below has them (the native
    // method, or its source forms), after everything written before them.
    Object.keys(direct).forEach(function (name) {
        var call = below[name];
        proto[name] = function () {
            settle(this);
            return call.apply(nativeOf(this), arguments);
        };
    });

    // Writers for the calls games make thousands of times a frame (integers only, or a uniform
    // location and numbers), each shaped for one argument list: the general writer below reads its
    // arguments through their kinds, which the engine cannot make fast. They write what it writes.
    function fastWriter(id, kinds, fallback) {
        var draws = id === 33 || id === 34;
        switch (kinds) {
        case "u":
            return function (a) {
                var state = stateOf(this);
                if (!state) {
                    return fallback.apply(this, arguments);
                }
                begin(state, 2);
                u32[position] = id;
                u32[position + 1] = a;
                position += 2;
                return undefined;
            };
        case "uu":
            return function (a, b) {
                var state = stateOf(this);
                if (!state) {
                    return fallback.apply(this, arguments);
                }
                begin(state, 3);
                u32[position] = id;
                u32[position + 1] = a;
                u32[position + 2] = b;
                position += 3;
                return undefined;
            };
        case "uuu":
            return function (a, b, c) {
                var state = stateOf(this);
                if (!state) {
                    return fallback.apply(this, arguments);
                }
                begin(state, 4);
                u32[position] = id;
                u32[position + 1] = a;
                u32[position + 2] = b;
                u32[position + 3] = c;
                position += 4;
                if (draws) {
                    drawPending = true;
                }
                return undefined;
            };
        case "uuuu":
            return function (a, b, c, d) {
                var state = stateOf(this);
                if (!state) {
                    return fallback.apply(this, arguments);
                }
                begin(state, 5);
                u32[position] = id;
                u32[position + 1] = a;
                u32[position + 2] = b;
                u32[position + 3] = c;
                u32[position + 4] = d;
                position += 5;
                if (draws) {
                    drawPending = true;
                }
                return undefined;
            };
        case "lf":
        case "lff":
        case "lfff":
        case "lffff":
            return locationFloatsWriter(id, kinds.length - 1, fallback);
        }
        return null;
    }
    // uniform[1-4]f: the location, then `size` floats (NaN kept, as the general writer).
    function locationFloatsWriter(id, size, fallback) {
        return function (where, x, y, z, w) {
            var state = stateOf(this);
            if (!state) {
                return fallback.apply(this, arguments);
            }
            begin(state, size + 2);
            u32[position] = id;
            u32[position + 1] = location(where) >>> 0;
            f32[position + 2] = +x;
            if (size > 1) {
                f32[position + 3] = +y;
            }
            if (size > 2) {
                f32[position + 4] = +z;
            }
            if (size > 3) {
                f32[position + 5] = +w;
            }
            position += size + 2;
            return undefined;
        };
    }

    // Command writers: [id, name, argument kinds].
    var commands = [
        [1, "activeTexture", "u"], [2, "attachShader", "bb"], [4, "bindFramebuffer", "ub"],
        [5, "bindRenderbuffer", "ub"], [6, "bindTexture", "ub"], [7, "blendColor", "ffff"],
        [8, "blendEquation", "u"], [9, "blendEquationSeparate", "uu"], [10, "blendFunc", "uu"],
        [11, "blendFuncSeparate", "uuuu"], [12, "clear", "u"], [13, "clearColor", "ffff"],
        [14, "clearDepth", "f"], [15, "clearStencil", "u"], [16, "colorMask", "zzzz"],
        [17, "compileShader", "b"], [18, "copyTexImage2D", "uuuuuuuu"], [19, "copyTexSubImage2D", "uuuuuuuu"],
        [20, "cullFace", "u"], [21, "deleteBuffer", "b"], [22, "deleteFramebuffer", "b"],
        [23, "deleteProgram", "b"], [24, "deleteRenderbuffer", "b"], [25, "deleteShader", "b"],
        [26, "deleteTexture", "b"], [27, "depthFunc", "u"], [28, "depthMask", "z"], [29, "depthRange", "ff"],
        [30, "detachShader", "bb"], [31, "disable", "u"], [32, "disableVertexAttribArray", "u"],
        [33, "drawArrays", "uuu"], [34, "drawElements", "uuuu"], [35, "enable", "u"],
        [36, "enableVertexAttribArray", "u"], [39, "framebufferRenderbuffer", "uuub"],
        [40, "framebufferTexture2D", "uuubu"], [41, "frontFace", "u"], [42, "generateMipmap", "u"],
        [43, "hint", "uu"], [44, "lineWidth", "f"], [45, "linkProgram", "b"], [46, "pixelStorei", "uu"],
        [47, "polygonOffset", "ff"], [48, "renderbufferStorage", "uuuu"], [49, "sampleCoverage", "fz"],
        [50, "scissor", "uuuu"], [51, "stencilFunc", "uuu"], [52, "stencilFuncSeparate", "uuuu"],
        [53, "stencilMask", "u"], [54, "stencilMaskSeparate", "uu"], [55, "stencilOp", "uuu"],
        [56, "stencilOpSeparate", "uuuu"], [57, "texParameterf", "uuf"], [58, "texParameteri", "uuu"],
        [59, "uniform1f", "lf"], [61, "uniform1i", "lu"], [63, "uniform2f", "lff"], [65, "uniform2i", "luu"],
        [67, "uniform3f", "lfff"], [69, "uniform3i", "luuu"], [71, "uniform4f", "lffff"],
        [73, "uniform4i", "luuuu"], [79, "validateProgram", "b"], [80, "vertexAttrib1f", "uf"],
        [82, "vertexAttrib2f", "uff"], [84, "vertexAttrib3f", "ufff"], [86, "vertexAttrib4f", "uffff"],
        [88, "vertexAttribPointer", "uuuzuu"], [89, "viewport", "uuuu"]
    ];
    commands.forEach(function (row) {
        var id = row[0], name = row[1], kinds = row[2], count = kinds.length;
        var fallback = proto[name];
        var fast = fastWriter(id, kinds, fallback);
        if (fast) {
            proto[name] = fast;
            return;
        }
        proto[name] = function () {
            var state = stateOf(this);
            if (!state) {
                return fallback.apply(this, arguments);
            }
            begin(state, count + 1);
            u32[position] = id;
            for (var i = 0; i < count; ++i) {
                put(kinds.charAt(i), position + 1 + i, arguments[i]);
            }
            position += count + 1;
            if (id === 33 || id === 34) {
                drawPending = true;
            }
            return undefined;
        };
    });

    // A batch object of no kind: what useProgram(null) names, since the executor gives any
    // non-program object the null program.
    var noProgram = null;

    var written = {
        bindBuffer: proto.bindBuffer,
        useProgram: proto.useProgram
    };
    proto.bindBuffer = function (target, buffer) {
        var state = stateOf(this);
        if (!state) {
            return written.bindBuffer.apply(this, arguments);
        }
        begin(state, 3);
        u32[position] = 3;
        u32[position + 1] = target;
        u32[position + 2] = batchId(buffer);
        position += 3;
        state.buffers[u32[position - 2]] = batchObject(buffer);
        return undefined;
    };
    proto.useProgram = function (program) {
        var state = stateOf(this);
        if (!state) {
            return written.useProgram.apply(this, arguments);
        }
        if (!batchObject(program)) {
            program = noProgram || (noProgram = takeHandle());
        }
        begin(state, 2);
        u32[position] = 78;
        u32[position + 1] = batchId(program);
        position += 2;
        return undefined;
    };
    proto.drawToDrawingBuffer = function () {
        var state = stateOf(this);
        if (!state) {
            return direct.drawToDrawingBuffer.apply(nativeOf(this), arguments);
        }
        begin(state, 1);
        u32[position++] = kDrawToDrawingBuffer;
        return undefined;
    };

    // Vector uniforms and attributes of exactly `size` values go through the buffer; other
    // lengths (uniform arrays, short arrays) take the direct call, which knows the element count.
    function vectorWriter(id, name, size, ints, leading, arrayFunction) {
        var call = direct[name];
        proto[name] = function (first, second, third) {
            var state = stateOf(this);
            var values = leading === 2 ? third : second;
            var exact = values && typeof values === "object" && values.length === size;
            if (state && !exact && arrayFunction >= 0 && isValueList(values) && values.length <= kInlineValues) {
                writeUniformArray(state, arrayFunction, first, leading === 2 && second, values, ints);
                return undefined;
            }
            if (!state || !exact) {
                settle(this);
                var args = Array.prototype.slice.call(arguments);
                if (id < 80) {
                    // The direct context numbers its locations from 1.
                    args[0] = location(first) + 1;
                }
                return call.apply(nativeOf(this), args);
            }
            var words = 1 + leading + size;
            begin(state, words);
            u32[position] = id;
            if (id < 80) {
                u32[position + 1] = location(first) >>> 0;
            } else {
                u32[position + 1] = first;
            }
            if (leading === 2) {
                u32[position + 2] = second ? 1 : 0;
            }
            var at = position + 1 + leading;
            for (var i = 0; i < size; ++i) {
                if (ints) {
                    u32[at + i] = values[i];
                } else {
                    f32[at + i] = values[i];
                }
            }
            position += words;
            return undefined;
        };
    }
    // [command, name, values per element, ints, the uniform-array function of command 5006]
    [[60, "uniform1fv", 1, false, 0], [62, "uniform1iv", 1, true, 4], [64, "uniform2fv", 2, false, 1],
     [66, "uniform2iv", 2, true, 5], [68, "uniform3fv", 3, false, 2], [70, "uniform3iv", 3, true, 6],
     [72, "uniform4fv", 4, false, 3], [74, "uniform4iv", 4, true, 7]].forEach(function (row) {
        vectorWriter(row[0], row[1], row[2], row[3], 1, row[4]);
    });
    [[75, "uniformMatrix2fv", 4, 8], [76, "uniformMatrix3fv", 9, 9],
     [77, "uniformMatrix4fv", 16, 10]].forEach(function (row) {
        vectorWriter(row[0], row[1], row[2], false, 2, row[3]);
    });
    [[81, "vertexAttrib1fv", 1], [83, "vertexAttrib2fv", 2], [85, "vertexAttrib3fv", 3],
     [87, "vertexAttrib4fv", 4]].forEach(function (row) {
        vectorWriter(row[0], row[1], row[2], false, 1, -1);
    });

    // ---- objects -----------------------------------------------------------------------------

    // [object, id, object, id, ...] from nativeCreateBatchObj; the end gives an id, then its object.
    var pool = [];
    // The handle given out for each batch object, for the queries that answer with a WebGL object.
    var handles = new WeakMap();
    function takeHandle(kind) {
        if (pool.length < 2) {
            pool = batch.nativeCreateBatchObj(50) || [];
            if (pool.length < 2) {
                return null;
            }
        }
        var id = pool.pop();
        var made = handle(pool.pop(), id, kind);
        handles.set(made._batchObject, made);
        return made;
    }

    // The game's handle for a WebGL object a query answered with, so that it compares equal to
    // what the game created and bound; the object itself when no handle stands for it any more.
    function handleOf(value) {
        if (!value || typeof value !== "object" || ArrayBuffer.isView(value)) {
            return value;
        }
        var object = batch.getBatchObject(value);
        return (object && handles.get(object)) || value;
    }
    ["getParameter", "getFramebufferAttachmentParameter", "getVertexAttrib"].forEach(function (name) {
        var call = proto[name];
        proto[name] = function () {
            return handleOf(call.apply(this, arguments));
        };
    });

    [[90, "createBuffer", "WebGLBuffer"], [91, "createFramebuffer", "WebGLFramebuffer"],
     [92, "createProgram", "WebGLProgram"], [93, "createRenderbuffer", "WebGLRenderbuffer"],
     [94, "createShader", "WebGLShader"], [95, "createTexture", "WebGLTexture"]].forEach(function (row) {
        var id = row[0], name = row[1], kind = row[2], shader = id === 94;
        var fallback = proto[name];
        proto[name] = function (type) {
            var state = stateOf(this);
            var object = state ? takeHandle(kind) : null;
            if (!object) {
                return fallback.apply(this, arguments);
            }
            var words = shader ? 3 : 2;
            begin(state, words);
            u32[position] = id;
            u32[position + 1] = batchId(object);
            if (shader) {
                u32[position + 2] = type;
            }
            position += words;
            if (id === 90) {
                drawPending = true;
            }
            return object;
        };
    });

    proto.bindAttribLocation = function (program, index, name) {
        var state = stateOf(this);
        if (!state) {
            return direct.bindAttribLocation.apply(nativeOf(this), arguments);
        }
        var text = String(name);
        var words = 3 + ((utf8Length(text) + 4) >> 2);
        if (words + 2 > kWords) {
            console.error("bindAttribLocation: the name does not fit the command buffer");
            return undefined;
        }
        begin(state, words);
        u32[position] = 98;
        u32[position + 1] = batchId(program);
        u32[position + 2] = index;
        putText(position + 3, text);
        position += words;
        return undefined;
    };

    // Queries on objects go to the GLBatch with the batch object once the buffer has run.
    ["getActiveAttrib", "getActiveUniform", "getAttachedShaders", "getAttribLocation", "getProgramInfoLog",
     "getProgramParameter", "getShaderInfoLog", "getShaderParameter", "getShaderSource",
     "isBuffer", "isFramebuffer", "isProgram", "isRenderbuffer", "isShader", "isTexture",
     "shaderSource"].forEach(function (name) {
        proto[name] = function (object) {
            settle(this);
            var args = Array.prototype.slice.call(arguments);
            args[0] = batchObject(object);
            return batch[name].apply(batch, args);
        };
    });
    proto.getUniform = function (program, location) {
        settle(this);
        return webgl.uniformAnswer(
            batch.getUniform(batchObject(program), location && typeof location.id === "number" ? location.id : -1));
    };
    proto.getUniformLocation = function (program, name) {
        settle(this);
        var found = batch.getUniformLocation(batchObject(program), arguments.length > 1 ? name : "undefined");
        return typeof found === "number" && found !== -1 ? new webgl.UniformLocation(found + 1) : null;
    };

    // Uploads that fit go into the buffer with their bytes. Direct uploads (larger ones, or
    // arguments only the direct call sorts out) find the binding the batch has written for their
    // target: either the buffer runs first (a create, draw or upload in it must not be overtaken),
    // or the binding is set natively now.
    var uploadDirect = {};
    ["bufferData", "bufferSubData"].forEach(function (name) {
        var call = direct[name];
        uploadDirect[name] = function (target) {
            var state = stateOf(this);
            if (state) {
                begin(state, 0);
                if (drawPending) {
                    drawPending = false;
                    flush();
                } else {
                    batch.bindBuffer(state.nid, target, state.buffers[target >>> 0] || null);
                }
            }
            return call.apply(nativeOf(this), arguments);
        };
    });
    function isWholeNumber(value, most) {
        return typeof value === "number" && value >= 0 && value <= most && value === Math.floor(value);
    }
    proto.bufferData = function (target, data, usage) {
        var state = stateOf(this);
        if (state && arguments.length >= 3) {
            if (isWholeNumber(data, 0x7FFFFFFF)) {
                begin(state, 4);
                u32[position] = 5001;
                u32[position + 1] = target;
                u32[position + 2] = data;
                u32[position + 3] = usage;
                position += 4;
                drawPending = true;
                return undefined;
            }
            var kind = inlineKind(data);
            if (kind >= 0) {
                writeData(state, 5002, [target, usage], data, kind);
                return undefined;
            }
        }
        return uploadDirect.bufferData.apply(this, arguments);
    };
    proto.bufferSubData = function (target, offset, data) {
        var state = stateOf(this);
        var kind = state && arguments.length >= 3 && isWholeNumber(offset, 0xFFFFFFFF) ? inlineKind(data) : -1;
        if (kind >= 0) {
            writeData(state, 5003, [target, offset], data, kind);
            return undefined;
        }
        return uploadDirect.bufferSubData.apply(this, arguments);
    };

    // The array forms of the texture uploads: pixels of at most kInlineBytes (or none) travel in
    // the buffer.
    function pixelKind(pixels) {
        return pixels === null ? kNoPixels : inlineKind(pixels);
    }

    var texImage2D = proto.texImage2D;
    proto.texImage2D = function (target, level, internalformat, format, type, source) {
        var state = stateOf(this);
        if (arguments.length === 6 && state && !webgl.isCanvasElement(source) && !webgl.isImageData(source)) {
            var image = webgl.nativeImage(source);
            begin(state, 7);
            u32[position] = 96;
            put("u", position + 1, target);
            put("u", position + 2, level);
            put("u", position + 3, internalformat);
            put("u", position + 4, format);
            put("u", position + 5, type);
            u32[position + 6] = image && typeof image === "object" ? image.imageId : image;
            position += 7;
            return undefined;
        }
        var pixels = arguments.length === 9 && state ? webgl.arrayPixels("texImage2D", arguments[8]) : undefined;
        var kind = pixels !== undefined ? pixelKind(pixels) : -1;
        if (kind >= 0) {
            writeData(state, 5004, Array.prototype.slice.call(arguments, 0, 8), pixels, kind);
            return undefined;
        }
        return texImage2D.apply(this, arguments);
    };
    var texSubImage2D = proto.texSubImage2D;
    proto.texSubImage2D = function (target, level, xoffset, yoffset, format, type, source) {
        var state = stateOf(this);
        if (arguments.length === 7 && state && !webgl.isCanvasElement(source) && !webgl.isImageData(source)) {
            var image = webgl.nativeImage(source);
            begin(state, 8);
            u32[position] = 97;
            var values = [target, level, xoffset, yoffset, format, type];
            for (var i = 0; i < 6; ++i) {
                put("u", position + 1 + i, values[i]);
            }
            u32[position + 7] = image && typeof image === "object" ? image.imageId : image;
            position += 8;
            return undefined;
        }
        var pixels = arguments.length === 9 && state ? webgl.arrayPixels("texSubImage2D", arguments[8]) : undefined;
        var kind = pixels !== undefined ? inlineKind(pixels) : -1;
        if (kind >= 0) {
            writeData(state, 5005, Array.prototype.slice.call(arguments, 0, 8), pixels, kind);
            return undefined;
        }
        return texSubImage2D.apply(this, arguments);
    };

    // The constants too, so that no look-up reaches the native prototype.
    var nativeProto = Object.getPrototypeOf(below);
    Object.getOwnPropertyNames(nativeProto).forEach(function (name) {
        var value = nativeProto[name];
        if (typeof value === "number") {
            Object.defineProperty(proto, name, { value: value, enumerable: true });
        }
    });
    Object.defineProperty(proto, Symbol.toStringTag, { value: "WebGLRenderingContext", configurable: true });

    // The one script object of each native WebGL context.
    var faces = new WeakMap();
    adapter.contextFaces[1] = function (made) {
        var face = faces.get(made);
        if (!face) {
            face = Object.create(proto);
            faces.set(made, face);
            natives.set(face, made);
        }
        return face;
    };

    // Every context that a canvas makes gets its id at once, as the executor expects.
    adapter.contextMade.push(function (context, canvas, kind) {
        if (kind === 1) {
            stateOf(context);
        }
    });
    adapter.frameEnd.push(flush);
    adapter.canvasUse.push(flush);

    // The buffer for other contexts' writers (the 2D contexts'): `state(context)` is the batch's
    // record of a native context (null when the batch does not know its kind); `reserve(state,
    // words)` makes room for a command of that many words addressed to it and gives the index of
    // its first word in the views; `settle(context)` runs what was written, addressing `context`.
    adapter.batchWriter = {
        words: kWords,
        u32: u32,
        f32: f32,
        u8: u8,
        state: stateOf,
        reserve: function (state, words) {
            begin(state, words);
            var at = position;
            position += words;
            return at;
        },
        putText: putText,
        utf8Length: utf8Length,
        settle: settle
    };

    // What tests and tools may look at: the shared buffer's fill and the flush itself.
    webgl.batch = {
        words: kWords,
        bytes: bytes,
        position: function () { return position; },
        flush: flush
    };
})(typeof tavix_native === "object" ? tavix_native : null);
