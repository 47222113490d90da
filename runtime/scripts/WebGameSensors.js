// The web-game adapter's device sensors: "devicemotion" and "deviceorientation" window events
// from the runtime's sensor events, with the sensors running while the window has listeners.
(function (native) {
    "use strict";

    var adapter = native && native._adapter;
    if (!adapter) {
        return;
    }
    var global = native.global || Function("return this")();
    var base = adapter.base, Event = base.Event;

    var kStandardGravity = 9.80665;
    var kDegreesPerRadian = 180 / Math.PI;
    // Sensor types and the fastest interval kind (0.02 s), the rate browsers deliver at.
    var kAccelerometer = 1, kDeviceMotion = 3, kGyroscope = 4, kFastest = 1, kIntervalMs = 20;

    function DeviceMotionEvent(type, init) {
        Event.call(this, type, init);
        init = init || {};
        this.acceleration = init.acceleration || null;
        this.accelerationIncludingGravity = init.accelerationIncludingGravity || null;
        this.rotationRate = init.rotationRate || null;
        this.interval = init.interval || 0;
    }
    DeviceMotionEvent.prototype = Object.create(Event.prototype);
    DeviceMotionEvent.prototype.constructor = DeviceMotionEvent;

    function DeviceOrientationEvent(type, init) {
        Event.call(this, type, init);
        init = init || {};
        this.alpha = "alpha" in init ? init.alpha : null;
        this.beta = "beta" in init ? init.beta : null;
        this.gamma = "gamma" in init ? init.gamma : null;
        this.absolute = !!init.absolute;
    }
    DeviceOrientationEvent.prototype = Object.create(Event.prototype);
    DeviceOrientationEvent.prototype.constructor = DeviceOrientationEvent;

    // Which sensors each window event needs.
    var sensorsOf = {
        devicemotion: [kAccelerometer, kGyroscope],
        deviceorientation: [kDeviceMotion]
    };
    // Listeners (and the on-property) per event: the sensors run while there is any.
    var listening = { devicemotion: [], deviceorientation: [] };
    var handlerSet = { devicemotion: false, deviceorientation: false };
    var running = { devicemotion: false, deviceorientation: false };

    function update(type) {
        var wanted = listening[type].length > 0 || handlerSet[type];
        if (wanted === running[type]) {
            return;
        }
        running[type] = wanted;
        sensorsOf[type].forEach(function (sensor) {
            if (wanted) {
                native.startSensor(sensor, kFastest);
            } else {
                native.stopSensor(sensor);
            }
        });
    }

    function captureOf(options) {
        return typeof options === "boolean" ? options : !!(options && options.capture);
    }
    function indexOfListener(list, listener, capture) {
        for (var i = 0; i < list.length; ++i) {
            if (list[i].listener === listener && list[i].capture === capture) {
                return i;
            }
        }
        return -1;
    }

    var addListener = global.addEventListener, removeListener = global.removeEventListener;
    Object.defineProperty(global, "addEventListener", {
        value: function (type, listener, options) {
            // A bare call, as pages make them, has no `this` in strict code: it means the window.
            var target = this === undefined || this === null ? global : this;
            addListener.apply(target, arguments);
            var list = target === global && listener && listening[type];
            if (list && indexOfListener(list, listener, captureOf(options)) < 0) {
                list.push({ listener: listener, capture: captureOf(options) });
                update(type);
            }
        },
        writable: true, configurable: true
    });
    Object.defineProperty(global, "removeEventListener", {
        value: function (type, listener, options) {
            var target = this === undefined || this === null ? global : this;
            removeListener.apply(target, arguments);
            var list = target === global && listening[type];
            var index = list ? indexOfListener(list, listener, captureOf(options)) : -1;
            if (index >= 0) {
                list.splice(index, 1);
                update(type);
            }
        },
        writable: true, configurable: true
    });
    Object.keys(listening).forEach(function (type) {
        var handler = null;
        Object.defineProperty(global, "on" + type, {
            get: function () { return handler; },
            set: function (value) {
                handler = typeof value === "function" ? value : null;
                handlerSet[type] = handler !== null;
                update(type);
            },
            enumerable: true, configurable: true
        });
    });

    // The latest rotation rate (degrees per second about z, x and y), sent with the next motion.
    var rotationRate = null;

    function onSensorEvent(detail) {
        var data = detail && detail.data;
        if (!data) {
            return;
        }
        switch (detail.cmd) {
            case "AccelerometerChange":
                // The runtime reports acceleration in g (lying face up: z = -1); the window event
                // gives the force that holds the device, in m/s^2 (lying face up: z = +9.8).
                global.dispatchEvent(new DeviceMotionEvent("devicemotion", {
                    acceleration: null,
                    accelerationIncludingGravity: {
                        x: -data.x * kStandardGravity, y: -data.y * kStandardGravity, z: -data.z * kStandardGravity
                    },
                    rotationRate: rotationRate,
                    interval: kIntervalMs
                }));
                break;
            case "GyroscopeChange":
                rotationRate = {
                    alpha: data.z * kDegreesPerRadian, beta: data.x * kDegreesPerRadian, gamma: data.y * kDegreesPerRadian
                };
                break;
            case "DeviceMotionChange":
                global.dispatchEvent(new DeviceOrientationEvent("deviceorientation", {
                    alpha: ((data.alpha % 360) + 360) % 360, beta: data.beta, gamma: data.gamma, absolute: false
                }));
                break;
            default:
                break;
        }
    }
    adapter.globalEvents.push(onSensorEvent);

    if (!("DeviceMotionEvent" in global)) {
        global.DeviceMotionEvent = DeviceMotionEvent;
    }
    if (!("DeviceOrientationEvent" in global)) {
        global.DeviceOrientationEvent = DeviceOrientationEvent;
    }
})(typeof tavix_native === "object" ? tavix_native : null);
