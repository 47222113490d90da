#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "oskit/dispatch/LoopTimer.h"
#include "oskit/dispatch/RunLoop.h"

namespace oskit::sensors {

enum class SensorKind { Accelerometer = 0, Gyroscope, DeviceMotion, Heading };
inline constexpr int kSensorKindCount = 4;

// One reading. Which members mean something depends on the sensor:
// - accelerometer: x, y, z in g along the device axes (lying face up at rest: z = -1);
// - gyroscope: x, y, z rotation rate in radians per second;
// - device motion: yaw, pitch, roll of the attitude in radians;
// - heading: trueHeading and magneticHeading in degrees (a negative true heading is unknown),
//   accuracy in degrees (negative: unknown).
struct SensorReading {
    double x = 0, y = 0, z = 0;
    double yaw = 0, pitch = 0, roll = 0;
    double trueHeading = -1, magneticHeading = 0, accuracy = -1;
};

// Where sensor readings come from (the motion and heading managers of a phone). Each started
// sensor delivers readings to its handler on the feed's run loop at its update interval; a failed
// reading comes as a null reading with the error's text. Main thread only.
class SensorFeed {
public:
    using Handler = std::function<void(const SensorReading* reading, const std::string& error)>;
    using Factory = std::function<std::unique_ptr<SensorFeed>(RunLoop& loop)>;

    virtual ~SensorFeed() = default;

    virtual bool isAvailable(SensorKind kind) const = 0;
    virtual bool isActive(SensorKind kind) const = 0;
    // Seconds between readings; takes effect at once for a running sensor.
    virtual void setUpdateInterval(SensorKind kind, double seconds) = 0;
    virtual double updateInterval(SensorKind kind) const = 0;
    // Starts delivering (replacing the handler of a running sensor). Nothing when not available.
    virtual void start(SensorKind kind, Handler handler) = 0;
    virtual void stop(SensorKind kind) = 0;

    // The machine's feed (its IIO devices), delivering on `loop`, unless a factory was set; tests
    // set one that gives an injectable feed, and an empty factory restores the machine's.
    static std::unique_ptr<SensorFeed> create(RunLoop& loop);
    static void setFactory(Factory factory);
};

// The common part of feeds that are read by polling: a repeating run-loop timer per running
// sensor at its interval, each tick reading one value.
class PollingSensorFeed : public SensorFeed {
public:
    explicit PollingSensorFeed(RunLoop& loop);

    bool isActive(SensorKind kind) const override;
    void setUpdateInterval(SensorKind kind, double seconds) override;
    double updateInterval(SensorKind kind) const override;
    void start(SensorKind kind, Handler handler) override;
    void stop(SensorKind kind) override;

protected:
    enum class ReadStatus { Value, Nothing, Failed };
    // One reading of `kind`: a value, nothing new this time, or a failure described in `error`.
    virtual ReadStatus read(SensorKind kind, SensorReading& reading, std::string& error) = 0;
    RunLoop& runLoop() const { return m_loop; }

private:
    struct Channel {
        Handler handler;
        LoopTimer timer;  // the loop may end before the feed
        double interval = 0.1;
    };
    void schedule(SensorKind kind);
    void tick(SensorKind kind);

    RunLoop& m_loop;
    std::array<Channel, kSensorKindCount> m_channels;
};

}  // namespace oskit::sensors
