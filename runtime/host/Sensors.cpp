/*
 * Starts and stops the feed's accelerometer, device motion and gyroscope, and the receiver's
 * compass, on script request, and sends each reading as a JSON global event. A 16-bit flag word
 * holds, per sensor type, a started bit with the wanted bit above it. Running a sensor sets both
 * bits and stop clears wanted. pauseAll halts sensors but leaves wanted set, so resumeWanted
 * restarts exactly those.
 */
#include "runtime/host/Sensors.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <numbers>

#include "runtime/core/ExternalInterface.h"
#include "runtime/core/Log.h"
#include "runtime/host/TavixSensorReceiver.h"

namespace tavix {

using oskit::sensors::SensorKind;
using oskit::sensors::SensorReading;

namespace {

// Per sensor type: its started bit; the wanted bit is the next one.
constexpr int startedBit(int type) {
    // Three bits per type, counted from type 1: for type 2 the base is bit 3, so bothBits is 0x18,
    // startedMask 0x08 and wantedMask 0x10.
    return (type - 1) * 3;
}
constexpr std::uint16_t bothBits(int type) {
    return static_cast<std::uint16_t>(3u << startedBit(type));
}
constexpr std::uint16_t startedMask(int type) {
    return static_cast<std::uint16_t>(1u << startedBit(type));
}
constexpr std::uint16_t wantedMask(int type) {
    return static_cast<std::uint16_t>(2u << startedBit(type));
}

constexpr const char* kAccelerometerFailure = "TavixNative, startAccelerometer %s";
constexpr const char* kDeviceMotionFailure = "TavixNative, startDeviceMotion %s";
constexpr const char* kGyroscopeFailure = "TavixNative, startGyroscope %s";

// Writes the pairs as one flat JSON object, with keys in the order given and each value as a
// double.
std::string writeMembers(std::initializer_list<std::pair<const char*, double>> members) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    for (const auto& [name, value] : members) {
        writer.Key(name);
        writer.Double(value);
    }
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

double degrees(double radians) {
    // Converts radians to degrees, so π/2 gives 90.
    return radians * 180.0 / std::numbers::pi;
}

}  // namespace

std::string sensorEventJson(int type, const SensorReading& r) {
    // Device motion reports its attitude as alpha, beta and gamma, taken from yaw, pitch and roll
    // in degrees; the other types pass their raw x, y and z.
    if (type == Sensors::DeviceMotion) {
        return writeMembers({{"alpha", degrees(r.yaw)}, {"beta", degrees(r.pitch)}, {"gamma", degrees(r.roll)}});
    }
    return writeMembers({{"x", r.x}, {"y", r.y}, {"z", r.z}});
}

std::string compassEventJson(double direction, double accuracy) {
    return writeMembers({{"direction", direction}, {"accuracy", accuracy}});
}

Sensors::Sensors(oskit::RunLoop& loop) : Sensors(oskit::sensors::SensorFeed::create(loop)) {}

Sensors::Sensors(std::unique_ptr<oskit::sensors::SensorFeed> feed)
    : m_motionManager(std::move(feed)), m_receiver(std::make_unique<TavixSensorReceiver>(*m_motionManager)) {}

Sensors::~Sensors() {
    pauseAll();
    m_flags &= static_cast<std::uint16_t>(~(wantedMask(Accelerometer) | wantedMask(Compass) |
                                            wantedMask(DeviceMotion) | wantedMask(Gyroscope)));
    // The receiver is destroyed before the feed because it was built over a reference to that
    // feed.
    m_receiver.reset();
    m_motionManager.reset();
}

// Maps the script's interval kind to the feed's update interval: 1 gives 0.02, 2 gives 0.06, and
// anything else, zero and negatives included, gives 0.2.
double Sensors::intervalForKind(int intervalKind) {
    switch (intervalKind) {
        case 1:
            return 0.02;
        case 2:
            return 0.06;
        default:
            return 0.2;
    }
}

bool Sensors::wanted(int type) const {
    return type >= Accelerometer && type <= Gyroscope && (m_flags & wantedMask(type)) != 0;
}

void Sensors::start(int type, int intervalKind) {
    const double interval = intervalForKind(intervalKind);
    auto& feed = *m_motionManager;
    switch (type) {
        case Accelerometer:
            // An unavailable sensor is neither configured nor flagged, so it never counts as
            // wanted and resumeWanted skips it.
            if (feed.isAvailable(SensorKind::Accelerometer)) {
                feed.setUpdateInterval(SensorKind::Accelerometer, interval);
                runAccelerometer();
            }
            break;
        case Compass:
            // The heading has its own cadence and filter; the interval goes to the magnetometer.
            if (m_receiver->headingAvailable()) {
                runCompass();
            }
            break;
        case DeviceMotion:
            if (feed.isAvailable(SensorKind::DeviceMotion)) {
                feed.setUpdateInterval(SensorKind::DeviceMotion, interval);
                runDeviceMotion();
            }
            break;
        case Gyroscope:
            if (feed.isAvailable(SensorKind::Gyroscope)) {
                feed.setUpdateInterval(SensorKind::Gyroscope, interval);
                runGyroscope();
            }
            break;
        default:
            break;
    }
}

void Sensors::runAccelerometer() {
    runMotion(SensorKind::Accelerometer, Accelerometer, "AccelerometerChange", kAccelerometerFailure);
}

void Sensors::runDeviceMotion() {
    runMotion(SensorKind::DeviceMotion, DeviceMotion, "DeviceMotionChange", kDeviceMotionFailure);
}

void Sensors::runGyroscope() {
    runMotion(SensorKind::Gyroscope, Gyroscope, "GyroscopeChange", kGyroscopeFailure);
}

void Sensors::runCompass() {
    m_flags |= bothBits(Compass);
    m_receiver->startCompress([](double direction, double accuracy) {
        const std::string json = compassEventJson(direction, accuracy);
        ExternalInterface::sendGlobalEvent("CompassChange", json.c_str());
    });
}

void Sensors::runMotion(SensorKind kind, int type, const char* eventName, const char* failureLog) {
    // The bits are set even when the feed kind is unavailable or already active, so a repeated
    // start keeps the single subscription and still counts as wanted.
    m_flags |= bothBits(type);
    auto& feed = *m_motionManager;
    // Starting only an available, idle kind keeps a second start from adding another handler.
    if (!feed.isAvailable(kind) || feed.isActive(kind)) {
        return;
    }
    feed.start(kind, [this, kind, type, eventName, failureLog](const SensorReading* reading,
                                                                const std::string& error) {
        // A missing reading or any error text counts as a failure.
        if (!reading || !error.empty()) {
            failed(kind, type, failureLog, error);
            return;
        }
        const std::string json = sensorEventJson(type, *reading);
        ExternalInterface::sendGlobalEvent(eventName, json.c_str());
    });
}

void Sensors::failed(SensorKind kind, int type, const char* failureLog, const std::string& error) {
    // Stops the kind and clears only its wanted bit, so resumeWanted will not restart it; the
    // error text fills the log format.
    m_motionManager->stop(kind);
    m_flags &= static_cast<std::uint16_t>(~wantedMask(type));
    logMessage(LogError, failureLog, error.c_str());
}

void Sensors::stopSensor(int type) {
    // Types that were never run are skipped. The compass stops through the receiver; the other
    // types stop through the feed, and only when that kind is active.
    if (!(m_flags & startedMask(type))) {
        return;
    }
    if (type == Compass) {
        m_receiver->stopCompress();
        return;
    }
    const SensorKind kind = type == Accelerometer  ? SensorKind::Accelerometer
                            : type == DeviceMotion ? SensorKind::DeviceMotion
                                                   : SensorKind::Gyroscope;
    auto& feed = *m_motionManager;
    if (feed.isAvailable(kind) && feed.isActive(kind)) {
        feed.stop(kind);
    }
}

void Sensors::stop(int type) {
    if (type < Accelerometer || type > Gyroscope) {
        return;
    }
    stopSensor(type);
    // Clearing wanted after stopping means a later resumeWanted leaves this sensor off.
    m_flags &= static_cast<std::uint16_t>(~wantedMask(type));
}

void Sensors::pauseAll() {
    // The wanted bits survive this loop, and resumeWanted reads them.
    for (int type = Accelerometer; type <= Gyroscope; ++type) {
        stopSensor(type);
    }
}

void Sensors::resumeWanted() {
    // Each run call sets the bits again and skips a feed kind that is already active.
    if (wanted(Accelerometer)) {
        runAccelerometer();
    }
    if (wanted(Compass)) {
        runCompass();
    }
    if (wanted(DeviceMotion)) {
        runDeviceMotion();
    }
    if (wanted(Gyroscope)) {
        runGyroscope();
    }
}

}  // namespace tavix
