/*
 * Measures a tick rate. Each tick adds the time since the previous tick to an accumulator. Once a
 * whole second or more has gathered, the rate becomes frames divided by that time, and the count
 * and accumulator start over. TimeValue does the interval arithmetic in whole microseconds, with
 * the microsecond field normalised.
 */
#include "runtime/host/FpsCounter.h"

#include <sys/time.h>

#include <cmath>

namespace tavix {

namespace {

constexpr std::int64_t kMicrosPerSecond = 1000000;

int roundedFps(float fps) {
    // Adds one half and truncates, so 59.5 becomes 60 and 59.49 stays 59.
    return static_cast<int>(fps + 0.5f);
}

}  // namespace

TimeValue TimeValue::fromMicroseconds(std::int64_t microseconds) {
    // C++ division truncates toward zero, so a negative remainder is moved into range: -1,500,000
    // gives -1 and -500,000, which is corrected to {-2, 500,000}.
    std::int64_t seconds = microseconds / kMicrosPerSecond;
    std::int64_t rest = microseconds % kMicrosPerSecond;
    if (rest < 0) {
        rest += kMicrosPerSecond;
        --seconds;
    }
    return {seconds, static_cast<std::int32_t>(rest)};
}

TimeValue TimeValue::fromSeconds(double seconds) {
    return fromMicroseconds(static_cast<std::int64_t>(std::llround(seconds * 1e6)));
}

TimeValue TimeValue::operator-(const TimeValue& other) const {
    return fromMicroseconds((seconds - other.seconds) * kMicrosPerSecond +
                            (microseconds - other.microseconds));
}

TimeValue TimeValue::operator+(const TimeValue& other) const {
    return fromMicroseconds((seconds + other.seconds) * kMicrosPerSecond +
                            (microseconds + other.microseconds));
}

double timevalSeconds(const TimeValue& value) {
    return static_cast<double>(value.seconds) + static_cast<double>(value.microseconds) * 1e-6;
}

FpsCounter::FpsCounter() = default;

FpsCounter::~FpsCounter() = default;

void FpsCounter::reset() {
    m_frames = 0;
    m_fps = 0;
    m_accumulated = {};
    m_last = {-1, 0};
}

bool FpsCounter::tick() {
    timeval now{};
    gettimeofday(&now, nullptr);
    return tickAt({static_cast<std::int64_t>(now.tv_sec), static_cast<std::int32_t>(now.tv_usec)});
}

bool FpsCounter::tickAt(const TimeValue& now) {
    // The first tick after construction or reset only anchors the interval and counts no frame.
    if (m_last.seconds < 0) {
        m_last = now;
        return false;
    }
    ++m_frames;
    m_lastDelta = now - m_last;
    m_accumulated = m_accumulated + m_lastDelta;
    m_last = now;
    if (m_accumulated.seconds < 1) {
        return false;
    }
    const float old = m_fps;
    // Example: ticks 16,667 µs apart first reach a full second at 60 frames (1,000,020 µs), so the
    // rate is 60 / 1.00002 ≈ 59.9988, reported as 60.
    m_fps = static_cast<float>(m_frames) / (static_cast<float>(m_accumulated.microseconds) * 1e-6f +
                                            static_cast<float>(m_accumulated.seconds));
    m_frames = 0;
    m_accumulated = {};
    return roundedFps(old) != roundedFps(m_fps);
}

int FpsCounter::getFps() const {
    return roundedFps(m_fps);
}

}  // namespace tavix
