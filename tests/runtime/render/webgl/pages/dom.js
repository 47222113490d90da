// What a browser and the runtime must agree on: the tree after each insert, removal and refused
// insert (logged as "dom:" lines), and which canvas the page shows when an engine first probes
// the driver with a throw-away WebGL context, as PixiJS 7 does (the screenshot).
(function () {
    "use strict";

    var W = 480, H = 320;
    var probe = document.createElement("canvas").getContext("webgl");
    var precision = probe ? probe.getShaderPrecisionFormat(probe.FRAGMENT_SHADER, probe.HIGH_FLOAT) : null;
    probe.clearColor(1, 0, 0, 1);
    probe.clear(probe.COLOR_BUFFER_BIT);

    var view = document.createElement("canvas");
    view.width = W;
    view.height = H;
    view.style.width = W + "px";
    view.style.height = H + "px";
    var gl = view.getContext("webgl", { antialias: false, alpha: false, preserveDrawingBuffer: true });
    gl.clearColor(1, 0, 0, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);

    function label(n) {
        return n.nodeType === 3 ? JSON.stringify(n.nodeValue) : n.localName + (n.id ? "#" + n.id : "");
    }
    function tree(n, depth) {
        if (depth > 20) {
            return "(too deep)";
        }
        var kids = Array.prototype.slice.call(n.childNodes);
        return label(n) + (kids.length ? "(" + kids.map(function (k) { return tree(k, depth + 1); }).join(",") + ")" : "");
    }
    function relations(n) {
        var kids = Array.prototype.slice.call(n.childNodes), ok = n.firstChild === (kids[0] || null) &&
            n.lastChild === (kids[kids.length - 1] || null);
        kids.forEach(function (k, i) {
            ok = ok && k.parentNode === n && n.contains(k) && !k.contains(n) &&
                 k.previousSibling === (kids[i - 1] || null) && k.nextSibling === (kids[i + 1] || null) &&
                 relations(k);
        });
        return ok;
    }
    function step(name, run) {
        var outcome;
        try {
            run();
            outcome = "ok";
        } catch (e) {
            outcome = e.name;
        }
        var root = document.getElementById("root");
        console.log("dom: " + name + " " + outcome + " " + tree(root, 0) + (relations(root) ? "" : " (relations broken)"));
    }

    var a = document.getElementById("a"), b = document.getElementById("b"), c = document.getElementById("c");
    var d = document.getElementById("d"), e, f, t, img, h, k;
    console.log("dom: parsed " + [a.parentNode.id, b.parentNode.id, b.firstChild.parentNode === b,
                                  document.body.parentNode === document.documentElement,
                                  document.documentElement.parentNode === document].join(","));
    step("append", function () { e = document.createElement("em"); e.id = "e"; a.appendChild(e); });
    step("insertBefore", function () { f = document.createElement("i"); f.id = "f"; a.insertBefore(f, c); });
    step("move", function () { d.appendChild(b); });
    step("self", function () { d.appendChild(d); });
    step("ancestor", function () { b.appendChild(d); });
    step("under-text", function () { b.firstChild.appendChild(e); });
    step("not-a-child-reference", function () { a.insertBefore(e, b); });
    step("not-a-node", function () { a.appendChild({ nodeType: 1 }); });
    step("replace", function () { a.replaceChild(b, c); });
    step("remove", function () { a.removeChild(f); });
    step("remove-not-a-child", function () { d.removeChild(b); });
    step("text", function () { t = document.createTextNode("u"); d.appendChild(t); });
    step("image", function () { img = new Image(); img.id = "g"; d.insertBefore(img, t); });
    step("before-itself", function () { d.insertBefore(img, img); });
    step("subtree", function () {
        h = document.createElement("section");
        h.id = "h";
        k = document.createElement("b");
        k.id = "k";
        h.appendChild(k);
        document.getElementById("root").insertBefore(h, a);
    });
    step("remove-self", function () { k.remove(); });
    console.log("dom: detached " + (k.parentNode === null) + "," + h.contains(k) + "," + document.contains(k));

    // The page's canvas joins the page last; it is the one the screen shows.
    document.body.appendChild(view);
    var frames = 0;
    function frame() {
        gl.clearColor(0, 1, 0, 1);
        gl.clear(gl.COLOR_BUFFER_BIT);
        gl.enable(gl.SCISSOR_TEST);
        gl.scissor(W / 4, H / 4, W / 2, H / 2);
        gl.clearColor(0, 0, 1, 1);
        gl.clear(gl.COLOR_BUFFER_BIT);
        gl.disable(gl.SCISSOR_TEST);
        if (++frames === 3) {
            console.log("dom: drawn precision=" + (precision && precision.precision > 0));
        }
        requestAnimationFrame(frame);
    }
    requestAnimationFrame(frame);
})();
