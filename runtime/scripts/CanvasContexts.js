// Opening a canvas's context, for both adapters: the context kinds and attribute bits the native
// canvas understands, the script face a kind may have (2D), and the "contextMade" notice the
// shared WebGL and batch parts listen for. This part comes first in each adapter.
(function (native) {
    "use strict";

    if (!native || native._openContext) {
        return;
    }
    var contextKinds = { "2d": 0, "webgl": 1, "experimental-webgl": 1 };
    var contextAttributeBits = [["alpha", 1, true], ["antialias", 2, true], ["depth", 4, true], ["stencil", 8, false],
        ["preserveDrawingBuffer", 16, false]];

    // The context of `canvas` (its native node `node`) of `type`, or null for a kind the canvas
    // does not have; the canvas keeps it as its _context.
    function openContext(adapter, canvas, node, type, attributes) {
        var kind = contextKinds[String(type)];
        if (kind === undefined || !node) {
            return null;
        }
        var bits = 0;
        contextAttributeBits.forEach(function (row) {
            var value = attributes && row[0] in attributes ? attributes[row[0]] : row[2];
            bits |= value ? row[1] : 0;
        });
        var made = native.getContext(node, kind, bits);
        if (!made) {
            return null;
        }
        // A kind with a script face of its own (2D) hands that out, the same one every time.
        var context = adapter.contextFaces[kind] ? adapter.contextFaces[kind](made, canvas) : made;
        canvas._context = context;
        adapter.notify("contextMade", context, canvas, kind);
        return context;
    }
    Object.defineProperty(native, "_openContext", { value: openContext });
})(typeof tavix_native === "object" ? tavix_native : null);
