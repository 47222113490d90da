// The web-game adapter's input events as a touch-screen browser reports them: the event
// constructors (UIEvent, MouseEvent, PointerEvent, WheelEvent, KeyboardEvent), pointer events
// around every touch event, the compatibility mouse events and click of a tap, and keyboard events
// from the window's keys.
(function (native) {
    "use strict";

    var adapter = native && native._adapter;
    if (!adapter || !adapter.dom) {
        return;
    }
    var global = native.global || Function("return this")();
    var base = adapter.base, dom = adapter.dom, Event = base.Event;

    // ---- constructors ------------------------------------------------------------------------

    // A subclass of `Parent` whose instances take `fields` from the init dictionary.
    // `finish`, when given, sets what follows from the others.
    function eventClass(name, Parent, fields, finish) {
        var Sub = function (type, init) {
            if (arguments.length === 0) {
                throw new TypeError("Failed to construct '" + name + "': 1 argument required, but only 0 present.");
            }
            Parent.call(this, type, init);
            init = init || {};
            for (var key in fields) {
                this[key] = key in init ? init[key] : fields[key];
            }
            if (finish) {
                finish(this, init);
            }
        };
        Sub.prototype = Object.create(Parent.prototype);
        Sub.prototype.constructor = Sub;
        Object.defineProperty(Sub, "name", { value: name });
        return Sub;
    }

    var modifiers = { altKey: false, ctrlKey: false, metaKey: false, shiftKey: false };
    function withModifiers(fields) {
        Object.keys(modifiers).forEach(function (key) { fields[key] = modifiers[key]; });
        return fields;
    }

    var UIEvent = eventClass("UIEvent", Event, { view: null, detail: 0, which: 0 });
    var MouseEvent = eventClass("MouseEvent", UIEvent, withModifiers({
        screenX: 0, screenY: 0, clientX: 0, clientY: 0, pageX: 0, pageY: 0,
        movementX: 0, movementY: 0, button: 0, buttons: 0, relatedTarget: null
    }), function (event, init) {
        // The page does not scroll: page coordinates are the client's unless given. `which` is the
        // button counted from 1, as older input code reads it.
        if (!("pageX" in init)) {
            event.pageX = event.clientX;
        }
        if (!("pageY" in init)) {
            event.pageY = event.clientY;
        }
        event.which = (event.button | 0) + 1;
    });
    // As in browsers, the offset is measured from the target's box, whatever the init said, so a
    // game's own events on the canvas land where its real ones do.
    function targetBox(event) {
        var target = event.target;
        return target && typeof target.getBoundingClientRect === "function" ? target.getBoundingClientRect() : null;
    }
    Object.defineProperties(MouseEvent.prototype, {
        x: { get: function () { return this.clientX; }, configurable: true },
        y: { get: function () { return this.clientY; }, configurable: true },
        offsetX: {
            get: function () { var box = targetBox(this); return this.clientX - (box ? box.left : 0); },
            configurable: true
        },
        offsetY: {
            get: function () { var box = targetBox(this); return this.clientY - (box ? box.top : 0); },
            configurable: true
        }
    });
    MouseEvent.prototype.getModifierState = function (key) {
        return !!this[{ Alt: "altKey", Control: "ctrlKey", Meta: "metaKey", Shift: "shiftKey" }[key]];
    };
    var PointerEvent = eventClass("PointerEvent", MouseEvent, {
        pointerId: 0, width: 1, height: 1, pressure: 0, tangentialPressure: 0, tiltX: 0, tiltY: 0, twist: 0,
        altitudeAngle: Math.PI / 2, azimuthAngle: 0, pointerType: "", isPrimary: false
    });
    PointerEvent.prototype.getCoalescedEvents = function () { return []; };
    PointerEvent.prototype.getPredictedEvents = function () { return []; };
    var WheelEvent = eventClass("WheelEvent", MouseEvent, { deltaX: 0, deltaY: 0, deltaZ: 0, deltaMode: 0 });
    WheelEvent.DOM_DELTA_PIXEL = WheelEvent.prototype.DOM_DELTA_PIXEL = 0;
    WheelEvent.DOM_DELTA_LINE = WheelEvent.prototype.DOM_DELTA_LINE = 1;
    WheelEvent.DOM_DELTA_PAGE = WheelEvent.prototype.DOM_DELTA_PAGE = 2;
    var KeyboardEvent = eventClass("KeyboardEvent", UIEvent, withModifiers({
        key: "", code: "", location: 0, repeat: false, isComposing: false, charCode: 0, keyCode: 0
    }), function (event, init) {
        // `which` is the key code (the character's for keypress) unless given.
        if (!("which" in init)) {
            event.which = (event.type === "keypress" ? event.charCode : event.keyCode) | 0;
        }
    });
    KeyboardEvent.prototype.getModifierState = MouseEvent.prototype.getModifierState;
    [["DOM_KEY_LOCATION_STANDARD", 0], ["DOM_KEY_LOCATION_LEFT", 1], ["DOM_KEY_LOCATION_RIGHT", 2],
     ["DOM_KEY_LOCATION_NUMPAD", 3]].forEach(function (row) {
        KeyboardEvent[row[0]] = KeyboardEvent.prototype[row[0]] = row[1];
    });

    // ---- pointer and mouse events from touches -----------------------------------------------

    // Touches by id: whether the sequence was default-prevented (no mouse events then), and
    // whether it was the primary one (the first finger down while none was).
    var sequences = new Map();

    function pointerInit(touch, primary, type) {
        var down = type === "pointerdown" || type === "pointermove";
        return {
            bubbles: type !== "pointerenter" && type !== "pointerleave",
            cancelable: type !== "pointerenter" && type !== "pointerleave" && type !== "pointercancel",
            view: global, pointerId: touch.identifier + 1, pointerType: "touch", isPrimary: primary,
            clientX: touch.clientX, clientY: touch.clientY, pageX: touch.pageX, pageY: touch.pageY,
            screenX: touch.screenX, screenY: touch.screenY,
            width: 1, height: 1, pressure: down ? 0.5 : 0, button: type === "pointermove" ? -1 : 0,
            buttons: down ? 1 : 0, detail: 0
        };
    }

    function firePointers(types, touch, primary) {
        types.forEach(function (type) {
            touch.target.dispatchEvent(new PointerEvent(type, pointerInit(touch, primary, type)));
        });
    }

    // Before each touch event: the pointer events a browser sends ahead of it.
    adapter.touchEvents.before.push(function (name, changed) {
        changed.forEach(function (touch) {
            var sequence = sequences.get(touch.identifier);
            if (name === "touchstart") {
                var primary = !Array.from(sequences.values()).some(function (s) { return s.primary && !s.ended; });
                sequence = { primary: primary, prevented: false, ended: false };
                sequences.set(touch.identifier, sequence);
                firePointers(["pointerover", "pointerenter", "pointerdown"], touch, primary);
                return;
            }
            if (!sequence) {
                return;
            }
            if (name === "touchmove") {
                firePointers(["pointermove"], touch, sequence.primary);
            } else {
                sequence.ended = true;
                firePointers([name === "touchend" ? "pointerup" : "pointercancel", "pointerout", "pointerleave"],
                             touch, sequence.primary);
            }
        });
    });

    // After each touch event: a prevented start or end keeps the tap from becoming mouse events.
    adapter.touchEvents.after.push(function (name, changed, prevented) {
        changed.forEach(function (touch) {
            var sequence = sequences.get(touch.identifier);
            if (sequence && prevented && (name === "touchstart" || name === "touchend")) {
                sequence.prevented = true;
            }
            if (sequence && name === "touchcancel") {
                sequences.delete(touch.identifier);
            }
        });
    });

    // A tap (after its touchend): the compatibility mouse events, then the click.
    adapter.touchEvents.tap.push(function (x, y) {
        var prevented = false, pointerId = 1;
        sequences.forEach(function (sequence, id) {
            if (sequence.ended) {
                prevented = prevented || sequence.prevented;
                pointerId = sequence.primary ? id + 1 : pointerId;
                sequences.delete(id);
            }
        });
        // A prevented touchstart or touchend keeps away the mouse events and the click alike.
        if (prevented) {
            return;
        }
        var target = dom.mainCanvas() || dom.document;
        var types = ["mouseover", "mousemove", "mousedown", "mouseup", "click"];
        types.forEach(function (type) {
            var down = type === "mousedown";
            var init = {
                bubbles: true, cancelable: type !== "mouseenter", view: global, detail: type === "mousemove" ? 0 : 1,
                clientX: x, clientY: y, pageX: x, pageY: y, screenX: x, screenY: y,
                button: 0, buttons: down ? 1 : 0
            };
            // Browsers send the click as a pointer event that says which pointer made it.
            if (type === "click") {
                init.pointerType = "touch";
                init.pointerId = pointerId;
                init.isPrimary = true;
            }
            target.dispatchEvent(new (type === "click" ? PointerEvent : MouseEvent)(type, init));
        });
    });

    // ---- keyboard ----------------------------------------------------------------------------

    var kModifierAlt = 1, kModifierCtrl = 2, kModifierMeta = 4, kModifierShift = 8;

    // The runtime's key hook: (down, key, code, keyCode, location, modifier bits, repeat). Keys go
    // to the focused element, else the body, and bubble to the document and the window.
    native.onKey = native._outside.entry(function (down, key, code, keyCode, location, bits, repeat) {
        var target = dom.document.activeElement || dom.document.body || dom.document;
        key = String(key);
        var init = {
            bubbles: true, cancelable: true, view: global, key: key, code: String(code), keyCode: keyCode | 0,
            which: keyCode | 0, location: location | 0, repeat: !!repeat, altKey: !!(bits & kModifierAlt),
            ctrlKey: !!(bits & kModifierCtrl), metaKey: !!(bits & kModifierMeta), shiftKey: !!(bits & kModifierShift)
        };
        var event = new KeyboardEvent(down ? "keydown" : "keyup", init);
        target.dispatchEvent(event);
        // A printable key (and Enter) also gives the old keypress, unless its keydown was prevented
        // (known once its listeners have run, however many calls they take).
        var printable = key.length === 1 || (key.length === 2 && key.charCodeAt(0) >= 0xd800 && key.charCodeAt(0) < 0xdc00);
        native._outside.then(function () {
            if (down && !event.defaultPrevented && (printable || key === "Enter") && !init.ctrlKey && !init.metaKey) {
                init.charCode = init.keyCode = init.which = key === "Enter" ? 13 : key.codePointAt(0);
                target.dispatchEvent(new KeyboardEvent("keypress", init));
            }
        });
    });

    adapter.events = {
        UIEvent: UIEvent, MouseEvent: MouseEvent, PointerEvent: PointerEvent, KeyboardEvent: KeyboardEvent,
        eventClass: eventClass
    };

    var globals = {
        UIEvent: UIEvent,
        MouseEvent: MouseEvent,
        PointerEvent: PointerEvent,
        WheelEvent: WheelEvent,
        KeyboardEvent: KeyboardEvent
    };
    Object.keys(globals).forEach(function (name) {
        // The page part published a smaller MouseEvent: this one replaces it.
        if (!(name in global) || global[name] === base.MouseEvent) {
            global[name] = globals[name];
        }
    });
})(typeof tavix_native === "object" ? tavix_native : null);
