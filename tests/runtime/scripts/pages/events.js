// Event dispatch as game input code relies on it: capture and bubble order, once, passive,
// handleEvent objects, stopping, preventDefault, handler properties, and the fields of the mouse,
// pointer, touch, keyboard and wheel events a game builds or reads. Logs "events: ..." lines and
// "events: done".
(function () {
    "use strict";
    var page = comparisonPage("events"), say = page.say, attempt = page.attempt;
    var canvas = document.getElementById("stage");
    var holder = document.createElement("div");
    document.body.appendChild(holder);
    var target = document.createElement("span");
    holder.appendChild(target);

    // Capture and bubble through window, document, body, the holder and the target.
    var order = [];
    function listen(node, name, capture) {
        var listener = function (event) { order.push(name + (capture ? " capture" : " bubble") + " " + event.eventPhase); };
        node.addEventListener("ping", listener, capture);
        return listener;
    }
    [[window, "window"], [document, "document"], [document.body, "body"], [holder, "holder"], [target, "target"]]
        .forEach(function (row) {
            listen(row[0], row[1], false);
            listen(row[0], row[1], true);
        });
    target.dispatchEvent(new Event("ping", { bubbles: true }));
    say("bubbling " + order.join(","));
    order = [];
    target.dispatchEvent(new Event("ping"));
    say("not bubbling " + order.join(","));

    // once, duplicates, capture flags in removal, handleEvent objects, removal during dispatch.
    order = [];
    var node = document.createElement("div");
    function plain() { order.push("plain"); }
    node.addEventListener("x", plain);
    node.addEventListener("x", plain);
    node.addEventListener("x", function () { order.push("once"); }, { once: true });
    node.addEventListener("x", { handleEvent: function (event) { order.push("object " + (this !== node)); } });
    var removed = function () { order.push("removed"); };
    node.addEventListener("x", function () { node.removeEventListener("x", removed); order.push("remover"); });
    node.addEventListener("x", removed);
    node.addEventListener("x", function () { node.addEventListener("x", function () { order.push("added late"); }); });
    var captured = function () { order.push("captured"); };
    node.addEventListener("x", captured, { capture: true });
    node.removeEventListener("x", captured, false);
    node.dispatchEvent(new Event("x"));
    order.push("|");
    node.removeEventListener("x", captured, { capture: true });
    node.dispatchEvent(new Event("x"));
    say("listeners " + order.join(","));

    // Stopping.
    order = [];
    holder.addEventListener("stop", function () { order.push("holder"); });
    target.addEventListener("stop", function (event) { order.push("first"); event.stopPropagation(); });
    target.addEventListener("stop", function (event) { order.push("second"); event.stopImmediatePropagation(); });
    target.addEventListener("stop", function () { order.push("third"); });
    var event = new Event("stop", { bubbles: true });
    target.dispatchEvent(event);
    say("stopped " + order.join(",") + " phase after " + event.eventPhase + " current " + event.currentTarget +
        " target kept " + (event.target === target) + " path " + event.composedPath().length);

    // preventDefault: cancelable or not, passive listeners, the return of dispatchEvent, handler
    // properties returning false.
    [[{ cancelable: true }, {}], [{}, {}], [{ cancelable: true }, { passive: true }]].forEach(function (row) {
        var node = document.createElement("div");
        var inside;
        node.addEventListener("p", function (event) {
            event.preventDefault();
            inside = event.defaultPrevented;
        }, row[1]);
        var sent = new Event("p", row[0]);
        var result = node.dispatchEvent(sent);
        say("preventDefault " + JSON.stringify(row) + " returned " + result + " prevented " + sent.defaultPrevented +
            " inside " + inside + " returnValue " + sent.returnValue);
    });
    var clickable = document.createElement("div");
    order = [];
    clickable.addEventListener("click", function () { order.push("listener 1"); });
    clickable.onclick = function (event) { order.push("handler " + (this === clickable) + " " + event.type); return false; };
    clickable.addEventListener("click", function () { order.push("listener 2"); });
    var click = new MouseEvent("click", { cancelable: true, bubbles: true });
    clickable.dispatchEvent(click);
    clickable.onclick = null;
    clickable.dispatchEvent(new MouseEvent("click"));
    say("handler property " + order.join(",") + " false prevents " + click.defaultPrevented + " attribute " +
        clickable.getAttribute("onclick"));
    attempt("dispatch twice", function () {
        var node = document.createElement("div"), event = new Event("again");
        node.addEventListener("again", function () {
            try {
                node.dispatchEvent(event);
            } catch (error) {
                order = error.name;
            }
        });
        node.dispatchEvent(event);
        return order + " redispatch after " + node.dispatchEvent(event);
    });
    attempt("dispatch not an event", function () { return document.createElement("div").dispatchEvent({ type: "x" }); });
    attempt("listener null", function () { document.body.addEventListener("x", null); return "ok"; });

    attempt("event defaults", function () {
        var event = new Event("e");
        return [event.type, event.bubbles, event.cancelable, event.composed, event.isTrusted, event.eventPhase,
                event.target, typeof event.timeStamp, event.timeStamp > 0, event.defaultPrevented,
                event instanceof Event].join(" ");
    });
    attempt("custom event", function () {
        var event = new CustomEvent("c", { detail: { level: 2 } });
        return event.detail.level + " " + new CustomEvent("c").detail + " " + (event instanceof Event);
    });
    attempt("event without type", function () { return new Event().type; });

    function fields(event, names) {
        return names.map(function (name) {
            var value = event[name];
            return name + "=" + (value && typeof value === "object" ? value.constructor.name : value);
        }).join(" ");
    }
    var mouseNames = ["clientX", "clientY", "screenX", "pageX", "x", "y", "offsetX", "offsetY", "movementX",
        "button", "buttons", "which", "detail", "ctrlKey", "shiftKey", "metaKey", "relatedTarget", "view", "bubbles",
        "cancelable"];
    canvas.addEventListener("mousedown", function (event) { say("mouse on canvas " + fields(event, mouseNames)); });
    canvas.dispatchEvent(new MouseEvent("mousedown", { clientX: 10, clientY: 7, button: 2, buttons: 2,
                                                       shiftKey: true, bubbles: true }));
    say("mouse defaults " + fields(new MouseEvent("mousemove"), mouseNames));
    var pointerNames = ["pointerId", "pointerType", "isPrimary", "width", "height", "pressure", "tangentialPressure",
        "tiltX", "twist", "button", "buttons", "clientX"];
    say("pointer defaults " + fields(new PointerEvent("pointerdown"), pointerNames));
    say("pointer given " + fields(new PointerEvent("pointerdown", { pointerId: 3, pointerType: "touch", isPrimary: true,
                                                                    pressure: 0.5, width: 4, clientX: 2 }), pointerNames));
    var keyNames = ["key", "code", "keyCode", "which", "charCode", "location", "repeat", "altKey", "isComposing"];
    say("keyboard defaults " + fields(new KeyboardEvent("keydown"), keyNames));
    say("keyboard given " + fields(new KeyboardEvent("keydown", { key: "a", code: "KeyA", keyCode: 65, repeat: true }), keyNames));
    say("wheel " + fields(new WheelEvent("wheel", { deltaY: -120, deltaMode: 1 }), ["deltaX", "deltaY", "deltaZ", "deltaMode",
                                                                                   "DOM_DELTA_LINE", "button"]));
    attempt("touch lists", function () {
        var touch = new Touch({ identifier: 4, target: canvas, clientX: 3, clientY: 4 });
        var event = new TouchEvent("touchmove", { touches: [touch], targetTouches: [touch], changedTouches: [touch],
                                                  cancelable: true });
        return [event.touches.length, event.touches.item(0) === touch, event.touches[0] === touch,
                event.touches.item(5), event.changedTouches[0].identifier, event.targetTouches.length,
                event.altKey, fields(touch, ["pageX", "pageY", "screenX", "radiusX", "rotationAngle", "force"])].join(" ");
    });
    attempt("touch event defaults", function () {
        var event = new TouchEvent("touchstart");
        return event.touches.length + " " + event.changedTouches.length + " " + event.bubbles + " " + event.cancelable;
    });
    say("done");
})();
