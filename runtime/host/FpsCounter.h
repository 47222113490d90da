#pragma once

#include <cstdint>

namespace tavix {

// A moment or an interval as {seconds, microseconds}; the microseconds stay in 0 ... 999,999, so a
// negative interval has negative seconds and positive microseconds.
struct TimeValue {
    std::int64_t seconds = 0;
    std::int32_t microseconds = 0;

    static TimeValue fromMicroseconds(std::int64_t microseconds);
    // Rounded to the nearest microsecond.
    static TimeValue fromSeconds(double seconds);

    TimeValue operator-(const TimeValue& other) const;
    TimeValue operator+(const TimeValue& other) const;
    bool operator==(const TimeValue&) const = default;
};

double timevalSeconds(const TimeValue& value);

// Counts ticks and turns them into a rate about once a second (the frame and present rates of a
// native context).
class FpsCounter {
public:
    FpsCounter();
    virtual ~FpsCounter();

    // Forgets the rate and the last tick; the next tick only starts a new interval. The last
    // interval stays (it is the frame dt after a resume).
    void reset();
    // A tick at the wall-clock time.
    bool tick();
    // A tick at `now`; returns whether the rounded rate changed.
    bool tickAt(const TimeValue& now);
    // The rate rounded to the nearest integer.
    int getFps() const;
    float fps() const { return m_fps; }
    const TimeValue& lastDelta() const { return m_lastDelta; }

private:
    TimeValue m_last{-1, 0};  // seconds -1: no tick since construction or reset
    TimeValue m_accumulated;
    int m_frames = 0;
    float m_fps = 0;
    TimeValue m_lastDelta;
};

}  // namespace tavix
