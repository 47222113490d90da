// The attachment queries of a framebuffer answer the page's own objects: the texture at the colour
// point (2D and a cube map face, with their levels), the renderbuffer at the depth point, nothing
// at the stencil point, and nothing once the attached texture is deleted. Queries without a
// framebuffer or with a wrong name fail. Logs "attach: ..." lines and "attach: done".
(function () {
    "use strict";

    var canvas = document.createElement("canvas");
    canvas.width = 16;
    canvas.height = 16;
    var gl = canvas.getContext("webgl", { antialias: false });
    if (!gl) {
        console.log("attach: no webgl");
        return;
    }
    var names = {};
    ["NONE", "TEXTURE", "RENDERBUFFER", "TEXTURE_CUBE_MAP_POSITIVE_X", "TEXTURE_CUBE_MAP_NEGATIVE_Z"]
        .forEach(function (name) { names[gl[name]] = name; });
    function describe(value, objects) {
        if (value === null || value === undefined) {
            return String(value);
        }
        for (var key in objects) {
            if (value === objects[key]) {
                return "the page's " + key;
            }
        }
        if (typeof value === "object") {
            return "another " + Object.prototype.toString.call(value);
        }
        return names[value] !== undefined && value !== 0 ? names[value] : String(value);
    }

    var texture = gl.createTexture();
    gl.bindTexture(gl.TEXTURE_2D, texture);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 16, 16, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
    var cube = gl.createTexture();
    gl.bindTexture(gl.TEXTURE_CUBE_MAP, cube);
    for (var face = 0; face < 6; ++face) {
        gl.texImage2D(gl.TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, gl.RGBA, 8, 8, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
    }
    var depth = gl.createRenderbuffer();
    gl.bindRenderbuffer(gl.RENDERBUFFER, depth);
    gl.renderbufferStorage(gl.RENDERBUFFER, gl.DEPTH_COMPONENT16, 16, 16);
    var objects = { texture: texture, "cube map": cube, renderbuffer: depth };

    var framebuffer = gl.createFramebuffer();
    function query(stage, point, pointName) {
        var line = "attach: " + stage + " " + pointName;
        [["type", gl.FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE], ["object", gl.FRAMEBUFFER_ATTACHMENT_OBJECT_NAME],
         ["level", gl.FRAMEBUFFER_ATTACHMENT_TEXTURE_LEVEL],
         ["face", gl.FRAMEBUFFER_ATTACHMENT_TEXTURE_CUBE_MAP_FACE]].forEach(function (row) {
            var value = gl.getFramebufferAttachmentParameter(gl.FRAMEBUFFER, point, row[1]);
            line += " " + row[0] + "=" + describe(value, objects) + "/" + gl.getError();
        });
        console.log(line);
    }

    gl.getFramebufferAttachmentParameter(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE);
    console.log("attach: without a framebuffer error=" + gl.getError());
    gl.bindFramebuffer(gl.FRAMEBUFFER, framebuffer);
    query("empty", gl.COLOR_ATTACHMENT0, "colour");
    gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, texture, 0);
    gl.framebufferRenderbuffer(gl.FRAMEBUFFER, gl.DEPTH_ATTACHMENT, gl.RENDERBUFFER, depth);
    console.log("attach: complete " + (gl.checkFramebufferStatus(gl.FRAMEBUFFER) === gl.FRAMEBUFFER_COMPLETE));
    query("attached", gl.COLOR_ATTACHMENT0, "colour");
    query("attached", gl.DEPTH_ATTACHMENT, "depth");
    query("attached", gl.STENCIL_ATTACHMENT, "stencil");
    gl.getFramebufferAttachmentParameter(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0 + 5, gl.FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE);
    console.log("attach: unknown point error=" + gl.getError());
    gl.getFramebufferAttachmentParameter(gl.RENDERBUFFER, gl.COLOR_ATTACHMENT0, gl.FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE);
    console.log("attach: wrong target error=" + gl.getError());
    gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_CUBE_MAP_NEGATIVE_Z, cube, 0);
    query("cube face", gl.COLOR_ATTACHMENT0, "colour");
    gl.deleteTexture(cube);
    query("cube deleted", gl.COLOR_ATTACHMENT0, "colour");
    gl.framebufferRenderbuffer(gl.FRAMEBUFFER, gl.DEPTH_ATTACHMENT, gl.RENDERBUFFER, null);
    query("detached", gl.DEPTH_ATTACHMENT, "depth");

    // A packed depth and stencil renderbuffer at the WebGL-only point: complete, answered there, and
    // its stencil works.
    var both = gl.createRenderbuffer();
    gl.bindRenderbuffer(gl.RENDERBUFFER, both);
    gl.renderbufferStorage(gl.RENDERBUFFER, gl.DEPTH_STENCIL, 16, 16);
    gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, texture, 0);
    gl.framebufferRenderbuffer(gl.FRAMEBUFFER, gl.DEPTH_STENCIL_ATTACHMENT, gl.RENDERBUFFER, both);
    objects["depth-stencil renderbuffer"] = both;
    console.log("attach: depth-stencil complete " +
                (gl.checkFramebufferStatus(gl.FRAMEBUFFER) === gl.FRAMEBUFFER_COMPLETE) + " error=" + gl.getError());
    query("packed", gl.DEPTH_STENCIL_ATTACHMENT, "depth-stencil");
    var fill = solidQuad(gl);
    gl.viewport(0, 0, 16, 16);
    gl.clearColor(0, 0, 0, 1);
    gl.clearStencil(1);
    gl.clear(gl.COLOR_BUFFER_BIT | gl.STENCIL_BUFFER_BIT);
    gl.enable(gl.STENCIL_TEST);
    gl.stencilFunc(gl.EQUAL, 1, 0xff);
    fill(0, 1, 0, 1);
    gl.stencilFunc(gl.EQUAL, 2, 0xff);
    fill(1, 0, 0, 1);
    gl.disable(gl.STENCIL_TEST);
    var pixel = new Uint8Array(4);
    gl.readPixels(8, 8, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
    console.log("attach: stencil-tested quads " + Array.prototype.join.call(pixel, ",") + " error=" + gl.getError());
    console.log("attach: done");
})();
