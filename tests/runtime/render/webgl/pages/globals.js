// Prints "globals: PATH TYPE" with the typeof of each name game engines (PixiJS, Phaser, three.js,
// Cocos, Construct, Babylon, Howler, the Godot and Unity web exports ...) look up at start-up or in
// play, on the window and on the objects they reach from it, then "globals: done". A lookup that
// throws prints "throws".
(function () {
    "use strict";

    var canvas = document.createElement("canvas");
    var roots = {
        window: window,
        document: document,
        navigator: navigator,
        screen: screen,
        location: location,
        history: history,
        performance: performance,
        canvas: canvas,
        div: document.createElement("div"),
        img: new Image(),
        audio: document.createElement("audio"),
        video: document.createElement("video"),
        input: document.createElement("input"),
        context2d: document.createElement("canvas").getContext("2d"),
        webgl: canvas.getContext("webgl"),
        event: new Event("probe")
    };

    var names = {
        window: [
            // The language's own and what the host adds beside it.
            "globalThis", "self", "window", "top", "parent", "frames", "console", "Promise", "Proxy",
            "Reflect", "Symbol", "WeakMap", "WeakSet", "WeakRef", "FinalizationRegistry", "BigInt", "Intl",
            "WebAssembly", "Atomics", "DataView", "Float32Array", "Uint8ClampedArray", "BigInt64Array",
            // Time and scheduling.
            "requestAnimationFrame", "cancelAnimationFrame", "setTimeout", "clearTimeout", "setInterval",
            "clearInterval", "queueMicrotask", "requestIdleCallback", "cancelIdleCallback", "structuredClone",
            "reportError", "performance", "Performance",
            // The window's own.
            "document", "location", "navigator", "screen", "history", "localStorage", "sessionStorage",
            "indexedDB", "devicePixelRatio", "innerWidth", "innerHeight", "outerWidth", "outerHeight",
            "screenX", "screenY", "screenLeft", "screenTop", "scrollX", "scrollY", "pageXOffset", "pageYOffset",
            "visualViewport", "origin", "isSecureContext", "name", "closed", "opener", "frameElement",
            "orientation", "onerror", "onload", "onresize", "onblur", "onfocus", "onunhandledrejection",
            "addEventListener", "removeEventListener", "dispatchEvent", "alert", "confirm", "prompt", "open",
            "close", "focus", "blur", "stop", "print", "postMessage", "getComputedStyle", "matchMedia",
            "scrollTo", "scrollBy", "scroll", "moveTo", "resizeTo", "getSelection", "atob", "btoa", "fetch",
            "crypto", "Crypto", "customElements", "CSS", "speechSynthesis",
            // Events.
            "Event", "EventTarget", "CustomEvent", "ErrorEvent", "UIEvent", "MouseEvent", "PointerEvent",
            "TouchEvent", "Touch", "TouchList", "WheelEvent", "KeyboardEvent", "FocusEvent", "InputEvent",
            "CompositionEvent", "ProgressEvent", "MessageEvent", "CloseEvent", "PopStateEvent",
            "HashChangeEvent", "PageTransitionEvent", "DeviceOrientationEvent", "DeviceMotionEvent",
            "GamepadEvent", "PromiseRejectionEvent", "DOMException",
            // The document's classes, which engines test with instanceof.
            "Node", "Element", "HTMLElement", "Document", "HTMLDocument", "XMLDocument", "Window", "Text",
            "Comment", "CharacterData", "DocumentFragment", "Attr", "NodeList", "HTMLCollection",
            "NamedNodeMap", "DOMTokenList", "DOMStringMap", "CSSStyleDeclaration", "HTMLCanvasElement",
            "HTMLImageElement", "HTMLMediaElement", "HTMLVideoElement", "HTMLAudioElement",
            "HTMLInputElement", "HTMLTextAreaElement", "HTMLDivElement", "HTMLSpanElement",
            "HTMLScriptElement", "HTMLBodyElement", "HTMLHeadElement", "HTMLHtmlElement", "HTMLStyleElement",
            "HTMLLinkElement", "HTMLAnchorElement", "HTMLButtonElement", "HTMLParagraphElement",
            "HTMLIFrameElement", "HTMLSourceElement", "SVGElement", "Image", "Audio", "DOMParser",
            "XMLSerializer", "DOMRect", "DOMRectReadOnly", "DOMPoint", "DOMMatrix", "MutationObserver",
            "ResizeObserver", "IntersectionObserver", "FontFace", "FontFaceSet", "Location", "History",
            "Navigator", "Screen", "ScreenOrientation", "Storage", "MediaQueryList", "Gamepad",
            // Drawing.
            "CanvasRenderingContext2D", "ImageData", "Path2D", "CanvasGradient", "CanvasPattern",
            "TextMetrics", "ImageBitmap", "createImageBitmap", "OffscreenCanvas", "WebGLRenderingContext",
            "WebGL2RenderingContext", "WebGLTexture", "WebGLBuffer", "WebGLProgram", "WebGLShader",
            "WebGLFramebuffer", "WebGLRenderbuffer", "WebGLUniformLocation", "WebGLActiveInfo",
            "WebGLShaderPrecisionFormat", "WebGLContextEvent", "VideoFrame",
            // Sound.
            "AudioContext", "webkitAudioContext", "OfflineAudioContext", "AudioBuffer", "MediaError",
            "TimeRanges",
            // Network, data and storage.
            "XMLHttpRequest", "XMLHttpRequestEventTarget", "Request", "Response", "Headers", "WebSocket",
            "EventSource", "AbortController", "AbortSignal", "FormData", "URL", "URLSearchParams", "Blob",
            "File", "FileReader", "FileList", "TextEncoder", "TextDecoder", "ReadableStream",
            "IDBFactory", "IDBDatabase", "IDBTransaction", "IDBObjectStore", "IDBIndex", "IDBRequest",
            "IDBOpenDBRequest", "IDBCursor", "IDBKeyRange", "Worker", "SharedWorker", "MessageChannel",
            "MessagePort", "BroadcastChannel", "Notification"
        ],
        document: [
            "title", "cookie", "body", "head", "documentElement", "readyState", "hidden", "visibilityState",
            "hasFocus", "createElement", "createElementNS", "createTextNode", "createEvent",
            "createDocumentFragment", "createComment", "getElementById", "getElementsByTagName",
            "getElementsByClassName", "getElementsByName", "querySelector", "querySelectorAll",
            "addEventListener", "removeEventListener", "dispatchEvent", "fonts", "activeElement",
            "fullscreenElement", "fullscreenEnabled", "exitFullscreen", "webkitFullscreenElement",
            "pointerLockElement", "exitPointerLock", "defaultView", "characterSet", "charset", "URL",
            "documentURI", "referrer", "domain", "location", "currentScript", "scripts", "images", "forms",
            "links", "children", "childNodes", "firstElementChild", "elementFromPoint", "execCommand", "dir",
            "contentType", "compatMode", "doctype", "nodeType", "nodeName", "ownerDocument", "implementation",
            "onvisibilitychange", "onkeydown", "ontouchstart", "onpointerdown", "onmousedown", "appendChild",
            "contains", "getSelection"
        ],
        navigator: [
            "userAgent", "platform", "language", "languages", "onLine", "hardwareConcurrency",
            "maxTouchPoints", "getGamepads", "vibrate", "clipboard", "mediaDevices", "permissions",
            "storage", "cookieEnabled", "doNotTrack", "vendor", "appVersion", "appName", "appCodeName",
            "product", "webdriver", "sendBeacon", "pdfViewerEnabled", "plugins", "mimeTypes", "javaEnabled",
            "userActivation"
        ],
        screen: [
            "width", "height", "availWidth", "availHeight", "colorDepth", "pixelDepth", "orientation"
        ],
        location: [
            "href", "protocol", "host", "hostname", "port", "pathname", "search", "hash", "origin", "assign",
            "replace", "reload", "toString"
        ],
        history: ["length", "state", "pushState", "replaceState", "back", "forward", "go", "scrollRestoration"],
        performance: ["now", "timeOrigin", "mark", "measure", "getEntriesByName", "getEntriesByType",
            "clearMarks", "clearMeasures", "toJSON"],
        canvas: [
            "width", "height", "getContext", "toDataURL", "toBlob", "style", "classList", "dataset",
            "getBoundingClientRect", "getClientRects", "addEventListener", "removeEventListener",
            "dispatchEvent", "setPointerCapture", "releasePointerCapture", "hasPointerCapture",
            "requestFullscreen", "webkitRequestFullscreen", "requestPointerLock", "focus", "blur",
            "setAttribute", "getAttribute", "removeAttribute", "hasAttribute", "appendChild", "removeChild",
            "insertBefore", "remove", "parentNode", "parentElement", "offsetWidth", "offsetHeight",
            "offsetLeft", "offsetTop", "offsetParent", "clientWidth", "clientHeight", "clientLeft",
            "clientTop", "scrollWidth", "scrollHeight", "scrollTop", "scrollLeft", "matches", "closest",
            "contains", "ownerDocument", "tabIndex", "id", "className", "tagName", "nodeName", "nodeType",
            "innerHTML", "outerHTML", "textContent", "children", "childNodes", "isConnected",
            "onclick", "onpointerdown", "ontouchstart", "onwheel", "oncontextmenu", "onwebglcontextlost",
            "querySelector", "insertAdjacentElement", "scrollIntoView", "getRootNode", "cloneNode"
        ],
        div: ["style", "innerText", "append", "prepend", "replaceChildren", "before", "after",
            "firstChild", "lastChild", "nextSibling", "previousSibling", "attributes", "hidden", "title"],
        img: ["src", "crossOrigin", "complete", "naturalWidth", "naturalHeight", "width", "height", "decode",
            "onload", "onerror", "addEventListener", "currentSrc", "alt", "loading", "decoding"],
        audio: ["play", "pause", "load", "canPlayType", "currentTime", "duration", "paused", "ended",
            "volume", "muted", "loop", "autoplay", "preload", "readyState", "networkState", "buffered",
            "playbackRate", "src", "error", "seekable", "addEventListener"],
        video: ["videoWidth", "videoHeight", "playsInline", "poster", "canPlayType", "play",
            "requestVideoFrameCallback"],
        input: ["value", "type", "focus", "blur", "select", "setSelectionRange", "selectionStart",
            "maxLength", "placeholder", "disabled", "readOnly"],
        context2d: [
            "canvas", "fillRect", "clearRect", "strokeRect", "fillText", "strokeText", "measureText",
            "drawImage", "getImageData", "putImageData", "createImageData", "createLinearGradient",
            "createRadialGradient", "createPattern", "beginPath", "closePath", "moveTo", "lineTo", "arc",
            "arcTo", "rect", "roundRect", "ellipse", "bezierCurveTo", "quadraticCurveTo", "fill", "stroke",
            "clip", "isPointInPath", "save", "restore", "translate", "rotate", "scale", "transform",
            "setTransform", "getTransform", "resetTransform", "setLineDash", "getLineDash",
            "globalAlpha", "globalCompositeOperation", "fillStyle", "strokeStyle", "lineWidth", "lineCap",
            "lineJoin", "miterLimit", "font", "textAlign", "textBaseline", "direction", "shadowColor",
            "shadowBlur", "imageSmoothingEnabled", "filter", "letterSpacing", "getContextAttributes"
        ],
        webgl: [
            "canvas", "drawingBufferWidth", "drawingBufferHeight", "getExtension",
            "getSupportedExtensions", "getContextAttributes", "isContextLost", "getParameter",
            "getShaderPrecisionFormat", "pixelStorei", "texImage2D", "readPixels", "drawElements",
            "bufferData", "makeXRCompatible"
        ],
        event: ["type", "target", "currentTarget", "preventDefault", "stopPropagation",
            "stopImmediatePropagation", "defaultPrevented", "timeStamp", "isTrusted", "composedPath",
            "bubbles", "cancelable", "eventPhase", "returnValue", "cancelBubble"]
    };

    Object.keys(names).forEach(function (root) {
        var object = roots[root];
        names[root].forEach(function (name) {
            var type;
            try {
                type = object === null || object === undefined ? "no-" + root : typeof object[name];
            } catch (error) {
                type = "throws";
            }
            console.log("globals: " + root + "." + name + " " + type);
        });
    });
    console.log("globals: done");
})();
