// WebGL contexts of canvas elements as browsers give them: the constants, `canvas`,
// drawingBufferWidth/Height, getContextAttributes as an object and the source forms of
// texImage2D/texSubImage2D, over the native WebGLRenderingContext.
(function (native) {
    "use strict";

    var adapter = native && native._adapter;
    var Context = native && native.WebGLRenderingContext;
    if (!adapter || !Context || !Context.prototype || adapter.webgl) {
        return;
    }
    var global = native.global || Function("return this")();
    var nativeProto = Context.prototype;
    // What games see of the class: a function, as in a browser (engines test its typeof), that
    // answers instanceof and the constants as the native class does.
    var Face = function WebGLRenderingContext() { throw new TypeError("Illegal constructor"); };
    Face.prototype = nativeProto;
    Object.defineProperty(Face, Symbol.hasInstance, { value: function (value) { return value instanceof Context; } });

    // The WebGL 1.0 constants, as name:hex pairs.
    var constants = (
        "DEPTH_BUFFER_BIT:100 STENCIL_BUFFER_BIT:400 COLOR_BUFFER_BIT:4000 POINTS:0 LINES:1 LINE_LOOP:2 " +
        "LINE_STRIP:3 TRIANGLES:4 TRIANGLE_STRIP:5 TRIANGLE_FAN:6 ZERO:0 ONE:1 SRC_COLOR:300 " +
        "ONE_MINUS_SRC_COLOR:301 SRC_ALPHA:302 ONE_MINUS_SRC_ALPHA:303 DST_ALPHA:304 ONE_MINUS_DST_ALPHA:305 " +
        "DST_COLOR:306 ONE_MINUS_DST_COLOR:307 SRC_ALPHA_SATURATE:308 FUNC_ADD:8006 BLEND_EQUATION:8009 " +
        "BLEND_EQUATION_RGB:8009 BLEND_EQUATION_ALPHA:883D FUNC_SUBTRACT:800A FUNC_REVERSE_SUBTRACT:800B " +
        "BLEND_DST_RGB:80C8 BLEND_SRC_RGB:80C9 BLEND_DST_ALPHA:80CA BLEND_SRC_ALPHA:80CB CONSTANT_COLOR:8001 " +
        "ONE_MINUS_CONSTANT_COLOR:8002 CONSTANT_ALPHA:8003 ONE_MINUS_CONSTANT_ALPHA:8004 BLEND_COLOR:8005 " +
        "ARRAY_BUFFER:8892 ELEMENT_ARRAY_BUFFER:8893 ARRAY_BUFFER_BINDING:8894 " +
        "ELEMENT_ARRAY_BUFFER_BINDING:8895 STREAM_DRAW:88E0 STATIC_DRAW:88E4 DYNAMIC_DRAW:88E8 " +
        "BUFFER_SIZE:8764 BUFFER_USAGE:8765 CURRENT_VERTEX_ATTRIB:8626 FRONT:404 BACK:405 " +
        "FRONT_AND_BACK:408 CULL_FACE:B44 BLEND:BE2 DITHER:BD0 STENCIL_TEST:B90 DEPTH_TEST:B71 " +
        "SCISSOR_TEST:C11 POLYGON_OFFSET_FILL:8037 SAMPLE_ALPHA_TO_COVERAGE:809E SAMPLE_COVERAGE:80A0 " +
        "NO_ERROR:0 INVALID_ENUM:500 INVALID_VALUE:501 INVALID_OPERATION:502 OUT_OF_MEMORY:505 CW:900 " +
        "CCW:901 LINE_WIDTH:B21 ALIASED_POINT_SIZE_RANGE:846D ALIASED_LINE_WIDTH_RANGE:846E " +
        "CULL_FACE_MODE:B45 FRONT_FACE:B46 DEPTH_RANGE:B70 DEPTH_WRITEMASK:B72 DEPTH_CLEAR_VALUE:B73 " +
        "DEPTH_FUNC:B74 STENCIL_CLEAR_VALUE:B91 STENCIL_FUNC:B92 STENCIL_FAIL:B94 " +
        "STENCIL_PASS_DEPTH_FAIL:B95 STENCIL_PASS_DEPTH_PASS:B96 STENCIL_REF:B97 STENCIL_VALUE_MASK:B93 " +
        "STENCIL_WRITEMASK:B98 STENCIL_BACK_FUNC:8800 STENCIL_BACK_FAIL:8801 " +
        "STENCIL_BACK_PASS_DEPTH_FAIL:8802 STENCIL_BACK_PASS_DEPTH_PASS:8803 STENCIL_BACK_REF:8CA3 " +
        "STENCIL_BACK_VALUE_MASK:8CA4 STENCIL_BACK_WRITEMASK:8CA5 VIEWPORT:BA2 SCISSOR_BOX:C10 " +
        "COLOR_CLEAR_VALUE:C22 COLOR_WRITEMASK:C23 UNPACK_ALIGNMENT:CF5 PACK_ALIGNMENT:D05 " +
        "MAX_TEXTURE_SIZE:D33 MAX_VIEWPORT_DIMS:D3A SUBPIXEL_BITS:D50 RED_BITS:D52 GREEN_BITS:D53 " +
        "BLUE_BITS:D54 ALPHA_BITS:D55 DEPTH_BITS:D56 STENCIL_BITS:D57 POLYGON_OFFSET_UNITS:2A00 " +
        "POLYGON_OFFSET_FACTOR:8038 TEXTURE_BINDING_2D:8069 SAMPLE_BUFFERS:80A8 SAMPLES:80A9 " +
        "SAMPLE_COVERAGE_VALUE:80AA SAMPLE_COVERAGE_INVERT:80AB COMPRESSED_TEXTURE_FORMATS:86A3 " +
        "DONT_CARE:1100 FASTEST:1101 NICEST:1102 GENERATE_MIPMAP_HINT:8192 BYTE:1400 UNSIGNED_BYTE:1401 " +
        "SHORT:1402 UNSIGNED_SHORT:1403 INT:1404 UNSIGNED_INT:1405 FLOAT:1406 DEPTH_COMPONENT:1902 " +
        "ALPHA:1906 RGB:1907 RGBA:1908 LUMINANCE:1909 LUMINANCE_ALPHA:190A UNSIGNED_SHORT_4_4_4_4:8033 " +
        "UNSIGNED_SHORT_5_5_5_1:8034 UNSIGNED_SHORT_5_6_5:8363 FRAGMENT_SHADER:8B30 VERTEX_SHADER:8B31 " +
        "MAX_VERTEX_ATTRIBS:8869 MAX_VERTEX_UNIFORM_VECTORS:8DFB MAX_VARYING_VECTORS:8DFC " +
        "MAX_COMBINED_TEXTURE_IMAGE_UNITS:8B4D MAX_VERTEX_TEXTURE_IMAGE_UNITS:8B4C " +
        "MAX_TEXTURE_IMAGE_UNITS:8872 MAX_FRAGMENT_UNIFORM_VECTORS:8DFD SHADER_TYPE:8B4F " +
        "DELETE_STATUS:8B80 LINK_STATUS:8B82 VALIDATE_STATUS:8B83 ATTACHED_SHADERS:8B85 " +
        "ACTIVE_UNIFORMS:8B86 ACTIVE_ATTRIBUTES:8B89 SHADING_LANGUAGE_VERSION:8B8C CURRENT_PROGRAM:8B8D " +
        "NEVER:200 LESS:201 EQUAL:202 LEQUAL:203 GREATER:204 NOTEQUAL:205 GEQUAL:206 ALWAYS:207 KEEP:1E00 " +
        "REPLACE:1E01 INCR:1E02 DECR:1E03 INVERT:150A INCR_WRAP:8507 DECR_WRAP:8508 VENDOR:1F00 " +
        "RENDERER:1F01 VERSION:1F02 NEAREST:2600 LINEAR:2601 NEAREST_MIPMAP_NEAREST:2700 " +
        "LINEAR_MIPMAP_NEAREST:2701 NEAREST_MIPMAP_LINEAR:2702 LINEAR_MIPMAP_LINEAR:2703 " +
        "TEXTURE_MAG_FILTER:2800 TEXTURE_MIN_FILTER:2801 TEXTURE_WRAP_S:2802 TEXTURE_WRAP_T:2803 " +
        "TEXTURE_2D:DE1 TEXTURE:1702 TEXTURE_CUBE_MAP:8513 TEXTURE_BINDING_CUBE_MAP:8514 " +
        "TEXTURE_CUBE_MAP_POSITIVE_X:8515 TEXTURE_CUBE_MAP_NEGATIVE_X:8516 TEXTURE_CUBE_MAP_POSITIVE_Y:8517 " +
        "TEXTURE_CUBE_MAP_NEGATIVE_Y:8518 TEXTURE_CUBE_MAP_POSITIVE_Z:8519 TEXTURE_CUBE_MAP_NEGATIVE_Z:851A " +
        "MAX_CUBE_MAP_TEXTURE_SIZE:851C ACTIVE_TEXTURE:84E0 REPEAT:2901 CLAMP_TO_EDGE:812F " +
        "MIRRORED_REPEAT:8370 FLOAT_VEC2:8B50 FLOAT_VEC3:8B51 FLOAT_VEC4:8B52 INT_VEC2:8B53 INT_VEC3:8B54 " +
        "INT_VEC4:8B55 BOOL:8B56 BOOL_VEC2:8B57 BOOL_VEC3:8B58 BOOL_VEC4:8B59 FLOAT_MAT2:8B5A " +
        "FLOAT_MAT3:8B5B FLOAT_MAT4:8B5C SAMPLER_2D:8B5E SAMPLER_CUBE:8B60 " +
        "VERTEX_ATTRIB_ARRAY_ENABLED:8622 VERTEX_ATTRIB_ARRAY_SIZE:8623 VERTEX_ATTRIB_ARRAY_STRIDE:8624 " +
        "VERTEX_ATTRIB_ARRAY_TYPE:8625 VERTEX_ATTRIB_ARRAY_NORMALIZED:886A VERTEX_ATTRIB_ARRAY_POINTER:8645 " +
        "VERTEX_ATTRIB_ARRAY_BUFFER_BINDING:889F IMPLEMENTATION_COLOR_READ_TYPE:8B9A " +
        "IMPLEMENTATION_COLOR_READ_FORMAT:8B9B COMPILE_STATUS:8B81 LOW_FLOAT:8DF0 MEDIUM_FLOAT:8DF1 " +
        "HIGH_FLOAT:8DF2 LOW_INT:8DF3 MEDIUM_INT:8DF4 HIGH_INT:8DF5 FRAMEBUFFER:8D40 RENDERBUFFER:8D41 " +
        "RGBA4:8056 RGB5_A1:8057 RGB565:8D62 DEPTH_COMPONENT16:81A5 STENCIL_INDEX8:8D48 DEPTH_STENCIL:84F9 " +
        "RENDERBUFFER_WIDTH:8D42 RENDERBUFFER_HEIGHT:8D43 RENDERBUFFER_INTERNAL_FORMAT:8D44 " +
        "RENDERBUFFER_RED_SIZE:8D50 RENDERBUFFER_GREEN_SIZE:8D51 RENDERBUFFER_BLUE_SIZE:8D52 " +
        "RENDERBUFFER_ALPHA_SIZE:8D53 RENDERBUFFER_DEPTH_SIZE:8D54 RENDERBUFFER_STENCIL_SIZE:8D55 " +
        "FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE:8CD0 FRAMEBUFFER_ATTACHMENT_OBJECT_NAME:8CD1 " +
        "FRAMEBUFFER_ATTACHMENT_TEXTURE_LEVEL:8CD2 FRAMEBUFFER_ATTACHMENT_TEXTURE_CUBE_MAP_FACE:8CD3 " +
        "COLOR_ATTACHMENT0:8CE0 DEPTH_ATTACHMENT:8D00 STENCIL_ATTACHMENT:8D20 " +
        "DEPTH_STENCIL_ATTACHMENT:821A NONE:0 FRAMEBUFFER_COMPLETE:8CD5 " +
        "FRAMEBUFFER_INCOMPLETE_ATTACHMENT:8CD6 FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT:8CD7 " +
        "FRAMEBUFFER_INCOMPLETE_DIMENSIONS:8CD9 FRAMEBUFFER_UNSUPPORTED:8CDD FRAMEBUFFER_BINDING:8CA6 " +
        "RENDERBUFFER_BINDING:8CA7 MAX_RENDERBUFFER_SIZE:84E8 INVALID_FRAMEBUFFER_OPERATION:506 " +
        "UNPACK_FLIP_Y_WEBGL:9240 UNPACK_PREMULTIPLY_ALPHA_WEBGL:9241 CONTEXT_LOST_WEBGL:9242 " +
        "UNPACK_COLORSPACE_CONVERSION_WEBGL:9243 BROWSER_DEFAULT_WEBGL:9244").split(" ");

    function defineConstant(target, name, value) {
        Object.defineProperty(target, name, { value: value, enumerable: true });
    }
    constants.forEach(function (pair) {
        var split = pair.indexOf(":");
        var name = pair.slice(0, split), value = parseInt(pair.slice(split + 1), 16);
        [nativeProto, Context, Face].forEach(function (object) { defineConstant(object, name, value); });
    });
    for (var unit = 0; unit < 32; ++unit) {
        [nativeProto, Context, Face].forEach(function (object) { defineConstant(object, "TEXTURE" + unit, 0x84C0 + unit); });
    }

    [["OES_standard_derivatives", { FRAGMENT_SHADER_DERIVATIVE_HINT_OES: 35723 }],
     ["WebGLCompressedTexturePVRTC", {
         COMPRESSED_RGB_PVRTC_4BPPV1_IMG: 35840, COMPRESSED_RGB_PVRTC_2BPPV1_IMG: 35841,
         COMPRESSED_RGBA_PVRTC_4BPPV1_IMG: 35842, COMPRESSED_RGBA_PVRTC_2BPPV1_IMG: 35843 }],
     ["WebGLCompressedTextureETC1", { COMPRESSED_RGB_ETC1_WEBGL: 36196 }]].forEach(function (row) {
        var extension = native[row[0]];
        if (extension && extension.prototype) {
            Object.keys(row[1]).forEach(function (name) {
                defineConstant(extension.prototype, name, row[1][name]);
            });
        }
    });

    if (!("WebGLRenderingContext" in global)) {
        global.WebGLRenderingContext = Face;
    }
    // The objects a context makes are native, each tagged with its class's name.
    ["WebGLTexture", "WebGLBuffer", "WebGLProgram", "WebGLShader", "WebGLFramebuffer", "WebGLRenderbuffer",
     "WebGLUniformLocation", "WebGLActiveInfo", "WebGLShaderPrecisionFormat"].forEach(function (name) {
        if (name in global) {
            return;
        }
        var Class = function () { throw new TypeError("Illegal constructor"); };
        Object.defineProperty(Class, "name", { value: name });
        Object.defineProperty(Class, Symbol.hasInstance, {
            value: function (value) {
                return value !== null && typeof value === "object" &&
                    Object.prototype.toString.call(value) === "[object " + name + "]";
            }
        });
        global[name] = Class;
    });

    // The native methods, before any layer of script replaces them.
    var direct = {};
    Object.getOwnPropertyNames(nativeProto).forEach(function (name) {
        if (typeof nativeProto[name] === "function" && name !== "constructor") {
            direct[name] = nativeProto[name];
        }
    });

    var canvases = new WeakMap();

    function isCanvasElement(source) {
        return !!source && typeof source === "object" && typeof source.getContext === "function" &&
            "_node" in source;
    }
    // The pixels of the array forms: null or an ArrayBufferView, else a TypeError as in a browser.
    // A DataView is refused by the call (INVALID_OPERATION): its bytes go on as an Int8Array, a
    // kind no upload type takes, since the native side sees no typed array in a DataView.
    function arrayPixels(name, pixels) {
        if (pixels === null || pixels === undefined) {
            return null;
        }
        if (!ArrayBuffer.isView(pixels)) {
            throw new TypeError("Failed to execute '" + name + "' on 'WebGLRenderingContext': parameter 9 is not " +
                "of type 'ArrayBufferView'.");
        }
        return pixels instanceof DataView ? new Int8Array(pixels.buffer, pixels.byteOffset, pixels.byteLength) :
            pixels;
    }
    // ImageData (its pixels are uploaded as they are, not as a picture to decode).
    function isImageData(source) {
        return typeof ImageData === "function" && source instanceof ImageData;
    }
    // The native image behind an <img> element, or the value itself (a native Image or its id).
    function nativeImage(source) {
        return source && typeof source === "object" && "_image" in source ? source._image : source;
    }

    // What every canvas context of the page gets between it and the native class. It holds the
    // native methods too: a method found on a native prototype costs the engine a table search
    // and a getter call on every call, one found on a script object does not.
    var proto = Object.create(nativeProto);
    Object.keys(direct).forEach(function (name) {
        proto[name] = direct[name];
    });
    Object.defineProperties(proto, {
        canvas: {
            get: function () { return canvases.get(this) || null; },
            configurable: true
        },
        drawingBufferWidth: {
            get: function () { var canvas = canvases.get(this); return canvas ? canvas.width : 0; },
            configurable: true
        },
        drawingBufferHeight: {
            get: function () { var canvas = canvases.get(this); return canvas ? canvas.height : 0; },
            configurable: true
        }
    });
    // What the context really has: alpha, depth and stencil as asked, and no multisampling (the
    // drawing buffer is never antialiased, whatever was asked).
    // The colour mask is an array of booleans, as browsers give it.
    proto.getParameter = function (pname) {
        var value = direct.getParameter.apply(this, arguments);
        if (pname === 0x0C23 && value && typeof value.length === "number") {
            return Array.prototype.map.call(value, function (bit) { return bit !== 0; });
        }
        return value;
    };
    // Boolean vector uniforms come as a Uint8Array (no other uniform does): WebGL gives an array
    // of booleans.
    function uniformAnswer(value) {
        return value instanceof Uint8Array ? Array.prototype.map.call(value, function (bit) { return bit !== 0; })
            : value;
    }
    proto.getUniform = function () {
        return uniformAnswer(direct.getUniform.apply(this, arguments));
    };
    // A uniform location is an object, as in browsers (engines keep their own state on it). The
    // context's own are native objects whose code native calls read without calling into script.
    // The batched layer makes plain ones (it reads `id`, the code minus one, on every call, which is
    // quicker from a plain object); native calls read their code through valueOf.
    function UniformLocation(code) {
        this.id = code - 1;
    }
    UniformLocation.prototype.valueOf = function () {
        return this.id + 1;
    };
    Object.defineProperty(UniformLocation.prototype, Symbol.toStringTag, { value: "WebGLUniformLocation" });
    proto.getUniformLocation = function () {
        var code = direct.getUniformLocation.apply(this, arguments);
        return typeof code === "number" ? native.makeUniformLocation(code) : null;
    };
    proto.getShaderPrecisionFormat = function () {
        var format = direct.getShaderPrecisionFormat.apply(this, arguments);
        if (format) {
            Object.defineProperty(format, Symbol.toStringTag, { value: "WebGLShaderPrecisionFormat" });
        }
        return format;
    };
    // An extension is one object per context, whatever the case of the name it was asked by (engines
    // keep state on it and compare it).
    var extensionsGiven = new WeakMap();
    proto.getExtension = function (name) {
        var given = extensionsGiven.get(this);
        if (!given) {
            given = new Map();
            extensionsGiven.set(this, given);
        }
        var key = String(name).toLowerCase();
        if (given.has(key)) {
            return given.get(key);
        }
        var listed = (direct.getSupportedExtensions.call(this) || []).filter(function (known) {
            return known.toLowerCase() === key;
        })[0];
        var extension = direct.getExtension.call(this, listed || String(name));
        if (!extension) {
            return null;
        }
        // A prefixed name gives the extension its own name gives.
        var own = String(extension.getExtensionName()).toLowerCase();
        if (given.has(own)) {
            extension = given.get(own);
        } else {
            given.set(own, extension);
        }
        given.set(key, extension);
        return extension;
    };
    proto.getContextAttributes = function () {
        var bits = direct.getContextAttributes.call(this);
        if (typeof bits !== "number") {
            return null;
        }
        return {
            alpha: (bits & 1) !== 0, antialias: false, depth: (bits & 4) !== 0, failIfMajorPerformanceCaveat: false,
            powerPreference: "default", premultipliedAlpha: true, preserveDrawingBuffer: (bits & 16) !== 0,
            stencil: (bits & 8) !== 0, desynchronized: false
        };
    };
    proto.texImage2D = function (target, level, internalformat, format, type, source) {
        if (arguments.length === 9) {
            return direct.texImage2D.call(this, target, level, internalformat, format, type, source, arguments[6],
                arguments[7], arrayPixels("texImage2D", arguments[8]));
        }
        if (arguments.length !== 6) {
            console.log("texImage2D numargs = " + arguments.length);
            return undefined;
        }
        if (isCanvasElement(source)) {
            return direct.texImage2D_canvas.call(this, target, level, internalformat, format, type, source._node);
        }
        if (isImageData(source)) {
            return direct.texImage2D_pixels.call(this, target, level, internalformat, format, type, source.width,
                source.height, source.data);
        }
        return direct.texImage2D.call(this, target, level, internalformat, format, type, nativeImage(source));
    };
    proto.texSubImage2D = function (target, level, xoffset, yoffset, format, type, source) {
        if (arguments.length === 9) {
            return direct.texSubImage2D.call(this, target, level, xoffset, yoffset, format, type, source,
                arguments[7], arrayPixels("texSubImage2D", arguments[8]));
        }
        if (arguments.length !== 7) {
            console.log("texSubImage2D numargs = " + arguments.length);
            return undefined;
        }
        if (isCanvasElement(source)) {
            return direct.texSubImage2D_canvas.call(this, target, level, xoffset, yoffset, format, type,
                source._node);
        }
        if (isImageData(source)) {
            return direct.texSubImage2D_pixels.call(this, target, level, xoffset, yoffset, format, type,
                source.width, source.height, source.data);
        }
        return direct.texSubImage2D.call(this, target, level, xoffset, yoffset, format, type, nativeImage(source));
    };

    // The batched layer, when it loads, puts its own prototype over this one.
    var webgl = {
        direct: direct,
        proto: proto,
        isCanvasElement: isCanvasElement,
        isImageData: isImageData,
        arrayPixels: arrayPixels,
        nativeImage: nativeImage,
        uniformAnswer: uniformAnswer,
        UniformLocation: UniformLocation
    };
    adapter.webgl = webgl;

    adapter.contextMade.push(function (context, canvas, kind) {
        if (kind !== 1 || canvases.has(context)) {
            return;
        }
        canvases.set(context, canvas);
        Object.setPrototypeOf(context, webgl.proto);
    });
})(typeof tavix_native === "object" ? tavix_native : null);
