// The web-game adapter's text fields: <input> and <textarea>. Focusing one lays the runtime's native
// edit box over the element's box (tavix_native.textInput); what the user types comes back as the
// element's value with "input" events, and the end of the edit blurs the element ("change" when the
// value changed, then "blur" and "focusout"), as a browser reports them.
(function (native) {
    "use strict";

    var adapter = native && native._adapter;
    if (!adapter || !adapter.dom) {
        return;
    }
    var global = native.global || Function("return this")();
    var Event = adapter.base.Event;
    var dom = adapter.dom, Element = dom.Element, nodes = adapter.nodes;
    var textInput = native.textInput && typeof native.textInput.show === "function" ? native.textInput : null;

    var kSingleLine = 1, kMultiLine = 2;
    var kNotifyChanged = 1, kNotifyEnded = 2;
    // Walks up the parents stop here, whatever the tree holds.
    var kMostAncestors = 1000;
    // A browser's sizes for fields without a style of their own.
    var kDefaultFontSize = 13.333;
    var kDefaultSizes = { input: [150, 21], textarea: [180, 36] };

    function InputEvent(type, init) {
        Event.call(this, type, init);
        init = init || {};
        this.data = "data" in init ? init.data : null;
        this.inputType = init.inputType || "";
        this.isComposing = !!init.isComposing;
    }
    InputEvent.prototype = Object.create(Event.prototype);
    InputEvent.prototype.constructor = InputEvent;

    function FocusEvent(type, init) {
        Event.call(this, type, init);
        this.relatedTarget = init && init.relatedTarget || null;
    }
    FocusEvent.prototype = Object.create(Event.prototype);
    FocusEvent.prototype.constructor = FocusEvent;

    // ---- where the element lies --------------------------------------------------------------

    function px(value) {
        var number = parseFloat(value);
        return isFinite(number) ? number : 0;
    }

    // Affine matrices [a, b, c, d, e, f]: (x, y) -> (a x + c y + e, b x + d y + f).
    var identity = [1, 0, 0, 1, 0, 0];

    function multiply(m, n) {
        return [m[0] * n[0] + m[2] * n[1], m[1] * n[0] + m[3] * n[1],
                m[0] * n[2] + m[2] * n[3], m[1] * n[2] + m[3] * n[3],
                m[0] * n[4] + m[2] * n[5] + m[4], m[1] * n[4] + m[3] * n[5] + m[5]];
    }

    function translation(x, y) {
        return [1, 0, 0, 1, x, y];
    }

    function angle(text) {
        var value = parseFloat(text) || 0;
        if (/rad$/.test(text)) {
            return value;
        }
        return /turn$/.test(text) ? value * 2 * Math.PI : value * Math.PI / 180;
    }

    // The CSS transform functions games use to place fields: matrix, translate, scale and rotate.
    function parseTransform(text) {
        var matrix = identity, match, pattern = /([a-zA-Z]+)\(([^)]*)\)/g;
        while ((match = pattern.exec(String(text || ""))) !== null) {
            var name = match[1], args = match[2].split(/\s*,\s*|\s+/).filter(Boolean), step = identity;
            var first = args[0], second = args.length > 1 ? args[1] : undefined;
            if (name === "matrix" && args.length === 6) {
                step = args.map(Number);
            } else if (name === "translate") {
                step = translation(px(first), px(second));
            } else if (name === "translateX") {
                step = translation(px(first), 0);
            } else if (name === "translateY") {
                step = translation(0, px(first));
            } else if (name === "scale") {
                step = [Number(first), 0, 0, second === undefined ? Number(first) : Number(second), 0, 0];
            } else if (name === "scaleX") {
                step = [Number(first), 0, 0, 1, 0, 0];
            } else if (name === "scaleY") {
                step = [1, 0, 0, Number(first), 0, 0];
            } else if (name === "rotate") {
                var r = angle(first);
                step = [Math.cos(r), Math.sin(r), -Math.sin(r), Math.cos(r), 0, 0];
            }
            if (step.every(isFinite)) {
                matrix = multiply(matrix, step);
            }
        }
        return matrix;
    }

    var originWords = { left: "0%", top: "0%", center: "50%", right: "100%", bottom: "100%" };

    function originOf(text, width, height) {
        var parts = String(text || "50% 50%").trim().split(/\s+/).map(function (part) {
            return originWords[part] || part;
        });
        function at(part, size) {
            if (part === undefined) {
                return size / 2;
            }
            return /%$/.test(part) ? px(part) * size / 100 : px(part);
        }
        return [at(parts[0], width), at(parts[1], height)];
    }

    function sizeOf(element) {
        var style = element.style || {};
        var fallback = kDefaultSizes[element.localName] || [global.innerWidth, global.innerHeight];
        return [style.width ? px(style.width) : fallback[0], style.height ? px(style.height) : fallback[1]];
    }

    // From the element's own space to the window's, through the left/top offsets and transforms of
    // the element and the boxes that hold it (positioned boxes, as games lay their fields out).
    function windowMatrix(element) {
        var chain = [];
        for (var at = element; at instanceof Element && chain.length < kMostAncestors; at = nodes.parentOf(at)) {
            chain.unshift(at);
        }
        var matrix = identity;
        chain.forEach(function (box) {
            var style = box.style || {};
            matrix = multiply(matrix, translation(px(style.left), px(style.top)));
            var transform = style.transform || style.webkitTransform;
            if (transform && transform !== "none") {
                var size = sizeOf(box);
                var origin = originOf(style.transformOrigin || style.webkitTransformOrigin, size[0], size[1]);
                matrix = multiply(matrix, translation(origin[0], origin[1]));
                matrix = multiply(matrix, parseTransform(transform));
                matrix = multiply(matrix, translation(-origin[0], -origin[1]));
            }
        });
        return matrix;
    }

    function boxOf(element) {
        var m = windowMatrix(element), size = sizeOf(element);
        var xs = [], ys = [];
        [[0, 0], [size[0], 0], [0, size[1]], [size[0], size[1]]].forEach(function (p) {
            xs.push(m[0] * p[0] + m[2] * p[1] + m[4]);
            ys.push(m[1] * p[0] + m[3] * p[1] + m[5]);
        });
        var x = Math.min.apply(null, xs), y = Math.min.apply(null, ys);
        return {
            x: x, y: y, w: Math.max.apply(null, xs) - x, h: Math.max.apply(null, ys) - y,
            scale: Math.sqrt(Math.abs(m[0] * m[3] - m[1] * m[2]))
        };
    }

    var colourNames = {
        black: 0x000000, white: 0xffffff, red: 0xff0000, green: 0x008000, blue: 0x0000ff,
        gray: 0x808080, grey: 0x808080, yellow: 0xffff00, orange: 0xffa500, purple: 0x800080
    };

    // 0xRRGGBB of a CSS colour (black for what it cannot read).
    function colourOf(text) {
        text = String(text || "").trim().toLowerCase();
        var match = /^#([0-9a-f]{3})$/.exec(text);
        if (match) {
            return parseInt(match[1].replace(/(.)/g, "$1$1"), 16);
        }
        if ((match = /^#([0-9a-f]{6})([0-9a-f]{2})?$/.exec(text)) !== null) {
            return parseInt(match[1], 16);
        }
        if ((match = /^rgba?\(([^)]*)\)$/.exec(text)) !== null) {
            var parts = match[1].split(/\s*[,\/]\s*|\s+/);
            return parts.slice(0, 3).reduce(function (rgb, part) {
                var value = /%$/.test(part) ? px(part) * 2.55 : px(part);
                return rgb * 256 + Math.max(0, Math.min(255, Math.round(value)));
            }, 0);
        }
        return colourNames[text] || 0;
    }

    // ---- focus -------------------------------------------------------------------------------

    // The element being edited and the id its edit was shown with.
    var focused = null, focusId = 0;

    function showRequest(element) {
        var box = boxOf(element), style = element.style || {};
        return JSON.stringify({
            inputType: element.type, text: element.value, maxLength: element.maxLength,
            x: box.x, y: box.y, w: box.w, h: box.h,
            font_size: (style.fontSize ? px(style.fontSize) : kDefaultFontSize) * box.scale,
            font_color: colourOf(style.color), textAlign: style.textAlign || "left",
            verticalAlign: style.verticalAlign || ""
        });
    }

    function focus(element) {
        if (focused === element || element.disabled || !element.isConnected) {
            return;
        }
        if (focused) {
            blur(focused);
        }
        focused = element;
        element._valueAtFocus = element.value;
        var id = ++focusId;
        if (textInput) {
            textInput.show(element._multiLine ? kMultiLine : kSingleLine, id, showRequest(element));
        }
        element.dispatchEvent(new FocusEvent("focus"));
        element.dispatchEvent(new FocusEvent("focusin", { bubbles: true }));
    }

    // The edit ended (blur(), another field's focus, return, a touch on the game).
    function blur(element) {
        if (focused !== element) {
            return;
        }
        focused = null;
        if (textInput) {
            textInput.hide();
        }
        if (element.value !== element._valueAtFocus) {
            element.dispatchEvent(new Event("change", { bubbles: true }));
        }
        element.dispatchEvent(new FocusEvent("blur"));
        element.dispatchEvent(new FocusEvent("focusout", { bubbles: true }));
    }

    if (textInput) {
        textInput.notify = native._outside.entry(function (code, argument) {
            if (code === kNotifyChanged && focused) {
                var element = focused, before = element.value, text = String(argument);
                if (text === before) {
                    return;
                }
                element._value = text;
                var inputType = text.length < before.length ? "deleteContentBackward" : "insertText";
                var data = inputType === "insertText" && text.indexOf(before) === 0 ? text.slice(before.length) : null;
                element.dispatchEvent(new InputEvent("input", { bubbles: true, data: data, inputType: inputType }));
            } else if (code === kNotifyEnded && focused && argument === focusId) {
                blur(focused);
            }
        });
        // A field taken out of the page while edited loses its edit box.
        adapter.frameEnd.push(function () {
            if (focused && !focused.isConnected) {
                focused = null;
                textInput.hide();
            }
        });
    }

    // ---- the elements ------------------------------------------------------------------------

    function TextControl(node, tag, multiLine) {
        Element.call(this, node, tag);
        this._value = null;
        this._multiLine = multiLine;
        this._valueAtFocus = "";
    }
    TextControl.prototype = Object.create(Element.prototype);
    TextControl.prototype.constructor = TextControl;
    TextControl.prototype.focus = function () { focus(this); };
    TextControl.prototype.blur = function () { blur(this); };
    TextControl.prototype.select = function () {};
    TextControl.prototype.setSelectionRange = function () {};

    function reflect(name, attribute, kind) {
        Object.defineProperty(TextControl.prototype, name, {
            get: function () {
                var value = this.getAttribute(attribute);
                return kind === "flag" ? value !== null : value === null ? "" : value;
            },
            set: function (value) {
                if (kind !== "flag") {
                    this.setAttribute(attribute, value);
                } else if (value) {
                    this.setAttribute(attribute, "");
                } else {
                    this.removeAttribute(attribute);
                }
            },
            configurable: true
        });
    }
    reflect("name", "name");
    reflect("placeholder", "placeholder");
    reflect("disabled", "disabled", "flag");
    reflect("readOnly", "readonly", "flag");

    // A value as a browser keeps it for the field's type: line breaks become "\n" in a text
    // area and go from one-line fields; a number field holds a valid number or nothing.
    var validNumber = /^-?(\d+(\.\d+)?|\.\d+)([eE][+-]?\d+)?$/;
    function sanitized(element, value) {
        if (element._multiLine) {
            return value.replace(/\r\n?/g, "\n");
        }
        var type = element.type;
        if (type === "number") {
            return validNumber.test(value) ? value : "";
        }
        if (/^(text|search|tel|url|email|password)$/.test(type)) {
            value = value.replace(/[\r\n]/g, "");
            return type === "url" || type === "email" ? value.replace(/^[\t\n\f\r ]+|[\t\n\f\r ]+$/g, "") : value;
        }
        return value;
    }

    Object.defineProperties(TextControl.prototype, {
        value: {
            get: function () { return sanitized(this, this._value !== null ? this._value : this.defaultValue); },
            set: function (value) {
                this._value = value === null ? "" : String(value);
                if (focused === this && textInput) {
                    textInput.setText(this._value, colourOf(this.style.color));
                }
            },
            configurable: true
        },
        maxLength: {
            // -1 unless the attribute holds a whole number (as browsers read it).
            get: function () {
                var text = this.getAttribute("maxlength") || "";
                return /^\s*\d+\s*$/.test(text) ? parseInt(text, 10) : -1;
            },
            set: function (value) {
                value = Number(value) | 0;
                if (value < 0) {
                    throw new adapter.base.DOMException("The value provided (" + value + ") is negative.", "IndexSizeError");
                }
                this.setAttribute("maxlength", String(value));
            },
            configurable: true
        },
        selectionStart: { get: function () { return this.value.length; }, set: function () {}, configurable: true },
        selectionEnd: { get: function () { return this.value.length; }, set: function () {}, configurable: true }
    });

    var inputTypes = /^(button|checkbox|color|date|datetime-local|email|file|hidden|image|month|number|password|radio|range|reset|search|submit|tel|text|time|url|week)$/;
    function InputElement(node) {
        TextControl.call(this, node, "input", false);
    }
    InputElement.prototype = Object.create(TextControl.prototype);
    InputElement.prototype.constructor = InputElement;
    Object.defineProperties(InputElement.prototype, {
        // Types a browser does not know read as "text" (the attribute keeps what was set).
        type: {
            get: function () {
                var type = String(this.getAttribute("type") || "").toLowerCase();
                return inputTypes.test(type) ? type : "text";
            },
            set: function (value) { this.setAttribute("type", value); },
            configurable: true
        },
        defaultValue: {
            get: function () { return this.getAttribute("value") || ""; },
            set: function (value) { this.setAttribute("value", value); },
            configurable: true
        }
    });

    function TextAreaElement(node) {
        TextControl.call(this, node, "textarea", true);
        // A textarea that grows while edited moves its edit box's bottom with it.
        var element = this, style = this.style;
        var height = Object.getOwnPropertyDescriptor(Object.getPrototypeOf(style), "height");
        Object.defineProperty(style, "height", {
            get: function () { return height.get.call(style); },
            set: function (value) {
                height.set.call(style, value);
                if (focused === element && textInput) {
                    var box = boxOf(element);
                    textInput.setBound(JSON.stringify({ y: box.y, height: box.h }));
                }
            },
            configurable: true
        });
    }
    TextAreaElement.prototype = Object.create(TextControl.prototype);
    TextAreaElement.prototype.constructor = TextAreaElement;
    Object.defineProperties(TextAreaElement.prototype, {
        type: { get: function () { return "textarea"; }, configurable: true },
        defaultValue: {
            get: function () { return this.textContent; },
            configurable: true
        }
    });

    adapter.elementMakers.input = function (node) { return new InputElement(node); };
    adapter.elementMakers.textarea = function (node) { return new TextAreaElement(node); };

    Object.defineProperty(dom.document, "activeElement", {
        get: function () { return focused || dom.document.body; },
        configurable: true
    });

    if (!("InputEvent" in global)) {
        global.InputEvent = InputEvent;
    }
    if (!("FocusEvent" in global)) {
        global.FocusEvent = FocusEvent;
    }
})(typeof tavix_native === "object" ? tavix_native : null);
