// drawImage of the 2D contexts (WebGameCanvas2d.js): the sources it takes, the browser's errors,
// and the boxes of a call as a browser takes them before the native side draws.
(function (native) {
    "use strict";

    var adapter = native && native._adapter;
    var canvas2d = adapter && adapter.canvas2d;
    if (!canvas2d || canvas2d.drawsImages) {
        return;
    }
    canvas2d.drawsImages = true;
    var proto = canvas2d.proto, sink = canvas2d.sink, DOMException = canvas2d.DOMException;

    // The native image behind an image source: an <img> element, an object carrying one, or a
    // native image itself (it carries its id).
    function imageOf(source) {
        if (source._image) {
            return source._image;
        }
        if (source.nativeImage) {
            return source.nativeImage;
        }
        return typeof source.imageId === "number" ? source : null;
    }
    function isCanvas(source) {
        return typeof source.getContext === "function" && "_node" in source;
    }
    // The source's size, when it has one to read; null otherwise (the native side then cuts).
    function sizeOfSource(source) {
        var width = source.videoWidth !== undefined ? source.videoWidth :
            source.naturalWidth !== undefined ? source.naturalWidth : source.width;
        var height = source.videoHeight !== undefined ? source.videoHeight :
            source.naturalHeight !== undefined ? source.naturalHeight : source.height;
        return width > 0 && height > 0 ? { width: width, height: height } : null;
    }
    // The places of a drawImage call as a browser takes them: boxes of negative size counted from
    // their far corner (nothing is mirrored), and a source box cut to the picture, with the
    // destination cut in the same proportion. Null when nothing is drawn.
    function drawnBoxes(args, size) {
        for (var i = 1; i < args.length; ++i) {
            args[i] = +args[i];
            if (!isFinite(args[i])) {
                return null;
            }
        }
        if (args.length === 3) {
            return args;
        }
        var d = args.length === 5 ? 1 : 5;
        var box = args.length === 5 ? null : [args[1], args[2], args[3], args[4]];
        var dest = [args[d], args[d + 1], args[d + 2], args[d + 3]];
        [box, dest].forEach(function (rect) {
            if (rect && rect[2] < 0) {
                rect[0] += rect[2];
                rect[2] = -rect[2];
            }
            if (rect && rect[3] < 0) {
                rect[1] += rect[3];
                rect[3] = -rect[3];
            }
        });
        if (dest[2] === 0 || dest[3] === 0) {
            return null;
        }
        if (!box) {
            return [args[0]].concat(dest);
        }
        if (box[2] === 0 || box[3] === 0) {
            return null;
        }
        if (size) {
            var left = Math.max(box[0], 0), top = Math.max(box[1], 0);
            var right = Math.min(box[0] + box[2], size.width), bottom = Math.min(box[1] + box[3], size.height);
            if (right <= left || bottom <= top) {
                return null;
            }
            var scaleX = dest[2] / box[2], scaleY = dest[3] / box[3];
            dest = [dest[0] + (left - box[0]) * scaleX, dest[1] + (top - box[1]) * scaleY, (right - left) * scaleX,
                    (bottom - top) * scaleY];
            box = [left, top, right - left, bottom - top];
        }
        return [args[0]].concat(box, dest);
    }
    proto.drawImage = function (source) {
        if (!source || typeof source !== "object") {
            throw new TypeError("Failed to execute 'drawImage' on 'CanvasRenderingContext2D': The provided value is " +
                                "not of type '(HTMLCanvasElement or HTMLImageElement or HTMLVideoElement)'.");
        }
        var count = arguments.length;
        if (count !== 3 && count !== 5 && count !== 9) {
            throw new TypeError("Failed to execute 'drawImage' on 'CanvasRenderingContext2D': Valid arities are: " +
                                "[3, 5, 9], but " + count + " arguments provided.");
        }
        var args = Array.prototype.slice.call(arguments);
        if (isCanvas(source)) {
            if (!source.width || !source.height) {
                throw new DOMException("Failed to execute 'drawImage' on 'CanvasRenderingContext2D': The image " +
                                       "argument is a canvas element with a width or height of 0.", "InvalidStateError");
            }
            args = drawnBoxes(args, { width: source.width, height: source.height });
            if (args) {
                args[0] = source._node;
                sink.nativeDrawCanvas(this, args);
            }
            return;
        }
        var image = imageOf(source);
        if (!image) {
            return;
        }
        args = drawnBoxes(args, sizeOfSource(source));
        if (args) {
            args[0] = image;
            sink.nativeDrawImage(this, args);
        }
    };
})(typeof tavix_native === "object" ? tavix_native : null);
