#pragma once

#include <functional>

#include "oskit/sensors/SensorFeed.h"

namespace tavix {

// The compass: heading readings of the sensor feed, passed on when they moved by at least the
// one-degree filter. Whether the device has a heading is read once, when the receiver is made.
class TavixSensorReceiver {
public:
    // (direction, accuracy) in degrees: the true heading when it is above 0, else the magnetic one.
    using CompassReceiver = std::function<void(double direction, double accuracy)>;

    static constexpr double kHeadingFilterDegrees = 1.0;

    explicit TavixSensorReceiver(oskit::sensors::SensorFeed& feed);
    ~TavixSensorReceiver();
    TavixSensorReceiver(const TavixSensorReceiver&) = delete;
    TavixSensorReceiver& operator=(const TavixSensorReceiver&) = delete;

    // Keeps the receiver and starts heading updates; false (nothing kept) without a heading.
    bool startCompress(CompassReceiver receiver);
    void stopCompress();
    bool headingAvailable() const { return m_headingAvailable; }
    bool compassActive() const { return m_compassActive; }

private:
    void didUpdateHeading(const oskit::sensors::SensorReading& heading);

    oskit::sensors::SensorFeed& m_manager;
    CompassReceiver m_compassReceiver;
    bool m_headingAvailable;
    bool m_compassActive = false;
    bool m_haveLast = false;
    double m_lastHeading = 0;
};

}  // namespace tavix
