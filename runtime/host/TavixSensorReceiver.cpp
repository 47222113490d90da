/*
 * Turns the feed's heading readings into compass callbacks, dropping any reading that lies within
 * the one-degree filter of the last reading passed on. startCompress keeps the receiver and starts
 * the feed only once, so later calls just replace the receiver. stopCompress stops the feed, and
 * the destructor calls it because the feed's callback holds `this`.
 */
#include "runtime/host/TavixSensorReceiver.h"

#include <cmath>

namespace tavix {

using oskit::sensors::SensorKind;
using oskit::sensors::SensorReading;

namespace {

// The smaller angle between two headings, so 359.5 and 0.2 are 0.7 degrees apart.
double headingDistance(double a, double b) {
    // fmod also folds differences beyond a full turn: 725 and 0 give 5.
    const double d = std::fmod(std::fabs(a - b), 360.0);
    return d > 180.0 ? 360.0 - d : d;
}

}  // namespace

TavixSensorReceiver::TavixSensorReceiver(oskit::sensors::SensorFeed& feed)
    : m_manager(feed), m_headingAvailable(feed.isAvailable(SensorKind::Heading)) {}

TavixSensorReceiver::~TavixSensorReceiver() {
    stopCompress();
}

bool TavixSensorReceiver::startCompress(CompassReceiver receiver) {
    if (!m_headingAvailable) {
        return false;
    }
    m_compassReceiver = std::move(receiver);
    if (!m_compassActive) {
        // Forgetting the last heading lets the first reading after a start always pass the filter.
        m_haveLast = false;
        m_manager.start(SensorKind::Heading, [this](const SensorReading* reading, const std::string&) {
            // The heading service reports no failures to its delegate; a missing reading is skipped.
            if (reading) {
                didUpdateHeading(*reading);
            }
        });
        m_compassActive = true;
    }
    return true;
}

void TavixSensorReceiver::stopCompress() {
    if (m_headingAvailable && m_compassActive) {
        m_manager.stop(SensorKind::Heading);
        m_compassActive = false;
    }
}

void TavixSensorReceiver::didUpdateHeading(const SensorReading& heading) {
    // A true heading of exactly 0 also falls back to the magnetic one.
    const double direction = heading.trueHeading > 0 ? heading.trueHeading : heading.magneticHeading;
    // With 10.0 last passed, 10.6 is dropped and the stored heading stays 10.0, so slow drift is
    // reported once it reaches a degree.
    if (m_haveLast && headingDistance(direction, m_lastHeading) < kHeadingFilterDegrees) {
        return;
    }
    m_haveLast = true;
    m_lastHeading = direction;
    if (m_compassReceiver) {
        // Calling a copy lets the receiver replace m_compassReceiver through startCompress while
        // it runs.
        CompassReceiver receiver = m_compassReceiver;
        receiver(direction, heading.accuracy);
    }
}

}  // namespace tavix
