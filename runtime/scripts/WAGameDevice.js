// The mini-game API's device: the four sensors (readings come as the runtime's global events),
// battery, clipboard, screen, vibration and the network's state.
(function (native) {
    "use strict";

    var wa = native && native._wa;
    if (!wa) {
        return;
    }
    var WAGame = wa.WAGame;

    // ---- sensors -----------------------------------------------------------------------------

    // Interval names to the runtime's kinds: 0.02 s, 0.06 s, and 0.2 s for "normal" or any other.
    var intervalKinds = { game: 1, ui: 2 };
    var kNormal = 3;

    [
        { type: 1, name: "Accelerometer", start: "startAccelerometer", stop: "stopAccelerometer",
          fields: ["x", "y", "z"] },
        { type: 2, name: "Compass", start: "startCompass", stop: "stopCompass", fields: ["direction", "accuracy"],
          fixedKind: kNormal },
        { type: 3, name: "DeviceMotion", start: "startDeviceMotionListening", stop: "stopDeviceMotionListening",
          fields: ["alpha", "beta", "gamma"] },
        { type: 4, name: "Gyroscope", start: "startGyroscope", stop: "stopGyroscope", fields: ["x", "y", "z"] }
    ].forEach(function (sensor) {
        var emit = wa.listenerList("on" + sensor.name + "Change", "off" + sensor.name + "Change");
        wa.onGlobalEvent(sensor.name + "Change", function (data) {
            if (!data || typeof data !== "object") {
                return;
            }
            var value = {};
            sensor.fields.forEach(function (field) { value[field] = Number(data[field]) || 0; });
            emit(value);
        });
        WAGame[sensor.start] = function (options) {
            options = options || {};
            var kind = sensor.fixedKind || intervalKinds[options.interval] || kNormal;
            native.startSensor(sensor.type, kind);
            wa.answer(sensor.start, options, true);
        };
        WAGame[sensor.stop] = function (options) {
            native.stopSensor(sensor.type);
            wa.answer(sensor.stop, options, true);
        };
    });

    // ---- battery, clipboard, screen, vibration -----------------------------------------------

    function batteryInfo() {
        var info = { level: 0, isCharging: false };
        native.getBatteryInfo({
            onSuccess: function (text) {
                var parsed = wa.parseJson(text);
                if (parsed && typeof parsed === "object") {
                    info = { level: Number(parsed.level) || 0, isCharging: !!parsed.isCharging };
                }
            }
        }, false);
        return info;
    }
    WAGame.getBatteryInfoSync = batteryInfo;
    WAGame.getBatteryInfo = function (options) { wa.answer("getBatteryInfo", options, true, batteryInfo()); };

    WAGame.setClipboardData = function (options) {
        options = options || {};
        var ok = native.setClipboardData(options.data === undefined ? "" : String(options.data)) === true;
        wa.answer("setClipboardData", options, ok, ok ? {} : "no clipboard");
    };
    WAGame.getClipboardData = function (options) {
        wa.answer("getClipboardData", options, true, { data: String(native.getClipboardData() || "") });
    };

    WAGame.setKeepScreenOn = function (options) {
        options = options || {};
        native.setKeepScreenOn(!!options.keepScreenOn);
        wa.answer("setKeepScreenOn", options, true);
    };
    WAGame.setScreenBrightness = function (options) {
        options = options || {};
        native.setScreenBrightness(Number(options.value) || 0);
        wa.answer("setScreenBrightness", options, true);
    };
    WAGame.getScreenBrightness = function (options) {
        wa.answer("getScreenBrightness", options, true, { value: native.getScreenBrightness() });
    };

    WAGame.vibrateShort = function (options) {
        native.vibrate(15);
        wa.answer("vibrateShort", options, true);
    };
    WAGame.vibrateLong = function (options) {
        native.vibrate(400);
        wa.answer("vibrateLong", options, true);
    };

    // ---- network state -----------------------------------------------------------------------

    // The runtime does not tell scripts the network's kind or its changes: the answer is the
    // neutral one, and change listeners are kept but never called.
    WAGame.getNetworkType = function (options) {
        wa.answer("getNetworkType", options, true, { networkType: "unknown" });
    };
    wa.listenerList("onNetworkStatusChange", "offNetworkStatusChange");
    wa.listenerList("onMemoryWarning", "offMemoryWarning");
})(typeof tavix_native === "object" ? tavix_native : null);
