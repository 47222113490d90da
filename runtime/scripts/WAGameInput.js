// The mini-game API's input: touches from the runtime's touch calls, and the keyboard bar (a text
// field docked over the system keyboard) with its input, confirm and complete events.
(function (native) {
    "use strict";

    var wa = native && native._wa;
    if (!wa) {
        return;
    }
    var WAGame = wa.WAGame;

    // ---- touches -----------------------------------------------------------------------------

    // The runtime's touch types, in order; 4, a tap, has no event of its own here.
    var touchEvents = [
        wa.listenerList("onTouchStart", "offTouchStart"),
        wa.listenerList("onTouchEnd", "offTouchEnd"),
        wa.listenerList("onTouchMove", "offTouchMove"),
        wa.listenerList("onTouchCancel", "offTouchCancel")
    ];
    var kTouchStart = 0, kTouchMove = 2;

    function Touch(identifier, x, y) {
        this.identifier = identifier;
        this.pageX = this.clientX = x;
        this.pageY = this.clientY = y;
        this.force = 1;
    }

    // Fingers down, in the order they went down.
    var active = new Map();

    wa.hook("onTouch", native._outside.entry(function (type, ids, xs, ys) {
        var emit = touchEvents[type];
        if (!emit || !ids || !xs || !ys) {
            return;
        }
        var count = Math.min(ids.length, xs.length, ys.length);
        var changed = [];
        for (var i = 0; i < count; ++i) {
            var touch = new Touch(ids[i], xs[i], ys[i]);
            changed.push(touch);
            if (type === kTouchStart || type === kTouchMove) {
                active.set(ids[i], touch);
            } else {
                active.delete(ids[i]);
            }
        }
        if (!changed.length) {
            return;
        }
        var touches = [];
        active.forEach(function (touch) { touches.push(touch); });
        emit({ touches: touches, changedTouches: changed, timeStamp: native.performanceNow() });
    }));

    // ---- the keyboard bar --------------------------------------------------------------------

    var textInput = native.textInput;
    var kShown = 1, kInput = 2, kConfirm = 3, kComplete = 4;
    var kBar = 3;
    var onInput = wa.listenerList("onKeyboardInput", "offKeyboardInput");
    var onConfirm = wa.listenerList("onKeyboardConfirm", "offKeyboardConfirm");
    var onComplete = wa.listenerList("onKeyboardComplete", "offKeyboardComplete");
    var onHeight = wa.listenerList("onKeyboardHeightChange", "offKeyboardHeightChange");
    // showKeyboard calls waiting for the bar to come up.
    var pending = [];

    function noKeyboard(name, options) {
        wa.answer(name, options, false, "no keyboard");
    }

    WAGame.showKeyboard = function (options) {
        options = options || {};
        if (!textInput) {
            noKeyboard("showKeyboard", options);
            return;
        }
        var config = {
            defaultValue: options.defaultValue === undefined ? "" : String(options.defaultValue),
            maxLength: options.maxLength === undefined ? -1 : Number(options.maxLength) | 0,
            multiple: !!options.multiple,
            confirmHold: !!options.confirmHold,
            confirmType: options.confirmType === undefined ? "done" : String(options.confirmType)
        };
        pending.push(options);
        textInput.show(kBar, -1, JSON.stringify(config));
    };
    WAGame.hideKeyboard = function (options) {
        if (!textInput) {
            noKeyboard("hideKeyboard", options);
            return;
        }
        textInput.hide();
        wa.answer("hideKeyboard", options, true);
    };
    WAGame.updateKeyboard = function (options) {
        options = options || {};
        if (!textInput) {
            noKeyboard("updateKeyboard", options);
            return;
        }
        textInput.setText(options.value === undefined ? "" : String(options.value), 0);
        wa.answer("updateKeyboard", options, true);
    };

    if (textInput) {
        // The bar's reports: (1, the keyboard's top edge) once it is up, then the text with each
        // change (2), confirm (3) and the end of the input (4).
        textInput.wxnotify = function (code, value) {
            switch (code) {
                case kShown:
                    var height = Math.max(0, native.getWindowInnerHeight() - (Number(value) || 0));
                    var waiting = pending;
                    pending = [];
                    waiting.forEach(function (options) {
                        wa.callBack(options, true, wa.success("showKeyboard", { height: height }));
                    });
                    onHeight({ height: height });
                    break;
                case kInput:
                    onInput({ value: String(value) });
                    break;
                case kConfirm:
                    onConfirm({ value: String(value) });
                    break;
                case kComplete:
                    onComplete({ value: String(value) });
                    break;
                default:
                    break;
            }
        };
    }
})(typeof tavix_native === "object" ? tavix_native : null);
