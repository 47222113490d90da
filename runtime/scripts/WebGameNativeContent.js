// The native display list's content commands: textures and bitmap data, meshes, particles, text
// properties, vector graphics and filters, over the buffer of WebGameNative.js.
(function (native) {
    "use strict";

    var adapter = native && native._adapter;
    var nr = adapter && adapter.nativeRender;
    if (!nr) {
        return;
    }
    var global = native.global || Function("return this")();
    var NativeDisplayObject = nr.NativeDisplayObject;
    var proto = NativeDisplayObject.prototype;
    var begin = nr.begin, int = nr.int, float = nr.float, flag = nr.flag;

    function reportSourceError() {
        var engine = global.egret;
        if (engine && typeof engine.error === "function") {
            engine.error("-----bitmapData source error-----");
        } else {
            console.error("-----bitmapData source error-----");
        }
    }

    // ---- textures and bitmap data ------------------------------------------------------------

    function hasSource(texture) {
        var data = texture && texture.$bitmapData;
        return !!(data && data.$nativeBitmapData && data.source);
    }

    // The region of the texture (command 167) of a node.
    function writeRegion(id, texture) {
        if (begin(167, 13)) {
            int(id);
            [texture.$bitmapX, texture.$bitmapY, texture.$bitmapWidth, texture.$bitmapHeight, texture.$offsetX,
             texture.$offsetY, texture.$textureWidth, texture.$textureHeight, texture.$sourceWidth,
             texture.$sourceHeight].forEach(function (value) { float(value || 0); });
            flag(texture.$rotated);
        }
    }

    proto.setTexture = function (texture) {
        if (hasSource(texture)) {
            writeRegion(this.id, texture);
        }
        if (begin(168, 3)) {
            int(this.id);
            int(texture ? nr.bitmapDataId(texture.$bitmapData) : 0);
        }
        if (texture && texture.scale9Grid) {
            this.setScale9Grid(texture.scale9Grid);
        }
    };

    NativeDisplayObject.setValuesToNativeBitmapData = function (node, texture) {
        if (texture) {
            writeRegion(nr.nodeId(node), texture);
        }
    };

    // Where a bitmap data's pixels come from: an image (0), a render texture (1) or another
    // bitmap data used as alpha mask (3); no source is -1. Compressed data goes to the native
    // object directly, after the commands before it.
    NativeDisplayObject.setSourceToNativeBitmapData = function (bitmapData, source) {
        var id = nr.bitmapDataId(bitmapData);
        if (source instanceof ArrayBuffer) {
            return;
        }
        if (source && source.glInternalFormat !== undefined) {
            nr.update();
            var target = bitmapData && bitmapData.$nativeBitmapData;
            if (target) {
                target.addCompressTextureData(source.byteArray, source.width, source.height, source.level || 0,
                                              source.glInternalFormat);
            }
            return;
        }
        if (source === null || source === undefined) {
            if (begin(166, 3)) {
                int(id);
                int(-1);
            }
            return;
        }
        var kind, value;
        if (source.$nrImageId !== undefined) {
            kind = 0;
            value = source.$nrImageId;
        } else if (source.$nrRenderTextureId !== undefined) {
            kind = 1;
            value = source.$nrRenderTextureId;
        } else if (source.$nativeBitmapData) {
            kind = 3;
            value = nr.bitmapDataId(source.$nativeBitmapData);
        } else {
            reportSourceError();
            return;
        }
        if (begin(166, 4)) {
            int(id);
            int(kind);
            int(value);
        }
    };

    NativeDisplayObject.disposeNativeBitmapData = function (bitmapData) {
        if (begin(172, 2)) {
            int(nr.bitmapDataId(bitmapData));
        }
    };

    // Ten floats per item.
    proto.setDataToBitmapNode = function (bitmapData, values) {
        values = values || [];
        var items = Math.floor(values.length / 10);
        if (begin(171, 4 + items * 10)) {
            int(this.id);
            int(nr.bitmapDataId(bitmapData));
            int(items);
            for (var k = 0; k < items * 10; ++k) {
                float(values[k]);
            }
        }
    };

    function floatsCommand(id, node, values, commands) {
        values = values || [];
        if (begin(id, 3 + values.length, commands)) {
            int(node);
            int(values.length);
            for (var k = 0; k < values.length; ++k) {
                float(values[k]);
            }
        }
    }

    // Vertices, then indices, then uvs; the batch counts three commands.
    proto.setDataToMesh = function (vertices, indices, uvs) {
        floatsCommand(144, this.id, vertices, 3);
        floatsCommand(146, this.id, indices, 0);
        floatsCommand(145, this.id, uvs, 0);
    };
    proto.setParticleConfig = function (values) {
        floatsCommand(901, this.id, values);
    };
    proto.setStartToParticle = function (values) {
        floatsCommand(904, this.id, values);
    };

    // ---- text --------------------------------------------------------------------------------

    function textProperty(node, property, words, write) {
        if (begin(151, 4 + words)) {
            int(node);
            int(words);
            int(property);
            write();
        }
    }
    function textSetter(property, kind, convert) {
        return function (value) {
            var v = convert ? convert(value) : value;
            var writer = kind === "f" ? float : kind === "b" ? flag : int;
            textProperty(this.id, property, 1, function () { writer(v); });
        };
    }
    function fieldSize(value) {
        value = +value;
        return value === value ? value : -1;
    }
    function textAlign(value) {
        return { left: 0, right: 1, center: 2, justify: 3, contentJustify: 4 }[value] || 0;
    }
    function verticalAlign(value) {
        return { top: 0, bottom: 1, middle: 2, justify: 3, contentJustify: 4 }[value] || 0;
    }
    function fontFile(family) {
        return family in nr.customFonts ? nr.customFonts[family] : family;
    }
    function stringSetter(property, convert) {
        return function (value) {
            var text = convert ? convert(value) : String(value);
            textProperty(this.id, property, nr.stringWords(text), function () { nr.string(text); });
        };
    }

    [
        ["setFontSize", 0, "f"], ["setLineSpacing", 1, "i"], ["setTextColor", 2, "i"],
        ["setTextFieldWidth", 3, "f", fieldSize], ["setTextFieldHeight", 4, "f", fieldSize],
        ["setTextAlign", 8, "i", textAlign], ["setVerticalAlign", 9, "i", verticalAlign], ["setBold", 11, "b"],
        ["setItalic", 12, "b"], ["setWordWrap", 13, "b"], ["setMaxChars", 15, "i"],
        ["setType", 16, "i", function (v) { return v === "input" ? 1 : 0; }], ["setStrokeColor", 17, "i"],
        ["setStroke", 18, "f"], ["setScrollV", 19, "i"], ["setMultiline", 21, "b"], ["setBorder", 22, "b"],
        ["setBorderColor", 23, "i"], ["setBackground", 24, "b"], ["setBackgroundColor", 25, "i"],
        ["setInputType", 26, "i", function (v) { return v === "tel" ? 1 : v === "password" ? 2 : 0; }]
    ].forEach(function (row) {
        proto[row[0]] = textSetter(row[1], row[2], row[3]);
    });
    proto.setText = stringSetter(10);
    proto.setFontFamily = function (family) {
        family = family === null || family === undefined ? "" : String(family);
        if (family !== "") {
            stringSetter(7, fontFile).call(this, family);
        }
    };

    // Runs of a text flow: {0, text}, or {1, text colour, stroke colour, size, stroke, bold,
    // italic, underline, font family, text} with -1 for what the style leaves out.
    function flowElement(element) {
        var style = element && element.style;
        var text = String(element && element.text !== undefined ? element.text : "");
        if (!style) {
            return { words: 1 + nr.stringWords(text), write: function () { int(0); nr.string(text); } };
        }
        var family = style.fontFamily ? String(style.fontFamily) : "";
        function opt(value) {
            return value === undefined || value === null ? -1 : value;
        }
        function optFlag(value) {
            return value === undefined || value === null ? -1 : value ? 1 : 0;
        }
        return {
            words: 8 + nr.stringWords(family) + nr.stringWords(text),
            write: function () {
                int(1);
                int(opt(style.textColor));
                int(opt(style.strokeColor));
                float(opt(style.size));
                float(opt(style.stroke));
                int(optFlag(style.bold));
                int(optFlag(style.italic));
                flag(style.underline);
                nr.string(family);
                nr.string(text);
            }
        };
    }
    proto.setTextFlow = function (elements) {
        var runs = (elements || []).map(flowElement);
        var words = 1 + runs.reduce(function (sum, run) { return sum + run.words; }, 0);
        textProperty(this.id, 27, words, function () {
            int(runs.length);
            runs.forEach(function (run) { run.write(); });
        });
    };

    NativeDisplayObject.disposeTextData = function (node) {
        if (begin(149, 2)) {
            int(nr.nodeId(node));
        }
    };

    // ---- graphics ----------------------------------------------------------------------------

    proto.setBeginFill = function (colour, alpha) {
        if (begin(152, 4)) {
            int(this.id);
            int(colour);
            float(alpha === undefined ? 1 : alpha);
        }
    };
    proto.setLineStyle = function (thickness, colour, alpha) {
        thickness = +thickness;
        if (begin(155, 5)) {
            int(this.id);
            int(thickness > 0 ? thickness : 0);
            int(colour);
            float(alpha === undefined ? 1 : alpha);
        }
    };
    // The matrix's 2 x 2 part is scaled by 819.2, the gradient box the engine's matrices use.
    proto.setBeginGradientFill = function (type, colours, alphas, ratios, matrix) {
        colours = colours || [];
        var m = matrix || { a: 1, b: 0, c: 0, d: 1, tx: 0, ty: 0 };
        if (begin(153, 10 + colours.length * 2)) {
            int(this.id);
            int(type === "linear" ? 0 : 1);
            int(colours.length);
            [m.a * 819.2, m.b * 819.2, m.c * 819.2, m.d * 819.2, m.tx, m.ty].forEach(float);
            for (var k = 0; k < colours.length; ++k) {
                float((ratios && ratios[k] || 0) / 255);
                var alpha = alphas && alphas[k] !== undefined ? alphas[k] : 1;
                int(((colours[k] & 0xFFFFFF) << 8) | ((alpha * 255) & 0xFF));
            }
        }
    };

    NativeDisplayObject.disposeGraphicData = function (node) {
        if (begin(148, 2)) {
            int(nr.nodeId(node));
        }
    };

    // ---- filters -----------------------------------------------------------------------------

    var filterTypes = { colorTransform: 1, blur: 2, glow: 3, custom: 4 };

    NativeDisplayObject.createFilter = function (filter) {
        var made = new native.NativeFilter();
        Object.defineProperty(filter, "$nativeFilter", { value: made, configurable: true });
        filter.$id = made.nativeId;
        return made;
    };

    NativeDisplayObject.setFilterPadding = function (filterId, top, bottom, left, right) {
        if (begin(136, 6)) {
            int(filterId);
            [top, bottom, left, right].forEach(function (v) { float(v || 0); });
        }
    };

    // One uniform's run: a number or boolean is one value, an array its items, a vector object
    // its numeric x, y, z and w.
    function uniformRun(value) {
        if (typeof value === "number" || typeof value === "boolean") {
            return [+value];
        }
        if (value && typeof value.length === "number") {
            return Array.prototype.slice.call(value).map(Number);
        }
        var run = [];
        ["x", "y", "z", "w"].forEach(function (key) {
            if (value && typeof value[key] === "number") {
                run.push(value[key]);
            }
        });
        return run;
    }

    function writeUniform(filterId, index, values) {
        if (begin(173, 5 + values.length * 2)) {
            int(filterId);
            int(index);
            int(values.length);
            nr.doubles(values);
        }
    }

    // A custom filter's uniforms become accessors: each new value is written as command 173, and
    // so is an array uniform whose element changes.
    function watchUniforms(filter, uniforms, names) {
        names.forEach(function (name, index) {
            var current = uniforms[name];
            function wrap(value) {
                if (!value || typeof value !== "object" || typeof value.length !== "number" || typeof Proxy !== "function") {
                    return value;
                }
                return new Proxy(value, {
                    set: function (target, key, element) {
                        var changed = target[key] !== element;
                        target[key] = element;
                        if (changed && /^\d+$/.test(String(key))) {
                            writeUniform(filter.$id, index, uniformRun(target));
                        }
                        return true;
                    }
                });
            }
            current = wrap(current);
            Object.defineProperty(uniforms, name, {
                get: function () { return current; },
                set: function (value) {
                    current = wrap(value);
                    writeUniform(filter.$id, index, uniformRun(value));
                },
                enumerable: true,
                configurable: true
            });
        });
    }

    NativeDisplayObject.setDataToFilter = function (filter) {
        var type = filterTypes[filter.type] || 0;
        var custom = type === 4;
        if (custom && filter.$nrCustomWritten) {
            return;
        }
        var uniforms = filter.$uniforms || {};
        var names = Object.keys(uniforms);
        var nameText = names.map(function (name) { return name + " "; }).join("");
        var vertex = custom ? String(filter.$vertexSrc || "") : "";
        var fragment = custom ? String(filter.$fragmentSrc || "") : "";
        if (begin(174, 3 + nr.stringWords(vertex) + nr.stringWords(fragment) + nr.stringWords(nameText))) {
            int(filter.$id);
            int(type);
            nr.string(vertex);
            nr.string(fragment);
            nr.string(nameText);
        }
        var values = [];
        names.forEach(function (name) {
            var run = uniformRun(uniforms[name]);
            values.push(run.length);
            values.push.apply(values, run);
        });
        if (begin(175, 4 + values.length * 2)) {
            int(filter.$id);
            int(values.length);
            nr.doubles(values);
        }
        if (custom) {
            Object.defineProperty(filter, "$nrCustomWritten", { value: true, configurable: true });
            watchUniforms(filter, uniforms, names);
        }
    };
})(typeof tavix_native === "object" ? tavix_native : null);
