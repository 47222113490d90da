#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "oskit/sensors/SensorFeed.h"

namespace oskit::sensors {

// A feed that tests fill by hand: which sensors exist, the reading each running sensor delivers at
// every tick of its interval, and failures.
class FakeSensorFeed final : public PollingSensorFeed {
public:
    explicit FakeSensorFeed(RunLoop& loop) : PollingSensorFeed(loop) {}

    bool isAvailable(SensorKind kind) const override { return m_available[index(kind)]; }
    void setAvailable(SensorKind kind, bool available) { m_available[index(kind)] = available; }
    // Delivered at every tick from now on (nothing is delivered before a reading is set).
    void setReading(SensorKind kind, const SensorReading& reading) { m_readings[index(kind)] = reading; }
    // The next tick of `kind` fails with `error`; later ticks deliver readings again.
    void failNext(SensorKind kind, std::string error) { m_failures[index(kind)] = std::move(error); }
    // Every start of a sensor that was not running, in order.
    const std::vector<SensorKind>& startLog() const { return m_startLog; }
    void clearStartLog() { m_startLog.clear(); }

    void start(SensorKind kind, Handler handler) override {
        if (isAvailable(kind) && !isActive(kind)) {
            m_startLog.push_back(kind);
        }
        PollingSensorFeed::start(kind, std::move(handler));
    }

protected:
    ReadStatus read(SensorKind kind, SensorReading& reading, std::string& error) override {
        if (auto& failure = m_failures[index(kind)]) {
            error = *failure;
            failure.reset();
            return ReadStatus::Failed;
        }
        if (!m_readings[index(kind)]) {
            return ReadStatus::Nothing;
        }
        reading = *m_readings[index(kind)];
        return ReadStatus::Value;
    }

private:
    static std::size_t index(SensorKind kind) { return static_cast<std::size_t>(kind); }

    std::array<bool, kSensorKindCount> m_available{true, true, true, true};
    std::array<std::optional<SensorReading>, kSensorKindCount> m_readings;
    std::array<std::optional<std::string>, kSensorKindCount> m_failures;
    std::vector<SensorKind> m_startLog;
};

}  // namespace oskit::sensors
