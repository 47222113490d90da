// Texture uploads from each kind of source a game hands texImage2D and texSubImage2D (typed arrays,
// ImageData, images, 2D canvases, WebGL canvases) under the pixel-store flags (UNPACK_FLIP_Y_WEBGL,
// UNPACK_PREMULTIPLY_ALPHA_WEBGL, UNPACK_ALIGNMENT, UNPACK_COLORSPACE_CONVERSION_WEBGL), in each
// format and type, read back by drawing the texture texel for texel into a framebuffer. Logs
// "uploads: NAME error=E PIXELS" lines (rows in upload order, bottom of the picture first) and
// "uploads: done". Texels of 16-bit types are given in their own steps (0..31 for five bits): how a
// GPU widens them to eight bits for the read-back differs (bit copies or a division).
// Not compared: a WebGL canvas uploaded without premultiplying. A browser divides its colours by
// alpha; the runtime copies them as its drawing buffer keeps them, premultiplied.
(function () {
    "use strict";

    function say(text) { console.log("uploads: " + text); }
    var canvas = document.createElement("canvas");
    canvas.width = 8;
    canvas.height = 8;
    var gl = canvas.getContext("webgl");
    if (!gl) {
        say("no webgl");
        return;
    }

    var program = gl.createProgram();
    gl.attachShader(program, compiledShader(gl, gl.VERTEX_SHADER,
        "attribute vec2 a_pos; varying vec2 v_uv;" +
        "void main() { v_uv = a_pos * 0.5 + 0.5; gl_Position = vec4(a_pos, 0.0, 1.0); }"));
    gl.attachShader(program, compiledShader(gl, gl.FRAGMENT_SHADER,
        "precision highp float; uniform sampler2D u_tex; varying vec2 v_uv;" +
        "void main() { gl_FragColor = texture2D(u_tex, v_uv); }"));
    gl.bindAttribLocation(program, 0, "a_pos");
    gl.linkProgram(program);
    gl.useProgram(program);
    gl.uniform1i(gl.getUniformLocation(program, "u_tex"), 0);
    gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
    gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]), gl.STATIC_DRAW);
    gl.enableVertexAttribArray(0);
    gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);

    // The pixels of the 3 x 2 picture every source kind starts from, top row first (as an image
    // and ImageData hold them), straight alpha.
    var picture = [[255, 0, 0, 255], [0, 255, 0, 128], [0, 0, 255, 64],
                   [200, 100, 50, 0], [255, 255, 255, 200], [10, 20, 30, 255]];
    var flat = [].concat.apply([], picture);

    var flagNames = ["plain", "flipped", "premultiplied", "flipped premultiplied"];
    function setFlags(index, alignment, colourSpace) {
        gl.pixelStorei(gl.UNPACK_FLIP_Y_WEBGL, (index & 1) !== 0);
        gl.pixelStorei(gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL, (index & 2) !== 0);
        gl.pixelStorei(gl.UNPACK_ALIGNMENT, alignment || 4);
        gl.pixelStorei(gl.UNPACK_COLORSPACE_CONVERSION_WEBGL,
            colourSpace === undefined ? gl.BROWSER_DEFAULT_WEBGL : colourSpace);
    }

    // A fresh texture on unit 0, sampled texel for texel.
    function freshTexture() {
        var texture = gl.createTexture();
        gl.bindTexture(gl.TEXTURE_2D, texture);
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
        return texture;
    }

    // The bound texture drawn over a width x height framebuffer and read back, one group of four
    // bytes per texel.
    function shown(texture, width, height, bits) {
        var target = gl.createTexture();
        gl.bindTexture(gl.TEXTURE_2D, target);
        gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, width, height, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
        var framebuffer = gl.createFramebuffer();
        gl.bindFramebuffer(gl.FRAMEBUFFER, framebuffer);
        gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, target, 0);
        gl.viewport(0, 0, width, height);
        gl.clearColor(0.2, 0.2, 0.2, 0.2);
        gl.clear(gl.COLOR_BUFFER_BIT);
        gl.bindTexture(gl.TEXTURE_2D, texture);
        gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
        var pixels = new Uint8Array(width * height * 4);
        gl.pixelStorei(gl.PACK_ALIGNMENT, 4);
        gl.readPixels(0, 0, width, height, gl.RGBA, gl.UNSIGNED_BYTE, pixels);
        gl.bindFramebuffer(gl.FRAMEBUFFER, null);
        gl.deleteFramebuffer(framebuffer);
        gl.deleteTexture(target);
        var groups = [];
        for (var i = 0; i < pixels.length; i += 4) {
            groups.push(Array.prototype.slice.call(pixels, i, i + 4).map(function (value, channel) {
                var most = bits ? (1 << bits[channel]) - 1 : 255;
                return Math.round(value * most / 255);
            }).join(","));
        }
        return groups.join(" ");
    }

    // One case: `upload` runs on a fresh texture with the flags it sets; the line gives the error
    // it left and the texture's texels.
    // `bits`: the steps of each channel of a 16-bit type.
    function uploadCase(name, width, height, upload, bits) {
        var texture = freshTexture();
        upload(texture);
        var error = gl.getError();
        setFlags(0);
        say(name + " error=" + error + " " + shown(texture, width, height, bits));
        gl.deleteTexture(texture);
    }

    // ---- typed arrays -------------------------------------------------------------------------

    flagNames.forEach(function (flags, index) {
        uploadCase("array rgba " + flags, 3, 2, function () {
            setFlags(index);
            gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 3, 2, 0, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array(flat));
        });
    });
    // Products that round and truncate differently.
    uploadCase("array rgba premultiplied rounding", 2, 2, function () {
        setFlags(2);
        gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 2, 2, 0, gl.RGBA, gl.UNSIGNED_BYTE,
            new Uint8Array([1, 3, 5, 128, 254, 100, 7, 127, 250, 128, 129, 1, 77, 154, 231, 254]));
    });
    // Rows of 9 bytes padded to each alignment; a byte the padding should skip is 99.
    [1, 2, 4, 8].forEach(function (alignment) {
        var row = Math.ceil(9 / alignment) * alignment, bytes = new Uint8Array(row + 9);
        for (var i = 0; i < bytes.length; ++i) {
            bytes[i] = 99;
        }
        for (var x = 0; x < 9; ++x) {
            bytes[x] = 10 + x * 20;
            bytes[row + x] = 15 + x * 20;
        }
        uploadCase("array rgb alignment " + alignment, 3, 2, function () {
            setFlags(1, alignment);
            gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGB, 3, 2, 0, gl.RGB, gl.UNSIGNED_BYTE, bytes);
        });
    });
    uploadCase("array rgb alignment 8 one byte short", 3, 2, function () {
        setFlags(0, 8);
        gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGB, 3, 2, 0, gl.RGB, gl.UNSIGNED_BYTE, new Uint8Array(24));
    });
    flagNames.forEach(function (flags, index) {
        uploadCase("array luminance alpha " + flags, 3, 2, function () {
            setFlags(index, 1);
            gl.texImage2D(gl.TEXTURE_2D, 0, gl.LUMINANCE_ALPHA, 3, 2, 0, gl.LUMINANCE_ALPHA, gl.UNSIGNED_BYTE,
                new Uint8Array([200, 255, 200, 128, 200, 64, 100, 0, 50, 200, 255, 255]));
        });
    });
    [["luminance", gl.LUMINANCE], ["alpha", gl.ALPHA]].forEach(function (row) {
        uploadCase("array " + row[0] + " flipped premultiplied", 3, 2, function () {
            setFlags(3, 1);
            gl.texImage2D(gl.TEXTURE_2D, 0, row[1], 3, 2, 0, row[1], gl.UNSIGNED_BYTE,
                new Uint8Array([0, 64, 128, 192, 255, 7]));
        });
    });
    // 16-bit packed pixels: 4444 and 5551 carry alpha, 565 none.
    var bits4444 = [4, 4, 4, 4], bits5551 = [5, 5, 5, 1], bits565 = [5, 6, 5, 8];
    [["4444", gl.RGBA, gl.UNSIGNED_SHORT_4_4_4_4, [0xF00F, 0x0F08, 0x00F4, 0xC630, 0xFFFC, 0x123F], bits4444],
     ["5551", gl.RGBA, gl.UNSIGNED_SHORT_5_5_5_1, [0xF801, 0x07C0, 0x003F, 0xC630, 0xFFFE, 0x1235], bits5551],
     ["565", gl.RGB, gl.UNSIGNED_SHORT_5_6_5, [0xF800, 0x07E0, 0x001F, 0xC630, 0xFFFF, 0x1234], bits565]]
        .forEach(function (row) {
            flagNames.forEach(function (flags, index) {
                uploadCase("array " + row[0] + " " + flags, 3, 2, function () {
                    setFlags(index, 2);
                    gl.texImage2D(gl.TEXTURE_2D, 0, row[1], 3, 2, 0, row[1], row[2], new Uint16Array(row[3]));
                }, row[4]);
            });
        });
    uploadCase("array sub rgba flipped premultiplied", 4, 4, function () {
        gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 4, 4, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
        setFlags(3);
        gl.texSubImage2D(gl.TEXTURE_2D, 0, 1, 1, 3, 2, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array(flat));
    });
    uploadCase("array null flipped premultiplied", 2, 2, function () {
        setFlags(3);
        gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 2, 2, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
    });
    [["clamped", function () { return new Uint8ClampedArray(flat); }],
     ["int8", function () { return new Int8Array(24); }],
     ["data view", function () { return new DataView(new Uint8Array(flat).buffer); }],
     ["array buffer", function () { return new Uint8Array(flat).buffer; }],
     ["plain array", function () { return flat.slice(); }]].forEach(function (row) {
        uploadCase("array kind " + row[0], 3, 2, function () {
            setFlags(0);
            try {
                gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 3, 2, 0, gl.RGBA, gl.UNSIGNED_BYTE, row[1]());
            } catch (error) {
                say("array kind " + row[0] + " threw " + error.name);
            }
        });
    });

    // ---- ImageData ----------------------------------------------------------------------------

    var imageData = new ImageData(new Uint8ClampedArray(flat), 3, 2);
    flagNames.forEach(function (flags, index) {
        uploadCase("imagedata " + flags, 3, 2, function () {
            setFlags(index);
            gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, imageData);
        });
    });
    uploadCase("imagedata premultiplied rounding", 2, 2, function () {
        setFlags(2);
        gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, new ImageData(new Uint8ClampedArray(
            [1, 3, 5, 128, 254, 100, 7, 127, 250, 128, 129, 1, 77, 154, 231, 254]), 2, 2));
    });
    // Its rows are packed whatever the alignment.
    uploadCase("imagedata alignment 8", 3, 2, function () {
        setFlags(0, 8);
        gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, imageData);
    });
    uploadCase("imagedata sub flipped", 4, 4, function () {
        gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 4, 4, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
        setFlags(1);
        gl.texSubImage2D(gl.TEXTURE_2D, 0, 1, 2, gl.RGBA, gl.UNSIGNED_BYTE, imageData);
    });

    // The formats and types an element or ImageData converts into, plain and premultiplied.
    var conversions = [["rgb", gl.RGB, gl.UNSIGNED_BYTE], ["luminance", gl.LUMINANCE, gl.UNSIGNED_BYTE],
                       ["alpha", gl.ALPHA, gl.UNSIGNED_BYTE], ["luminance alpha", gl.LUMINANCE_ALPHA, gl.UNSIGNED_BYTE],
                       ["565", gl.RGB, gl.UNSIGNED_SHORT_5_6_5, bits565],
                       ["4444", gl.RGBA, gl.UNSIGNED_SHORT_4_4_4_4, bits4444],
                       ["5551", gl.RGBA, gl.UNSIGNED_SHORT_5_5_5_1, bits5551]];
    function convertCases(kind, source, width, height) {
        conversions.forEach(function (row) {
            [0, 2].forEach(function (index) {
                uploadCase(kind + " to " + row[0] + " " + flagNames[index], width, height, function () {
                    setFlags(index);
                    gl.texImage2D(gl.TEXTURE_2D, 0, row[1], row[1], row[2], source);
                }, row[3]);
            });
        });
    }
    convertCases("imagedata", imageData, 3, 2);

    // The calls refused before any pixels move, and the error each leaves.
    function refusedCases(kind, source) {
        [["internalformat not format", gl.RGB, gl.RGBA, gl.UNSIGNED_BYTE],
         ["type not of format", gl.RGB, gl.RGB, gl.UNSIGNED_SHORT_4_4_4_4],
         ["unknown type", gl.RGBA, gl.RGBA, gl.FLOAT + 100],
         ["unknown format", 0x1234, 0x1234, gl.UNSIGNED_BYTE]].forEach(function (row) {
            uploadCase(kind + " refused " + row[0], 1, 1, function () {
                setFlags(0);
                gl.texImage2D(gl.TEXTURE_2D, 0, row[1], row[2], row[3], source);
            });
        });
        uploadCase(kind + " refused level -1", 1, 1, function () {
            gl.texImage2D(gl.TEXTURE_2D, -1, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, source);
        });
        uploadCase(kind + " refused sub outside", 2, 2, function () {
            gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 2, 2, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
            gl.texSubImage2D(gl.TEXTURE_2D, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, source);
        });
    }
    refusedCases("imagedata", imageData);

    // ---- 2D canvases --------------------------------------------------------------------------

    // The picture drawn with fills: a canvas keeps it premultiplied, so what comes out without
    // premultiplying has been through a round trip.
    var canvas2d = document.createElement("canvas");
    canvas2d.width = 3;
    canvas2d.height = 2;
    var context2d = canvas2d.getContext("2d");
    picture.forEach(function (colour, i) {
        context2d.fillStyle = "rgba(" + colour[0] + "," + colour[1] + "," + colour[2] + "," + colour[3] / 255 + ")";
        context2d.fillRect(i % 3, Math.floor(i / 3), 1, 1);
    });
    flagNames.forEach(function (flags, index) {
        uploadCase("canvas " + flags, 3, 2, function () {
            setFlags(index);
            gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, canvas2d);
        });
    });
    uploadCase("canvas sub flipped premultiplied", 4, 4, function () {
        gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 4, 4, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
        setFlags(3);
        gl.texSubImage2D(gl.TEXTURE_2D, 0, 1, 2, gl.RGBA, gl.UNSIGNED_BYTE, canvas2d);
    });
    convertCases("canvas", canvas2d, 3, 2);
    refusedCases("canvas", canvas2d);

    // ---- WebGL canvases -----------------------------------------------------------------------

    // Cleared to a colour its premultiplied drawing buffer holds as given.
    var canvasGl = document.createElement("canvas");
    canvasGl.width = 3;
    canvasGl.height = 2;
    var otherGl = canvasGl.getContext("webgl");
    otherGl.clearColor(0.4, 0.2, 0.1, 0.5);
    otherGl.clear(otherGl.COLOR_BUFFER_BIT);
    otherGl.enable(otherGl.SCISSOR_TEST);
    otherGl.scissor(0, 0, 1, 1);
    otherGl.clearColor(0, 0, 1, 1);
    otherGl.clear(otherGl.COLOR_BUFFER_BIT);
    [2, 3].forEach(function (index) {
        var flags = flagNames[index];
        uploadCase("webgl canvas " + flags, 3, 2, function () {
            setFlags(index);
            gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, canvasGl);
        });
    });

    // ---- images -------------------------------------------------------------------------------

    function loaded(file) {
        return new Promise(function (resolve) {
            var image = new Image();
            image.onload = function () { resolve(image); };
            image.onerror = function () { resolve(null); };
            image.src = file;
        });
    }

    var empty = new Image();
    uploadCase("image without src", 1, 1, function () {
        setFlags(0);
        gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, empty);
    });
    var loading = new Image();
    loading.src = "upload-alpha.png?loading";
    uploadCase("image still loading", 1, 1, function () {
        setFlags(0);
        gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, loading);
    });

    Promise.all(["upload-alpha.png", "upload-gamma.png", "upload-palette.png", "upload-grey16.png",
                 "upload-rgb.png", "upload-rounding.png"].map(loaded)).then(function (images) {
        var image = images[0];
        say("images loaded " + images.map(function (each) {
            return each ? each.naturalWidth + "x" + each.naturalHeight : "failed";
        }).join(" "));
        flagNames.forEach(function (flags, index) {
            uploadCase("image " + flags, 3, 2, function () {
                setFlags(index);
                gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, image);
            });
        });
        uploadCase("image alignment 8", 3, 2, function () {
            setFlags(0, 8);
            gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, image);
        });
        uploadCase("image sub flipped premultiplied", 4, 4, function () {
            gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 4, 4, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
            setFlags(3);
            gl.texSubImage2D(gl.TEXTURE_2D, 0, 1, 2, gl.RGBA, gl.UNSIGNED_BYTE, image);
        });
        uploadCase("image premultiplied rounding", 2, 2, function () {
            setFlags(2);
            gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, images[5]);
        });
        convertCases("image", image, 3, 2);
        refusedCases("image", image);
        [["gamma", images[1]], ["palette", images[2]], ["grey16", images[3]], ["rgb", images[4]]]
            .forEach(function (row) {
                [[0, "browser default"], [2, "browser default"], [0, "none"]].forEach(function (flags) {
                    uploadCase("png " + row[0] + " " + flagNames[flags[0]] + " colourspace " + flags[1], 3, 2,
                        function () {
                            setFlags(flags[0], 4, flags[1] === "none" ? gl.NONE : gl.BROWSER_DEFAULT_WEBGL);
                            gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, row[1]);
                        });
                });
            });
        say("done");
    });
})();
