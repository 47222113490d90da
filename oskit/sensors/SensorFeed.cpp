/*
 * Chooses the feed implementation and runs the timer-driven polling that polling feeds share. Each
 * sensor kind owns one Channel slot, indexed by its enum value. start stores the handler and arms
 * that slot's timer; each tick calls the subclass's read and passes a value or a failure on to the
 * handler; stop cancels the timer and drops the handler.
 */
#include "oskit/sensors/SensorFeed.h"

#include "oskit/sensors/IioSensorFeed.h"

namespace oskit::sensors {

namespace {

SensorFeed::Factory& factory() {
    // A function-local static is built on first use, whatever the order in which other statics are
    // initialised.
    static SensorFeed::Factory f;
    return f;
}

std::size_t slot(SensorKind kind) {
    return static_cast<std::size_t>(kind);
}

}  // namespace

std::unique_ptr<SensorFeed> SensorFeed::create(RunLoop& loop) {
    // An empty function means no factory is set, so the IIO feed is used.
    if (factory()) {
        return factory()(loop);
    }
    return std::make_unique<IioSensorFeed>(loop);
}

void SensorFeed::setFactory(Factory f) {
    factory() = std::move(f);
}

PollingSensorFeed::PollingSensorFeed(RunLoop& loop) : m_loop(loop) {}

bool PollingSensorFeed::isActive(SensorKind kind) const {
    return m_channels[slot(kind)].timer.active();
}

double PollingSensorFeed::updateInterval(SensorKind kind) const {
    return m_channels[slot(kind)].interval;
}

void PollingSensorFeed::setUpdateInterval(SensorKind kind, double seconds) {
    Channel& channel = m_channels[slot(kind)];
    // Zero, negative values and NaN all fail the > 0 test; an unchanged interval leaves a running
    // timer alone.
    if (!(seconds > 0) || seconds == channel.interval) {
        return;
    }
    channel.interval = seconds;
    if (channel.timer.active()) {
        schedule(kind);
    }
}

void PollingSensorFeed::start(SensorKind kind, Handler handler) {
    if (!isAvailable(kind)) {
        return;
    }
    m_channels[slot(kind)].handler = std::move(handler);
    // A running sensor only gets the new handler; its timer is not restarted.
    if (!m_channels[slot(kind)].timer.active()) {
        schedule(kind);
    }
}

void PollingSensorFeed::stop(SensorKind kind) {
    Channel& channel = m_channels[slot(kind)];
    channel.timer.cancel();
    channel.handler = nullptr;
}

void PollingSensorFeed::schedule(SensorKind kind) {
    Channel& channel = m_channels[slot(kind)];
    channel.timer.addTimer(m_loop, channel.interval, [this, kind] { tick(kind); });
}

void PollingSensorFeed::tick(SensorKind kind) {
    SensorReading reading;
    std::string error;
    const ReadStatus status = read(kind, reading, error);
    // Nothing means no handler call at all this tick.
    if (status == ReadStatus::Nothing) {
        return;
    }
    // The handler may stop this sensor (a failed reading does): it runs from a copy.
    Handler handler = m_channels[slot(kind)].handler;
    if (handler) {
        handler(status == ReadStatus::Value ? &reading : nullptr, error);
    }
}

}  // namespace oskit::sensors
