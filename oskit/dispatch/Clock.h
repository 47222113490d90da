#pragma once

#include <atomic>

namespace oskit {

// Monotonic time in seconds. The run loop reads time only through a Clock, so tests can
// replace real time with a VirtualClock and step it.
class Clock {
public:
    virtual ~Clock() = default;
    virtual double now() const = 0;
};

// Real monotonic time (CLOCK_MONOTONIC), counted from the first call in the process.
class SystemClock final : public Clock {
public:
    double now() const override;
    static SystemClock& shared();
};

// Time that moves only when told to. Reads are safe from any thread.
class VirtualClock final : public Clock {
public:
    explicit VirtualClock(double start = 0.0) : m_now(start) {}
    double now() const override { return m_now.load(); }
    void set(double seconds) { m_now.store(seconds); }
    void advanceBy(double seconds) { m_now.store(m_now.load() + seconds); }

private:
    std::atomic<double> m_now;
};

}  // namespace oskit
