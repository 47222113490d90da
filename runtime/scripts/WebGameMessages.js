// Messages within one page, as engines use them for a quick next task and to talk between their
// parts: message channels and their ports, broadcast channels of one name, and messages posted
// to the window. Each arrives as a MessageEvent on a later task, with a structured copy of its
// data; array buffers in a transfer list move to the copy and are left empty here.
(function (native) {
    "use strict";

    var adapter = native && native._adapter;
    var global = native && (native.global || Function("return this")());
    if (!adapter || !adapter.base || !global || adapter.messages) {
        return;
    }
    var base = adapter.base, Event = base.Event, EventTarget = base.EventTarget, DOMException = base.DOMException;

    // The copy a receiver gets; the transfer list's buffers are detached once the copy is made.
    function copyOf(message, transfer, method) {
        var list = transfer === undefined || transfer === null ? [] : transfer;
        if (typeof list !== "object" || typeof list[Symbol.iterator] !== "function") {
            throw new TypeError("Failed to execute '" + method + "': The provided value cannot be converted to a sequence.");
        }
        list = Array.from(list);
        list.forEach(function (item, index) {
            if (!(item instanceof ArrayBuffer)) {
                throw new TypeError("Failed to execute '" + method + "': Value at index " + index +
                    " does not have a transferable type.");
            }
            if (list.indexOf(item) !== index) {
                throw new DOMException("Failed to execute '" + method + "': ArrayBuffer at index " + index +
                    " is a duplicate of an earlier ArrayBuffer.", "DataCloneError");
            }
            if (item.detached) {
                throw new DOMException("Failed to execute '" + method + "': An ArrayBuffer is detached and could " +
                    "not be cloned.", "DataCloneError");
            }
        });
        var data = typeof global.structuredClone === "function" ? global.structuredClone(message) : message;
        list.forEach(function (buffer) {
            if (typeof buffer.transfer === "function") {
                buffer.transfer();
            }
        });
        return data;
    }
    function messageEvent(data, origin, source) {
        var Message = global.MessageEvent;
        var event = typeof Message === "function" ? new Message("message", { data: data, origin: origin }) :
            new Event("message");
        event.data = data;
        event.origin = origin;
        event.source = source;
        event.ports = [];
        event.lastEventId = "";
        return event;
    }
    // Delivered from the event loop: each listener's promise reactions run before the next task.
    function later(run) {
        base.setTimeout(native._outside.entry(run), 0);
    }

    // ---- message channels ----------------------------------------------------------------------

    // A port holds what arrives until it is started (by start() or by setting onmessage); a
    // closed port neither sends nor receives.
    function MessagePort() {
        EventTarget.call(this);
        this._peer = null;
        this._closed = false;
        this._started = false;
        this._held = [];
        this._onmessage = null;
        this.onmessageerror = null;
    }
    MessagePort.prototype = Object.create(EventTarget.prototype);
    MessagePort.prototype.constructor = MessagePort;
    Object.defineProperty(MessagePort.prototype, "onmessage", {
        get: function () { return this._onmessage; },
        set: function (handler) {
            this._onmessage = typeof handler === "function" ? handler : null;
            this.start();
        },
        configurable: true, enumerable: true
    });
    MessagePort.prototype._deliver = function (data) {
        if (this._closed) {
            return;
        }
        if (!this._started) {
            this._held.push(data);
            return;
        }
        this.dispatchEvent(messageEvent(data, "", null));
    };
    MessagePort.prototype.postMessage = function (message, transferOrOptions) {
        var transfer = transferOrOptions && !Array.isArray(transferOrOptions) &&
            typeof transferOrOptions[Symbol.iterator] !== "function" ? transferOrOptions.transfer : transferOrOptions;
        var data = copyOf(message, transfer, "postMessage' on 'MessagePort");
        var peer = this._peer;
        if (this._closed || !peer) {
            return;
        }
        later(function () { peer._deliver(data); });
    };
    MessagePort.prototype.start = function () {
        if (this._started || this._closed) {
            return;
        }
        this._started = true;
        var port = this, held = this._held;
        this._held = [];
        held.forEach(function (data) { later(function () { port._deliver(data); }); });
    };
    MessagePort.prototype.close = function () {
        this._closed = true;
        this._held = [];
    };
    function MessageChannel() {
        this.port1 = new MessagePort();
        this.port2 = new MessagePort();
        this.port1._peer = this.port2;
        this.port2._peer = this.port1;
    }

    // ---- broadcast channels --------------------------------------------------------------------

    // The open channels by name: a message goes to every other one of its name in the page.
    var channels = new Map();
    function BroadcastChannel(name) {
        if (arguments.length < 1) {
            throw new TypeError("Failed to construct 'BroadcastChannel': 1 argument required, but only 0 present.");
        }
        EventTarget.call(this);
        Object.defineProperty(this, "name", { value: String(name), enumerable: true });
        this._closed = false;
        this.onmessage = null;
        this.onmessageerror = null;
        var open = channels.get(this.name) || [];
        open.push(this);
        channels.set(this.name, open);
    }
    BroadcastChannel.prototype = Object.create(EventTarget.prototype);
    BroadcastChannel.prototype.constructor = BroadcastChannel;
    BroadcastChannel.prototype.postMessage = function (message) {
        if (this._closed) {
            throw new DOMException("Failed to execute 'postMessage' on 'BroadcastChannel': Channel is closed",
                "InvalidStateError");
        }
        var data = copyOf(message, undefined, "postMessage' on 'BroadcastChannel");
        var sender = this, origin = base.location.origin;
        (channels.get(this.name) || []).forEach(function (channel) {
            if (channel !== sender) {
                later(function () {
                    if (!channel._closed) {
                        channel.dispatchEvent(messageEvent(data, origin, null));
                    }
                });
            }
        });
    };
    BroadcastChannel.prototype.close = function () {
        this._closed = true;
        var open = (channels.get(this.name) || []).filter(function (channel) { return channel !== this; }, this);
        if (open.length) {
            channels.set(this.name, open);
        } else {
            channels.delete(this.name);
        }
    };

    // ---- messages to the window ----------------------------------------------------------------

    // The target origin is "*", "/" (this page's) or a URL whose origin must be this page's; a
    // message for another origin is dropped, as no window of that origin is here.
    function postMessage(message, targetOrigin, transfer) {
        if (arguments.length < 1) {
            throw new TypeError("Failed to execute 'postMessage' on 'Window': 1 argument required, but only 0 present.");
        }
        if (targetOrigin && typeof targetOrigin === "object") {
            transfer = targetOrigin.transfer;
            targetOrigin = targetOrigin.targetOrigin === undefined ? "/" : targetOrigin.targetOrigin;
        }
        var target = targetOrigin === undefined ? "/" : String(targetOrigin), origin = base.location.origin;
        var wanted = target;
        if (target !== "*" && target !== "/") {
            var URLClass = global.URL;
            try {
                wanted = new URLClass(target).origin;
            } catch (error) {
                throw new DOMException("Failed to execute 'postMessage' on 'Window': Invalid target origin '" + target +
                    "' in a call to 'postMessage'.", "SyntaxError");
            }
        }
        var data = copyOf(message, transfer, "postMessage' on 'Window");
        if (wanted !== "*" && wanted !== "/" && wanted !== origin) {
            return;
        }
        later(function () { global.dispatchEvent(messageEvent(data, origin, global)); });
    }

    adapter.messages = { copyOf: copyOf };
    global.postMessage = postMessage;
    var globals = { MessageChannel: MessageChannel, MessagePort: MessagePort, BroadcastChannel: BroadcastChannel };
    Object.keys(globals).forEach(function (name) {
        if (!(name in global)) {
            global[name] = globals[name];
        }
    });
})(typeof tavix_native === "object" ? tavix_native : null);
