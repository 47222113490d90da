// The adapter's device events: window listeners start and stop the runtime's sensors, and the
// runtime's sensor events become "devicemotion" and "deviceorientation" as a browser fires them.
#include "tests/runtime/scripts/WebGameTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace tavix::test {
namespace {

class WebGameSensorsTest : public WebGameTest {
protected:
    void SetUp() override {
        WebGameTest::SetUp();
        // Replaces the runtime's startSensor and stopSensor with fakes that only record each call
        // in log, as "start<type>:<kind>" and "stop<type>", so the tests see which sensors the
        // adapter turns on and off.
        eval("tavix_native.startSensor = function (type, kind) { log.push('start' + type + ':' + kind); };"
             "tavix_native.stopSensor = function (type) { log.push('stop' + type); };");
    }
    // The runtime's global event as the sensors send it.
    void sensorEvent(const std::string& cmd, const std::string& data) {
        // The data argument must already be JSON text and cmd goes in unescaped; for example,
        // "AccelerometerChange" with {"x":0.0} gives {"cmd":
        // "AccelerometerChange","data":{"x":0.0}}.
        const std::string value = "{\"cmd\": \"" + cmd + "\",\"data\":" + data + "}";
        // The JSON is put into the script as a quoted string literal, so the callback's value
        // field reaches the adapter as a string it must parse itself.
        eval(("tavix_native.invokeCallback(JSON.stringify({functionName: 'RTGlobalEvent', value: " +
              quoted(value) + "}))")
                 .c_str());
    }
    // Escapes only quotes and backslashes with a backslash, so a'b becomes 'a\'b'; a newline in
    // the text would end the literal.
    static std::string quoted(const std::string& text) {
        std::string out = "'";
        for (char c : text) {
            if (c == '\'' || c == '\\') {
                out += '\\';
            }
            out += c;
        }
        return out + "'";
    }
};

TEST_F(WebGameSensorsTest, ListenersStartAndStopTheSensors) {
    eval("function a() {} function b() {}"
         "addEventListener('devicemotion', a); addEventListener('devicemotion', a);"
         "addEventListener('devicemotion', b); removeEventListener('devicemotion', a);"
         "log.push('|'); removeEventListener('devicemotion', b); log.push('|');"
         "window.ondeviceorientation = function () {}; addEventListener('deviceorientation', a);"
         "window.ondeviceorientation = null; log.push('|'); removeEventListener('deviceorientation', a);"
         "document.addEventListener('devicemotion', a)");
    // The second add of a and the add of b start nothing, and removing a stops nothing while b
    // listens; devicemotion runs sensors 1 and 4, deviceorientation sensor 3. Nulling the handler
    // leaves a listening, and a document listener starts no sensor.
    EXPECT_EQ(logText(), "start1:1,start4:1,|,stop1,stop4,|,start3:1,|,stop3");
}

TEST_F(WebGameSensorsTest, SensorEventsBecomeWindowEvents) {
    eval("addEventListener('devicemotion', function (e) {"
         "  var g = e.accelerationIncludingGravity, r = e.rotationRate;"
         "  log.push([e.type, e instanceof DeviceMotionEvent, g.x.toFixed(3), g.y.toFixed(3), g.z.toFixed(3),"
         "            r ? [r.alpha.toFixed(1), r.beta.toFixed(1), r.gamma.toFixed(1)].join(' ') : 'none',"
         "            e.interval, e.acceleration].join(' '));"
         "});"
         "ondeviceorientation = function (e) {"
         "  log.push([e.type, e instanceof DeviceOrientationEvent, e.alpha, e.beta, e.gamma, e.absolute].join(' '));"
         "};"
         "log.length = 0;");
    // Accelerometer input in g is scaled by -9.807, so y 0.5 gives -4.903 and z -1 gives 9.807.
    // rotationRate is absent until a gyroscope reading has arrived.
    sensorEvent("AccelerometerChange", R"({"x":0.0,"y":0.5,"z":-1.0})");
    // Sends no event of its own; the next motion event carries it in degrees, with alpha from z
    // (-π/2 to -90), beta from x (π to 180) and gamma from y.
    sensorEvent("GyroscopeChange", R"({"x":3.141592653589793,"y":0.0,"z":-1.5707963267948966})");
    sensorEvent("AccelerometerChange", R"({"x":0.0,"y":0.0,"z":-1.0})");
    // Alpha -90 comes out as 270, beta and gamma unchanged, and absolute is false.
    sensorEvent("DeviceMotionChange", R"({"alpha":-90.0,"beta":45.0,"gamma":-10.0})");
    EXPECT_EQ(evalText("log.join('\\n')"),
              "devicemotion true 0.000 -4.903 9.807 none 20 \n"
              "devicemotion true 0.000 0.000 9.807 -90.0 180.0 0.0 20 \n"
              "deviceorientation true 270 45 -10 false");
}

}  // namespace
}  // namespace tavix::test
