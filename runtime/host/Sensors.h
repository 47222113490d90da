#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "oskit/sensors/SensorFeed.h"

namespace tavix {

class TavixSensorReceiver;

// The device sensors a script listens to: accelerometer (type 1), compass (2), device motion (3)
// and gyroscope (4). While one runs, each reading goes to the script as the global event
// "AccelerometerChange", "CompassChange", "DeviceMotionChange" or "GyroscopeChange". Two bits per
// sensor: started (it was started once, so stopping is tried) and wanted (the script wants it; it
// survives a pause and is cleared by stop, a failed reading and the destructor). Main thread only.
class Sensors {
public:
    enum Type { Accelerometer = 1, Compass = 2, DeviceMotion = 3, Gyroscope = 4 };

    // Readings are delivered on `loop`.
    explicit Sensors(oskit::RunLoop& loop);
    explicit Sensors(std::unique_ptr<oskit::sensors::SensorFeed> feed);
    ~Sensors();
    Sensors(const Sensors&) = delete;
    Sensors& operator=(const Sensors&) = delete;

    // Interval kinds: 1 every 0.02 s, 2 every 0.06 s, anything else every 0.2 s.
    static double intervalForKind(int intervalKind);

    void start(int type, int intervalKind);
    void stop(int type);
    // Stops every running sensor; what is wanted stays.
    void pauseAll();
    // Starts again what is still wanted: accelerometer, compass, device motion, gyroscope.
    void resumeWanted();

    std::uint16_t flags() const { return m_flags; }
    bool wanted(int type) const;
    oskit::sensors::SensorFeed& feed() const { return *m_motionManager; }

private:
    void runAccelerometer();
    void runCompass();
    void runDeviceMotion();
    void runGyroscope();
    void stopSensor(int type);
    // Starts `kind` unless it runs; readings become the global event `eventName`.
    void runMotion(oskit::sensors::SensorKind kind, int type, const char* eventName, const char* failureLog);
    void failed(oskit::sensors::SensorKind kind, int type, const char* failureLog, const std::string& error);

    std::unique_ptr<oskit::sensors::SensorFeed> m_motionManager;
    std::unique_ptr<TavixSensorReceiver> m_receiver;
    std::uint16_t m_flags = 0;
};

// The global event data of one reading, members in the order scripts see them (exposed for tests).
std::string sensorEventJson(int type, const oskit::sensors::SensorReading& reading);
std::string compassEventJson(double direction, double accuracy);

}  // namespace tavix
